// The upcoming-meeting monitor over the calendar fixtures on the manual
// clock, with a scripted knowledge and with the stores' own.

#include "core/Clock.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoUpcomingMonitor.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace ph::recorder;
using ph::meetings::OrvoCalendarService;
using ph::platform::calendar::IcsCalendarStore;

namespace {

// Month and year are fixed at January 2025, so utc(6, 9, 30) is 2025-01-06 09:30:00 UTC. Times are
// built in UTC, so the expected values hold whatever time zone the machine is in.
QDateTime utc(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 1, day), QTime(hour, minute, second), Qt::UTC);
}

// The store gets two callbacks, one for the calendar paths and one for the user's own addresses.
// The folder is captured by value, so the path callback stays valid after this function returns.
std::shared_ptr<IcsCalendarStore> fixtureStore()
{
    // PH_TEST_DATA must be set by the test run. The calendar fixtures lie beside that folder,
    // hence the step up with "..".
    const QString folder = qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/../meetings/calendar");
    return std::make_shared<IcsCalendarStore>(
        [folder] {
            // The second path does not exist. With it in the list, the tests on this store also
            // show that a missing file does not keep the folder's meetings from being read.
            return QStringList {folder, "/nonexistent/calendar.ics"};
        },
        [] { return QStringList {"Ana@Seller.example"}; });
}

// Scripted answers in place of stored meetings. The brief carries the event's title as its agenda,
// so a test can tell from the published brief which calendar event was chosen.
class Knowledge final : public UpcomingMeetingKnowledge
{
public:
    // What the latest rank() call was handed. It is replaced on each call, not added to.
    QList<RankedMeeting> rankedWith;
    QSet<QString> ownEmailDomains() const override { return {"seller.example"}; }
    std::optional<OrvoBrief> buildBrief(const OrvoCompany &company, const QString &title,
                                        const QDateTime &) const override
    {
        if (company.key != "acme.example")
            return std::nullopt; // no stored meetings with anyone else
        OrvoBrief brief;
        brief.company = company;
        brief.agenda = title;
        return brief;
    }
    QList<RankedItem> rank(const QDateTime &, const QList<RankedMeeting> &meetings) const override
    {
        // rank() is const in the interface, so noting its argument needs the cast. That is well
        // defined here because the test creates the object as non-const.
        const_cast<Knowledge *>(this)->rankedWith = meetings;
        return {{"Send the proposal", "promised last week"}};
    }
};

} // namespace

class TestUpcomingMonitor : public QObject
{
    Q_OBJECT

    std::unique_ptr<ph::ManualClock> m_clock;
    std::unique_ptr<OrvoCalendarService> m_calendar;

private slots:
    // Qt Test calls this before each test function, so clock moves made by one test do not reach
    // the next. The clock starts at 9:00 on 6 January, half an hour before the Acme meeting.
    void init()
    {
        m_clock = std::make_unique<ph::ManualClock>(utc(6, 9, 0));
        m_calendar = std::make_unique<OrvoCalendarService>(fixtureStore(), m_clock.get());
        QVERIFY(m_calendar->requestAccess());
    }

