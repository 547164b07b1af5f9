#pragma once

// What hotkey presses and releases mean. HotkeyModeInterpreter turns them
// into recording actions for the chosen mode; ModifierKeyTracker does the
// same for a modifier-only hotkey from raw key events; DoubleTapDetector
// recognises a quick double tap of Alt alone (the Ask overlay's key). All
// pure value types, fed on the main thread.

#include "dictation/DictationInterfaces.h"
#include "dictation/DictationSettings.h"

#include <optional>

namespace ph::dictation {

class HotkeyModeInterpreter
{
public:
    explicit HotkeyModeInterpreter(HotkeyMode mode = HotkeyMode::PushToTalk)
        : m_mode(mode)
    { }

    // Push-to-talk: a press starts, its release stops, a second press while
    // recording does nothing. Toggle: each press starts or stops, releases
    // never act.
    HotkeyAction handle(bool isRelease);

    HotkeyMode mode() const { return m_mode; }
    bool isRecording() const { return m_recording; }

private:
    HotkeyMode m_mode;
    bool m_recording = false;
};

// Double tap of Alt alone: two taps, each at most `maxTapDuration` from
// press to release, the second ending at most `window` after the first
// ended. Any other key pressed in between, or Alt together with another
// modifier, starts over. Both limits are inclusive. Times in seconds, the
// events' own.
class DoubleTapDetector
{
public:
    DoubleTapDetector(double maxTapDuration = 0.3, double window = 0.45)
        : m_maxTapDuration(maxTapDuration)
        , m_window(window)
    { }

    // `isKeyPress`: a key that is no modifier went down. Otherwise
    // `heldModifiers` is the set of modifiers down after the change, as a
    // stored mask (hotkeys::kShift, kControl, kOption, kCommand); true when
    // a double tap completes.
    bool handle(bool isKeyPress, quint32 heldModifiers, double time);

private:
    double m_maxTapDuration;
    double m_window;
    std::optional<double> m_pressedAt;
    std::optional<double> m_firstTapEndedAt;
};

} // namespace ph::dictation
