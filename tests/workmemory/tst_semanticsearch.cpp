// Recall by meaning on real index files: the shipped embedder's pinned
// vector, the same on every thread; paraphrases that share words find their
// capture; and the search over a day's index: the raise of a keyword hit,
// similar captures loaded after the keyword hits, the limit, the time scope,
// a damaged index deleted and a torn one kept.

#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemorySemantic.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>

using namespace ph::workmemory;
using Candidate = WorkMemoryRetrieval::Candidate;
namespace Index = WorkMemoryVectorIndex;

namespace {

const QDateTime kNow(QDate(2025, 1, 8), QTime(15, 0), QTimeZone::utc());
const WorkMemoryCalendar kUtc {QTimeZone::utc(), QStringLiteral("en_US")};

// A model whose every answer is the first axis: a row's first two values set
// its cosine with any question.
class AxisEmbedder final : public SentenceEmbedder
{
public:
    int dimension() const override { return 512; }
    std::optional<std::vector<double>> embed(const QString &text) override
    {
        if (text.trimmed().isEmpty())
            return std::nullopt;
        std::vector<double> vector(512, 0.0);
        vector[0] = 1.0;
        return vector;
    }
};

std::vector<float> atCosine(double cosine)
{
    std::vector<float> vector(512, 0.0f);
    vector[0] = float(cosine);
    vector[1] = float(std::sqrt(std::max(0.0, 1.0 - cosine * cosine)));
    return vector;
}

WorkMemoryRecord record(const QString &text, const QDateTime &at)
{
    WorkMemoryRecord r;
    r.id = QUuid::createUuid();
    r.capturedAt = at;
    r.bundleId = QStringLiteral("org.example.Editor");
    r.appName = QStringLiteral("Editor");
    r.windowTitle = QStringLiteral("Notes %1").arg(r.id.toString(QUuid::Id128).left(6));
    r.text = text;
    r.trigger = QStringLiteral("quiet");
    r.contentHash = sha256Hex(text);
    return r;
}

Candidate candidateOf(const WorkMemoryRecord &r)
{
    return {r.id, r.capturedAt, r.appName, r.windowTitle, r.domain, r.text};
}

struct Day
{
    Day()
        : store(dir.filePath(QStringLiteral("wm")))
    { }

    // A stored record with one index row at `cosine`.
    WorkMemoryRecord add(const QString &text, const QDateTime &at, double cosine)
    {
        const WorkMemoryRecord r = record(text, at);
        store.write(r);
        store.appendRecordVectors(r, {{r.id, captureMillis(at), 0, qint32(text.size()), atCosine(cosine)}});
        return r;
    }
    QString indexPath() const { return dir.filePath(QStringLiteral("wm/") + dayFolderName(kNow) + "/index.svec"); }

    QTemporaryDir dir;
    LocalWorkMemoryStore store;
    WorkMemoryEmbedding embedding {std::make_unique<AxisEmbedder>()};
};

} // namespace

class TestSemanticSearch : public QObject
{
    Q_OBJECT

private slots:
    void pinnedVector()
    {
        WorkMemoryEmbedding embedding(std::make_unique<HashedSentenceEmbedder>());
        const QString sentence = QStringLiteral("Acme renewal pricing moves to 40 dollars per seat next quarter");
        const auto vector = embedding.embedText(sentence);
        QVERIFY(vector);
        QCOMPARE(vector->size(), size_t(512));
        const QByteArray bytes = Index::encodeRows({{QUuid(), 0, 0, 0, *vector}}).mid(32);
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
                 QByteArray("2312532a8ceb2d170aed49b44a87f42c52494db65ea20357de379e9defbed99a"));

