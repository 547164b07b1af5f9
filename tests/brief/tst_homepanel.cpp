// The home panel's model over a day model filled by hand: its sections and
// cards, the minute tick, the live call, opening a brief, "Reconnect", the
// readiness nudge with the seller's report (set, and fetched from the
// development backend), and an opened URL that the panel leaves alone.

#include "brief/BriefServices.h"
#include "brief/HomePanelModel.h"
#include "capture/PermissionService.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "dashboard/AppFixture.h"
#include "dashboard/AppShell.h"
#include "devserver/IntegrationRoutes.h"
#include "devserver/OnboardingRoutes.h"
#include "integrations/CalendarViewModel.h"
#include "integrations/IntegrationManager.h"
#include "livecall/LiveCallState.h"
#include "meetings/OrvoCalendarService.h"
#include "onboarding/OnboardingState.h"
#include "platform/calendar/CalendarStore.h"
#include "platform/UserDefaults.h"
#include "shell/AppEvents.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using namespace ph;
using namespace ph::brief;

namespace {

records::CalendarEvent meetingEvent(const QString &id, const QDateTime &start, int minutes,
                                    std::optional<QString> status = std::nullopt, qint64 callId = 0)
{
    records::CalendarEvent e;
    e.event_id = id;
    e.title = id;
    e.start_time = start.toString(Qt::ISODate);
    e.end_time = start.addSecs(minutes * 60).toString(Qt::ISODate);
    e.source = QStringLiteral("google");
    if (status)
        e.parley_hound_call = records::ParleyhoundCallEnvelope {callId, *status, false};
    return e;
}

// The manager on `client`, its statuses read.
bool readStatuses(integrations::IntegrationManager &manager, const NetworkClient &client)
{
    manager.configure(client);
    bool answered = false;
    manager.fetchStatuses([&] { answered = true; });
    return QTest::qWaitFor([&] { return answered; }, 10'000);
}

// The panel over a hand-filled day model; `session`, when given, is the
// shell's (the nudge fetches the seller's report on it). Every list the panel
// shows runs under QAbstractItemModelTester: the sections, each section's
// cards from the moment it is listed, and the nudge's capabilities.
struct Rig
{
    ManualClock clock {QDateTime(QDate(2025, 3, 4), QTime(10, 0), QTimeZone::systemTimeZone())};
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    integrations::CalendarViewModel calendar {&clock};
    livecall::LiveCallState live;
    std::unique_ptr<dashboard::AppShell> shell;
    std::unique_ptr<HomePanelModel> panel;
    QSet<QObject *> testedCards;

    explicit Rig(AuthManager *session = nullptr)
        : shell(std::make_unique<dashboard::AppShell>(false, session, shell::MonitoringHooks {}))
    {
        BriefServices services;
        services.calendar = [this] {
            return &calendar;
        };
        services.liveCall = [this] {
            return &live;
        };
        BriefServices::set(services);
        panel = std::make_unique<HomePanelModel>(&clock, &defaults);
        test(panel->sections());
        test(panel->sharpen()->capabilities());
        const auto watch = [this] {
            testCards();
        };
        QObject::connect(panel->sections(), &QAbstractItemModel::rowsInserted, panel.get(), watch);
        QObject::connect(panel->sections(), &QAbstractItemModel::modelReset, panel.get(), watch);
        QObject::connect(panel->sections(), &QAbstractItemModel::dataChanged, panel.get(), watch);
        panel->setShell(shell.get());
    }

    void test(QAbstractItemModel *model)
    {
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, panel.get());
    }

    void testCards()
    {
        for (int row = 0; row < panel->sections()->count(); ++row) {
            QObject *cards = panel->sections()->get(row).value(QStringLiteral("cards")).value<QObject *>();
            if (auto *model = qobject_cast<RowsModel *>(cards); model && !testedCards.contains(model)) {
                testedCards.insert(model);
                test(model);
            }
        }
    }
    ~Rig() { BriefServices::set({}); }

    // The card of the meeting with this id, in whichever section it is.
    QVariantMap cardOf(const QString &key) const
    {
        for (int section = 0; section < panel->sections()->count(); ++section) {
            for (int row = 0;; ++row) {
                const QVariantMap found = card(section, row);
                if (found.isEmpty())
                    break;
                if (found.value(QStringLiteral("key")).toString() == key)
                    return found;
            }
        }
        return {};
    }

    QVariantMap card(int section, int row) const
    {
        auto *cards = qobject_cast<RowsModel *>(
            panel->sections()->get(section).value(QStringLiteral("cards")).value<QObject *>());
        return cards ? cards->get(row) : QVariantMap();
    }
};

// This computer's calendar behind a store the test holds in its first
// reading, however long the reading takes: until it ends, a query answers
// as the file store does once its patience has run out (nothing, with the
// file said to be still being read); then it answers with `meetings`, or
// with the file set aside, and the reading's end is told as the file
// store's is. The reading may also end during a query that found it under
// way, after that query's answer was made.
class HeldStore final : public platform::calendar::CalendarStore
{
public:
    enum class Reading { Held, Read, SetAside };

