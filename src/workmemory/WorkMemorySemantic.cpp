/*
 * Finds captures that resemble a question in meaning and blends them into the keyword hits.
 * chunkHits() embeds the question, brings the index of each candidate's day up to date with the
 * same embedder and has scoreRows() compare the rows. extraCandidates() then loads strong captures
 * that were not among the candidates, and merge() raises keyword hits that also match by vector
 * and appends a few others below them. Both reduce the chunk hits to the best one per capture
 * first.
 */
#include "workmemory/WorkMemorySemantic.h"

#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemoryVectorIndex.h"

#include <QMap>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Settles at build time whether dotVector() exists; whether the processor can run it is asked at
// run time by usesVectorUnits().
#define PH_HAVE_X86 1
#endif

namespace ph::workmemory::WorkMemorySemantic {

namespace {

namespace Index = WorkMemoryVectorIndex;

// Ahead of the vector a row holds 16 bytes of capture id, 8 of capture time, 4 of chunk start and
// 4 of chunk length, the numbers in little-endian order. scoreRows() reads them at 0, 16, 24 and
// 28.
constexpr qsizetype kVectorOffset = 32;

const std::array<float, 65536> &halfTable()
{
    // Holds the float for every 16-bit pattern, so a conversion is one lookup. The table takes 256
    // KB and is built on the heap, as a local array of that size could strain a thread's stack.
    static const auto table = [] {
        auto values = std::make_unique<std::array<float, 65536>>();
        for (quint32 h = 0; h < 65536; ++h)
            (*values)[h] = Index::fromHalf(quint16(h));
        return values;
    }();
    return *table;
}

float dotScalar(const float *question, const uchar *halves)
{
    const auto &table = halfTable();
    float sum = 0;
    for (qsizetype i = 0; i < Index::kDimension; ++i)
        sum += question[i] * table[qFromLittleEndian<quint16>(halves + 2 * i)];
    return sum;
}

#ifdef PH_HAVE_X86
// Handles 32 values per round, so kDimension must be a multiple of 32 or the loads run past both
// vectors. The attribute allows these instructions in this function alone, and calling it on a
// processor without them is fatal. Its additions run in another order than in dotScalar(), so the
// last digits may differ.
__attribute__((target("avx2,f16c,fma"))) float dotVector(const float *question, const uchar *halves)
{
    __m256 a0 = _mm256_setzero_ps();
    __m256 a1 = _mm256_setzero_ps();
    __m256 a2 = _mm256_setzero_ps();
    __m256 a3 = _mm256_setzero_ps();
    // Four separate sums let the processor overlap the multiply-adds, which would otherwise each
    // wait for the one before.
    for (qsizetype i = 0; i < Index::kDimension; i += 32) {
        const auto *h = reinterpret_cast<const __m128i *>(halves + 2 * i);
        a0 = _mm256_fmadd_ps(_mm256_loadu_ps(question + i), _mm256_cvtph_ps(_mm_loadu_si128(h)), a0);
        a1 = _mm256_fmadd_ps(_mm256_loadu_ps(question + i + 8), _mm256_cvtph_ps(_mm_loadu_si128(h + 1)), a1);
        a2 = _mm256_fmadd_ps(_mm256_loadu_ps(question + i + 16), _mm256_cvtph_ps(_mm_loadu_si128(h + 2)), a2);
        a3 = _mm256_fmadd_ps(_mm256_loadu_ps(question + i + 24), _mm256_cvtph_ps(_mm_loadu_si128(h + 3)), a3);
    }
    // Folds the 32 partial sums into one: four registers to one, then eight lanes to four, two and
    // one.
    const __m256 sum = _mm256_add_ps(_mm256_add_ps(a0, a1), _mm256_add_ps(a2, a3));
    const __m128 half = _mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1));
    const __m128 pairs = _mm_add_ps(half, _mm_movehl_ps(half, half));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
}
#endif

} // namespace

bool usesVectorUnits()
{
#ifdef PH_HAVE_X86
    static const bool supported
        = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c") && __builtin_cpu_supports("fma");
    return supported;
#else
    return false;
#endif
}

