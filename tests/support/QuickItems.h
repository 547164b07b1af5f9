#pragma once

#include <algorithm>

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

// The first visible item at or below `from` whose object name (or, given
// `property`, that property's text) is `name`; hidden branches are skipped.
inline QQuickItem *findVisibleItem(QQuickItem *from, const QString &name, const char *property = nullptr)
{
    if (!from || !from->isVisible())
        return nullptr;
    if ((property ? from->property(property).toString() : from->objectName()) == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findVisibleItem(child, name, property))
            return found;
    }
    return nullptr;
}

// Scrolls the flickable `view` so that `target` stands `margin` below its top
// edge (as far as the content allows).
inline void scrollIntoView(QQuickItem *view, QQuickItem *target, qreal margin = 80)
{
    if (!view || !target)
        return;
    auto *content = view->property("contentItem").value<QQuickItem *>();
    const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = std::max(0.0, view->property("contentHeight").toReal() - view->height());
    view->setProperty("contentY", std::clamp(y - margin, 0.0, most));
}

} // namespace ph::test
