#include "livecoach/PreCallPack.h"

#include "livecoach/Decode.h"

namespace ph::livecoach {

using Pack = PreCallPackFrame;

namespace {

Pack::Objection readObjection(const Json &o)
{
    wire::requireObject(o, "objection");
    return {wire::optional<QString>(o, "q"), wire::optional<QString>(o, "a")};
}

Pack::Person readPerson(const Json &o)
{
    wire::requireObject(o, "person");
    return {wire::optional<QString>(o, "name"), wire::optional<QString>(o, "email"),
            wire::optional<QString>(o, "domain"), wire::optional<bool>(o, "is_organizer")};
}

Pack::PlanItem readPlanItem(const Json &o)
{
    wire::requireObject(o, "plan item");
    return {wire::optional<QString>(o, "text"), wire::optional<QString>(o, "source")};
}

Pack::Persona readPersona(const Json &o)
{
    wire::requireObject(o, "persona");
    return {wire::listWith(
                o, "top_pains",
                [](const Json &p) {
                    wire::requireObject(p, "pain");
                    return Pack::Pain {wire::optional<QString>(p, "headline"), wire::optional<QString>(p, "dollarize")};
                }),
            wire::listWith(o, "objections", readObjection), wire::orEmpty<QStringList>(o, "discovery")};
}

Pack::Battlecard readBattlecard(const Json &o)
{
    wire::requireObject(o, "battlecard");
    return {wire::orEmpty<QStringList>(o, "competitors"), wire::orEmpty<QStringList>(o, "differentiators"),
            wire::orEmpty<QStringList>(o, "proof_points")};
}

Pack::BuyingCommittee readCommittee(const Json &o)
{
    wire::requireObject(o, "buying_committee");
    return {wire::listWith(o, "prospect_side", readPerson), wire::listWith(o, "seller_side", readPerson),
            optCount(o, "prospect_count")};
}

Pack::CallPlan readCallPlan(const Json &o)
{
    wire::requireObject(o, "call_plan");
    Pack::CallPlan plan;
    plan.goals = wire::listWith(o, "goals", readPlanItem);
    plan.questions = wire::listWith(o, "questions", readPlanItem);
    plan.objections = wire::listWith(o, "objections", [](const Json &p) {
        wire::requireObject(p, "plan objection");
        return Pack::PlanObjection {wire::optional<QString>(p, "text"), wire::optional<QString>(p, "prep"),
                                    wire::optional<QString>(p, "source")};
    });
    plan.generatedBy = wire::optional<QString>(o, "generated_by");
    plan.quality = wire::optionalWith(o, "quality", [](const Json &q) {
        wire::requireObject(q, "quality");
        return Pack::Quality {wire::optional<QString>(q, "judge"), wire::optional<bool>(q, "passed"),
                              wire::optional<double>(q, "score")};
    });
    plan.llmRejected = wire::optional<bool>(o, "llm_rejected");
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
    wire::requireObject(o, "precall_pack");
    Pack pack;
    pack.type = wire::optional<QString>(o, "type");
    pack.v = optInt(o, "v");
    pack.id = wire::optional<QString>(o, "id");
    pack.persona = wire::optionalWith(o, "persona", readPersona);
    pack.personaCoaching = wire::optional<QString>(o, "persona_coaching");
    pack.likelyQuestions = wire::listWith(o, "likely_questions", readObjection);
    pack.battlecard = wire::optionalWith(o, "battlecard", readBattlecard);
    pack.technicalQuestions = wire::orEmpty<QStringList>(o, "technical_questions");
    pack.buyingCommittee = wire::optionalWith(o, "buying_committee", readCommittee);
    pack.callPlan = wire::optionalWith(o, "call_plan", readCallPlan);
    pack.icpProbablePains = wire::listWith(o, "icp_probable_pains", [](const Json &p) {
        wire::requireObject(p, "probable pain");
        return ProbablePain {wire::optional<QString>(p, "text"), wire::optional<QString>(p, "basis"),
                             wire::optional<QString>(p, "dollarize"), wire::optional<bool>(p, "display_only")};
    });
    pack.preparedAt = wire::optional<QString>(o, "prepared_at");
    pack.researchedCompany = wire::optional<QString>(o, "researched_company");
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
            {"discovery", wire::write(persona->discovery)},
        };
    }
    if (battlecard) {
        o["battlecard"] = Json {{"competitors", wire::write(battlecard->competitors)},
                                {"differentiators", wire::write(battlecard->differentiators)},
                                {"proof_points", wire::write(battlecard->proofPoints)}};
    }
    putOptional(o, "persona_coaching", personaCoaching);
    o["likely_questions"] = recordArray(likelyQuestions, writeObjection);
    o["technical_questions"] = wire::write(technicalQuestions);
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
