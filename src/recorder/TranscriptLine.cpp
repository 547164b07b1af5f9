/*
 * Creates transcript lines and turns them into JSON and back. Both directions run through the one
 * table lineFields, and the speaker's side passes through SpeakerCodec, which uses the same two
 * texts as the public conversion functions.
 */
#include "recorder/TranscriptLine.h"

#include "recorder/MeetingDate.h"

namespace ph::recorder {

namespace {

// A key changed here changes reading and writing together, so lines stored under the old key no
// longer match.
constexpr std::tuple lineFields {
    wire::fieldAs<UuidCodec>("id", &TranscriptLine::id),
    wire::fieldAs<SpeakerCodec>("speaker", &TranscriptLine::speaker),
    wire::field("text", &TranscriptLine::text),
    wire::fieldAs<MeetingDateCodec>("at", &TranscriptLine::at),
    wire::field("startMs", &TranscriptLine::startMs),
    wire::field("endMs", &TranscriptLine::endMs),
    wire::field("speakerId", &TranscriptLine::speakerId),
};

} // namespace

TranscriptLine TranscriptLine::make(Speaker speaker, const QString &text, const QDateTime &at,
                                    std::optional<qint64> startMs, std::optional<qint64> endMs,
                                    std::optional<QString> speakerId)
{
    // Filled by position: the order must follow the members as the struct declares them.
    return {QUuid::createUuid(), speaker, text, at, startMs, endMs, std::move(speakerId)};
}

QString TranscriptLine::speakerText(Speaker speaker)
{
    // SpeakerCodec stores these texts, so they are part of the file format and not just labels.
    return speaker == Speaker::Me ? QStringLiteral("You") : QStringLiteral("Them");
}

std::optional<TranscriptLine::Speaker> TranscriptLine::speakerFromText(QStringView text)
{
    if (text == u"You")
        return Speaker::Me;
    if (text == u"Them")
        return Speaker::Them;
    return std::nullopt;
}

TranscriptLine TranscriptLine::fromJson(const Json &value)
{
    return wire::decodeFields<TranscriptLine>(value, "line", lineFields);
}

Json TranscriptLine::toJson() const
{
    return wire::encodeFields(*this, lineFields);
}

TranscriptLine::Speaker SpeakerCodec::read(const Json &value, const char *key)
{
    const auto speaker = TranscriptLine::speakerFromText(wire::read<QString>(value, key));
    if (!speaker)
        wire::fail(key, "\"You\" or \"Them\"");
    // Reached only with a value, since wire::fail throws for other texts, "you" in lower case
    // included.
    return *speaker;
}

Json SpeakerCodec::write(TranscriptLine::Speaker speaker)
{
    return TranscriptLine::speakerText(speaker).toStdString();
}

} // namespace ph::recorder