    explicit HeldStore(QList<platform::calendar::Event> meetings)
        : m_meetings(std::move(meetings))
    { }

    bool hasAccess() const override { return true; }
    QList<platform::calendar::Event> events(const QDateTime &from, const QDateTime &to) const override
    {
        return eventsWithNotices(from, to, nullptr);
    }
    QList<platform::calendar::Event> eventsWithNotices(const QDateTime &, const QDateTime &,
                                                       platform::calendar::Unshown *unshown) const override
    {
        ++m_queries;
        platform::calendar::Unshown told;
        QList<platform::calendar::Event> found;
        switch (m_reading.load()) {
        case Reading::Held:
            told.stillReading = 1;
            told.notices.append(kStillReading);
            told.stillReadingNotices.append(kStillReading);
            if (const Reading ending = m_endingWhileAsked.exchange(Reading::Held); ending != Reading::Held)
                end(ending);
            break;
        case Reading::Read: found = m_meetings; break;
        case Reading::SetAside:
            told.setAside = 1;
            told.notices.append(kSetAside);
            break;
        }
        if (unshown)
            *unshown = told;
        return found;
    }

    void end(Reading as) const
    {
        m_reading = as;
        meetings::OrvoCalendarService::reads().readingEnded();
    }
    void endDuringTheNextQuery(Reading as) { m_endingWhileAsked = as; }
    int queries() const { return m_queries; }

    static inline const QString kStillReading
        = QStringLiteral("The calendar \u201Ccalendar.ics\u201D is still being read; its events are shown once it is.");
    static inline const QString kSetAside
        = QStringLiteral("The calendar \u201Ccalendar.ics\u201D is not shown: reading it took more than 10000 ms of "
                         "processor time. It is read again once it changes.");

private:
    const QList<platform::calendar::Event> m_meetings;
    mutable std::atomic<Reading> m_reading {Reading::Held};
    mutable std::atomic<Reading> m_endingWhileAsked {Reading::Held};
    mutable std::atomic<int> m_queries {0};
};

// The panel over a day model configured on the development backend (a
// Google calendar without meetings linked, or none), this computer's
// calendar held in its first reading.
struct HeldRead
{
    Rig rig;
    std::shared_ptr<HeldStore> store;
    meetings::OrvoCalendarService local;
    test::AppFixture fixture;
    integrations::IntegrationManager manager {&rig.clock};
    std::optional<NetworkClient> client;

    explicit HeldRead(QList<platform::calendar::Event> meetings = {})
        : store(std::make_shared<HeldStore>(std::move(meetings)))
        , local(store, &rig.clock)
    {
        rig.calendar.setLocalCalendar(&local);
    }

    bool configure(bool linked)
    {
        fixture.backend.integrations().setConnected(QStringLiteral("google_calendar"), linked);
        fixture.backend.integrations().setEvents(nlohmann::json::array());
        if (!fixture.signIn())
            return false;
        client.emplace(fixture.auth);
        if (!readStatuses(manager, *client))
            return false;
        rig.calendar.configure(*client, &manager);
        return true;
    }

