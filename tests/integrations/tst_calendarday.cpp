// The day model on the development backend with a manual clock (in the
// Europe/Berlin zone, see CMakeLists.txt) and this computer's calendar read
// from .ics fixtures: the merge through the duplicate rule, the calendars'
// own errors, the OAuth redirect, preparation with its lock and its poll.

#include "CalendarFixture.h"

#include "integrations/CalendarViewModel.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/calendar/CalendarStore.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

using namespace ph;
using namespace ph::integrations;
using namespace std::chrono_literals;
using test::CalendarFixture;

namespace {

const QString kUpcoming = QStringLiteral("/api/askai/all-upcoming-events/");
const QString kPrepare = QStringLiteral("/api/calls/prepare-from-meeting/");

Json meeting(const char *id, const char *title, const char *start, const char *status = nullptr)
{
    Json made {{"event_id", id}, {"title", title}, {"start_time", start}};
    if (status)
        made["parley_hound_call"]
            = Json {{"call_id", 5}, {"call_preparation_status", status}, {"please_wait_lock", false}};
    return made;
}

records::CalendarEvent record(const Json &json)
{
    return records::CalendarEvent::fromJson(json);
}

QStringList ids(const QList<records::CalendarEvent> &events)
{
    QStringList out;
    for (const auto &e : events)
        out.append(e.event_id);
    return out;
}

} // namespace

class TestCalendarDay : public QObject
{
    Q_OBJECT

    std::unique_ptr<CalendarFixture> m_fx;
    std::unique_ptr<meetings::OrvoCalendarService> m_local;
    CalendarFixture &fx() { return *m_fx; }

    std::unique_ptr<CalendarViewModel> model()
    {
        auto made = std::make_unique<CalendarViewModel>(&fx().clock);
        made->setLocalCalendar(m_local.get());
        return made;
    }

    qsizetype dayReads() const { return m_fx->requests("GET", kUpcoming); }

    // A linked Google calendar, its statuses read, and a model configured on it.
    std::pair<std::unique_ptr<IntegrationManager>, std::unique_ptr<CalendarViewModel>> linked()
    {
        fx().routes().setConnected(QStringLiteral("google_calendar"), true);
        auto manager = fx().manager();
        if (!fx().run([&](auto done) { manager->fetchStatuses(done); }))
            qWarning("statuses never came");
        auto calendar = model();
        calendar->configure(*fx().client, manager.get());
        // The watch's first pass loads the two days.
        if (!QTest::qWaitFor([&] { return calendar->loadedDay() || calendar->errorMessage(); }, 10000))
            qWarning("the first load never ended");
        return {std::move(manager), std::move(calendar)};
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<CalendarFixture>();
        QVERIFY(m_fx->start());
        fx().clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        const QString fixture = qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/fixtures/local-calendar.ics");
        QVERIFY(QFile::exists(fixture));
        m_local = std::make_unique<meetings::OrvoCalendarService>(
            std::make_shared<platform::calendar::IcsCalendarStore>([fixture] { return QStringList {fixture}; },
                                                                   [] { return QStringList {}; }),
            &fx().clock);
    }
    void cleanup()
    {
        m_local.reset();
        m_fx.reset();
    }

