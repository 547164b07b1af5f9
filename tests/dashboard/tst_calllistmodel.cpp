#include "dashboard/CallsBackend.h"

#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "dashboard/CallListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ph::dashboard;
using ph::devserver::Reply;
using ph::test::callPageReply;
using ph::test::CallsBackend;

namespace {

QStringList titles(const CallListModel &calls)
{
    QStringList out;
    for (const ph::records::CallListItem &call : calls.items())
        out.append(call.callTitle.value_or(QString()));
    out.removeDuplicates();
    return out;
}

QList<qint64> ids(const CallListModel &calls)
{
    QList<qint64> out;
    for (const ph::records::CallListItem &call : calls.items())
        out.append(call.id);
    return out;
}

// What a view hears of the rows: "reset", "insert 20-39", ...
struct RowLog
{
    QStringList entries;

    explicit RowLog(const CallListModel &calls)
    {
        QObject::connect(&calls, &CallListModel::modelReset, [this] { entries.append(QStringLiteral("reset")); });
        QObject::connect(&calls, &CallListModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            entries.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
        });
        QObject::connect(&calls, &CallListModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            entries.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
        });
        QObject::connect(&calls, &CallListModel::dataChanged, [this] { entries.append(QStringLiteral("data")); });
        QObject::connect(&calls, &CallListModel::layoutChanged, [this] { entries.append(QStringLiteral("layout")); });
    }
};

} // namespace

class TestCallListModel : public QObject
{
    Q_OBJECT

private slots:
    void pagesUntilTheLastShortPage()
    {
        CallsBackend backend;
        CallListModel calls;
        const ph::NetworkClient client(backend.auth);
        calls.loadMore(); // before configure: nothing
        calls.configure(client);

        QSignalSpy loading(&calls, &CallListModel::isLoadingChanged);
        QVERIFY(CallsBackend::load(calls, [&] { calls.load(true); }));
        QCOMPARE(loading.size(), 2);
        QCOMPARE(calls.count(), 20);
        QVERIFY(calls.hasMore());
        QVERIFY(calls.loadedAt());

        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QCOMPARE(calls.count(), 45);
        QCOMPARE(ids(calls).first(), 1);
        QCOMPARE(ids(calls).last(), 45);
        QCOMPARE(calls.page(), 3);
        QVERIFY(!calls.hasMore());
        calls.loadMore(); // no further page
        QCOMPARE(backend.queries(), QStringList({"limit=20", "limit=20&page=2", "limit=20&page=3"}));
    }

