/*
 * Two small state machines that turn key events into decisions: one into start and stop actions,
 * the other into a completed double tap. Both remember earlier events, so events must arrive in
 * order.
 */
#include "dictation/HotkeyInterpreter.h"

#include "dictation/HotkeyNames.h"

namespace ph::dictation {

namespace {

// Event times are sums of decimals: 10.3 - 10.0 is a hair above 0.3.
constexpr double kSlack = 1e-9;

} // namespace

HotkeyAction HotkeyModeInterpreter::handle(bool isRelease)
{
    switch (m_mode) {
    case HotkeyMode::PushToTalk:
        if (!isRelease) {
            // A repeated press while recording, such as key auto-repeat, must not start again.
            if (m_recording)
                return HotkeyAction::Nothing;
            m_recording = true;
            return HotkeyAction::StartRecording;
        }
        if (!m_recording)
            return HotkeyAction::Nothing;
        m_recording = false;
        return HotkeyAction::StopRecording;
    case HotkeyMode::Toggle:
        if (isRelease)
            return HotkeyAction::Nothing;
        m_recording = !m_recording;
        return m_recording ? HotkeyAction::StartRecording : HotkeyAction::StopRecording;
    }
    return HotkeyAction::Nothing;
}

bool DoubleTapDetector::handle(bool isKeyPress, quint32 heldModifiers, double time)
{
    if (isKeyPress) {
        m_pressedAt.reset();
        m_firstTapEndedAt.reset();
        return false;
    }
    const quint32 held = heldModifiers & hotkeys::kModifierMask;
    if (held == 0) {
        // Everything was released without a pending Alt-only press, as after Alt with another key,
        // so this is no tap.
        if (!m_pressedAt)
            return false;
        const double duration = time - *m_pressedAt;
        m_pressedAt.reset();
        if (duration > m_maxTapDuration + kSlack) {
            m_firstTapEndedAt.reset();
            return false;
        }
        // With the default limits, Alt down at 10.0, up at 10.1, down at 10.3 and up at 10.4
        // succeeds: the releases are 0.3 apart, within 0.45.
        if (m_firstTapEndedAt && time - *m_firstTapEndedAt <= m_window + kSlack) {
            // Forgotten on success, so a third quick tap counts as a new first one.
            m_firstTapEndedAt.reset();
            return true;
        }
        // A tap that comes too late for the previous one becomes the first of a new pair.
        m_firstTapEndedAt = time;
        return false;
    }
    if (held == hotkeys::kOption) {
        m_pressedAt = time;
        return false;
    }
    m_pressedAt.reset();
    m_firstTapEndedAt.reset();
    return false;
}

} // namespace ph::dictation
