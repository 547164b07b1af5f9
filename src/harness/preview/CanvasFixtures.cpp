/*
 * Builds the JSON that the live canvas would receive during a call with one invented prospect and
 * plays it into a canvas store. The frame builders return plain Json; fixtureStore() serialises
 * each frame and hands it over with its type, then adds the cues, and perf40Store() continues from
 * that store with generated ones. The builders tell one story, so figures and names recur from
 * frame to frame and have to be changed together. Each call makes a new store, which the caller
 * owns.
 */
#include "harness/preview/CanvasFixtures.h"

#include "harness/preview/boards/FixtureCues.h"
#include "livecall/CanvasStore.h"

#include <array>
#include <optional>

namespace ph::harness {

namespace {

// The keys of a JSON object whose values are present; absent ones are left
// out rather than written as null, as the live coach sends them.
Json objectOf(std::initializer_list<std::pair<const char *, std::optional<QString>>> entries)
{
    // Starting from an empty object makes the result an object even when no entry has a value; a
    // default Json would stay null.
    Json object = Json::object();
    for (const auto &[key, value] : entries) {
        if (value)
            object[key] = *value;
    }
    return object;
}

// Written as text and read back, as a frame off the wire is.
livecoach::CueFrame decodeCue(const Json &object)
{
    return livecoach::CueFrame::read(Json::parse(object.dump()));
}

// Arrays are spelled Json::array(...) because a brace list made up solely of pairs that begin with
// a string becomes an object, and an empty brace list is no array either. Some fields appear in
// two forms: one pain has a "dollarize" text, the next an explicit null. prospect_count has to
// match the number of people listed under prospect_side.
Json precallPack()
{
    return {
        {"type", "precall_pack"},
        {"v", 1},
        {"id", "precall"},
        {"persona",
         {{"top_pains",
           Json::array({{{"headline", "Patients abandon calls at peak hours across twelve clinics"},
                         {"dollarize", "About 300 lost bookings a month at 120 each"}}})},
          {"objections", Json::array()},
          {"discovery", Json::array()}}},
        {"persona_coaching",
         "An operations VP who owns patient access; she worries about a migration that disrupts the clinics."},
        {"likely_questions",
         Json::array({{{"q", "How long does a cutover take per clinic?"},
                       {"a", "One evening per site; numbers port ahead of time and calls forward until then."}},
                      {{"q", "Can each clinic keep its own hours and menus?"},
                       {"a", "Yes: every site has its own call flow under one shared admin view."}}})},
        {"battlecard",
         {{"competitors", Json::array({"Calloway", "Ringfold", "Tessaline Voice"})},
          {"differentiators",
           Json::array({"Per-clinic call flows", "Callback instead of hold queues", "One admin view for all sites"})},
          {"proof_points",
           Json::array({"A nine-site dental group cut abandoned calls by 41%",
                        "A physio chain moved 14 sites in three weekends"})}}},
        {"technical_questions",
         Json::array({"Which lines does the Meridian 4000 still terminate?",
                      "Do the clinics share one internet uplink or one each?",
                      "Who manages the current call menus today?"})},
        {"buying_committee",
         {{"prospect_side",
           Json::array({{{"name", "Priya Raman"},
                         {"email", "priya.raman@harborview.example"},
                         {"domain", "harborview.example"},
                         {"is_organizer", true}},
                        {{"name", "Tom Becker"},
                         {"email", "tom.becker@harborview.example"},
                         {"domain", "harborview.example"},
                         {"is_organizer", false}}})},
          {"seller_side", Json::array({{{"name", "You"}, {"is_organizer", false}}})},
          {"prospect_count", 2}}},
        {"call_plan",
         {{"goals",
           Json::array({{{"text", "Size the cost of abandoned calls"}, {"source", "research"}},
                        {{"text", "Confirm the Meridian end-of-support date"}, {"source", "context"}},
                        {{"text", "Agree a pilot clinic and a decision date"}, {"source", "icp"}}})},
          {"questions",
           Json::array({{{"text", "How many calls go unanswered on a Monday morning?"}, {"source", "research"}},
                        {{"text", "What happens to your lines when support ends in June?"}, {"source", "context"}},
                        {{"text", "Who signs off on a change that touches every clinic?"}, {"source", "icp"}}})},
          {"objections",
           Json::array({{{"text", "Migrating twelve clinics is too risky"},
                         {"prep", "One clinic first, evenings only, the old lines forwarded until each site signs off"},
                         {"source", "icp"}},
                        {{"text", "We just renewed our maintenance contract"},
                         {"prep", "Support ends in June whatever the contract says; price the overlap"},
                         {"source", "icp"}},
                        {{"text", "Our staff will not learn another system"},
                         {"prep", "The desk phones stay; only the call flows change"},
                         {"source", "icp"}}})},
          {"generated_by", "fallback"},
          {"quality", {{"judge", "deterministic"}, {"passed", true}, {"score", 8.5}}}}},
        {"icp_probable_pains",
         Json::array({{{"text", "Missed calls turn into missed appointments"},
                       {"basis", "Multi-site clinics with central scheduling"},
                       {"dollarize", "Roughly 2% of monthly bookings"},
                       {"display_only", true}},
                      {{"text", "Every clinic runs its menus differently"},
                       {"basis", "Groups grown by acquisition"},
                       {"dollarize", nullptr},
                       {"display_only", true}}})},
        {"prepared_at", "2026-03-02T08:30:00.000Z"},
        {"researched_company", "Harborview Group"},
    };
}

// The note's 18 minutes agree with total_elapsed_sec in stageUpdate(), 1080 / 60 = 18. Both frames
// are fed to the same canvas, so change them as a pair.
Json directorUpdate()
{
    return {
        {"type", "director_update"},
        {"v", 1},
        {"id", "director"},
        {"stage_fit", "drifting"},
        {"note", "18 min in and budget has not come up once yet."},
        {"live_summary",
         "Priya confirmed the hold-queue pain and the June end of support; ownership of the budget is unclear."},
        {"unasked_question", "Who signs off on spend across all twelve clinics?"},
    };
}

// The checklist mixes covered, partial and missing entries with the fields that go with them: the
// missing timeline carries a next_question and no evidence, the others carry evidence, and the
// decision maker has no strength, so a reader of this frame must cope without that field. The two
// captured competitors are names from the battlecard in precallPack().
Json stageUpdate()
{
    return {
        {"type", "stage_update"},
        {"v", 1},
        {"id", "stage"},
        {"stage", "qualification"},
        {"time_budget_pressure", "warning"},
        {"total_elapsed_sec", 1080},
        {"checklist",
         Json::array({
             {{"term", "pain_point"},
              {"status", "covered"},
              {"label", "Pain Points"},
              {"strength", "strong"},
              {"evidence", "About 300 abandoned calls a month at peak"}},
             {{"term", "budget"},
              {"status", "partial"},
              {"label", "Budget"},
              {"strength", "medium"},
              {"evidence", "Anything over 60k needs the CFO"}},
             {{"term", "timeline"},
              {"status", "missing"},
              {"label", "Timeline"},
              {"next_question", "When do the clinics need the new lines live?"}},
             {{"term", "decision_maker"},
              {"status", "partial"},
              {"label", "Decision Maker"},
              {"evidence", "Priya decides with the CFO"}},
         })},
        {"open_questions", Json::array()},
        {"captured_signals",
         Json::array(
             {{{"kind", "competitor"}, {"label", "Calloway"}}, {{"kind", "competitor"}, {"label", "Ringfold"}}})},
    };
}

// Wraps a figure with the words it was heard in. The speaker and the two flags are the same for
// each slot: said by the prospect, within bounds and unambiguous, which fits a business case that
// is ready.
Json slot(double value, const char *quote)
{
    return {{"value", value}, {"quote", quote}, {"speaker", "prospect"}, {"in_bounds", true}, {"ambiguous", false}};
}

// sunk_total is the product of the two inputs, 4200 × 14 = 58800, and the say text repeats all
// three figures. Nothing computes it here, so a new input means editing the total, the quote and
// the say text by hand. Both required keys have an input, which is why missing and suspect are
// empty.
Json businessCaseReady()
{
    return {
        {"type", "business_case_update"},
        {"v", 1},
        {"id", "business_case"},
        {"status", "ready"},
        {"inputs",
         {{"monthly_spend", slot(4200, "we pay about forty-two hundred a month")},
          {"contract_remaining_months", slot(14, "fourteen months left on it")}}},
        {"missing", Json::array()},
        {"suspect", Json::array()},
        {"required", Json::array({"monthly_spend", "contract_remaining_months"})},
        {"sunk_total", 58800},
        {"say",
         "You said 4,200 a month with 14 months left: that is 58,800 spent on a system that loses support in "
         "June."},
    };
}

Json predictor(const char *key, const char *label, const char *status, bool evidenced, const char *evidence)
{
    return {{"key", key}, {"label", label}, {"status", status}, {"evidenced", evidenced}, {"evidence", evidence}};
}

// evidenced_gaps repeats, by key, the predictors that have the status "gap" and evidence for it.
// That is timeline alone: next_step is "pending", with evidenced false and an empty text.
Json dealRiskWatch()
{
    return {
        {"type", "deal_risk_update"},
        {"v", 1},
        {"id", "deal_risk"},
        {"status", "watch"},
        {"predictors",
         Json::array({predictor("decision_maker", "Decision maker", "ok", true, "Priya decides with the CFO"),
                      predictor("pain", "Quantified pain", "ok", true, "About 300 abandoned calls a month"),
                      predictor("timeline", "Timeline", "gap", true, "No date for the cutover yet"),
                      predictor("next_step", "Next step", "pending", false, "")})},
        {"evidenced_gaps", Json::array({"timeline"})},
    };
}

// The total share follows from the word counts, 1240 / (1240 + 890) ≈ 0.58, and not from the
// turns, 34 of 63 or about 0.54. The share of the last 180 seconds is set higher, so the two
// figures can be told apart on the tile.
Json talkDynamicsActive()
{
    return {
        {"type", "talk_dynamics_update"},
        {"v", 1},
        {"id", "talk_dynamics"},
        {"rep_share_total", 0.58},
        {"rep_share_window", 0.72},
        {"window_s", 180},
        {"words", {{"rep", 1240}, {"prospect", 890}}},
        {"turns", {{"rep", 34}, {"prospect", 29}}},
    };
}

} // namespace

const QList<livecoach::CueFrame> &CanvasFixtures::cueFrames()
{
    return fixtureCueFrames();
}

// The name in each pair repeats the frame's own "type" and must stay equal to it, since the store
// is given both. The JSON is built anew on each call.
QList<std::pair<QString, Json>> CanvasFixtures::canvasFrames()
{
    return {
        {QStringLiteral("precall_pack"), precallPack()},
        {QStringLiteral("director_update"), directorUpdate()},
        {QStringLiteral("stage_update"), stageUpdate()},
        {QStringLiteral("business_case_update"), businessCaseReady()},
        {QStringLiteral("deal_risk_update"), dealRiskWatch()},
        {QStringLiteral("talk_dynamics_update"), talkDynamicsActive()},
    };
}

// The index alone decides everything, so two runs give identical cues. Index 4 is a "question" (4
// % 8 = 4) of severity "warning" (4 % 3 = 1) with one filler word (4 % 4 + 1), a detail and, being
// even, evidence. The index must not be negative: a negative remainder would become a huge size_t
// and at() would throw.
Json CanvasFixtures::perfCue(int index)
{
    static const std::array<const char *, 8> types {"signal",   "roi",       "research",  "competitor",
                                                    "question", "next_step", "recommend", "champion"};
    static const std::array<const char *, 3> severities {"info", "warning", "critical"};
    const QString number = QString::number(index);
    const QString cueType = QString::fromLatin1(types.at(size_t(index % 8)));
    // Four lengths in rotation, from one filler word to four, vary how much room the pill takes.
    const QString pill = QStringLiteral("Perf ") + cueType + QStringLiteral(" cue #") + number + QStringLiteral(": ")
        + QStringLiteral("filler ").repeated(index % 4 + 1);
    // Multiples of three have no detail, and without detail there is no evidence. Of the cues 0 to
    // 23 that leaves 16 with detail, 8 of them (2, 4, 8, 10, 14, 16, 20, 22) with evidence too.
    // Severity uses the same remainder, so the "info" cues are exactly those without detail.
    const bool hasDetail = index % 3 != 0;
    return objectOf({
        {"type", QStringLiteral("guidance_done")},
        {"id", QStringLiteral("perf-") + number},
        {"cue_type", cueType},
        {"severity", QString::fromLatin1(severities.at(size_t(index % 3)))},
        {"pill", pill},
        {"text", pill},
        {"detail",
         hasDetail ? std::optional<QString>(QStringLiteral("Synthetic depth-1 detail for ") + cueType
                                            + QStringLiteral(" cue #") + number
                                            + QStringLiteral(" \u2014 long enough to wrap onto a second "
                                                             "line at column width."))
                   : std::nullopt},
        {"evidence",
         hasDetail && index % 2 == 0
             ? std::optional<QString>(QStringLiteral("synthetic evidence quote for cue #") + number)
             : std::nullopt},
    });
}

std::unique_ptr<livecall::CanvasStore> CanvasFixtures::fixtureStore()
{
    auto store = std::make_unique<livecall::CanvasStore>();
    // Frames go in as serialised bytes and not as Json objects, so the store has to parse them as
    // it would received ones. They come before the cues.
    for (const auto &[type, frame] : canvasFrames())
        store->ingest(type, QByteArray::fromStdString(frame.dump()));
    for (const livecoach::CueFrame &cue : cueFrames())
        store->upsertCue(cue);
    return store;
}

std::unique_ptr<livecall::CanvasStore> CanvasFixtures::perf40Store()
{
    std::unique_ptr<livecall::CanvasStore> store = fixtureStore();
    // The ids "perf-0" to "perf-23" differ from those of the boards' cues, so they do not replace
    // the four already in the store; 4 + 24 = 28 cues are fed in all.
    for (int i = 0; i < kPerfCueCount; ++i)
        store->upsertCue(decodeCue(perfCue(i)));
    return store;
}

QStringList CanvasFixtures::expandedTiles(const livecall::CanvasStore &store)
{
    // These ten are listed whether or not the store holds their data. The names must match the ids
    // under which the canvas keeps a tile's expansion.
    QStringList tiles {
        QStringLiteral("precall-callplan"),  QStringLiteral("precall-pains"),
        QStringLiteral("precall-likelyq"),   QStringLiteral("precall-battlecard"),
        QStringLiteral("precall-technical"), QStringLiteral("precall-committee"),
        QStringLiteral("business_case"),     QStringLiteral("deal_risk"),
        QStringLiteral("talk_dynamics"),     QStringLiteral("stage"),
    };
    // A cue card's expansion is kept under its tile id.
    for (const livecall::CueCard &card : store.cues())
        tiles.append(card.tileId);
    return tiles;
}

void CanvasFixtures::expandAll(livecall::CanvasStore &store)
{
    // The list is computed once, before the first toggle. Toggling closes a tile that is open, so
    // the test below is what makes a second call leave everything expanded.
    for (const QString &tile : expandedTiles(store)) {
        if (!store.expandedIDs().contains(tile))
            store.toggleExpanded(tile);
    }
}

} // namespace ph::harness
