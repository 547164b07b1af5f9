/*
 * Exercises the paged, searchable call list that a DashboardState keeps, against a test server
 * whose call route builds its pages from the query it is sent. A test triggers a load, waits for
 * allCallsLoadFinished, then checks the list, the paging flags and the exact queries the server
 * received. Replies queued with enqueue stand in front of the standing route for one request,
 * which is how failures, late answers and odd payloads are brought in. The last tests go through
 * an AppShell instead, where showing the shell starts the load and may select a call.
 */
#include "dashboard/AppFixture.h"

#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "dashboard/NavigationHistory.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;
using namespace ph::dashboard;
using namespace ph::shell;
using ph::devserver::Reply;
using ph::devserver::Request;
using ph::test::AppFixture;

namespace {

// The backend's call list, a bare list as the backend sends it: `total`
// calls titled after the search text. The calls numbered in `bad` come with a
// textual "id", which the page leaves out.
QByteArray callPage(int total, const Request &request, const QList<int> &bad = {})
{
    // The range follows from the query alone: with 45 calls and "limit=20&page=3", i runs from 40
    // to 44 and five calls come back. A missing page parses as 0 and is raised to 1, while a page
    // past the end, such as page 2 of 20 calls, yields an empty array rather than an error.
    const QUrlQuery query(request.query);
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    // Decoding turns "beta%20corp" back into "beta corp", so the titles can be compared with the
    // search text as it was typed.
    const QString search = query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
    ph::Json calls = ph::Json::array();
    for (int i = (page - 1) * limit; i < std::min(total, page * limit); ++i) {
        // Ids count from 1 over the whole list, not within a page, so the ids a state holds show
        // which pages reached it and in what order.
        const ph::Json id = bad.contains(i + 1) ? ph::Json(std::to_string(i + 1)) : ph::Json(i + 1);
        calls.push_back(
            {{"id", id}, {"call_title", (search.isEmpty() ? QStringLiteral("call") : search).toStdString()}});
    }
    return ph::json::dump(calls);
}

// Duplicates are dropped because the calls of one search share one title. A list made by a single
// search gives one entry, and a mix of two searches would show as two.
QStringList titles(const DashboardState &state)
{
    QStringList out;
    for (const ph::records::CallListItem &call : state.allCalls())
        out.append(call.callTitle.value_or(QString()));
    out.removeDuplicates();
    return out;
}

QList<qint64> ids(const DashboardState &state)
{
    QList<qint64> out;
    for (const ph::records::CallListItem &call : state.allCalls())
        out.append(call.id);
    return out;
}

// The route's handler reads `total` and `bad` through `this` at the time of a request, so a test
// may set them after construction but before the load. For the same reason the object has to stay
// where it was built. Tests declare it ahead of the state or shell, which are therefore destroyed
// first.
struct CallsBackend : AppFixture
{
    int total = 45;
    QList<int> bad;

    CallsBackend()
    {
        server.route("GET", QStringLiteral("/api/calls/"),
                     [this](const Request &request) { return Reply::json(200, callPage(total, request, bad)); });
        signIn();
    }

    // Gives the raw, still encoded query strings of the call requests, so tests can check both how
    // many were sent and how they were written.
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
        // The wait counts a signal that arrives after `action` has returned, so the load must end
        // through the event loop. An action that starts no load makes this return false after 10
        // s. The signal's success flag is not looked at: a failed load also returns true, and
        // tests that care check the state or the flag themselves.
        QSignalSpy finished(&state, &DashboardState::allCallsLoadFinished);
        action();
        return finished.wait(10000);
    }
};

} // namespace

