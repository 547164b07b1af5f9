// Work memory's sentence vectors from the local model server, against the
// fake server: the embedding model found among the server's models, both
// routes, any width brought to 512 values, replies refused when malformed,
// the fallback while the server cannot embed, and recall by meaning over
// the server's vectors, a day embedded again when the embedder changes.

#include "devserver/FakeModelServer.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/LocalModelServerEmbedder.h"
#include "support/OffThread.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemorySemantic.h"
#include "workmemory/WorkMemoryTestRecords.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::intelligence;
using namespace ph::workmemory;
using devserver::FakeModelServer;
using Candidate = WorkMemoryRetrieval::Candidate;

namespace {

const QDateTime kNow(QDate(2025, 1, 8), QTime(15, 0), QTimeZone::utc());
const WorkMemoryCalendar kUtc {QTimeZone::utc(), QStringLiteral("en_US")};
const QString kEmbeddingModel = QStringLiteral("nomic-embed-text:latest");

double cosineOf(const std::vector<float> &a, const std::vector<float> &b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += double(a[i]) * double(b[i]);
    return sum;
}

// The embedding over a server addressed at the fake, which offers a chat
// model and an embedding model; the hashed words as the fallback.
struct Rig
{
    FakeModelServer fake;
    std::shared_ptr<LocalModelServer> server = std::make_shared<LocalModelServer>();
    WorkMemoryEmbedding embedding {std::make_unique<HashedSentenceEmbedder>()};

    Rig()
    {
        fake.setModels({QStringLiteral("qwen2.5-3b-instruct-q4_k_m.gguf"), kEmbeddingModel});
        server->setAddress(fake.baseUrl().toString());
        embedding.setPreferred(std::make_unique<LocalModelServerEmbedder>(server));
    }

    std::optional<WorkMemoryEmbedding::Embedded> embed(const QString &text)
    {
        return ph::test::offThread([&] { return embedding.embed(text); });
    }
};

} // namespace

