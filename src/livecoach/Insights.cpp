#include "livecoach/Insights.h"

#include "livecoach/Decode.h"

namespace ph::livecoach {

WSMessageEnvelope WSMessageEnvelope::read(const Json &object)
{
    wire::requireObject(object, "frame");
    return {wire::required<QString>(object, "type"), wire::optional<QString>(object, "conversation_uuid"),
            wire::optional<QString>(object, "timestamp")};
}

ObjectionResponse ObjectionResponse::read(const Json &o)
{
    wire::requireObject(o, "response");
    return {wire::optional<bool>(o, "handle_now"),
            wire::optional<QString>(o, "objection_type"),
            wire::optional<QString>(o, "objection_stage"),
            wire::optional<QString>(o, "statement"),
            wire::optional<QString>(o, "respond"),
            wire::optional<QString>(o, "reason"),
            wire::optional<bool>(o, "is_visited").value_or(false),
            wire::optional<bool>(o, "use_summary")};
}

Json ObjectionResponse::toJson() const
{
    Json o = Json::object();
    putOptional(o, "handle_now", handleNow);
    putOptional(o, "objection_type", objectionType);
    putOptional(o, "objection_stage", objectionStage);
    putOptional(o, "statement", statement);
    putOptional(o, "respond", respond);
    putOptional(o, "reason", reason);
    o["is_visited"] = isVisited;
    putOptional(o, "use_summary", useSummary);
    return o;
}

GuidanceResponse GuidanceResponse::read(const Json &o)
{
    wire::requireObject(o, "response");
    GuidanceResponse r;
    r.term = wire::optional<QString>(o, "term");
    r.summary = wire::optional<QString>(o, "summary");
    r.strength = wire::optional<QString>(o, "strength");
    r.respond = wire::optional<QString>(o, "respond");
    r.followUpQuestions = wire::optional<QStringList>(o, "follow_up_questions");
    r.updateUUID = wire::optional<QString>(o, "update_uuid");
    r.removeUUID = wire::optional<QString>(o, "remove_uuid");
    r.useSummary = wire::optional<bool>(o, "use_summary");
    r.updatedStrength = wire::optional<QString>(o, "updated_strength");
    r.updatedSummary = wire::optional<QString>(o, "updated_summary");
    r.statement = wire::optional<QString>(o, "statement");
    r.keywords = wire::optionalListWith(o, "keywords", [](const Json &k) { return KeywordItem::read(k); });
    r.isVisited = wire::optional<bool>(o, "is_visited").value_or(false);
    return r;
}

Json GuidanceResponse::toJson() const
{
    Json o = Json::object();
    putOptional(o, "term", term);
    putOptional(o, "summary", summary);
    putOptional(o, "strength", strength);
    putOptional(o, "respond", respond);
    putOptional(o, "follow_up_questions", followUpQuestions);
    putOptional(o, "update_uuid", updateUUID);
    putOptional(o, "remove_uuid", removeUUID);
    putOptional(o, "use_summary", useSummary);
    putOptional(o, "updated_strength", updatedStrength);
    putOptional(o, "updated_summary", updatedSummary);
    putOptional(o, "statement", statement);
    putOptional(o, "keywords", keywords);
    o["is_visited"] = isVisited;
    return o;
}

GuidanceCoachResponse GuidanceCoachResponse::read(const Json &o)
{
    wire::requireObject(o, "response");
    return {wire::optional<QString>(o, "current_stage"), wire::optional<QString>(o, "next_stage"),
            wire::optional<QString>(o, "guidance_message"), wire::optional<QString>(o, "statement"),
            wire::optional<bool>(o, "off_topic_detected")};
}

Json GuidanceCoachResponse::toJson() const
{
    Json o = Json::object();
    putOptional(o, "current_stage", currentStage);
    putOptional(o, "next_stage", nextStage);
    putOptional(o, "guidance_message", guidanceMessage);
    putOptional(o, "statement", statement);
    putOptional(o, "off_topic_detected", offTopicDetected);
    return o;
}

CallOpenerResponse CallOpenerResponse::read(const Json &o)
{
    wire::requireObject(o, "response");
    return {wire::optional<QStringList>(o, "opener"), wire::optional<bool>(o, "is_visited").value_or(false)};
}

Json CallOpenerResponse::toJson() const
{
    Json o = Json::object();
    putOptional(o, "opener", opener);
    o["is_visited"] = isVisited;
    return o;
}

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
    Json dataObject {{"response", data.response.toJson()}};
    putOptional(dataObject, "status", data.status);
    return Json {{"type", type},
                 {"conversation_uuid", conversationUUID},
                 {"timestamp", timestamp},
                 {"data", std::move(dataObject)}};
}

template struct Insight<ObjectionResponse>;
template struct Insight<GuidanceResponse>;
template struct Insight<GuidanceCoachResponse>;
template struct Insight<CallOpenerResponse>;

const QString &AnyInsight::id() const
{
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
            if constexpr (requires { insight.data.response.isVisited; })
                insight.data.response.isVisited = true;
        },
        value);
}

TimestampKey TimestampKey::of(const QString &timestamp)
{
    auto time = ph::json::parseIsoDate(timestamp);
    if (!time)
        return {false, 0, timestamp};
    // The service writes its times in UTC; one without a zone is UTC too,
    // whatever this machine's zone.
    if (time->timeSpec() == Qt::LocalTime)
        time->setTimeSpec(Qt::UTC);
    return {true, time->toMSecsSinceEpoch(), timestamp};
}

} // namespace ph::livecoach
