#pragma once

// Recall by meaning, after the keyword ranking: the question's sentence
// vector against every stored chunk vector of the days the candidates were
// captured on (within the question's time scope), which raises keyword hits
// with a similar chunk, loads up to three similar captures the keyword pass
// never saw and lists similar captures without keyword hits after the
// keyword hits. Runs on the recall thread.

#include "workmemory/WorkMemoryRetrieval.h"
#include "workmemory/WorkMemoryText.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>
#include <utility>

namespace ph::workmemory {
class LocalWorkMemoryStore;
class WorkMemoryEmbedding;
} // namespace ph::workmemory

namespace ph::workmemory::WorkMemorySemantic {

using WorkMemoryRetrieval::Candidate;
using WorkMemoryRetrieval::Hit;

inline constexpr double kExtraCosine = 0.35; // least cosine of a capture added without a keyword hit
inline constexpr double kRaiseCosine = 0.25; // least cosine that raises a keyword hit
inline constexpr double kRaiseWeight = 0.5;
inline constexpr int kMaxExtra = 3;
inline constexpr int kSnippetContext = 350;

struct ChunkHit
{
    QUuid captureID;
    double cosine = 0;
    int start = 0;
    int count = 0;
    qint64 capturedAtMillis = 0;
    friend bool operator==(const ChunkHit &, const ChunkHit &) = default;
};

// [from, to) in milliseconds since 1970.
using MillisWindow = std::pair<qint64, qint64>;

// Whether scoring uses the processor's AVX2, F16C and FMA units.
bool usesVectorUnits();
// Scores `count` index rows against a 512-value unit question; rows outside
// the window and rows whose similarity is not a finite number are passed
// over. Appends the best row of each run of one capture's rows.
void scoreRows(const float *question, const uchar *rows, qsizetype count, const std::optional<MillisWindow> &window,
               QList<ChunkHit> &best, bool vectorUnits = usesVectorUnits());

// The best chunk of each capture of the candidates' days in the scope (the
// whole days without one), compared only with rows of the question's own
// embedder: a day whose rows another embedder made is embedded again first
// (WorkMemoryEmbedding::reembedDay). A day index with a wrong header is
// deleted; a torn last row is left to the store's next append.
QList<ChunkHit> chunkHits(const QString &question, const QList<Candidate> &candidates, LocalWorkMemoryStore &store,
                          WorkMemoryEmbedding &embedding, const std::optional<std::pair<QDateTime, QDateTime>> &scope,
                          const WorkMemoryCalendar &calendar);
QHash<QUuid, ChunkHit> bestPerCapture(const QList<ChunkHit> &hits);
// At most three similar captures that are not candidates, read from the store.
QList<Candidate> extraCandidates(const QList<ChunkHit> &hits, const QList<Candidate> &candidates,
                                 LocalWorkMemoryStore &store, const WorkMemoryCalendar &calendar);
// Keyword hits raised by similarity, then up to three semantic-only hits;
// at most `limit`.
QList<Hit> merge(const QList<Hit> &keywordHits, const QList<ChunkHit> &hits, const QList<Candidate> &candidates,
                 qsizetype limit);
// The chunk with 350 characters either side, "..." where text was left out.
QString chunkSnippet(const Candidate &candidate, const ChunkHit &hit);

} // namespace ph::workmemory::WorkMemorySemantic
