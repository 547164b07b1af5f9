#include "models/TranscriptionService.h"

namespace ph::models {

using wire::optional;
using wire::put;
using wire::required;

GladiaLanguageConfig GladiaLanguageConfig::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "language_config");
    return {required<QStringList>(object, "languages"), required<bool>(object, "code_switching")};
}

Json GladiaLanguageConfig::toJson() const
{
    Json object = Json::object();
    put(object, "languages", languages);
    put(object, "code_switching", codeSwitching);
    return object;
}

namespace {

GladiaSessionRequest pcmSession(qint64 channels)
{
    return {QStringLiteral("wav/pcm"),
            48000,
            16,
            channels,
            10,
            GladiaLanguageConfig {{QStringLiteral("en"), QStringLiteral("eu")}, false},
            10};
}

} // namespace

GladiaSessionRequest GladiaSessionRequest::forLiveCall()
{
    return pcmSession(2);
}

GladiaSessionRequest GladiaSessionRequest::forDictation()
{
    return pcmSession(1);
}

GladiaSessionRequest GladiaSessionRequest::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "transcription session request");
    return {
        required<QString>(object, "encoding"),
        required<qint64>(object, "sample_rate"),
        required<qint64>(object, "bit_depth"),
        required<qint64>(object, "channels"),
        required<qint64>(object, "endpointing"),
        optional<GladiaLanguageConfig>(object, "language_config"),
        optional<qint64>(object, "maximum_duration_without_endpointing"),
    };
}

Json GladiaSessionRequest::toJson() const
{
    Json object = Json::object();
    put(object, "encoding", encoding);
    put(object, "sample_rate", sampleRate);
    put(object, "bit_depth", bitDepth);
    put(object, "channels", channels);
    put(object, "endpointing", endpointing);
    put(object, "language_config", languageConfig);
    put(object, "maximum_duration_without_endpointing", maximumDurationWithoutEndpointing);
    return object;
}

GladiaSessionResponse GladiaSessionResponse::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "transcription session");
    return {required<QString>(object, "id"), required<QString>(object, "url")};
}

Json GladiaSessionResponse::toJson() const
{
    Json object = Json::object();
    put(object, "id", id);
    put(object, "url", url);
    return object;
}

GladiaUtterance GladiaUtterance::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "utterance");
    return {required<QString>(object, "text"), required<qint64>(object, "channel")};
}

Json GladiaUtterance::toJson() const
{
    Json object = Json::object();
    put(object, "text", text);
    put(object, "channel", channel);
    return object;
}

GladiaTranscriptData GladiaTranscriptData::fromJson(const Json &value)
{
    return {optional<GladiaUtterance>(wire::object(value, "data"), "utterance")};
}

Json GladiaTranscriptData::toJson() const
{
    Json object = Json::object();
    put(object, "utterance", utterance);
    return object;
}

GladiaTranscriptMessage GladiaTranscriptMessage::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "transcript message");
    return {required<QString>(object, "type"), optional<GladiaTranscriptData>(object, "data")};
}

Json GladiaTranscriptMessage::toJson() const
{
    Json object = Json::object();
    put(object, "type", type);
    put(object, "data", data);
    return object;
}

std::optional<TranscriptionSegment> GladiaTranscriptMessage::segment(const QDateTime &receivedAt) const
{
    if (type != u"transcript" || !data || !data->utterance || data->utterance->text.isEmpty())
        return std::nullopt;
    return TranscriptionSegment {data->utterance->text, data->utterance->channel, receivedAt};
}

} // namespace ph::models
