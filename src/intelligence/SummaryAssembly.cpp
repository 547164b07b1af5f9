/*
 * Turns transcript lines into prompt text for the model, and the model's output into the summary
 * that is stored. Lines are rendered and packed into chunks under a character cap derived from
 * token figures; each chunk's result can be rendered as notes, which are trimmed to fit a further
 * combining prompt. `assembleSummary` cleans, filters and caps a generated result, while
 * `assembleFromChunkNotes` builds a partial summary straight from the notes. That second path
 * parses the line prefixes `renderChunkNotes` writes, so the two must change together. The
 * functions keep no state between calls.
 */
#include "intelligence/SummaryAssembly.h"

#include "intelligence/CleanupRules.h"
#include "intelligence/ExtractiveSummarizer.h"
#include "recorder/OrvoVocabulary.h"

#include <QSet>

#include <algorithm>

namespace ph::intelligence {

using recorder::OrvoSummary;
using recorder::TranscriptLine;

namespace {

constexpr int kMaxBullets = 6;
constexpr int kMaxActions = 5;
constexpr int kMaxOpenLoops = 5;
constexpr int kMaxSystems = 8;
// The least room, in graphemes, that `notesForReduce` gives each note, even when an even split of
// the cap would give less.
constexpr int kNoteShareFloor = 120;

// The match key of a model-written item: after any leading "Label:".
QString modelKey(const QString &text)
{
    return lowerKey(stripSpeakerLabel(text));
}

// Drops items that merely repeat a transcript line, or are too short to mean
// anything.
class VerbatimTest
{
public:
    explicit VerbatimTest(const QList<TranscriptLine> &lines)
    {
        m_lineKeys.reserve(lines.size());
        for (const TranscriptLine &line : lines)
            m_lineKeys.insert(lowerKey(line.text));
    }
    bool passes(const QString &item) const
    {
        const QString key = modelKey(item);
        // Only a match with a whole line's key counts as a repeat; an item that quotes part of a
        // line passes.
        return graphemeLength(key) >= 3 && !m_lineKeys.contains(key);
    }

private:
    QSet<QString> m_lineKeys;
};

// Accepts texts whose key neither contains nor is contained in a key seen
// before; accepted keys are seen from then on.
class KeyFilter
{
public:
    void see(const QString &text)
    {
        const QString key = modelKey(text);
        // An empty key is contained in every string, so storing one would make `accept` refuse
        // everything after it.
        if (!key.isEmpty())
            m_seen.append(key);
    }
    bool accept(const QString &text)
    {
        const QString key = modelKey(text);
        if (key.isEmpty())
            return false;
        // The test runs both ways and the first text wins: after "send report", the longer "send
        // report to Ana" is refused, and so it is in the opposite order.
        if (std::any_of(m_seen.begin(), m_seen.end(),
                        [&](const QString &seen) { return key.contains(seen) || seen.contains(key); }))
            return false;
        m_seen.append(key);
        return true;
    }

private:
    QStringList m_seen;
};

QStringList cleanedItems(const QStringList &items, const VerbatimTest &verbatim)
{
    QStringList kept;
    for (const QString &item : items) {
        const QString cleaned = cleanModelText(item);
        if (!cleaned.isEmpty() && verbatim.passes(cleaned))
            kept.append(cleaned);
    }
    return kept;
}

std::optional<QString> cleanedOptional(const QString &text)
{
    return recorder::nilIfPlaceholder(cleanModelText(text));
}

QStringList finishSystems(const QStringList &systems, const QList<TranscriptLine> &lines,
                          const QList<OrvoSummary::Person> &people)
{
    QStringList said;
    for (const TranscriptLine &line : recorder::filterNoiseLines(lines))
        said.append(line.text);
    // The cut to `kMaxSystems` comes after all the filters, so names they drop do not use up
    // places.
    QStringList kept = dropSystemsNamingPeople(clusterKeepLongest(groundedSystems(systems, said.join(u' '))), people);
    if (kept.size() > kMaxSystems)
        kept.resize(kMaxSystems);
    return kept;
}

} // namespace

QString promptSpeakerLabel(const TranscriptLine &line, const SpeakerNames &speakerNames)
{
    if (line.speaker == TranscriptLine::Speaker::Me)
        return QStringLiteral("You");
    if (!line.speakerId)
        return QStringLiteral("Unknown participant");
    const auto name = speakerNames.constFind(*line.speakerId);
    if (name != speakerNames.constEnd())
        return *name;
    return QStringLiteral("Speaker ") + *line.speakerId;
}

QString renderLine(const TranscriptLine &line, const SpeakerNames &speakerNames)
{
    return promptSpeakerLabel(line, speakerNames) + QStringLiteral(": ") + line.text;
}

// Expects the group oldest first, since the chunk's times come from its first and last lines. An
// empty group gives empty text and leaves the times at their defaults.
SummaryChunk renderChunkLines(const QList<TranscriptLine> &group, const SpeakerNames &speakerNames)
{
    QStringList rendered;
    rendered.reserve(group.size());
    for (const TranscriptLine &line : group)
        rendered.append(renderLine(line, speakerNames));
    SummaryChunk chunk;
    chunk.text = rendered.join(u'\n');
    if (!group.isEmpty()) {
        chunk.start = group.first().at;
        chunk.end = group.last().at;
    }
    return chunk;
}

// Packs from the newest line backwards, so when `maxChunks` runs out it is the oldest lines that
// are left out. With rendered lengths 4, 5, 4, a cap of 10 and one chunk, the newest two fill it
// (4 + 5 + 1 = 10); the oldest would make 15, so it is left out and `droppedOldest` is set.
Chunking makeChunks(const QList<TranscriptLine> &lines, int cap, int maxChunks, const SpeakerNames &speakerNames)
{
    // Groups hold indexes into `lines`, newest first while they grow.
    QList<QList<qsizetype>> finished;
    QList<qsizetype> group;
    qint64 size = 0;
    qsizetype placed = 0;
    const auto finish = [&] {
        std::reverse(group.begin(), group.end());
        placed += group.size();
        finished.append(group);
        group.clear();
    };
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const int length = graphemeLength(renderLine(lines[i], speakerNames));
        // The extra 1 is the newline that `renderChunkLines` puts between lines.
        const qint64 grown = size + length + (group.isEmpty() ? 0 : 1);
        // A group's first line is taken whatever its length. Lines are never split, so a chunk
        // holding one long line can exceed the cap.
        if (group.isEmpty() || grown <= cap) {
            group.append(i);
            size = grown;
            continue;
        }
        finish();
        // Leaves before line `i` joins a group, so it and all older lines stay unplaced.
        if (finished.size() == maxChunks)
            break;
        group.append(i);
        size = length;
    }
    // The loop usually ends with a group still open; without this the oldest lines would be lost
    // although a chunk was free.
    if (!group.isEmpty() && finished.size() < maxChunks)
        finish();

