// The raw-string tables of tst_frames, kept out of the file moc reads.

#include "core/Json.h"
#include "livecoach/CanvasFrames.h"
#include "livecoach/Cue.h"
#include "livecoach/Decode.h"
#include "livecoach/Insights.h"
#include "livecoach/PreCallPack.h"

#include <QTest>

#include <functional>
#include <map>

using namespace ph::livecoach;
using ph::Json;

// Decodes `text` as the record named by `kind` and writes it back: the
// compact JSON of what was read, or "fail".
QString roundTrip(const QString &kind, const QByteArray &text)
{
    // Text that doesn't parse gives "not json" rather than "fail", so a typo in a row's input
    // can't pass for a record that was properly refused.
    const auto json = ph::json::parse(text);
    if (!json)
        return QStringLiteral("not json");
    // Each lambda wraps one record's read in the same signature, so a row can pick its record by
    // name. A new record needs an entry here before a row can use its kind.
    const std::map<QString, std::function<Json(const Json &)>> readers {
        {"cue",
         [](const Json &j) {
             return CueFrame::read(j).toJson();
         }},
        {"talk",
         [](const Json &j) {
             return TalkDynamicsUpdate::read(j).toJson();
         }},
        {"risk",
         [](const Json &j) {
             return DealRiskUpdate::read(j).toJson();
         }},
        {"case",
         [](const Json &j) {
             return BusinessCaseUpdate::read(j).toJson();
         }},
        {"pack",
         [](const Json &j) {
             return PreCallPackFrame::read(j).toJson();
         }},
        {"stage",
         [](const Json &j) {
             return StageUpdate::read(j).toJson();
         }},
        {"director",
         [](const Json &j) {
             return DirectorUpdate::read(j).toJson();
         }},
        {"nudge",
         [](const Json &j) {
             return CoachNudge::read(j).toJson();
         }},
        {"objection",
         [](const Json &j) {
             return ObjectionInsight::read(j).toJson();
         }},
        {"guidance",
         [](const Json &j) {
             return GuidanceInsight::read(j).toJson();
         }},
        {"coach",
         [](const Json &j) {
             return GuidanceCoachInsight::read(j).toJson();
         }},
        {"opener",
         [](const Json &j) {
             return CallOpenerInsight::read(j).toJson();
         }},
        {"envelope",
         [](const Json &j) {
             // The envelope's result is put together by hand from the two fields read: the type is
             // written in any case, the conversation id when there is one. A null id therefore
             // leaves just the type.
             const auto e = WSMessageEnvelope::read(j);
             Json out {{"type", e.type}};
             putOptional(out, "conversation_uuid", e.conversationUUID);
             return out;
         }},
        {"keyword",
         [](const Json &j) {
             return KeywordItem::read(j).toJson();
         }},
    };
    try {
        // The result is compared as text, so key order and number form count: 60 and 60.0 are
        // different results. A kind missing from the map makes at() throw std::out_of_range, which
        // the handler below doesn't catch, so a misspelt kind doesn't read as "fail".
        return QString::fromUtf8(ph::json::dump(readers.at(kind)(*json)));
    } catch (const DecodeError &) {
        // Every decode error ends up as the same word, so a row can't tell which field was
        // refused. Keep the rest of a failing row's input valid, or it may pass for another
        // reason.
        return QStringLiteral("fail");
    }
}

