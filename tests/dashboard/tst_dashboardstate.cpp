#include "dashboard/CallsBackend.h"

#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "dashboard/NavigationHistory.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph::dashboard;
using ph::devserver::Reply;
using ph::test::callPageReply;
using ph::test::CallsBackend;

class TestDashboardState : public QObject
{
    Q_OBJECT

private slots:
    void showingTheShellAgainAddsNoPage()
    {
        CallsBackend backend;
        AppShell shell(true, &backend.auth, {});
        DashboardState &state = *shell.dashState();
        CallListModel &calls = *state.calls();
        QVERIFY(CallsBackend::load(calls, [&] { shell.appeared(); }));
        QCOMPARE(state.tab(), DashboardTab::Ask);
        QCOMPARE(shell.navHistory()->count(), 1);
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        shell.disappeared();
        shell.appeared();
        QCOMPARE(backend.queries().size(), 2);
        QCOMPARE(calls.count(), 40);
        QCOMPARE(shell.navHistory()->count(), 1);
    }

    void theNewestCallsInsightsOpen_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<qint64>("selected"); // 0: none
        QTest::newRow("the first scored call") << QByteArray(R"([{"id": 4}, {"id": 5, "call_score": 0},
            {"id": 6, "call_score": "n/a"}, {"id": 7, "call_score": 0.4}, {"id": 8, "call_score": 90}])")
                                               << 7ll;
        QTest::newRow("no score above 0: the first call")
            << QByteArray(R"([{"id": 4, "call_score": -3}, {"id": 5, "call_score": 0}])") << 4ll;
        QTest::newRow("an empty page selects nothing") << QByteArray("[]") << 0ll;
    }

    void theNewestCallsInsightsOpen()
    {
        QFETCH(QByteArray, page);
        QFETCH(qint64, selected);
        CallsBackend backend;
        backend.server.route("GET", QStringLiteral("/api/calls/"), Reply::json(200, page));
        AppShell::Start start;
        start.opensNewestCallInsights = true;
        AppShell shell(true, &backend.auth, {}, start);
        DashboardState &state = *shell.dashState();
        QVERIFY(CallsBackend::load(*state.calls(), [&] { shell.appeared(); }));
        if (!selected) {
            QCOMPARE(state.tab(), DashboardTab::Ask);
            QVERIFY(!state.selectedCallId());
            return;
        }
        QCOMPARE(state.tab(), DashboardTab::Calls);
        QCOMPARE(state.selectedCallId(), selected);
        // Shown again within the minute: no page is asked for, and the call is
        // selected again from the list at hand.
        state.setTab(DashboardTab::Knowledge);
        state.setSelectedCallId(std::nullopt);
        shell.disappeared();
        shell.appeared();
        QCOMPARE(state.tab(), DashboardTab::Calls);
        QCOMPARE(state.selectedCallId(), selected);
        QCOMPARE(backend.queries().size(), 1);
    }

    void aShellThatWentAwaySelectsNothing()
    {
        CallsBackend backend;
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"),
                               callPageReply(45, QStringLiteral("limit=20"), 200));
        AppShell::Start start;
        start.opensNewestCallInsights = true;
        AppShell shell(true, &backend.auth, {}, start);
        DashboardState &state = *shell.dashState();
        QVERIFY(CallsBackend::load(*state.calls(), [&] {
            shell.appeared();
            shell.disappeared();
        }));
        QCOMPARE(state.calls()->count(), 20);
        QVERIFY(!state.selectedCallId());
        QCOMPARE(state.tab(), DashboardTab::Ask);
    }

    // The views read the selected call's row from the state; it follows both
    // the selection and the list.
    void theSelectedCallFollowsTheList()
    {
        CallsBackend backend;
        DashboardState state;
        CallListModel &calls = *state.calls();
        calls.configure(ph::NetworkClient(backend.auth));
        QSignalSpy changed(&state, &DashboardState::selectedCallChanged);
        state.setSelectedCallId(22);
        QCOMPARE(changed.size(), 1);
        QVERIFY(state.selectedCall().isEmpty()); // not in the list yet

        QVERIFY(CallsBackend::load(calls, [&] { calls.load(true); }));
        QVERIFY(state.selectedCall().isEmpty());
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QCOMPARE(changed.size(), 3);
        QCOMPARE(state.selectedCall().value("id").toLongLong(), 22);
        QCOMPARE(state.selectedCall().value("title").toString(), QStringLiteral("call"));

        calls.search(QStringLiteral("zzz"));
        QCOMPARE(changed.size(), 4);
        QVERIFY(state.selectedCall().isEmpty());
        QCOMPARE(state.selectedCallId(), 22); // the selection itself stays
    }
};

QTEST_MAIN(TestDashboardState)
#include "tst_dashboardstate.moc"
