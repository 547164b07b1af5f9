#pragma once

// Which diarized voice is the user, which voice said each far-end line, and
// the display names a meeting's voices carry. Pure functions.

#include "recorder/TranscriptLine.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

namespace ph::recorder {

// One diarized speaker turn, in milliseconds from the start of the analysis recording.
struct SpeakerTurn
{
    QString speakerId;
    qint64 startMs = 0;
    qint64 endMs = 0;
    friend bool operator==(const SpeakerTurn &, const SpeakerTurn &) = default;
};

using SpeakerNames = QMap<QString, QString>;

// Milliseconds each label overlaps the half-open span; only positive overlaps.
QHash<QString, qint64> speakerOverlaps(qint64 startMs, qint64 endMs, const QList<SpeakerTurn> &turns);
// The label that overlaps the user's own lines most, when exactly one does.
std::optional<QString> nearEndSpeakerId(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns);
QList<SpeakerTurn> removingNearEndTurns(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns);
// Far-end line id -> the label with the single largest overlap.
QHash<QUuid, QString> attributeFarEndLines(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns);
// Far-end lines whose runner-up label has at least a fifth of the overlap.
int countContestedLines(const QList<TranscriptLine> &lines, const QList<SpeakerTurn> &turns);
QStringList distinctFarEndSpeakerIds(const QList<TranscriptLine> &lines);
// Adds the trimmed names of labels without one; none when the result is empty.
std::optional<SpeakerNames> mergeSpeakerNames(const std::optional<SpeakerNames> &stored,
                                              const QList<QPair<QString, QString>> &additions);
// With exactly one far-end voice, names it after the counterpart.
std::optional<SpeakerNames> resolveSpeakerNames(const QList<TranscriptLine> &lines,
                                                const std::optional<QString> &counterpartName,
                                                const std::optional<SpeakerNames> &stored);

} // namespace ph::recorder
