// Work memory's recall. Budgets on the development machine, a mean over
// budget is reported as an error:
// - the ten most similar of 100,000 rows of 512 halves in mapped day index
//   files, on one core: 20 ms with the vector units (the scalar loop is
//   measured too, budget 100 ms);
// - recall over 2,000 candidates of 4,000 characters: keyword ranking 50 ms,
//   with the semantic search 150 ms;
// - the digest and the intent block over 5,000 visits: 30 ms;
// - embedding a record of 48 chunks with the shipped embedder: 10 ms.

#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemoryChunk.h"
#include "workmemory/WorkMemoryDigest.h"
#include "workmemory/WorkMemoryIntent.h"
#include "workmemory/WorkMemoryRetrieval.h"
#include "workmemory/WorkMemorySemantic.h"

#include "BenchTiming.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace ph::workmemory;
using Candidate = WorkMemoryRetrieval::Candidate;

namespace {

// A fixed instant instead of the current time, so the ages of rows, captures and visits are the
// same in each run.
const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);
const WorkMemoryCalendar kUtc {QTimeZone::utc(), QStringLiteral("en_US")};

// Returns the same 3,000 pseudo-random words on each call: the list is built at the first call
// from a fixed seed, so texts, titles and questions can draw on a common stock. Words are not
// checked for duplicates.
const QStringList &vocabulary()
{
    static const QStringList words = [] {
        QStringList list;
        QRandomGenerator random(7);
        for (int i = 0; i < 3000; ++i) {
            QString word;
            // bounded(8) yields 0 to 7, so a word has 3 to 10 letters.
            const int length = 3 + int(random.bounded(8));
            for (int k = 0; k < length; ++k)
                word += QChar(u'a' + int(random.bounded(26)));
            list.append(word);
        }
        return list;
    }();
    return words;
}

