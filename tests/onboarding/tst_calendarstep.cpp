// The calendar step: the integration manager's statuses and hosted connector
// flow (the link opens in the browser, the statuses are read every 3 s), the
// calendar model's 2 s watch and two days of events, and the step's view
// model over them, all on the development backend and a manual clock.

#include "StateFixture.h"

#include "devserver/IntegrationRoutes.h"
#include "integrations/CalendarViewModel.h"
#include "integrations/IntegrationManager.h"
#include "onboarding/ConnectViewModel.h"
#include "onboarding/OnboardingFlow.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QUrlQuery>

using namespace ph;
using namespace ph::integrations;
using namespace std::chrono_literals;
using ph::test::StateFixture;
using records::IntegrationProvider;

// QTest passes data columns around as QVariant values, so both types used in addColumn() and
// QFETCH() have to be known to the meta-type system.
Q_DECLARE_METATYPE(ph::Json)
Q_DECLARE_METATYPE(QList<ph::records::CalendarEvent>)

namespace {

// Follows a link as the user's browser would.
bool follow(const QUrl &url)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    // The wait runs the event loop, which the reply needs to make progress. It gives up after 10
    // s.
    const bool done = QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
    // `done` comes first because a reply that is still running has no error yet and would pass for
    // a success. An HTTP error status counts as an error too.
    const bool ok = done && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

records::CalendarEvent calendarEvent(const QString &id, const QString &start, const QString &title = QString())
{
    records::CalendarEvent e;
    e.event_id = id;
    e.start_time = start;
    // A null string, the default, leaves the title unset, while an empty but non-null one sets an
    // empty title.
    if (!title.isNull())
        e.title = title;
    return e;
}

Json eventJson(const QString &id, const QDateTime &start, const QString &title)
{
    // Times go out in UTC whatever the machine's time zone, and each event lasts 1,800 s: one that
    // starts at 10:00 ends at 10:30.
    return {{"event_id", id.toStdString()},
            {"title", title.toStdString()},
            {"start_time", start.toUTC().toString(Qt::ISODate).toStdString()},
            {"end_time", start.addSecs(1800).toUTC().toString(Qt::ISODate).toStdString()}};
}

} // namespace

// Takes the links the step would open in the browser.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> links;
public slots:
    // Only records the link. The test decides when to fetch it with follow(), so it can look at
    // the state before and after the calendar is linked.
    void open(const QUrl &url) { links.append(url); }
};

// Each test gets a fresh signed-in fixture and talks to the development backend over real
// requests, while polls and watches run on the fixture's manual clock. Two kinds of waiting
// therefore alternate: clock.advance() fires a timer, then a QTRY macro or qWaitFor() runs the
// event loop until the answer is in. Managers from manager() put their links in m_opened; the
// step's view model goes through the desktop's URL handler to m_browser, unless a test sets a page
// opener.
class TestCalendarStep : public QObject
{
    Q_OBJECT

    LinkCatcher m_browser;

    std::unique_ptr<StateFixture> m_fx;
    std::unique_ptr<NetworkClient> m_client;
    QList<QUrl> m_opened;

    StateFixture &fx() { return *m_fx; }
    devserver::IntegrationRoutes &routes() { return m_fx->app.backend.integrations(); }

    // Call it after init(), since it uses the fixture's clock and m_client. The opener is set
    // before any connector starts, so these links never reach the desktop's URL handler.
    std::unique_ptr<IntegrationManager> manager()
    {
        auto made = std::make_unique<IntegrationManager>(&m_fx->clock);
        made->setUrlOpener([this](const QUrl &url) { m_opened.append(url); });
        made->configure(*m_client);
        return made;
    }

