// The Files screen's state over the development backend: paging to the end,
// a failed page asked for again, the debounced search, an older search's late
// page dropped, deletion and its failure, the upload's state, and the
// service's requests.

#include "core/Clock.h"
#include "knowledge/KnowledgeFilesController.h"
#include "knowledge/KnowledgeFixture.h"
#include "knowledge/KnowledgeService.h"
#include "support/LogRecorder.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace ph;
using namespace ph::knowledge;
using namespace std::chrono_literals;

namespace {

struct FilesRig : test::KnowledgeRig
{
    ManualClock clock;
    std::unique_ptr<KnowledgeFilesController> controller;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The model tester asks for more rows itself: off where a test counts
    // the page requests.
    explicit FilesRig(int files, const QString &prefix = QStringLiteral("file"), bool tested = true)
    {
        // Oldest first: the list shows the last one added at the top.
        for (int i = files; i >= 1; --i)
            knowledge().addFile(QStringLiteral("%1 %2.pdf").arg(prefix).arg(i, 2, 10, QLatin1Char('0')));
        controller = std::make_unique<KnowledgeFilesController>(auth.get(), clock);
        if (tested)
            tester = std::make_unique<QAbstractItemModelTester>(controller->files(),
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    KnowledgeFileListModel &files() { return *controller->files(); }
    QStringList names()
    {
        QStringList list;
        for (const auto &item : files().items())
            list << KnowledgeFileListModel::displayName(item);
        return list;
    }
    // "page=N" or "page=N search=text" of each list request, in order.
    QStringList listRequests() const
    {
        QStringList lines;
        for (const auto &request : server.requestsTo(QStringLiteral("/api/knowledge/"))) {
            if (request.method != "GET")
                continue;
            const QUrlQuery query(request.query);
            QString line = QStringLiteral("page=") + query.queryItemValue(QStringLiteral("page"));
            if (query.hasQueryItem(QStringLiteral("file_name__icontains")))
                line += QStringLiteral(" search=")
                    + query.queryItemValue(QStringLiteral("file_name__icontains"), QUrl::FullyDecoded);
            lines << line;
        }
        return lines;
    }
    bool settle()
    {
        return QTest::qWaitFor([&] { return !controller->isLoading(); }, test::kWaitMs);
    }
};

} // namespace

class TestKnowledgeFiles : public QObject
{
    Q_OBJECT

private slots:
    // A last page of exactly ten asks once more and ends on the empty page.
    void pagesToTheEnd()
    {
        FilesRig rig(20, QStringLiteral("file"), false);
        rig.controller->appeared();
        QVERIFY(rig.controller->isLoading());
        QVERIFY(rig.settle());
        QCOMPARE(rig.files().rowCount(), 10);
        QVERIFY(rig.controller->hasMore());
        QVERIFY(rig.files().canFetchMore({}));
        rig.files().fetchMore({});
        QVERIFY(!rig.files().canFetchMore({})); // one page request at a time
        QVERIFY(rig.settle());
        QCOMPARE(rig.files().rowCount(), 20);
        QVERIFY(rig.controller->hasMore());
        rig.controller->loadMore();
        QVERIFY(rig.settle());
        QCOMPARE(rig.files().rowCount(), 20);
        QVERIFY(!rig.controller->hasMore());
        rig.controller->loadMore();
        QCOMPARE(rig.listRequests(), (QStringList {"page=1", "page=2", "page=3"}));
        QCOMPARE(rig.names().first(), QStringLiteral("file 01.pdf"));
        QCOMPARE(rig.names().last(), QStringLiteral("file 20.pdf"));
    }