// Strings random vocabulary words together until the text is at least as long as asked, then cuts
// it to exactly that length, which may split the last word. About one separator in twelve ends a
// sentence. The caller's generator advances, so successive calls give different texts.
QString prose(QRandomGenerator &random, qsizetype length)
{
    QString text;
    while (text.size() < length) {
        text += vocabulary()[int(random.bounded(vocabulary().size()))];
        text += random.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    text.truncate(length);
    return text;
}

// Draws 512 components from -1 up to 1 and divides each by the vector's Euclidean length. With
// both sides at length one, a plain dot product of two such vectors is their cosine.
std::vector<float> unitVector(QRandomGenerator &random)
{
    std::vector<float> vector(512);
    double sum = 0;
    for (float &value : vector) {
        value = float(random.generateDouble() * 2 - 1);
        sum += double(value) * value;
    }
    for (float &value : vector)
        value = float(value / std::sqrt(sum));
    return vector;
}

// Ten days of 10,000 rows each.
struct IndexFiles
{
    // Members are built in the order they are declared, so dir has to stay above store: the
    // store's path comes from it, and the folder must outlive the store.
    IndexFiles()
        : store(dir.filePath(QStringLiteral("wm")))
    {
        QRandomGenerator random(11);
        for (int day = 0; day < 10; ++day) {
            QList<WorkMemoryVectorIndex::Row> rows;
            const QDateTime at = kNow.addDays(-day);
            // Rows of a day are one millisecond apart. 10,000 of them span ten seconds from noon
            // UTC, so no row spills into the next day.
            for (int k = 0; k < 10000; ++k)
                rows.append({QUuid::createUuid(), at.toMSecsSinceEpoch() + k, 0, 400, unitVector(random)});
            store.appendVectors(rows, at);
            days.append(at);
        }
        question = unitVector(random);
    }
    QTemporaryDir dir;
    LocalWorkMemoryStore store;
    QList<QDateTime> days;
    std::vector<float> question;
};

// The argument picks the code path: 1 scores with the vector units, 0 with the scalar loop. Both
// run over the same files and the same question.
void BM_TopTenOverIndex(benchmark::State &state)
{
    // Static, so the 100,000 rows are generated and written once, at the first run, and outside
    // the timed part.
    static IndexFiles files;
    const bool vectorUnits = state.range(0) == 1;
    // Without this check a processor lacking the units would be held to the 20 ms budget for a
    // path it cannot run.
    if (vectorUnits && !WorkMemorySemantic::usesVectorUnits()) {
        state.SkipWithError("no AVX2, F16C and FMA on this processor");
        return;
    }
    ph::bench::timedAgainstBudget(
        state,
        [&] {
            // One hit list is passed through all ten day files, so the final sort picks the best
            // across days, not the best of each day.
            QList<WorkMemorySemantic::ChunkHit> best;
            for (const QDateTime &day : files.days)
                files.store.scanDayIndex(day, [&](const uchar *rows, qsizetype count) {
                    WorkMemorySemantic::scoreRows(files.question.data(), rows, count, {}, best, vectorUnits);
                });
            // Only the first ten places are put in order, highest cosine first, which costs less
            // than sorting the whole list. At least ten hits must be present, as begin() + 10 may
            // not lie past the end.
            std::partial_sort(best.begin(), best.begin() + 10, best.end(),
                              [](const auto &a, const auto &b) { return a.cosine > b.cosine; });
            return best.size();
        },
        vectorUnits ? 20.0 : 100.0);
}
BENCHMARK(BM_TopTenOverIndex)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

// 2,000 stored captures of 4,000 characters over four days, embedded.
struct Captures
{
    // Writes each record, its vectors and a matching candidate under one id, so that a semantic
    // hit in the store and a keyword candidate can refer to the same capture.
    Captures()
        : store(dir.filePath(QStringLiteral("wm")))
    {
        QRandomGenerator random(5);
        for (int i = 0; i < 2000; ++i) {
            WorkMemoryRecord r;
            r.id = QUuid::createUuid();
            // One capture a minute, counted back from a second before kNow, so none lies in the
            // future for the ranking. The last, i = 1999, is 119,941 seconds back, a little over
            // 33 hours.
            r.capturedAt = kNow.addSecs(-60 * i - 1);
            r.bundleId = QStringLiteral("org.example.Editor");
            r.appName = QStringLiteral("Editor");
            // 300 different titles, so each one occurs six or seven times among the 2,000
            // captures.
            r.windowTitle = QStringLiteral("Document %1").arg(i % 300);
            r.text = prose(random, 4000);
            r.trigger = QStringLiteral("quiet");
            r.contentHash = sha256Hex(r.text);
            store.write(r);
            store.appendRecordVectors(r, embedding.embedRecord(r));
            candidates.append({r.id, r.capturedAt, r.appName, r.windowTitle, r.domain, r.text});
        }
        // Three words from the stock the texts are made of, so the keyword ranking has real
        // matches to score.
        question = vocabulary()[10] + u' ' + vocabulary()[20] + u' ' + vocabulary()[30];
    }
    // Declared before store for the same reason as in IndexFiles: the store's path is taken from
    // it.
    QTemporaryDir dir;
    LocalWorkMemoryStore store;
    WorkMemoryEmbedding embedding {std::make_unique<HashedSentenceEmbedder>()};
    QList<Candidate> candidates;
    QString question;
};

// Builds the captures at the first call and shares them between the two retrieval benchmarks,
// since writing and embedding 2,000 records is slow setup.
Captures &captures()
{
    static Captures shared;
    return shared;
}

void BM_RetrieveKeyword(benchmark::State &state)
{
    // Fetched before the timing starts, so the setup done by a first call is not measured.
    Captures &c = captures();
    ph::bench::timedAgainstBudget(
        state, [&] { return WorkMemoryRetrieval::rank(c.question, c.candidates, kNow, 5).size(); }, 50.0);
}
BENCHMARK(BM_RetrieveKeyword)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RetrieveWithSemantic(benchmark::State &state)
{
    Captures &c = captures();
    ph::bench::timedAgainstBudget(
        state,
        [&] {
            // A fresh list for each round, because extra candidates are appended below. Appending
            // to the shared one would make it grow from round to round and change the load of
            // later benchmarks.
            QList<Candidate> candidates = c.candidates;
            const auto hits = WorkMemoryRetrieval::rank(c.question, candidates, kNow, 5);
            const auto chunks
                = WorkMemorySemantic::chunkHits(c.question, candidates, c.store, c.embedding, std::nullopt, kUtc);
            // The keyword ranking has already run on the 2,000 candidates alone; only merge sees
            // the list with the extras.
            candidates += WorkMemorySemantic::extraCandidates(chunks, candidates, c.store, kUtc);
            return WorkMemorySemantic::merge(hits, chunks, candidates, 5).size();
        },
        150.0);
}
BENCHMARK(BM_RetrieveWithSemantic)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DigestAndIntent(benchmark::State &state)
{
    QRandomGenerator random(3);
    QList<WorkMemoryDigest::Visit> visits;
    for (int i = 0; i < 5000; ++i) {
        // 400 places over 5,000 visits, so a place recurs about a dozen times. Those divisible by
        // three get a domain, 134 of the 400.
        const int place = int(random.bounded(400));
        std::optional<QString> domain;
        if (place % 3 == 0)
            domain = vocabulary()[place] + QStringLiteral(".example");
        // Visits run backwards from kNow, 20 seconds apart, over nearly 28 hours. The title
        // depends on the place alone, so returning to a place repeats its title exactly.
        visits.append({kNow.addSecs(-20 * i), QStringLiteral("Browser"),
                       QStringLiteral("\u25d0 %1 %2 - 3 new items").arg(vocabulary()[place], vocabulary()[place + 1]),
                       domain, 1});
    }
    ph::bench::timedAgainstBudget(
        state,
        [&] {
            const auto text = WorkMemoryDigest::render(WorkMemoryDigest::items(visits, 15), kUtc);
            const auto moments = WorkMemoryIntent::moments(visits);
            const auto common = WorkMemoryIntent::commonTokens(visits, 0.2);
            return text->size()
                + WorkMemoryIntent::render(WorkMemoryIntent::episodes(moments, 2, common, 0.15), kNow, kUtc).size();
        },
        30.0);
}
BENCHMARK(BM_DigestAndIntent)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EmbedRecord(benchmark::State &state)
{
    WorkMemoryEmbedding embedding(std::make_unique<HashedSentenceEmbedder>());
    QRandomGenerator random(9);
    WorkMemoryRecord record;
    record.id = QUuid::createUuid();
    record.capturedAt = kNow;
    // 48 times 400 makes 19,200 characters.
    record.text = prose(random, 48 * 400);
    // Where chunks end is decided by the chunker, not here, so the count is checked: the budget is
    // meant for 48 chunks, and a change in chunking should show as an error and not as a shifted
    // time.
    if (WorkMemoryChunk::chunk(record.text).size() != 48)
        state.SkipWithError("the record does not make 48 chunks");
    ph::bench::timedAgainstBudget(
        state, [&] { return embedding.embedRecord(record).size(); }, 10.0);
}
BENCHMARK(BM_EmbedRecord)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
