// Recall by meaning on real index files: the shipped embedder's pinned
// vector, the same on every thread; paraphrases that share words find their
// capture, and with the WordNet dictionary's synonyms those that share none
// (pairs and questions among other captures);
// and the search over a day's index: the raise of a keyword hit,
// similar captures loaded after the keyword hits, the limit, the time scope,
// a damaged index deleted and a torn one kept.

#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemorySemantic.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <span>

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

// Answers every text with one axis of its own, under a name of its own.
class NamedAxisEmbedder final : public SentenceEmbedder
{
public:
    NamedAxisEmbedder(QString name, int axis)
        : m_name(std::move(name))
        , m_axis(axis)
    { }
    int dimension() const override { return 512; }
    std::optional<Vector> embed(const QString &) override
    {
        Vector vector(512, 0.0);
        vector[size_t(m_axis)] = 1.0;
        return vector;
    }
    QString name() const override { return m_name; }

private:
    QString m_name;
    int m_axis;
};

double cosineOf(const std::vector<float> &a, const std::vector<float> &b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += double(a[i]) * double(b[i]);
    return sum;
}

// Pairs that mean the same and share no word, and pairs of different
// meanings.
struct Pair
{
    const char *question;
    const char *capture;
};
const Pair kParaphrases[] = {
    {"cost", "price"},
    {"buy", "purchase"},
    {"car", "automobile"},
    {"begin", "start"},
    {"help", "assist"},
    {"client", "customers"},
    {"answer", "reply"},
    {"talk", "speak"},
    {"salary", "wage"},
    {"bill", "invoice"},
    {"big mistake", "large error"},
    {"how much did the car cost", "automobile price"},
    {"when does the trial begin", "the test starts"},
    {"which client bought automobiles", "the customer purchased two cars"}, // an irregular past
};
const Pair kUnrelated[] = {
    {"cost", "lunch"},
    {"buy", "weather"},
    {"car", "invoice"},
    {"client", "error"},
    {"price", "start"},
    {"call", "deadline"},
    {"meeting notes", "price list"},
    {"renewal cost", "lunch order"},
    {"quarterly revenue", "dentist appointment"},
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

    // Questions find their capture among others: those that share words with
    // it by the hashed words alone (a first measurement: the matching capture
    // at 0.19 to 0.50, the others at most 0.08), and those that share none
    // with it through the dictionary's synonyms, the embedding the
    // application uses without a model server (the hashed words leave them
    // near 0).
    void paraphrases()
    {
        const QStringList captures {
            QStringLiteral("Northwind renewal: pricing for the enterprise tier rises to 40 dollars per seat"),
            QStringLiteral("Kernel build failed with undefined reference errors in the linker step"),
            QStringLiteral("Lunch menu for Friday: tomato soup, green salad and lemon cake"),
            QStringLiteral("Quarterly pipeline review with the sales team moved to Thursday afternoon"),
        };
        const QStringList sharingWords {
            QStringLiteral("enterprise seat price for the Northwind renewals"),
            QStringLiteral("why did the kernel builds fail at linking"),
            QStringLiteral("friday lunch soup"),
            QStringLiteral("when is the pipeline reviewed with sales"),
        };
        const QStringList sharingNone {
            QStringLiteral("how much does a place cost at the business level"),
            QStringLiteral("which mistakes stopped the compilation"),
            QStringLiteral("luncheon bill of fare"),
            QStringLiteral("weekly grapevine critique"),
        };
        const auto firstOfFour = [&captures](WorkMemoryEmbedding &embedding, const QStringList &questions) {
            std::vector<std::vector<float>> rows;
            for (const QString &capture : captures)
                rows.push_back(*embedding.embedText(capture));
            for (int q = 0; q < questions.size(); ++q) {
                const auto question = *embedding.embedText(questions[q]);
                for (int c = 0; c < captures.size(); ++c) {
                    if (c != q)
                        QVERIFY2(cosineOf(question, rows[size_t(q)]) > cosineOf(question, rows[size_t(c)]) + 0.1,
                                 qPrintable(questions[q]));
                }
            }
        };
        WorkMemoryEmbedding hashed(std::make_unique<HashedSentenceEmbedder>());
        firstOfFour(hashed, sharingWords);
        auto senses = std::make_shared<WordNetSenses>();
        QVERIFY2(senses->isAvailable(), "the WordNet dictionary (wordnet-base) is not installed");
        WorkMemoryEmbedding synonyms(std::make_unique<SynonymSentenceEmbedder>(senses));
        firstOfFour(synonyms, sharingNone);
        for (int q = 0; q < sharingNone.size(); ++q)
            QVERIFY(cosineOf(*hashed.embedText(sharingNone[q]), *hashed.embedText(captures[q])) < 0.1);
    }

    // Without a model server, the dictionary's synonyms bring words of one
    // meaning together: each paraphrase reaches the cosine at which a
    // capture is found by meaning alone (where the hashed words alone stay
    // near 0), and texts of different meanings stay below the cosine that
    // raises a keyword hit.
    void wordNetParaphrases_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("capture");
        QTest::addColumn<bool>("alike");
        const auto add = [](std::span<const Pair> pairs, bool alike) {
            for (const Pair &pair : pairs) {
                QTest::addRow("%s / %s", pair.question, pair.capture)
                    << QString::fromLatin1(pair.question) << QString::fromLatin1(pair.capture) << alike;
            }
        };
        add(kParaphrases, true);
        add(kUnrelated, false);
    }

    void wordNetParaphrases()
    {
        QFETCH(QString, question);
        QFETCH(QString, capture);
        QFETCH(bool, alike);
        auto senses = std::make_shared<WordNetSenses>();
        QVERIFY2(senses->isAvailable(), "the WordNet dictionary (wordnet-base) is not installed");
        WorkMemoryEmbedding synonyms(std::make_unique<SynonymSentenceEmbedder>(senses));
        const auto asked = synonyms.embed(question);
        QVERIFY(asked);
        QCOMPARE(asked->embedder, QStringLiteral("hashed+wordnet/2"));
        const double cosine = cosineOf(asked->vector, *synonyms.embedText(capture));
        if (alike) {
            QVERIFY2(cosine >= WorkMemorySemantic::kExtraCosine, qPrintable(QString::number(cosine)));
            WorkMemoryEmbedding hashed(std::make_unique<HashedSentenceEmbedder>());
            QVERIFY(cosineOf(*hashed.embedText(question), *hashed.embedText(capture)) < 0.1);
        } else {
            QVERIFY2(cosine < WorkMemorySemantic::kRaiseCosine, qPrintable(QString::number(cosine)));
        }
    }

    // A question in other words finds its capture by meaning alone, after
    // the keyword hits, and leaves an unrelated capture of the same day out.
    void wordNetRecall()
    {
        Day day;
        WorkMemoryEmbedding synonyms(std::make_unique<SynonymSentenceEmbedder>(std::make_shared<WordNetSenses>()));
        QList<Candidate> candidates;
        for (const QString &text : {QStringLiteral("The customer purchased two cars"),
                                    QStringLiteral("Lunch menu: tomato soup and green salad")}) {
            const WorkMemoryRecord r = record(text, kNow.addSecs(-600 + int(candidates.size())));
            day.store.write(r);
            QVERIFY(day.store.appendRecordVectors(r, synonyms.embedRecord(r)));
            candidates.append(candidateOf(r));
        }
        const QString question = QStringLiteral("which client bought automobiles");
        QVERIFY(WorkMemoryRetrieval::rank(question, candidates, kNow, 5).isEmpty());
        const auto hits = WorkMemorySemantic::chunkHits(question, candidates, day.store, synonyms, {}, kUtc);
        const auto merged = WorkMemorySemantic::merge({}, hits, candidates, 5);
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged[0].candidate.id, candidates[0].id);
        QCOMPARE(merged[0].score, 0.0);
    }

    void wordNetSenses()
    {
        WordNetSenses senses;
        QVERIFY(senses.isAvailable());
        const QStringList price = senses.senses(QStringLiteral("price"));
        QVERIFY(!price.isEmpty());
        QVERIFY(price.size() <= 3 * 4);
        QCOMPARE(senses.senses(QStringLiteral("prices")), price); // a plural finds its word
        QCOMPARE(senses.senses(QStringLiteral("bought")), senses.senses(QStringLiteral("buy"))); // an irregular form
        QVERIFY(senses.senses(QStringLiteral("xqzvtrw")).isEmpty());
        QVERIFY(senses.senses(QString()).isEmpty());
        // Only senses seen in use: not the surname "Begin", a noun.
        for (const QString &sense : senses.senses(QStringLiteral("begin")))
            QVERIFY2(sense.startsWith(u'v'), qPrintable(sense));
        // The words of the senses, the word itself in all of them.
        const QMap<QString, int> cost = senses.synonyms(QStringLiteral("cost"));
        QCOMPARE(cost.value(QStringLiteral("cost")), int(senses.senses(QStringLiteral("cost")).size()));
        QVERIFY(cost.value(QStringLiteral("price")) >= 1);
        QVERIFY(cost.contains(QStringLiteral("monetary_value")));
        QVERIFY(senses.synonyms(QStringLiteral("xqzvtrw")).isEmpty());
        // A dictionary that is not there gives no senses and no failure.
        WordNetSenses missing(QStringLiteral("/nonexistent"));
        QVERIFY(!missing.isAvailable());
        QVERIFY(missing.senses(QStringLiteral("price")).isEmpty());
        QVERIFY(missing.synonyms(QStringLiteral("price")).isEmpty());
    }

    // Vectors of a server of any width come to 512 values; cosines stay
    // close to the original ones.
    void projection()
    {
        for (const size_t width : {size_t(384), size_t(512), size_t(768), size_t(1024)}) {
            SentenceEmbedder::Vector a(width), b(width);
            for (size_t i = 0; i < width; ++i) {
                a[i] = std::sin(double(i) * 0.37);
                b[i] = a[i] + 0.6 * std::cos(double(i) * 1.91);
            }
            const auto pa = projectToIndexWidth(a);
            const auto pb = projectToIndexWidth(b);
            QCOMPARE(pa.size(), size_t(512));
            QCOMPARE(projectToIndexWidth(a), pa); // fixed
            const auto cosine = [](const SentenceEmbedder::Vector &x, const SentenceEmbedder::Vector &y) {
                double dot = 0, xx = 0, yy = 0;
                for (size_t i = 0; i < x.size(); ++i)
                    dot += x[i] * y[i], xx += x[i] * x[i], yy += y[i] * y[i];
                return dot / std::sqrt(xx * yy);
            };
            QVERIFY2(std::abs(cosine(pa, pb) - cosine(a, b)) < 0.08, qPrintable(QString::number(width)));
        }
    }

    // An index holds one embedder's rows: another's are not mixed in, the
    // day is marked for re-embedding instead, and nothing is read until it is.
    void oneEmbedderPerIndex()
    {
        Day day;
        const WorkMemoryRecord first = record(QStringLiteral("pricing sheet"), kNow.addSecs(-60));
        const WorkMemoryRecord second = record(QStringLiteral("seat counts"), kNow.addSecs(-30));
        day.store.write(first);
        day.store.write(second);
        Index::Row row {first.id, captureMillis(first.capturedAt), 0, 5, atCosine(0.5), QStringLiteral("a")};
        QVERIFY(day.store.appendRecordVectors(first, {row}));
        using Recorded = LocalWorkMemoryStore::IndexEmbedder;
        QCOMPARE(day.store.indexEmbedder(kNow), Recorded({QStringLiteral("a"), false}));
        row.captureID = second.id;
        row.embedder = QStringLiteral("b");
        QVERIFY(day.store.appendRecordVectors(second, {row}));
        QCOMPARE(day.store.indexEmbedder(kNow), Recorded({QStringLiteral("a"), true}));
        QFile file(day.indexPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(Index::decode(file.readAll())->size(), 1);
        const auto scanned = [&](const QString &embedder) {
            return day.store.scanDayIndex(kNow, embedder, [](const uchar *, qsizetype) {});
        };
        QVERIFY(!scanned(QStringLiteral("a")));
        QVERIFY(!scanned(QStringLiteral("b")));

        // Re-embedded: every record of the day under one name.
        WorkMemoryEmbedding embedding(std::make_unique<NamedAxisEmbedder>(QStringLiteral("b"), 3));
        QCOMPARE(embedding.reembedDay(day.store, kNow), QStringLiteral("b"));
        QCOMPARE(day.store.indexEmbedder(kNow), Recorded({QStringLiteral("b"), false}));
        QVERIFY(scanned(QStringLiteral("b")));
        QVERIFY(!scanned(QStringLiteral("a")));

        // The last row gone, the index and its record go too.
        QVERIFY(day.store.remove(first));
        QVERIFY(day.store.remove(second));
        QVERIFY(!day.store.indexEmbedder(kNow));
        QVERIFY(!QFile::exists(QFileInfo(day.indexPath()).path() + QStringLiteral("/index.embedder")));
    }

    // A question finds only rows of its own embedder: a day made by
    // another is embedded again before it is read, and again when the
    // embedder changes back.
    void aChangeOfEmbedderReembeds()
    {
        Day day;
        WorkMemoryEmbedding hashed(std::make_unique<HashedSentenceEmbedder>());
        QList<Candidate> candidates;
        for (const QString &text : {QStringLiteral("price list for the renewal"), QStringLiteral("lunch order")}) {
            const WorkMemoryRecord r = record(text, kNow.addSecs(-600 + int(candidates.size())));
            day.store.write(r);
            QVERIFY(day.store.appendRecordVectors(r, hashed.embedRecord(r)));
            candidates.append(candidateOf(r));
        }
        QCOMPARE(day.store.indexEmbedder(kNow)->name, QString());

        WorkMemoryEmbedding synonyms(std::make_unique<SynonymSentenceEmbedder>(std::make_shared<WordNetSenses>()));
        const QString question = QStringLiteral("what does the renewal cost");
        auto hits = WorkMemorySemantic::chunkHits(question, candidates, day.store, synonyms, {}, kUtc);
        QCOMPARE(day.store.indexEmbedder(kNow)->name, QStringLiteral("hashed+wordnet/2"));
        QCOMPARE(hits.size(), 2);
        auto best = WorkMemorySemantic::bestPerCapture(hits);
        const double withSenses = best[candidates[0].id].cosine;
        QVERIFY(withSenses > best[candidates[1].id].cosine + 0.2);

        hits = WorkMemorySemantic::chunkHits(question, candidates, day.store, hashed, {}, kUtc);
        QCOMPARE(day.store.indexEmbedder(kNow)->name, QString());
        QCOMPARE(hits.size(), 2);
        best = WorkMemorySemantic::bestPerCapture(hits);
        QVERIFY(best[candidates[0].id].cosine < withSenses - 0.1); // "cost" is not "price" here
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
