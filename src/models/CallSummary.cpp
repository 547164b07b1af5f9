#include "models/CallSummary.h"

namespace ph::models {

using wire::optional;
using wire::put;

namespace {

// Missing or null: empty. A wrong type still fails.
template<typename T> T orEmpty(const Json &object, const char *key)
{
    return optional<T>(object, key).value_or(T());
}

} // namespace

CallSummary::MainPain CallSummary::MainPain::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "mainPain");
    return {optional<QString>(object, "finding"), optional<QString>(object, "cost"),
            optional<qint64>(object, "severity")};
}

Json CallSummary::MainPain::toJson() const
{
    Json object = Json::object();
    put(object, "finding", finding);
    put(object, "cost", cost);
    put(object, "severity", severity);
    return object;
}

CallSummary::Commitment CallSummary::Commitment::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "commitment");
    return {
        orEmpty<QString>(object, "action"),   orEmpty<QString>(object, "party"), orEmpty<QString>(object, "party_name"),
        orEmpty<QString>(object, "due_text"), orEmpty<QString>(object, "quote"), orEmpty<bool>(object, "evidenced"),
        orEmpty<bool>(object, "hedged"),
    };
}

Json CallSummary::Commitment::toJson() const
{
    Json object = Json::object();
    put(object, "action", action);
    put(object, "party", party);
    put(object, "party_name", partyName);
    put(object, "due_text", dueText);
    put(object, "quote", quote);
    put(object, "evidenced", evidenced);
    put(object, "hedged", hedged);
    return object;
}

CallSummary::Context CallSummary::Context::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "callContext");
    Context context;
    context.callStage = optional<QString>(object, "callStage");
    context.discoveredPainPoints = orEmpty<QStringList>(object, "discoveredPainPoints");
    context.objectionsFaced = orEmpty<QStringList>(object, "objectionsFaced");
    context.qualificationData = orEmpty<QMap<QString, QString>>(object, "qualificationData");
    context.turnCount = optional<qint64>(object, "turnCount");
    context.keyFindings = orEmpty<QStringList>(object, "keyFindings");
    context.mainPain = optional<MainPain>(object, "mainPain");
    context.covered = orEmpty<QStringList>(object, "covered");
    context.notCovered = orEmpty<QStringList>(object, "notCovered");
    context.unansweredQuestions = orEmpty<QStringList>(object, "unansweredQuestions");
    context.nextSteps = orEmpty<QStringList>(object, "nextSteps");
    context.recapSource = optional<QString>(object, "recapSource");
    context.commitments = orEmpty<QList<Commitment>>(object, "commitments");
    context.commitmentsState = optional<QString>(object, "commitments_state");
    return context;
}

Json CallSummary::Context::toJson() const
{
    Json object = Json::object();
    put(object, "callStage", callStage);
    put(object, "discoveredPainPoints", discoveredPainPoints);
    put(object, "objectionsFaced", objectionsFaced);
    put(object, "qualificationData", qualificationData);
    put(object, "turnCount", turnCount);
    put(object, "keyFindings", keyFindings);
    put(object, "mainPain", mainPain);
    put(object, "covered", covered);
    put(object, "notCovered", notCovered);
    put(object, "unansweredQuestions", unansweredQuestions);
    put(object, "nextSteps", nextSteps);
    put(object, "recapSource", recapSource);
    put(object, "commitments", commitments);
    put(object, "commitments_state", commitmentsState);
    return object;
}

bool CallSummary::hasContent() const
{
    if (!callContext)
        return false;
    const Context &c = *callContext;
    return !c.discoveredPainPoints.isEmpty() || !c.objectionsFaced.isEmpty() || !c.qualificationData.isEmpty()
        || !c.keyFindings.isEmpty() || !c.unansweredQuestions.isEmpty() || !c.nextSteps.isEmpty()
        || (c.callStage && !c.callStage->isEmpty());
}

CallSummary CallSummary::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "summary");
    return {
        optional<QString>(object, "duration"),          optional<qint64>(object, "durationSec"),
        optional<qint64>(object, "transcriptionCount"), optional<QString>(object, "startedAt"),
        orEmpty<QStringList>(object, "lastExchanges"),  optional<Context>(object, "callContext"),
    };
}

Json CallSummary::toJson() const
{
    Json object = Json::object();
    put(object, "duration", duration);
    put(object, "durationSec", durationSec);
    put(object, "transcriptionCount", transcriptionCount);
    put(object, "startedAt", startedAt);
    put(object, "lastExchanges", lastExchanges);
    put(object, "callContext", callContext);
    return object;
}

CallSummaryEnvelope CallSummaryEnvelope::fromJson(const Json &value)
{
    return {wire::required<CallSummary>(wire::object(value, "call_summary frame"), "summary")};
}

Json CallSummaryEnvelope::toJson() const
{
    Json object = Json::object();
    put(object, "summary", summary);
    return object;
}

} // namespace ph::models
