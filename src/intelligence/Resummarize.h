#pragma once

// Rewriting the summary of meetings that are already stored, with the same
// summarizers a fresh recording gets: one meeting from its detail view
// (`OrvoResummarizer::regenerate`), or every stored meeting in the developer
// batch that "PH_ORVO_RESUMMARIZE=1" runs at launch (`runBatch`).
//
// A new summary never silently replaces a better one: it is refused when it
// has no headline or no key points, when the model fell back to the
// extractive scorer over a stored model summary, or when it would lose action
// items, named participants, open loops or systems. A scope can restrict the
// rewrite to one field of the stored summary.

#include "intelligence/MeetingSummarizer.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoMeeting.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace ph::intelligence {

class ResummarizeMarks;

// Which part of the stored summary a rewrite replaces.
enum class ResummarizeScope { All, PeopleOnly, OpenLoopsOnly, SystemsOnly };

struct ResummarizeOutcome
{
    enum class Kind { Rewritten, Refused, Skipped, WriteFailed };

    Kind kind = Kind::Skipped;
    std::optional<recorder::OrvoSummary> summary; // Rewritten: what was (or would be) written
    QString reason; // Refused and Skipped

    static ResummarizeOutcome rewritten(recorder::OrvoSummary summary) { return {Kind::Rewritten, summary, {}}; }
    static ResummarizeOutcome refused(QString reason) { return {Kind::Refused, std::nullopt, reason}; }
    static ResummarizeOutcome skipped(QString reason) { return {Kind::Skipped, std::nullopt, reason}; }
    static ResummarizeOutcome writeFailed() { return {Kind::WriteFailed, std::nullopt, {}}; }
    friend bool operator==(const ResummarizeOutcome &, const ResummarizeOutcome &) = default;
};

// The batch's switches, read in developer builds only; a switch is on only
// when its value is exactly "1". The scope switches are tested in the order
// open loops, people, systems; the first that is on wins.
struct ResummarizeSwitches
{
    bool requested = false; // "PH_ORVO_RESUMMARIZE"
    bool dryRun = false; // "PH_ORVO_RESUMMARIZE_DRYRUN"
    ResummarizeScope scope = ResummarizeScope::All; // "..._LOOPS_ONLY", "..._PEOPLE_ONLY", "..._SYSTEMS_ONLY"

    static ResummarizeSwitches fromEnvironment();
};

// Why the new summary must not replace the stored one (no headline, no key
// points, a model summary downgraded to an extractive one), or none.
std::optional<QString> resummarizeRefusalReason(const recorder::OrvoSummary &fresh,
                                                const std::optional<recorder::OrvoSummary> &stored);
// The summary to write: the new one, or with a scope the stored one with
// that field taken from the new one.
recorder::OrvoSummary mergeResummarized(const recorder::OrvoSummary &fresh,
                                        const std::optional<recorder::OrvoSummary> &stored, ResummarizeScope scope);
// What the merged summary would lose against the stored one (counts only),
// or none.
std::optional<QString> summaryDropReason(const recorder::OrvoSummary &merged,
                                         const std::optional<recorder::OrvoSummary> &stored);

class OrvoResummarizer : public QObject
{
    Q_OBJECT
public:
    using LineSink = std::function<void(const QString &line)>;

    OrvoResummarizer(recorder::OrvoHistoryStore &store, MeetingSummarizer &summarizer, QObject *parent = nullptr);

    // One meeting, from its detail view. `done` runs on this object's thread.
    void regenerate(const recorder::OrvoMeeting &meeting, ResummarizeScope scope, bool dryRun,
                    std::function<void(const ResummarizeOutcome &)> done);
    bool isInFlight(const QUuid &id) const { return m_inFlight.contains(id); }

    // Every stored meeting, oldest first, one at a time; one report line per
    // meeting. `done(exitStatus)`: 1 when a rewrite could not be written,
    // else 0 (refusals and skips are normal outcomes). Always completes
    // after this call returns.
    void runBatch(const ResummarizeSwitches &switches, std::function<void(int exitStatus)> done);

    // The meetings marked for re-summarising (their summary was written
    // without the model, which went away meanwhile), one at a time, each
    // rewritten whole. A mark is cleared once the model's summary is written
    // or the rewrite is refused or skipped, unless the meeting was marked
    // again meanwhile (the model went away again).
    // `done(rewritten)` runs once; a pass asked for while one runs is not
    // started (done(0)).
    void resummarizeMarked(ResummarizeMarks &marks, std::function<void(int rewritten)> done = {});

    // Where report lines go; by default standard output (flushed at once)
    // and the log.
    void setLineSink(LineSink sink) { m_sink = std::move(sink); }
    // The default sink's form for one line.
    static void printLine(const QString &line, bool toLog);

private:
    struct Batch;

    void produce(const recorder::OrvoMeeting &meeting, std::function<void(const recorder::OrvoSummary &)> done);
    void emitLine(const QString &line, bool toLog = true);
    void batchNext();

    recorder::OrvoHistoryStore &m_store;
    MeetingSummarizer &m_summarizer;
    QSet<QUuid> m_inFlight;
    LineSink m_sink;
    std::shared_ptr<Batch> m_batch;
    bool m_markedPass = false;
};

} // namespace ph::intelligence
