/*
 * Drives DashboardState's paged call list against a scripted local backend and checks which
 * answers it applies, drops or asks for again. CallsBackend answers /api/calls/ through callPage
 * and signs in; its load() runs one action and waits for that load to finish, and the server's
 * request log then shows which queries went out. A reply queued with enqueue is served ahead of
 * the standing route, which is how a failure or a late page gets in. A state has to be configured
 * with a client before it loads anything.
 */
#include "AppFixture.h"

#include "app/AppShell.h"
#include "app/DashboardState.h"
#include "app/NavigationHistory.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;
using namespace ph::app;
using ph::devserver::Reply;
using ph::devserver::Request;
using ph::test::AppFixture;

namespace {

// The backend's call list: `total` calls named after the search text.
QByteArray callPage(int total, const Request &request)
{
    const QUrlQuery query(request.query);
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
    // The first request carries no page, which parses as 0 and is raised to 1.
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    const QString search = query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
    ph::Json calls = ph::Json::array();
    // With 45 calls and a limit of 20, page 3 runs from index 40 to min(45, 60) and gives ids 41
    // to 45. A page past the end gives an empty array.
    for (int i = (page - 1) * limit; i < std::min(total, page * limit); ++i)
        calls.push_back({{"id", i + 1}, {"title", (search.isEmpty() ? QStringLiteral("call") : search).toStdString()}});
    return ph::json::dump(ph::Json {{"calls", calls}, {"count", total}});
}

// Duplicates are removed, so a single entry proves that the whole list came from one search.
QStringList titles(const DashboardState &state)
{
    QStringList out;
    for (const QVariant &call : state.allCalls())
        out.append(call.toMap().value(QStringLiteral("title")).toString());
    out.removeDuplicates();
    return out;
}

QList<qint64> ids(const DashboardState &state)
{
    QList<qint64> out;
    for (const QVariant &call : state.allCalls())
        out.append(call.toMap().value(QStringLiteral("id")).toLongLong());
    return out;
}

struct CallsBackend : AppFixture
{
    // Read at each request through the route's captured this, so a test can change it after
    // construction.
    int total = 45;

    CallsBackend()
    {
        server.route("GET", QStringLiteral("/api/calls/"),
                     [this](const Request &request) { return Reply::json(200, callPage(total, request)); });
        signIn();
    }

    // The queries as they were sent, still percent-encoded, so a test can check both their order
    // and their escaping.
    QStringList queries() const
    {
        QStringList out;
        for (const Request &request : server.requestsTo(QStringLiteral("/api/calls/")))
            out.append(request.query);
        return out;
    }

    // Runs `action` and waits for the newest load to end.
    static bool load(DashboardState &state, const std::function<void()> &action)
    {
        // wait() counts a signal emitted while it waits. An action that starts no load therefore
        // gives false after 10 seconds.
        QSignalSpy finished(&state, &DashboardState::allCallsLoadFinished);
        action();
        return finished.wait(10000);
    }
};

} // namespace

class TestDashboardState : public QObject
{
    Q_OBJECT

private slots:
    void pagesUntilTheLastShortPage()
    {
        CallsBackend backend;
        DashboardState state;
        const ph::NetworkClient client(backend.auth);
        state.loadMoreAllCalls(); // before configure: nothing
        state.configure(client);

        QSignalSpy loading(&state, &DashboardState::isLoadingAllCallsChanged);
        QVERIFY(CallsBackend::load(state, [&] { state.loadAllCalls(true); }));
        // Two changes: the flag went on and then off again.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(state.allCalls().size(), 20);
        QVERIFY(state.hasMoreAllCalls());
        QVERIFY(state.allCallsLoadedAt());

        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        // 20 + 20 + 5 rows: the third page is shorter than the limit, and that ends the list.
        QCOMPARE(state.allCalls().size(), 45);
        QCOMPARE(ids(state).first(), 1);
        QCOMPARE(ids(state).last(), 45);
        QCOMPARE(state.allCallsPage(), 3);
        QVERIFY(!state.hasMoreAllCalls());
        state.loadMoreAllCalls(); // no further page
        // Three queries in all: neither the call before configure nor the one after the last page
        // sent a request.
        QCOMPARE(backend.queries(), QStringList({"limit=20", "limit=20&page=2", "limit=20&page=3"}));
    }

