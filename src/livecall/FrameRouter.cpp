/*
 * Picks one Route for a server frame, counts it, and then calls the matching operation of the
 * live-call state. Choosing and applying are kept apart so that the count and the check for a
 * current call stand between them and cover all routes alike. A frame from the legacy socket is
 * judged by its type text, one from the live-coach socket by its message variant. The state is
 * held weakly, so the router goes on counting when there is none.
 */
#include "livecall/FrameRouter.h"

#include "livecall/LiveCallState.h"
#include "livecoach/Cue.h"

namespace ph::livecall {

using namespace livecoach;

namespace {

// Lets std::visit pick a lambda by message type. The unnamed namespace keeps it apart from a
// helper of the same name in another source file.
template<class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};

} // namespace

FrameRouter::FrameRouter(LiveCallState *state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{ }

void FrameRouter::route(const ServerFrame &frame, Source source)
{
    // Filled in the guidance_done handler, and the route is Cue only if that gave a value; so the
    // Cue case below may dereference it.
    std::optional<CueFrame> cue;
    // Legacy frames can become only Canvas or Insight here, so the cases below that read a message
    // alternative are not reached for them.
    const Route route = source == Source::LegacyLiveCall
        ? (routeForUnknownType(frame.type()) == FrameRoute::AideFrame ? Route::Canvas : Route::Insight)
        : std::visit(Overloaded {
                         [](const server::SessionReady &) { return Route::SessionReady; },
                         [](const server::GuidanceDelta &) { return Route::GuidanceDelta; },
                         [&](const server::GuidanceDone &) {
                             // A "guidance_done" that reads as a cue is a cue.
                             cue = CueFrame::tryRead(frame.json);
                             return cue ? Route::Cue : Route::GuidanceDone;
                         },
                         [](const server::GuidanceClear &) { return Route::GuidanceClear; },
                         [](const server::SessionWarning &) { return Route::SessionWarning; },
                         [](const server::SessionRotated &) { return Route::SessionRotated; },
                         [](const server::Unknown &m) {
                             // There is no default case, so a compiler can warn when FrameRoute
                             // gains a value that is not handled here.
                             switch (routeForUnknownType(m.type)) {
                             case FrameRoute::RelayInsight: return Route::Insight;
                             case FrameRoute::AideFrame: return Route::Canvas;
                             case FrameRoute::None: break;
                             }
                             return Route::Ignored;
                         },
                         // The session's own frames: the socket service takes what it needs.
                         [](const server::SessionStarting &) { return Route::Ignored; },
                         [](const server::SummaryPreparing &) { return Route::Ignored; },
                         [](const server::CallSummary &) { return Route::Ignored; },
                         [](const server::Error &) { return Route::Ignored; },
                         [](const server::TokenUpdate &) { return Route::Ignored; },
                         [](const server::Pong &) { return Route::Ignored; },
                         [](const server::Transcription &) { return Route::Ignored; },
                         [](const server::Transcript &) { return Route::Ignored; },
                     },
                     frame.message);
    // Counted before the checks below: a cue that arrives between calls adds one to the Cue count
    // and one to m_droppedWithoutCall. Ignored has to stay the last enumerator, because it sizes
    // the array.
    ++m_counts[size_t(route)];
    // The pointer reads null once the state has been destroyed, so the router may outlive it.
    LiveCallState *state = m_state;
    if (!state)
        return;
    // Everything but readiness belongs to a call: a late cue, final tip or
    // session warning that arrives after the call's data was cleared would
    // otherwise stay for the next call (a cue could become its urgent pill).
    if (route != Route::SessionReady && route != Route::Ignored && !state->currentCallId()) {
        ++m_droppedWithoutCall;
        return;
    }

    switch (route) {
    case Route::SessionReady: state->clearSessionBanner(); break;
    // std::get throws if the variant holds another type. It cannot here, since the route was
    // chosen from that same alternative.
    case Route::GuidanceDelta: state->applyLiveCoachDelta(std::get<server::GuidanceDelta>(frame.message).delta); break;
    case Route::GuidanceDone: {
        const auto &done = std::get<server::GuidanceDone>(frame.message);
        state->applyLiveCoachDone(done.text, done.guidanceId);
        break;
    }
    case Route::Cue: state->applyCueFrame(*cue); break;
    case Route::GuidanceClear: state->applyLiveCoachClear(std::get<server::GuidanceClear>(frame.message).id); break;
    case Route::SessionWarning: {
        const auto &warning = std::get<server::SessionWarning>(frame.message);
        state->applySessionWarning(warning.reason, warning.secondsRemaining);
        break;
    }
    case Route::SessionRotated:
        state->setSessionBanner({LiveCallState::BannerKind::Rotating, std::nullopt});
        state->scheduleSessionBannerClear(LiveCallState::kRotatingBannerLife);
        break;
    case Route::Insight:
    case Route::Canvas: state->handleWebSocketMessage(frame.json, frame.byteCount); break;
    case Route::Ignored: break;
    }
}

} // namespace ph::livecall

#include "moc_FrameRouter.cpp"
