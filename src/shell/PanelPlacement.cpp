#include "shell/PanelPlacement.h"

#include <QGuiApplication>
#include <QWindow>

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

QList<QRect> windowsToKeepClear()
{
    QList<QRect> frames;
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->property(kKeepClearProperty).toBool())
            frames.append(window->frameGeometry());
    }
    return frames;
}

QRect placeClearOf(const QRect &wanted, const QList<QRect> &keepClear, const QRect &area, int gap)
{
    const auto covers = [&](const QRect &place) {
        return std::any_of(keepClear.begin(), keepClear.end(),
                           [&](const QRect &clear) { return place.intersects(clear.adjusted(-gap, -gap, gap, gap)); });
    };
    if (!covers(wanted))
        return wanted;
    // The places beside each window to keep clear, moved inside the area.
    QList<QRect> places;
    for (const QRect &clear : keepClear) {
        for (QRect place : {wanted.translated(0, clear.bottom() + 1 + gap - wanted.top()),
                            wanted.translated(0, clear.top() - gap - 1 - wanted.bottom()),
                            wanted.translated(clear.right() + 1 + gap - wanted.left(), 0),
                            wanted.translated(clear.left() - gap - 1 - wanted.right(), 0)}) {
            place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width())));
            place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height())));
            if (!covers(place))
                places.append(place);
        }
    }
    const auto distance = [&](const QRect &place) {
        return (place.topLeft() - wanted.topLeft()).manhattanLength();
    };
    const auto nearest = std::min_element(places.begin(), places.end(),
                                          [&](const QRect &a, const QRect &b) { return distance(a) < distance(b); });
    return nearest == places.end() ? wanted : *nearest;
}

} // namespace ph::shell