    // True means that the fetch completed, not that it succeeded: a refused status read also calls
    // back, as failedStatusesStillCountAsLoaded() shows.
    bool fetched(IntegrationManager &manager)
    {
        bool done = false;
        manager.fetchStatuses([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

private slots:
    // The handler is set for the whole process and called by name through the meta-object, which
    // is why LinkCatcher::open() has to be a slot.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    void init()
    {
        m_opened.clear();
        m_fx = std::make_unique<StateFixture>();
        QVERIFY(m_fx->start());
        m_client = std::make_unique<NetworkClient>(m_fx->app.auth);
    }

    void cleanup()
    {
        // The client was built on the fixture's auth, so it goes first.
        m_client.reset();
        m_fx.reset();
    }

    void statuses_data()
    {
        QTest::addColumn<Json>("rows");
        QTest::addColumn<QString>("calendar");

        auto row = [](const char *type, bool connected, bool expired = false) {
            return Json {{"integration_type", type}, {"is_connected", connected}, {"is_expired", expired}};
        };
        // An empty string in the second column stands for no connected calendar.
        QTest::newRow("none") << Json::array() << "";
        QTest::newRow("google") << Json::array({row("google_calendar", true)}) << "google";
        QTest::newRow("outlook") << Json::array({row("outlook_calendar", true)}) << "microsoft";
        // Outlook comes first in the list, so Google cannot win merely by its position.
        QTest::newRow("both: google wins")
            << Json::array({row("outlook_calendar", true), row("google_calendar", true)}) << "google";
        // The row says connected and expired at once, and the expiry decides.
        QTest::newRow("expired is not connected") << Json::array({row("google_calendar", true, true)}) << "";
        QTest::newRow("unknown types are ignored")
            << Json::array({row("fax_machine", true), row("outlook_calendar", true)}) << "microsoft";
        QTest::newRow("a later row replaces an earlier one")
            << Json::array({row("google_calendar", true), row("google_calendar", false)}) << "";
    }

    void statuses()
    {
        QFETCH(Json, rows);
        QFETCH(QString, calendar);
        // The canned answer has to be in place before the fetch, as it replaces the backend's own
        // statuses for this test.
        fx().app.server.route("GET", QStringLiteral("/api/integration/status/"),
                              devserver::Reply::json(200, QByteArray::fromStdString(rows.dump())));
        auto made = manager();
        // Configuring the manager alone does not count as loading.
        QVERIFY(!made->hasLoadedStatuses());
        QVERIFY(fetched(*made));
        QVERIFY(made->hasLoadedStatuses());
        const auto provider = made->connectedCalendarProvider();
        // A missing provider becomes a null string, which QCOMPARE treats as equal to the empty
        // one in the data row.
        QCOMPARE(provider ? rawValue(*provider) : QString(), calendar);
    }

    void failedStatusesStillCountAsLoaded()
    {
        routes().setStatusErrorStatus(500);
        auto made = manager();
        QVERIFY(fetched(*made));
        // Code that waits for the flag therefore goes on after a failure too; error() tells the
        // two outcomes apart.
        QVERIFY(made->hasLoadedStatuses());
        QCOMPARE(made->error(), std::optional<QString>(QStringLiteral("Failed to load integration statuses")));
    }

    // The link opens in the browser; following it links the calendar, and
    // the next 3 s status read ends the flow.
    void connectorLinksACalendar()
    {
        auto made = manager();
        made->startConnector(IntegrationProvider::GoogleCalendar);
        // The state changes inside startConnector(), before the backend has answered with a link.
        QCOMPARE(made->connectorState(), IntegrationManager::ConnectorState::Preparing);
        QVERIFY(made->isConnecting(IntegrationProvider::GoogleCalendar));
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(made->connectorState(), IntegrationManager::ConnectorState::Connecting);
        QCOMPARE(m_opened.first().path(), QStringLiteral("/connect/google_calendar"));

        // The first poll comes before anyone has followed the link, so it reads the statuses once
        // and leaves the flow connecting.
        fx().clock.advance(IntegrationManager::kConnectorPoll);
        QTRY_COMPARE(routes().statusReads(), 1);
        // Waits until a timer is pending again. Advancing the clock with none pending would fire
        // nothing, and the second poll would not come.
        QTRY_COMPARE(fx().clock.activeTimerCount(), 1);
        QCOMPARE(made->connectorState(), IntegrationManager::ConnectorState::Connecting);

        QVERIFY(follow(m_opened.first()));
        // The backend knows of the link now, but the manager learns of it only from its next
        // status read.
        QVERIFY(routes().isConnected(QStringLiteral("google_calendar")));
        fx().clock.advance(IntegrationManager::kConnectorPoll);
        QTRY_COMPARE(made->connectorState(), IntegrationManager::ConnectorState::Connected);
        // One poll found nothing and the second found the calendar.
        QCOMPARE(made->connectorPolls(), 2);
        QVERIFY(!made->isConnecting(IntegrationProvider::GoogleCalendar));
        QCOMPARE(made->connectedCalendarProvider(), std::optional<CalendarProvider>(CalendarProvider::Google));
        // The sheet stays on its success until it is closed.
        QCOMPARE(made->connectorProvider(), std::optional<IntegrationProvider>(IntegrationProvider::GoogleCalendar));
        // Cancelling also closes a flow that has succeeded, and clears its provider.
        made->cancelConnector();
        QVERIFY(!made->connectorProvider());
    }

    void connectorFailures_data()
    {
        QTest::addColumn<int>("linkStatus");
        QTest::addColumn<bool>("invalidLink");
        QTest::addColumn<QString>("message");
        QTest::newRow("link refused") << 500 << false << "Failed to connect Outlook Calendar.";
        // With 0 the link request is not refused, so this failure comes from the address in the
        // answer.
        QTest::newRow("not a web address") << 0 << true << "Invalid connect URL";
    }

    void connectorFailures()
    {
        QFETCH(int, linkStatus);
        QFETCH(bool, invalidLink);
        QFETCH(QString, message);
        routes().setLinkErrorStatus(linkStatus);
        routes().setInvalidLink(invalidLink);
        auto made = manager();
        made->startConnector(IntegrationProvider::OutlookCalendar);
        QTRY_COMPARE(made->connectorState(), IntegrationManager::ConnectorState::Failed);
        QCOMPARE(made->connectorMessage(), message);
        // Neither failure may send the user to a page.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!made->isConnecting(IntegrationProvider::OutlookCalendar));
    }

    void connectorRefusals()
    {
        // This manager has no client, because configure() was never called.
        IntegrationManager unconfigured(&fx().clock);
        unconfigured.startConnector(IntegrationProvider::GoogleCalendar);
        QVERIFY(!unconfigured.connectorProvider());
        auto made = manager();
        // Configured this time, but the provider is one that the connector does not start for.
        made->startConnector(IntegrationProvider::Salesforce);
        QVERIFY(!made->connectorProvider());
        // A request that must not happen cannot be waited for, so a stray one gets 100 ms to
        // arrive before the count is checked.
        QTest::qWait(100);
        QCOMPARE(routes().linkRequests(), 0);
    }

    // Closing the sheet stops the 3 s reads.
    void cancelStopsThePoll()
    {
        auto made = manager();
        made->startConnector(IntegrationProvider::GoogleCalendar);
        QTRY_COMPARE(m_opened.size(), 1);
        made->cancelConnector();
        // Four intervals of 3 s would have given four status reads had the poll survived the
        // cancel.
        for (int i = 0; i < 4; ++i)
            fx().clock.advance(IntegrationManager::kConnectorPoll);
        QTest::qWait(100);
        QCOMPARE(routes().statusReads(), 0);
        // Cancelling puts the state back to where a new flow starts and does not report a failure.
        QCOMPARE(made->connectorState(), IntegrationManager::ConnectorState::Preparing);
    }

    // The calendar model's watch copies the linked calendar every 2 s and
    // loads the selected day and the next.
    void calendarWatchAndTwoDays()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // The model picks its days from this clock, so it has to agree with the dates expected
        // below.
        fx().clock.setNow(now);
        // The later event is listed first, to show that the model sorts by start. The second list
        // repeats the id "a" under another title, to show that a duplicate is dropped and that the
        // first list's entry stays.
        routes().setEvents(Json::array({eventJson(QStringLiteral("b"), now.addSecs(7200), QStringLiteral("Later")),
                                        eventJson(QStringLiteral("a"), now.addSecs(3600), QStringLiteral("Sooner"))}),
                           Json::array({eventJson(QStringLiteral("a"), now.addSecs(3600), QStringLiteral("Copy"))}));
        auto made = manager();
        integrations::CalendarViewModel calendar(&fx().clock);
        calendar.configure(*m_client, made.get());
        QVERIFY(calendar.isWatching());
        QVERIFY(calendar.isCheckingStatus());
        QVERIFY(fetched(*made));
        // A watch tick with statuses loaded but no calendar linked ends the checking state and
        // leaves the provider empty.
        fx().clock.advance(integrations::CalendarViewModel::kStatusWatch);
        QTRY_VERIFY(!calendar.isCheckingStatus());
        QVERIFY(!calendar.connectedProvider());

        routes().setConnected(QStringLiteral("outlook_calendar"), true);
        QVERIFY(fetched(*made));
        // Only requests after this point count towards the two expected below.
        const qsizetype before = fx().app.server.requestsTo(QStringLiteral("/api/askai/all-upcoming-events/")).size();
        fx().clock.advance(integrations::CalendarViewModel::kStatusWatch);
        QTRY_COMPARE(calendar.connectedProvider(), std::optional<CalendarProvider>(CalendarProvider::Outlook));
        QTRY_COMPARE(calendar.events().size(), 2);
        const auto requests = fx().app.server.requestsTo(QStringLiteral("/api/askai/all-upcoming-events/"));
        // One request for each day.
        QCOMPARE(requests.size(), before + 2);
        QStringList days;
        for (qsizetype i = before; i < requests.size(); ++i)
            days.append(QUrlQuery(requests.at(i).query).queryItemValue(QStringLiteral("date")));
        // The two requests may arrive in either order. ISO dates sort by time as plain text, so
        // sorting makes the comparison stable.
        days.sort();
        QCOMPARE(days, (QStringList {now.date().toString(Qt::ISODate), now.date().addDays(1).toString(Qt::ISODate)}));
        QCOMPARE(calendar.events().first().event_id, QStringLiteral("a"));
        QCOMPARE(calendar.events().first().title, std::optional<QString>(QStringLiteral("Sooner")));
    }

    void failedLoadSaysSo()
    {
        fx().app.server.route("GET", QStringLiteral("/api/askai/all-upcoming-events/"),
                              devserver::Reply::json(500, R"({"detail":"down"})"));
        integrations::CalendarViewModel calendar(&fx().clock);
        auto made = manager();
        calendar.configure(*m_client, made.get());
        bool done = false;
        // The completion runs on failure as well, so a caller is not left waiting.
        calendar.loadEvents([&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(calendar.errorMessage(),
                 std::optional<QString>(QStringLiteral("Couldn't refresh meetings. Check your connection.")));
    }

    void nextEvent_data()
    {
        QTest::addColumn<QList<records::CalendarEvent>>("events");
        QTest::addColumn<QString>("next");
        // The same moment is written out again in nextEvent(); change both together, or the rows
        // lose their meaning.
        const QString now = QStringLiteral("2026-03-02T10:00:00Z");
        QTest::newRow("none") << QList<records::CalendarEvent> {} << "";
        // The start "soon" cannot be read as a date, so that event is passed over like the past
        // one.
        QTest::newRow("only past and unreadable")
            << QList<records::CalendarEvent> {calendarEvent("past", "2026-03-02T09:00:00Z"),
                                              calendarEvent("bad", "soon")}
            << "";
        // The comparison is strict: a start equal to the current time is already too late.
        QTest::newRow("one starting now is not next")
            << QList<records::CalendarEvent> {calendarEvent("now", now), calendarEvent("later", "2026-03-02T11:00:00Z")}
            << "later";
        QTest::newRow("earliest wins whatever the order")
            << QList<records::CalendarEvent> {calendarEvent("b", "2026-03-03T09:00:00Z"),
                                              calendarEvent("a", "2026-03-02T12:00:00Z")}
            << "a";
        // Both start at 12:00, and the one listed first is kept.
        QTest::newRow("equal starts keep their order")
            << QList<records::CalendarEvent> {calendarEvent("first", "2026-03-02T12:00:00Z"),
                                              calendarEvent("second", "2026-03-02T12:00:00Z")}
            << "first";
    }

    void nextEvent()
    {
        QFETCH(QList<records::CalendarEvent>, events);
        QFETCH(QString, next);
        const auto found = integrations::CalendarViewModel::nextEvent(
            events, QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00Z"), Qt::ISODate));
        QCOMPARE(found ? found->event_id : QString(), next);
    }

    // The step: the application's calendar model is configured the first
    // time, reconfigured after; a provider chosen before the model has a
    // manager says so; either button goes on to the confirmation.
    void stepWiresTheCalendar()
    {
        // m_browser is shared by all tests of the class, so links from an earlier one would upset
        // the count below.
        m_browser.links.clear();
        integrations::CalendarViewModel calendar(&fx().clock);
        bool configured = false;
        // The three functions give the shared calendar model, say whether it has been configured,
        // and record that it now has been. They are static and refer to locals of this test, so
        // they are cleared before it returns.
        onboarding::ConnectViewModel::setCalendarAccess({[&] { return &calendar; }, [&] { return configured; },
                                                         [&] {
                                                             configured = true;
                                                         }});
        onboarding::OnboardingFlow flow(fx().app.auth, fx().permissions, fx().app.defaults, &fx().clock);
        flow.state()->setStep(onboarding::OnboardingStep::Connect);

        onboarding::ConnectViewModel first;
        first.setClock(&fx().clock);
        first.setOnboarding(flow.state());
        first.setFlow(&flow);
        QCOMPARE(first.title(), QStringLiteral("Never join a call cold"));
        first.start();
        QVERIFY(configured);
        // The application's one calendar model now works with the manager that this step made.
        QCOMPARE(calendar.integrationManager(), first.integrations());
        QCOMPARE(first.forwardLabel(), QStringLiteral("Skip for now"));

        // Shown again: the same model, the new step's manager, one watch.
        onboarding::ConnectViewModel second;
        second.setClock(&fx().clock);
        second.setOnboarding(flow.state());
        second.setFlow(&flow);
        second.start();
        QCOMPARE(calendar.integrationManager(), second.integrations());
        // Starting a second step must not leave the first one's watch running beside its own.
        QCOMPARE(fx().clock.activeTimerCount() <= 1, true);

        // Linked through the sheet: the watch swaps the choices for the card.
        second.connectProvider(QStringLiteral("google"));
        QTRY_VERIFY(second.sheetOpen());
        QTRY_COMPARE(second.sheetState(), QStringLiteral("connecting"));
        QCOMPARE(second.sheetProvider(), QStringLiteral("Google Calendar"));
        // No page opener is set here, so the link takes the real way through the desktop's URL
        // handler.
        QCOMPARE(m_browser.links.size(), 1);
        QVERIFY(follow(m_browser.links.first()));
        fx().clock.advance(IntegrationManager::kConnectorPoll);
        QTRY_COMPARE(second.sheetState(), QStringLiteral("connected"));
        // The sheet's success comes from the 3 s connector poll, but connected() follows the
        // calendar model's own 2 s watch. Up to three ticks, each with 50 ms of real time for the
        // answers, let the model catch up.
        for (int i = 0; i < 3 && !second.connected(); ++i) {
            fx().clock.advance(integrations::CalendarViewModel::kStatusWatch);
            QTest::qWait(50);
        }
        QTRY_VERIFY(second.connected());
        QCOMPARE(second.title(), QStringLiteral("You are connected"));
        QCOMPARE(second.forwardLabel(), QStringLiteral("Continue"));
        QCOMPARE(second.nextEventLabel(), QStringLiteral("Nothing in the next two days"));
        second.closeSheet();
        QVERIFY(!second.sheetOpen());

        second.finishStep();
        QCOMPARE(flow.state()->step(), onboarding::OnboardingStep::Confirm);
        // A second call, as from a double click, must not carry the flow past the confirmation.
        second.finishStep();
        QCOMPARE(flow.state()->step(), onboarding::OnboardingStep::Confirm);
        onboarding::ConnectViewModel::setCalendarAccess({});
    }

    // No browser takes the connector page: the sheet says so, instead of
    // pointing at a page that never opened, and gives the address to copy.
    void noBrowserShowsTheAddress()
    {
        QList<QUrl> asked;
        // Returning false tells the view model that nothing took the page.
        onboarding::ConnectViewModel::setPageOpener([&](const QUrl &url) {
            asked.append(url);
            return false;
        });
        integrations::CalendarViewModel calendar(&fx().clock);
        // The other two functions may be left empty; start() still sets the calendar up.
        onboarding::ConnectViewModel::setCalendarAccess({[&] { return &calendar; }, {}, {}});
        onboarding::OnboardingFlow flow(fx().app.auth, fx().permissions, fx().app.defaults, &fx().clock);
        onboarding::ConnectViewModel vm;
        vm.setClock(&fx().clock);
        vm.setFlow(&flow);
        vm.start();
        QVERIFY(!vm.browserFailed());
        vm.connectProvider(QStringLiteral("google"));
        QTRY_COMPARE(vm.sheetState(), QStringLiteral("connecting"));
        // The sheet stays in its connecting state; the browser's failure is kept apart from the
        // connector's own.
        QTRY_VERIFY(vm.browserFailed());
        QCOMPARE(asked.size(), 1);
        // The address is shown fully encoded, so it can be copied into a browser as it stands.
        QCOMPARE(vm.pageAddress(), asked.first().toString(QUrl::FullyEncoded));
        QVERIFY(vm.pageAddress().startsWith(QLatin1String("http")));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Parleyhound/IntegrationsUI/PipedreamConnectSheet.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The sheet is created on its own with the view model's manager, to check the words that
        // the user sees. The caller owns the created object, and being declared after the engine
        // it is destroyed before it.
        std::unique_ptr<QObject> sheet(component.createWithInitialProperties(
            {{QStringLiteral("manager"), QVariant::fromValue(vm.integrationsObject())}}));
        QVERIFY2(sheet, qPrintable(component.errorString()));
        const auto *body = sheet->findChild<QObject *>(QStringLiteral("sheetBody"));
        QVERIFY(body);
        const QString text = body->property("text").toString();
        QVERIFY2(!text.contains(QLatin1String("we opened")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("could not open your browser")), qPrintable(text));
        const auto *address = sheet->findChild<QObject *>(QStringLiteral("sheetAddressText"));
        QVERIFY(address);
        QCOMPARE(address->property("text").toString(), vm.pageAddress());
        QVERIFY(sheet->findChild<QObject *>(QStringLiteral("sheetAddress"))->property("visible").toBool());

        // A browser that takes the page the second time clears the sentence.
        onboarding::ConnectViewModel::setPageOpener([](const QUrl &) { return true; });
        // The same link is offered again, this time to the opener that accepts it.
        vm.reopenPage();
        QVERIFY(!vm.browserFailed());
        vm.closeSheet();
        // Both hooks outlast the view model, so they are put back for the tests that follow.
        onboarding::ConnectViewModel::setPageOpener({});
        onboarding::ConnectViewModel::setCalendarAccess({});
    }

    void providerBeforeSetUp()
    {
        integrations::CalendarViewModel calendar(&fx().clock);
        onboarding::ConnectViewModel::setCalendarAccess({[&] { return &calendar; }, {}, {}});
        onboarding::ConnectViewModel vm;
        // Not started: the model has no manager yet.
        vm.setClock(&fx().clock);
        onboarding::OnboardingFlow flow(fx().app.auth, fx().permissions, fx().app.defaults, &fx().clock);
        vm.setFlow(&flow);
        vm.start();
        // start() has just given the model a manager. Taking it away again makes the state in
        // which a provider is chosen with no manager at hand.
        calendar.reconfigure(nullptr, *m_client);
        vm.connectProvider(QStringLiteral("microsoft"));
        QCOMPARE(vm.errorText(), QStringLiteral("Integration manager not available"));
        // The error appears on the step itself, and no connector flow begins.
        QVERIFY(!vm.sheetOpen());
        onboarding::ConnectViewModel::setCalendarAccess({});
    }
};

// URL handlers and the Qt Quick sheet need a GUI application, so the guiless main would not do
// here.
QTEST_MAIN(TestCalendarStep)
#include "tst_calendarstep.moc"
