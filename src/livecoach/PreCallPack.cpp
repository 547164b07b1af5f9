/*
 * Maps the pre-call pack between JSON and C++ values through constant field tables, one per
 * struct, whose rows pair a wire key with the member it fills. Each fromJson, and read() for the
 * whole pack, hands its table to wire::decodeFields; the matching toJson hands the same table to
 * wire::encodeFields, so both directions share their keys. The tables are compile-time constants
 * and the functions keep no state, so no order of calls is needed. isEmpty() judges a pack by its
 * content sections alone.
 */
#include "livecoach/PreCallPack.h"

#include "livecoach/Decode.h"

namespace ph::livecoach {

using Pack = PreCallPackFrame;

namespace {

using wire::field;
using wire::fieldOrEmpty;

// A tuple lets rows differ in type, as a row depends on the type of its member. A member added to
// a struct needs a row in its table: without one it is neither read nor written, yet operator==
// still compares it, so a pack sent through JSON and back could come out unequal.
constexpr std::tuple painFields {
    field("headline", &Pack::Pain::headline),
    field("dollarize", &Pack::Pain::dollarize),
};

constexpr std::tuple preCallPackObjectionFields {
    field("q", &Pack::Objection::q),
    field("a", &Pack::Objection::a),
};

// These keys hold arrays, so a missing "top_pains" and an empty one both give an empty list; the
// difference is lost once decoded.
constexpr std::tuple personaFields {
    fieldOrEmpty("top_pains", &Pack::Persona::topPains),
    fieldOrEmpty("objections", &Pack::Persona::objections),
    fieldOrEmpty("discovery", &Pack::Persona::discovery),
};

constexpr std::tuple battlecardFields {
    fieldOrEmpty("competitors", &Pack::Battlecard::competitors),
    fieldOrEmpty("differentiators", &Pack::Battlecard::differentiators),
    fieldOrEmpty("proof_points", &Pack::Battlecard::proofPoints),
};

constexpr std::tuple personFields {
    field("name", &Pack::Person::name),
    field("email", &Pack::Person::email),
    field("domain", &Pack::Person::domain),
    field("is_organizer", &Pack::Person::isOrganizer),
};

// The count is a key of its own and is not worked out from "prospect_side", so the two can
// disagree, for instance a count of 5 beside two listed people.
constexpr std::tuple committeeFields {
    fieldOrEmpty("prospect_side", &Pack::BuyingCommittee::prospectSide),
    fieldOrEmpty("seller_side", &Pack::BuyingCommittee::sellerSide),
    wire::fieldCount("prospect_count", &Pack::BuyingCommittee::prospectCount),
};

// Serves both "goals" and "questions" of the call plan; a key changed here changes in both lists.
constexpr std::tuple planItemFields {
    field("text", &Pack::PlanItem::text),
    field("source", &Pack::PlanItem::source),
};

// The call plan's "objections" have this shape, while the persona's key of the same name uses the
// q/a table above. The two are not interchangeable.
constexpr std::tuple planObjectionFields {
    field("text", &Pack::PlanObjection::text),
    field("prep", &Pack::PlanObjection::prep),
    field("source", &Pack::PlanObjection::source),
};

constexpr std::tuple qualityFields {
    field("judge", &Pack::Quality::judge),
    field("passed", &Pack::Quality::passed),
    field("score", &Pack::Quality::score),
};

constexpr std::tuple callPlanFields {
    fieldOrEmpty("goals", &Pack::CallPlan::goals),
    fieldOrEmpty("questions", &Pack::CallPlan::questions),
    fieldOrEmpty("objections", &Pack::CallPlan::objections),
    field("generated_by", &Pack::CallPlan::generatedBy),
    field("quality", &Pack::CallPlan::quality),
    field("llm_rejected", &Pack::CallPlan::llmRejected),
};

constexpr std::tuple probablePainFields {
    field("text", &Pack::ProbablePain::text),
    field("basis", &Pack::ProbablePain::basis),
    field("dollarize", &Pack::ProbablePain::dollarize),
    field("display_only", &Pack::ProbablePain::displayOnly),
};

// Single values and nested objects go into optionals, which keep "absent" apart from "present but
// blank"; arrays fall back to an empty list. isEmpty() relies on this split, so moving a row from
// one helper to the other needs a matching change of member type and of that test.
constexpr std::tuple packFields {
    field("type", &Pack::type),
    wire::fieldInteger("v", &Pack::v),
    field("id", &Pack::id),
    field("persona", &Pack::persona),
    field("persona_coaching", &Pack::personaCoaching),
    fieldOrEmpty("likely_questions", &Pack::likelyQuestions),
    field("battlecard", &Pack::battlecard),
    fieldOrEmpty("technical_questions", &Pack::technicalQuestions),
    field("buying_committee", &Pack::buyingCommittee),
    field("call_plan", &Pack::callPlan),
    fieldOrEmpty("icp_probable_pains", &Pack::icpProbablePains),
    field("prepared_at", &Pack::preparedAt),
    field("researched_company", &Pack::researchedCompany),
};

} // namespace

Pack::Pain Pack::Pain::fromJson(const Json &object)
{
    return wire::decodeFields<Pain>(object, "pain", painFields);
}

Json Pack::Pain::toJson() const
{
    return wire::encodeFields(*this, painFields);
}

Pack::Objection Pack::Objection::fromJson(const Json &object)
{
    return wire::decodeFields<Objection>(object, "objection", preCallPackObjectionFields);
}

Json Pack::Objection::toJson() const
{
    return wire::encodeFields(*this, preCallPackObjectionFields);
}

Pack::Persona Pack::Persona::fromJson(const Json &object)
{
    return wire::decodeFields<Persona>(object, "persona", personaFields);
}

Json Pack::Persona::toJson() const
{
    return wire::encodeFields(*this, personaFields);
}

Pack::Battlecard Pack::Battlecard::fromJson(const Json &object)
{
    return wire::decodeFields<Battlecard>(object, "battlecard", battlecardFields);
}

Json Pack::Battlecard::toJson() const
{
    return wire::encodeFields(*this, battlecardFields);
}

Pack::Person Pack::Person::fromJson(const Json &object)
{
    return wire::decodeFields<Person>(object, "person", personFields);
}

Json Pack::Person::toJson() const
{
    return wire::encodeFields(*this, personFields);
}

Pack::BuyingCommittee Pack::BuyingCommittee::fromJson(const Json &object)
{
    return wire::decodeFields<BuyingCommittee>(object, "buying_committee", committeeFields);
}

Json Pack::BuyingCommittee::toJson() const
{
    return wire::encodeFields(*this, committeeFields);
}

Pack::PlanItem Pack::PlanItem::fromJson(const Json &object)
{
    return wire::decodeFields<PlanItem>(object, "plan item", planItemFields);
}

Json Pack::PlanItem::toJson() const
{
    return wire::encodeFields(*this, planItemFields);
}

Pack::PlanObjection Pack::PlanObjection::fromJson(const Json &object)
{
    return wire::decodeFields<PlanObjection>(object, "plan objection", planObjectionFields);
}

Json Pack::PlanObjection::toJson() const
{
    return wire::encodeFields(*this, planObjectionFields);
}

Pack::Quality Pack::Quality::fromJson(const Json &object)
{
    return wire::decodeFields<Quality>(object, "quality", qualityFields);
}

Json Pack::Quality::toJson() const
{
    return wire::encodeFields(*this, qualityFields);
}

Pack::CallPlan Pack::CallPlan::fromJson(const Json &object)
{
    return wire::decodeFields<CallPlan>(object, "call_plan", callPlanFields);
}

Json Pack::CallPlan::toJson() const
{
    return wire::encodeFields(*this, callPlanFields);
}

Pack::ProbablePain Pack::ProbablePain::fromJson(const Json &object)
{
    return wire::decodeFields<ProbablePain>(object, "probable pain", probablePainFields);
}

Json Pack::ProbablePain::toJson() const
{
    return wire::encodeFields(*this, probablePainFields);
}

// Entry point for a whole frame. One bad value deep inside costs everything: with "passed": "yes"
// in the call plan's quality, a string where a boolean belongs, the decode fails even if persona
// and battlecard are fine. A caller gets a full pack or a DecodeError, not a partial one.
PreCallPackFrame PreCallPackFrame::read(const Json &object)
{
    return wire::decodeFields<PreCallPackFrame>(object, "precall_pack", packFields);
}

Json PreCallPackFrame::toJson() const
{
    return wire::encodeFields(*this, packFields);
}

bool PreCallPackFrame::isEmpty() const
{
    // Objects are tested for presence, not for content: a persona whose three lists are empty
    // still makes the pack non-empty. A pack with just an id, coaching text and a preparation time
    // gives true; add one likely question and it gives false. A new content section must be added
    // to this test, or a pack holding nothing else counts as empty.
    return !persona && !battlecard && !buyingCommittee && !callPlan && likelyQuestions.isEmpty()
        && technicalQuestions.isEmpty() && icpProbablePains.isEmpty();
}

} // namespace ph::livecoach
