/*
 * Maps the transcription service's JSON messages to records and back, and builds the two session
 * requests the client sends. Each record has one table pairing JSON keys with members, and its
 * decoder and encoder both walk that table, so the two directions use the same keys. Requests
 * start from a shared recording format that differs only in channel count. Incoming messages nest
 * as message, data and utterance, and the last step flattens that chain into a single timed
 * segment.
 */
#include "records/TranscriptionService.h"

namespace ph::records {

using wire::field;

namespace {

// A key changed here changes both what is read and what is written, because fromJson and toJson
// share the table.
constexpr std::tuple languageFields {
    field("languages", &GladiaLanguageConfig::languages),
    field("code_switching", &GladiaLanguageConfig::codeSwitching),
};

constexpr std::tuple transcriptionServiceRequestFields {
    field("encoding", &GladiaSessionRequest::encoding),
    field("sample_rate", &GladiaSessionRequest::sampleRate),
    field("bit_depth", &GladiaSessionRequest::bitDepth),
    field("channels", &GladiaSessionRequest::channels),
    field("endpointing", &GladiaSessionRequest::endpointing),
    field("language_config", &GladiaSessionRequest::languageConfig),
    field("maximum_duration_without_endpointing", &GladiaSessionRequest::maximumDurationWithoutEndpointing),
};

constexpr std::tuple transcriptionServiceResponseFields {
    field("id", &GladiaSessionResponse::id),
    field("url", &GladiaSessionResponse::url),
};

constexpr std::tuple utteranceFields {
    field("text", &GladiaUtterance::text),
    field("channel", &GladiaUtterance::channel),
};

constexpr std::tuple dataFields {field("utterance", &GladiaTranscriptData::utterance)};

constexpr std::tuple messageFields {
    field("type", &GladiaTranscriptMessage::type),
    field("data", &GladiaTranscriptMessage::data),
};

// The values are positional and follow the member order of GladiaSessionRequest. Several
// neighbours are qint64, so reordering the struct's members would still compile but send the
// numbers under the wrong keys. At 48000 samples of 16 bits, each channel is 96,000 bytes a
// second, so a two-channel session carries 192,000.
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

GladiaLanguageConfig GladiaLanguageConfig::fromJson(const Json &value)
{
    return wire::decodeFields<GladiaLanguageConfig>(value, "language_config", languageFields);
}

Json GladiaLanguageConfig::toJson() const
{
    return wire::encodeFields(*this, languageFields);
}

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
    return wire::decodeFields<GladiaSessionRequest>(value, "transcription session request",
                                                    transcriptionServiceRequestFields);
}

Json GladiaSessionRequest::toJson() const
{
    return wire::encodeFields(*this, transcriptionServiceRequestFields);
}

GladiaSessionResponse GladiaSessionResponse::fromJson(const Json &value)
{
    return wire::decodeFields<GladiaSessionResponse>(value, "transcription session",
                                                     transcriptionServiceResponseFields);
}

Json GladiaSessionResponse::toJson() const
{
    return wire::encodeFields(*this, transcriptionServiceResponseFields);
}

GladiaUtterance GladiaUtterance::fromJson(const Json &value)
{
    return wire::decodeFields<GladiaUtterance>(value, "utterance", utteranceFields);
}

Json GladiaUtterance::toJson() const
{
    return wire::encodeFields(*this, utteranceFields);
}

GladiaTranscriptData GladiaTranscriptData::fromJson(const Json &value)
{
    return wire::decodeFields<GladiaTranscriptData>(value, "data", dataFields);
}

Json GladiaTranscriptData::toJson() const
{
    return wire::encodeFields(*this, dataFields);
}

GladiaTranscriptMessage GladiaTranscriptMessage::fromJson(const Json &value)
{
    return wire::decodeFields<GladiaTranscriptMessage>(value, "transcript message", messageFields);
}

Json GladiaTranscriptMessage::toJson() const
{
    return wire::encodeFields(*this, messageFields);
}

std::optional<TranscriptionSegment> GladiaTranscriptMessage::segment(const QDateTime &receivedAt) const
{
    // The order matters: each optional is tested before the next test reaches through it. A
    // "transcript" message whose data has no utterance stops at the third test. Only a zero-length
    // text is refused; a text of spaces still gives a segment.
    if (type != u"transcript" || !data || !data->utterance || data->utterance->text.isEmpty())
        return std::nullopt;
    // The channel number passes through unchanged, and the time is the caller's, as no clock is
    // read here.
    return TranscriptionSegment {data->utterance->text, data->utterance->channel, receivedAt};
}

} // namespace ph::records
