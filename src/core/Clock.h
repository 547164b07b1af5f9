#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace ph {

// A timer created by a Clock. With the system clock it runs on QTimer; with a
// ManualClock it fires only when the test advances time.
class Timer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

signals:
    void timeout();

protected:
    bool m_singleShot = false;
};

// The source of time for every timed rule: wall-clock time, a monotonic
// reading and timers. Services take a Clock (Clock::shared() by default) so
// tests can run the 15 s, 20 s and 60 s rules instantly with a ManualClock.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Monotonic time since an arbitrary start.
    virtual std::chrono::milliseconds elapsed() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Runs `action` once after `delay`, unless `context` is destroyed first.
    void singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> action);

    static Clock &system();
    // The clock services use when none is given: the system clock unless a
    // test installed another. Install and remove on the main thread only.
    static Clock &shared();
    static void setShared(Clock *clock);
};

// Time stands still until advance() moves it; due timers then fire in order
// of their due time (ties in the order they were started).
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const override { return m_elapsed; }
    std::unique_ptr<Timer> createTimer() override;

    void advance(std::chrono::milliseconds by);
    // Moves wall-clock time only (a change of the system time); timers keep
    // their schedule.
    void setNow(const QDateTime &now);

    // Timers that are running now.
    int activeTimerCount() const;

private:
    class ManualTimer;
    friend class ManualTimer;

    QDateTime m_start;
    std::chrono::milliseconds m_elapsed {0};
    std::chrono::milliseconds m_wallOffset {0};
    quint64 m_sequence = 0;
    std::vector<ManualTimer *> m_timers;
};

} // namespace ph
