#pragma once

// Chips in lines: each item at its own size, left to right, a new line when
// the next one would pass the width (an item wider than the width sits alone
// on its line). Pure arithmetic, no UI types.

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace ph::design {

struct FlowArrangement
{
    QList<QPointF> positions; // top-left of each item, in item order
    QSizeF size; // widest line x total height

    // `width` may be infinite (an open width: one line).
    static FlowArrangement arrange(const QList<QSizeF> &items, double width, double spacing);
};

} // namespace ph::design
