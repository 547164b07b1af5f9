#pragma once

// One utterance of a recorded meeting: what was said, by which side, and
// when. Lines are only stored inside a meeting file, in its date form.

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace ph::recorder {

struct TranscriptLine
{
    // The side that spoke: the microphone ("You") or the system audio ("Them").
    enum class Speaker { Me, Them };

    QUuid id;
    Speaker speaker = Speaker::Me;
    QString text;
    QDateTime at; // when the line was produced
    std::optional<qint64> startMs; // the audio window, from the start of capture;
    std::optional<qint64> endMs; // both present or both absent
    std::optional<QString> speakerId; // the diarized far-end voice

    // A line with a fresh random id.
    static TranscriptLine make(Speaker speaker, const QString &text, const QDateTime &at,
                               std::optional<qint64> startMs = std::nullopt, std::optional<qint64> endMs = std::nullopt,
                               std::optional<QString> speakerId = std::nullopt);

    // "You" or "Them"; the reverse is exact and case-sensitive.
    static QString speakerText(Speaker speaker);
    static std::optional<Speaker> speakerFromText(QStringView text);

    // Throws wire::DecodeError; "at" must be in the meeting date form.
    static TranscriptLine fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const TranscriptLine &, const TranscriptLine &) = default;
};

struct SpeakerCodec
{
    static TranscriptLine::Speaker read(const Json &value, const char *key);
    static Json write(TranscriptLine::Speaker speaker);
};

} // namespace ph::recorder