    void theNextMeetingWithAKnownCompanyGetsTheNudge()
    {
        auto knowledge = std::make_shared<Knowledge>();
        OrvoUpcomingMonitor monitor(*m_calendar, knowledge, m_clock.get());
        QSignalSpy refreshed(&monitor, &OrvoUpcomingMonitor::refreshed);
        monitor.start();
        // The second start() must add neither a refresh nor a second timer. The exact refresh
        // counts below rely on that.
        monitor.start();
        QTRY_COMPARE(refreshed.count(), 1);
        // Globex comes first but has no history; Acme's meeting gets it.
        QVERIFY(monitor.nextBrief());
        QCOMPARE(monitor.nextBrief()->companyName, QStringLiteral("Acme"));
        QCOMPARE(monitor.nextBrief()->brief.agenda, std::optional<QString>("Pipeline review"));
        QCOMPARE(monitor.nextBrief()->startsAt, utc(6, 9, 30));
        QCOMPARE(monitor.ranked(), QList<RankedItem>({{"Send the proposal", "promised last week"}}));
        // Both upcoming meetings reach the ranking in order of start, including Globex, for which
        // buildBrief() returned nothing.
        QCOMPARE(knowledge->rankedWith.size(), 2);
        QCOMPARE(knowledge->rankedWith.first().companyKey, QStringLiteral("globex.example"));

        // 120 seconds bring exactly one more refresh, from 1 to 2.
        m_clock->advance(std::chrono::seconds(120));
        QTRY_COMPARE(refreshed.count(), 2);
        // Past the meeting's start: no nudge any more.
        m_clock->advance(std::chrono::minutes(30));
        // 30 minutes hold 15 steps of 120 seconds, so the count goes from 2 to 17. The clock then
        // reads 9:32, two minutes after Acme's 9:30 start.
        QTRY_COMPARE(refreshed.count(), 2 + 15);
        QVERIFY(!monitor.nextBrief());
    }