// Appends to best without clearing it, so one list can collect several days. Question must hold
// kDimension floats of a unit vector for the dot product to be a cosine, and vectorUnits may be
// true only where usesVectorUnits() is.
void scoreRows(const float *question, const uchar *rows, qsizetype count, const std::optional<MillisWindow> &window,
               QList<ChunkHit> &best, bool vectorUnits)
{
#ifndef PH_HAVE_X86
    vectorUnits = false;
#endif
    // Neighbouring rows of one capture form a run that yields a single hit: cosines 0.2, 0.7 and
    // 0.5 give just 0.7. If the capture turns up again after another, it gets a second hit, which
    // bestPerCapture() folds in.
    const uchar *runId = nullptr;
    std::optional<ChunkHit> runBest;
    const auto flush = [&] {
        if (runBest)
            best.append(*runBest);
        runBest.reset();
    };
    for (qsizetype k = 0; k < count; ++k) {
        const uchar *row = rows + k * Index::kRowSize;
        const qint64 millis = qFromLittleEndian<qint64>(row + 16);
        // The window includes its start and excludes its end, so adjoining windows don't share a
        // capture.
        if (window && (millis < window->first || millis >= window->second))
            continue;
#ifdef PH_HAVE_X86
        const float dot
            = vectorUnits ? dotVector(question, row + kVectorOffset) : dotScalar(question, row + kVectorOffset);
#else
        const float dot = dotScalar(question, row + kVectorOffset);
#endif
        const double cosine = double(dot);
        // Drops NaN and infinite results, which a damaged row could give and which would upset the
        // sorting later on.
        if (!std::isfinite(cosine) || !(cosine > -1.0))
            continue;
        if (!runId || std::memcmp(runId, row, 16) != 0) {
            flush();
            runId = row;
        }
        if (!runBest || cosine > runBest->cosine) {
            runBest = ChunkHit {QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(row), 16)), cosine,
                                qFromLittleEndian<qint32>(row + 24), qFromLittleEndian<qint32>(row + 28), millis};
        }
    }
    // The last run has no following capture to close it, so it is written out here.
    flush();
}

QList<ChunkHit> chunkHits(const QString &question, const QList<Candidate> &candidates, LocalWorkMemoryStore &store,
                          WorkMemoryEmbedding &embedding, const std::optional<std::pair<QDateTime, QDateTime>> &scope,
                          const WorkMemoryCalendar &calendar)
{
    if (candidates.isEmpty())
        return {};
    const std::optional<WorkMemoryEmbedding::Embedded> embedded = embedding.embed(question);
    if (!embedded)
        return {};
    // Candidates come newest first: one day's bounds serve its run.
    QMap<qint64, QDateTime> days;
    QDateTime dayStart;
    QDateTime dayEnd;
    for (const Candidate &candidate : candidates) {
        if (dayStart.isValid() && candidate.capturedAt >= dayStart && candidate.capturedAt < dayEnd)
            continue;
        dayStart = calendar.startOfDay(candidate.capturedAt);
        // If the next day can't be worked out, the range is empty and the following candidate
        // simply asks the calendar again. The map removes repeated days, so candidates in another
        // order would cost time but not change the result.
        dayEnd = calendar.addDays(dayStart, 1).value_or(dayStart);
        days.insert(dayStart.toMSecsSinceEpoch(), dayStart);
    }
    std::optional<MillisWindow> window;
    if (scope)
        window = MillisWindow {scope->first.toMSecsSinceEpoch(), scope->second.toMSecsSinceEpoch()};
    QList<ChunkHit> hits;
    for (const QDateTime &day : std::as_const(days)) {
        // A day whose rows another embedder made, or that lacks rows, is
        // embedded again first: vectors of two embedders are never compared.
        const auto recorded = store.indexEmbedder(day);
        // reembedDay() returns nullopt on failure, which also differs from the question's
        // embedder, so a day that couldn't be renewed is skipped in the same way as one renewed by
        // another embedder.
        if (recorded && (recorded->name != embedded->embedder || recorded->stale)
            && embedding.reembedDay(store, day) != embedded->embedder)
            continue;
        store.scanDayIndex(day, embedded->embedder, [&](const uchar *rows, qsizetype count) {
            scoreRows(embedded->vector.data(), rows, count, window, hits);
        });
    }
    return hits;
}

QHash<QUuid, ChunkHit> bestPerCapture(const QList<ChunkHit> &hits)
{
    QHash<QUuid, ChunkHit> best;
    for (const ChunkHit &hit : hits) {
        auto found = best.find(hit.captureID);
        if (found == best.end()) {
            if (hit.cosine > -1.0)
                best.insert(hit.captureID, hit);
        } else if (hit.cosine > found->cosine) {
            *found = hit;
        }
    }
    return best;
}

namespace {

// The entries at or above `threshold` whose capture is not in `taken`, most
// similar first, at most three.
QList<ChunkHit> strongest(const QHash<QUuid, ChunkHit> &best, const QSet<QUuid> &taken, double threshold)
{
    QList<ChunkHit> result;
    for (const ChunkHit &hit : best)
        if (hit.cosine >= threshold && !taken.contains(hit.captureID))
            result.append(hit);
    // A hash has no fixed order, so equal cosines are decided by capture id; otherwise the cut to
    // kMaxExtra could pick different captures from run to run.
    std::sort(result.begin(), result.end(), [](const ChunkHit &a, const ChunkHit &b) {
        if (a.cosine != b.cosine)
            return a.cosine > b.cosine;
        return a.captureID < b.captureID;
    });
    if (result.size() > kMaxExtra)
        result.resize(kMaxExtra);
    return result;
}

} // namespace