class TestModelServerEmbedder : public QObject
{
    Q_OBJECT

private slots:
    // The route to the server, whatever its width and endpoint: each text
    // reaches it, its vectors come back as the index's 512 values under the
    // model's name, and their cosines survive the projection. The fake
    // server's vectors make paraphrases alike by construction, so this says
    // nothing about how well a model tells meanings apart.
    void serverVectorsKeepTheirCosinesOverEveryRoute_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("openAIRoute");
        QTest::newRow("768 wide, /v1/embeddings") << 768 << true;
        QTest::newRow("384 wide, /v1/embeddings") << 384 << true;
        QTest::newRow("1024 wide, Ollama's /api/embed") << 1024 << false;
    }

    void serverVectorsKeepTheirCosinesOverEveryRoute()
    {
        QFETCH(int, width);
        QFETCH(bool, openAIRoute);
        Rig rig;
        rig.fake.setEmbeddingWidth(width);
        rig.fake.setOpenAIEmbeddings(openAIRoute);
        const QList<QPair<QString, QString>> pairs {
            {QStringLiteral("cost"), QStringLiteral("price")},
            {QStringLiteral("purchase vehicle"), QStringLiteral("buy car")},
            {QStringLiteral("customer problem"), QStringLiteral("client issue")},
        };
        for (const auto &[question, capture] : pairs) {
            const auto asked = rig.embed(question);
            QVERIFY(asked);
            QCOMPARE(asked->embedder, QStringLiteral("model-server/") + kEmbeddingModel);
            QCOMPARE(asked->vector.size(), size_t(512));
            const double meant = cosineOf(asked->vector, rig.embed(capture)->vector);
            QVERIFY2(meant > 0.9, qPrintable(question + QStringLiteral(": ") + QString::number(meant)));
            QVERIFY(std::abs(cosineOf(asked->vector, rig.embed(QStringLiteral("lunch menu"))->vector)) < 0.3);
        }
        QVERIFY(rig.fake.embeddingRequests() > 0);
    }

    // Without an embedding model, or while the server is gone or answers
    // nonsense, the hashed words serve; the server is asked again later,
    // not for every text.
    void fallsBackWhileTheServerCannotEmbed_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("only a chat model") << QStringLiteral("chat only");
        QTest::newRow("server gone") << QStringLiteral("gone");
        QTest::newRow("malformed reply") << QStringLiteral("malformed");
        QTest::newRow("model still loading") << QStringLiteral("loading");
    }

    void fallsBackWhileTheServerCannotEmbed()
    {
        QFETCH(QString, situation);
        Rig rig;
        if (situation == QStringLiteral("chat only"))
            rig.fake.setModels({QStringLiteral("qwen2.5-3b-instruct-q4_k_m.gguf")});
        else if (situation == QStringLiteral("gone"))
            rig.fake.goAway();
        else if (situation == QStringLiteral("malformed"))
            rig.fake.setEmbeddingReply(R"json({"data":[{"embedding":"not numbers"}]})json");
        else
            rig.fake.setLoading(true);
        const auto first = rig.embed(QStringLiteral("renewal price"));
        QVERIFY(first);
        QCOMPARE(first->embedder, QString());
        const int asked = rig.fake.isListening() ? rig.fake.modelRequests() + rig.fake.embeddingRequests() : 0;
        QVERIFY(rig.embed(QStringLiteral("seat count")));
        if (rig.fake.isListening())
            QCOMPARE(rig.fake.modelRequests() + rig.fake.embeddingRequests(), asked); // within the retry pause
    }

    void decodesReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("openai") << QByteArray(
            R"json({"data":[{"index":1,"embedding":[0,1]},{"index":0,"embedding":[1,0]}]})json")
                                << 2 << true;
        QTest::newRow("ollama") << QByteArray(R"json({"embeddings":[[1,2,3]]})json") << 1 << true;
        QTest::newRow("one vector short") << QByteArray(R"json({"embeddings":[[1,2,3]]})json") << 2 << false;
        QTest::newRow("index out of range")
            << QByteArray(R"json({"data":[{"index":3,"embedding":[1]}]})json") << 1 << false;
        QTest::newRow("index twice") << QByteArray(
            R"json({"data":[{"index":0,"embedding":[1]},{"index":0,"embedding":[2]}]})json")
                                     << 2 << false;
        QTest::newRow("text in a vector") << QByteArray(R"json({"embeddings":[[1,"2"]]})json") << 1 << false;
        QTest::newRow("widths differ") << QByteArray(R"json({"embeddings":[[1,2],[1,2,3]]})json") << 2 << false;
        QTest::newRow("empty vector") << QByteArray(R"json({"embeddings":[[]]})json") << 1 << false;
        QTest::newRow("too wide") << QByteArray(R"json({"embeddings":[[)json" + QByteArray("0,").repeated(9000)
                                                + "0]]}")
                                  << 1 << false;
        QTest::newRow("nested too deeply")
            << QByteArray(R"json({"embeddings":)json" + QByteArray(300, '[') + QByteArray(300, ']') + "}") << 1
            << false;
        QTest::newRow("no vectors") << QByteArray(R"json({"object":"list"})json") << 1 << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << 1 << false;
    }

    void decodesReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(bool, accepted);
        const auto vectors = LocalModelServerEmbedder::decodeReply(body, count);
        QCOMPARE(bool(vectors), accepted);
        if (QByteArrayView(QTest::currentDataTag()) == "openai")
            QCOMPARE(vectors->front(), SentenceEmbedder::Vector({1, 0})); // in the texts' order
    }

    void embeddingModelNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("embeds");
        QTest::newRow("nomic") << "nomic-embed-text:latest" << true;
        QTest::newRow("minilm") << "all-MiniLM-L6-v2.gguf" << true;
        QTest::newRow("bge") << "bge-m3" << true;
        QTest::newRow("e5") << "multilingual-e5-large" << true;
        QTest::newRow("chat") << "qwen2.5-3b-instruct-q4_k_m.gguf" << false;
        QTest::newRow("a word that holds gte") << "lengthen-7b" << false;
    }

    void embeddingModelNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, embeds);
        QCOMPARE(LocalModelServerEmbedder::isEmbeddingModel(name), embeds);
    }

    // Recall by meaning over the server's vectors: a question about "cost"
    // finds the capture that says "price" though they share no word, after
    // the day that the hashed words had embedded is embedded again.
    void recallByMeaningReembedsTheDay()
    {
        Rig rig;
        QTemporaryDir dir;
        LocalWorkMemoryStore store(dir.filePath(QStringLiteral("wm")));
        WorkMemoryEmbedding hashed(std::make_unique<HashedSentenceEmbedder>());
        QList<Candidate> candidates;
        for (const QString &text : {QStringLiteral("Price sheet"), QStringLiteral("Lunch order")}) {
            const WorkMemoryRecord r = ph::test::storedRecord(kNow.addSecs(-600 + 60 * int(candidates.size())), text);
            QVERIFY(store.write(r));
            QVERIFY(store.appendRecordVectors(r, hashed.embedRecord(r)));
            candidates.append({r.id, r.capturedAt, r.appName, r.windowTitle, r.domain, r.text});
        }
        const QString question = QStringLiteral("the cost");
        const auto hits = ph::test::offThread(
            [&] { return WorkMemorySemantic::chunkHits(question, candidates, store, rig.embedding, {}, kUtc); });
        QCOMPARE(store.indexEmbedder(kNow)->name, QStringLiteral("model-server/") + kEmbeddingModel);
        const auto best = WorkMemorySemantic::bestPerCapture(hits);
        QVERIFY2(best[candidates[0].id].cosine >= 0.35, qPrintable(QString::number(best[candidates[0].id].cosine)));
        QVERIFY(best[candidates[1].id].cosine < 0.35);

        // The server gone, the next question is the hashed words', and the
        // day follows it.
        rig.fake.goAway();
        ph::test::offThread(
            [&] { return WorkMemorySemantic::chunkHits(question, candidates, store, rig.embedding, {}, kUtc); });
        QCOMPARE(store.indexEmbedder(kNow)->name, QString());
    }
};

QTEST_GUILESS_MAIN(TestModelServerEmbedder)
#include "tst_modelserverembedder.moc"
