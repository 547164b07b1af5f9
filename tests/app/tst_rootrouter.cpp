/*
 * Checks which screen the router shows for each state of the session, and what it asks of meeting
 * monitoring along the way. The pure decision is tested first as a table of flags; the later tests
 * reach the same routes through a fixture holding a development backend and an auth object. Most
 * of them build the router, let the fixture restore the session, and then read the route, the
 * shell or the gate. The main route has a second stage, in which the gate asks the backend for the
 * onboarding status before the dashboard's shell exists. Monitoring is replaced by counters, so a
 * start or stop at the wrong moment shows up as a wrong number.
 */
#include "dashboard/AppFixture.h"

#include "app/MainAppGate.h"
#include "app/RootRouter.h"
#include "core/APIError.h"
#include "dashboard/AppShell.h"
#include "devserver/DevServer.h"
#include "shell/AppEvents.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph::app;
using namespace ph::dashboard;
using namespace ph::shell;
using ph::test::AppFixture;

// Makes Reply known to the meta-type system, so that a test table can carry it as a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(ph::devserver::Reply)

namespace {

// Counts what the router and the main view ask of meeting monitoring.
struct MonitoringLog
{
    int starts = 0;
    int stops = 0;
    int readiness = 0;

    // The returned hooks capture this object by address, so the log has to outlive the router that
    // holds them. Each test declares the log before the router, which is therefore destroyed
    // first.
    MonitoringHooks hooks()
    {
        MonitoringHooks hooks;
        hooks.startMonitoring = [this](const ph::NetworkClient &, bool) {
            ++starts;
        };
        hooks.stopMonitoring = [this] {
            ++stops;
        };
        hooks.updateWidgetReadiness = [this](bool, bool) {
            ++readiness;
        };
        return hooks;
    }
};

} // namespace