    // The day model took in an answer of this computer's calendar (and the
    // backend's, when linked) that said `reading` of a calendar still being
    // read and `failed` of one that could not be read.
    bool answered(const QString &reading, const QString &failed)
    {
        return QTest::qWaitFor(
            [&] {
                return rig.panel->calendarReadingNotice() == reading && rig.panel->calendarNotice() == failed
                    && !rig.calendar.isLoading();
            },
            10'000);
    }
};

} // namespace

class TestHomePanel : public QObject
{
    Q_OBJECT

private slots:
    void sectionsAndCards()
    {
        Rig rig;
        const QDateTime now = rig.clock.now();
        rig.calendar.setEvents(
            {meetingEvent(QStringLiteral("prepared"), now.addSecs(3600), 30, QStringLiteral("s3_preparation_complete"),
                          42),
             meetingEvent(QStringLiteral("running"), now.addSecs(-600), 30),
             meetingEvent(QStringLiteral("tomorrow"), now.addDays(1), 30, QStringLiteral("failed"), 5)});
        QCOMPARE(rig.panel->sections()->count(), 2);
        QCOMPARE(rig.panel->sections()->get(0).value("title").toString(), QStringLiteral("Up next"));
        QCOMPARE(rig.card(0, 0).value("key").toString(), QStringLiteral("running"));
        QVERIFY(rig.card(0, 0).value("isNow").toBool());
        QCOMPARE(rig.card(0, 0).value("column").toString(), QStringLiteral("prepare"));
        QCOMPARE(rig.card(0, 1).value("column").toString(), QStringLiteral("prepared"));
        QCOMPARE(rig.card(1, 0).value("column").toString(), QStringLiteral("failed"));
        QCOMPARE(rig.testedCards.size(), 2); // both sections' cards are under test

        // The live call's card offers the coach instead of a start.
        rig.live.setCallIds(QStringLiteral("42"), std::nullopt, std::nullopt);
        QCOMPARE(rig.card(0, 1).value("column").toString(), QStringLiteral("preparedLive"));

        // The minute tick moves the sections on: the running meeting ends.
        rig.clock.advance(std::chrono::minutes(21));
        QCOMPARE(rig.card(0, 0).value("key").toString(), QStringLiteral("prepared"));
    }

