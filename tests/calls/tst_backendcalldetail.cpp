#include "calls/BackendCallDetail.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "devserver/Backend.h"
#include "devserver/CallsRoutes.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace ph;
using namespace ph::calls;
using devserver::CallsRoutes;

namespace {

// The development backend with generated calls and a signed-in session.
struct Backend
{
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<CallsRoutes> calls;
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};

    Backend()
    {
        if (!server.listen())
            qFatal("the development backend could not listen");
        calls
            = std::make_unique<CallsRoutes>(server, 40, QDateTime(QDate(2026, 3, 18), QTime(12, 0), QTimeZone::utc()));
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool done = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qFatal("the session was not stored");
    }

    QStringList transcriptPages(qint64 callId) const
    {
        QStringList pages;
        for (const devserver::Request &request :
             server.requestsTo(QStringLiteral("/api/calls/%1/transcripts/").arg(callId)))
            pages << QUrlQuery(request.query).queryItemValue(QStringLiteral("page"));
        return pages;
    }
};

struct Detail
{
    ManualClock clock {QDateTime(QDate(2026, 3, 18), QTime(12, 0), QTimeZone::utc())};
    std::unique_ptr<BackendCallDetail> detail;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QAbstractItemModelTester> copyMenuTester;

    Detail(Backend &backend, qint64 callId, std::optional<records::CallListItem> seed = std::nullopt)
        : detail(
            std::make_unique<BackendCallDetail>(callId, std::move(seed), &backend.auth, backend.server.baseUrl(), clock,
                                                CalendarContext {QTimeZone::utc(), QLocale(QStringLiteral("en_GB"))}))
        , tester(std::make_unique<QAbstractItemModelTester>(detail->rows(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest))
        , copyMenuTester(std::make_unique<QAbstractItemModelTester>(
              detail->copyMenu(), QAbstractItemModelTester::FailureReportingMode::QtTest))
    { }

    bool load()
    {
        QSignalSpy finished(detail.get(), &BackendCallDetail::loadFinished);
        detail->load();
        return finished.wait(10000);
    }

    QStringList lineKeys() const
    {
        QStringList keys;
        for (const DetailRow &row : detail->rows()->rows()) {
            if (row.kind == u"line")
                keys << row.key;
        }
        return keys;
    }

    QStringList kinds() const
    {
        QStringList out;
        for (const DetailRow &row : detail->rows()->rows()) {
            if (out.isEmpty() || out.last() != row.kind)
                out << row.kind;
        }
        return out;
    }
};

bool noDuplicates(const QStringList &keys)
{
    return QSet<QString>(keys.begin(), keys.end()).size() == keys.size();
}

} // namespace

