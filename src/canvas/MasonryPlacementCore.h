#pragma once

// Where the live canvas's cards go: equal columns filling the width, pinned
// cards placed before the others, each keyed card keeping the column it was
// first given (the assignment, kept by the caller between layouts) and every
// other card going to the shortest column. Pure arithmetic over ids and
// heights, no UI types.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace ph::canvas {

class MasonryPlacementCore
{
public:
    // The id of a card that carries none; such cards are never remembered.
    static QString unkeyed() { return QStringLiteral("__unkeyed__"); }

    struct Item
    {
        QString id;
        double height = 0;
    };
    struct Placement
    {
        int column = 0;
        double x = 0;
        double y = 0;
        double height = 0;
        bool operator==(const Placement &) const = default;
    };
    struct Result
    {
        QList<Placement> placements; // in item order
        double width = 0;
        double height = 0; // the tallest column
    };
    // Card id -> column index (0 = leftmost).
    using Assignment = QHash<QString, int>;

    MasonryPlacementCore(double columnWidth, double spacing)
        : m_columnWidth(columnWidth)
        , m_spacing(spacing)
    { }

    double columnWidth() const { return m_columnWidth; }
    double spacing() const { return m_spacing; }

    // At least 1; 1 for a width that is not a finite number above 0.
    int columnCount(double width) const;
    // The width of each of the columns at that width.
    double actualColumnWidth(double width) const;
    // The left edge of `column` at that width.
    double columnX(double width, int column) const;

    Result place(const QList<Item> &items, const QSet<QString> &pinned, Assignment &assignment, double width) const;

    // Drops the remembered columns of the ids starting with `prefix`; returns
    // how many went.
    static int forget(Assignment &assignment, const QString &prefix);

private:
    double m_columnWidth;
    double m_spacing;
};

} // namespace ph::canvas