    // The backend's meetings and this computer's that it did not list, by
    // start; a start that does not parse last; all-day events and events
    // outside the two days left out; one line per calendar error.
    void mergesThisComputersCalendar()
    {
        fx().routes().setEvents(Json::array({meeting("b-review", "Pipeline review", "soon"),
                                             meeting("b-sync", "Weekly Sync", "2026-03-02T08:05:40Z"),
                                             meeting("b-call", "Customer call", "2026-03-02T13:00:00Z")}));
        fx().routes().setSourceErrors(QStringLiteral("Quota exceeded"), QString());
        auto [manager, calendar] = linked();
        QTRY_VERIFY(calendar->loadedDay().has_value());
        QVERIFY(calendar->isCalendarConnected());
        QCOMPARE(ids(calendar->events()), (QStringList {"b-sync", "local-focus", "b-call", "local-demo", "b-review"}));
        const records::CalendarEvent &focus = calendar->events().at(1);
        QCOMPARE(focus.source, std::optional<QString>(QStringLiteral("local")));
        QCOMPARE(focus.start_time, QStringLiteral("2026-03-02T10:00:00Z"));
        QCOMPARE(focus.location, std::optional<QString>(QStringLiteral("Room 4")));
        QCOMPARE(focus.organizer->email, std::optional<QString>(QStringLiteral("dana@example.com")));
        QCOMPARE(calendar->sourceErrors(), QStringList {QStringLiteral("Google Calendar: Quota exceeded")});
        QVERIFY(!calendar->errorMessage());
        QVERIFY(!calendar->isLoading());

        // Unlinked: this computer's meetings alone; the errors go.
        fx().routes().setConnected(QStringLiteral("google_calendar"), false);
        QVERIFY(fx().run([&](auto done) { manager->fetchStatuses(done); }));
        fx().clock.advance(CalendarViewModel::kStatusWatch);
        QTRY_VERIFY(!calendar->isCalendarConnected());
        QTRY_COMPARE(ids(calendar->events()),
                     (QStringList {"local-sync", "local-focus", "local-demo", "local-demo-twin"}));
        QVERIFY(calendar->sourceErrors().isEmpty());
        QVERIFY(!calendar->loadedDay());
    }

    // A failed reload of the day shown keeps it; a newly selected day that
    // fails is emptied. After midnight the model moves to today.
    void failuresAndMidnight()
    {
        fx().routes().setEvents(Json::array({meeting("b-call", "Customer call", "2026-03-02T13:00:00Z")}));
        auto [manager, calendar] = linked();
        QTRY_VERIFY(calendar->loadedDay().has_value());
        fx().app.server.enqueue("GET", kUpcoming, devserver::Reply::json(500, R"({"detail":"down"})"));
        QVERIFY(fx().run([&](auto done) { calendar->loadEvents(done); }));
        QCOMPARE(calendar->errorMessage(),
                 std::optional<QString>(QStringLiteral("Couldn't refresh meetings. Check your connection.")));
        QVERIFY(ids(calendar->events()).contains(QStringLiteral("b-call")));

        calendar->rollToToday();
        QCOMPARE(calendar->selectedDate().date(), QDate(2026, 3, 2));
        const qsizetype before = dayReads();
        fx().clock.setNow(QDateTime(QDate(2026, 3, 3), QTime(0, 30)));
        fx().app.server.enqueue("GET", kUpcoming, devserver::Reply::json(500, R"({"detail":"down"})"));
        calendar->rollToToday();
        QCOMPARE(calendar->selectedDate().toLocalTime().date(), QDate(2026, 3, 3));
        QTRY_VERIFY(!calendar->isLoading());
        QCOMPARE(dayReads(), before + 2);
        QVERIFY(calendar->events().isEmpty());
        QVERIFY(!calendar->loadedDay());
    }

