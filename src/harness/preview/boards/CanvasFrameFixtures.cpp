/*
 * Keeps live-coach frames as JSON text and turns them into typed frames on first use. Each public
 * function parses its texts, hands the result to the frame type's own read and stores what comes
 * back in a local static, so later callers share the same objects. Exceptions aren't caught here:
 * one thrown while a static is being built leaves it unbuilt, and the next call tries again.
 */
#include "harness/preview/boards/CanvasFrameFixtures.h"

#include "core/Json.h"

#include <initializer_list>

namespace ph::harness::BoardFixtures {

namespace {

// Fixture texts are constants: one that does not read is a mistake in this
// file, caught by the first test that opens a board.
template<typename Frame> QList<Frame> readAll(std::initializer_list<const char *> texts)
{
    // Frames keep the order of the texts, so a caller can pick a state by index: in businessCases,
    // 0 is B1 and 2 is B3.
    QList<Frame> frames;
    for (const char *text : texts)
        frames.append(Frame::read(Json::parse(text)));
    return frames;
}

// The admin leaving in Q3 is also the evidence for the timeline gap in D2 and D3, so a change to
// that story touches all three texts.
constexpr const char *kCanvasDirector = R"({
    "type": "director_update", "v": 1, "id": "director", "stage_fit": "drifting",
    "note": "22 min in - budget and timeline not raised yet",
    "live_summary": "They run 40 sites on an ageing phone system; the admin who knows it leaves in Q3, so rollout risk is real.",
    "unasked_question": "Who signs off if the pilot goes well next quarter?"
})";

// Each required slot is either under "inputs" or named in "missing", here one of each. With the
// months unknown there is nothing to multiply, so "sunk_total" is null.
constexpr const char *kB1 = R"({
    "type": "business_case_update", "v": 1, "id": "business_case", "status": "collecting",
    "required": ["monthly_spend", "contract_remaining_months"],
    "inputs": {
        "monthly_spend": {"value": 4200, "quote": "we pay about forty-two hundred a month",
                          "speaker": "prospect", "in_bounds": true, "ambiguous": false}
    },
    "missing": ["contract_remaining_months"], "suspect": [], "sunk_total": null,
    "say": "Still collecting — ask: how many months are left on the current contract?"
})";

// Both slots have a value, so "missing" is empty, but the spend of 4 is doubtful and its key is
// listed in "suspect". The total stays null rather than becoming 4 × 14 = 56.
constexpr const char *kB2 = R"({
    "type": "business_case_update", "v": 1, "id": "business_case", "status": "needs_confirm",
    "required": ["monthly_spend", "contract_remaining_months"],
    "inputs": {
        "monthly_spend": {"value": 4, "quote": "it's about four a month",
                          "speaker": "prospect", "in_bounds": false, "ambiguous": true},
        "contract_remaining_months": {"value": 14, "quote": "fourteen months left on it",
                                      "speaker": "prospect", "in_bounds": true, "ambiguous": false}
    },
    "missing": [], "suspect": ["monthly_spend"], "sunk_total": null,
    "say": "Needs confirm — ask: did you mean four thousand a month?"
})";

// The total is 4200 × 14 = 58800. It is written out here and again in "say", not worked out from
// the inputs, so all four figures must be changed together.
constexpr const char *kB3 = R"({
    "type": "business_case_update", "v": 1, "id": "business_case", "status": "ready",
    "required": ["monthly_spend", "contract_remaining_months"],
    "inputs": {
        "monthly_spend": {"value": 4200, "quote": "we pay about forty-two hundred a month",
                          "speaker": "prospect", "in_bounds": true, "ambiguous": false},
        "contract_remaining_months": {"value": 14, "quote": "fourteen months left on it",
                                      "speaker": "prospect", "in_bounds": true, "ambiguous": false}
    },
    "missing": [], "suspect": [], "sunk_total": 58800,
    "say": "You said $4,200 a month with 14 months left: that is $58,800 committed to a system you want out of."
})";