    Chunking result;
    result.droppedOldest = placed < lines.size();
    // `finish` restored the order inside each group; walking the groups backwards restores the
    // order between them, so the chunks come out oldest first.
    for (auto it = finished.crbegin(); it != finished.crend(); ++it) {
        QList<TranscriptLine> groupLines;
        groupLines.reserve(it->size());
        for (const qsizetype index : *it)
            groupLines.append(lines[index]);
        result.chunks.append(renderChunkLines(groupLines, speakerNames));
    }
    return result;
}

std::optional<int> characterCap(const BudgetFigures &figures)
{
    if (figures.sampleTokens < 1)
        return std::nullopt;
    const int budget
        = figures.contextSize - figures.instructionTokens - figures.schemaTokens - figures.reservedOutputTokens;
    // Also catches a negative budget, when the fixed parts alone exceed the context.
    if (budget <= 200)
        return std::nullopt;
    const double ratio = double(figures.sampleCharacters) / double(figures.sampleTokens);
    // Converts free tokens to characters at the sample's ratio and keeps a tenth in reserve. With
    // a context of 4096 less 300, 200 and 800, the budget is 2796; 4000 characters in 1000 tokens
    // give a ratio of 4, so the cap is 10065. `kStaticCharacterCap` replaces a smaller result.
    const int cap = int(ratio * budget * 0.9);
    return std::max(cap, kStaticCharacterCap);
}

QString describeBudget(const BudgetFigures &figures)
{
    const int budget
        = figures.contextSize - figures.instructionTokens - figures.schemaTokens - figures.reservedOutputTokens;
    const double ratio = figures.sampleTokens > 0 ? double(figures.sampleCharacters) / figures.sampleTokens : 0.0;
    // This is the plain product, without the minimum that `characterCap` applies, so the two can
    // differ. With no sample tokens the ratio, and so the cap, is 0.
    const int cap = int(ratio * budget * 0.9);
    return QStringLiteral("budget=%1tok ctx=%2 instr=%3 schema=%4 out=%5 ratio=%6 cap=%7chars")
        .arg(budget)
        .arg(figures.contextSize)
        .arg(figures.instructionTokens)
        .arg(figures.schemaTokens)
        .arg(figures.reservedOutputTokens)
        .arg(ratio, 0, 'f', 2)
        .arg(cap);
}

