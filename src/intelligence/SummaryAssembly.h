#pragma once

// Shaping text for the on-device summary: how transcript lines are written
// into a prompt and cut into chunks that fit the model, how a chunk's answer
// becomes notes for the merge, and how generated content is cleaned into the
// stored summary. Lengths count user-perceived characters. Pure functions.

#include "intelligence/SummaryPrompts.h"
#include "recorder/OrvoSummary.h"
#include "recorder/TranscriptLine.h"

#include <QDateTime>
#include <QMap>

#include <optional>

namespace ph::intelligence {

using SpeakerNames = QMap<QString, QString>; // far-end speaker id -> display name

// Characters of transcript one generation carries when the model cannot be
// measured; also the floor of a measured cap.
constexpr int kStaticCharacterCap = 4500;
constexpr int kMaxChunks = 10;

// One slice of the transcript: its rendered lines and the times of its first
// and last line.
struct SummaryChunk
{
    QString text;
    QDateTime start;
    QDateTime end;
    friend bool operator==(const SummaryChunk &, const SummaryChunk &) = default;
};

struct Chunking
{
    QList<SummaryChunk> chunks; // in time order
    bool droppedOldest = false; // lines older than the last chunk were left out
};

// "You", "Unknown participant", the far-end speaker's name or "Speaker S2".
QString promptSpeakerLabel(const recorder::TranscriptLine &line, const SpeakerNames &speakerNames);
// "<label>: <text>".
QString renderLine(const recorder::TranscriptLine &line, const SpeakerNames &speakerNames);
SummaryChunk renderChunkLines(const QList<recorder::TranscriptLine> &group, const SpeakerNames &speakerNames);
// Groups lines from the newest back, each group within `cap` characters, at
// most `maxChunks` groups; a line longer than the cap is a chunk of its own.
Chunking makeChunks(const QList<recorder::TranscriptLine> &lines, int cap, int maxChunks,
                    const SpeakerNames &speakerNames);

// The transcript characters a generation may carry, from the context size and
// token counts: ratio x budget x 0.9, at least kStaticCharacterCap; none when
// the budget is 200 tokens or less or the sample has no tokens.
struct BudgetFigures
{
    int contextSize = 0;
    int instructionTokens = 0;
    int schemaTokens = 0;
    int reservedOutputTokens = 0;
    int sampleCharacters = 0;
    int sampleTokens = 0;
};
std::optional<int> characterCap(const BudgetFigures &figures);
// "budget=1996tok ctx=4096 instr=600 schema=400 out=1100 ratio=4.00 cap=7185chars"
QString describeBudget(const BudgetFigures &figures);

// "Owner: task (due Friday)".
QString actionNoteText(const GeneratedAction &action);
// The headline, "- " key points and "- TODO: " actions of one chunk.
QString renderChunkNotes(const GeneratedOrvoSummary &summary);
struct ReduceNotes
{
    QString text;
    bool trimmed = false;
};
// The notes joined by blank lines, each cut to its share when all do not fit.
ReduceNotes notesForReduce(const QStringList &notes, int cap);

// Trimmed, without one leading "- ", "• ", "* ", "You: " and "Them: " each.
QString cleanModelText(const QString &text);
QList<recorder::OrvoSummary::Person> convertPeople(const QList<GeneratedPerson> &people);

// Source labels of model summaries.
QString completeSourceLabel();
QString partialSourceLabel();

recorder::OrvoSummary assembleSummary(const GeneratedOrvoSummary &generated,
                                      const QList<recorder::TranscriptLine> &lines, qint64 durationSeconds,
                                      bool complete, const std::optional<QList<recorder::OrvoSummary::Topic>> &topics,
                                      const QList<recorder::OrvoSummary::Person> &people, const QStringList &systems);
// When the merge failed: bullets and actions read back from the chunk notes.
recorder::OrvoSummary assembleFromChunkNotes(const QStringList &notes, const QList<recorder::TranscriptLine> &lines,
                                             qint64 durationSeconds,
                                             const std::optional<QList<recorder::OrvoSummary::Topic>> &topics,
                                             const QList<recorder::OrvoSummary::Person> &people,
                                             const QStringList &systems);

} // namespace ph::intelligence
