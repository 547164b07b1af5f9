/*
 * Places items in one pass, tracking the next item's left edge, the current line's top and the
 * tallest item on that line.
 */
#include "design/FlowArrangement.h"

#include <algorithm>

namespace ph::design {

FlowArrangement FlowArrangement::arrange(const QList<QSizeF> &items, double width, double spacing)
{
    FlowArrangement out;
    double x = 0;
    double y = 0;
    double line = 0;
    double widest = 0;
    out.positions.reserve(items.size());
    for (const QSizeF &item : items) {
        if (x > 0 && x + item.width() > width) {
            y += line + spacing;
            line = 0;
            x = 0;
        }
        out.positions << QPointF(x, y);
        x += item.width() + spacing;
        // x already includes the gap after this item, which is no part of the line's width.
        widest = std::max(widest, x - spacing);
        line = std::max(line, item.height());
    }
    out.size = QSizeF(widest, y + line);
    return out;
}

} // namespace ph::design
