#pragma once

// The outside real-time transcription service (Gladia): the session the
// backend opens for the client (POST "api/integration/gladia/websocket/") and
// the transcript messages read from the session's socket. Strict decoding.

#include "records/CallSession.h"

#include <QByteArrayView>

namespace ph::records {

struct GladiaLanguageConfig
{
    QStringList languages; // language codes
    bool codeSwitching = false;

    static GladiaLanguageConfig fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const GladiaLanguageConfig &, const GladiaLanguageConfig &) = default;
};

struct GladiaSessionRequest
{
    QString encoding;
    qint64 sampleRate = 0; // samples per second
    qint64 bitDepth = 0;
    qint64 channels = 0;
    qint64 endpointing = 0; // seconds
    std::optional<GladiaLanguageConfig> languageConfig;
    std::optional<qint64> maximumDurationWithoutEndpointing; // seconds

    // 48 kHz 16-bit PCM; two channels (microphone left, system audio right) for
    // a live call, one (microphone) for dictation; English then Basque.
    static GladiaSessionRequest forLiveCall();
    static GladiaSessionRequest forDictation();

    static GladiaSessionRequest fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const GladiaSessionRequest &, const GladiaSessionRequest &) = default;
};

struct GladiaSessionResponse
{
    QString id;
    QString url; // the session's WebSocket address

    static GladiaSessionResponse fromJson(const Json &value);
    Json toJson() const;
};

struct GladiaUtterance
{
    QString text;
    qint64 channel = 0;

    static GladiaUtterance fromJson(const Json &value);
    Json toJson() const;
};

struct GladiaTranscriptData
{
    std::optional<GladiaUtterance> utterance;

    static GladiaTranscriptData fromJson(const Json &value);
    Json toJson() const;
};

struct GladiaTranscriptMessage
{
    QString type; // only "transcript" carries an utterance the client uses
    std::optional<GladiaTranscriptData> data;

    static GladiaTranscriptMessage fromJson(const Json &value);
    Json toJson() const;

    // The finished utterance of a "transcript" message with a non-empty text,
    // stamped with the time of receipt; nothing for any other message.
    std::optional<TranscriptionSegment> segment(const QDateTime &receivedAt) const;
};

} // namespace ph::records