    void anEmptyPageEndsAFullList()
    {
        CallsBackend backend;
        backend.total = 20;
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(state, [&] { state.loadAllCalls(true); }));
        // A full page of 20 leaves more expected, although the backend's count is 20 as well; the
        // empty second page is what ends the list.
        QVERIFY(state.hasMoreAllCalls());
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        QCOMPARE(state.allCalls().size(), 20);
        QVERIFY(!state.hasMoreAllCalls());
    }

    void aFailedPageIsAskedForAgain()
    {
        CallsBackend backend;
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(state, [&] { state.loadAllCalls(true); }));
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));

        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(500, R"({"detail":"boom"})"));
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        // The page number has moved on to 3 although its rows never came. The retry below must ask
        // for page 3 again, not page 4, or ids 41 to 45 would be missing.
        QCOMPARE(state.allCallsPage(), 3);
        QCOMPARE(state.allCalls().size(), 40);
        QVERIFY(!state.isLoadingAllCalls());
        QVERIFY(state.hasMoreAllCalls());

        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        QCOMPARE(state.allCalls().size(), 45);
        QCOMPARE(backend.queries().mid(2), QStringList({"limit=20&page=3", "limit=20&page=3"}));
    }

    void onlyTheNewestSearchIsApplied()
    {
        CallsBackend backend;
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));
        // The first search's answer comes late and must not replace the second's.
        Request late;
        // callPage reads nothing but the query, so a request made up here yields the answer to the
        // first search in advance.
        late.query = QStringLiteral("limit=20&search=acme");
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply {200, callPage(45, late), {}, 300});
        QSignalSpy finished(&state, &DashboardState::allCallsLoadFinished);
        QSignalSpy changed(&state, &DashboardState::allCallsChanged);
        state.searchAllCalls(QStringLiteral("acme"));
        QCOMPARE(state.allCalls().size(), 0); // emptied at once
        state.searchAllCalls(QStringLiteral("beta corp"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(titles(state), QStringList({"beta corp"}));
        // The late answer arrives and is dropped.
        QVERIFY(QTest::qWaitFor([&] { return backend.queries().size() == 2; }, 10000));
        const int changesBefore = int(changed.size());
        QTest::qWait(600);
        QCOMPARE(changed.size(), changesBefore);
        QCOMPARE(titles(state), QStringList({"beta corp"}));
        // The dropped answer does not announce a finished load either.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(backend.queries().last(), QStringLiteral("limit=20&search=beta%20corp"));
    }

    void aPageOvertakenByARestartIsDropped()
    {
        CallsBackend backend;
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(state, [&] { state.loadAllCalls(true); }));
        Request page2;
        page2.query = QStringLiteral("limit=20&page=2");
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply {200, callPage(45, page2), {}, 300});
        // Not waited for: page 2 must still be under way when the empty search restarts the list.
        state.loadMoreAllCalls();
        QVERIFY(CallsBackend::load(state, [&] { state.searchAllCalls(QString()); }));
        QTest::qWait(600);
        // Had the overtaken page been appended, there would be 40 rows.
        QCOMPARE(state.allCalls().size(), 20);
        QCOMPARE(ids(state).first(), 1);
        QVERIFY(!state.isLoadingAllCalls());
    }

    void refreshOnlyWhenStale()
    {
        CallsBackend backend;
        ph::ManualClock clock;
        ph::Clock::setShared(&clock);
        // Locals are destroyed in reverse order, so the state goes first, then the shared clock is
        // reset, and the manual clock it pointed to goes last.
        auto restore = qScopeGuard([] { ph::Clock::setShared(nullptr); });
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));

        QSignalSpy loading(&state, &DashboardState::isLoadingAllCallsChanged);
        QVERIFY(CallsBackend::load(state, [&] { state.refreshAllCallsIfStale(clock.now()); }));
        QCOMPARE(loading.size(), 2); // an empty list shows the loading flag
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        QCOMPARE(state.allCalls().size(), 40);
        loading.clear();

        const QDateTime loadedAt = *state.allCallsLoadedAt();
        state.refreshAllCallsIfStale(loadedAt.addSecs(59));
        // Still the first load and page 2: at 59 seconds the list counts as fresh.
        QCOMPARE(backend.queries().size(), 2);
        // At 60 s the first page comes again, silently, replacing the list.
        QVERIFY(CallsBackend::load(state, [&] { state.refreshAllCallsIfStale(loadedAt.addSecs(60)); }));
        QCOMPARE(state.allCalls().size(), 20);
        // The spy was cleared after the first loads, so none of this refresh touched the loading
        // flag.
        QCOMPARE(loading.size(), 0);
        // A load time in the future (the clock went back) counts as stale.
        QVERIFY(CallsBackend::load(state, [&] { state.refreshAllCallsIfStale(loadedAt.addSecs(-5)); }));
        QCOMPARE(backend.queries().size(), 4);
    }

    void showingTheShellAgainAddsNoPage()
    {
        CallsBackend backend;
        AppShell shell(true, &backend.auth, {});
        // The shell owns this state, so the reference holds as long as the shell does.
        DashboardState &state = *shell.dashState();
        QVERIFY(CallsBackend::load(state, [&] { shell.appeared(); }));
        QCOMPARE(state.tab(), DashboardTab::Ask);
        QCOMPARE(shell.navHistory()->count(), 1);
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        shell.disappeared();
        shell.appeared();
        // The second appearance sent no request, so the 40 rows already loaded stay, and the
        // history gains no second entry for the same tab.
        QCOMPARE(backend.queries().size(), 2);
        QCOMPARE(state.allCalls().size(), 40);
        QCOMPARE(shell.navHistory()->count(), 1);
    }
};

QTEST_MAIN(TestDashboardState)
#include "tst_dashboardstate.moc"
