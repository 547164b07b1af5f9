#pragma once

// The summary of a finished meeting written by the on-device language model:
// the transcript is cut into at most ten chunks that fit the model, each
// chunk is summarised into notes (map), the notes are merged (reduce), a
// separate pass lists the customer's systems, and the pieces are cleaned into
// the stored summary. Every step degrades rather than fails; when nothing at
// all was generated, or the model cannot be used, the fallback summarizer
// writes the summary. Blocking: run it on a worker thread. Model calls are
// made strictly one after another.

#include "intelligence/LanguageModel.h"
#include "intelligence/SummaryAssembly.h"
#include "intelligence/SummaryProvider.h"

#include <QLoggingCategory>

namespace ph::intelligence {

Q_DECLARE_LOGGING_CATEGORY(lcSummary)

struct SummaryRequest
{
    QList<recorder::TranscriptLine> lines; // in time order
    qint64 durationSeconds = 0;
    SpeakerNames speakerNames; // far-end speaker id -> display name
    QStringList knownParties; // other parties known to be on the call
};

// The user-facing reason why the on-device model cannot be used, none when it
// can.
std::optional<QString> availabilityText(const ModelAvailability &availability);

class OnDeviceSummarizer : public OrvoSummaryProvider
{
public:
    enum class Mode { Map, Reduce };

    struct GenOutcome
    {
        enum class Kind { Ok, Guardrail, Overflow, Other };
        Kind kind = Kind::Other;
        GeneratedOrvoSummary summary; // with Ok
    };

    struct Recovered
    {
        std::optional<QList<GeneratedOrvoSummary>> results;
        bool complete = false;
    };

    OnDeviceSummarizer(LanguageModel &model, OrvoSummaryProvider &fallback);

    // Without speaker names and known parties.
    recorder::OrvoSummary summarize(const QList<recorder::TranscriptLine> &lines, qint64 durationSeconds) override;
    // Never fails: the fallback's summary when the model path gives nothing.
    recorder::OrvoSummary summarize(const SummaryRequest &request);
    // The model pipeline alone; none when nothing usable was generated.
    std::optional<recorder::OrvoSummary> summarizeOnDevice(const SummaryRequest &request);
    std::optional<QString> availabilityText() const;

    // The steps, one generation or one measurement each.
    GenOutcome generate(const QString &text, qint64 durationSeconds, const QString &label, Mode mode);
    // A map generation with one retry after an overflow and a split into
    // halves after a guardrail refusal.
    Recovered generateWithRecovery(const QString &text, qint64 durationSeconds, const QString &label, int depth,
                                   const QString &note);
    QStringList systemsFor(const QString &chunkText, const QString &label);
    // Up to three runs per chunk, keeping what the runs agree on.
    QStringList collectSystems(const QList<SummaryChunk> &chunks);
    std::optional<int> measureCharacterBudget(const QString &instructions, int reservedOutputTokens,
                                              const QList<recorder::TranscriptLine> &lines,
                                              const SpeakerNames &speakerNames);

private:
    LanguageModel &m_model;
    OrvoSummaryProvider &m_fallback;
};

// Reserved answer tokens when sizing the map chunks and the merged notes.
constexpr int kMapReservedTokens = 1100;
constexpr int kReduceReservedTokens = 1500;

// The first piece holds floor(n / 2) lines; a single line is one piece.
QStringList splitInHalves(const QString &text);
// Trimmed, without trailing dots.
QString trimTopicLabel(const QString &label);
// Empty, "Meeting summary", "Introduction", "Misc", ... in any case.
bool isGenericTopicLabel(const QString &label);
// The first result's headline and topic label, every result's lists.
std::optional<GeneratedOrvoSummary> mergeResults(const QList<GeneratedOrvoSummary> &results);

} // namespace ph::intelligence