    // A failed next page is asked for again, never skipped.
    void failedPageAskedAgain()
    {
        FilesRig rig(15, QStringLiteral("file"), false);
        rig.controller->appeared();
        QVERIFY(rig.settle());
        rig.knowledge().setListStatus(500);
        rig.controller->loadMore();
        QVERIFY(rig.settle());
        QCOMPARE(rig.files().rowCount(), 10);
        QVERIFY(rig.controller->hasMore());
        rig.knowledge().setListStatus(0);
        rig.controller->loadMore();
        QVERIFY(rig.settle());
        QCOMPARE(rig.files().rowCount(), 15);
        QVERIFY(!rig.controller->hasMore());
        QCOMPARE(rig.listRequests(), (QStringList {"page=1", "page=2", "page=2"}));
    }

    // Quick edits make one request 0.5 s after the last; a late page of the
    // older list neither replaces nor extends the newer search.
    void searchDebouncedAndStalePageDropped()
    {
        FilesRig rig(25);
        rig.knowledge().addFile(QStringLiteral("Alpha plan.pdf"));
        rig.controller->appeared();
        QVERIFY(rig.settle());
        rig.controller->loadMore();
        QVERIFY(rig.settle());
        QCOMPARE(rig.files().rowCount(), 20);

        // Page 3 of the full list answers late.
        rig.server.enqueue(
            "GET", QStringLiteral("/api/knowledge/"),
            devserver::Reply {200, R"({"count":26,"size":10,"data":[{"knowledge_uuid":"stale"}]})", {}, 400ms});
        rig.server.clearRequests();
        rig.controller->loadMore();
        QTRY_COMPARE_WITH_TIMEOUT(rig.listRequests(), (QStringList {"page=3"}), test::kWaitMs);
        rig.controller->setSearchQuery(QStringLiteral("al"));
        rig.clock.advance(300ms);
        rig.controller->setSearchQuery(QStringLiteral("alp"));
        rig.clock.advance(400ms);
        QCOMPARE(rig.listRequests(), (QStringList {"page=3"}));
        // The old rows stay while the search loads.
        QCOMPARE(rig.files().rowCount(), 20);
        rig.clock.advance(100ms);
        QVERIFY(rig.settle());
        QTest::qWait(600);
        QCOMPARE(rig.names(), (QStringList {"Alpha plan.pdf"}));
        QVERIFY(!rig.controller->hasMore());
        QCOMPARE(rig.listRequests(), (QStringList {"page=3", "page=1 search=alp"}));
    }

    // The row leaves at once; a refused deletion reloads the same search.
    void deleteAndRefusedDelete()
    {
        FilesRig rig(3, QStringLiteral("alpha"));
        rig.knowledge().addFile(QStringLiteral("beta.pdf"));
        rig.controller->appeared();
        QVERIFY(rig.settle());
        rig.controller->setSearchQuery(QStringLiteral("alpha"));
        rig.clock.advance(500ms);
        QVERIFY(rig.settle());
        QCOMPARE(rig.files().rowCount(), 3);

        QSignalSpy pending(rig.controller.get(), &KnowledgeFilesController::pendingDeleteChanged);
        rig.controller->requestDelete(0);
        QVERIFY(rig.controller->hasPendingDelete());
        QCOMPARE(rig.controller->pendingDeleteName(), QStringLiteral("alpha 01.pdf"));
        rig.controller->cancelDelete();
        QVERIFY(!rig.controller->hasPendingDelete());
        QCOMPARE(rig.files().rowCount(), 3);

        rig.controller->requestDelete(0);
        rig.controller->confirmDelete();
        QCOMPARE(rig.files().rowCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(rig.knowledge().files().size(), size_t(3), test::kWaitMs);

        rig.knowledge().setDeleteStatus(500);
        rig.server.clearRequests();
        rig.controller->requestDelete(0);
        rig.controller->confirmDelete();
        QCOMPARE(rig.names(), (QStringList {"alpha 03.pdf"}));
        QTRY_COMPARE_WITH_TIMEOUT(rig.listRequests(), (QStringList {"page=1 search=alpha"}), test::kWaitMs);
        QVERIFY(rig.settle());
        QCOMPARE(rig.names(), (QStringList {"alpha 02.pdf", "alpha 03.pdf"}));
        QCOMPARE(pending.count(), 6);
    }

    // The new file shows at the top at once, then page 1 replaces the list;
    // a failure leaves one line and no row, and one upload runs at a time.
    void uploadState()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pricing.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("prices");
        file.close();

        FilesRig rig(2);
        rig.controller->appeared();
        QVERIFY(rig.settle());
        rig.controller->uploadFile(QUrl::fromLocalFile(path));
        QVERIFY(rig.controller->isUploading());
        rig.controller->uploadFile(QUrl::fromLocalFile(path)); // ignored while one runs
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller->isUploading(), test::kWaitMs);
        QCOMPARE(rig.names().first(), QStringLiteral("pricing.txt"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.names().size(), 3);
        QVERIFY(rig.controller->uploadError().isEmpty());
        QCOMPARE(rig.server.requestsTo(QStringLiteral("/api/knowledge/")).count(), 3); // 2 lists, 1 create

        rig.knowledge().setStorageStatus(403);
        rig.controller->uploadFile(QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller->isUploading(), test::kWaitMs);
        QCOMPARE(rig.controller->uploadError(), QStringLiteral("Couldn't upload “pricing.txt”."));
        QCOMPARE(rig.names().size(), 3);
        QCOMPARE(rig.knowledge().files().size(), size_t(3));
    }

