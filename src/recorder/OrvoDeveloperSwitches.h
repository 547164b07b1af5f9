#pragma once

#include <QString>

#include <optional>

namespace ph::platform {
class UserDefaults;
}

namespace ph::recorder {

// The developer switches of the recorder. Read from the environment
// ("PH_ORVO_FEED_FILE", "PH_ORVO_PROMPT", "PH_ORVO_KEEP_AUDIO",
// "PH_ORVO_AUTOSTART", "PH_ORVO_AUTOTEST") in developer builds only; a release
// build has none.
struct OrvoDeveloperSwitches
{
    std::optional<QString> feedFile; // transcribe this file instead of capturing
    std::optional<QString> prompt; // the priming text; empty: none
    std::optional<QString> keepAudio; // "1" keeps the audio, anything else does not
    bool autostart = false;
    bool autotest = false; // "1": drill the meeting edges once after launch

    static OrvoDeveloperSwitches fromEnvironment();
};

// The setting that keeps a recording's audio with its meeting.
inline constexpr char kKeepAudioKey[] = "orvoKeepAudio";

// The user's keep-audio choice ("orvoKeepAudio"); in developer builds a set
// PH_ORVO_KEEP_AUDIO decides instead ("1" keeps, anything else does not).
bool keepAudioChosen(const OrvoDeveloperSwitches &switches, const platform::UserDefaults &defaults);

} // namespace ph::recorder
