/*
 * Moves a clock by hand instead of waiting, so intervals of many seconds are checked to the
 * millisecond. Each test starts a timer on the shared clock, advances it and compares the signals
 * sent with elapsed().
 */
#include "core/Clock.h"
#include "design/ClockTimer.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using ph::design::ClockTimer;

class TestClockTimer : public QObject
{
    Q_OBJECT

private slots:
    // The timers below are built without a clock argument, so the clock is shared before the test
    // body runs; cleanup() withdraws it after the test's local timer is gone.
    void init() { ph::Clock::setShared(&m_clock); }
    void cleanup() { ph::Clock::setShared(nullptr); }

    void singleShotFiresOnceAndStops()
    {
        ClockTimer timer;
        timer.setInterval(15000);
        QSignalSpy triggered(&timer, &ClockTimer::triggered);
        timer.start();
        m_clock.advance(14999ms);
        QCOMPARE(triggered.count(), 0);
        m_clock.advance(1ms);
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!timer.isRunning());
        QCOMPARE(timer.elapsed(), 15000);
        m_clock.advance(60s);
        QCOMPARE(triggered.count(), 1);
    }

    void repeatingTicksUntilStopped()
    {
        ClockTimer timer;
        timer.setInterval(5000);
        timer.setRepeat(true);
        QSignalSpy triggered(&timer, &ClockTimer::triggered);
        timer.start();
        // One jump across four intervals must deliver every tick, at 5, 10, 15 and 20 s.
        m_clock.advance(20s);
        QCOMPARE(triggered.count(), 4);
        QCOMPARE(timer.elapsed(), 20000);
        timer.stop();
        m_clock.advance(20s);
        QCOMPARE(triggered.count(), 4);
    }

    void restartBeginsFromZero()
    {
        ClockTimer timer;
        timer.setInterval(1000);
        QSignalSpy triggered(&timer, &ClockTimer::triggered);
        timer.start();
        m_clock.advance(900ms);
        timer.restart();
        QCOMPARE(timer.elapsed(), 0);
        // The first start's deadline would fall inside this step.
        m_clock.advance(900ms);
        QCOMPARE(triggered.count(), 0);
        m_clock.advance(100ms);
        QCOMPARE(triggered.count(), 1);
    }

private:
    ph::ManualClock m_clock;
};

QTEST_GUILESS_MAIN(TestClockTimer)
#include "tst_clocktimer.moc"
