/*
 * Converts cue frames from and to JSON through one shared field table, and steps the cue pill from
 * one state to the next. reduceCuePill() keeps nothing between calls: the caller stores the
 * returned state, passes it back with the next event, and carries out the effect if there is one.
 */
#include "livecoach/Cue.h"

#include "livecoach/Decode.h"

namespace ph::livecoach {

namespace {

constexpr std::tuple cueFields {
    wire::fieldOrEmpty("id", &CueFrame::id),      wire::field("cue_type", &CueFrame::cueType),
    wire::field("pill", &CueFrame::pill),         wire::field("detail", &CueFrame::detail),
    wire::field("evidence", &CueFrame::evidence), wire::field("severity", &CueFrame::severity),
    wire::field("text", &CueFrame::text),
};

} // namespace

CueFrame CueFrame::read(const Json &object)
{
    return wire::decodeFields<CueFrame>(object, "cue", cueFields);
}

std::optional<CueFrame> CueFrame::tryRead(const Json &object)
{
    // Every "guidance_done" frame is offered as a cue first; reading it must
    // stay cheap when it is not one.
    if (!object.is_object())
        return std::nullopt;
    // These keys must match cueFields. One that is only in the table would let read() throw on a
    // wrong kind, which this function must not do.
    for (const char *key : {"id", "cue_type", "pill", "detail", "evidence", "severity", "text"}) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null() && !it->is_string())
            return std::nullopt;
    }
    return read(object);
}

Json CueFrame::toJson() const
{
    return wire::encodeFields(*this, cueFields);
}

QString CueFrame::feedbackText() const
{
    // A pill that is present but empty still wins over the text. Pill "Slow down" with detail
    // "Pause" gives "Slow down - Pause".
    QString result = pill ? *pill : text.value_or(QString());
    if (detail && !detail->isEmpty())
        result += QStringLiteral(" - ") + *detail;
    return result;
}

CuePillResult reduceCuePill(const std::optional<CuePillState> &state, const CuePillEvent &event)
{
    using Kind = CuePillEvent::Kind;
    CuePillResult result;
    if (event.kind == Kind::Frame) {
        // A new cue replaces whatever was showing, so it starts collapsed, without a vote and with
        // its own start time.
        result.state = CuePillState {event.frame, event.at, false, std::nullopt};
        return result;
    }
    if (event.kind == Kind::Dismiss || !state)
        return result;

    result.state = state;
    // Refers into result.state, so it must not be used after a reset().
    CuePillState &pill = *result.state;
    switch (event.kind) {
    case Kind::Tick:
        // Shown at 100, a pill survives a tick at 114.9 and goes at 115. Expanding only holds it:
        // shownAt stays, so a pill collapsed at 130 goes with the next tick.
        if (!pill.expanded && !pill.frame.isUrgent() && event.at - pill.shownAt >= kCuePillLifetime)
            result.state.reset();
        break;
    case Kind::Clear:
        // A late Clear for an earlier cue leaves the current one alone.
        if (event.id == pill.frame.id)
            result.state.reset();
        break;
    case Kind::Feedback:
        // Only the first vote is kept and reported; later ones change nothing and give no effect.
        if (!pill.voted) {
            pill.voted = event.up;
            result.effect = CuePillEffect {event.up, pill.frame};
        }
        break;
    case Kind::Tap: pill.expanded = !pill.expanded; break;
    case Kind::Collapse: pill.expanded = false; break;
    case Kind::Frame:
    case Kind::Dismiss: break;
    }
    return result;
}

} // namespace ph::livecoach