QList<Candidate> extraCandidates(const QList<ChunkHit> &hits, const QList<Candidate> &candidates,
                                 LocalWorkMemoryStore &store, const WorkMemoryCalendar &calendar)
{
    QSet<QUuid> known;
    for (const Candidate &candidate : candidates)
        known.insert(candidate.id);
    const QList<ChunkHit> wanted = strongest(bestPerCapture(hits), known, kExtraCosine);
    struct Group
    {
        QDateTime day;
        QSet<qint64> times;
        QSet<QUuid> ids;
    };
    // One group per calendar day means the store is asked once for each day, however many captures
    // were found on it.
    QMap<qint64, Group> groups;
    for (const ChunkHit &hit : wanted) {
        const QDateTime day
            = calendar.startOfDay(QDateTime::fromMSecsSinceEpoch(hit.capturedAtMillis, QTimeZone::utc()));
        Group &group = groups[day.toMSecsSinceEpoch()];
        group.day = day;
        group.times.insert(hit.capturedAtMillis);
        group.ids.insert(hit.captureID);
    }
    QList<Candidate> result;
    for (const Group &group : std::as_const(groups)) {
        for (const WorkMemoryRecord &record : store.recordsOnDay(group.times, group.day)) {
            // Two captures can share a millisecond, so the times narrow the search and the id
            // decides. The result follows the days and the store's order, not similarity.
            if (group.ids.contains(record.id))
                result.append(
                    {record.id, record.capturedAt, record.appName, record.windowTitle, record.domain, record.text});
        }
    }
    return result;
}

QList<Hit> merge(const QList<Hit> &keywordHits, const QList<ChunkHit> &hits, const QList<Candidate> &candidates,
                 qsizetype limit)
{
    const QHash<QUuid, ChunkHit> best = bestPerCapture(hits);
    QList<Hit> result = keywordHits;
    // Without vector hits the keyword hits keep the order they came in, cut to the limit; a
    // negative limit counts as zero.
    if (best.isEmpty()) {
        if (result.size() > limit)
            result.resize(std::max<qsizetype>(limit, 0));
        return result;
    }
    QSet<QUuid> keywordIds;
    for (Hit &hit : result) {
        keywordIds.insert(hit.candidate.id);
        const auto found = best.constFind(hit.candidate.id);
        // Multiplies the keyword score, never adds to it: with a cosine of 0.6 and a weight of
        // 0.5, a score of 2 would become 1.3 * 2 = 2.6. Hits below kRaiseCosine keep their score.
        if (found != best.constEnd() && found->cosine >= kRaiseCosine)
            hit.score = (found->cosine * kRaiseWeight + 1.0) * hit.score;
    }
    // Stable, so equal scores stay in keyword order. It must run before the vector-only hits are
    // appended, whose score of 0 is a placeholder; they remain at the end and are the first to go
    // at the limit.
    std::stable_sort(result.begin(), result.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });
    QHash<QUuid, const Candidate *> byId;
    for (const Candidate &candidate : candidates)
        if (!byId.contains(candidate.id))
            byId.insert(candidate.id, &candidate);
    // A hit needs its candidate for the text and title, so results of extraCandidates() have to be
    // in candidates to show up here.
    for (const ChunkHit &hit : strongest(best, keywordIds, kExtraCosine)) {
        if (const Candidate *candidate = byId.value(hit.captureID))
            result.append({*candidate, 0.0, chunkSnippet(*candidate, hit)});
    }
    if (result.size() > limit)
        result.resize(std::max<qsizetype>(limit, 0));
    return result;
}

QString chunkSnippet(const Candidate &candidate, const ChunkHit &hit)
{
    // Chunk positions count graphemes, not QChars, so a cut can't split an accent or emoji from
    // its base. There is one more boundary than there are graphemes.
    const std::vector<qsizetype> bounds = graphemeBoundaries(candidate.text);
    const qsizetype n = qsizetype(bounds.size()) - 1;
    // With a context of 20, a chunk of 50 starting at 100 would show graphemes 80 to 170, clamped
    // to the text. Widening start before adding avoids 32-bit overflow, and a range outside the
    // text falls back to the whole text.
    const qsizetype from = std::max<qsizetype>(0, qsizetype(hit.start) - kSnippetContext);
    const qsizetype to = std::min<qsizetype>(n, qsizetype(hit.start) + hit.count + kSnippetContext);
    if (from >= to)
        return candidate.text;
    QString text = candidate.text.sliced(bounds[size_t(from)], bounds[size_t(to)] - bounds[size_t(from)]);
    if (from > 0)
        text.prepend(QStringLiteral("..."));
    if (to < n)
        text.append(QStringLiteral("..."));
    return text;
}

} // namespace ph::workmemory::WorkMemorySemantic
