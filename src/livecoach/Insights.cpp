#include "livecoach/Insights.h"

#include "livecoach/Decode.h"

namespace ph::livecoach {

using namespace strict;

WSMessageEnvelope WSMessageEnvelope::read(const Json &object)
{
    requireObject(object, "frame");
    return {string(object, "type"), optString(object, "conversation_uuid"), optString(object, "timestamp")};
}

ObjectionResponse ObjectionResponse::read(const Json &o)
{
    requireObject(o, "response");
    return {optBool(o, "handle_now"),       optString(o, "objection_type"), optString(o, "objection_stage"),
            optString(o, "statement"),      optString(o, "respond"),        optString(o, "reason"),
            boolOr(o, "is_visited", false), optBool(o, "use_summary")};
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
    requireObject(o, "response");
    GuidanceResponse r;
    r.term = optString(o, "term");
    r.summary = optString(o, "summary");
    r.strength = optString(o, "strength");
    r.respond = optString(o, "respond");
    r.followUpQuestions = optStringList(o, "follow_up_questions");
    r.updateUUID = optString(o, "update_uuid");
    r.removeUUID = optString(o, "remove_uuid");
    r.useSummary = optBool(o, "use_summary");
    r.updatedStrength = optString(o, "updated_strength");
    r.updatedSummary = optString(o, "updated_summary");
    r.statement = optString(o, "statement");
    r.keywords = optList(o, "keywords", [](const Json &k) { return KeywordItem::read(k); });
    r.isVisited = boolOr(o, "is_visited", false);
    return r;
}

Json GuidanceResponse::toJson() const
{
    Json o = Json::object();
    putOptional(o, "term", term);
    putOptional(o, "summary", summary);
    putOptional(o, "strength", strength);
    putOptional(o, "respond", respond);
    if (followUpQuestions)
        o["follow_up_questions"] = stringArray(*followUpQuestions);
    putOptional(o, "update_uuid", updateUUID);
    putOptional(o, "remove_uuid", removeUUID);
    putOptional(o, "use_summary", useSummary);
    putOptional(o, "updated_strength", updatedStrength);
    putOptional(o, "updated_summary", updatedSummary);
    putOptional(o, "statement", statement);
    if (keywords)
        o["keywords"] = recordArray(*keywords);
    o["is_visited"] = isVisited;
    return o;
}

GuidanceCoachResponse GuidanceCoachResponse::read(const Json &o)
{
    requireObject(o, "response");
    return {optString(o, "current_stage"), optString(o, "next_stage"), optString(o, "guidance_message"),
            optString(o, "statement"), optBool(o, "off_topic_detected")};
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
    requireObject(o, "response");
    return {optStringList(o, "opener"), boolOr(o, "is_visited", false)};
}

Json CallOpenerResponse::toJson() const
{
    Json o = Json::object();
    if (opener)
        o["opener"] = stringArray(*opener);
    o["is_visited"] = isVisited;
    return o;
}

template<typename Response> Insight<Response> Insight<Response>::read(const Json &object)
{
    requireObject(object, "insight");
    Insight insight;
    insight.type = string(object, "type");
    insight.conversationUUID = string(object, "conversation_uuid");
    insight.timestamp = string(object, "timestamp");
    const Json *data = member(object, "data");
    if (!data)
        throw DecodeError("\"data\" is missing");
    requireObject(*data, "data");
    insight.data.status = optString(*data, "status");
    const Json *response = member(*data, "response");
    if (!response)
        throw DecodeError("\"response\" is missing");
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
