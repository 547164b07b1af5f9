/*
 * Holds one sample call as JSON text and cue literals and decodes it with the readers of the types
 * concerned. Attendees, stage and director are decoded once and cached as optionals, empty when
 * reading fails, so callers must check them. The cues go through decodeFixtureCue instead and are
 * made afresh at each call. fillGuidanceCall then puts stage, director and cues into a
 * LiveCallState that the caller owns.
 */
#include "harness/preview/boards/GuidanceFixtures.h"

#include "core/Json.h"
#include "harness/preview/boards/FixtureCues.h"
#include "livecall/LiveCallState.h"
#include "records/Wire.h"

#include <exception>

namespace ph::harness::BoardFixtures {

namespace {

using livecoach::CueFrame;
using livecoach::CuePillState;
using livecoach::DirectorUpdate;
using livecoach::StageUpdate;

// Order matters: GuidanceBoardData takes the first entry as the meeting's organizer and as its
// single attendee.
constexpr char kAttendees[] = R"json([
  {"email": "maren.okafor@halvardo.example", "name": "Maren Okafor"},
  {"email": "tobias.lind@halvardo.example", "name": "Tobias Lind"},
  {"email": "priya.sethi@halvardo.example", "name": "Priya Sethi"},
  {"email": "jules.bernard@halvardo.example", "name": "Jules Bernard"},
  {"email": "ops@halvardo.example", "name": "4th Floor Ops"}
])json";

// Times in seconds and in mm:ss must agree: 740 s is 12:20 of a 30:00 budget, later than both
// captured signals. The "missing" item leaves out strength, its label and evidence altogether
// rather than setting them to null.
constexpr char kStage[] = R"json({
  "stage": "discovery",
  "elapsed_in_stage_sec": 252,
  "total_elapsed_sec": 740,
  "total_budget_sec": 1800,
  "time_budget_pressure": "ok",
  "checklist": [
    {"term": "pain_point", "status": "covered", "strength": "strong", "label": "Pain",
     "strength_label": "Quantified, with a date", "evidence": "We pay Corvane about 9K a month to keep it",
     "next_question": "Who signs off on replacing it?"},
    {"term": "budget", "status": "partial", "strength": "medium", "label": "Budget",
     "strength_label": "Discussed, not quantified", "evidence": "it would have to come out of next year's number",
     "next_question": "What range are you working with for this?"},
    {"term": "authority", "status": "missing", "label": "Authority",
     "next_question": "Who else has to sign off before this can move?"}
  ],
  "open_questions": [{"text": "Who else has to approve this?", "asked_turns_ago": 3}],
  "captured_signals": [
    {"kind": "competitor", "label": "Corvane", "at": "04:12"},
    {"kind": "term", "label": "forklift upgrade", "at": "06:20"}
  ]
})json";

constexpr char kDirector[] = R"json({
  "stage_fit": "on_track",
  "note": "discovery is landing",
  "live_summary": "Ageing Corvane install, hard contract end in Q3, and their COO is pushing to replace it.",
  "unasked_question": "What happens if this slips past Q3?"
})json";

// A frame read by `read`; none when the text is not JSON or does not read.
template<typename Frame> std::optional<Frame> readFrame(const char *text)
{
    // Failure comes in two forms, an empty optional from the parser and an exception from `read`;
    // both end as nullopt, so the caller has one case to test.
    const std::optional<Json> value = json::parse(QByteArrayView(text));
    if (!value)
        return std::nullopt;
    try {
        return Frame::read(*value);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QList<records::MeetingAttendee>> decodeAttendees(QByteArrayView json)
{
    const std::optional<Json> value = json::parse(json);
    // An empty array passes and gives a set optional with an empty list, which is distinct from
    // nullopt.
    if (!value || !value->is_array())
        return std::nullopt;
    QList<records::MeetingAttendee> attendees;
    for (const Json &element : *value) {
        // All or nothing: one element that does not decode discards the whole list, so a caller
        // never gets a shortened one.
        auto attendee = records::decode<records::MeetingAttendee>(element);
        if (!attendee)
            return std::nullopt;
        attendees.append(*attendee);
    }
    return attendees;
}

const std::optional<QList<records::MeetingAttendee>> &guidanceAttendees()
{
    // A failed decode is cached as well: later calls return the same empty optional without
    // another try.
    static const std::optional<QList<records::MeetingAttendee>> attendees = decodeAttendees(kAttendees);
    return attendees;
}

const std::optional<StageUpdate> &guidanceStage()
{
    static const std::optional<StageUpdate> stage = readFrame<StageUpdate>(kStage);
    return stage;
}

const std::optional<DirectorUpdate> &guidanceDirector()
{
    static const std::optional<DirectorUpdate> director = readFrame<DirectorUpdate>(kDirector);
    return director;
}

CueFrame guidanceCompetitorCue()
{
    // The fields are positional, evidence before severity. "c1" is also an id in fixtureCueFrames,
    // so ids tell cues apart only within one set.
    return decodeFixtureCue(
        {QStringLiteral("c1"), QStringLiteral("competitor"), QStringLiteral("Corvane: don't bash it"),
         QStringLiteral("Battlecard contrast: cloud-native, no forklift upgrade, faster rollout."),
         QStringLiteral("Our Corvane contract is up in Q3 (prospect, 04:12)"), QStringLiteral("warn")});
}

CueFrame guidanceRoiCue()
{
    return decodeFixtureCue({QStringLiteral("c2"), QStringLiteral("roi"), QStringLiteral("$34K sunk by EOL"),
                             QStringLiteral("Quantify before they anchor."),
                             QStringLiteral("we've spent about thirty-four thousand (prospect, 09:03)"),
                             QStringLiteral("urgent")});
}

CuePillState guidancePill(const CueFrame &cue, bool expanded, std::optional<bool> voted)
{
    // The fixed time 0 keeps the pill the same in every run. `voted` has three states: unset for
    // no vote, or the vote's true or false.
    return {cue, livecoach::CueTime(0), expanded, voted};
}

QString guidanceCallOpener()
{
    return QStringLiteral("Thanks for the time today. Your Corvane contract end in Q3 is the one to fix.");
}

void fillGuidanceCall(livecall::LiveCallState &state)
{
    // Stage and director are handed on as optionals, unchecked, so a text that did not read
    // arrives as an empty one.
    state.setStageUpdate(guidanceStage());
    state.setDirectorUpdate(guidanceDirector());
    state.setActiveCuePill(guidancePill(guidanceCompetitorCue(), true, std::nullopt));
    // The competitor cue is both the active pill and a history entry: two separately decoded
    // frames with the same id.
    state.setCueHistory({guidanceRoiCue(), guidanceCompetitorCue()});
    // Repeats the "stage" value of kStage by hand, so the two must be changed together.
    state.setCurrentCallStage(QStringLiteral("discovery"));
}

} // namespace ph::harness::BoardFixtures
