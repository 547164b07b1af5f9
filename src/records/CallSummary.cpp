/*
 * Decodes the summary of a finished call from nested JSON and encodes it back, with one field
 * table per record serving both directions. The envelope holds the summary, the summary an
 * optional context, and the context an optional main pain and a list of commitments, each with its
 * own fromJson and toJson. Once decoded, hasContent looks at the context alone to decide whether
 * there is something to show.
 */
#include "records/CallSummary.h"

namespace ph::records {

using wire::field;
using wire::fieldOrEmpty;

namespace {

using MainPain = CallSummary::MainPain;
using Commitment = CallSummary::Commitment;
using Context = CallSummary::Context;

// In this table and the context and summary tables, field is paired with std::optional members,
// which keep "not sent" apart from a real value. Members without an optional use fieldOrEmpty; a
// new member has to follow the same pairing to stay tolerant of missing keys.
constexpr std::tuple mainPainFields {
    field("finding", &MainPain::finding),
    field("cost", &MainPain::cost),
    field("severity", &MainPain::severity),
};

// Missing members end up as empty text or false, so a false flag can also mean that nothing was
// sent. The id built from these members keeps its separators: action "send quote" without a party
// or quote gives "|send quote|".
constexpr std::tuple commitmentFields {
    fieldOrEmpty("action", &Commitment::action),        fieldOrEmpty("party", &Commitment::party),
    fieldOrEmpty("party_name", &Commitment::partyName), fieldOrEmpty("due_text", &Commitment::dueText),
    fieldOrEmpty("quote", &Commitment::quote),          fieldOrEmpty("evidenced", &Commitment::evidenced),
    fieldOrEmpty("hedged", &Commitment::hedged),
};

constexpr std::tuple contextFields {
    field("callStage", &Context::callStage),
    fieldOrEmpty("discoveredPainPoints", &Context::discoveredPainPoints),
    fieldOrEmpty("objectionsFaced", &Context::objectionsFaced),
    fieldOrEmpty("qualificationData", &Context::qualificationData),
    field("turnCount", &Context::turnCount),
    fieldOrEmpty("keyFindings", &Context::keyFindings),
    field("mainPain", &Context::mainPain),
    fieldOrEmpty("covered", &Context::covered),
    fieldOrEmpty("notCovered", &Context::notCovered),
    fieldOrEmpty("unansweredQuestions", &Context::unansweredQuestions),
    fieldOrEmpty("nextSteps", &Context::nextSteps),
    field("recapSource", &Context::recapSource),
    fieldOrEmpty("commitments", &Context::commitments),
    field("commitments_state", &Context::commitmentsState),
};

constexpr std::tuple summaryFields {
    field("duration", &CallSummary::duration),
    field("durationSec", &CallSummary::durationSec),
    field("transcriptionCount", &CallSummary::transcriptionCount),
    field("startedAt", &CallSummary::startedAt),
    fieldOrEmpty("lastExchanges", &CallSummary::lastExchanges),
    field("callContext", &CallSummary::callContext),
};

constexpr std::tuple callSummaryEnvelopeFields {field("summary", &CallSummaryEnvelope::summary)};

} // namespace

CallSummary::MainPain CallSummary::MainPain::fromJson(const Json &value)
{
    return wire::decodeFields<CallSummary::MainPain>(value, "mainPain", mainPainFields);
}

Json CallSummary::MainPain::toJson() const
{
    return wire::encodeFields(*this, mainPainFields);
}

CallSummary::Commitment CallSummary::Commitment::fromJson(const Json &value)
{
    return wire::decodeFields<CallSummary::Commitment>(value, "commitment", commitmentFields);
}

Json CallSummary::Commitment::toJson() const
{
    return wire::encodeFields(*this, commitmentFields);
}

CallSummary::Context CallSummary::Context::fromJson(const Json &value)
{
    return wire::decodeFields<CallSummary::Context>(value, "callContext", contextFields);
}

Json CallSummary::Context::toJson() const
{
    return wire::encodeFields(*this, contextFields);
}

bool CallSummary::hasContent() const
{
    // Without a context the answer is no, even when the duration or the last exchanges are filled
    // in.
    if (!callContext)
        return false;
    const Context &c = *callContext;
    // callStage needs two checks because it can be absent or present but empty, and neither
    // counts. One filled member is enough: nextSteps with a single entry gives true, while a
    // context holding only turnCount 12 gives false.
    return !c.discoveredPainPoints.isEmpty() || !c.objectionsFaced.isEmpty() || !c.qualificationData.isEmpty()
        || !c.keyFindings.isEmpty() || !c.unansweredQuestions.isEmpty() || !c.nextSteps.isEmpty()
        || (c.callStage && !c.callStage->isEmpty());
}

CallSummary CallSummary::fromJson(const Json &value)
{
    return wire::decodeFields<CallSummary>(value, "summary", summaryFields);
}

Json CallSummary::toJson() const
{
    return wire::encodeFields(*this, summaryFields);
}

CallSummaryEnvelope CallSummaryEnvelope::fromJson(const Json &value)
{
    return wire::decodeFields<CallSummaryEnvelope>(value, "call_summary frame", callSummaryEnvelopeFields);
}

Json CallSummaryEnvelope::toJson() const
{
    return wire::encodeFields(*this, callSummaryEnvelopeFields);
}

} // namespace ph::records