    void theBriefComesFromTheStoredMeetings()
    {
        QTemporaryDir dir;
        OrvoHistoryStore history(dir.filePath(QStringLiteral("Meetings")));
        OrvoThreadStore threads(dir.filePath(QStringLiteral("Memory")));
        const OrvoCompany acme {QStringLiteral("acme.example"), QStringLiteral("Acme")};
        OrvoSummary summary {QStringLiteral("Kick-off"),
                             {QStringLiteral("Budget approved")},
                             {},
                             {},
                             QStringLiteral("on-device AI"),
                             {},
                             {},
                             {}};
        // One earlier Acme meeting, on 2 January; 1800 seconds match the half hour between its two
        // times. The company passed last ties it to the domain of the calendar's attendees.
        QVERIFY(history.save(OrvoMeeting::make(QUuid::createUuid(), utc(2, 9, 0), utc(2, 9, 30), 1800,
                                               QStringLiteral("Zoom"), {}, summary, {}, {}, acme)));
        // The thread carries the same company key as the saved meeting, which lets the brief count
        // it among Acme's open commitments.
        threads.merge({OrvoThread {"acme.example|you|send it.", acme.key, "Send it.", OrvoThread::Owner::You, QUuid(),
                                   OrvoThread::State::Open, utc(2, 9, 20)}});
        ph::platform::UserDefaults defaults(ph::platform::UserDefaults::memoryStore());
        // The scripted class returns the user's own domain as a literal; here it is put in the
        // settings that the knowledge is given.
        defaults.set(QStringLiteral("ph_user_email_domain"), QStringLiteral("seller.example"));

        OrvoUpcomingMonitor monitor(*m_calendar, std::make_shared<StoredMeetingKnowledge>(history, threads, &defaults),
                                    m_clock.get());
        QSignalSpy refreshed(&monitor, &OrvoUpcomingMonitor::refreshed);
        // One refresh() without start() is enough to publish a brief. The spy is made first so
        // that the signal cannot be missed.
        monitor.refresh();
        QTRY_COMPARE(refreshed.count(), 1);
        QVERIFY(monitor.nextBrief());
        const OrvoBrief brief = monitor.nextBrief()->brief;
        QCOMPARE(brief.company, acme);
        // One stored meeting plus the coming one makes this the second.
        QCOMPARE(brief.meetingOrdinal, 2);
        QCOMPARE(brief.lastRecap, QStringList({"Budget approved"}));
        QCOMPARE(brief.openThreads.size(), 1);
        // The agenda is the calendar event's title, not the "Kick-off" of the stored summary,
        // while the recap above comes from the store.
        QCOMPARE(brief.agenda, std::optional<QString>("Pipeline review"));
        // Just the two ends of the line are compared. What stands between "Acme at " and the colon
        // is left unchecked.
        const QString line = nudgeLine(*monitor.nextBrief());
        QVERIFY2(line.startsWith(QStringLiteral("Acme at ")), qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral(": meeting 2, 1 open commitment")), qPrintable(line));
    }

    // The window is 15 minutes (900,000 ms). The rows pin both bounds: a start at 0 ms is no
    // longer soon, a start at exactly 900,000 ms still is.
    void startsSoon_data()
    {
        QTest::addColumn<bool>("hasNudge");
        QTest::addColumn<qint64>("aheadMs");
        QTest::addColumn<qint64>("windowMs");
        QTest::addColumn<bool>("soon");
        QTest::newRow("no nudge") << false << qint64(60'000) << qint64(900'000) << false;
        QTest::newRow("starting now") << true << qint64(0) << qint64(900'000) << false;
        QTest::newRow("a second ahead") << true << qint64(1000) << qint64(900'000) << true;
        QTest::newRow("at the window") << true << qint64(900'000) << qint64(900'000) << true;
        // Cut down to whole seconds, 900,500 ms would become 900 s and pass as inside the window,
        // so this row requires a comparison in milliseconds.
        QTest::newRow("half a second past the window") << true << qint64(900'500) << qint64(900'000) << false;
        QTest::newRow("under way") << true << qint64(-1000) << qint64(900'000) << false;
    }

    void startsSoon()
    {
        QFETCH(bool, hasNudge);
        QFETCH(qint64, aheadMs);
        QFETCH(qint64, windowMs);
        QFETCH(bool, soon);
        const QDateTime now = utc(6, 9, 0);
        std::optional<OrvoNudge> nudge;
        // Without a nudge the optional stays empty and aheadMs has no effect.
        if (hasNudge)
            nudge = OrvoNudge {QStringLiteral("Acme"), OrvoBrief {}, now.addMSecs(aheadMs)};
        QCOMPARE(OrvoUpcomingSelector::startsSoon(nudge, now, std::chrono::milliseconds(windowMs)), soon);
    }

    void eventsCompareInOrder()
    {
        using Event = OrvoUpcomingSelector::Event;
        const Event event {{"a@acme.example", "b@acme.example"}, std::nullopt, utc(6, 9, 30)};
        QCOMPARE(event, (Event {{"a@acme.example", "b@acme.example"}, std::nullopt, utc(6, 9, 30)}));
        // The same two attendees in another order make a different event.
        QVERIFY(event != (Event {{"b@acme.example", "a@acme.example"}, std::nullopt, utc(6, 9, 30)}));
        // A missing value and an empty string are not equal either.
        QVERIFY(event != (Event {{"a@acme.example", "b@acme.example"}, QString(""), utc(6, 9, 30)}));
    }

    void companyOfAttendees()
    {
        const QSet<QString> own {"seller.example"};
        // With the user's own domain and a public mail provider set aside, no company is left.
        QCOMPARE(OrvoCompany::fromAttendeeEmails({"ana@seller.example", "x@gmail.com"}, own), std::nullopt);
        // Initech is listed first but has one address against Acme's two, and Acme is the expected
        // company.
        QCOMPARE(OrvoCompany::fromAttendeeEmails({"a@initech.co.uk", "b@acme.example", "c@acme.example"}, own),
                 std::optional(OrvoCompany {"acme.example", "Acme"}));
        // The two-part ending "co.uk" must be dropped whole, or the name would come out as "Co".
        QCOMPARE(OrvoCompany::displayName("initech.co.uk"), QStringLiteral("Initech"));
    }
};

// No window is opened here, so a QCoreApplication is enough. It supplies the event loop that the
// QTRY_ macros run while they wait.
QTEST_GUILESS_MAIN(TestUpcomingMonitor)
#include "tst_upcomingmonitor.moc"
