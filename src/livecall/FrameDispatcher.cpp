/*
 * Turns the raw bytes of one server frame into a typed message and applies it to the live-call
 * state. The bytes are parsed to JSON, the JSON to a message variant, and a visitor then calls the
 * state operation that fits the alternative held. Bytes that fail either parse step end up in one
 * counter, and messages the state has no operation for end up in the other.
 */
#include "livecall/FrameDispatcher.h"

#include "livecall/LiveCallState.h"
#include "livecall/Logging.h"
#include "livecoach/Cue.h"
#include "livecoach/Decode.h"
#include "livecoach/WireMessages.h"

namespace ph::livecall {

using namespace livecoach;

namespace {

// Joins the call operators of several lambdas into one overload set, so that std::visit can pick
// by message type. There is no deduction guide, so building it with braces relies on C++20.
template<class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};

} // namespace

void FrameDispatcher::dispatch(const QByteArray &bytes)
{
    const std::optional<Json> frame = ph::json::parse(bytes);
    // A message exists only when frame does, which is why the handlers below may dereference frame
    // without a check.
    const auto message = frame ? parseServerMessage(*frame, bytes) : std::nullopt;
    if (!message) {
        ++m_unparseable;
        qCWarning(lcLiveCall).noquote()
            << QStringLiteral("[LC-WS] Unparseable server frame \u2014 %1 bytes").arg(bytes.size());
        return;
    }
    LiveCallState &state = m_state;
    const auto ignore = [this](const auto &) {
        ++m_ignored;
    };
    // The ignored types are listed one by one, with no catch-all handler, so a new message type
    // fails to compile until someone decides where it goes.
    std::visit(Overloaded {
                   [&](const server::SessionReady &) { state.clearSessionBanner(); },
                   [&](const server::GuidanceDelta &m) { state.applyLiveCoachDelta(m.delta); },
                   [&](const server::GuidanceDone &m) {
                       // A "guidance_done" that reads as a cue is a cue.
                       if (const auto cue = CueFrame::tryRead(*frame))
                           state.applyCueFrame(*cue);
                       else
                           state.applyLiveCoachDone(m.text, m.guidanceId);
                   },
                   [&](const server::GuidanceClear &m) { state.applyLiveCoachClear(m.id); },
                   [&](const server::SessionWarning &m) { state.applySessionWarning(m.reason, m.secondsRemaining); },
                   [&](const server::SessionRotated &) {
                       state.setSessionBanner({LiveCallState::BannerKind::Rotating, std::nullopt});
                       state.scheduleSessionBannerClear(LiveCallState::kRotatingBannerLife);
                   },
                   [&](const server::Unknown &m) {
                       // A type the parser does not know may still be one that the state reads by
                       // content.
                       if (routeForUnknownType(m.type) == FrameRoute::None)
                           ++m_ignored;
                       else
                           state.handleWebSocketMessage(*frame, m.bytes);
                   },
                   [&](const server::SessionStarting &m) { ignore(m); },
                   [&](const server::Transcription &m) { ignore(m); },
                   [&](const server::TokenUpdate &m) { ignore(m); },
                   [&](const server::SummaryPreparing &m) { ignore(m); },
                   [&](const server::CallSummary &m) { ignore(m); },
                   [&](const server::Error &m) { ignore(m); },
                   [&](const server::Transcript &m) { ignore(m); },
                   [&](const server::Pong &m) { ignore(m); },
               },
               *message);
}

} // namespace ph::livecall