// The private slots are run by Qt Test as separate test functions, and a slot ending in _data
// supplies the rows for its namesake. Every test builds its own backend and state, so none depends
// on what an earlier one loaded.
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
        // The loading flag changes twice in one load: on at the start, off at the end.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(state.allCalls().size(), 20);
        QVERIFY(state.hasMoreAllCalls());
        QVERIFY(state.allCallsLoadedAt());

        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        // 20 + 20 + 5 calls. The third page is shorter than the limit, and that is what ends
        // paging without a further request.
        QCOMPARE(state.allCalls().size(), 45);
        QCOMPARE(ids(state).first(), 1);
        QCOMPARE(ids(state).last(), 45);
        QCOMPARE(state.allCallsPage(), 3);
        QVERIFY(!state.hasMoreAllCalls());
        state.loadMoreAllCalls(); // no further page
        // Three queries in total also prove that the loadMoreAllCalls() before configure() and the
        // one after the last page sent nothing. The first page is asked for without a page
        // parameter.
        QCOMPARE(backend.queries(), QStringList({"limit=20", "limit=20&page=2", "limit=20&page=3"}));
    }

    void anEmptyPageEndsAFullList()
    {
        CallsBackend backend;
        // The total equals the page size, so the first page is full and cannot tell whether more
        // follows. hasMoreAllCalls() stays true until page 2 comes back empty.
        backend.total = 20;
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(state, [&] { state.loadAllCalls(true); }));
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

        // Queued for the next request, which is the one for page 3. The retry further down is
        // answered by the standing route again.
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(500, R"({"detail":"boom"})"));
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        // The page number reads 3 although two pages are in the list. It reads the same after page
        // 3 has loaded, so it does not tell by itself whether that page arrived.
        QCOMPARE(state.allCallsPage(), 3);
        QCOMPARE(state.allCalls().size(), 40);
        QVERIFY(!state.isLoadingAllCalls());
        QVERIFY(state.hasMoreAllCalls());

        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        QCOMPARE(state.allCalls().size(), 45);
        // The first two queries are skipped. The remaining pair shows that the retry asks for page
        // 3 again instead of moving on to 4, which would leave out calls 41 to 45.
        QCOMPARE(backend.queries().mid(2), QStringList({"limit=20&page=3", "limit=20&page=3"}));
    }

    void onlyTheNewestSearchIsApplied()
    {
        CallsBackend backend;
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));
        // The first search's answer comes late and must not replace the second's.
        Request late;
        // A request made by hand lets callPage() build the body the route would have given for
        // this search, so that only the 300 ms delay sets the reply apart.
        late.query = QStringLiteral("limit=20&search=acme");
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"),
                               Reply {200, callPage(45, late), {}, std::chrono::milliseconds(300)});
        QSignalSpy finished(&state, &DashboardState::allCallsLoadFinished);
        QSignalSpy changed(&state, &DashboardState::allCallsChanged);
        state.searchAllCalls(QStringLiteral("acme"));
        QCOMPARE(state.allCalls().size(), 0); // emptied at once
        state.searchAllCalls(QStringLiteral("beta corp"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(titles(state), QStringList({"beta corp"}));
        // The late answer arrives and is dropped.
        QVERIFY(QTest::qWaitFor([&] { return backend.queries().size() == 2; }, 10000));
        // The count is taken before the pause, and the pause is twice the reply's delay. A late
        // answer that was applied would therefore show up as one more change.
        const int changesBefore = int(changed.size());
        QTest::qWait(600);
        QCOMPARE(changed.size(), changesBefore);
        QCOMPARE(titles(state), QStringList({"beta corp"}));
        // Two searches end in one finished signal: the overtaken one does not report. Code waiting
        // for that signal thus hears of the newest load.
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
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"),
                               Reply {200, callPage(45, page2), {}, std::chrono::milliseconds(300)});
        // Not wrapped in load(), because this page is meant to be still under way when the restart
        // below is made, and it is the restart's end that is waited for.
        state.loadMoreAllCalls();
        QVERIFY(CallsBackend::load(state, [&] { state.searchAllCalls(QString()); }));
        QTest::qWait(600);
        // Had the late page 2 been appended to the restarted list, there would be 40 calls; had it
        // replaced the list, the first id would be 21.
        QCOMPARE(state.allCalls().size(), 20);
        QCOMPARE(ids(state).first(), 1);
        QVERIFY(!state.isLoadingAllCalls());
    }

    void refreshOnlyWhenStale()
    {
        CallsBackend backend;
        ph::ManualClock clock;
        ph::Clock::setShared(&clock);
        // Declared after the clock and before the state, so on leaving the test, even through a
        // failed check, the state goes first, then the shared clock is reset, and only then is the
        // clock destroyed.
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
        // Age is worked out from the time passed in, so the test shifts that argument and leaves
        // the clock alone. At 59 s the list still counts as fresh and the query count stays at 2.
        state.refreshAllCallsIfStale(loadedAt.addSecs(59));
        QCOMPARE(backend.queries().size(), 2);
        // At 60 s the first page comes again, silently, replacing the list.
        QVERIFY(CallsBackend::load(state, [&] { state.refreshAllCallsIfStale(loadedAt.addSecs(60)); }));
        // The 40 calls shrink to the 20 of page 1, so pages added earlier have to be loaded again
        // after a refresh.
        QCOMPARE(state.allCalls().size(), 20);
        // The list was not empty, so the loading flag is left alone during the refresh.
        QCOMPARE(loading.size(), 0);
        // A load time in the future (the clock went back) counts as stale.
        QVERIFY(CallsBackend::load(state, [&] { state.refreshAllCallsIfStale(loadedAt.addSecs(-5)); }));
        QCOMPARE(backend.queries().size(), 4);
    }

    void aBadCallDoesNotEndPaging()
    {
        CallsBackend backend;
        // Call 7 falls on page 1 and call 40 on page 2, so two full pages each lose one call.
        backend.bad = {7, 40};
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(state, [&] { state.loadAllCalls(true); }));
        // 19 calls kept of a full page of 20: more may follow.
        QCOMPARE(state.allCalls().size(), 19);
        QVERIFY(!ids(state).contains(7));
        QVERIFY(state.hasMoreAllCalls());
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        QVERIFY(state.hasMoreAllCalls());
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        // 19 + 19 + 5 calls. Whether more pages follow must be judged by the number of calls sent,
        // not kept: a count of 19 against the limit of 20 would have stopped paging after page 1.
        QCOMPARE(state.allCalls().size(), 43);
        QCOMPARE(state.allCallRows().size(), 43);
        QVERIFY(!state.hasMoreAllCalls());
        QCOMPARE(backend.queries().size(), 3);

        // A reply that is no call list at all fails the page.
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(200, R"("nope")"));
        QSignalSpy finished(&state, &DashboardState::allCallsLoadFinished);
        state.searchAllCalls(QStringLiteral("x"));
        QVERIFY(finished.wait(10000));
        // The signal's first argument tells success. The body is valid JSON with status 200, yet
        // the load fails because a string is not a call list. hasMoreAllCalls() stays true, which
        // leaves the page open to another try.
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(state.hasMoreAllCalls());
        QVERIFY(!state.isLoadingAllCalls());
    }

    void rowsCarryTheDerivedValues()
    {
        CallsBackend backend;
        // This list is wrapped in an object under "results", whereas callPage() sends a bare
        // array; the state has to read both forms.
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(200, R"({"results": [
            {"id": 1, "call_title": "Acme intro", "call_score": "8.2",
             "started_at": "2026-03-02T10:00:00.250Z", "ended_at": "2026-03-02T10:31:10Z"},
            {"id": 2, "call_score": null, "call_title": null}]})"));
        DashboardState state;
        state.configure(ph::NetworkClient(backend.auth));
        QSignalSpy changed(&state, &DashboardState::allCallsChanged);
        QVERIFY(CallsBackend::load(state, [&] { state.loadAllCalls(true); }));
        QCOMPARE(changed.size(), 1);
        const QVariantList rows = state.allCallRows();
        QCOMPARE(rows.size(), 2);
        const QVariantMap first = rows.at(0).toMap();
        QCOMPARE(first.value("id").toLongLong(), 1);
        QCOMPARE(first.value("callTitle").toString(), QStringLiteral("Acme intro"));
        // From 10:00:00.250 to 10:31:10 is 31 minutes and 9.75 seconds, given as whole minutes.
        QCOMPARE(first.value("durationMinutes").toLongLong(), 31);
        // The score arrives as the text "8.2" and is shown on a scale ten times as large.
        QCOMPARE(first.value("callScore").toDouble(), 82.0);
        // Absent values stay absent, so the views can tell them from 0.
        const QVariantMap second = rows.at(1).toMap();
        // A null title and score and the missing times are treated alike: their keys are left out
        // of the row.
        QCOMPARE(second.keys(), QStringList({"id"}));
        QVERIFY(!state.hasMoreAllCalls());
    }

    void showingTheShellAgainAddsNoPage()
    {
        CallsBackend backend;
        AppShell shell(true, &backend.auth, {});
        DashboardState &state = *shell.dashState();
        QVERIFY(CallsBackend::load(state, [&] { shell.appeared(); }));
        QCOMPARE(state.tab(), DashboardTab::Ask);
        QCOMPARE(shell.navHistory()->count(), 1);
        QVERIFY(CallsBackend::load(state, [&] { state.loadMoreAllCalls(); }));
        // Hiding and showing again takes place while the list is fresh. A reload would add a third
        // query and cut the list back to 20, and recording the unchanged place again would make
        // the history two long.
        shell.disappeared();
        shell.appeared();
        QCOMPARE(backend.queries().size(), 2);
        QCOMPARE(state.allCalls().size(), 40);
        QCOMPARE(shell.navHistory()->count(), 1);
    }

    // In the first row call 4 has no score, 5 has 0 and 6 has text that is no number, so 7 is
    // chosen with 0.4: the first score above 0 wins, not the highest. The values must have exactly
    // the column's type, hence the QByteArray wrapping and the ll suffix that matches qint64.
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
        // Answers in place of the route set by the CallsBackend constructor, for every request of
        // this test.
        backend.server.route("GET", QStringLiteral("/api/calls/"), Reply::json(200, page));
        AppShell::Start start;
        start.opensNewestCallInsights = true;
        AppShell shell(true, &backend.auth, {}, start);
        DashboardState &state = *shell.dashState();
        QVERIFY(CallsBackend::load(state, [&] { shell.appeared(); }));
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
        // The selection is cleared and the tab moved away first, so the checks after the second
        // appearance cannot pass on leftover values.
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
        Request first;
        first.query = QStringLiteral("limit=20");
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"),
                               Reply {200, callPage(45, first), {}, std::chrono::milliseconds(200)});
        AppShell::Start start;
        start.opensNewestCallInsights = true;
        AppShell shell(true, &backend.auth, {}, start);
        DashboardState &state = *shell.dashState();
        // The shell is gone before the wait begins, so the answer is handled while it is hidden.
        // The list is still filled, but the selection that opensNewestCallInsights asks for must
        // not happen.
        QVERIFY(CallsBackend::load(state, [&] {
            shell.appeared();
            shell.disappeared();
        }));
        QCOMPARE(state.allCalls().size(), 20);
        QVERIFY(!state.selectedCallId());
        QCOMPARE(state.tab(), DashboardTab::Ask);
    }
};

QTEST_MAIN(TestDashboardState)
#include "tst_dashboardstate.moc"