// Fills the current QTest data table, so it has to run from a test's data function. The test must
// fetch the columns by these names and types.
void records_dataImpl()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const char *kind, const char *input, const char *expected) {
        // The values are streamed in the order of the columns above, and their types must match:
        // QString, QByteArray, QString.
        QTest::newRow(name) << QString::fromLatin1(kind) << QByteArray(input) << QString::fromUtf8(expected);
    };
    // Cues: every key optional; only a non-string value fails.
    row("cue, empty", "cue", "{}", R"({"id":""})");
    // A null id reads like an absent one, and id is written even when empty. The camel-case key
    // neither replaces cue_type nor reaches the output.
    row("cue, null id", "cue", R"({"id":null,"cue_type":"roi","cueType":"x"})", R"({"cue_type":"roi","id":""})");
    row("cue, number type", "cue", R"({"cue_type":3})", "fail");
    // The array is valid JSON, so it is the record's read that refuses it, not the parser.
    row("cue, not an object", "cue", "[1]", "fail");
    // Talk dynamics: shares clamp to 0...1, counts and windows at zero.
    row("talk, envelope only", "talk", R"({"type":"talk_dynamics_update","v":1,"id":"t"})",
        R"({"id":"t","turns":{},"type":"talk_dynamics_update","v":1,"words":{}})");
    // A null share is dropped, as if absent. The window is held as a floating-point number, so 60
    // comes back as 60.0.
    row("talk, null share", "talk", R"({"rep_share_total":null,"window_s":60})",
        R"({"turns":{},"window_s":60.0,"words":{}})");
    // A count with a fraction is refused, not rounded. In the next row 1e300 is also written as a
    // floating-point number, but it is whole, so it gets as far as the clamp.
    row("talk, fraction count", "talk", R"({"words":{"rep":1.5}})", "fail");
    // Both ends are tried: 1.7 becomes 1.0, -0.1 becomes 0.0 and -3 becomes 0. 1e300 and
    // 18446744073709551615 both stop at 9223372036854775807, the largest signed 64-bit value; a
    // plain cast of the second would give -1.
    row("talk, clamped", "talk",
        R"({"rep_share_total":1.7,"rep_share_window":-0.1,"window_s":-5,"words":{"rep":-3,"prospect":1e300},"turns":{"rep":18446744073709551615}})",
        R"({"rep_share_total":1.0,"rep_share_window":0.0,"turns":{"rep":9223372036854775807},"window_s":0.0,"words":{"prospect":9223372036854775807,"rep":0}})");
    row("talk, extra key", "talk", R"({"mood":"good"})", R"({"turns":{},"words":{}})");
    // Deal risk and business case defaults.
    row("risk, envelope only", "risk", R"({"v":1})",
        R"({"evidenced_gaps":[],"predictors":[],"status":"unknown","v":1})");
    // A bad entry fails the whole update; it isn't skipped to save the others.
    row("risk, bad predictor", "risk", R"({"predictors":[{"key":"a"},{"evidenced":"yes"}]})", "fail");
    row("case, envelope only", "case", R"({"id":"bc"})",
        R"({"id":"bc","inputs":{},"missing":[],"required":[],"say":"","status":"collecting","suspect":[]})");
    // The null total disappears from the output, while the input's whole number 3 comes back as
    // 3.0.
    row("case, null total", "case", R"({"sunk_total":null,"inputs":{"a":{"value":3,"in_bounds":true}}})",
        R"({"inputs":{"a":{"in_bounds":true,"value":3.0}},"missing":[],"required":[],"say":"","status":"collecting","suspect":[]})");
    row("case, string value", "case", R"({"inputs":{"a":{"value":"3"}}})", "fail");
    row("case, fractional v", "case", R"({"v":1.5})", "fail");
    // Pre-call pack.
    row("pack, empty", "pack", "{}", R"({"icp_probable_pains":[],"likely_questions":[],"technical_questions":[]})");
    // A persona that is present but empty stays present, with its lists filled in as empty. The
    // emptiness test below relies on this difference from an absent persona.
    row("pack, persona {}", "pack", R"({"persona":{}})",
        R"({"icp_probable_pains":[],"likely_questions":[],"persona":{"discovery":[],"objections":[],"top_pains":[]},"technical_questions":[]})");
    // In a pack a null list reads as an empty one, both at the top level and inside the
    // battlecard. The stage's checklist is stricter: null fails there.
    row("pack, null battlecard list", "pack", R"({"battlecard":{"competitors":null},"technical_questions":null})",
        R"({"battlecard":{"competitors":[],"differentiators":[],"proof_points":[]},"icp_probable_pains":[],"likely_questions":[],"technical_questions":[]})");
    row("pack, string questions", "pack", R"({"technical_questions":"SSO?"})", "fail");
    row("pack, fractional count", "pack", R"({"buying_committee":{"prospect_count":2.5}})", "fail");
    row("pack, integer score", "pack", R"({"call_plan":{"quality":{"score":8}}})",
        R"({"call_plan":{"goals":[],"objections":[],"quality":{"score":8.0},"questions":[]},"icp_probable_pains":[],"likely_questions":[],"technical_questions":[]})");
    row("pack, string bool", "pack", R"({"call_plan":{"llm_rejected":"no"}})", "fail");
    row("pack, probable pain", "pack", R"({"icp_probable_pains":[{"dollarize":null,"display_only":true}]})",
        R"({"icp_probable_pains":[{"display_only":true}],"likely_questions":[],"technical_questions":[]})");
    // Stage and director.
    row("stage, minimal", "stage",
        R"({"stage":"discovery","checklist":[],"open_questions":[],"captured_signals":[],"v":1,"id":"s"})",
        R"({"captured_signals":[],"checklist":[],"open_questions":[],"stage":"discovery"})");
    // Unlike the pack's lists, this one must be present, even if it has nothing in it.
    row("stage, no open questions", "stage", R"({"stage":"x","checklist":[],"captured_signals":[]})", "fail");
    row("stage, null checklist", "stage", R"({"stage":"x","checklist":null,"open_questions":[],"captured_signals":[]})",
        "fail");
    row("stage, null stage", "stage", R"({"stage":null,"checklist":[],"open_questions":[],"captured_signals":[]})",
        "fail");
    row("stage, entry without status", "stage",
        R"({"stage":"x","checklist":[{"term":"budget"}],"open_questions":[],"captured_signals":[]})", "fail");
    row("stage, string seconds", "stage",
        R"({"stage":"x","elapsed_in_stage_sec":"252","checklist":[],"open_questions":[],"captured_signals":[]})",
        "fail");
    // The two times and the turn count are clamped as whole numbers: -4 and -1 become 0, and 1e25
    // stops at the signed 64-bit maximum.
    row("stage, clamped", "stage",
        R"({"stage":"x","elapsed_in_stage_sec":-4,"total_elapsed_sec":1e25,"checklist":[],"open_questions":[{"text":"q","asked_turns_ago":-1}],"captured_signals":[]})",
        R"({"captured_signals":[],"checklist":[],"elapsed_in_stage_sec":0,"open_questions":[{"asked_turns_ago":0,"text":"q"}],"stage":"x","total_elapsed_sec":9223372036854775807})");
    row("director, only type", "director", R"({"type":"director_update"})", R"({"type":"director_update"})");
    row("director, number fit", "director", R"({"stage_fit":3})", "fail");
    // Coach nudges.
    row("nudge, required only", "nudge", R"({"id":"n","severity":"low","text":"t","reason":"r","v":1})",
        R"({"id":"n","reason":"r","severity":"low","text":"t"})");
    // An empty refs list is written back, whereas the row above, with no refs, writes none: absent
    // and empty stay distinct.
    row("nudge, empty refs", "nudge", R"({"id":"n","severity":"low","text":"t","reason":"r","refs":[]})",
        R"({"id":"n","reason":"r","refs":[],"severity":"low","text":"t"})");
    row("nudge, no reason", "nudge", R"({"id":"n","severity":"low","text":"t"})", "fail");
    // For a required key null is no better than leaving it out.
    row("nudge, null severity", "nudge", R"({"id":"n","severity":null,"text":"t","reason":"r"})", "fail");
    row("nudge, ref without text", "nudge", R"({"id":"n","severity":"s","text":"t","reason":"r","refs":[{"turn":1}]})",
        "fail");
    row("nudge, string turn", "nudge",
        R"({"id":"n","severity":"s","text":"t","reason":"r","refs":[{"text":"x","turn":"1"}]})", "fail");
    // Insights.
    row("envelope, type only", "envelope", R"({"type":"ai_objection","conversation_uuid":null,"x":[1]})",
        R"({"type":"ai_objection"})");
    // The same text is enough for the envelope but not for the full record, which needs more than
    // its type.
    row("objection, envelope only", "objection", R"({"type":"ai_objection"})", "fail");
    row("guidance, synthesized shape", "guidance",
        R"({"type":"ai_response","conversation_uuid":"g","timestamp":"t","data":{"status":"ok","response":{"respond":"r","is_visited":false}}})",
        R"({"conversation_uuid":"g","data":{"response":{"is_visited":false,"respond":"r"},"status":"ok"},"timestamp":"t","type":"ai_response"})");
    row("opener, empty response", "opener",
        R"({"type":"call_opener","conversation_uuid":"c","timestamp":"t","data":{"response":{}}})",
        R"({"conversation_uuid":"c","data":{"response":{"is_visited":false}},"timestamp":"t","type":"call_opener"})");
    // The opener above gains "is_visited":false from the same empty response; the coach's response
    // adds nothing.
    row("coach, empty response keeps off-topic absent", "coach",
        R"({"type":"x","conversation_uuid":"c","timestamp":"t","data":{"response":{}}})",
        R"({"conversation_uuid":"c","data":{"response":{}},"timestamp":"t","type":"x"})");
    row("guidance, null data", "guidance", R"({"type":"x","conversation_uuid":"c","timestamp":"t","data":null})",
        "fail");
    row("guidance, no response", "guidance",
        R"({"type":"x","conversation_uuid":"c","timestamp":"t","data":{"status":"ok"}})", "fail");
    // The number 1 isn't taken for true.
    row("guidance, numeric is_visited", "guidance",
        R"({"type":"x","conversation_uuid":"c","timestamp":"t","data":{"response":{"is_visited":1}}})", "fail");
    row("guidance, keyword without keyword", "guidance",
        R"({"type":"x","conversation_uuid":"c","timestamp":"t","data":{"response":{"keywords":[{"definition":"d"}]}}})",
        "fail");
    // A null inside the list fails the record; it is neither skipped nor read as an empty string.
    row("guidance, null follow-up", "guidance",
        R"({"type":"x","conversation_uuid":"c","timestamp":"t","data":{"response":{"follow_up_questions":["a",null]}}})",
        "fail");
    // The unknown handle_now is dropped, but use_summary is kept although it is false: an optional
    // flag is left out when absent, not when false.
    row("guidance, objection-shaped", "guidance",
        R"({"type":"ai_response","conversation_uuid":"c","timestamp":"t","data":{"response":{"statement":"s","handle_now":true,"use_summary":false}}})",
        R"({"conversation_uuid":"c","data":{"response":{"is_visited":false,"statement":"s","use_summary":false}},"timestamp":"t","type":"ai_response"})");
    row("keyword, only definition", "keyword", R"({"definition":"d"})", "fail");
    row("keyword, only keyword", "keyword", R"({"keyword":"ROI"})", R"({"keyword":"ROI"})");
}

