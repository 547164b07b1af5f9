/*
 * Gives out wall time, monotonic time and timers from two sources: one built on QTimer and
 * QElapsedTimer, and one whose time moves only inside advance(). Code reaches the one in use
 * through shared(), which reads a plain process-wide pointer that owns nothing. The manual clock
 * and its timers hold raw pointers to each other, and each destructor clears the other side's
 * pointer, so either may be destroyed first.
 */
#include "core/Clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace ph {
namespace {

class SystemTimer final : public Timer
{
public:
    SystemTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(std::chrono::milliseconds interval) override
    {
        m_timer.setSingleShot(m_singleShot);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock
{
public:
    SystemClock() { m_monotonic.start(); }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::milliseconds elapsed() const override { return std::chrono::milliseconds(m_monotonic.elapsed()); }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<SystemTimer>(); }

private:
    QElapsedTimer m_monotonic;
};

Clock *g_shared = nullptr;

} // namespace

void Clock::singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> action)
{
    // From here the timer belongs to no one: it is freed after it fires or together with the
    // context. Without a context, only firing frees it.
    Timer *timer = createTimer().release();
    timer->setSingleShot(true);
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [timer] { delete timer; });
    QObject::connect(timer, &Timer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(delay);
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

Clock &Clock::shared()
{
    return g_shared ? *g_shared : system();
}

void Clock::setShared(Clock *clock)
{
    g_shared = clock;
}

class ManualClock::ManualTimer final : public Timer
{
public:
    explicit ManualTimer(ManualClock *clock)
        : m_clock(clock)
    {
        m_clock->m_timers.push_back(this);
    }
    ~ManualTimer() override
    {
        if (m_clock)
            std::erase(m_clock->m_timers, this);
    }
    void start(std::chrono::milliseconds interval) override
    {
        // A negative interval counts as zero. Starting again replaces the due time and takes a new
        // order number, so a restarted timer goes behind others due at the same moment.
        m_interval = std::max(interval, std::chrono::milliseconds(0));
        m_due = m_clock->m_elapsed + m_interval;
        m_order = ++m_clock->m_sequence;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    ManualClock *m_clock;
    std::chrono::milliseconds m_interval {0};
    std::chrono::milliseconds m_due {0};
    quint64 m_order = 0;
    bool m_active = false;
};

ManualClock::ManualClock(QDateTime start)
    : m_start(std::move(start))
{ }

ManualClock::~ManualClock()
{
    for (ManualTimer *timer : m_timers)
        timer->m_clock = nullptr;
    if (g_shared == this)
        g_shared = nullptr;
}

QDateTime ManualClock::now() const
{
    return m_start.addMSecs((m_elapsed + m_wallOffset).count());
}

std::unique_ptr<Timer> ManualClock::createTimer()
{
    return std::make_unique<ManualTimer>(this);
}

void ManualClock::setNow(const QDateTime &now)
{
    // With a start of 09:00 and 60 s elapsed, setting 10:00 stores 3600 - 60 = 3540 s, and now()
    // gives 09:00 + 60 s + 3540 s = 10:00.
    m_wallOffset = std::chrono::milliseconds(m_start.msecsTo(now)) - m_elapsed;
}

int ManualClock::activeTimerCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](ManualTimer *t) { return t->m_active; }));
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const auto target = m_elapsed + std::max(by, std::chrono::milliseconds(0));
    // The list is searched afresh each round because a slot may start, stop or delete timers. A
    // repeating 3 s timer advanced by 10 s fires at 3, 6 and 9 s, then time settles at 10 s.
    for (;;) {
        ManualTimer *next = nullptr;
        for (ManualTimer *timer : m_timers) {
            if (!timer->m_active || timer->m_due > target)
                continue;
            if (!next || timer->m_due < next->m_due || (timer->m_due == next->m_due && timer->m_order < next->m_order))
                next = timer;
        }
        if (!next)
            break;
        // Time stands at the due moment while the slot runs, so a timer started there counts from
        // that moment and not from the target.
        m_elapsed = next->m_due;
        if (next->isSingleShot()) {
            next->m_active = false;
        } else {
            // A repeating zero interval fires once per advance, not forever.
            next->m_due += std::max(next->m_interval, std::chrono::milliseconds(1));
            next->m_order = ++m_sequence;
            if (next->m_interval.count() == 0)
                next->m_due = std::max(next->m_due, target + std::chrono::milliseconds(1));
        }
        // The timer's state is settled before this, and the timer is not touched afterwards, so
        // its slot may restart or delete it.
        emit next->timeout();
    }
    m_elapsed = target;
}

} // namespace ph

#include "moc_Clock.cpp"
