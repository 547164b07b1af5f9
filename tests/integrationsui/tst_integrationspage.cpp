// Settings → Integrations in the application's main window against the
// development backend: the header's count and the summary before and after
// the statuses, coming-soon cards, a connected Salesforce, a connection made
// through the shell's connector sheet with a stand-in browser (spinner and
// locked switch while it runs), a removal the user confirms; and the OAuth sheet reached by
// the developer route, its redirects delivered by a second start of the real
// binary. Pictures go to build/screenshots/integrations, each failing on a
// blank picture or a QML warning.

#include "dashboard/AppFixture.h"
#include "onboarding/Browser.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "core/APIError.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "devserver/IntegrationRoutes.h"
#include "integrations/IntegrationManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::app;
using ph::dashboard::DashboardTab;
using ph::test::AppFixture;
using ph::test::QmlWarnings;

class TestIntegrationsPage : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;
    test::Browser m_browser;
    QTemporaryDir m_runtime;

    AppFixture &fixture() { return *m_fixture; }
    devserver::IntegrationRoutes &routes() { return fixture().backend.integrations(); }
    dashboard::AppShell *shell() const { return m_app->router()->shell(); }
    QQuickWindow *window() const { return m_app->mainWindow(); }
    QQuickItem *visibleItem(const QString &name) const { return test::findVisibleItem(window()->contentItem(), name); }
    QQuickItem *pane() const { return visibleItem(QStringLiteral("integrationsPane")); }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *shown = pane();
        return shown ? test::findItem(shown, name) : nullptr;
    }
    QString textOf(QQuickItem *in, const QString &name) const
    {
        QQuickItem *found = in ? test::findItem(in, name) : nullptr;
        return found ? found->property("text").toString() : QStringLiteral("<%1 missing>").arg(name);
    }
    QQuickItem *card(const QString &provider) const { return item(QStringLiteral("card_") + provider); }
    QString pillOf(const QString &provider) const { return textOf(card(provider), QStringLiteral("pillLabel")); }
    QString subtitle() const
    {
        QQuickItem *header = item(QStringLiteral("integrationsHeader"));
        return header ? header->property("subtitle").toString() : QString();
    }
    QStringList summaries() const
    {
        QStringList texts;
        for (int i = 0; i < 6; ++i)
            texts.append(textOf(item(QStringLiteral("summary_%1").arg(i)), QStringLiteral("summaryText")));
        return texts;
    }
    bool shown(QQuickItem *in, const QString &name) const
    {
        QQuickItem *found = in ? test::findItem(in, name) : nullptr;
        return found && found->isVisible();
    }

    // Starts the application, signed in and onboarded, and opens the pane.
    bool start(const QString &socket = {})
    {
        fixture().setOnboardingStatus("completed");
        fixture().setOnboardingComplete(true);
        if (!fixture().signIn())
            return false;
        Application::Options options;
        options.instanceSocket = socket;
        m_app = std::make_unique<Application>(options, &fixture().auth);
        if (!m_app->launch() || !m_app->start())
            return false;
        if (!QTest::qWaitFor([&] { return m_app->router()->route() == Route::Main && shell(); }, 10000))
            return false;
        shell()->select(DashboardTab::Settings);
        shell()->dashState()->setSettingsPage(QStringLiteral("integrations"));
        return QTest::qWaitFor([&] { return pane() != nullptr; }, 10000);
    }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        if (QQuickItem *scroller = item(QStringLiteral("integrationsScroller")))
            test::scrollIntoView(scroller, target);
        QTest::mouseClick(window(), Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }

    void picture(const QString &name)
    {
        QTest::qWait(350);
        const QImage image = window()->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/integrations");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // A second start of the real binary with `url`: it hands the link to
    // the running application through the single-instance socket.
    void secondStart(const QString &url)
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(PH_APP_BINARY), {url});
        // The running copy is this process: it must go on answering (its
        // greeting, then the link) while the second start waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 15000);
        QCOMPARE(second.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    void init()
    {
        QmlWarnings::seen().clear();
        m_browser.visited.clear();
        m_fixture = std::make_unique<AppFixture>();
    }
    void cleanup()
    {
        m_app.reset();
        m_fixture.reset();
    }

    // Statuses that do not load: 0 of 17, every category at 0, the five
    // connectable cards not connected, the twelve others coming soon, and
    // the failure told above them with its retry.
    void beforeAnyStatus()
    {
        routes().setStatusErrorStatus(500);
        QVERIFY(start());
        QCOMPARE(subtitle(), QStringLiteral("0 of 17 connected"));
        QCOMPARE(summaries(),
                 (QStringList {QStringLiteral("Calendars: 0/2"), QStringLiteral("CRM: 0/3"),
                               QStringLiteral("Communication: 0/4"), QStringLiteral("Sales Engagement: 0/3"),
                               QStringLiteral("Data & Enrichment: 0/2"), QStringLiteral("Productivity: 0/3")}));
        for (const char *id : {"googleCalendar", "outlookCalendar", "hubspot", "googleWorkspace", "microsoft365"}) {
            QCOMPARE(pillOf(QString::fromLatin1(id)), QStringLiteral("Not connected"));
            QVERIFY(shown(card(QString::fromLatin1(id)), QStringLiteral("switch_") + QString::fromLatin1(id)));
        }
        for (const char *id : {"salesforce", "zoom", "slack", "apollo"}) {
            QCOMPARE(pillOf(QString::fromLatin1(id)), QStringLiteral("Coming Soon"));
            QVERIFY(shown(card(QString::fromLatin1(id)), QStringLiteral("comingSoonDim")));
            QVERIFY(!shown(card(QString::fromLatin1(id)), QStringLiteral("switch_") + QString::fromLatin1(id)));
        }
        // The failure is told above the cards, never taken for "nothing
        // connected"; "Try again" asks again and the told failure goes once
        // the statuses come.
        QTRY_VERIFY(shown(pane(), QStringLiteral("integrationsLoadFailure")));
        QCOMPARE(textOf(item(QStringLiteral("integrationsLoadFailure")), QStringLiteral("loadFailureMessage")),
                 APIError::httpError(500, {}).description());
        picture(QStringLiteral("grid-empty"));
        routes().setStatusErrorStatus(0);
        routes().setConnected(QStringLiteral("salesforce"), true);
        click(test::findItem(item(QStringLiteral("integrationsLoadFailure")), QStringLiteral("loadFailureRetry")));
        QTRY_VERIFY(!shown(pane(), QStringLiteral("integrationsLoadFailure")));
        QTRY_COMPARE(subtitle(), QStringLiteral("1 of 17 connected"));
        // Back to the settings page.
        click(item(QStringLiteral("backToSettings")));
        QTRY_COMPARE(shell()->dashState()->settingsPage(), QString());
    }

    // A connected Salesforce counts and glows yet stays coming soon; a
    // calendar connects through the shell's sheet with the browser, then is
    // removed again.
    void connectAndDisconnect()
    {
        routes().setConnected(QStringLiteral("salesforce"), true);
        QVERIFY(start());
        QTRY_COMPARE(subtitle(), QStringLiteral("1 of 17 connected"));
        QCOMPARE(summaries().at(1), QStringLiteral("CRM: 1/3"));
        QCOMPARE(pillOf(QStringLiteral("salesforce")), QStringLiteral("Coming Soon"));
        QCOMPARE(card(QStringLiteral("salesforce"))->property("connected").toBool(), true);
        picture(QStringLiteral("grid"));

        QQuickItem *toggle
            = test::findItem(card(QStringLiteral("googleCalendar")), QStringLiteral("switch_googleCalendar"));
        click(toggle);
        QTRY_VERIFY(visibleItem(QStringLiteral("connectorSheet")));
        QVERIFY(shown(card(QStringLiteral("googleCalendar")), QStringLiteral("cardSpinner")));
        QVERIFY(!toggle->property("enabled").toBool()); // a MouseArea's own flag
        QTRY_COMPARE_WITH_TIMEOUT(m_browser.visited.size(), 1, 10000);
        QCOMPARE(m_browser.visited.first().path(), QStringLiteral("/connect/google_calendar"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("connectorSuccess")), 15000);
        picture(QStringLiteral("shell-connector-success"));
        // The countdown closes the sheet.
        QTRY_VERIFY_WITH_TIMEOUT(!visibleItem(QStringLiteral("connectorSheet")), 10000);
        QTRY_COMPARE(pillOf(QStringLiteral("googleCalendar")), QStringLiteral("Connected"));
        QCOMPARE(subtitle(), QStringLiteral("2 of 17 connected"));
        QCOMPARE(summaries().at(0), QStringLiteral("Calendars: 1/2"));
        QVERIFY(toggle->property("enabled").toBool());
        picture(QStringLiteral("grid-connected"));

        // Removing it asks first: Cancel keeps it, Disconnect removes it.
        const auto answer = [&](const QString &button) {
            QTRY_VERIFY(visibleItem(button));
            QQuickItem *shown = visibleItem(button);
            QTest::mouseClick(window(), Qt::LeftButton, {},
                              shown->mapToScene(shown->boundingRect().center()).toPoint());
        };
        click(toggle);
        QTRY_VERIFY(visibleItem(QStringLiteral("disconnectAlertAccept")));
        QObject *alert = pane()->findChild<QObject *>(QStringLiteral("disconnectAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->property("title").toString(), QStringLiteral("Disconnect Google Calendar?"));
        picture(QStringLiteral("disconnect-confirm"));
        answer(QStringLiteral("disconnectAlertReject"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("disconnectAlertAccept")));
        QTest::qWait(300);
        QCOMPARE(routes().removals(), QStringList());
        QCOMPARE(pillOf(QStringLiteral("googleCalendar")), QStringLiteral("Connected"));
        click(toggle);
        answer(QStringLiteral("disconnectAlertAccept"));
        QTRY_COMPARE(routes().removals(), QStringList {QStringLiteral("google_calendar")});
        QTRY_COMPARE(pillOf(QStringLiteral("googleCalendar")), QStringLiteral("Not connected"));
        QTRY_COMPARE(subtitle(), QStringLiteral("1 of 17 connected"));
    }

    // The OAuth sheet through the developer route; redirects come back as
    // the desktop hands them over: a second start of the binary. Only the
    // flow's own state links, once; the provider's refusal shows its text.
    void oauthThroughASecondStart()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("PH_OAUTH_PROVIDER", "salesforce");
        const bool started = start(m_runtime.filePath(QStringLiteral("parleyhound.socket")));
        qunsetenv("PH_OAUTH_PROVIDER");
        QVERIFY(started);
        QTRY_VERIFY(visibleItem(QStringLiteral("oauthSheet")));
        QTRY_COMPARE(m_browser.visited.size(), 1);
        QCOMPARE(m_browser.visited.first().path(), QStringLiteral("/oauth/authorize"));
        const QString state = routes().lastOAuthState();
        QVERIFY(!state.isEmpty());
        const auto exchanges = [&] {
            return routes().tokenExchanges().size();
        };

        secondStart(QStringLiteral("parleyhound://oauth/callback?code=theirs&state=forged"));
        secondStart(QStringLiteral("parleyhound://oauth/callback?code=theirs"));
        QTest::qWait(300);
        QCOMPARE(exchanges(), 0);

        secondStart(
            QStringLiteral(
                "parleyhound://oauth/callback?error_description=Access%20was%20denied&error=access_denied&state=")
            + state);
        QQuickItem *sheet = visibleItem(QStringLiteral("oauthSheet"));
        QTRY_VERIFY(shown(sheet, QStringLiteral("oauthProblem")));
        QCOMPARE(textOf(sheet, QStringLiteral("oauthProblemText")), QStringLiteral("Access was denied"));
        picture(QStringLiteral("oauth-refused"));
        QCOMPARE(exchanges(), 0);

        const QString good = QStringLiteral("parleyhound://oauth/callback?code=ours&state=") + state;
        secondStart(good);
        QTRY_COMPARE(exchanges(), 1);
        QTRY_VERIFY(!visibleItem(QStringLiteral("oauthSheet")));
        QTRY_COMPARE(pillOf(QStringLiteral("salesforce")), QStringLiteral("Coming Soon"));
        QTRY_COMPARE(subtitle(), QStringLiteral("1 of 17 connected"));
        secondStart(good);
        QTest::qWait(300);
        QCOMPARE(exchanges(), 1);
    }
};

PH_OWN_FOLDERS_TEST_MAIN(TestIntegrationsPage)
#include "tst_integrationspage.moc"