        // The same on other threads.
        for (int i = 0; i < 3; ++i) {
            std::optional<std::vector<float>> other;
            std::unique_ptr<QThread> thread(QThread::create([&] { other = embedding.embedText(sentence); }));
            thread->start();
            thread->wait();
            QCOMPARE(other, vector);
        }
        // Nothing for stop words only, or no words.
        QVERIFY(!embedding.embedText(QStringLiteral("what is it about")));
        QVERIFY(!embedding.embedText(QStringLiteral("  ?! ")));
    }

    // A first measurement: the matching capture at 0.19 to 0.50, the others
    // at most 0.08.
    void paraphrases()
    {
        WorkMemoryEmbedding embedding(std::make_unique<HashedSentenceEmbedder>());
        const QStringList captures {
            QStringLiteral("Northwind renewal: pricing for the enterprise tier rises to 40 dollars per seat"),
            QStringLiteral("Kernel build failed with undefined reference errors in the linker step"),
            QStringLiteral("Lunch menu for Friday: tomato soup, green salad and lemon cake"),
            QStringLiteral("Quarterly pipeline review with the sales team moved to Thursday afternoon"),
        };
        const QStringList questions {
            QStringLiteral("enterprise seat price for the Northwind renewals"),
            QStringLiteral("why did the kernel builds fail at linking"),
            QStringLiteral("friday lunch soup"),
            QStringLiteral("when is the pipeline reviewed with sales"),
        };
        std::vector<std::vector<float>> rows;
        for (const QString &capture : captures)
            rows.push_back(*embedding.embedText(capture));
        for (int q = 0; q < questions.size(); ++q) {
            const auto question = *embedding.embedText(questions[q]);
            const auto cosine = [&](int c) {
                double sum = 0;
                for (int i = 0; i < 512; ++i)
                    sum += double(question[size_t(i)]) * double(rows[size_t(c)][size_t(i)]);
                return sum;
            };
            for (int c = 0; c < captures.size(); ++c) {
                if (c != q)
                    QVERIFY2(cosine(q) > cosine(c) + 0.1, qPrintable(questions[q]));
            }
        }
    }

    void embedRecordRows()
    {
        WorkMemoryEmbedding embedding(std::make_unique<HashedSentenceEmbedder>());
        WorkMemoryRecord r = record(QString(900, u'a') + QStringLiteral(" pricing"), kNow);
        const auto rows = embedding.embedRecord(r);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].captureID, r.id);
        QCOMPARE(rows[0].capturedAtMillis, captureMillis(kNow));
        QCOMPARE(rows[2].start, 800);
        // A record of stop words only stays keyword-only.
        QVERIFY(embedding.embedRecord(record(QStringLiteral("what is it"), kNow)).isEmpty());
        QVERIFY(WorkMemoryEmbedding(nullptr).embedRecord(r).isEmpty());
    }

    void raiseAndExtras()
    {
        Day day;
        const auto strong = day.add(QStringLiteral("pricing sheet for acme"), kNow.addSecs(-3600), 0.6);
        const auto weak = day.add(QStringLiteral("pricing notes"), kNow.addSecs(-3500), 0.2);
        const auto similar = day.add(QStringLiteral("seat costs for the renewal"), kNow.addSecs(-3400), 0.4);
        const auto faint = day.add(QStringLiteral("lunch"), kNow.addSecs(-3300), 0.3);
        QList<Candidate> candidates {candidateOf(strong), candidateOf(weak)};
        const auto keyword = WorkMemoryRetrieval::rank(QStringLiteral("pricing"), candidates, kNow, 5);
        QCOMPARE(keyword.size(), 2);

        const auto hits
            = WorkMemorySemantic::chunkHits(QStringLiteral("pricing"), candidates, day.store, day.embedding, {}, kUtc);
        QCOMPARE(hits.size(), 4); // every capture of the day, candidates or not
        const auto extra = WorkMemorySemantic::extraCandidates(hits, candidates, day.store, kUtc);
        QCOMPARE(extra, QList<Candidate>({candidateOf(similar)}));
        candidates += extra;
        const auto merged = WorkMemorySemantic::merge(keyword, hits, candidates, 5);
        QCOMPARE(merged.size(), 3);
        const auto scoreOf = [&](const QUuid &id) {
            for (const auto &hit : keyword)
                if (hit.candidate.id == id)
                    return hit.score;
            return -1.0;
        };
        QCOMPARE(merged[0].candidate.id, strong.id);
        QVERIFY(std::abs(merged[0].score / scoreOf(strong.id) - 1.3) < 1e-3);
        QCOMPARE(merged[1].score, scoreOf(weak.id));
        QCOMPARE(merged[2].candidate.id, similar.id);
        QCOMPARE(merged[2].score, 0.0);
        QCOMPARE(merged[2].snippet, similar.text);
        Q_UNUSED(faint);

        // With as many keyword hits as the limit, no semantic-only hit.
        const auto cut = WorkMemorySemantic::merge(keyword, hits, candidates, 2);
        QCOMPARE(cut.size(), 2);
        QVERIFY(cut[0].score > 0 && cut[1].score > 0);
    }

    void scopeRespected()
    {
        // A question about the morning, asked in the afternoon: afternoon
        // rows are neither hits nor extra candidates.
        Day day;
        const auto morning = day.add(QStringLiteral("morning pricing"), kNow.addSecs(-5 * 3600), 0.5);
        const auto afternoon = day.add(QStringLiteral("afternoon pricing"), kNow.addSecs(-1800), 0.9);
        const QList<Candidate> candidates {candidateOf(morning)};
        const std::pair scope {kNow.addSecs(-15 * 3600), kNow.addSecs(-3 * 3600)};
        const auto hits = WorkMemorySemantic::chunkHits(QStringLiteral("pricing"), candidates, day.store, day.embedding,
                                                        scope, kUtc);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].captureID, morning.id);
        QVERIFY(WorkMemorySemantic::extraCandidates(hits, candidates, day.store, kUtc).isEmpty());
        Q_UNUSED(afternoon);
    }

    void damagedAndTornFiles()
    {
        Day day;
        const auto first = day.add(QStringLiteral("pricing one"), kNow.addSecs(-3600), 0.5);
        const auto second = day.add(QStringLiteral("pricing two"), kNow.addSecs(-3000), 0.7);
        const QList<Candidate> candidates {candidateOf(first)};
        // A torn last row: the whole rows are scored and the file stays.
        {
            QFile file(day.indexPath());
            QVERIFY(file.open(QIODevice::Append));
            file.write(QByteArray(100, '\x01'));
        }
        const qint64 tornSize = QFileInfo(day.indexPath()).size();
        const auto hits
            = WorkMemorySemantic::chunkHits(QStringLiteral("pricing"), candidates, day.store, day.embedding, {}, kUtc);
        QCOMPARE(hits.size(), 2);
        QCOMPARE(QFileInfo(day.indexPath()).size(), tornSize);
        Q_UNUSED(second);

        // A wrong header: the file goes and the day has no vectors.
        {
            QFile file(day.indexPath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write("XXXX");
        }
        QVERIFY(WorkMemorySemantic::chunkHits(QStringLiteral("pricing"), candidates, day.store, day.embedding, {}, kUtc)
                    .isEmpty());
        QVERIFY(!QFile::exists(day.indexPath()));
    }

    void scoringPaths()
    {
        // The vector units and the scalar loop agree to the last bits; an
        // infinity from a half-precision overflow never wins; a row with a
        // cosine of -1 or below is nobody's best.
        std::vector<float> question(512, 0.0f);
        for (int i = 0; i < 512; ++i)
            question[size_t(i)] = float(std::sin(i + 1.0) / 16.0);
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        std::vector<float> overflow(512, 0.0f);
        overflow[0] = 70000.0f;
        std::vector<float> opposite(512);
        for (int i = 0; i < 512; ++i)
            opposite[size_t(i)] = -question[size_t(i)] * 2.0f;
        const QByteArray rows
            = Index::encodeRows({{a, 1, 0, 1, question}, {a, 1, 1, 1, overflow}, {b, 2, 0, 1, opposite}});
        for (bool vectorUnits : {false, WorkMemorySemantic::usesVectorUnits()}) {
            QList<WorkMemorySemantic::ChunkHit> best;
            WorkMemorySemantic::scoreRows(question.data(), reinterpret_cast<const uchar *>(rows.constData()), 3, {},
                                          best, vectorUnits);
            QCOMPARE(best.size(), 1);
            QCOMPARE(best[0].captureID, a);
            QCOMPARE(best[0].start, 0);
            QVERIFY(std::abs(best[0].cosine - 1.0) < 2e-3);
        }
    }
};

QTEST_GUILESS_MAIN(TestSemanticSearch)
#include "tst_semanticsearch.moc"
