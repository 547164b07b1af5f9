/*
 * Matches diarized voices to transcript lines by how many milliseconds they overlap. The voice
 * that covers the user's own lines most is taken to be the user's and its turns are dropped, and
 * the turns left over then label the far-end lines. Both choices need a single winner: a tie gives
 * no answer rather than an arbitrary one. Display names live in a separate map from label to name,
 * where a name already stored wins over a new one.
 */
#include "recorder/SpeakerAttribution.h"

#include <algorithm>

namespace ph::recorder {

namespace {

// Measured against the summed overlaps of the line, not its length, so stretches where no far
// voice has a turn do not count.
constexpr double kContestedShare = 0.2;

bool hasSpan(const TranscriptLine &line)
{
    return line.startMs && line.endMs && *line.startMs < *line.endMs;
}

} // namespace

// Several turns of one label add up. For the span 1000 to 3000, turns of one voice at 500 to 1500
// and 2800 to 4000 give 500 + 200 = 700.
QHash<QString, qint64> speakerOverlaps(qint64 startMs, qint64 endMs, const QList<SpeakerTurn> &turns)
{
    QHash<QString, qint64> overlaps;
    for (const SpeakerTurn &turn : turns) {
        const qint64 low = std::max(startMs, turn.startMs);
        const qint64 high = std::min(endMs, turn.endMs);
        // A turn that only touches the span makes no entry, so the size of the hash is the number
        // of voices really heard in it.
        if (low < high)
            overlaps[turn.speakerId] += high - low;
    }
    return overlaps;
}

// Sums over all of the user's lines before choosing, so a single line with another voice in it
// does not decide.
std::optional<QString> nearEndSpeakerId(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns)
{
    if (turns.isEmpty())
        return std::nullopt;
    QHash<QString, qint64> totals;
    for (const TranscriptLine &line : lines) {
        if (line.speaker != TranscriptLine::Speaker::Me || !hasSpan(line))
            continue;
        const auto overlaps = speakerOverlaps(*line.startMs, *line.endMs, turns);
        for (auto it = overlaps.begin(); it != overlaps.end(); ++it)
            totals[it.key()] += it.value();
    }
    qint64 best = 0;
    // Counts the labels that share the best total. Hash order is arbitrary, so keeping the first
    // of two equal totals could change the answer between runs; 900 and 900 end with two holders
    // and no result.
    int holders = 0;
    QString label;
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        if (it.value() > best) {
            best = it.value();
            holders = 1;
            label = it.key();
        } else if (it.value() == best) {
            ++holders;
        }
    }
    if (best < 1 || holders != 1)
        return std::nullopt;
    return label;
}

QList<SpeakerTurn> removingNearEndTurns(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns)
{
    const auto nearEnd = nearEndSpeakerId(lines, turns);
    // With no clear near-end voice there is nothing to drop, and the turns come back unchanged.
    if (!nearEnd)
        return turns;
    QList<SpeakerTurn> far;
    std::copy_if(turns.begin(), turns.end(), std::back_inserter(far),
                 [&](const SpeakerTurn &turn) { return turn.speakerId != *nearEnd; });
    return far;
}

namespace {

// The overlaps of each far-end line with a span, against the far turns.
template<typename Visit>
void forEachFarLine(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns, Visit visit)
{
    if (turns.isEmpty())
        return;
    const QList<SpeakerTurn> far = removingNearEndTurns(lines, turns);
    // Empty when the user's was the only voice; no line is visited then.
    if (far.isEmpty())
        return;
    for (const TranscriptLine &line : lines) {
        if (line.speaker == TranscriptLine::Speaker::Them && hasSpan(line))
            visit(line, speakerOverlaps(*line.startMs, *line.endMs, far));
    }
}

} // namespace

QHash<QUuid, QString> attributeFarEndLines(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns)
{
    QHash<QUuid, QString> attribution;
    forEachFarLine(lines, turns, [&](const TranscriptLine &line, const QHash<QString, qint64> &overlaps) {
        qint64 best = 0;
        int holders = 0;
        QString label;
        for (auto it = overlaps.begin(); it != overlaps.end(); ++it) {
            if (it.value() > best) {
                best = it.value();
                holders = 1;
                label = it.key();
            } else if (it.value() == best) {
                ++holders;
            }
        }
        // A line with no overlap, or with a tie for the largest, gets no entry at all.
        if (best >= 1 && holders == 1)
            attribution.insert(line.id, label);
    });
    return attribution;
}

int countContestedLines(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns)
{
    int contested = 0;
    forEachFarLine(lines, turns, [&](const TranscriptLine &, const QHash<QString, qint64> &overlaps) {
        // One voice has no runner-up, and the share below reads the second value.
        if (overlaps.size() < 2)
            return;
        QList<qint64> values = overlaps.values();
        std::sort(values.begin(), values.end(), std::greater<>());
        qint64 sum = 0;
        for (const qint64 value : values)
            sum += value;
        if (sum < 1)
            return;
        // Overlaps of 700, 250 and 50 give 250 / 1000 = 0.25, which counts. An even split counts
        // too, although attributeFarEndLines leaves such a line without a label.
        if (double(values.at(1)) / double(sum) >= kContestedShare)
            ++contested;
    });
    return contested;
}

QStringList distinctFarEndSpeakerIds(const QList<TranscriptLine> &lines)
{
    QStringList ids;
    for (const TranscriptLine &line : lines) {
        if (line.speaker == TranscriptLine::Speaker::Them && line.speakerId && !ids.contains(*line.speakerId))
            ids.append(*line.speakerId);
    }
    return ids;
}

std::optional<SpeakerNames> mergeSpeakerNames(const std::optional<SpeakerNames> &stored,
                                              const QList<QPair<QString, QString>> &additions)
{
    SpeakerNames names = stored.value_or(SpeakerNames());
    for (const auto &[label, name] : additions) {
        const QString trimmed = name.trimmed();
        // The map is checked as it grows, so of two additions for one label the first that is not
        // blank wins.
        if (trimmed.isEmpty() || names.contains(label))
            continue;
        names.insert(label, trimmed);
    }
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<SpeakerNames> resolveSpeakerNames(const QList<TranscriptLine> &lines,
                                                const std::optional<QString> &counterpartName,
                                                const std::optional<SpeakerNames> &stored)
{
    const QString name = counterpartName.value_or(QString()).trimmed();
    const QStringList ids = distinctFarEndSpeakerIds(lines);
    // With two or more far voices nothing tells which one is the counterpart, so the stored names
    // stay as they are.
    if (!name.isEmpty() && ids.size() == 1)
        return mergeSpeakerNames(stored, {{ids.first(), name}});
    return stored;
}

} // namespace ph::recorder
