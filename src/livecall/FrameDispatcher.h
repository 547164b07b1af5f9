#pragma once

// Hands the live-coach socket's server frames to the live-call state the way
// the listen session wires them: streamed guidance, cues, clears and session
// warnings to their operations, relayed insights and canvas frames (the
// coaching nudge among them) by content, the rest only counted.

#include <QByteArray>

namespace ph::livecall {

class LiveCallState;

class FrameDispatcher
{
public:
    explicit FrameDispatcher(LiveCallState &state)
        : m_state(state)
    { }

    void dispatch(const QByteArray &bytes);

    // Frames that were not a JSON object with a string "type".
    int unparseableCount() const { return m_unparseable; }
    // Frames the state has no use for (transcripts, pongs, unknown types...).
    int ignoredCount() const { return m_ignored; }

private:
    LiveCallState &m_state;
    int m_unparseable = 0;
    int m_ignored = 0;
};

} // namespace ph::livecall
