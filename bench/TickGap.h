#pragma once

// How long the main thread went without running its event loop while some
// work ran: the longest gap between the ticks of a 1 ms timer.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace ph::bench {

// The longest gap (ms) between the ticks of a 1 ms timer on this thread
// while `work` runs its own event loop.
template<typename Work> double longestTickGap(Work work)
{
    QElapsedTimer sinceTick;
    double longestMs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestMs = std::max(longestMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    work();
    ticker.stop();
    return std::max(longestMs, double(sinceTick.nsecsElapsed()) / 1e6);
}

} // namespace ph::bench
