// The meeting queue offers detected applications one at a time, on the
// manual clock.

#include "core/Clock.h"
#include "meetings/MeetingQueueManager.h"

#include <QTest>

using namespace ph::meetings;
using namespace std::chrono_literals;

namespace {
// The first field is the appName that current() returns and markInteracted() takes, so the tests
// expect "zoom" in lower case and not the display name "Zoom".
const DetectedMeetingApp zoom {"zoom", "Zoom", MeetingType::Zoom};
const DetectedMeetingApp meet {"Firefox", "Firefox", MeetingType::GoogleMeet};
const DetectedMeetingApp teams {"Microsoft Teams", "Microsoft Teams", MeetingType::Teams};
} // namespace

// Each test builds its own queue on a fresh manual clock, hands it whole lists of detected apps
// through receive() and reads back the one on offer. Time moves only through advance(), so the 15
// s turns are exact and cost no real waiting.
class TestMeetingQueue : public QObject
{
    Q_OBJECT

    ph::ManualClock *m_clock = nullptr;

    // Time passes; a rotation runs on the next turn of the event loop.
    void advance(std::chrono::milliseconds by)
    {
        m_clock->advance(by);
        QCoreApplication::processEvents();
    }

    std::optional<QString> current(const MeetingQueueManager &queue)
    {
        const auto app = queue.currentApp();
        // An empty optional means that nothing is on offer.
        return app ? std::optional(app->appName) : std::nullopt;
    }

private slots:
    // The queue in each test is a local, so it is gone before cleanup() deletes the clock it was
    // given.
    void init() { m_clock = new ph::ManualClock(); }
    void cleanup() { delete m_clock; }

    void eachAppIsOfferedFor15SecondsThenNone()
    {
        MeetingQueueManager queue(m_clock);
        queue.receive({zoom, meet});
        QCOMPARE(current(queue), std::optional<QString>("zoom"));
        // One millisecond short of the turn: 14,999 ms keeps zoom, and the next 1 ms makes 15,000
        // and moves on.
        advance(14'999ms);
        QCOMPARE(current(queue), std::optional<QString>("zoom"));
        advance(1ms);
        QCOMPARE(current(queue), std::optional<QString>("Firefox"));
        advance(15s);
        QCOMPARE(current(queue), std::nullopt);
        // The same list again changes nothing.
        queue.receive({zoom, meet});
        // Both apps have had their turn and never left the list, so they are not queued a second
        // time.
        QCOMPARE(current(queue), std::nullopt);
        QVERIFY(queue.queue().isEmpty());
    }

    void anOfferedAppThatEndsIsReplacedAtOnce()
    {
        MeetingQueueManager queue(m_clock);
        queue.receive({zoom, meet});
        // A list replaces the one before it, so leaving zoom out means that it ended. No time
        // passes here: the switch happens inside receive().
        queue.receive({meet});
        QCOMPARE(current(queue), std::optional<QString>("Firefox"));
        queue.receive({});
        QCOMPARE(current(queue), std::nullopt);
        // Ended and detected again: offered again.
        queue.receive({zoom});
        QCOMPARE(current(queue), std::optional<QString>("zoom"));
    }

    void anAppTheUserActedOnIsNeverOfferedAgainUntilReset()
    {
        MeetingQueueManager queue(m_clock);
        queue.receive({zoom});
        queue.markInteracted(QStringLiteral("zoom"));
        QCOMPARE(current(queue), std::optional<QString>("zoom")); // it keeps its time
        queue.receive({});
        queue.receive({zoom});
        // Without the mark, ending and coming back would offer zoom again, as in the test above.
        // The mark outlives the empty list.
        QCOMPARE(current(queue), std::nullopt);
        queue.reset();
        queue.receive({zoom});
        QCOMPARE(current(queue), std::optional<QString>("zoom"));
    }

    void resumeCountsTheTimeAlreadyShown_data()
    {
        QTest::addColumn<int>("pausedAfterSeconds");
        QTest::addColumn<int>("resumedAfterSeconds");
        QTest::addColumn<int>("remainingMs"); // 0: advances at once
        QTest::newRow("5 s left") << 4 << 10 << 5'000;
        QTest::newRow("time is up") << 4 << 20 << 0;
    }

    void resumeCountsTheTimeAlreadyShown()
    {
        QFETCH(int, pausedAfterSeconds);
        QFETCH(int, resumedAfterSeconds);
        QFETCH(int, remainingMs);
        MeetingQueueManager queue(m_clock);
        queue.receive({zoom, teams});
        advance(std::chrono::seconds(pausedAfterSeconds));
        queue.pause();
        // For the first row this is 10 - 4 = 6 s of pause, for the second 20 - 4 = 16 s.
        advance(std::chrono::seconds(resumedAfterSeconds - pausedAfterSeconds));
        // Nothing rotates while paused, also when the current app ends.
        QCOMPARE(current(queue), std::optional<QString>("zoom"));
        // The pause counts as time shown. At 10 s, 15 - 10 = 5 s are left; at 20 s the turn is
        // over and resume() itself moves on, with no turn of the event loop.
        queue.resume();
        if (remainingMs == 0) {
            QCOMPARE(current(queue), std::optional<QString>("Microsoft Teams"));
            return;
        }
        advance(std::chrono::milliseconds(remainingMs - 1));
        QCOMPARE(current(queue), std::optional<QString>("zoom"));
        advance(1ms);
        QCOMPARE(current(queue), std::optional<QString>("Microsoft Teams"));
    }

    void whilePausedTheCurrentAppStaysEvenWhenItEnds()
    {
        MeetingQueueManager queue(m_clock);
        queue.receive({zoom});
        queue.pause();
        queue.receive({meet});
        QCOMPARE(current(queue), std::optional<QString>("zoom"));
        advance(20s);
        // By now zoom has both ended and used up its 15 s, so the app received during the pause
        // takes over.
        queue.resume();
        QCOMPARE(current(queue), std::optional<QString>("Firefox"));
    }
};

QTEST_GUILESS_MAIN(TestMeetingQueue)
#include "tst_meetingqueue.moc"
