#pragma once

#include <QRect>
#include <QSize>

namespace ph::app {

// Where the main window of `size` opens: centred in the screen's available
// area, and moved so that its top-left corner, and with it the title bar, is
// inside that area. A window larger than the area (a high scale factor on a
// small screen) hangs off the right and bottom edges, never off the top or
// left, and the window manager lets the user move or resize it from there.
QRect initialWindowGeometry(const QRect &available, QSize size);

} // namespace ph::app
