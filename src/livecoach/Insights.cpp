/*
 * Decodes the coaching insights and writes them back to JSON, and turns their timestamps into
 * comparable keys. Each response type has a field table that serves both directions, and the
 * Insight template wraps it in the common envelope of type, conversation, timestamp and data.
 * AnyInsight holds one of these insights and forwards to it by visiting. Timestamps first try a
 * fast reader for the service's usual form and fall back to the general parser.
 */
#include "livecoach/Insights.h"

#include "livecoach/Decode.h"

namespace ph::livecoach {

WSMessageEnvelope WSMessageEnvelope::read(const Json &object)
{
    wire::requireObject(object, "frame");
    // Only the type is required here, whereas Insight::read() also insists on the conversation and
    // the timestamp.
    return {wire::required<QString>(object, "type"), wire::optional<QString>(object, "conversation_uuid"),
            wire::optional<QString>(object, "timestamp")};
}

namespace {

using wire::field;
using wire::fieldOrEmpty;

// Read by both read() and toJson(), so renaming a key here changes what is accepted and what is
// written together. The same holds for the three tables below.
constexpr std::tuple insightsObjectionFields {
    field("handle_now", &ObjectionResponse::handleNow),
    field("objection_type", &ObjectionResponse::objectionType),
    field("objection_stage", &ObjectionResponse::objectionStage),
    field("statement", &ObjectionResponse::statement),
    field("respond", &ObjectionResponse::respond),
    field("reason", &ObjectionResponse::reason),
    fieldOrEmpty("is_visited", &ObjectionResponse::isVisited),
    field("use_summary", &ObjectionResponse::useSummary),
};

constexpr std::tuple guidanceFields {
    field("term", &GuidanceResponse::term),
    field("summary", &GuidanceResponse::summary),
    field("strength", &GuidanceResponse::strength),
    field("respond", &GuidanceResponse::respond),
    field("follow_up_questions", &GuidanceResponse::followUpQuestions),
    field("update_uuid", &GuidanceResponse::updateUUID),
    field("remove_uuid", &GuidanceResponse::removeUUID),
    field("use_summary", &GuidanceResponse::useSummary),
    field("updated_strength", &GuidanceResponse::updatedStrength),
    field("updated_summary", &GuidanceResponse::updatedSummary),
    field("statement", &GuidanceResponse::statement),
    field("keywords", &GuidanceResponse::keywords),
    fieldOrEmpty("is_visited", &GuidanceResponse::isVisited),
};

// The only one of the four tables without "is_visited", so a visited mark is neither read nor
// written for this response.
constexpr std::tuple guidanceCoachFields {
    field("current_stage", &GuidanceCoachResponse::currentStage),
    field("next_stage", &GuidanceCoachResponse::nextStage),
    field("guidance_message", &GuidanceCoachResponse::guidanceMessage),
    field("statement", &GuidanceCoachResponse::statement),
    field("off_topic_detected", &GuidanceCoachResponse::offTopicDetected),
};

constexpr std::tuple callOpenerFields {
    field("opener", &CallOpenerResponse::opener),
    fieldOrEmpty("is_visited", &CallOpenerResponse::isVisited),
};

} // namespace

ObjectionResponse ObjectionResponse::read(const Json &object)
{
    return wire::decodeFields<ObjectionResponse>(object, "response", insightsObjectionFields);
}

Json ObjectionResponse::toJson() const
{
    return wire::encodeFields(*this, insightsObjectionFields);
}

GuidanceResponse GuidanceResponse::read(const Json &object)
{
    return wire::decodeFields<GuidanceResponse>(object, "response", guidanceFields);
}

Json GuidanceResponse::toJson() const
{
    return wire::encodeFields(*this, guidanceFields);
}

GuidanceCoachResponse GuidanceCoachResponse::read(const Json &object)
{
    return wire::decodeFields<GuidanceCoachResponse>(object, "response", guidanceCoachFields);
}

Json GuidanceCoachResponse::toJson() const
{
    return wire::encodeFields(*this, guidanceCoachFields);
}

CallOpenerResponse CallOpenerResponse::read(const Json &object)
{
    return wire::decodeFields<CallOpenerResponse>(object, "response", callOpenerFields);
}

Json CallOpenerResponse::toJson() const
{
    return wire::encodeFields(*this, callOpenerFields);
}

// Strict from the outside in: envelope, then data, then response. Any failure leaves by exception,
// so a half-filled insight is never returned.
template<typename Response> Insight<Response> Insight<Response>::read(const Json &object)
{
    wire::requireObject(object, "insight");
    Insight insight;
    insight.type = wire::required<QString>(object, "type");
    insight.conversationUUID = wire::required<QString>(object, "conversation_uuid");
    insight.timestamp = wire::required<QString>(object, "timestamp");
    const Json *data = wire::member(object, "data");
    if (!data)
        wire::fail("data", "a value");
    wire::requireObject(*data, "data");
    insight.data.status = wire::optional<QString>(*data, "status");
    const Json *response = wire::member(*data, "response");
    if (!response)
        wire::fail("response", "a value");
    insight.data.response = Response::read(*response);
    return insight;
}

template<typename Response> Json Insight<Response>::toJson() const
{
    // The double braces matter: a list of pairs that start with a string becomes an object, while
    // a single pair of braces would make a two-element array.
    Json dataObject {{"response", data.response.toJson()}};
    putOptional(dataObject, "status", data.status);
    return Json {{"type", type},
                 {"conversation_uuid", conversationUUID},
                 {"timestamp", timestamp},
                 {"data", std::move(dataObject)}};
}

// The template's bodies are in this source file, so other files can link only against the types
// instantiated here. A new response type needs its own line.
template struct Insight<ObjectionResponse>;
template struct Insight<GuidanceResponse>;
template struct Insight<GuidanceCoachResponse>;
template struct Insight<CallOpenerResponse>;

const QString &AnyInsight::id() const
{
    // The lambda spells out its reference return type; without it the string would be copied and
    // id() would return a reference to a temporary. The result points into this object and lasts
    // no longer than the insight it holds.
    return std::visit([](const auto &insight) -> const QString & { return insight.conversationUUID; }, value);
}

const QString &AnyInsight::timestamp() const
{
    return std::visit([](const auto &insight) -> const QString & { return insight.timestamp; }, value);
}

Json AnyInsight::toJson() const
{
    return std::visit([](const auto &insight) { return insight.toJson(); }, value);
}

void AnyInsight::markVisited()
{
    std::visit(
        [](auto &insight) {
            // Decided at compile time for each alternative: a response type without an isVisited
            // member compiles to nothing and stays unchanged.
            if constexpr (requires { insight.data.response.isVisited; })
                insight.data.response.isVisited = true;
        },
        value);
}

namespace {

// The milliseconds of the service's own form, "2025-01-06T09:00:03Z" or
// "2025-01-06T09:00:03.200Z", read directly: every streamed chunk and every
// insight is timed with it, and QDateTime's parser costs more than the rest of
// a chunk's handling. Any other text (other zones, other precisions, hour 24)
// gives nothing and goes to the full parser.
std::optional<qint64> utcMillisecondsOf(QStringView text)
{
    // 20 characters without a fraction, 24 with a point and three digits. This check also keeps
    // every fixed index below within the text.
    if (text.size() != 20 && text.size() != 24)
        return std::nullopt;
    const auto digits = [&](qsizetype at, qsizetype count) -> int {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text[i].unicode();
            // Accepts ASCII digits only. The -1 cannot be mistaken for a number read, which is why
            // the range checks below look for negative values.
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + int(c - u'0');
        }
        return value;
    };
    const auto is = [&](qsizetype at, char16_t c) {
        return text[at].unicode() == c;
    };
    if (!is(4, u'-') || !is(7, u'-') || !is(10, u'T') || !is(13, u':') || !is(16, u':') || !is(text.size() - 1, u'Z'))
        return std::nullopt;
    int milliseconds = 0;
    if (text.size() == 24) {
        if (!is(19, u'.'))
            return std::nullopt;
        milliseconds = digits(20, 3);
    }
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    const int hour = digits(11, 2);
    const int minute = digits(14, 2);
    const int second = digits(17, 2);
    // A leap second such as 23:59:60 is turned away here as well and left to the full parser.
    if (year < 0 || month < 0 || day < 0 || milliseconds < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    // Month and day have only been read as digits so far; QDate rejects month 13 or 30 February.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    constexpr qint64 kUnixEpochJulianDay = 2440588;
    // For "2025-01-06T09:00:03.200Z" the date is 20094 days after 1970-01-01, giving
    // 1736121600000; the time adds 32403000 and the fraction 200, for 1736154003200. The factors
    // are 64-bit because such totals overflow an int.
    return (date.toJulianDay() - kUnixEpochJulianDay) * 86'400'000 + ((hour * 60 + minute) * 60 + second) * qint64(1000)
        + milliseconds;
}

} // namespace

// Keeps the original text in every case. The leading flag tells an unreadable time, stored as 0,
// from a real one at the epoch.
TimestampKey TimestampKey::of(const QString &timestamp)
{
    if (const std::optional<qint64> msecs = utcMillisecondsOf(timestamp))
        return {true, *msecs, timestamp};
    auto time = ph::json::parseIsoDate(timestamp);
    if (!time)
        return {false, 0, timestamp};
    // The service writes its times in UTC; one without a zone is UTC too,
    // whatever this machine's zone.
    if (time->timeSpec() == Qt::LocalTime)
        time->setTimeSpec(Qt::UTC);
    // A time without a zone has kept its clock reading by now: "09:00:03" counts as 09:00:03 UTC
    // and is not shifted by the local offset.
    return {true, time->toMSecsSinceEpoch(), timestamp};
}

} // namespace ph::livecoach
