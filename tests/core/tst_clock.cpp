/*
 * Steps a hand-driven clock through repeating, single-shot and cancelled timers, then checks the
 * replaceable shared clock and one timer on real time. In the manual cases time moves only through
 * advance(), and timers that fall due fire inside that call, so a result can be compared on the
 * very next line. The real timer is the exception and has to wait on the event loop.
 */
#include "core/Clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using ph::ManualClock;

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void timersFireInDueOrderAndTimeFollows()
    {
        ManualClock clock;
        const QDateTime start = clock.now();
        QStringList fired;
        auto every15 = clock.createTimer();
        auto once20 = clock.createTimer();
        once20->setSingleShot(true);
        connect(every15.get(), &ph::Timer::timeout, this,
                [&] { fired << QStringLiteral("15@%1").arg(start.msecsTo(clock.now())); });
        connect(once20.get(), &ph::Timer::timeout, this,
                [&] { fired << QStringLiteral("20@%1").arg(start.msecsTo(clock.now())); });
        every15->start(15s);
        once20->start(20s);

        // One millisecond short of the first timeout. The 31 s after it end at 45.999 s, past the
        // due times 15, 20, 30 and 45 s but short of 60 s.
        clock.advance(14'999ms);
        QVERIFY(fired.isEmpty());
        clock.advance(31s);
        // The handlers read clock.now() while they run, so the numbers show the clock standing at
        // each due time, not at the end of the advance.
        QCOMPARE(fired, QStringList({"15@15000", "20@20000", "15@30000", "15@45000"}));
        QCOMPARE(clock.elapsed(), 45'999ms);
        QVERIFY(!once20->isActive());
        QVERIFY(every15->isActive());
    }

    void stoppingAndRestartingFromATimeout()
    {
        ManualClock clock;
        auto timer = clock.createTimer();
        int count = 0;
        connect(timer.get(), &ph::Timer::timeout, this, [&] {
            // Stops the timer from inside its own timeout: ten are due in the 10 s advance, and
            // only two arrive.
            if (++count == 2)
                timer->stop();
        });
        timer->start(1s);
        clock.advance(10s);
        QCOMPARE(count, 2);
        // The clock stands at 10 s, so the next timeout is due at 15 s: nothing at 14 s, the third
        // count one second later.
        timer->start(5s); // restart counts from now
        clock.advance(4s);
        QCOMPARE(count, 2);
        clock.advance(1s);
        QCOMPARE(count, 3);
    }

    void singleShotIsCancelledWithItsContext()
    {
        ManualClock clock;
        int fired = 0;
        auto context = std::make_unique<QObject>();
        clock.singleShot(5s, context.get(), [&] { ++fired; });
        // Adds 10 rather than 1 so that the sum tells which callback ran: 11 would mean both, 1
        // only the cancelled one.
        clock.singleShot(5s, this, [&] { fired += 10; });
        context.reset();
        clock.advance(5s);
        QCOMPARE(fired, 10);
    }

    void sharedClockCanBeReplaced()
    {
        QCOMPARE(&ph::Clock::shared(), &ph::Clock::system());
        {
            ManualClock manual;
            ph::Clock::setShared(&manual);
            QCOMPARE(&ph::Clock::shared(), static_cast<ph::Clock *>(&manual));
        }
        QCOMPARE(&ph::Clock::shared(), &ph::Clock::system()); // a destroyed clock uninstalls itself
    }

    void systemTimerRuns()
    {
        auto timer = ph::Clock::system().createTimer();
        timer->setSingleShot(true);
        QSignalSpy spy(timer.get(), &ph::Timer::timeout);
        timer->start(1ms);
        QVERIFY(spy.wait(1000));
        QVERIFY(!timer->isActive());
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
