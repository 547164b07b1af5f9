// The settings page in the application's main window against the
// development backend: the account, the rows with their values and the way
// into each pane and back, the seller profile as it loads, is missing or
// fails, and the re-analysis with its way into onboarding, its failure and a
// sign-out while it runs. Pictures of the page's states go to
// build/screenshots/settings, each failing on a blank picture or a QML
// warning.

#include "dashboard/AppFixture.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "app/TrayIcon.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "dashboard/NavigationHistory.h"
#include "devserver/IntegrationRoutes.h"
#include "onboarding/AccountKeys.h"
#include "onboarding/Reboard.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace ph;
using namespace ph::app;
using ph::dashboard::DashboardTab;
using ph::test::AppFixture;
using ph::test::QmlWarnings;

namespace {

const QString kReboardKey = QStringLiteral("ph_reboard_company_url");

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;

    AppFixture &fixture() { return *m_fixture; }
    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }
    dashboard::AppShell *shell() const { return m_app->router()->shell(); }
    QQuickWindow *window() const { return m_app->mainWindow(); }
    // The page on screen (one going away may still be in the tree).
    QQuickItem *page() const { return visibleItem(QStringLiteral("dashboardSettings")); }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *shown = page();
        return shown ? test::findItem(shown, name) : nullptr;
    }
    QQuickItem *visibleItem(const QString &name) const { return test::findVisibleItem(window()->contentItem(), name); }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<%1 missing>").arg(name);
    }
    QQuickItem *row(const QString &subPage) const { return item(QStringLiteral("row:") + subPage); }
    QString rowValue(const QString &subPage) const
    {
        QQuickItem *rowItem = row(subPage);
        QQuickItem *value = rowItem ? test::findItem(rowItem, QStringLiteral("rowValue")) : nullptr;
        return value ? value->property("text").toString() : QString();
    }
    QObject *controller() const
    {
        QQuickItem *shown = page();
        return shown ? shown->findChild<QObject *>(QStringLiteral("settingsPage")) : nullptr;
    }
    bool loading() const { return controller() && controller()->property("isLoadingProfile").toBool(); }

    // Starts the application and opens the settings tab.
    bool start(Route route = Route::Main)
    {
        m_app = std::make_unique<Application>(Application::Options {}, &fixture().auth);
        if (!m_app->launch() || !m_app->start())
            return false;
        if (!QTest::qWaitFor([&] { return m_app->router()->route() == route && shell(); }, 10000))
            return false;
        shell()->select(DashboardTab::Settings);
        return QTest::qWaitFor([&] { return controller() && !loading(); }, 10000);
    }

    // Clicks the middle of `target` as a person would: on the page as laid
    // out (a page that appeared a moment ago may have its rows still piled
    // at the top, and the click would open a pane), scrolled into view.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        if (QQuickItem *scroller = item(QStringLiteral("settingsScroller")))
            test::scrollIntoView(scroller, target);
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        QTest::mouseClick(window(), Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }

    void picture(const QString &name)
    {
        QTest::qWait(350); // the page's entrance
        const QImage image = window()->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/settings");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    void leaveAndComeBack()
    {
        shell()->select(DashboardTab::Calls);
        QTRY_VERIFY(!visibleItem(QStringLiteral("dashboardSettings")));
        shell()->select(DashboardTab::Settings);
        QTRY_VERIFY(controller());
    }

    // The demo account, onboarded here and on the backend (whose status
    // routes answer as they stand, so a reset status is read back).
    void signInDemo()
    {
        fixture().setOnboardingComplete(true);
        QVERIFY(fixture().signIn());
    }

private slots:
    void init()
    {
        QmlWarnings::seen().clear();
        for (const QString &key :
             {kReboardKey, QStringLiteral("sellerProfileLastRefreshed"), QStringLiteral("meetingSyncEnabled"),
              QStringLiteral("ph_seller_company_url"), QStringLiteral("ph_seller_company_name"),
              QString::fromLatin1(onboarding::AccountKeys::kOwnerKey)})
            defaults().remove(key);
        m_fixture = std::make_unique<AppFixture>();
    }

    void cleanup()
    {
        m_app.reset();
        m_fixture.reset();
    }

    // Signed out: no account section and no request; the profile card says
    // there is none yet; the rows read their defaults.
    void withoutUserData()
    {
        QVERIFY(start(Route::SignedOut));
        QVERIFY(!item(QStringLiteral("accountSection"))->isVisible());
        QVERIFY(item(QStringLiteral("profileMissing"))->isVisible());
        QCOMPARE(textOf(QStringLiteral("profileMissingTitle")), QStringLiteral("No seller profile yet"));
        QCOMPARE(rowValue(QStringLiteral("integrations")), QStringLiteral("0 of 17 connected"));
        QCOMPARE(rowValue(QStringLiteral("widget")), QStringLiteral("Microphone and speaker"));
        QCOMPARE(rowValue(QStringLiteral("workmemory")), QStringLiteral("Off"));
        QCOMPARE(rowValue(QStringLiteral("orvo")), QStringLiteral("Auto-start, summaries, recordings"));
        QCOMPARE(rowValue(QStringLiteral("dictation")), QStringLiteral("Hotkey, vocabulary, and engine"));
        QCOMPARE(rowValue(QStringLiteral("sync")), QStringLiteral("Off"));
        // The sync row follows its setting while the page shows.
        defaults().set(QStringLiteral("meetingSyncEnabled"), true);
        QCOMPARE(rowValue(QStringLiteral("sync")), QStringLiteral("On"));
        defaults().remove(QStringLiteral("meetingSyncEnabled"));
        // The update section: the build's version, and "Check Now" asks the
        // development backend's release feed, greyed while the check runs.
        QVERIFY(textOf(QStringLiteral("versionText")).startsWith(QStringLiteral("Version ")));
        QVERIFY(!textOf(QStringLiteral("versionText")).endsWith(u'?'));
        const QPointer<QQuickItem> checkNow = item(QStringLiteral("checkNowButton"));
        QVERIFY(checkNow);
        QVERIFY(checkNow->property("enabled").toBool()); // a MouseArea's own flag
        QCOMPARE(checkNow->opacity(), 1.0);
        QVERIFY(!item(QStringLiteral("updateCaption")));
        const QString feed = QStringLiteral("/releases/linux.json");
        const qsizetype asked = fixture().server.requestsTo(feed).size();
        click(checkNow);
        QVERIFY(checkNow); // the click stayed on the page
        QCOMPARE(checkNow->opacity(), 0.5);
        QTRY_COMPARE(fixture().server.requestsTo(feed).size(), asked + 1);
        QTRY_VERIFY(checkNow->property("enabled").toBool());
        QCOMPARE(checkNow->opacity(), 1.0);
        // The result in the update window: the feed names a newer release.
        QTRY_VERIFY(m_app->trayIcon()->updateWindow());
        QCOMPARE(m_app->trayIcon()->updateWindow()->text(), QStringLiteral("Parleyhound 0.2.0 is available"));
        m_app->trayIcon()->updateWindow()->close();
        picture(QStringLiteral("signed-out"));
    }

    // An account whose claims hold an e-mail and no first name shows the
    // e-mail as its name too; three linked integrations read 3 of 17.
    void emailOnlyAndThreeIntegrations()
    {
        const QString email = QStringLiteral("only-mail@parleyhound.dev");
        fixture().backend.addAccount(email, QStringLiteral("pw"), QString(), true);
        fixture().backend.onboarding().setStatus(email, QStringLiteral("completed"));
        for (const char *type : {"google_calendar", "hubspot", "slack"})
            fixture().backend.integrations().setConnected(QString::fromLatin1(type), true);
        fixture().setOnboardingComplete(true);
        QVERIFY(fixture().signIn(email));
        QVERIFY(start());
        QVERIFY(item(QStringLiteral("identityRow"))->isVisible());
        QCOMPARE(textOf(QStringLiteral("displayName")), email);
        QCOMPARE(textOf(QStringLiteral("accountEmail")), email);
        QTRY_COMPARE(rowValue(QStringLiteral("integrations")), QStringLiteral("3 of 17 connected"));
        picture(QStringLiteral("email-only"));
    }

    // Each row opens its pane and records it once; Back returns to the page
    // with no pane open, Forward opens it again.
    void rowsOpenPanesAndBackReturns()
    {
        signInDemo();
        QVERIFY(start());
        const QList<QPair<QString, QString>> panes {
            {QStringLiteral("integrations"), QStringLiteral("integrationsPane")},
            {QStringLiteral("workmemory"), QStringLiteral("workMemoryPane")},
            {QStringLiteral("dictation"), QStringLiteral("dictationSettings")},
            {QStringLiteral("widget"), QStringLiteral("audioDevicesPane")},
            {QStringLiteral("sync"), QStringLiteral("syncPane")},
            {QStringLiteral("orvo"), QStringLiteral("orvoSettings")},
        };
        for (const auto &[subPage, shown] : panes) {
            click(row(subPage));
            QCOMPARE(shell()->dashState()->settingsPage(), subPage);
            QTRY_VERIFY2(visibleItem(shown), qPrintable(shown));
            const int entries = shell()->navHistory()->count();
            QCOMPARE(shell()->navHistory()->current()->subPage, std::optional<QString>(subPage));
            if (subPage != QLatin1String("orvo"))
                picture(QStringLiteral("pane-") + subPage);
            shell()->goBack();
            QCOMPARE(shell()->dashState()->settingsPage(), QString());
            QCOMPARE(shell()->dashState()->tab(), DashboardTab::Settings);
            QTRY_VERIFY(controller() && !loading());
            // The same pane again replaces the forward entry: it is there once.
            click(row(subPage));
            QCOMPARE(shell()->dashState()->settingsPage(), subPage);
            QCOMPARE(shell()->navHistory()->count(), entries);
            shell()->goBack();
            QTRY_VERIFY(controller() && !loading());
        }
        shell()->goForward();
        QCOMPARE(shell()->dashState()->settingsPage(), QStringLiteral("orvo"));
    }

    // A loaded profile: the hero in the account card, the content below, the
    // company kept for the rest of the application.
    void profileLoads()
    {
        signInDemo();
        QVERIFY(start());
        QTRY_VERIFY(item(QStringLiteral("profileHero"))->isVisible());
        QVERIFY(item(QStringLiteral("identityHairline"))->isVisible());
        QCOMPARE(textOf(QStringLiteral("companyName")), QStringLiteral("Acme Analytics"));
        QVERIFY(textOf(QStringLiteral("profileStatus")).startsWith(QStringLiteral("Profile ready · Updated ")));
        QTRY_VERIFY(visibleItem(QStringLiteral("profileContent")));
        QVERIFY(!item(QStringLiteral("profileMissing"))->isVisible());
        QCOMPARE(defaults().string(QStringLiteral("ph_seller_company_url")),
                 QStringLiteral("https://acme-analytics.example"));
        QCOMPARE(defaults().string(QStringLiteral("ph_seller_company_name")), QStringLiteral("Acme Analytics"));
        QVERIFY(defaults().doubleValue(QStringLiteral("sellerProfileLastRefreshed")) > 0);
        picture(QStringLiteral("profile"));
        test::scrollIntoView(visibleItem(QStringLiteral("settingsScroller")), item(QStringLiteral("buyersSection")));
        picture(QStringLiteral("profile-buyers"));
    }

    // Without a profile a 404 is no failure (onboarding has not built one
    // yet); other failures say so with their sentence and a retry.
    void profileFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("none yet") << 404 << "No seller profile yet"
                                  << "Complete onboarding to generate your seller profile.";
        QTest::newRow("server error") << 500 << "Couldn't load your seller profile"
                                      << "Our servers are having trouble. Please try again in a moment.";
    }
    void profileFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        signInDemo();
        if (status == 404)
            fixture().backend.onboarding().setReport(QString::fromLatin1(devserver::Backend::kDemoEmail),
                                                     nlohmann::json());
        else
            fixture().backend.onboarding().setReportErrorStatus(status);
        QVERIFY(start());
        QVERIFY(item(QStringLiteral("profileMissing"))->isVisible());
        QVERIFY(!item(QStringLiteral("profileHero"))->isVisible());
        QCOMPARE(textOf(QStringLiteral("profileMissingTitle")), title);
        QCOMPARE(textOf(QStringLiteral("profileMissingDetail")), detail);
        // Only a failure offers "Try again", which brings the profile once
        // the server answers.
        QCOMPARE(item(QStringLiteral("profileRetry"))->isVisible(), status != 404);
        picture(status == 404 ? QStringLiteral("profile-none") : QStringLiteral("profile-failed"));
        if (status == 404)
            return;
        fixture().backend.onboarding().setReportErrorStatus(0);
        click(item(QStringLiteral("profileRetry")));
        QTRY_VERIFY(item(QStringLiteral("profileHero"))->isVisible());
        QVERIFY(!item(QStringLiteral("profileMissing"))->isVisible());
    }

    // A reload keeps the profile shown: while it runs (the skeleton below,
    // the hero above), when the page is left meanwhile, and when it fails.
    void aShownProfileStays()
    {
        signInDemo();
        QVERIFY(start());
        QTRY_VERIFY(item(QStringLiteral("profileHero"))->isVisible());

        const auto report = fixture().backend.onboarding().holdReports();
        leaveAndComeBack();
        QTRY_VERIFY(loading());
        QVERIFY(item(QStringLiteral("profileHero"))->isVisible());
        QVERIFY(item(QStringLiteral("profileSkeleton"))->isVisible());
        picture(QStringLiteral("profile-reloading"));
        // Left while the reply is on its way; it comes while the page is away.
        shell()->select(DashboardTab::Calls);
        QTRY_VERIFY(!page());
        report->open();
        shell()->select(DashboardTab::Settings);
        QTRY_VERIFY(controller());
        QVERIFY(item(QStringLiteral("profileHero"))->isVisible());
        QTRY_VERIFY(!loading());
        QVERIFY(item(QStringLiteral("profileHero"))->isVisible());

        // The reload fails: the profile stays, no failure card.
        fixture().backend.onboarding().setReportErrorStatus(500);
        leaveAndComeBack();
        QTRY_VERIFY(!loading());
        QVERIFY(item(QStringLiteral("profileHero"))->isVisible());
        QTRY_VERIFY(visibleItem(QStringLiteral("profileContent")));
        QVERIFY(!item(QStringLiteral("profileMissing"))->isVisible());
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // "Redo analysis", confirmed: the backend's status is reset and the
    // window goes to onboarding's website step, filled with the website.
    void reanalysisOpensTheWebsiteStep()
    {
        signInDemo();
        QVERIFY(start());
        click(item(QStringLiteral("redoAnalysisButton")));
        QTRY_VERIFY(visibleItem(QStringLiteral("reboardConfirmAccept")));
        picture(QStringLiteral("reanalysis-confirm"));
        click(visibleItem(QStringLiteral("reboardConfirmAccept")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->route(), Route::Onboarding, 10000);
        QCOMPARE(fixture().backend.onboarding().status(QString::fromLatin1(devserver::Backend::kDemoEmail)),
                 QStringLiteral("not_started"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("websiteField")), 10000);
        QCOMPARE(visibleItem(QStringLiteral("websiteField"))->property("text").toString(),
                 QStringLiteral("acme-analytics.example"));
        QVERIFY(!defaults().contains(kReboardKey)); // the step took it
    }

    // A refused status change shows its sentence and takes the kept website
    // back to what it was; the window stays on the page.
    void aFailedReanalysisRestoresTheWebsite_data()
    {
        QTest::addColumn<QString>("before"); // empty: absent
        QTest::newRow("absent before") << QString();
        QTest::newRow("set before") << QStringLiteral("https://older.example");
    }
    void aFailedReanalysisRestoresTheWebsite()
    {
        QFETCH(QString, before);
        signInDemo();
        fixture().backend.onboarding().setStatusWriteErrorStatus(500);
        QVERIFY(start());
        QTRY_VERIFY(item(QStringLiteral("profileHero"))->isVisible());
        if (!before.isEmpty())
            defaults().set(kReboardKey, before);
        click(item(QStringLiteral("redoAnalysisButton")));
        QTRY_VERIFY(visibleItem(QStringLiteral("reboardConfirmAccept")));
        click(visibleItem(QStringLiteral("reboardConfirmAccept")));
        QTRY_VERIFY(item(QStringLiteral("regenerateError"))->isVisible());
        QCOMPARE(textOf(QStringLiteral("regenerateError")),
                 QStringLiteral("Our servers are having trouble. Please try again in a moment."));
        QVERIFY(item(QStringLiteral("redoAnalysisButton"))->isVisible());
        if (before.isEmpty())
            QVERIFY(!defaults().contains(kReboardKey));
        else
            QCOMPARE(defaults().string(kReboardKey), before);
        QCOMPARE(m_app->router()->route(), Route::Main);
        QVERIFY(fixture().auth.isOnboardingComplete());
        if (before.isEmpty())
            picture(QStringLiteral("reanalysis-failed"));
    }

    // Signed out while the status change is on its way, and another account
    // signed in: the reply no longer sends anyone to onboarding.
    void signOutWhileReanalysisRuns()
    {
        signInDemo();
        const auto reply = fixture().backend.onboarding().holdStatusWrites();
        QVERIFY(start());
        QTRY_VERIFY(item(QStringLiteral("profileHero"))->isVisible());
        click(item(QStringLiteral("redoAnalysisButton")));
        QTRY_VERIFY(visibleItem(QStringLiteral("reboardConfirmAccept")));
        click(visibleItem(QStringLiteral("reboardConfirmAccept")));
        QTRY_VERIFY(item(QStringLiteral("startingText"))->isVisible());
        QCOMPARE(textOf(QStringLiteral("profileStatus")), QStringLiteral("Opening analysis…"));

        fixture().auth.logout();
        QTRY_COMPARE(m_app->router()->route(), Route::SignedOut);
        const QString other = QStringLiteral("next@parleyhound.dev");
        fixture().backend.addAccount(other, QStringLiteral("pw"), QStringLiteral("Noor"), true);
        fixture().backend.onboarding().setStatus(other, QStringLiteral("completed"));
        QVERIFY(fixture().signIn(other));
        fixture().auth.markOnboardingComplete(); // an account onboarded before
        QTRY_COMPARE(m_app->router()->route(), Route::Main);
        QVERIFY(fixture().auth.isOnboardingComplete());
        // The reply arrives: the next account stays where it is.
        QVERIFY(onboarding::Reboard::instance().isRunning());
        reply->open();
        QTRY_VERIFY(!onboarding::Reboard::instance().isRunning());
        QVERIFY(fixture().auth.isOnboardingComplete());
        QCOMPARE(m_app->router()->route(), Route::Main);
    }
};

PH_OWN_FOLDERS_TEST_MAIN_IN(TestSettingsPage, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_settingspage.moc"