    // A card is its meeting's for as long as the meeting is listed: a change
    // of the listing or the minute tick changes, removes, adds or moves the
    // cards it touches and leaves the list in place, so a view keeps the
    // other cards as they are.
    void cardsChangeByTheirKeys_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("keys"); // "Up next" after the change
        // How many times the change is told: rows changed, removed, inserted,
        // moved (a meeting moved later also shows its new time).
        QTest::addColumn<QList<int>>("told");
        QTest::newRow("a status changes")
            << QStringLiteral("status") << QStringList {"running", "b", "c", "d"} << QList<int> {1, 0, 0, 0};
        QTest::newRow("a meeting ends on the tick")
            << QStringLiteral("tick") << QStringList {"b", "c", "d"} << QList<int> {0, 1, 0, 0};
        QTest::newRow("a meeting is added")
            << QStringLiteral("add") << QStringList {"running", "b", "new", "c", "d"} << QList<int> {0, 0, 1, 0};
        QTest::newRow("a meeting moves later")
            << QStringLiteral("move") << QStringList {"running", "c", "d", "b"} << QList<int> {1, 0, 0, 1};
    }
    void cardsChangeByTheirKeys()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, told);
        Rig rig;
        const QDateTime now = rig.clock.now();
        QList<records::CalendarEvent> events {meetingEvent(QStringLiteral("running"), now.addSecs(-600), 30),
                                              meetingEvent(QStringLiteral("b"), now.addSecs(3600), 30),
                                              meetingEvent(QStringLiteral("c"), now.addSecs(7200), 30),
                                              meetingEvent(QStringLiteral("d"), now.addSecs(10'800), 30)};
        rig.calendar.setEvents(events);
        auto *cards = qobject_cast<RowsModel *>(
            rig.panel->sections()->get(0).value(QStringLiteral("cards")).value<QObject *>());
        QVERIFY(cards);
        QSignalSpy reset(cards, &QAbstractItemModel::modelReset);
        QSignalSpy sectionsReset(rig.panel->sections(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(cards, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(cards, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(cards, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(cards, &QAbstractItemModel::rowsMoved);

        if (change == u"status") {
            events[0].parley_hound_call
                = records::ParleyhoundCallEnvelope {7, QStringLiteral("s1_preparing_context"), false};
            rig.calendar.setEvents(events);
        } else if (change == u"tick") {
            rig.clock.advance(std::chrono::minutes(21));
        } else if (change == u"add") {
            events.append(meetingEvent(QStringLiteral("new"), now.addSecs(5400), 30));
            rig.calendar.setEvents(events);
        } else {
            events[1] = meetingEvent(QStringLiteral("b"), now.addSecs(12'600), 30);
            rig.calendar.setEvents(events);
        }

        QStringList shown;
        for (int row = 0; row < cards->count(); ++row)
            shown.append(cards->get(row).value(QStringLiteral("key")).toString());
        QCOMPARE(shown, keys);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(sectionsReset.size(), 0);
        QCOMPARE((QList<int> {int(changed.size()), int(removed.size()), int(inserted.size()), int(moved.size())}),
                 told);
        if (change == u"status") {
            QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 0);
            QCOMPARE(cards->get(0).value(QStringLiteral("column")).toString(), QStringLiteral("preparing"));
        }
    }

    // A refused or failed preparation says why on its meeting's card, beside
    // "Prepare Now", until a new request starts; a rate-limited meeting is
    // refused again at once, with the same sentence and no request.
    void preparationFailureOnTheCard_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("requestsAfterAgain"); // after a second "Prepare Now"
        QTest::addColumn<QString>("sentence");
        QTest::newRow("rate limited") << 429 << QByteArray("{}") << 1
                                      << QStringLiteral("Too many preparation requests; try again shortly.");
        QTest::newRow("meeting rejected") << 400 << QByteArray(R"({"error":"This meeting has no attendees."})") << 2
                                          << QStringLiteral("This meeting has no attendees.");
    }
    void preparationFailureOnTheCard()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, requestsAfterAgain);
        QFETCH(QString, sentence);
        test::AppFixture fixture;
        QVERIFY(fixture.signIn());
        Rig rig(&fixture.auth);
        rig.calendar.setNetworkClient(NetworkClient(fixture.auth));
        const QDateTime now = rig.clock.now();
        rig.calendar.setEvents({meetingEvent(QStringLiteral("plain"), now.addSecs(3600), 30),
                                meetingEvent(QStringLiteral("other"), now.addSecs(7200), 30)});
        const QString path = QStringLiteral("/api/calls/prepare-from-meeting/");
        const auto requests = [&] {
            return int(fixture.server.requestsTo(path).size());
        };
        const auto plain = [&] {
            return rig.cardOf(QStringLiteral("plain"));
        };
        QCOMPARE(plain().value("column").toString(), QStringLiteral("prepare"));
        QCOMPARE(plain().value("prepError").toString(), QString());

        for (int attempt = 0; attempt < requestsAfterAgain; ++attempt)
            fixture.server.enqueue("POST", path, devserver::Reply::json(status, body));
        rig.panel->prepare(QStringLiteral("plain"));
        QTRY_COMPARE_WITH_TIMEOUT(plain().value("prepError").toString(), sentence, 10'000);
        QCOMPARE(plain().value("column").toString(), QStringLiteral("prepare"));
        QCOMPARE(rig.cardOf(QStringLiteral("other")).value("prepError").toString(), QString());
        QCOMPARE(requests(), 1);

        rig.panel->prepare(QStringLiteral("plain"));
        QTRY_COMPARE_WITH_TIMEOUT(requests(), requestsAfterAgain, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(plain().value("prepError").toString(), sentence, 10'000);
        QVERIFY(rig.calendar.preparingMeetingIds().isEmpty());

        // Another meeting's request clears the sentence as it starts.
        rig.panel->prepare(QStringLiteral("other"));
        QCOMPARE(plain().value("prepError").toString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(rig.calendar.preparingMeetingIds().isEmpty(), 10'000);
    }

    // A preparation that has not moved for long is told, with its retry,
    // not shown as still preparing; the retry prepares it anew, waits while
    // the request runs and follows the answer.
    void stalledPreparationOffersRetry()
    {
        test::AppFixture fixture;
        QVERIFY(fixture.signIn());
        Rig rig(&fixture.auth);
        rig.calendar.setNetworkClient(NetworkClient(fixture.auth));
        const QDateTime now = rig.clock.now();
        const QList<records::CalendarEvent> day {
            meetingEvent(QStringLiteral("slow"), now.addSecs(3600), 30, QStringLiteral("s2_context_available"), 7)};
        const auto slow = [&] {
            return rig.cardOf(QStringLiteral("slow")).value("column").toString();
        };
        rig.calendar.setEvents(day);
        QCOMPARE(slow(), QStringLiteral("researching"));
        rig.clock.advance(integrations::CalendarViewModel::kPrepStall - std::chrono::seconds(1));
        rig.calendar.setEvents(day);
        QCOMPARE(slow(), QStringLiteral("researching"));
        rig.clock.advance(std::chrono::seconds(1));
        rig.calendar.setEvents(day);
        QCOMPARE(slow(), QStringLiteral("stalled"));

        const QString path = QStringLiteral("/api/calls/prepare-from-meeting/");
        fixture.server.enqueue(
            "POST", path,
            devserver::Reply::json(200,
                                   R"({"call_id":7,"call_preparation_status":"s2_context_available",)"
                                   R"("calendar_provider":"google","calendar_event_id":"slow",)"
                                   R"("please_wait_lock":true,"created":false,"prep_triggered":true})"));
        rig.panel->retry(QStringLiteral("slow"));
        QCOMPARE(slow(), QStringLiteral("preparing"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.calendar.preparingMeetingIds().isEmpty(), 10'000);
        QCOMPARE(slow(), QStringLiteral("researching"));
        QVERIFY(rig.calendar.stalledMeetingIds().isEmpty());
        const auto sent = fixture.server.requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().body.contains(R"("force_reprepare":true)"));
    }

    void viewBriefAndReconnect()
    {
        Rig rig;
        const QDateTime now = rig.clock.now();
        rig.calendar.setEvents({meetingEvent(QStringLiteral("prepared"), now.addSecs(3600), 30,
                                             QStringLiteral("s3_preparation_complete"), 42),
                                meetingEvent(QStringLiteral("plain"), now.addSecs(7200), 30)});
        dashboard::DashboardState *state = rig.shell->dashState();
        state->setTab(dashboard::DashboardTab::Ask);
        rig.panel->viewBrief(QStringLiteral("plain"));
        QVERIFY(!state->selectedBriefCallId());
        rig.panel->viewBrief(QStringLiteral("prepared"));
        QCOMPARE(state->selectedBriefCallId(), 42);
        QCOMPARE(rig.shell->navHistory()->current()->briefCallId, 42);

        // "Reconnect" opens the integrations page, not the audio devices.
        rig.panel->reconnect();
        QCOMPARE(state->tab(), dashboard::DashboardTab::Settings);
        QCOMPARE(state->settingsPage(), QStringLiteral("integrations"));
    }

    // The nudge speaks from the seller's report: a seller with a profile is
    // not asked what they sell.
    void nudgeUsesTheReport()
    {
        Rig rig;
        rig.defaults.set(QLatin1String(capture::PermissionService::kMicGrantedKey), true);
        rig.defaults.set(QLatin1String(capture::PermissionService::kAudioTapGrantedKey), true);
        SharpenModel *nudge = rig.panel->sharpen();
        nudge->refresh();
        QCOMPARE(nudge->capabilityId(), QStringLiteral("business"));
        records::OnboardingReport report;
        report.companyOverview = QStringLiteral("We sell freight software.");
        nudge->setReport(report);
        QVERIFY(nudge->capabilityId() != u"business");
        QVERIFY(nudge->hint() != u"Tell us in a sentence what you sell.");

        // "Later" hides it for seven days, to the second.
        nudge->later();
        QVERIFY(!nudge->isVisible());
        rig.clock.advance(std::chrono::seconds(SharpenModel::kLaterSeconds));
        QVERIFY(!nudge->isVisible());
        rig.clock.advance(std::chrono::seconds(1));
        QVERIFY(nudge->isVisible());

        // "Do it" on a capability other than hearing: the settings tab.
        nudge->act();
        QCOMPARE(rig.shell->dashState()->tab(), dashboard::DashboardTab::Settings);
    }

    // The panel fetches the seller's report over the session, once, and the
    // nudge speaks from it; a report that cannot be read hides the card
    // rather than ask what the seller sells.
    void nudgeFetchesTheReport_data()
    {
        QTest::addColumn<int>("reportError"); // 0: the backend answers the report
        QTest::addColumn<bool>("business"); // the nudge still asks what the seller sells
        QTest::newRow("report read") << 0 << false;
        QTest::newRow("report refused") << 500 << true;
        QTest::newRow("no report yet") << 404 << true;
    }
    void nudgeFetchesTheReport()
    {
        QFETCH(int, reportError);
        QFETCH(bool, business);
        test::AppFixture fixture;
        fixture.backend.onboarding().setReportErrorStatus(reportError);
        QVERIFY(fixture.signIn());
        const QString path = QStringLiteral("/api/onboarding/reports/");
        const auto reads = [&] {
            return int(fixture.server.requestsTo(path).size());
        };

        Rig rig(&fixture.auth);
        rig.defaults.set(QLatin1String(capture::PermissionService::kMicGrantedKey), true);
        rig.defaults.set(QLatin1String(capture::PermissionService::kAudioTapGrantedKey), true);
        SharpenModel *nudge = rig.panel->sharpen();
        QVERIFY(QTest::qWaitFor([&] { return reads() == 1; }, 10'000));
        if (business) {
            QTest::qWait(200); // the refusal arrives
            QVERIFY(!nudge->report());
        } else {
            QVERIFY(QTest::qWaitFor([&] { return nudge->report().has_value(); }, 10'000));
            QCOMPARE(nudge->report()->companyOverview.value_or(QString()),
                     QString::fromStdString(
                         devserver::OnboardingRoutes::sampleReport()["company_overview"].get<std::string>()));
        }
        nudge->refresh();
        QCOMPARE(nudge->capabilityId() == u"business", business);
        QCOMPARE(nudge->hint() == u"Tell us in a sentence what you sell.", business);
        // A report that could not be fetched does not ask for what it may
        // hold; an account with none yet is asked.
        if (business)
            QCOMPARE(nudge->isVisible(), reportError == 404);

        // Shown again, the panel does not ask again.
        rig.panel->appeared();
        QTest::qWait(50);
        QCOMPARE(reads(), 1);
    }

    // The row under the meetings says what holds while no calendar counts
    // as connected: connect one when the meetings are this computer's;
    // reconnect when a linked calendar's meetings still show or one was
    // linked and dropped; and when the connection could not be checked, the
    // failure with a check again (with no meetings, the error state, never
    // the invitation to connect).
    void calendarLinkStates()
    {
        const auto local = [](const QString &id, const QDateTime &start) {
            records::CalendarEvent event = meetingEvent(id, start, 30);
            event.source = QStringLiteral("local");
            return event;
        };
        using Fixture = integrations::CalendarViewModel::FixtureState;
        Rig rig;
        const QDateTime soon = rig.clock.now().addSecs(3600);
        rig.calendar.showFixture(Fixture {false, std::nullopt, {local(QStringLiteral("mine"), soon)}, {}, {}});
        QCOMPARE(rig.panel->state(), QStringLiteral("timeline"));
        QCOMPARE(rig.panel->calendarLink(), QStringLiteral("connect"));
        QCOMPARE(rig.panel->calendarLinkText(), QStringLiteral("Connect a calendar to see your meetings"));
        rig.calendar.showFixture(
            Fixture {false, std::nullopt, {meetingEvent(QStringLiteral("linked"), soon, 30)}, {}, {}});
        QCOMPARE(rig.panel->calendarLink(), QStringLiteral("dropped"));
        QVERIFY(rig.panel->calendarLinkText().startsWith(QStringLiteral("Your calendar is no longer connected")));
        rig.panel->actOnCalendarLink();
        QVERIFY(rig.panel->showProviderPicker());
        rig.panel->dismissProviderPicker();

        Rig dropped;
        dropped.calendar.showFixture(Fixture {
            true, integrations::CalendarProvider::Google, {meetingEvent(QStringLiteral("linked"), soon, 30)}, {}, {}});
        QCOMPARE(dropped.panel->calendarLink(), QStringLiteral("connected"));
        dropped.calendar.showFixture(Fixture {false, std::nullopt, {local(QStringLiteral("mine"), soon)}, {}, {}});
        QCOMPARE(dropped.panel->calendarLink(), QStringLiteral("dropped"));

        // The connection cannot be checked.
        test::AppFixture fixture;
        QVERIFY(fixture.signIn());
        fixture.backend.integrations().setStatusErrorStatus(500);
        const QString statusPath = QStringLiteral("/api/integration/status/");
        integrations::IntegrationManager manager(&rig.clock);
        const NetworkClient client(fixture.auth);
        QVERIFY(readStatuses(manager, client));
        rig.calendar.reconfigure(&manager, client);
        QCOMPARE(rig.panel->calendarLink(), QStringLiteral("unknown"));
        QCOMPARE(rig.panel->calendarLinkText(), QStringLiteral("Couldn't check your calendar connection. Try again"));
        rig.calendar.showFixture(Fixture {false, std::nullopt, {}, {}, {}});
        QCOMPARE(rig.panel->state(), QStringLiteral("error"));
        QCOMPARE(rig.panel->errorText(), APIError::httpError(500, {}).description());
        const qsizetype asked = fixture.server.requestsTo(statusPath).size();
        QVERIFY(asked > 0);
        fixture.backend.integrations().setStatusErrorStatus(0);
        rig.panel->reloadEvents();
        QVERIFY(QTest::qWaitFor([&] { return manager.statusLoadError().isEmpty(); }, 10'000));
        QCOMPARE(fixture.server.requestsTo(statusPath).size(), asked + 1);
        QCOMPARE(rig.panel->state(), QStringLiteral("connect"));
    }

    // No calendar linked and no meeting in the two days: the invitation to
    // connect one only when this computer has no calendar either; one that
    // has a calendar, with nothing in these days, is told so. While this
    // computer's calendar is first read, the panel is loading.
    void nothingScheduled_data()
    {
        QTest::addColumn<bool>("localCalendar");
        QTest::addColumn<QString>("state");
        QTest::newRow("no calendar at all") << false << QStringLiteral("connect");
        QTest::newRow("this computer's calendar, nothing in it") << true << QStringLiteral("empty");
    }

    void nothingScheduled()
    {
        QFETCH(bool, localCalendar);
        QFETCH(QString, state);
        QTemporaryDir folder;
        if (localCalendar) {
            QFile file(folder.filePath(QStringLiteral("mine.ics")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:old\r\n"
                       "DTSTAMP:20240101T090000Z\r\nDTSTART:20240101T090000Z\r\nDTEND:20240101T100000Z\r\n"
                       "SUMMARY:Long ago\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        }
        Rig rig;
        const meetings::OrvoCalendarService local(
            std::make_shared<platform::calendar::IcsCalendarStore>([&] { return QStringList {folder.path()}; },
                                                                   [] { return QStringList {}; }),
            &rig.clock);
        rig.calendar.setLocalCalendar(&local);
        test::AppFixture fixture;
        QVERIFY(fixture.signIn());
        integrations::IntegrationManager manager(&rig.clock);
        const NetworkClient client(fixture.auth);
        QVERIFY(readStatuses(manager, client));
        rig.calendar.configure(client, &manager); // nothing linked: this computer's calendar is read
        // Until the calendar has answered, nothing is known to be missing.
        QVERIFY(!rig.calendar.isCheckingStatus());
        QCOMPARE(rig.panel->state(), QStringLiteral("loading"));
        QThreadPool::globalInstance()->waitForDone(); // the read, then its hand-back
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!rig.calendar.isCalendarConnected());
        QVERIFY(rig.calendar.events().isEmpty());
        QCOMPARE(rig.panel->state(), state);
    }

    // This computer's calendar still in its first reading when its query's
    // patience has run out (a busy calendar on a busy computer), linked
    // calendar or not: the column says it is loading under the store's
    // notice, for as long as the reading goes on, never that nothing is
    // waiting, and never as a failure. Its end shows what it read; a
    // calendar set aside is told as failed, with a "Try again" that reads
    // it again.
    void aCalendarInItsFirstReading_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<HeldStore::Reading>("ending");
        QTest::addColumn<bool>("meeting"); // one of this computer's meetings in an hour
        QTest::addColumn<QString>("state");
        QTest::newRow("not linked, a meeting")
            << false << HeldStore::Reading::Read << true << QStringLiteral("timeline");
        QTest::newRow("not linked, nothing in the days")
            << false << HeldStore::Reading::Read << false << QStringLiteral("empty");
        QTest::newRow("not linked, set aside")
            << false << HeldStore::Reading::SetAside << true << QStringLiteral("error");
        QTest::newRow("linked, a meeting") << true << HeldStore::Reading::Read << true << QStringLiteral("timeline");
        QTest::newRow("linked, nothing in the days")
            << true << HeldStore::Reading::Read << false << QStringLiteral("empty");
        QTest::newRow("linked, set aside") << true << HeldStore::Reading::SetAside << true << QStringLiteral("error");
    }
    void aCalendarInItsFirstReading()
    {
        QFETCH(bool, linked);
        QFETCH(HeldStore::Reading, ending);
        QFETCH(bool, meeting);
        QFETCH(QString, state);
        QList<platform::calendar::Event> meetings;
        if (meeting) {
            const QDateTime start = QDateTime(QDate(2025, 3, 4), QTime(11, 0), QTimeZone::systemTimeZone()).toUTC();
            platform::calendar::Event mine;
            mine.identifier = QStringLiteral("mine");
            mine.title = QStringLiteral("Pipeline review");
            mine.start = start;
            mine.end = start.addSecs(1800);
            meetings.append(mine);
        }
        HeldRead held(meetings);
        QVERIFY(held.configure(linked));
        // Nothing failed: the reading is told apart from a failure.
        QVERIFY(held.answered(HeldStore::kStillReading, QString()));
        QCOMPARE(held.rig.calendar.isCalendarConnected(), linked);
        QCOMPARE(held.rig.panel->state(), QStringLiteral("loading"));
        // The status watch and the minute tick go on; the reading too.
        held.rig.clock.advance(std::chrono::minutes(2));
        QCoreApplication::processEvents();
        QCOMPARE(held.rig.panel->state(), QStringLiteral("loading"));
        QCOMPARE(held.rig.panel->calendarReadingNotice(), HeldStore::kStillReading);
        QCOMPARE(held.rig.panel->calendarNotice(), QString());

        held.store->end(ending);
        const QString notice = ending == HeldStore::Reading::SetAside ? HeldStore::kSetAside : QString();
        QVERIFY(held.answered(QString(), notice));
        QCOMPARE(held.rig.panel->state(), state);
        if (ending != HeldStore::Reading::SetAside)
            return;
        QCOMPARE(held.rig.panel->errorText(), QStringLiteral("A calendar on this computer could not be read."));
        const int asked = held.store->queries();
        held.rig.panel->reloadEvents();
        QVERIFY(QTest::qWaitFor([&] { return held.store->queries() > asked && !held.rig.calendar.isLoading(); }));
        QCOMPARE(held.rig.panel->state(), QStringLiteral("error"));
    }

    // The first reading ends after the first query found it under way, its
    // end told before that query's answer is handed back: the answer does
    // not stand, the day is read again.
    void aFirstReadingEndingWhileAsked()
    {
        HeldRead held;
        held.store->endDuringTheNextQuery(HeldStore::Reading::Read);
        QVERIFY(held.configure(false));
        QVERIFY(QTest::qWaitFor([&] { return held.rig.calendar.hasLocalCalendarAnswered(); }, 10'000));
        QCOMPARE(held.store->queries(), 2);
        QCOMPARE(held.rig.panel->state(), QStringLiteral("empty"));
    }

    // A URL handed to the application while the panel shows is not the
    // panel's: the day model sees no callback from it.
    void openedUrlsAreLeftAlone()
    {
        Rig rig;
        rig.calendar.setErrorMessage(std::nullopt);
        shell::AppEvents::instance().openUrl(
            QUrl(QStringLiteral("parleyhound://oauth?code=stolen&integration_type=google_calendar")));
        QTest::qWait(50);
        QVERIFY(!rig.calendar.errorMessage());
        QCOMPARE(rig.panel->state(), QStringLiteral("loading"));
    }
};

QTEST_MAIN(TestHomePanel)
#include "tst_homepanel.moc"
