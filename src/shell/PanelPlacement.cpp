#include "shell/PanelPlacement.h"

#include <algorithm>

namespace ph::shell {
namespace {

constexpr double kRaise = 30;
constexpr double kMargin = 4;

} // namespace

QPointF placePanelNearCaretYUp(QPointF caret, QSizeF size, QRectF visibleFrame)
{
    const double minX = visibleFrame.x();
    const double minY = visibleFrame.y();
    const double maxX = minX + visibleFrame.width();
    const double maxY = minY + visibleFrame.height();

    const double x0 = caret.x() - size.width() * 0.5;
    const double y0 = caret.y() - size.height() * 0.5 + kRaise;
    const double x1 = std::min(maxX - size.width() - kMargin, x0);
    const double y1 = std::min(maxY - size.height() - kMargin, y0);
    // The lower bounds come last, so they win for a panel that does not fit.
    return {std::max(minX + kMargin, x1), std::max(minY + kMargin, y1)};
}

QPointF placePanelNearCaret(QPointF caret, QSizeF size, QRectF availableGeometry)
{
    // Mirror the frame onto itself: y-down `y` becomes y-up `top + bottom - y`.
    // Placement only compares and shifts positions, so mirroring about the
    // frame gives the same answer as converting to global y-up coordinates.
    const double mirror = availableGeometry.top() + availableGeometry.bottom();
    const QPointF bottomLeft = placePanelNearCaretYUp({caret.x(), mirror - caret.y()}, size, availableGeometry);
    return {bottomLeft.x(), mirror - bottomLeft.y() - size.height()};
}

} // namespace ph::shell
