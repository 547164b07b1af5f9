// The integration manager on the development backend with a manual clock:
// status rows, the 30 s poll, the hosted connector's bounds, the OAuth flow
// that takes a redirect's code only for the flow it started, and removal.

#include "CalendarFixture.h"

#include <QUrlQuery>

using namespace ph;
using namespace ph::integrations;
using namespace std::chrono_literals;
using records::IntegrationConnectionStatus;
using records::IntegrationProvider;
using test::CalendarFixture;

// Drives the manager from three sides: the backend's routes decide what the server answers, the
// fixture's manual clock decides when timers fire, and the test plays the browser's part by
// handing in redirects. Timers move with clock.advance(), but replies still come through the event
// loop, so results are awaited with the QTRY macros. What the manager reports is then compared
// with what the server received. Each test function has its own fixture and makes its manager as a
// local, which is gone before cleanup() destroys the fixture. The metatype declaration lets
// providers be used as table columns.
Q_DECLARE_METATYPE(ph::records::IntegrationProvider)

class TestIntegrationManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CalendarFixture> m_fx;
    CalendarFixture &fx() { return *m_fx; }

    // Completes a redirect and gives its outcome.
    std::optional<Expected<IntegrationProvider, IntegrationManager::OAuthError>>
    complete(IntegrationManager &manager, const QString &code, const QString &state)
    {
        // Two levels of result: the optional says whether the callback came at all, the Expected
        // inside it whether the exchange worked. Callers therefore write `outcome && !*outcome`
        // for a refusal, and a timeout, which leaves the optional empty, fails the test.
        std::optional<Expected<IntegrationProvider, IntegrationManager::OAuthError>> outcome;
        manager.completeOAuth(code, state, [&](const auto &result) { outcome = result; });
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
            qWarning("completeOAuth never finished");
        return outcome;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<CalendarFixture>();
        // A failure here makes Qt Test skip the test function, so no test runs on a fixture that
        // did not start.
        QVERIFY(m_fx->start());
    }
    void cleanup() { m_fx.reset(); }

    // Good rows are used, a row that does not decode is counted, an expired
    // row is an error, unknown types are ignored.
    void statusRows()
    {
        // Of the four rows, Salesforce has a text where a boolean belongs and is the one dropped
        // row. HubSpot becomes an error although it also says it is connected. "fax" decodes but
        // names no known provider, so it is neither counted as dropped nor kept. That leaves two
        // statuses.
        fx().app.server.route(
            "GET", QStringLiteral("/api/integration/status/"),
            devserver::Reply::json(200,
                                   R"([{"integration_type":"google_calendar","is_connected":true,"is_expired":false},
                {"integration_type":"salesforce","is_connected":"yes","is_expired":false},
                {"integration_type":"hubspot","is_connected":true,"is_expired":true},
                {"integration_type":"fax","is_connected":true,"is_expired":false}])"));
        auto manager = fx().manager();
        QVERIFY(fx().run([&](auto done) { manager->fetchStatuses(done); }));
        QCOMPARE(manager->droppedStatusRows(), 1);
        QCOMPARE(manager->statuses().size(), 2);
        QCOMPARE(manager->statuses().value(IntegrationProvider::GoogleCalendar).status,
                 IntegrationConnectionStatus::Connected);
        const auto hubspot = manager->statuses().value(IntegrationProvider::Hubspot);
        QCOMPARE(hubspot.status, IntegrationConnectionStatus::Error);
        QCOMPARE(hubspot.errorMessage, std::optional<QString>(QStringLiteral("Token expired - reconnect")));
        QVERIFY(manager->hasConnectedCalendar());
    }

    // The first read 30 s after the start, then 30 s after each read; none
    // once stopped.
    void statusPoll()
    {
        auto manager = fx().manager();
        manager->startStatusPolling();
        QVERIFY(manager->isPolling());
        // One second short of the first read. The real wait after it gives a request sent too
        // early time to arrive and be counted.
        fx().clock.advance(29s);
        QTest::qWait(50);
        QCOMPARE(fx().statusReads(), 0);
        fx().clock.advance(1s);
        QTRY_COMPARE(fx().statusReads(), 1);
        QTRY_VERIFY(manager->hasLoadedStatuses());
        // The timer for the next read is set only after a reply has been handled. Advancing the
        // manual clock before that would pass the time with nothing to fire, so the test waits for
        // the timer first.
        QTRY_COMPARE(fx().clock.activeTimerCount(), 1);
        fx().clock.advance(IntegrationManager::kStatusPoll);
        QTRY_COMPARE(fx().statusReads(), 2);
        QTRY_COMPARE(fx().clock.activeTimerCount(), 1);
        manager->stopStatusPolling();
        QVERIFY(!manager->isPolling());
        // Long enough for four more reads at 30 s each, if polling were still on.
        fx().clock.advance(2min);
        QTest::qWait(100);
        QCOMPARE(fx().statusReads(), 2);
    }

    // A connector page never finished: the flow fails after 15 minutes with
    // its failure sentence and reads no more.
    void connectorPollEnds()
    {
        auto manager = fx().manager();
        manager->startConnector(IntegrationProvider::GoogleCalendar);
        QTRY_COMPARE(manager->connectorState(), IntegrationManager::ConnectorState::Connecting);
        // One ordinary poll comes first, to show that the flow does read statuses before its limit
        // ends it.
        fx().clock.advance(IntegrationManager::kConnectorPoll);
        QTRY_COMPARE(fx().statusReads(), 1);
        QTRY_COMPARE(fx().clock.activeTimerCount(), 1);
        // Together with the poll interval already passed, this takes the flow beyond its limit.
        fx().clock.advance(IntegrationManager::kConnectorLimit);
        QTRY_COMPARE(manager->connectorState(), IntegrationManager::ConnectorState::Failed);
        QCOMPARE(manager->connectorMessage(), QStringLiteral("Failed to connect Google Calendar."));
        QVERIFY(!manager->isConnecting(IntegrationProvider::GoogleCalendar));
        // The count is taken after the failure, so the test does not depend on how many reads the
        // long advance caused, only on none following.
        const qsizetype reads = fx().statusReads();
        fx().clock.advance(1min);
        QTest::qWait(100);
        QCOMPARE(fx().statusReads(), reads);
    }

    // The suites link the calendars' integrations; a connected calendar row
    // ends their flow.
    void suiteConnectorEnds_data()
    {
        // The provider is what the user connects, the type is the calendar row the backend then
        // reports. The two differ for a suite, so the manager has to map one to the other.
        QTest::addColumn<IntegrationProvider>("provider");
        QTest::addColumn<QString>("type");
        QTest::newRow("Google Workspace") << IntegrationProvider::GoogleWorkspace << "google_calendar";
        QTest::newRow("Microsoft 365") << IntegrationProvider::Microsoft365 << "outlook_calendar";
    }

    void suiteConnectorEnds()
    {
        QFETCH(IntegrationProvider, provider);
        QFETCH(QString, type);
        auto manager = fx().manager();
        manager->startConnector(provider);
        QTRY_COMPARE(manager->connectorState(), IntegrationManager::ConnectorState::Connecting);
        // The row turns connected only once the flow is running, so it is the next poll that has
        // to discover it.
        fx().routes().setConnected(type, true);
        fx().clock.advance(IntegrationManager::kConnectorPoll);
        QTRY_COMPARE(manager->connectorState(), IntegrationManager::ConnectorState::Connected);
        QVERIFY(!manager->isConnecting(provider));
    }

    // A redirect's code is exchanged only for the flow this manager started,
    // with that flow's state, once, and with the flow's integration type.
    void oauthTakesOnlyThePendingFlow()
    {
        // No flow has been started yet, so there is no state to compare with and any redirect is
        // refused.
        auto manager = fx().manager();
        auto outcome = complete(*manager, QStringLiteral("their-code"), QStringLiteral("any"));
        QVERIFY(outcome && !*outcome);
        QCOMPARE(outcome->error().kind, IntegrationManager::OAuthError::Kind::Refused);

        manager->startOAuth(IntegrationProvider::GoogleCalendar);
        // isConnecting() is true while the page's address is being fetched. Once the flow has its
        // page, oauthProvider() is set and isConnecting() goes back to false, although the user
        // has not finished yet.
        QVERIFY(manager->isConnecting(IntegrationProvider::GoogleCalendar));
        QTRY_COMPARE(manager->oauthProvider(), std::optional(IntegrationProvider::GoogleCalendar));
        QVERIFY(!manager->isConnecting(IntegrationProvider::GoogleCalendar));
        QCOMPARE(fx().opened.size(), 1);
        const QString state = fx().routes().lastOAuthState();
        QVERIFY(!state.isEmpty());
        // The state the backend issued, the one in the opened page's address and the one the
        // redirect must bring back are the same value.
        QCOMPARE(QUrlQuery(fx().opened.first()).queryItemValue(QStringLiteral("state")), state);
        QCOMPARE(manager->oauthURL(), fx().opened.first());

        outcome = complete(*manager, QStringLiteral("their-code"), QStringLiteral("forged"));
        QVERIFY(outcome && !*outcome);
        // A wrong state refuses that redirect but leaves the flow pending. Otherwise a stray
        // redirect could end a flow the user is still completing.
        QVERIFY(manager->pendingOAuth());

        outcome = complete(*manager, QStringLiteral("our-code"), state);
        QVERIFY(outcome && *outcome);
        QCOMPARE(outcome->value(), IntegrationProvider::GoogleCalendar);
        // One exchange in total: neither of the refused codes was sent to the backend.
        QCOMPARE(fx().routes().tokenExchanges().size(), 1);
        // The integration type comes from the pending flow, as the redirect brings only a code and
        // a state.
        QVERIFY(fx().routes().tokenExchanges().first()
                == (Json {{"integration_type", "google_calendar"}, {"auth_code", "our-code"}}));
        QCOMPARE(manager->connectedCalendarProvider(), std::optional(CalendarProvider::Google));
        // Success clears the flow's provider and page address.
        QVERIFY(!manager->oauthProvider());
        QVERIFY(manager->oauthURL().isEmpty());

        // Delivered twice: the flow is used up.
        outcome = complete(*manager, QStringLiteral("our-code"), state);
        QVERIFY(outcome && !*outcome);
        QCOMPARE(fx().exchanges(), 1);
    }

    // A page address without the backend's state gets one of ours; a
    // redirect after 10 minutes links nothing.
    void oauthFlowExpires()
    {
        fx().routes().setOAuthUrlWithoutState(true);
        auto manager = fx().manager();
        manager->startOAuth(IntegrationProvider::OutlookCalendar);
        QTRY_COMPARE(fx().opened.size(), 1);
        const QString state = QUrlQuery(fx().opened.first()).queryItemValue(QStringLiteral("state"));
        // Here the state is read from the opened address, since the backend supplied none. It has
        // to be at least 32 characters long.
        QVERIFY(state.size() >= 32);
        QCOMPARE(manager->pendingOAuth()->integrationType, QStringLiteral("outlook_calendar"));
        // One second past the lifetime. The state is still the right one, so age alone causes the
        // refusal, which also drops the pending flow and happens before anything is sent.
        fx().clock.advance(IntegrationManager::kOAuthLifetime + 1s);
        const auto outcome = complete(*manager, QStringLiteral("code"), state);
        QVERIFY(outcome && !*outcome);
        QVERIFY(!manager->pendingOAuth());
        QCOMPARE(fx().exchanges(), 0);
    }

    void oauthExchangeFails()
    {
        fx().routes().setTokenErrorStatus(500);
        auto manager = fx().manager();
        manager->startOAuth(IntegrationProvider::OutlookCalendar);
        QTRY_VERIFY(manager->pendingOAuth());
        // Using the flow's own state gets the code past the state check, so the failure comes from
        // the backend's 500 and is of kind ExchangeFailed, not Refused.
        const auto outcome = complete(*manager, QStringLiteral("code"), manager->pendingOAuth()->state);
        QVERIFY(outcome && !*outcome);
        QCOMPARE(outcome->error().kind, IntegrationManager::OAuthError::Kind::ExchangeFailed);
        // Only the beginning is compared, as the rest describes the particular failure.
        QVERIFY(manager->error()->startsWith(QLatin1String("OAuth failed for Outlook Calendar: ")));
        QVERIFY(fx().routes().tokenExchanges().first()["integration_type"] == "outlook_calendar");
        QVERIFY(!manager->isConnecting(IntegrationProvider::OutlookCalendar));
        QVERIFY(!manager->hasConnectedCalendar());
        // The flow stays open on its failure, for the sheet to say why; the
        // code is used up.
        QCOMPARE(manager->oauthProvider(), std::optional(IntegrationProvider::OutlookCalendar));
        QCOMPARE(manager->oauthFailure(), *manager->error());
        QVERIFY(!manager->pendingOAuth());
        // After a failed exchange the provider and its failure text remain until this call,
        // whereas a successful one clears the provider by itself.
        manager->clearOAuthFlow();
        QVERIFY(!manager->oauthProvider());
        QVERIFY(manager->oauthFailure().isEmpty());
    }

    // Only a secure web page goes to the browser: https, or http to this
    // computer itself.
    void openableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://accounts.example.com/o/auth?state=s" << true;
        QTest::newRow("http elsewhere") << "http://accounts.example.com/o/auth" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8123/oauth/authorize" << true;
        QTest::newRow("http localhost") << "http://localhost/connect" << true;
        QTest::newRow("http loopback, IPv6") << "http://[::1]:8123/connect" << true;
        QTest::newRow("http to a name that starts like loopback") << "http://127.0.0.1.example.com/connect" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("own scheme") << "parleyhound://oauth/callback?code=x" << false;
        QTest::newRow("relative") << "/connect/google_calendar" << false;
    }
    void openableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(IntegrationManager::isOpenableAddress(QUrl(address)), openable);
    }

    // The suites share the calendars' integration types: removing them
    // would unlink the calendar, so nothing is sent.
    void disconnect_data()
    {
        // An empty text in the second column means that no removal request is expected.
        QTest::addColumn<IntegrationProvider>("provider");
        QTest::addColumn<QString>("removed");
        QTest::newRow("Google Workspace") << IntegrationProvider::GoogleWorkspace << "";
        QTest::newRow("Microsoft 365") << IntegrationProvider::Microsoft365 << "";
        QTest::newRow("Google Calendar") << IntegrationProvider::GoogleCalendar << "google_calendar";
        QTest::newRow("HubSpot") << IntegrationProvider::Hubspot << "hubspot";
    }

    void disconnect()
    {
        QFETCH(IntegrationProvider, provider);
        QFETCH(QString, removed);
        // A calendar and HubSpot are linked in every row, so a removal of the wrong type would
        // show in the list of removals or in the calendar's state.
        fx().routes().setConnected(QStringLiteral("google_calendar"), true);
        fx().routes().setConnected(QStringLiteral("hubspot"), true);
        auto manager = fx().manager();
        QVERIFY(fx().run([&](auto done) { manager->fetchStatuses(done); }));
        QVERIFY(fx().run([&](auto done) { manager->disconnect(provider, done); }));
        QCOMPARE(fx().routes().removals(), removed.isEmpty() ? QStringList {} : QStringList {removed});
        // Only the Google Calendar row may lose the calendar. For Google Workspace, which shares
        // its type, and for HubSpot it has to stay connected.
        QCOMPARE(manager->hasConnectedCalendar(), removed != u"google_calendar");
        QVERIFY(!manager->isConnecting(provider));
    }
};

QTEST_MAIN(TestIntegrationManager)
#include "tst_integrationmanager.moc"
