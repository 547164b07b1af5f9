#pragma once

// Applies the live-coach socket's server frames to the live-call state: the
// one place that decides where each frame type goes. Streamed guidance, cues,
// clears, session warnings, hand-overs and readiness go to their operations,
// relayed insights and canvas frames (the coaching nudge among them) to the
// state by content; the session's own frames (start, summary, errors),
// transcripts, token counts, pongs and unknown types are only counted.
//
// The listen session connects LiveCoachWebSocketService::frameReceived to
// route() and hands it the legacy live-call socket's frames too; tests and benchmarks hand it frames read with
// ServerFrame::read. Without a state, frames are counted and go nowhere; while the state has no current call, the
// call-bound ones are dropped. Main thread only.

#include "livecoach/WireMessages.h"

#include <QObject>
#include <QPointer>

#include <array>

namespace ph::livecall {

class LiveCallState;

class FrameRouter : public QObject
{
    Q_OBJECT

public:
    enum class Route {
        SessionReady,
        GuidanceDelta,
        GuidanceDone,
        Cue, // a "guidance_done" that reads as a cue
        GuidanceClear,
        SessionWarning,
        SessionRotated,
        Insight, // relayed insights
        Canvas, // canvas frames and the coaching nudge
        Ignored,
    };
    Q_ENUM(Route)

    explicit FrameRouter(LiveCallState *state = nullptr, QObject *parent = nullptr);

    // The state frames go to from now on; none drops them.
    void setState(LiveCallState *state) { m_state = state; }
    LiveCallState *state() const { return m_state; }

    // Which socket a frame came on: the live-coach socket, or the legacy
    // live-call socket, whose every frame is a relayed insight or a canvas
    // frame the state reads by content.
    enum class Source { LiveCoach, LegacyLiveCall };

    void route(const livecoach::ServerFrame &frame, Source source = Source::LiveCoach);

    // Frames routed each way so far.
    int count(Route route) const { return m_counts.at(size_t(route)); }
    // Call-bound frames that arrived while the state had no current call
    // (after a call's data was cleared, before the next call): dropped.
    int droppedWithoutCall() const { return m_droppedWithoutCall; }

private:
    QPointer<LiveCallState> m_state;
    std::array<int, size_t(Route::Ignored) + 1> m_counts {};
    int m_droppedWithoutCall = 0;
};

} // namespace ph::livecall