// Both lists are present but empty, which is not the same input as leaving the keys out.
constexpr const char *kD1 = R"({
    "type": "deal_risk_update", "v": 1, "id": "deal_risk", "status": "unknown",
    "predictors": [], "evidenced_gaps": []
})";

// "evidenced_gaps" repeats the keys of the predictors that have status "gap" and "evidenced" true.
// That is the timeline alone: the next step is "pending" with no evidence, so it stays out.
constexpr const char *kD2 = R"({
    "type": "deal_risk_update", "v": 1, "id": "deal_risk", "status": "watch",
    "predictors": [
        {"key": "decision_maker", "label": "Decision maker", "status": "ok", "evidenced": true,
         "evidence": "Dana runs procurement and signs up to 50k"},
        {"key": "pain", "label": "Quantified pain", "status": "ok", "evidenced": true,
         "evidence": "Nine hours a week lost to manual call logging"},
        {"key": "timeline", "label": "Timeline", "status": "gap", "evidenced": true,
         "evidence": "No date before the Q3 admin departure"},
        {"key": "next_step", "label": "Next step", "status": "pending", "evidenced": false, "evidence": ""}
    ],
    "evidenced_gaps": ["timeline"]
})";

// Differs from D2 in the overall status and the decision maker, which turns from "ok" to "gap" and
// so joins "evidenced_gaps". The keys there follow the order of the predictors.
constexpr const char *kD3 = R"({
    "type": "deal_risk_update", "v": 1, "id": "deal_risk", "status": "at_risk",
    "predictors": [
        {"key": "decision_maker", "label": "Decision maker", "status": "gap", "evidenced": true,
         "evidence": "Dana said the CFO signs and has not joined a call"},
        {"key": "pain", "label": "Quantified pain", "status": "ok", "evidenced": true,
         "evidence": "Nine hours a week lost to manual call logging"},
        {"key": "timeline", "label": "Timeline", "status": "gap", "evidenced": true,
         "evidence": "No date before the Q3 admin departure"},
        {"key": "next_step", "label": "Next step", "status": "pending", "evidenced": false, "evidence": ""}
    ],
    "evidenced_gaps": ["decision_maker", "timeline"]
})";

// The shares are null rather than 0: with no words from either side, a share would be 0 divided by
// 0.
constexpr const char *kT1 = R"({
    "type": "talk_dynamics_update", "v": 1, "id": "talk_dynamics", "window_s": 180,
    "rep_share_total": null, "rep_share_window": null,
    "words": {"rep": 0, "prospect": 0}, "turns": {"rep": 0, "prospect": 0}
})";

// The total share follows from the words: 1240 / (1240 + 890) = 0.582, written as 0.58. The
// window's 0.72 can't be checked the same way, as the frame has no counts for the window alone.
constexpr const char *kT2 = R"({
    "type": "talk_dynamics_update", "v": 1, "id": "talk_dynamics", "window_s": 180,
    "rep_share_total": 0.58, "rep_share_window": 0.72,
    "words": {"rep": 1240, "prospect": 890}, "turns": {"rep": 34, "prospect": 29}
})";

} // namespace

const livecoach::DirectorUpdate &directorUpdate()
{
    static const livecoach::DirectorUpdate update = livecoach::DirectorUpdate::read(Json::parse(kCanvasDirector));
    return update;
}

const QList<livecoach::BusinessCaseUpdate> &businessCases()
{
    static const QList<livecoach::BusinessCaseUpdate> frames = readAll<livecoach::BusinessCaseUpdate>({kB1, kB2, kB3});
    return frames;
}

const QList<livecoach::DealRiskUpdate> &dealRisks()
{
    static const QList<livecoach::DealRiskUpdate> frames = readAll<livecoach::DealRiskUpdate>({kD1, kD2, kD3});
    return frames;
}

const QList<livecoach::TalkDynamicsUpdate> &talkDynamics()
{
    // Two frames, where businessCases and dealRisks have three, so index 2 is out of range here.
    static const QList<livecoach::TalkDynamicsUpdate> frames = readAll<livecoach::TalkDynamicsUpdate>({kT1, kT2});
    return frames;
}

} // namespace ph::harness::BoardFixtures
