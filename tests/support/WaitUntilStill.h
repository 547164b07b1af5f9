#pragma once

// Waiting for an item to stop moving before a click lands on it or its place
// is measured: no guessed pause for an entrance or a slide to end.

#include <algorithm>
#include <array>

#include <QDeadlineTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace ph::test {

// Waits until `target` stands still as drawn: its place and size in the
// window and its opacity the same on three frames in a row, each drawn after
// the animations' next tick (an entrance, a slide or a layout that moves it
// changes them from one tick to the next). False when it does not settle, or
// cannot be drawn, within `timeout` ms.
inline bool waitUntilStill(QQuickItem *target, int timeout = 10'000)
{
    QPointer<QQuickItem> item = target;
    QQuickWindow *window = target ? target->window() : nullptr;
    if (!window)
        return false;
    const auto pose = [&item] {
        qreal opacity = 1;
        for (QQuickItem *on = item; on; on = on->parentItem())
            opacity *= on->opacity();
        const QRectF place = item->mapRectToScene(item->boundingRect());
        return std::array<qreal, 5> {place.x(), place.y(), place.width(), place.height(), opacity};
    };
    const QDeadlineTimer deadline(timeout);
    std::array<qreal, 5> last {};
    for (int same = -1; same < 2;) {
        if (deadline.hasExpired())
            return false;
        // The animation driver ticks every 16 ms: a timer due later fires
        // after its tick, and the frame after that shows what it moved.
        QTest::qWait(20);
        QSignalSpy frame(window, &QQuickWindow::frameSwapped);
        window->update();
        if (!frame.wait(int(std::max<qint64>(1, deadline.remainingTime()))) || !item)
            return false;
        const std::array<qreal, 5> now = pose();
        same = same >= 0 && now == last ? same + 1 : 0;
        last = now;
    }
    return true;
}

} // namespace ph::test
