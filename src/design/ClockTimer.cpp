/*
 * Runs a restartable timer on the shared clock and reports ticks through triggered(). Setters
 * ignore unchanged values; while the timer runs, a new interval or repeat mode goes through arm(),
 * which replaces the underlying timer. Elapsed time is measured from m_startedAt, which starting
 * and restarting set and re-arming leaves alone.
 */
#include "design/ClockTimer.h"

#include "core/Clock.h"

#include <algorithm>
#include <climits>

namespace ph::design {

using std::chrono::milliseconds;

ClockTimer::ClockTimer(QObject *parent)
    : QObject(parent)
{ }

ClockTimer::~ClockTimer() = default;

void ClockTimer::setInterval(int milliseconds)
{
    milliseconds = std::max(0, milliseconds);
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    emit intervalChanged();
    // Re-arming counts the full new interval from now: changing 1000 to 500 after 800 ms gives a
    // tick at 1300 ms, with elapsed about 1300.
    if (m_running)
        arm();
}

void ClockTimer::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        m_startedAt = Clock::shared().elapsed().count();
        setElapsed(0);
        arm();
    } else if (m_timer) {
        m_timer->stop();
    }
    emit runningChanged();
}

void ClockTimer::setRepeat(bool repeat)
{
    if (repeat == m_repeat)
        return;
    m_repeat = repeat;
    emit repeatChanged();
    if (m_running)
        arm();
}

void ClockTimer::restart()
{
    if (!m_running) {
        setRunning(true);
        return;
    }
    m_startedAt = Clock::shared().elapsed().count();
    setElapsed(0);
    arm();
}

void ClockTimer::arm()
{
    // A new timer from the clock in use now, so a clock a test installs after
    // this object was made still drives it.
    m_timer = Clock::shared().createTimer();
    m_timer->setSingleShot(!m_repeat);
    connect(m_timer.get(), &ph::Timer::timeout, this, &ClockTimer::fire);
    m_timer->start(milliseconds(m_interval));
}

void ClockTimer::fire()
{
    setElapsed(static_cast<int>(std::min<qint64>(Clock::shared().elapsed().count() - m_startedAt, INT_MAX)));
    // A single-shot timer is marked stopped before triggered() goes out, so its handlers read
    // running as false and setRunning(true) is not dismissed as unchanged.
    if (!m_repeat) {
        m_running = false;
        emit runningChanged();
    }
    emit triggered();
}

void ClockTimer::setElapsed(int milliseconds)
{
    if (milliseconds == m_elapsed)
        return;
    m_elapsed = milliseconds;
    emit elapsedChanged();
}

} // namespace ph::design

#include "moc_ClockTimer.cpp"