// Puts an action on one line, such as "Ana: send the report (due Friday)"; an empty owner or due
// date leaves out its part.
QString actionNoteText(const GeneratedAction &action)
{
    const QString task = cleanModelText(action.task);
    const QString owner = cleanModelText(action.owner);
    const QString due = cleanModelText(action.due);
    QString text = owner.isEmpty() ? task : owner + QStringLiteral(": ") + task;
    if (!due.isEmpty())
        text += QStringLiteral(" (due ") + due + u')';
    return text;
}

QString renderChunkNotes(const GeneratedOrvoSummary &summary)
{
    QStringList entries;
    const QString headline = cleanModelText(summary.headline);
    if (!headline.isEmpty())
        entries.append(headline);
    for (const QString &point : summary.keyPoints) {
        const QString cleaned = cleanModelText(point);
        if (!cleaned.isEmpty())
            entries.append(QStringLiteral("- ") + cleaned);
    }
    for (const GeneratedAction &action : summary.actionItems) {
        // Cleaning the joined text again removes an owner that is a speaker label: "You: send the
        // report" becomes "send the report".
        const QString cleaned = cleanModelText(actionNoteText(action));
        if (!cleaned.isEmpty())
            entries.append(QStringLiteral("- TODO: ") + cleaned);
    }
    return entries.join(u'\n');
}

ReduceNotes notesForReduce(const QStringList &notes, int cap)
{
    if (notes.isEmpty())
        return {};
    const QString separator = QStringLiteral("\n\n");
    const QString joined = notes.join(separator);
    if (graphemeLength(joined) <= cap)
        return {joined, false};

    const int count = int(notes.size());
    // The separators, two characters each, come off the cap before it is split: 1000 for 4 notes
    // gives (1000 - 6) / 4 = 248 each. With 20 notes the split gives 48, so the floor of 120
    // applies and the joined text may exceed the cap.
    const int share = std::max(kNoteShareFloor, (cap - 2 * (count - 1)) / count);
    ReduceNotes result;
    QStringList fitted;
    for (const QString &note : notes) {
        // Room that a short note leaves unused is not passed on to longer ones.
        if (graphemeLength(note) <= share) {
            fitted.append(note);
            continue;
        }
        result.trimmed = true;
        const QStringList noteLines = note.split(u'\n');
        QString first = noteLines.first();
        // The first line, the headline if there is one, is cut to fit so that every note keeps
        // something. Later lines are kept whole or not at all, and the first that does not fit
        // ends the note, even if a shorter one follows.
        if (graphemeLength(first) > share)
            first = graphemeLeft(first, share);
        QStringList kept {first};
        int length = graphemeLength(first);
        for (qsizetype i = 1; i < noteLines.size(); ++i) {
            const int lineLength = graphemeLength(noteLines[i]);
            if (length + 1 + lineLength > share)
                break;
            kept.append(noteLines[i]);
            length += 1 + lineLength;
        }
        fitted.append(kept.join(u'\n'));
    }
    result.text = fitted.join(separator);
    return result;
}

QString cleanModelText(const QString &text)
{
    QString cleaned = text.trimmed();
    // Each prefix is tried once, in this order: "- You: hello" loses both and becomes "hello", but
    // "You: - hello" keeps its dash.
    for (const QStringView prefix : {u"- ", u"\u2022 ", u"* ", u"You: ", u"Them: "}) {
        if (cleaned.startsWith(prefix))
            cleaned.remove(0, prefix.size());
    }
    return cleaned.trimmed();
}

QList<OrvoSummary::Person> convertPeople(const QList<GeneratedPerson> &people)
{
    QList<OrvoSummary::Person> converted;
    for (const GeneratedPerson &generated : people) {
        const QString name = cleanModelText(generated.name);
        // A person without a name is dropped, whatever else is known; a placeholder role or
        // context becomes none.
        if (name.isEmpty())
            continue;
        OrvoSummary::Person person;
        person.name = name.trimmed();
        person.role = cleanedOptional(generated.role);
        person.side = parseSide(generated.side);
        person.context = cleanedOptional(generated.context);
        converted.append(person);
    }
    return converted;
}