class TestRootRouter : public QObject
{
    Q_OBJECT

private slots:
    void routeTable_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("resetToken");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<int>("route");
        // With every later condition met, an unfinished restore still decides the route.
        QTest::newRow("restoring") << true << false << true << true << true << int(Route::Restoring);
        QTest::newRow("reset link while restoring") << true << true << false << false << false << int(Route::Restoring);
        QTest::newRow("reset link wins over a session")
            << false << true << true << true << true << int(Route::PasswordReset);
        // Verified and onboarded are true here to show that neither counts without a session.
        QTest::newRow("signed out") << false << false << false << true << true << int(Route::SignedOut);
        // Both steps are outstanding in this row, so it fixes their order: verification is asked
        // for first.
        QTest::newRow("verification before onboarding")
            << false << false << true << false << true << int(Route::EmailVerification);
        QTest::newRow("onboarding") << false << false << true << true << false << int(Route::Onboarding);
        QTest::newRow("main") << false << false << true << true << true << int(Route::Main);
    }

    void routeTable()
    {
        QFETCH(bool, restoring);
        QFETCH(bool, resetToken);
        QFETCH(bool, authenticated);
        QFETCH(bool, verified);
        QFETCH(bool, onboarded);
        QFETCH(int, route);
        // The flags go in by position, in the order of the columns. The reset row, for example,
        // passes {false, true, true, true, true} and expects PasswordReset.
        QCOMPARE(int(routeFor({restoring, resetToken, authenticated, verified, onboarded})), route);
    }

    // The same decisions reached through a real session restored against the
    // development backend.
    void routesOfARestoredSession_data()
    {
        QTest::addColumn<QString>("account"); // empty: nobody signed in
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<int>("route");
        QTest::newRow("signed out") << "" << false << int(Route::SignedOut);
        QTest::newRow("e-mail not verified") << AppFixture::kUnverifiedEmail << true << int(Route::EmailVerification);
        QTest::newRow("onboarding not completed")
            << ph::devserver::Backend::kDemoEmail << false << int(Route::Onboarding);
        QTest::newRow("completed") << ph::devserver::Backend::kDemoEmail << true << int(Route::Main);
    }

    void routesOfARestoredSession()
    {
        QFETCH(QString, account);
        QFETCH(bool, onboarded);
        QFETCH(int, route);
        AppFixture fixture;
        if (!account.isEmpty())
            QVERIFY(fixture.signIn(account));
        // Stored before the restore, which is where the flag is picked up; a plain sign-in ignores
        // it, as signInSheetAndSignOut shows.
        fixture.setOnboardingComplete(onboarded);
        MonitoringLog monitoring;
        RootRouter router(fixture.auth, monitoring.hooks());
        QCOMPARE(router.route(), Route::Restoring);
        QVERIFY(fixture.restore());
        QCOMPARE(int(router.route()), route);
        // Restoring a completed session yields a gate but no shell yet, because the status check
        // has not run. Signed out is the reverse: a shell at once and no gate.
        QCOMPARE(router.shell() != nullptr, route == int(Route::SignedOut));
        QCOMPARE(router.mainGate() != nullptr, route == int(Route::Main));
        // Readiness is reported once along with the signed-out shell. The main route stays at 0
        // here and reaches 1 only after the gate has opened the dashboard.
        QCOMPARE(monitoring.readiness, route == int(Route::SignedOut) ? 1 : 0);
        QCOMPARE(monitoring.stops, 0); // first values are not changes
        if (route == int(Route::EmailVerification))
            QCOMPARE(router.verificationEmail(), QString::fromLatin1(AppFixture::kUnverifiedEmail));
    }

    void mainViewChecksOnboardingWithTheBackend_data()
    {
        QTest::addColumn<QByteArray>("status"); // empty: the reply below
        QTest::addColumn<ph::devserver::Reply>("reply");
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<QString>("failure"); // the sentence logged when the check fails
        const ph::devserver::Reply none;
        const QString unreadable = ph::APIError::decodingError({}).description();
        QTest::newRow("completed") << QByteArray("completed") << none << true << QString();
        // This row and the next two are near misses: the status must match "completed" exactly,
        // with no trimming or case folding, or the user goes back to onboarding.
        QTest::newRow("complete without the d") << QByteArray("complete") << none << false << QString();
        QTest::newRow("capital C") << QByteArray("Completed") << none << false << QString();
        QTest::newRow("trailing space") << QByteArray("completed ") << none << false << QString();
        // From here on the check itself fails, which is different from a negative answer: the
        // locally stored flag, set to true by the test, keeps the dashboard open.
        QTest::newRow("backend unreachable") << QByteArray() << ph::devserver::Reply::empty(503) << true
                                             << ph::APIError::httpError(503, {}).description();
        QTest::newRow("status not a string")
            << QByteArray() << ph::devserver::Reply::json(200, R"({"status": 3})") << true << unreadable;
        QTest::newRow("not JSON") << QByteArray() << ph::devserver::Reply::json(200, "<html>") << true << unreadable;
    }

    void mainViewChecksOnboardingWithTheBackend()
    {
        QFETCH(QByteArray, status);
        QFETCH(ph::devserver::Reply, reply);
        QFETCH(bool, dashboard);
        QFETCH(QString, failure);
        AppFixture fixture;
        QVERIFY(fixture.signIn());
        fixture.setOnboardingComplete(true);
        if (status.isEmpty())
            fixture.server.route("GET", QStringLiteral("/api/onboarding/status/"), reply);
        else
            fixture.setOnboardingStatus(status);
        // Must be registered before the check runs. It also works as an assertion, since Qt Test
        // fails a test whose expected message never arrives.
        if (!failure.isEmpty())
            QTest::ignoreMessage(
                QtWarningMsg,
                qUtf8Printable(QStringLiteral("Onboarding status check failed — trusting local cache: ") + failure));
        MonitoringLog monitoring;
        RootRouter router(fixture.auth, monitoring.hooks());
        QVERIFY(fixture.restore());
        QCOMPARE(router.route(), Route::Main);

        MainAppGate *gate = router.mainGate();
        // Attached before verify() so that no emission can be missed.
        QSignalSpy verified(gate, &MainAppGate::verified);
        gate->verify();
        QVERIFY(verified.wait(10000));
        QCOMPARE(verified.first().first().toBool(), dashboard);
        if (dashboard) {
            QCOMPARE(router.route(), Route::Main);
            QVERIFY(!gate->verifyingOnboarding());
            QVERIFY(router.shell());
            QCOMPARE(monitoring.starts, 1);
            QCOMPARE(monitoring.readiness, 1);
        } else {
            QCOMPARE(router.route(), Route::Onboarding);
            // A negative answer also clears the local flag, so the cache no longer claims
            // completion.
            QVERIFY(!fixture.auth.isOnboardingComplete());
            QCOMPARE(monitoring.starts, 0);
            QCOMPARE(monitoring.stops, 1);
        }
        // One verify() makes one request, even when the reply is a 503 or unreadable.
        QCOMPARE(fixture.server.requestsTo(QStringLiteral("/api/onboarding/status/")).size(), 1);
    }

    void aRefusedRefreshStartsNoMonitoring()
    {
        // The backend's own status route, which checks the bearer token.
        AppFixture fixture;
        QVERIFY(fixture.signIn());
        fixture.setOnboardingComplete(true);
        MonitoringLog monitoring;
        RootRouter router(fixture.auth, monitoring.hooks());
        QVERIFY(fixture.restore());
        QCOMPARE(router.route(), Route::Main);

        // The access token is refused and so is the refresh: the session ends
        // while the status check runs.
        fixture.backend.expireAccessTokens();
        fixture.backend.setRefreshStatus(401);
        // The gate may be deleted when the route leaves Main, so it is held by a guarded pointer
        // that turns null instead of dangling.
        QPointer<MainAppGate> gate = router.mainGate();
        QSignalSpy verified(gate, &MainAppGate::verified);
        gate->verify();
        QVERIFY(QTest::qWaitFor([&] { return router.route() == Route::SignedOut; }, 10000));
        QVERIFY(fixture.auth.isSessionExpired());
        // The check ends without opening the dashboard, or goes with its route.
        QVERIFY(QTest::qWaitFor([&] { return !gate || !verified.isEmpty(); }, 10000));
        // Either no result was emitted or the result was false; both keep the dashboard closed.
        QVERIFY(verified.isEmpty() || !verified.first().first().toBool());
        QCOMPARE(monitoring.starts, 0);
        // A lower bound, unlike the exact counts elsewhere: one stop is required and further ones
        // are accepted.
        QVERIFY(monitoring.stops >= 1);
    }

    void signInSheetAndSignOut()
    {
        AppFixture fixture;
        // Restored before the router exists, so the router starts at SignedOut without passing
        // through Restoring.
        QVERIFY(fixture.restore());
        MonitoringLog monitoring;
        RootRouter router(fixture.auth, monitoring.hooks());
        QCOMPARE(router.route(), Route::SignedOut);

        // The signed-out shell's identity row asks for the sign-in sheet.
        QCOMPARE(router.shell()->identityName(), QStringLiteral("Not signed in"));
        router.shell()->identityAction();
        QVERIFY(router.showingAuth());

        // Signing in closes the sheet; the route moves on.
        fixture.setOnboardingComplete(true);
        QVERIFY(fixture.signIn());
        QVERIFY(!router.showingAuth());
        QCOMPARE(router.route(), Route::Onboarding); // sign-in does not read the stored flag

        // Asking for the sheet while signed in does nothing.
        AppEvents::instance().post(AppEvents::openSignIn);
        QVERIFY(!router.showingAuth());

        fixture.auth.logout();
        QCOMPARE(router.route(), Route::SignedOut);
        // The total for the whole test: moving from signed out to onboarding added no stop, and
        // the logout added one.
        QCOMPARE(monitoring.stops, 1);
    }

    void resetLinkShowsTheResetFlow()
    {
        AppFixture fixture;
        QVERIFY(fixture.signInCompleted());
        MonitoringLog monitoring;
        RootRouter router(fixture.auth, monitoring.hooks());
        fixture.auth.setDeepLinkResetToken(QStringLiteral("t"));
        // The token is already set, but the restore has not finished and takes precedence.
        QCOMPARE(router.route(), Route::Restoring);
        QVERIFY(fixture.restore());
        QCOMPARE(router.route(), Route::PasswordReset);
        // An empty token ends the reset flow, and the route falls back to what the restored
        // session calls for.
        fixture.auth.setDeepLinkResetToken({});
        QCOMPARE(router.route(), Route::Main);
    }
};

QTEST_MAIN(TestRootRouter)
#include "tst_rootrouter.moc"
