#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace ph::shell {

// Where a small floating panel goes so that it shows next to a point of
// interest (the insertion point or the pointer) and stays inside the usable
// area of its screen: centred on the anchor, raised by 30, kept 4 from every
// edge, the left and bottom edges winning when the panel does not fit.
//
// This works in y-up coordinates (origin at the bottom-left, y growing
// upwards): `caret` and `visibleFrame` (its x, y being the bottom-left corner)
// in, the panel's bottom-left corner out.
QPointF placePanelNearCaretYUp(QPointF caret, QSizeF size, QRectF visibleFrame);

// The same rule in the desktop's own coordinates (y growing downwards, as Qt
// and X11 give them): the pointer position and the screen's available
// geometry in, the panel's top-left corner out. The one place where the axis
// is turned over.
QPointF placePanelNearCaret(QPointF caret, QSizeF size, QRectF availableGeometry);

// A floating window that the other floating panels do not cover (the
// live-coach widget) carries this dynamic property, true.
inline constexpr char kKeepClearProperty[] = "phKeepClear";

// The frames of the shown windows of this process that carry
// kKeepClearProperty.
QList<QRect> windowsToKeepClear();

// `wanted` moved the least it takes to lie `gap` away from every rectangle of
// `keepClear`, beside (above, below, left or right of) one of them, inside
// `area`; `wanted` itself when it covers none of them or no such place is
// free.
QRect placeClearOf(const QRect &wanted, const QList<QRect> &keepClear, const QRect &area, int gap);

} // namespace ph::shell
