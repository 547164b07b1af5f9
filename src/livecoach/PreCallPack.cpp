#include "livecoach/PreCallPack.h"

#include "livecoach/Decode.h"

namespace ph::livecoach {

using namespace strict;
using Pack = PreCallPackFrame;

namespace {

Pack::Objection readObjection(const Json &o)
{
    requireObject(o, "objection");
    return {optString(o, "q"), optString(o, "a")};
}

Pack::Person readPerson(const Json &o)
{
    requireObject(o, "person");
    return {optString(o, "name"), optString(o, "email"), optString(o, "domain"), optBool(o, "is_organizer")};
}

Pack::PlanItem readPlanItem(const Json &o)
{
    requireObject(o, "plan item");
    return {optString(o, "text"), optString(o, "source")};
}

Pack::Persona readPersona(const Json &o)
{
    requireObject(o, "persona");
    return {list(o, "top_pains",
                 [](const Json &p) {
                     requireObject(p, "pain");
                     return Pack::Pain {optString(p, "headline"), optString(p, "dollarize")};
                 }),
            list(o, "objections", readObjection), stringList(o, "discovery")};
}

Pack::Battlecard readBattlecard(const Json &o)
{
    requireObject(o, "battlecard");
    return {stringList(o, "competitors"), stringList(o, "differentiators"), stringList(o, "proof_points")};
}

Pack::BuyingCommittee readCommittee(const Json &o)
{
    requireObject(o, "buying_committee");
    return {list(o, "prospect_side", readPerson), list(o, "seller_side", readPerson), optCount(o, "prospect_count")};
}

Pack::CallPlan readCallPlan(const Json &o)
{
    requireObject(o, "call_plan");
    Pack::CallPlan plan;
    plan.goals = list(o, "goals", readPlanItem);
    plan.questions = list(o, "questions", readPlanItem);
    plan.objections = list(o, "objections", [](const Json &p) {
        requireObject(p, "plan objection");
        return Pack::PlanObjection {optString(p, "text"), optString(p, "prep"), optString(p, "source")};
    });
    plan.generatedBy = optString(o, "generated_by");
    plan.quality = optRecord(o, "quality", [](const Json &q) {
        requireObject(q, "quality");
        return Pack::Quality {optString(q, "judge"), optBool(q, "passed"), optDouble(q, "score")};
    });
    plan.llmRejected = optBool(o, "llm_rejected");
    return plan;
}

Json writeObjection(const Pack::Objection &o)
{
    Json object = Json::object();
    putOptional(object, "q", o.q);
    putOptional(object, "a", o.a);
    return object;
}

Json writePerson(const Pack::Person &p)
{
    Json object = Json::object();
    putOptional(object, "name", p.name);
    putOptional(object, "email", p.email);
    putOptional(object, "domain", p.domain);
    putOptional(object, "is_organizer", p.isOrganizer);
    return object;
}

Json writePlanItem(const Pack::PlanItem &item)
{
    Json object = Json::object();
    putOptional(object, "text", item.text);
    putOptional(object, "source", item.source);
    return object;
}

} // namespace

PreCallPackFrame PreCallPackFrame::read(const Json &o)
{
    requireObject(o, "precall_pack");
    Pack pack;
    pack.type = optString(o, "type");
    pack.v = optInt(o, "v");
    pack.id = optString(o, "id");
    pack.persona = optRecord(o, "persona", readPersona);
    pack.personaCoaching = optString(o, "persona_coaching");
    pack.likelyQuestions = list(o, "likely_questions", readObjection);
    pack.battlecard = optRecord(o, "battlecard", readBattlecard);
    pack.technicalQuestions = stringList(o, "technical_questions");
    pack.buyingCommittee = optRecord(o, "buying_committee", readCommittee);
    pack.callPlan = optRecord(o, "call_plan", readCallPlan);
    pack.icpProbablePains = list(o, "icp_probable_pains", [](const Json &p) {
        requireObject(p, "probable pain");
        return ProbablePain {optString(p, "text"), optString(p, "basis"), optString(p, "dollarize"),
                             optBool(p, "display_only")};
    });
    pack.preparedAt = optString(o, "prepared_at");
    pack.researchedCompany = optString(o, "researched_company");
    return pack;
}

Json PreCallPackFrame::toJson() const
{
    Json o = Json::object();
    putOptional(o, "type", type);
    putOptional(o, "v", v);
    putOptional(o, "id", id);
    if (persona) {
        o["persona"] = Json {
            {"top_pains",
             recordArray(persona->topPains,
                         [](const Pain &p) {
                             Json pain = Json::object();
                             putOptional(pain, "headline", p.headline);
                             putOptional(pain, "dollarize", p.dollarize);
                             return pain;
                         })},
            {"objections", recordArray(persona->objections, writeObjection)},
            {"discovery", stringArray(persona->discovery)},
        };
    }
    if (battlecard) {
        o["battlecard"] = Json {{"competitors", stringArray(battlecard->competitors)},
                                {"differentiators", stringArray(battlecard->differentiators)},
                                {"proof_points", stringArray(battlecard->proofPoints)}};
    }
    putOptional(o, "persona_coaching", personaCoaching);
    o["likely_questions"] = recordArray(likelyQuestions, writeObjection);
    o["technical_questions"] = stringArray(technicalQuestions);
    if (buyingCommittee) {
        Json committee {{"prospect_side", recordArray(buyingCommittee->prospectSide, writePerson)},
                        {"seller_side", recordArray(buyingCommittee->sellerSide, writePerson)}};
        putOptional(committee, "prospect_count", buyingCommittee->prospectCount);
        o["buying_committee"] = std::move(committee);
    }
    if (callPlan) {
        Json plan {{"goals", recordArray(callPlan->goals, writePlanItem)},
                   {"questions", recordArray(callPlan->questions, writePlanItem)},
                   {"objections", recordArray(callPlan->objections, [](const PlanObjection &p) {
                        Json objection = Json::object();
                        putOptional(objection, "text", p.text);
                        putOptional(objection, "prep", p.prep);
                        putOptional(objection, "source", p.source);
                        return objection;
                    })}};
        if (callPlan->quality) {
            Json quality = Json::object();
            putOptional(quality, "judge", callPlan->quality->judge);
            putOptional(quality, "passed", callPlan->quality->passed);
            putOptional(quality, "score", callPlan->quality->score);
            plan["quality"] = std::move(quality);
        }
        putOptional(plan, "generated_by", callPlan->generatedBy);
        putOptional(plan, "llm_rejected", callPlan->llmRejected);
        o["call_plan"] = std::move(plan);
    }
    o["icp_probable_pains"] = recordArray(icpProbablePains, [](const ProbablePain &p) {
        Json pain = Json::object();
        putOptional(pain, "text", p.text);
        putOptional(pain, "basis", p.basis);
        putOptional(pain, "dollarize", p.dollarize);
        putOptional(pain, "display_only", p.displayOnly);
        return pain;
    });
    putOptional(o, "prepared_at", preparedAt);
    putOptional(o, "researched_company", researchedCompany);
    return o;
}

bool PreCallPackFrame::isEmpty() const
{
    return !persona && !battlecard && !buyingCommittee && !callPlan && likelyQuestions.isEmpty()
        && technicalQuestions.isEmpty() && icpProbablePains.isEmpty();
}

} // namespace ph::livecoach
