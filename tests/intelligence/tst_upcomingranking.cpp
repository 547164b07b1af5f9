// The upcoming-meeting monitor with the application's knowledge: over the
// calendar fixtures and stored meetings and threads, it publishes the nudge
// for the next known company and the owed items ranked against the meetings.

#include "core/Clock.h"
#include "intelligence/RankingMeetingKnowledge.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph::recorder;
using ph::intelligence::RankingMeetingKnowledge;
using ph::meetings::OrvoCalendarService;
using ph::platform::calendar::IcsCalendarStore;

namespace {

// December falls in 2024 and the other months in 2025, so dates on both sides of New Year keep
// their order: utc(12, 20, 8, 0) lies 17 days and one hour before utc(1, 6, 9, 0).
QDateTime utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(month == 12 ? 2024 : 2025, month, day), QTime(hour, minute), Qt::UTC);
}

// The id is made from company, text and owner only, so threads that differ just in state or time
// share an id.
OrvoThread owed(const QString &company, const QString &text, OrvoThread::Owner owner, const QDateTime &updatedAt,
                OrvoThread::State state = OrvoThread::State::Open)
{
    return OrvoThread {OrvoThread::makeId(company, text, owner), company, text, owner, QUuid(), state, updatedAt};
}

} // namespace

// One continuous scenario: the same stores and monitor are checked at 9:00 and, after the clock
// moves, again at 9:16. The second half depends on the state left by the first.
class TestUpcomingRanking : public QObject
{
    Q_OBJECT

private slots:
    void publishesTheNudgeAndTheOwedItems()
    {
        // The fixtures at 9:00 UTC on 6 January: Globex at 9:05, Acme's
        // pipeline review at 9:30.
        ph::ManualClock clock(utc(1, 6, 9, 0));
        const QString folder = qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/../meetings/calendar");
        // The calendar and the monitor below share this manual clock, so a single advance moves
        // both.
        OrvoCalendarService calendar(
            std::make_shared<IcsCalendarStore>([folder] { return QStringList {folder}; },
                                               [] { return QStringList {"ana@seller.example"}; }),
            &clock);
        QVERIFY(calendar.requestAccess());

        // Declared before the stores, so the folder is removed only after they are destroyed.
        QTemporaryDir dir;
        OrvoHistoryStore history(dir.filePath(QStringLiteral("Meetings")));
        OrvoThreadStore threads(dir.filePath(QStringLiteral("Memory")));
        const OrvoCompany acme {QStringLiteral("acme.example"), QStringLiteral("Acme")};
        OrvoSummary summary;
        summary.headline = QStringLiteral("Kick-off");
        summary.bullets = {QStringLiteral("Budget approved")};
        summary.source = QStringLiteral("on-device AI");
        // This one past meeting makes the coming one number 2 in the brief, and its bullet becomes
        // the last recap. The 1800 equals the seconds between 9:00 and 9:30.
        QVERIFY(history.save(OrvoMeeting::make(QUuid::createUuid(), utc(1, 2, 9, 0), utc(1, 2, 9, 30), 1800,
                                               QStringLiteral("Zoom"), {}, summary, {}, {}, acme)));
        // Each thread covers a case. The resolved one appears nowhere, the one with an unknown
        // owner counts in Acme's brief but is not ranked, and Initech's is ranked by its age
        // because no meeting with them is coming up.
        threads.merge({
            owed("acme.example", "Send the proposal", OrvoThread::Owner::You, utc(1, 2, 9, 20)),
            owed("acme.example", "Already sent", OrvoThread::Owner::You, utc(1, 2, 9, 20), OrvoThread::State::Resolved),
            owed("acme.example", "Somebody will check", OrvoThread::Owner::Unknown, utc(12, 1, 9, 0)),
            owed("globex.example", "Share the security review", OrvoThread::Owner::Them, utc(1, 6, 8, 0)),
            owed("initech.example", "Book the workshop", OrvoThread::Owner::You, utc(12, 20, 8, 0)),
        });
        ph::platform::UserDefaults defaults(ph::platform::UserDefaults::memoryStore());
        defaults.set(QStringLiteral("ph_user_email_domain"), QStringLiteral("seller.example"));

        OrvoUpcomingMonitor monitor(calendar, std::make_shared<RankingMeetingKnowledge>(history, threads, &defaults),
                                    &clock);
        // Connected before start, so that the first refresh cannot be missed.
        QSignalSpy refreshed(&monitor, &OrvoUpcomingMonitor::refreshed);
        monitor.start();
        QTRY_COMPARE(refreshed.count(), 1);

        // Globex meets first, at 9:05, but the nudge is for Acme at 9:30, the only company here
        // with a stored meeting.
        QVERIFY(monitor.nextBrief());
        QCOMPARE(monitor.nextBrief()->companyName, QStringLiteral("Acme"));
        QCOMPARE(monitor.nextBrief()->startsAt, utc(1, 6, 9, 30));
        const OrvoBrief brief = monitor.nextBrief()->brief;
        QCOMPARE(brief.company, acme);
        QCOMPARE(brief.meetingOrdinal, 2);
        QCOMPARE(brief.lastRecap, QStringList {"Budget approved"});
        // The brief lists every open thread, the ranking only those with an owner.
        QCOMPARE(brief.openThreads.size(), 2);
        // Acme is 30 minutes away, 1800 seconds, outside the 900-second window.
        QVERIFY(!OrvoUpcomingSelector::startsSoon(monitor.nextBrief(), clock.now(), std::chrono::seconds(900)));
        // Items tied to a meeting come first, the nearest on top, then the one without. Thirty
        // minutes reads as 1h, while 5 minutes stays in minutes.
        QCOMPARE(monitor.ranked(),
                 QList<RankedItem>({{"Share the security review", "Globex owes you, and you meet them in 5 min"},
                                    {"Send the proposal", "you owe Acme, and you meet them in 1h"},
                                    {"Book the workshop", "you owe Initech, open 17 days"}}));

        // At 9:16 Globex's meeting has begun and Acme's is 14 minutes away.
        clock.advance(std::chrono::minutes(16));
        // One refresh from the start plus eight for the 16 minutes, which is one for every two
        // minutes. A different refresh interval changes this number.
        QTRY_COMPARE(refreshed.count(), 1 + 8);
        // Now 840 seconds remain, inside the window.
        QVERIFY(OrvoUpcomingSelector::startsSoon(monitor.nextBrief(), clock.now(), std::chrono::seconds(900)));
        // Globex's item is gone once its meeting has begun, although its thread is still open.
        QCOMPARE(monitor.ranked(),
                 QList<RankedItem>({{"Send the proposal", "you owe Acme, and you meet them in 14 min"},
                                    {"Book the workshop", "you owe Initech, open 17 days"}}));
    }
};

QTEST_GUILESS_MAIN(TestUpcomingRanking)
#include "tst_upcomingranking.moc"
