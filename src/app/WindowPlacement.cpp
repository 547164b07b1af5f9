#include "app/WindowPlacement.h"

#include <algorithm>

namespace ph::app {

QRect initialWindowGeometry(const QRect &available, QSize size)
{
    if (!available.isValid())
        return QRect(QPoint(0, 0), size);
    const int x = std::max(available.left(), available.left() + (available.width() - size.width()) / 2);
    const int y = std::max(available.top(), available.top() + (available.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}

} // namespace ph::app