    // The service's requests: the fixed query, the search only when given,
    // the search text never in the log, a refused delete reaching the caller.
    void serviceRequests()
    {
        test::KnowledgeRig rig;
        test::LogRecorder logs;
        QObject context;
        int done = 0;
        KnowledgeService::fetchPage(rig.client(), 2, std::nullopt, &context, [&](const auto &r) {
            QVERIFY(r.ok());
            ++done;
        });
        KnowledgeService::fetchPage(rig.client(), 1, QStringLiteral("Q&A ü"), &context, [&](const auto &r) {
            QVERIFY(r.ok());
            ++done;
        });
        KnowledgeService::fetchPage(rig.client(), 1, QString(), &context, [&](const auto &) { ++done; });
        QTRY_COMPARE_WITH_TIMEOUT(done, 3, test::kWaitMs);
        QStringList queries;
        for (const auto &request : rig.server.requestsTo(QStringLiteral("/api/knowledge/")))
            queries << request.query;
        queries.sort();
        QCOMPARE(queries,
                 (QStringList {"ordering=-created_at&knowledge_type__in=ask_ai&page=1&limit=10",
                               "ordering=-created_at&knowledge_type__in=ask_ai&page=1&limit=10"
                               "&file_name__icontains=Q%26A%20%C3%BC",
                               "ordering=-created_at&knowledge_type__in=ask_ai&page=2&limit=10"}));
        std::optional<APIResult<void>> deleted;
        KnowledgeService::deleteFile(rig.client(), QStringLiteral("missing"), &context,
                                     [&](const APIResult<void> &r) { deleted = r; });
        QTRY_VERIFY_WITH_TIMEOUT(deleted.has_value(), test::kWaitMs);
        QVERIFY(!deleted->ok());
        QVERIFY(deleted->error().isHttpError(404));
        QVERIFY(!logs.contains(QStringLiteral("Q&A")));
        QVERIFY(!logs.contains(QStringLiteral("deleted missing")));
    }

    // A controller gone before its reply: nothing lands, nothing crashes.
    void lateReplyLandsNowhere()
    {
        FilesRig rig(3);
        rig.server.enqueue("GET", QStringLiteral("/api/knowledge/"),
                           devserver::Reply {200, R"({"count":0,"size":10,"data":[]})", {}, 200ms});
        rig.controller->appeared();
        rig.tester.reset();
        rig.controller.reset();
        QTest::qWait(400);
        QCOMPARE(rig.server.requestsTo(QStringLiteral("/api/knowledge/")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKnowledgeFiles)
#include "tst_knowledgefiles.moc"
