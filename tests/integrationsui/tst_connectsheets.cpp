// The two connect sheets over an integration manager on the development
// backend, with a recording opener in place of the browser and a manual
// clock. The hosted connector sheet: waiting, the page in the browser,
// success after the 3 s poll with its 3-2-1 countdown, failure sentences as
// they stand, and every way out ending the flow once. The OAuth sheet: the
// redirect rules (only the pending flow's state, once; the provider's error
// or description; no code), a failed exchange that keeps the sheet on its
// error, "Try Again", "Not Available Yet" for a page that is not secure, and
// the close button that sends nothing. Pictures of every state go to
// build/screenshots/integrations, each failing on a blank picture or a QML
// warning.

#include "design/SnippetView.h"
#include "integrations/CalendarFixture.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include "integrationsui/ConnectorSheetState.h"
#include "integrationsui/OAuthSheetState.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace ph;
using namespace std::chrono_literals;
using integrations::IntegrationManager;
using records::IntegrationProvider;
using test::QmlWarnings;

class TestConnectSheets : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<test::CalendarFixture> m_fx;
    std::unique_ptr<IntegrationManager> m_manager;
    std::unique_ptr<QQuickView> m_view;

    test::CalendarFixture &fx() { return *m_fx; }
    IntegrationManager &manager() { return *m_manager; }

    // The sheet (PipedreamConnectSheet or OAuthFlowSheet) over the manager.
    bool show(const QByteArray &type)
    {
        m_view = test::snippetView("import Parleyhound.IntegrationsUI\n",
                                   type + " { width: 960; height: 860; manager: theManager }", QSize(960, 860),
                                   [this](QQmlContext &context) {
                                       context.setContextProperty(QStringLiteral("theManager"), m_manager.get());
                                   });
        return m_view != nullptr;
    }
    QQuickItem *item(const QString &name) const { return test::findItem(m_view->rootObject(), name); }
    bool shows(const QString &name) const
    {
        QQuickItem *found = test::findVisibleItem(m_view->rootObject(), name);
        return found && m_view->rootObject()->isVisible();
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<%1 missing>").arg(name);
    }
    void click(const QString &name)
    {
        QQuickItem *target = test::findVisibleItem(m_view->rootObject(), name);
        QVERIFY2(target, qPrintable(name));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          target->mapToScene(target->boundingRect().center()).toPoint());
    }
    void picture(const QString &name)
    {
        QTest::qWait(50);
        const QImage image = m_view->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/integrations");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }
    QObject *flow() const { return m_view->rootObject()->property("flow").value<QObject *>(); }
    qsizetype oauthPageRequests() const { return m_fx->requests("GET", QStringLiteral("/api/integration/oauth/url/")); }
    // Requests to the backend's API (the logo tiles' icons aside).
    qsizetype backendRequests() const
    {
        qsizetype count = 0;
        for (const auto &request : m_fx->app.server.requests())
            count += request.path.startsWith(QLatin1String("/api/")) ? 1 : 0;
        return count;
    }
    QString redirect(const QString &query) const { return QStringLiteral("parleyhound://oauth/callback?") + query; }
    void deliver(const QString &url)
    {
        bool done = false;
        manager().handleOAuthRedirect(QUrl(url), [&](const auto &) { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
    }
    // Starts an OAuth flow for Salesforce and waits for its sheet.
    QString startOAuth()
    {
        manager().startOAuth(IntegrationProvider::Salesforce);
        if (!QTest::qWaitFor([&] { return flow()->property("open").toBool(); }, 10000))
            return {};
        return fx().routes().lastOAuthState();
    }
    // Runs a connector flow for Google Calendar to its success panel.
    void connectToSuccess()
    {
        fx().routes().setConnected(QStringLiteral("google_calendar"), false);
        manager().startConnector(IntegrationProvider::GoogleCalendar);
        QTRY_COMPARE(flow()->property("state").toString(), QStringLiteral("connecting"));
        fx().routes().setConnected(QStringLiteral("google_calendar"), true);
        fx().clock.advance(3s);
        QTRY_COMPARE(flow()->property("state").toString(), QStringLiteral("connected"));
    }

private slots:
    void init()
    {
        QmlWarnings::seen().clear();
        m_fx = std::make_unique<test::CalendarFixture>();
        QVERIFY(fx().start());
        Clock::setShared(&fx().clock);
        m_manager = fx().manager();
    }
    void cleanup()
    {
        m_view.reset();
        m_manager.reset();
        Clock::setShared(nullptr);
        m_fx.reset();
    }

    // A connector's icon from the favicon service on its tile; one that does
    // not load leaves the letter on its gradient, at the same size.
    void logoFallsBackToLetter()
    {
        const auto logo = [](const QByteArray &domain) {
            return test::snippetView("import Parleyhound.IntegrationsUI\n",
                                     "IntegrationLogo { logoSource: \"favicon\"; name: \"HubSpot\"; letter: \"H\"; "
                                     "badgeIndex: 3; size: 44; domain: \""
                                         + domain + "\" }",
                                     QSize(60, 60));
        };
        auto found = logo("hubspot.com");
        QVERIFY(found);
        QTRY_COMPARE(found->rootObject()->property("stage").toString(), QStringLiteral("logo"));
        QVERIFY(test::findVisibleItem(found->rootObject(), QStringLiteral("faviconTile")));
        QVERIFY(found->rootObject()->property("iconUrl").toUrl().toString().endsWith(
            QLatin1String("/s2/favicons?domain=hubspot.com&sz=128")));
        auto missing = logo("missing-vendor.example");
        QVERIFY(missing);
        QTRY_COMPARE(test::findItem(missing->rootObject(), QStringLiteral("favicon"))->property("status").toInt(),
                     int(3)); // Image.Error
        QCOMPARE(missing->rootObject()->property("stage").toString(), QStringLiteral("letter"));
        QQuickItem *letter = test::findVisibleItem(missing->rootObject(), QStringLiteral("letterTile"));
        QVERIFY(letter);
        QCOMPARE(letter->width(), 44.0);
        QCOMPARE(letter->property("cornerRadius").toReal(), 11.0);
    }

    // Waiting, the page in the browser, success after the 3 s poll, and the
    // countdown that ends the flow once when it reaches 0.
    void connectorRunsToItsCountdown()
    {
        QVERIFY(show("PipedreamConnectSheet"));
        QVERIFY(!m_view->rootObject()->isVisible());
        manager().startConnector(IntegrationProvider::GoogleCalendar);
        QVERIFY(shows(QStringLiteral("connectorWaiting")));
        QCOMPARE(textOf(QStringLiteral("connectorWaitingText")),
                 QStringLiteral("Preparing Google Calendar connection…"));
        picture(QStringLiteral("connector-preparing"));

        QTRY_VERIFY(shows(QStringLiteral("connectorPage")));
        QCOMPARE(fx().opened.size(), 1);
        QCOMPARE(fx().opened.first().path(), QStringLiteral("/connect/google_calendar"));
        QCOMPARE(textOf(QStringLiteral("sheetTitle")), QStringLiteral("Finish in your browser"));
        QVERIFY(shows(QStringLiteral("connectorProgress")));
        // The address is there to copy all the same: a browser that started
        // may never show the page.
        QVERIFY(shows(QStringLiteral("sheetAddress")));
        QVERIFY(shows(QStringLiteral("sheetAddressHint")));
        QCOMPARE(textOf(QStringLiteral("sheetAddressText")), manager().connectorUrl().toString(QUrl::FullyEncoded));
        picture(QStringLiteral("connector-browser"));
        click(QStringLiteral("sheetReopenButton"));
        QCOMPARE(fx().opened.size(), 2);
        QCOMPARE(fx().opened.at(1), fx().opened.first());

        // Not linked yet: the poll goes on; then the link lands.
        fx().clock.advance(3s);
        QTRY_COMPARE(manager().connectorPolls(), 1);
        QVERIFY(shows(QStringLiteral("connectorPage")));
        fx().routes().setConnected(QStringLiteral("google_calendar"), true);
        fx().clock.advance(3s);
        QTRY_VERIFY(shows(QStringLiteral("connectorSuccess")));
        QCOMPARE(textOf(QStringLiteral("countdownText")), QStringLiteral("Closing in 3…"));
        picture(QStringLiteral("connector-success"));

        QSignalSpy flowChanges(m_manager.get(), &IntegrationManager::connectorChanged);
        fx().clock.advance(1s);
        QCOMPARE(textOf(QStringLiteral("countdownText")), QStringLiteral("Closing in 2…"));
        fx().clock.advance(1s);
        QCOMPARE(textOf(QStringLiteral("countdownText")), QStringLiteral("Closing in 1…"));
        QVERIFY(manager().connectorProvider());
        QCOMPARE(flowChanges.size(), 0);
        fx().clock.advance(1s);
        QVERIFY(!manager().connectorProvider());
        QVERIFY(!m_view->rootObject()->isVisible());
        QCOMPARE(flowChanges.size(), 1);
        fx().clock.advance(5s);
        QCOMPARE(flowChanges.size(), 1);
    }

    // The close button during the countdown, and "Done", end the flow once;
    // the countdown then ends nothing more.
    void countdownEndsOnceWhenClosed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("close button") << QStringLiteral("sheetCloseButton");
        QTest::newRow("Done") << QStringLiteral("connectorDone");
    }
    void countdownEndsOnceWhenClosed()
    {
        QFETCH(QString, button);
        QVERIFY(show("PipedreamConnectSheet"));
        connectToSuccess();
        fx().clock.advance(1s);
        QSignalSpy flowChanges(m_manager.get(), &IntegrationManager::connectorChanged);
        click(button);
        QVERIFY(!manager().connectorProvider());
        QCOMPARE(flowChanges.size(), 1);
        fx().clock.advance(5s);
        QCOMPARE(flowChanges.size(), 1);
        QVERIFY(!m_view->rootObject()->isVisible());
    }

    // Failures show the manager's sentence as it stands; "Close" and the
    // close button in every state end the flow.
    void connectorFailsVerbatim()
    {
        QVERIFY(show("PipedreamConnectSheet"));
        fx().routes().setLinkErrorStatus(500);
        manager().startConnector(IntegrationProvider::Hubspot);
        QTRY_VERIFY(shows(QStringLiteral("connectorFailure")));
        QCOMPARE(textOf(QStringLiteral("failureText")), QStringLiteral("Failed to connect HubSpot."));
        QVERIFY(!manager().isConnecting(IntegrationProvider::Hubspot));
        picture(QStringLiteral("connector-failed"));
        click(QStringLiteral("connectorFailureClose"));
        QVERIFY(!manager().connectorProvider());

        fx().routes().setLinkErrorStatus(0);
        fx().routes().setInvalidLink(true);
        manager().startConnector(IntegrationProvider::OutlookCalendar);
        QTRY_COMPARE(textOf(QStringLiteral("failureText")), QStringLiteral("Invalid connect URL"));
        click(QStringLiteral("sheetCloseButton"));
        QVERIFY(!manager().connectorProvider());

        // Closed while waiting for the page: the late reply changes nothing.
        fx().routes().setInvalidLink(false);
        manager().startConnector(IntegrationProvider::Microsoft365);
        click(QStringLiteral("sheetCloseButton"));
        QVERIFY(!manager().connectorProvider());
        QTest::qWait(200);
        QVERIFY(!manager().connectorProvider());
        QCOMPARE(fx().opened.size(), 0);
    }

    // No browser took the page: the sheet says so over its address.
    void connectorPageUnopened()
    {
        QVERIFY(show("PipedreamConnectSheet"));
        manager().setPageOpener([](const QUrl &) { return false; });
        manager().startConnector(IntegrationProvider::GoogleCalendar);
        QTRY_VERIFY(shows(QStringLiteral("sheetAddress")));
        QVERIFY(textOf(QStringLiteral("sheetBody")).contains(QLatin1String("could not open your browser")));
        QVERIFY(!shows(QStringLiteral("sheetAddressHint")));
        QCOMPARE(textOf(QStringLiteral("sheetAddressText")), manager().connectorUrl().toString(QUrl::FullyEncoded));
        picture(QStringLiteral("connector-no-browser"));
        manager().setPageOpener([](const QUrl &) { return true; });
        click(QStringLiteral("sheetReopenButton"));
        QTRY_VERIFY(shows(QStringLiteral("sheetAddressHint")));
        QVERIFY(!textOf(QStringLiteral("sheetBody")).contains(QLatin1String("could not open your browser")));
        click(QStringLiteral("sheetCloseButton"));
    }

    // A redirect completes only the pending flow, by its state, once; one
    // without a code or with another state exchanges nothing.
    void oauthRedirects()
    {
        QVERIFY(show("OAuthFlowSheet"));
        QVERIFY(!m_view->rootObject()->isVisible());
        const QString state = startOAuth();
        QVERIFY(!state.isEmpty());
        QCOMPARE(fx().opened.size(), 1);
        QCOMPARE(textOf(QStringLiteral("oauthTitle")), QStringLiteral("Connect Salesforce"));
        QVERIFY(shows(QStringLiteral("oauthCover")));
        picture(QStringLiteral("oauth-loading"));
        fx().clock.advance(1500ms);
        QVERIFY(shows(QStringLiteral("oauthBrowser")));
        QCOMPARE(textOf(QStringLiteral("oauthBrowserTitle")), QStringLiteral("Finish in your browser"));
        picture(QStringLiteral("oauth-browser"));

        // Any page may hand in a code: without the flow's state nothing happens.
        deliver(redirect(QStringLiteral("code=theirs&state=forged")));
        deliver(redirect(QStringLiteral("code=theirs")));
        deliver(redirect(QStringLiteral("error=access_denied&state=forged")));
        QCOMPARE(fx().exchanges(), 0);
        QVERIFY(shows(QStringLiteral("oauthBrowser")));

        // The flow's own redirect with the provider's answer: the description,
        // in any order, decoded; else the error; else no code.
        deliver(redirect(
            QStringLiteral("error_description=The%20user%20said%20no&state=%1&error=access_denied").arg(state)));
        QVERIFY(shows(QStringLiteral("oauthProblem")));
        QCOMPARE(textOf(QStringLiteral("oauthProblemTitle")), QStringLiteral("Connection Failed"));
        QCOMPARE(textOf(QStringLiteral("oauthProblemText")), QStringLiteral("The user said no"));
        picture(QStringLiteral("oauth-error"));
        deliver(redirect(QStringLiteral("state=%1&error=access_denied&error_description").arg(state)));
        QCOMPARE(textOf(QStringLiteral("oauthProblemText")), QStringLiteral("access_denied"));
        for (const QString &query : {QStringLiteral("state=%1"), QStringLiteral("state=%1&error="),
                                     QStringLiteral("code=&state=%1"), QStringLiteral("code&state=%1")}) {
            deliver(redirect(query.arg(state)));
            QCOMPARE(textOf(QStringLiteral("oauthProblemText")), QStringLiteral("No authorization code in callback"));
        }
        QCOMPARE(fx().exchanges(), 0);

        // "Try Again" opens the same page; the flow still waits for it.
        click(QStringLiteral("oauthTryAgain"));
        QVERIFY(shows(QStringLiteral("oauthBrowser")));
        QCOMPARE(fx().opened.size(), 2);
        QCOMPARE(fx().opened.at(1), fx().opened.first());
        QCOMPARE(oauthPageRequests(), 1);

        // The first code of the flow's redirect, once; the sheet closes.
        const QString good = redirect(QStringLiteral("code=ours&code=second&state=%1").arg(state));
        deliver(good);
        QCOMPARE(fx().routes().tokenExchanges().size(), 1);
        QVERIFY(fx().routes().tokenExchanges().first()
                == (Json {{"integration_type", "salesforce"}, {"auth_code", "ours"}}));
        QTRY_VERIFY(!m_view->rootObject()->isVisible());
        QVERIFY(manager().statuses().value(IntegrationProvider::Salesforce).status
                == records::IntegrationConnectionStatus::Connected);
        deliver(good);
        QCOMPARE(fx().exchanges(), 1);
    }

    // A failed exchange keeps the sheet on its error with the manager's
    // text; "Try Again" then asks for a new page, since the code is used up.
    void oauthExchangeFailureStays()
    {
        QVERIFY(show("OAuthFlowSheet"));
        fx().routes().setTokenErrorStatus(500);
        const QString state = startOAuth();
        deliver(redirect(QStringLiteral("code=ours&state=%1").arg(state)));
        QCOMPARE(fx().exchanges(), 1);
        QVERIFY(m_view->rootObject()->isVisible());
        QVERIFY(shows(QStringLiteral("oauthProblem")));
        QVERIFY(textOf(QStringLiteral("oauthProblemText")).startsWith(QLatin1String("OAuth failed for Salesforce: ")));
        QCOMPARE(textOf(QStringLiteral("oauthProblemText")), *manager().error());
        picture(QStringLiteral("oauth-exchange-failed"));
        deliver(redirect(QStringLiteral("code=ours&state=%1").arg(state)));
        QCOMPARE(fx().exchanges(), 1);

        fx().routes().setTokenErrorStatus(0);
        click(QStringLiteral("oauthTryAgain"));
        QTRY_COMPARE(oauthPageRequests(), 2);
        QTRY_VERIFY(manager().pendingOAuth());
        QVERIFY(shows(QStringLiteral("oauthBrowser")) || shows(QStringLiteral("oauthCover")));
        const QString next = manager().pendingOAuth()->state;
        QVERIFY(next != state);
        deliver(redirect(QStringLiteral("code=again&state=%1").arg(next)));
        QCOMPARE(fx().exchanges(), 2);
        QTRY_VERIFY(!m_view->rootObject()->isVisible());
    }

    // A page that is not a secure web address is never opened: the sheet
    // says the connector is not available yet. The close button sends nothing.
    void oauthUnsafePageAndClose_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("http elsewhere") << QStringLiteral("http://login.example.com/authorize?state=s");
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("no address") << QStringLiteral("not a url");
    }
    void oauthUnsafePageAndClose()
    {
        QFETCH(QString, address);
        QVERIFY(show("OAuthFlowSheet"));
        fx().routes().setOAuthPageAddress(address);
        startOAuth();
        QVERIFY(fx().opened.isEmpty());
        QVERIFY(manager().oauthURL().isEmpty());
        QVERIFY(shows(QStringLiteral("oauthProblem")));
        QCOMPARE(textOf(QStringLiteral("oauthProblemTitle")), QStringLiteral("Not Available Yet"));
        QCOMPARE(textOf(QStringLiteral("oauthProblemText")), QStringLiteral("Salesforce integration is coming soon."));
        if (QTest::currentDataTag() == QLatin1String("script"))
            picture(QStringLiteral("oauth-not-available"));
        const qsizetype before = backendRequests();
        click(QStringLiteral("oauthClose"));
        QVERIFY(!manager().oauthProvider());
        QVERIFY(!m_view->rootObject()->isVisible());
        QTest::qWait(100);
        QCOMPARE(backendRequests(), before);
    }
};

QTEST_MAIN(TestConnectSheets)
#include "tst_connectsheets.moc"