class BackendCallDetailTest : public QObject
{
    Q_OBJECT

private slots:
    // The header shows the seed at once; the five replies are applied in
    // order, however they arrive; the sections follow the data.
    void loadsInOrder()
    {
        Backend backend;
        backend.calls->setDelay(QStringLiteral("call"), std::chrono::milliseconds(300));
        records::CallListItem seed;
        seed.id = 8;
        seed.callTitle = QStringLiteral("From the list");
        Detail d(backend, 8, seed);
        QCOMPARE(d.detail->headerTitleText(), QStringLiteral("From the list"));
        QVERIFY(d.detail->isLoading());
        QVERIFY(!d.detail->showsLoadingView());
        QCOMPARE(d.kinds(), QStringList {QStringLiteral("loading")});

        QSignalSpy changed(d.detail.get(), &BackendCallDetail::contentChanged);
        d.detail->load();
        // The transcript arrives before the call but waits for it.
        QTest::qWait(150);
        QVERIFY(d.detail->data().transcripts.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !d.detail->isLoading(); }, 10000));
        QCOMPARE(d.detail->headerTitleText(), QStringLiteral("Northwind · call 8"));
        QCOMPARE(d.detail->data().selfRepIds, QSet<qint64> {81});
        // Call 8: commitments listed, follow-up present, 80 + 3 * 200 lines.
        QCOMPARE(
            d.kinds().mid(0, 6),
            (QStringList {QStringLiteral("commitments"), QStringLiteral("section"), QStringLiteral("questions"),
                          QStringLiteral("covered"), QStringLiteral("followUp"), QStringLiteral("transcriptLabel")}));
        QCOMPARE(d.lineKeys().size(), 50);
        QVERIFY(d.detail->hasMoreTranscripts());
        QCOMPARE(d.detail->rows()->rows().last().kind, QStringLiteral("more"));
        QVERIFY(d.detail->headerMetaText().startsWith(QStringLiteral("Inbound · 36 min · ")));
    }

    // A call the application creates (a live call) is its own: a new id,
    // listed first, and its detail is that call, not a generated one.
    void aCreatedCallIsItsOwn()
    {
        Backend backend;
        QNetworkAccessManager network;
        QNetworkRequest post(backend.server.baseUrl().resolved(QUrl(QStringLiteral("api/calls/"))));
        post.setRawHeader("Authorization", "Bearer " + backend.auth.accessToken().value_or(QString()).toUtf8());
        post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(
            network.post(post, R"({"call_type":"outbound","started_at":"2026-03-18T11:50:00Z"})"));
        QTRY_VERIFY(reply->isFinished());
        const qint64 id = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("id")).toInteger();
        QCOMPARE_GT(id, qint64(40));
        Detail d(backend, id);
        QVERIFY(d.load());
        QCOMPARE(d.detail->headerTitleText(), QStringLiteral("Live call 1"));
    }

    // A part of the call the server did not send is said above the rest,
    // never left out silently; a call without a live summary is no failure.
    // "Try again" loads the whole call again.
    void aPartThatFailsIsSaidWithARetry()
    {
        Backend backend;
        backend.server.enqueue("GET", QStringLiteral("/api/askai/9/"),
                               devserver::Reply::json(500, R"({"detail":"Server Error"})"));
        Detail d(backend, 9);
        QVERIFY(d.load());
        const int row = d.detail->rows()->indexOfKey(QStringLiteral("partsFailed"));
        QCOMPARE(row, 0);
        QCOMPARE(d.detail->rows()->rows().at(row).text,
                 QStringLiteral("The server did not send its insights; what shows here is without it."));
        QSignalSpy finished(d.detail.get(), &BackendCallDetail::loadFinished);
        d.detail->reload();
        QVERIFY(finished.wait(10000));
        QCOMPARE(d.detail->rows()->indexOfKey(QStringLiteral("partsFailed")), -1);
        QVERIFY(d.detail->rows()->indexOfKey(QStringLiteral("covered")) >= 0);

        backend.server.enqueue("GET", QStringLiteral("/api/coach/calls/7/live-summary/"),
                               devserver::Reply::json(404, R"({"detail":"Not found."})"));
        Detail unsummarised(backend, 7);
        QVERIFY(unsummarised.load());
        QCOMPARE(unsummarised.detail->rows()->indexOfKey(QStringLiteral("partsFailed")), -1);
    }

    // Each commitments state of the recap gives its card, or none.
    void commitmentStates_data()
    {
        QTest::addColumn<qint64>("callId");
        QTest::addColumn<QString>("card");
        QTest::newRow("ok") << qint64(4) << QString();
        QTest::newRow("none") << qint64(5) << QStringLiteral("Nothing was promised on this call.");
        QTest::newRow("unavailable") << qint64(6) << QStringLiteral("Commitments could not be read from this call.");
        QTest::newRow("no state") << qint64(7) << QStringLiteral("-");
    }
    void commitmentStates()
    {
        QFETCH(qint64, callId);
        QFETCH(QString, card);
        Backend backend;
        Detail d(backend, callId);
        QVERIFY(d.load());
        const int row = d.detail->rows()->indexOfKey(QStringLiteral("commitments"));
        if (card == u"-") {
            QCOMPARE(row, -1);
            return;
        }
        QVERIFY(row >= 0);
        const DetailRow &cardRow = d.detail->rows()->rows().at(row);
        QCOMPARE(cardRow.text, card);
        if (card.isEmpty()) {
            QCOMPARE(cardRow.items.size(), 2);
            QCOMPARE(cardRow.items.first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("AGREED"));
        }
    }

    // A failed transcript says so and offers to try again; nothing else is
    // lost.
    void transcriptFailure()
    {
        Backend backend;
        backend.calls->setTranscriptsFail(9, true);
        Detail d(backend, 9);
        QVERIFY(d.load());
        QCOMPARE(d.detail->rows()->rows().last().kind, QStringLiteral("transcriptFailed"));
        QCOMPARE(d.detail->rows()->rows().last().text, QStringLiteral("The transcript could not be loaded."));
        QCOMPARE(d.detail->rows()->indexOfKey(QStringLiteral("noTranscript")), -1);
        backend.calls->setTranscriptsFail(9, false);
        QSignalSpy pages(d.detail.get(), &BackendCallDetail::pageApplied);
        d.detail->retryTranscript();
        QVERIFY(pages.wait(10000));
        QCOMPARE(d.lineKeys().size(), 50);
        QCOMPARE(d.detail->rows()->indexOfKey(QStringLiteral("transcriptFailed")), -1);
    }

    // Pages come in order, each line once; a failed page is asked for again.
    void pagingRetriesAndNeverDuplicates()
    {
        Backend backend;
        backend.calls->setTranscriptLength(3, 130);
        backend.calls->failTranscriptPage(3, 2);
        Detail d(backend, 3);
        QVERIFY(d.load());
        QSignalSpy inserted(d.detail->rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(d.detail->rows(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(d.detail.get(), &BackendCallDetail::contentChanged);
        d.detail->loadMoreTranscripts();
        QVERIFY(QTest::qWaitFor([&] { return !d.detail->isLoadingMore(); }, 10000));
        QCOMPARE(d.lineKeys().size(), 50);
        QCOMPARE(d.detail->transcriptPage(), 1);
        QVERIFY(d.detail->hasMoreTranscripts());
        // Scrolling and a search for a line on page 3 share one pager.
        d.detail->loadMoreTranscripts();
        d.detail->jumpToTranscriptMoment(CallsRoutes::lineId(3, 124));
        d.detail->loadMoreTranscripts();
        QVERIFY(QTest::qWaitFor([&] { return d.detail->transcriptPage() == 3 && !d.detail->isLoadingMore(); }, 10000));
        QCOMPARE(backend.transcriptPages(3), (QStringList {"1", "2", "2", "3"}));
        const QStringList keys = d.lineKeys();
        QCOMPARE(keys.size(), 130);
        QVERIFY(noDuplicates(keys));
        QCOMPARE(keys.first(), QStringLiteral("line-%1").arg(CallsRoutes::lineId(3, 0)));
        QCOMPARE(keys.last(), QStringLiteral("line-%1").arg(CallsRoutes::lineId(3, 129)));
        QCOMPARE(reset.count(), 0);
        QVERIFY(inserted.count() >= 2);
        QVERIFY(!d.detail->hasMoreTranscripts());
        QCOMPARE(d.detail->rows()->rows().last().kind, QStringLiteral("line"));
        // The highlight follows 0.3 s after the page and lasts 2 s.
        QVERIFY(!d.detail->highlightedGuidanceId());
        d.clock.advance(BackendCallDetail::kHighlightDelay);
        QCOMPARE(d.detail->highlightedGuidanceId(), CallsRoutes::lineId(3, 124));
        const int card = d.detail->rows()->indexOfKey(QStringLiteral("guidance-%1").arg(CallsRoutes::lineId(3, 124)));
        QVERIFY(card > 0);
        QVERIFY(d.detail->rows()->rows().at(card).highlighted);
        d.clock.advance(BackendCallDetail::kHighlightFor);
        QVERIFY(!d.detail->highlightedGuidanceId());
        QVERIFY(!d.detail->rows()->rows().at(card).highlighted);
        // A loaded line highlights at once.
        d.detail->jumpToTranscriptMoment(CallsRoutes::lineId(3, 24));
        QCOMPARE(d.detail->highlightedGuidanceId(), CallsRoutes::lineId(3, 24));
    }

    // Every copy shows its confirmation for the full 1.8 s.
    void copiesAndConfirmation()
    {
        Backend backend;
        Detail d(backend, 4);
        // Before anything arrived only "Copy everything" can be chosen; the
        // menu's entries then turn on in place as the parts load.
        CopyMenuModel *menu = d.detail->copyMenu();
        QCOMPARE(menu->rowCount(), 7);
        QCOMPARE(menu->get(0).value(QStringLiteral("action")).toString(), QStringLiteral("everything"));
        QVERIFY(menu->get(0).value(QStringLiteral("enabled")).toBool());
        QVERIFY(!menu->data(menu->index(1), CopyMenuModel::EnabledRole).toBool());
        QSignalSpy reset(menu, &QAbstractItemModel::modelReset);
        QSignalSpy changed(menu, &QAbstractItemModel::dataChanged);
        QVERIFY(d.load());
        QCOMPARE(reset.count(), 0);
        QVERIFY(changed.count() > 0);
        QCOMPARE(menu->data(menu->index(1), CopyMenuModel::TextRole).toString(), QStringLiteral("Copy transcript"));
        QVERIFY(menu->data(menu->index(1), CopyMenuModel::EnabledRole).toBool());
        QVariantList items = d.detail->copyItems();
        QCOMPARE(items.size(), 7);
        for (const QVariant &item : items)
            QVERIFY2(item.toMap().value(QStringLiteral("enabled")).toBool(),
                     qPrintable(item.toMap().value(QStringLiteral("text")).toString()));
        d.detail->copy(QStringLiteral("transcript"));
        QCOMPARE(QGuiApplication::clipboard()->text(), transcriptCopyText(d.detail->data()));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Them\nLine 1:")));
        QCOMPARE(d.detail->copied(), QStringLiteral("Transcript copied"));
        d.clock.advance(std::chrono::milliseconds(1000));
        d.detail->copy(QStringLiteral("followUp"));
        QCOMPARE(QGuiApplication::clipboard()->text(), followUpText(d.detail->data()).value());
        d.clock.advance(std::chrono::milliseconds(1000));
        QCOMPARE(d.detail->copied(), QStringLiteral("Follow-up copied"));
        d.clock.advance(std::chrono::milliseconds(800));
        QCOMPARE(d.detail->copied(), QString());
        d.detail->copy(QStringLiteral("everything"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 wholeCallCopyText(d.detail->data(), {QTimeZone::utc(), QLocale(QStringLiteral("en_GB"))}));
        d.detail->copy(QStringLiteral("commitments"));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            QStringLiteral("Commitments\n\nAGREED\n- Send the deck, by Friday (You)")));
        // Nothing to copy: the clipboard and the confirmation stay.
        d.detail->copyToClipboard(QString(), QStringLiteral("never"));
        QCOMPARE(d.detail->copied(), QStringLiteral("Commitments copied"));
    }
};

QTEST_MAIN(BackendCallDetailTest)
#include "tst_backendcalldetail.moc"
