/*
 * Works out how many equal columns fit a width, how wide each becomes and where each card lands in
 * them. place() visits pinned cards before the rest and stacks each card under the ones already in
 * its column. The assignment is shared with the caller: place() reads remembered columns from it
 * and writes new ones back, so cards keep their column between layouts if the same assignment is
 * passed again.
 */
#include "canvas/MasonryPlacementCore.h"

#include <cmath>
#include <limits>

namespace ph::canvas {

int MasonryPlacementCore::columnCount(double width) const
{
    if (!std::isfinite(width) || width <= 0)
        return 1;
    const double step = m_columnWidth + m_spacing;
    // Written as a negation so that a NaN step ends here too, along with zero and negative ones.
    if (!(step > 0))
        return 1;
    // The last column needs no gap after it, so one spacing is added to the width first. With 340
    // wide columns and spacing 16, a width of 1052 gives 1068 / 356 = 3 columns, and 1051 gives 2.
    const double n = std::trunc((width + m_spacing) / step);
    if (!std::isfinite(n) || n < 2)
        return 1;
    // More columns than any screen holds are no use; keep the count an int.
    return n > double(std::numeric_limits<int>::max() / 2) ? std::numeric_limits<int>::max() / 2 : int(n);
}

double MasonryPlacementCore::actualColumnWidth(double width) const
{
    const int c = columnCount(width);
    return (width - m_spacing * (c - 1)) / c;
}

double MasonryPlacementCore::columnX(double width, int column) const
{
    // Column 0 starts at 0 whatever the width (an infinite one included).
    return column == 0 ? 0 : (actualColumnWidth(width) + m_spacing) * column;
}

MasonryPlacementCore::Result MasonryPlacementCore::place(const QList<Item> &items, const QSet<QString> &pinned,
                                                         Assignment &assignment, double width) const
{
    const int columns = columnCount(width);
    const double columnWidth = actualColumnWidth(width);
    QList<double> heights(columns, 0.0);

    QList<qsizetype> order;
    order.reserve(items.size());
    if (!pinned.isEmpty()) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (pinned.contains(items[i].id))
                order << i;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (!pinned.contains(items[i].id))
                order << i;
    } else {
        for (qsizetype i = 0; i < items.size(); ++i)
            order << i;
    }

    Result result;
    result.width = width;
    result.placements.resize(items.size());
    const QString noKey = unkeyed();
    for (const qsizetype i : order) {
        const Item &item = items[i];
        const bool keyed = item.id != noKey;
        int column = -1;
        if (keyed) {
            const auto found = assignment.constFind(item.id);
            // A remembered column past the present count is ignored; the card is placed afresh and
            // the new column overwrites the old one below.
            if (found != assignment.constEnd() && *found >= 0 && *found < columns)
                column = *found;
        }
        if (column < 0) {
            column = 0;
            // The strict comparison leaves ties with the leftmost column.
            for (int k = 1; k < columns; ++k)
                if (heights[k] < heights[column])
                    column = k;
            if (keyed)
                assignment.insert(item.id, column);
        }
        const double gap = heights[column] > 0 ? m_spacing : 0;
        const double x = column == 0 ? 0 : (columnWidth + m_spacing) * column;
        // Stored at the item's own index, not in visiting order, so placements line up with
        // `items`.
        result.placements[i] = {column, x, heights[column] + gap, item.height};
        heights[column] += gap + item.height;
    }
    for (const double h : heights)
        result.height = std::max(result.height, h);
    return result;
}

int MasonryPlacementCore::forget(Assignment &assignment, const QString &prefix)
{
    return int(assignment.removeIf([&](const Assignment::iterator &it) { return it.key().startsWith(prefix); }));
}

} // namespace ph::canvas