// A failed QVERIFY returns from this function only, so the test that calls it carries on after the
// call.
void preCallPackEmptinessImpl()
{
    const auto pack = [](const char *text) {
        // The parse result is dereferenced unchecked, so every text passed in must be valid JSON.
        return PreCallPackFrame::read(*ph::json::parse(text));
    };
    QVERIFY(pack("{}").isEmpty());
    // None of these fields counts as content, so a pack that has them and nothing else is still
    // empty.
    QVERIFY(
        pack(
            R"({"type":"precall_pack","v":1,"id":"p","persona_coaching":"c","prepared_at":"t","researched_company":"A"})")
            .isEmpty());
    // The persona's presence is enough, even with all its lists empty.
    QVERIFY(!pack(R"({"persona":{}})").isEmpty());
    QVERIFY(!pack(R"({"technical_questions":["x"]})").isEmpty());
    // Equality is finer than emptiness: prepared_at doesn't make a pack non-empty, yet two packs
    // that differ only in it are unequal.
    QVERIFY(!(pack(R"({"prepared_at":"a"})") == pack(R"({"prepared_at":"b"})")));
    QVERIFY(!(pack("{}") == pack(R"({"persona":{}})")));
}

void anyInsightIdentityImpl()
{
    const auto frame = [](const char *type) {
        // Starting from a QByteArray makes each + a concatenation; two plain string literals can't
        // be added. The type goes in unescaped, so it must not contain quotes or backslashes.
        return *ph::json::parse(QByteArray(R"({"type":")") + type
                                + R"(","conversation_uuid":"same","timestamp":"t","data":{"response":{}}})");
    };
    AnyInsight objection {ObjectionInsight::read(frame("ai_objection"))};
    const AnyInsight coach {GuidanceCoachInsight::read(frame("ai_guidance_coach"))};
    // The two frames differ only in type, so equal ids show that the type plays no part in the id.
    // Code that keys insights by id can't tell these two apart.
    QCOMPARE(objection.id(), coach.id());
    objection.markVisited();
    // The mark must reach the response inside the held record, which get hands out by its concrete
    // type.
    QVERIFY(objection.get<ObjectionInsight>()->data.response.isVisited);
}