QString completeSourceLabel()
{
    return QStringLiteral("on-device AI");
}

QString partialSourceLabel()
{
    return QStringLiteral("on-device AI (partial)");
}

OrvoSummary assembleSummary(const GeneratedOrvoSummary &generated, const QList<TranscriptLine> &lines,
                            qint64 durationSeconds, bool complete,
                            const std::optional<QList<OrvoSummary::Topic>> &topics,
                            const QList<OrvoSummary::Person> &people, const QStringList &systems)
{
    const VerbatimTest verbatim(lines);
    OrvoSummary summary;
    summary.headline = cleanModelText(generated.headline);

    KeyFilter bulletKeys;
    // Seen first, so a key point that only repeats the headline is dropped. An empty headline
    // blocks nothing.
    bulletKeys.see(summary.headline);
    for (const QString &point : cleanedItems(generated.keyPoints, verbatim)) {
        if (bulletKeys.accept(point))
            summary.bullets.append(point);
    }

    // Tasks are compared with the accepted bullets and with each other, not with the headline.
    KeyFilter taskKeys;
    for (const QString &bullet : summary.bullets)
        taskKeys.see(bullet);
    for (const GeneratedAction &action : generated.actionItems) {
        QString task = cleanModelText(action.task);
        if (task.isEmpty())
            continue;
        const std::optional<QString> owner = cleanedOptional(action.owner);
        // Done before the tests below, so they judge the task as it will be stored.
        task = recorder::stripOwnerPrefix(task, owner);
        const std::optional<QString> due = cleanedOptional(action.due);
        // The verbatim test must come first: `accept` remembers the key, and a task refused as
        // verbatim would otherwise block later ones.
        if (!verbatim.passes(task) || !taskKeys.accept(task))
            continue;
        summary.actionItems.append(OrvoSummary::ActionItem {task, owner, due});
    }

    // A separate filter, so an open loop may overlap an action item, but not a bullet or another
    // loop.
    KeyFilter loopKeys;
    for (const QString &bullet : summary.bullets)
        loopKeys.see(bullet);
    QStringList loops;
    for (const QString &loop : cleanedItems(generated.openLoops, verbatim)) {
        if (loopKeys.accept(loop))
            loops.append(loop);
    }

    // Filled in after the filtering, so the substitute caption is never used to reject a key
    // point.
    if (summary.headline.isEmpty())
        summary.headline = durationCaption(lines, durationSeconds);
    // The caps apply after filtering, so rejected items take no places and the earliest accepted
    // ones stay.
    if (summary.bullets.size() > kMaxBullets)
        summary.bullets.resize(kMaxBullets);
    if (summary.actionItems.size() > kMaxActions)
        summary.actionItems.resize(kMaxActions);
    if (loops.size() > kMaxOpenLoops)
        loops.resize(kMaxOpenLoops);
    if (!loops.isEmpty())
        summary.openLoops = loops;

    summary.source = complete ? completeSourceLabel() : partialSourceLabel();
    summary.topics = topics;
    summary.people = people;
    summary.systems = finishSystems(systems, lines, people);
    return summary;
}

// Takes the notes as they stand, without the verbatim or overlap tests, so chunks that repeat each
// other can fill several places. Lines without a dash, such as the chunk headlines, are skipped,
// and the source is always the partial label.
OrvoSummary assembleFromChunkNotes(const QStringList &notes, const QList<TranscriptLine> &lines, qint64 durationSeconds,
                                   const std::optional<QList<OrvoSummary::Topic>> &topics,
                                   const QList<OrvoSummary::Person> &people, const QStringList &systems)
{
    static const QString todo = QStringLiteral("- TODO: ");
    static const QString dash = QStringLiteral("- ");
    OrvoSummary summary;
    for (const QString &note : notes) {
        for (const QString &line : note.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(todo)) {
                if (summary.actionItems.size() < kMaxActions)
                    summary.actionItems.append(
                        OrvoSummary::ActionItem {line.mid(todo.size()), std::nullopt, std::nullopt});
            } else if (line.startsWith(dash)) {
                if (summary.bullets.size() < kMaxBullets)
                    summary.bullets.append(line.mid(dash.size()));
            }
        }
    }
    summary.headline = topics && !topics->isEmpty() ? topics->first().title : durationCaption(lines, durationSeconds);
    summary.source = partialSourceLabel();
    summary.topics = topics;
    summary.people = people;
    summary.systems = finishSystems(systems, lines, people);
    return summary;
}

} // namespace ph::intelligence
