#pragma once

#include <QPointF>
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

} // namespace ph::shell