    // Only the pending flow's redirect is exchanged, with the flow's type,
    // once; a redirect without a code says so; a refused code says so.
    void oauthRedirect()
    {
        auto [manager, calendar] = linked();
        const auto deliver = [&](const QString &url) {
            return fx().run([&](auto done) { calendar->handleOAuthCallback(QUrl(url), done); });
        };
        QVERIFY(deliver(QStringLiteral("parleyhound://oauth/callback?code=theirs&state=x&integration_type=google")));
        QCOMPARE(fx().exchanges(), 0);
        QVERIFY(!calendar->errorMessage());

        QVERIFY(deliver(QStringLiteral("parleyhound://oauth/callback?state=x")));
        QCOMPARE(calendar->errorMessage(),
                 std::optional<QString>(QStringLiteral("Invalid callback - no auth code found")));

        manager->startOAuth(records::IntegrationProvider::OutlookCalendar);
        QTRY_VERIFY(manager->pendingOAuth());
        const QString redirect = QStringLiteral("parleyhound://oauth/callback?code=ours&integration_type=google&state=")
            + fx().routes().lastOAuthState();
        QVERIFY(deliver(redirect));
        QCOMPARE(fx().routes().tokenExchanges().size(), 1);
        QVERIFY(fx().routes().tokenExchanges().first()
                == (Json {{"integration_type", "outlook_calendar"}, {"auth_code", "ours"}}));
        QVERIFY(deliver(redirect));
        QCOMPARE(fx().exchanges(), 1);

        fx().routes().setTokenErrorStatus(400);
        manager->startOAuth(records::IntegrationProvider::GoogleCalendar);
        QTRY_VERIFY(manager->pendingOAuth());
        QVERIFY(
            deliver(QStringLiteral("parleyhound://oauth/callback?code=ours&state=") + fx().routes().lastOAuthState()));
        QCOMPARE(calendar->errorMessage(),
                 std::optional<QString>(QStringLiteral("Failed to complete calendar connection")));
    }

