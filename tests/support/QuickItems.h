#pragma once

#include <QQuickItem>
#include <QString>

namespace ph::test {

// The first item named `name` at or below `from`, through the item tree,
// which also holds what repeaters, delegates and popups made (the object
// tree does not).
inline QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace ph::test