    void anEmptyPageEndsAFullList()
    {
        CallsBackend backend;
        backend.total = 20;
        CallListModel calls;
        calls.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(calls, [&] { calls.load(true); }));
        QVERIFY(calls.hasMore());
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QCOMPARE(calls.count(), 20);
        QVERIFY(!calls.hasMore());
    }

    void aFailedPageIsAskedForAgain()
    {
        CallsBackend backend;
        CallListModel calls;
        calls.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(calls, [&] { calls.load(true); }));
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));

        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(500, R"({"detail":"boom"})"));
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QCOMPARE(calls.page(), 3);
        QCOMPARE(calls.count(), 40);
        QVERIFY(!calls.isLoading());
        QVERIFY(calls.hasMore());

        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QCOMPARE(calls.count(), 45);
        QCOMPARE(backend.queries().mid(2), QStringList({"limit=20&page=3", "limit=20&page=3"}));
    }

    // A failure is kept with its sentence until a load succeeds, and is
    // never an answered list; retry asks for the page that failed: the first
    // when none came, a refreshed first page over a filled list, a later one.
    void aFailureIsToldUntilALoadSucceeds()
    {
        CallsBackend backend;
        CallListModel calls;
        calls.configure(ph::NetworkClient(backend.auth));
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(500, R"({"detail":"boom"})"));
        QVERIFY(CallsBackend::load(calls, [&] { calls.load(true); }));
        QCOMPARE(calls.loadError(), ph::APIError::httpError(500, {}).description());
        QVERIFY(!calls.hasLoaded());
        QCOMPARE(calls.count(), 0);
        QVERIFY(CallsBackend::load(calls, [&] { calls.retry(); }));
        QVERIFY(calls.loadError().isEmpty());
        QVERIFY(calls.hasLoaded());
        QCOMPARE(calls.count(), 20);

        // A refresh of the first page fails over a filled list: told, the
        // rows stay, and retry asks for the first page again.
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(200, "<html>down</html>"));
        QVERIFY(CallsBackend::load(calls,
                                   [&] { QVERIFY(calls.refreshIfStale(QDateTime::currentDateTimeUtc().addDays(1))); }));
        QCOMPARE(calls.loadError(), ph::APIError::decodingError({}).description());
        QCOMPARE(calls.count(), 20);
        QVERIFY(CallsBackend::load(calls, [&] { calls.retry(); }));
        QVERIFY(calls.loadError().isEmpty());
        // The first page each time: the failed one, its retry, the refresh and its retry.
        QCOMPARE(backend.queries(), QStringList(4, QStringLiteral("limit=20")));

        // A new search starts without the old list's failure.
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(500, "{}"));
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QVERIFY(!calls.loadError().isEmpty());
        QSignalSpy finished(&calls, &CallListModel::loadFinished);
        calls.search(QStringLiteral("acme"));
        QVERIFY(calls.loadError().isEmpty());
        QVERIFY(!calls.hasLoaded());
        QVERIFY(finished.wait(10000));
        QVERIFY(calls.hasLoaded());
    }

    void onlyTheNewestSearchIsApplied()
    {
        CallsBackend backend;
        CallListModel calls;
        calls.configure(ph::NetworkClient(backend.auth));
        // The first search's answer comes late and must not replace the second's.
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"),
                               callPageReply(45, QStringLiteral("limit=20&search=acme"), 300));
        QSignalSpy finished(&calls, &CallListModel::loadFinished);
        RowLog rows(calls);
        calls.search(QStringLiteral("acme"));
        QCOMPARE(calls.count(), 0); // emptied at once
        calls.search(QStringLiteral("beta corp"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(titles(calls), QStringList({"beta corp"}));
        // The late answer arrives and is dropped.
        QVERIFY(QTest::qWaitFor([&] { return backend.queries().size() == 2; }, 10000));
        const qsizetype changesBefore = rows.entries.size();
        QTest::qWait(600);
        QCOMPARE(rows.entries.size(), changesBefore);
        QCOMPARE(titles(calls), QStringList({"beta corp"}));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(backend.queries().last(), QStringLiteral("limit=20&search=beta%20corp"));
    }

    void aPageOvertakenByARestartIsDropped()
    {
        CallsBackend backend;
        CallListModel calls;
        calls.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(calls, [&] { calls.load(true); }));
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"),
                               callPageReply(45, QStringLiteral("limit=20&page=2"), 300));
        calls.loadMore();
        QVERIFY(CallsBackend::load(calls, [&] { calls.search(QString()); }));
        QTest::qWait(600);
        QCOMPARE(calls.count(), 20);
        QCOMPARE(ids(calls).first(), 1);
        QVERIFY(!calls.isLoading());
    }

    void refreshOnlyWhenStale()
    {
        CallsBackend backend;
        ph::ManualClock clock;
        ph::Clock::setShared(&clock);
        auto restore = qScopeGuard([] { ph::Clock::setShared(nullptr); });
        CallListModel calls;
        calls.configure(ph::NetworkClient(backend.auth));

        QSignalSpy loading(&calls, &CallListModel::isLoadingChanged);
        QVERIFY(CallsBackend::load(calls, [&] { calls.refreshIfStale(clock.now()); }));
        QCOMPARE(loading.size(), 2); // an empty list shows the loading flag
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QCOMPARE(calls.count(), 40);
        loading.clear();

        const QDateTime loadedAt = *calls.loadedAt();
        calls.refreshIfStale(loadedAt.addSecs(59));
        QCOMPARE(backend.queries().size(), 2);
        // At 60 s the first page comes again, silently, replacing the list.
        QVERIFY(CallsBackend::load(calls, [&] { calls.refreshIfStale(loadedAt.addSecs(60)); }));
        QCOMPARE(calls.count(), 20);
        QCOMPARE(loading.size(), 0);
        // A load time in the future (the clock went back) counts as stale.
        QVERIFY(CallsBackend::load(calls, [&] { calls.refreshIfStale(loadedAt.addSecs(-5)); }));
        QCOMPARE(backend.queries().size(), 4);
    }

    void aBadCallDoesNotEndPaging()
    {
        CallsBackend backend;
        backend.bad = {7, 40};
        CallListModel calls;
        calls.configure(ph::NetworkClient(backend.auth));
        QVERIFY(CallsBackend::load(calls, [&] { calls.load(true); }));
        // 19 calls kept of a full page of 20: more may follow.
        QCOMPARE(calls.count(), 19);
        QVERIFY(!ids(calls).contains(7));
        QVERIFY(calls.hasMore());
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QVERIFY(calls.hasMore());
        QVERIFY(CallsBackend::load(calls, [&] { calls.loadMore(); }));
        QCOMPARE(calls.count(), 43);
        QCOMPARE(calls.rowCount(), 43);
        QVERIFY(!calls.hasMore());
        QCOMPARE(backend.queries().size(), 3);

        // A reply that is no call list at all fails the page.
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(200, R"("nope")"));
        QSignalSpy finished(&calls, &CallListModel::loadFinished);
        calls.search(QStringLiteral("x"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(calls.hasMore());
        QVERIFY(!calls.isLoading());
    }

    void rowsCarryTheDerivedValues()
    {
        CallsBackend backend;
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(200, R"({"results": [
            {"id": 1, "call_title": "Acme intro", "call_score": "8.2",
             "started_at": "2026-03-02T10:00:00.250Z", "ended_at": "2026-03-02T10:31:10Z"},
            {"id": 2, "call_score": null, "call_title": null}]})"));
        CallListModel calls;
        calls.configure(ph::NetworkClient(backend.auth));
        RowLog rows(calls);
        QVERIFY(CallsBackend::load(calls, [&] { calls.load(true); }));
        QCOMPARE(rows.entries, QStringList({"insert 0-1"}));
        QCOMPARE(calls.count(), 2);
        const QVariantMap first = calls.get(0);
        QCOMPARE(first.value("id").toLongLong(), 1);
        QCOMPARE(first.value("title").toString(), QStringLiteral("Acme intro"));
        QCOMPARE(first.value("startedAt").toString(), QStringLiteral("2026-03-02T10:00:00.250Z"));
        QCOMPARE(first.value("durationMinutes").toLongLong(), 31);
        QCOMPARE(first.value("score").toDouble(), 82.0);
        // The roles read the same values.
        const QModelIndex index = calls.index(0);
        QCOMPARE(index.data(CallListModel::TitleRole), first.value("title"));
        QCOMPARE(index.data(CallListModel::ScoreRole), first.value("score"));
        QCOMPARE(calls.roleNames().value(CallListModel::DurationMinutesRole), QByteArray("durationMinutes"));
        // Absent values stay absent, so the views can tell them from 0.
        QCOMPARE(calls.get(1).keys(), QStringList({"id"}));
        QVERIFY(!calls.index(1).data(CallListModel::ScoreRole).isValid());
        QVERIFY(calls.get(2).isEmpty());
        QCOMPARE(calls.indexOfId(2), 1);
        QCOMPARE(calls.indexOfId(3), -1);
        QVERIFY(!calls.hasMore());
    }

    // A view attached to the list: it asks for the next page whenever rows
    // arrive (QAbstractItemModelTester calls fetchMore after every change),
    // and every change it hears keeps the model consistent.
    void aViewFetchesPageAfterPage()
    {
        CallsBackend backend;
        CallListModel calls;
        QAbstractItemModelTester tester(&calls, QAbstractItemModelTester::FailureReportingMode::Fatal);
        RowLog rows(calls);
        calls.configure(ph::NetworkClient(backend.auth));
        QVERIFY(!calls.canFetchMore({})); // the first page is the owner's to ask for

        // The second page fails; a view asks for it again when it scrolls to
        // the end.
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), callPageReply(45, QStringLiteral("limit=20")));
        backend.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(500, R"({"detail":"boom"})"));
        QSignalSpy finished(&calls, &CallListModel::loadFinished);
        calls.refreshIfStale();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        QCOMPARE(finished.at(1).first().toBool(), false);
        QCOMPARE(calls.count(), 20);
        QVERIFY(calls.canFetchMore({}));
        calls.fetchMore({});
        QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 45, 10000);
        QVERIFY(!calls.hasMore());
        QVERIFY(!calls.canFetchMore({}));
        QCOMPARE(rows.entries, QStringList({"insert 0-19", "insert 20-39", "insert 40-44"}));
        QCOMPARE(backend.queries(), QStringList({"limit=20", "limit=20&page=2", "limit=20&page=2", "limit=20&page=3"}));
    }

    void aSearchOrARefreshResetsTheRows()
    {
        CallsBackend backend;
        backend.total = 25;
        CallListModel calls;
        QAbstractItemModelTester tester(&calls, QAbstractItemModelTester::FailureReportingMode::Fatal);
        calls.configure(ph::NetworkClient(backend.auth));
        calls.refreshIfStale();
        QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 25, 10000);

        // A new search empties the list at once; its pages come as rows.
        RowLog rows(calls);
        backend.total = 22;
        calls.search(QStringLiteral("acme"));
        QCOMPARE(calls.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 22, 10000);
        QCOMPARE(titles(calls), QStringList({"acme"}));
        QCOMPARE(rows.entries, QStringList({"reset", "insert 0-19", "insert 20-21"}));

        // A fresh first page replaces the filled list; the rest follows.
        rows.entries.clear();
        backend.total = 21;
        QTRY_VERIFY_WITH_TIMEOUT(!calls.isLoading(), 10000);
        QVERIFY(calls.refreshIfStale(calls.loadedAt()->addSecs(CallListModel::kStaleAfterSeconds)));
        QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 21, 10000);
        QCOMPARE(rows.entries, QStringList({"reset", "insert 20-20"}));
        QCOMPARE(backend.queries().size(), 6);
    }
};

QTEST_MAIN(TestCallListModel)
#include "tst_calllistmodel.moc"