    // This computer's calendar is read on a pool thread. Models deleted, with
    // the calendar service they were given, at every point of the read take
    // nothing down; a model that stays shows the read, and a calendar file
    // set aside is told by name and reason.
    void localReadsOutliveTheirModel()
    {
        QTemporaryDir dir;
        const QString fixture = qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/fixtures/local-calendar.ics");
        QVERIFY(QFile::copy(fixture, dir.filePath(QStringLiteral("a-mine.ics"))));
        QFile damaged(dir.filePath(QStringLiteral("b-damaged.ics")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:d\r\nDTSTART:20260302T100000Z\r\nX-A;B=\\:"
                      + QByteArray(";FOO=b").repeated(100'000) + ":x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        damaged.close();
        const auto service = [&] {
            return std::make_unique<meetings::OrvoCalendarService>(
                std::make_shared<platform::calendar::IcsCalendarStore>([&] { return QStringList {dir.path()}; },
                                                                       [] { return QStringList {}; }),
                &fx().clock);
        };
        auto manager = fx().manager();
        QVERIFY(fx().run([&](auto done) { manager->fetchStatuses(done); }));
        QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.platform.Calendar.warning=false"));
        for (int run = 0; run < 300; ++run) {
            auto local = service();
            auto calendar = std::make_unique<CalendarViewModel>(&fx().clock);
            calendar->setLocalCalendar(local.get());
            calendar->configure(*fx().client, manager.get()); // not linked: reads this computer's calendar
            // Gone at once, after some of the read, or after the hand-back
            // is queued.
            if (run % 3 == 1)
                QThread::usleep(run * 3);
            else if (run % 3 == 2)
                QCoreApplication::processEvents();
            calendar.reset();
            local.reset();
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        auto local = service();
        auto calendar = std::make_unique<CalendarViewModel>(&fx().clock);
        calendar->setLocalCalendar(local.get());
        calendar->configure(*fx().client, manager.get());
        QTRY_COMPARE(ids(calendar->events()),
                     (QStringList {"local-sync", "local-focus", "local-demo", "local-demo-twin"}));
        QLoggingCategory::setFilterRules({});
        QCOMPARE(calendar->localCalendarNotices(),
                 QStringList {QStringLiteral("The calendar \u201Cb-damaged.ics\u201D is not shown: a line has more "
                                             "than 64 parameters. It is read again once it changes.")});
    }

    // A calendar still being read when the day is shown is said to be (and
    // the answer is not whole), and its meetings show as soon as its reading
    // ends, without another load.
    void aCalendarStillBeingReadShowsOnceRead()
    {
        QTemporaryDir dir;
        const QString fixture = qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/fixtures/local-calendar.ics");
        QVERIFY(QFile::copy(fixture, dir.filePath(QStringLiteral("mine.ics"))));
        auto store = std::make_shared<platform::calendar::IcsCalendarStore>([&] { return QStringList {dir.path()}; },
                                                                            [] { return QStringList {}; });
        store->waitForReadingAtMost(std::chrono::milliseconds(0)); // the reading has only begun at the first query
        store->onRead([reads = &meetings::OrvoCalendarService::reads()] { reads->readingEnded(); });
        meetings::OrvoCalendarService local(store, &fx().clock);
        auto manager = fx().manager();
        QVERIFY(fx().run([&](auto done) { manager->fetchStatuses(done); }));
        auto calendar = std::make_unique<CalendarViewModel>(&fx().clock);
        calendar->setLocalCalendar(&local);
        QStringList told;
        connect(calendar.get(), &CalendarViewModel::localCalendarNoticesChanged, this,
                [&] { told += calendar->localCalendarNotices(); });
        QList<bool> answered; // whole, as each answer left it
        connect(calendar.get(), &CalendarViewModel::localCalendarChanged, this,
                [&] { answered += calendar->hasLocalCalendarAnswered(); });
        calendar->configure(*fx().client, manager.get()); // not linked: reads this computer's calendar
        QTRY_COMPARE_WITH_TIMEOUT(ids(calendar->events()),
                                  (QStringList {"local-sync", "local-focus", "local-demo", "local-demo-twin"}), 60'000);
        QVERIFY(calendar->localCalendarNotices().isEmpty());
        QCOMPARE(told,
                 QStringList {QStringLiteral("The calendar \u201Cmine.ics\u201D is still being read; its events are "
                                             "shown once it is.")});
        QCOMPARE(answered, (QList<bool> {false, true}));
    }

    // One request per meeting at a time; after a rate-limit answer the
    // meeting waits a minute (others do not); no start, no request.
    void prepareLockAndDoublePrepare()
    {
        auto calendar = model();
        calendar->setNetworkClient(*fx().client);
        const auto discovery = record(meeting("m1", "Discovery", "2026-03-02T13:00:00Z"));
        const auto other = record(meeting("m2", "Renewal", "2026-03-02T15:00:00Z"));

        calendar->prepareNow(discovery, false);
        calendar->prepareNow(discovery, true);
        QCOMPARE(calendar->preparingMeetingIds(), QSet<QString> {QStringLiteral("m1")});
        QTRY_VERIFY(calendar->preparingMeetingIds().isEmpty());
        QCOMPARE(fx().requests("POST", kPrepare), 1);

        fx().app.server.enqueue("POST", kPrepare, devserver::Reply::json(429, R"({"detail":"slow down"})"));
        calendar->prepareNow(discovery, false);
        QTRY_VERIFY(calendar->preparingMeetingIds().isEmpty());
        const auto sentence
            = std::optional<QString>(QStringLiteral("Too many preparation requests; try again shortly."));
        QCOMPARE(calendar->prepError(), sentence);
        QCOMPARE(fx().requests("POST", kPrepare), 2);
        calendar->prepareNow(discovery, false);
        QCOMPARE(calendar->prepError(), sentence);
        QCOMPARE(fx().requests("POST", kPrepare), 2);
        calendar->prepareNow(other, false);
        QVERIFY(!calendar->prepError());
        QTRY_VERIFY(calendar->preparingMeetingIds().isEmpty());
        QCOMPARE(fx().requests("POST", kPrepare), 3);
        fx().clock.advance(CalendarViewModel::kPrepLock + 1s);
        calendar->prepareNow(discovery, false);
        QTRY_VERIFY(calendar->preparingMeetingIds().isEmpty());
        QCOMPARE(fx().requests("POST", kPrepare), 4);

        calendar->prepareNow(record(meeting("m3", "Unscheduled", "")), false);
        QCOMPARE(
            calendar->prepError(),
            std::optional<QString>(QStringLiteral("This meeting has no scheduled time, so it can't be prepared.")));
        QVERIFY(calendar->preparingMeetingIds().isEmpty());
        QCOMPARE(fx().requests("POST", kPrepare), 4);
    }

    // A preparation's answer shows at once and stands against the listings
    // that have not caught up with it: one that does not list the call yet
    // (a development calendar that never does), and one sent before the
    // answer that comes after it. A listing that catches up takes over.
    void preparationAnswerStandsAgainstOlderListings()
    {
        fx().routes().setEvents(Json::array({meeting("p1", "Prep me", "2026-03-02T13:00:00Z", "s1_preparing_context"),
                                             meeting("p2", "Plain", "2026-03-02T15:00:00Z")}));
        auto [manager, calendar] = linked();
        QTRY_VERIFY(calendar->isPrepPolling());
        const auto eventOf = [&](const char *id) {
            for (const records::CalendarEvent &event : calendar->events()) {
                if (event.event_id == QLatin1String(id))
                    return event;
            }
            return records::CalendarEvent {};
        };
        const auto statusOf = [&](const char *id) {
            const records::CalendarEvent event = eventOf(id);
            return event.parley_hound_call ? event.parley_hound_call->callPreparationStatus : QString();
        };
        const auto answer = [&](int callId, const char *status) {
            fx().app.server.enqueue(
                "POST", kPrepare,
                devserver::Reply::json(200,
                                       QStringLiteral(R"({"call_id":%1,"call_preparation_status":"%2",)"
                                                      R"("calendar_provider":"google","calendar_event_id":"",)"
                                                      R"("please_wait_lock":false,"created":true,)"
                                                      R"("prep_triggered":true})")
                                           .arg(callId)
                                           .arg(QLatin1String(status))
                                           .toUtf8()));
        };

        // The reload after the answer does not list the new call.
        answer(9, "s1_preparing_context");
        calendar->prepareNow(eventOf("p2"), false);
        QTRY_VERIFY(calendar->preparingMeetingIds().isEmpty());
        QCOMPARE(statusOf("p2"), QStringLiteral("s1_preparing_context"));
        QCOMPARE(eventOf("p2").parley_hound_call->callId, 9);

        // A poll's listing, sent before the answer, comes after it.
        const auto rearmed = [&] {
            return fx().clock.activeTimerCount() == 2;
        };
        QTRY_VERIFY(rearmed());
        devserver::Reply stale = devserver::Reply::json(
            200,
            QByteArray::fromStdString(Json {
                {"google_meetings",
                 Json::array({meeting("p1", "Prep me", "2026-03-02T13:00:00Z", "s1_preparing_context"),
                              meeting("p2", "Plain", "2026-03-02T15:00:00Z")})},
                {"outlook_meetings", Json::array()},
                {"total_count", 2}}.dump()));
        stale.delay = 1500ms;
        fx().app.server.enqueue("GET", kUpcoming, stale);
        fx().app.server.enqueue("GET", kUpcoming, stale);
        const qsizetype before = dayReads();
        fx().clock.advance(CalendarViewModel::kPrepPoll);
        QTRY_COMPARE(dayReads(), before + 2);
        // Meanwhile the backend moves on and answers a preparation at research.
        fx().routes().setEvents(Json::array({meeting("p1", "Prep me", "2026-03-02T13:00:00Z", "s2_context_available"),
                                             meeting("p2", "Plain", "2026-03-02T15:00:00Z")}));
        answer(5, "s2_context_available");
        calendar->prepareNow(eventOf("p1"), false);
        QTRY_VERIFY(calendar->preparingMeetingIds().isEmpty());
        QCOMPARE(statusOf("p1"), QStringLiteral("s2_context_available"));
        // The poll's listing came and changed nothing.
        QTRY_VERIFY_WITH_TIMEOUT(rearmed(), 10'000);
        QCOMPARE(statusOf("p1"), QStringLiteral("s2_context_available"));
        QCOMPARE(statusOf("p2"), QStringLiteral("s1_preparing_context"));

        // A listing that catches up takes over.
        Json failed = meeting("p2", "Plain", "2026-03-02T15:00:00Z", "failed");
        failed["parley_hound_call"]["call_id"] = 9;
        fx().routes().setEvents(
            Json::array({meeting("p1", "Prep me", "2026-03-02T13:00:00Z", "s3_preparation_complete"), failed}));
        QVERIFY(fx().run([&](auto done) { calendar->loadEvents(done); }));
        QCOMPARE(statusOf("p1"), QStringLiteral("s3_preparation_complete"));
        QCOMPARE(statusOf("p2"), QStringLiteral("failed"));
    }

    // A meeting in preparation reloads the day every 12 s; a preparation
    // whose status has not moved for ten minutes has stalled, and the poll
    // stops when nothing listed is left to wait for, and at a new set-up.
    void preparationPoll()
    {
        fx().routes().setEvents(
            Json::array({meeting("p1", "Prep me", "2026-03-02T13:00:00Z", "s1_preparing_context")}));
        auto [manager, calendar] = linked();
        QTRY_VERIFY(calendar->isPrepPolling());
        const qsizetype start = dayReads();
        // Each read ends with the next pause armed: the watch's and the poll's.
        const auto rearmed = [&] {
            return fx().clock.activeTimerCount() == 2;
        };
        QTRY_VERIFY(rearmed());
        fx().clock.advance(CalendarViewModel::kPrepPoll);
        QTRY_COMPARE(dayReads(), start + 2);
        QTRY_VERIFY(rearmed());

        // A change of status keeps it going.
        fx().routes().setEvents(
            Json::array({meeting("p1", "Prep me", "2026-03-02T13:00:00Z", "s2_context_available")}));
        fx().clock.advance(CalendarViewModel::kPrepStall);
        QTRY_COMPARE(dayReads(), start + 4);
        QTRY_VERIFY(rearmed());
        QVERIFY(calendar->isPrepPolling());
        QVERIFY(calendar->stalledMeetingIds().isEmpty());
        // Unchanged for ten minutes: stalled, and the poll stops.
        QSignalSpy stalled(calendar.get(), &CalendarViewModel::stalledMeetingIdsChanged);
        fx().clock.advance(CalendarViewModel::kPrepStall);
        QTRY_COMPARE(dayReads(), start + 6);
        QTRY_VERIFY(!calendar->isPrepPolling());
        QCOMPARE(calendar->stalledMeetingIds(), QSet<QString> {QStringLiteral("p1")});
        QCOMPARE(stalled.size(), 1);
        fx().clock.advance(1min);
        QTest::qWait(100);
        QCOMPARE(dayReads(), start + 6);

        // A status that moves again is no longer stalled; a new set-up ends
        // a running poll.
        fx().routes().setEvents(
            Json::array({meeting("p1", "Prep me", "2026-03-02T13:00:00Z", "s1_preparing_context")}));
        QVERIFY(fx().run([&](auto done) { calendar->loadEvents(done); }));
        QVERIFY(calendar->stalledMeetingIds().isEmpty());
        QVERIFY(calendar->isPrepPolling());
        calendar->reconfigure(manager.get(), *fx().client);
        QVERIFY(!calendar->isPrepPolling());
        const qsizetype after = dayReads();
        fx().clock.advance(CalendarViewModel::kPrepPoll * 2);
        QTest::qWait(100);
        QCOMPARE(dayReads(), after);

        // Only a complete preparation starts its call.
        QSignalSpy started(calendar.get(), &CalendarViewModel::startCallRequested);
        calendar->startCall(calendar->events().first());
        QCOMPARE(started.size(), 0);
        calendar->startCall(record(meeting("p1", " Prep me ", "2026-03-02T13:00:00Z", "s3_preparation_complete")));
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().at(0).toLongLong(), 5);
        QCOMPARE(started.first().at(1).toString(), QStringLiteral("Prep me"));
    }
};

QTEST_MAIN(TestCalendarDay)
#include "tst_calendarday.moc"
