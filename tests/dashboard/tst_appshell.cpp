/*
 * Drives an AppShell against a local development server and checks the tab, selection, history and
 * identity it arrives at. A test that needs a shell builds an AppFixture first and passes the
 * address of its AuthManager, so the shell is destroyed before the session it points to. Calls on
 * the shell are then read back through dashState(), navHistory() and the identity getters. The
 * telemetry queue, the app events and the standard user defaults belong to the process, not the
 * fixture, so tests that use them have to allow for or undo what is left there.
 */
#include "dashboard/AppFixture.h"

#include "core/CompanyDomain.h"
#include "core/TelemetryClient.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "dashboard/NavigationHistory.h"
#include "platform/UserDefaults.h"
#include "shell/AppEvents.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace ph::dashboard;
using namespace ph::shell;
using ph::test::AppFixture;

class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    // The open tab and the tab recorded in history are separate columns because a starting call
    // splits them: with Accounts and call 7 the shell shows Calls while its one history entry says
    // Accounts.
    void landing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("initialTab"); // -1: none
        QTest::addColumn<qint64>("initialCall"); // 0: none
        QTest::addColumn<qint64>("initialBrief"); // 0: none
        QTest::addColumn<QString>("subPage");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("historyTab");
        QTest::newRow("signed in lands on ask")
            << true << -1 << 0ll << 0ll << "" << int(DashboardTab::Ask) << int(DashboardTab::Ask);
        QTest::newRow("signed out lands on calls")
            << false << -1 << 0ll << 0ll << "" << int(DashboardTab::Calls) << int(DashboardTab::Calls);
        QTest::newRow("a starting call moves to calls") << false << int(DashboardTab::Accounts) << 7ll << 0ll << ""
                                                        << int(DashboardTab::Calls) << int(DashboardTab::Accounts);
        // Unlike a starting call, a starting brief is shown over whichever tab was asked for, so
        // Knowledge stays open.
        QTest::newRow("a brief keeps the tab") << false << int(DashboardTab::Knowledge) << 0ll << 9ll << ""
                                               << int(DashboardTab::Knowledge) << int(DashboardTab::Knowledge);
        QTest::newRow("a sub-page") << false << int(DashboardTab::Settings) << 0ll << 0ll << "orvo"
                                    << int(DashboardTab::Settings) << int(DashboardTab::Settings);
    }

    void landing()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, initialTab);
        QFETCH(qint64, initialCall);
        QFETCH(qint64, initialBrief);
        QFETCH(QString, subPage);
        QFETCH(int, tab);
        QFETCH(int, historyTab);
        AppFixture fixture;
        AppShell::Start start;
        // Only values a row really gives are assigned, so the others keep the defaults of Start.
        // The tab uses -1 for none, which leaves 0 free to be cast to a tab.
        if (initialTab >= 0)
            start.initialTab = DashboardTab(initialTab);
        if (initialCall)
            start.initialCallId = initialCall;
        if (initialBrief)
            start.initialBriefCallId = initialBrief;
        if (!subPage.isEmpty())
            start.initialSubPage = subPage;
        // The flag alone makes the shell signed in here: the fixture stores no session, even for
        // the row that passes true.
        AppShell shell(signedIn, &fixture.auth, {}, start);
        shell.appeared();
        DashboardState &state = *shell.dashState();
        QCOMPARE(int(state.tab()), tab);
        QCOMPARE(shell.navHistory()->count(), 1);
        QCOMPARE(int(shell.navHistory()->current()->tab), historyTab);
        // An absent id reads as 0, the table's value for none, so rows without a call or brief
        // also prove that nothing was selected.
        QCOMPARE(state.selectedCallId().value_or(0), initialCall);
        QCOMPARE(state.selectedBriefCallId().value_or(0), initialBrief);
        QCOMPARE(state.settingsPage(), subPage);

        // Shown again: the landing tab is not applied twice, the start values are.
        state.setTab(DashboardTab::Accounts);
        // Clearing the call lets the second appeared() show its effect: the row with call 7 goes
        // back to Calls, while the others stay on Accounts. Setting the tab on the state directly
        // adds no history entry, so the count is still 1.
        state.setSelectedCallId(std::nullopt);
        shell.appeared();
        QCOMPARE(shell.navHistory()->count(), 1);
        QCOMPARE(state.tab(), initialCall ? DashboardTab::Calls : DashboardTab::Accounts);
        if (!signedIn)
            QVERIFY(fixture.server.requestsTo(QStringLiteral("/api/calls/")).isEmpty());
    }

    void selectingATab()
    {
        AppFixture fixture;
        // Signed out and without start values, the shell lands on Calls, which makes the first
        // select() below a repeat of the open tab.
        AppShell shell(false, &fixture.auth, {});
        shell.appeared();
        DashboardState &state = *shell.dashState();
        state.setSelectedCallId(4);
        state.setSelectedBriefCallId(5);
        state.setSettingsPage(QStringLiteral("widget"));
        state.setShowNewCall(true);
        // The queue is shared and may already hold events, so the size is compared with this
        // starting point.
        const qsizetype queued = ph::TelemetryClient::shared().queue().size();

        shell.select(DashboardTab::Calls); // the tab already open
        QCOMPARE(ph::TelemetryClient::shared().queue().last().name, QStringLiteral("tab_selected_calls"));
        // The queue holds at most 100 events: 3 queued become 4, but 100 stay 100 with the new
        // event still last.
        QCOMPARE(ph::TelemetryClient::shared().queue().size(), std::min<qsizetype>(queued + 1, 100));
        QCOMPARE(state.selectedCallId(), std::nullopt);
        QCOMPARE(state.selectedBriefCallId(), std::nullopt);
        QCOMPARE(state.settingsPage(), QString());
        QVERIFY(state.showNewCall()); // not the sidebar's to close
        QCOMPARE(shell.navHistory()->count(), 1);

        shell.select(DashboardTab::Settings);
        QCOMPARE(ph::TelemetryClient::shared().queue().last().name, QStringLiteral("tab_selected_settings"));
        // A different tab adds an entry, where the repeat above added none. Going back and forward
        // then moves between the two entries without adding more.
        QCOMPARE(shell.navHistory()->count(), 2);
        shell.goBack();
        QCOMPARE(state.tab(), DashboardTab::Calls);
        shell.goForward();
        QCOMPARE(state.tab(), DashboardTab::Settings);
        QCOMPARE(shell.navHistory()->count(), 2);
    }

    void appSignals()
    {
        AppFixture fixture;
        AppShell shell(false, &fixture.auth, {});
        shell.appeared();
        DashboardState &state = *shell.dashState();
        state.setSelectedCallId(3);
        state.setSettingsPage(QStringLiteral("integrations"));
        // The state is checked straight after the post with no event loop in between, so the shell
        // has to react before post() returns.
        AppEvents::instance().post(AppEvents::openWidgetSettings);
        QCOMPARE(state.tab(), DashboardTab::Settings);
        QCOMPARE(state.selectedCallId(), std::nullopt);
        QCOMPARE(state.settingsPage(), QStringLiteral("widget"));
        // Jumps made by the app change the tab without recording it; in contrast to select(), the
        // history keeps its landing entry only.
        QCOMPARE(shell.navHistory()->count(), 1);

        state.setSelectedBriefCallId(8);
        shell.openMeetings();
        QCOMPARE(state.tab(), DashboardTab::Calls);
        QCOMPARE(state.selectedBriefCallId(), std::nullopt);

        shell.openRecorderSettings();
        QCOMPARE(state.tab(), DashboardTab::Settings);
        QCOMPARE(state.settingsPage(), QStringLiteral("orvo"));
        QCOMPARE(shell.navHistory()->count(), 1);

        QVERIFY(shell.sidebarVisible());
        shell.toggleSidebar();
        QVERIFY(!shell.sidebarVisible());
    }

    void identity()
    {
        AppFixture fixture;
        AppShell signedOut(false, &fixture.auth, {});
        QCOMPARE(signedOut.identityName(), QStringLiteral("Not signed in"));
        QCOMPARE(signedOut.identityOrg(), QString());
        QCOMPARE(signedOut.identityInitial(), QStringLiteral("N"));
        QVERIFY(signedOut.needsSignInToRecord());

        // A name of nothing but whitespace counts as missing. The address then takes the name's
        // place, and the organisation line stays empty so that the address is not shown twice.
        fixture.backend.addAccount(QStringLiteral("blank@acme.test"), QStringLiteral("pw"), QStringLiteral(" \t "),
                                   true);
        QVERIFY(fixture.signIn(QStringLiteral("blank@acme.test")));
        AppShell blankName(true, &fixture.auth, {});
        QCOMPARE(blankName.identityName(), QStringLiteral("blank@acme.test"));
        QCOMPARE(blankName.identityOrg(), QString());
        QCOMPARE(blankName.identityInitial(), QStringLiteral("B"));

        // Signing in again replaces the stored session. With a real name to show, the address
        // moves to the organisation line.
        QVERIFY(fixture.signIn(QString::fromLatin1(ph::devserver::Backend::kDemoEmail)));
        AppShell named(true, &fixture.auth, {});
        QVERIFY(!named.identityName().isEmpty());
        QCOMPARE(named.identityOrg(), QString::fromLatin1(ph::devserver::Backend::kDemoEmail));
    }

    // The rows fix an order of sources: the seller's website, then the seller's name, then the
    // domain of the sign-in address. The last counts only for a work address that is not already
    // shown as the name.
    void identityDomain_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("firstName");
        // A QVariant lets a row tell a value that is not stored from a blank one, and lets it
        // store something other than text.
        QTest::addColumn<QVariant>("sellerURL"); // invalid: not stored
        QTest::addColumn<QVariant>("sellerName");
        QTest::addColumn<QString>("domain"); // empty: the initial
        const QVariant none;
        QTest::newRow("work address") << "ana@globex.test"
                                      << "Ana" << none << none << "globex.test";
        QTest::newRow("free mail") << "ana@gmail.com"
                                   << "Ana" << none << none << "";
        QTest::newRow("address shown as the name") << "ana@globex.test"
                                                   << " " << none << none << "";
        QTest::newRow("seller website wins")
            << "ana@gmail.com"
            << "Ana" << QVariant("https://www.Initech.com/about") << QVariant("Umbrella") << "initech.com";
        // A blank website is passed over and the name becomes a domain by lower-casing it and
        // adding ".com". The blank first name rules out only the address, not the seller's values.
        QTest::newRow("seller name when the website gives none")
            << "ana@globex.test"
            << " " << QVariant("  ") << QVariant("Umbrella") << "umbrella.com";
        QTest::newRow("a stored non-text value is no website") << "ana@globex.test"
                                                               << "Ana" << QVariant(42) << none << "globex.test";
    }

    void identityDomain()
    {
        QFETCH(QString, email);
        QFETCH(QString, firstName);
        QFETCH(QVariant, sellerURL);
        QFETCH(QVariant, sellerName);
        QFETCH(QString, domain);
        auto &defaults = ph::platform::UserDefaults::standard();
        // A failing check returns from the function early, so the removal is tied to scope exit to
        // keep seller values out of the next row. Being declared before the shell, the guard runs
        // after the shell is gone.
        const auto forget = qScopeGuard([&] {
            defaults.remove(QLatin1String(ph::kSellerCompanyURLKey));
            defaults.remove(QLatin1String(ph::kSellerCompanyNameKey));
        });
        AppFixture fixture;
        fixture.backend.addAccount(email, QStringLiteral("pw"), firstName, true);
        QVERIFY(fixture.signIn(email));
        AppShell shell(true, &fixture.auth, {});
        // The spy starts after sign-in and construction, so it counts only the changes caused by
        // the two writes below.
        QSignalSpy changed(&shell, &AppShell::identityChanged);
        if (sellerURL.isValid())
            defaults.set(QLatin1String(ph::kSellerCompanyURLKey), sellerURL);
        if (sellerName.isValid())
            defaults.set(QLatin1String(ph::kSellerCompanyNameKey), sellerName);
        // Each stored value signals once, even one that does not alter the domain: the row with 42
        // expects one signal, the website row two and the plain work address none.
        QCOMPARE(changed.size(), int(sellerURL.isValid()) + int(sellerName.isValid()));
        QCOMPARE(shell.identityDomain(), domain);
    }

    // The panel takes 0.34 of the pane, rounded and held between 280 and 460. A pane of 1500 would
    // give 510 and is cut to 460, 700 would give 238 and is raised to 280, and 1111 gives 377.74,
    // which rounds to 378.
    void homePanelWidth_data()
    {
        QTest::addColumn<double>("pane");
        QTest::addColumn<double>("panel");
        QTest::newRow("1000") << 1000.0 << 340.0;
        QTest::newRow("1500") << 1500.0 << 460.0;
        QTest::newRow("700") << 700.0 << 280.0;
        QTest::newRow("minimum window") << 684.0 << 280.0;
        QTest::newRow("1200") << 1200.0 << 408.0;
        QTest::newRow("1111, rounded") << 1111.0 << 378.0;
    }

    void homePanelWidth()
    {
        QFETCH(double, pane);
        QFETCH(double, panel);
        const double width = AppShell::homePanelWidth(pane);
        // QCOMPARE allows doubles a small relative difference, so it would accept a width that is
        // not quite whole; the strict comparison after it does not.
        QCOMPARE(width, panel);
        // Exactly whole: 1200 × 0.34 is 408.00000000000006 in doubles.
        QVERIFY(width == std::round(width));
    }
};

// Supplies main() with an application object, which the event loop behind the sign-in waits
// depends on.
QTEST_MAIN(TestAppShell)
#include "tst_appshell.moc"
