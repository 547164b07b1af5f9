/*
 * Fills the switches from environment variables, leaving them at their defaults outside a
 * developer build, and lets the keep-audio switch outrank the stored setting.
 */
#include "recorder/OrvoDeveloperSwitches.h"

#include "core/BuildKind.h"
#include "platform/UserDefaults.h"

namespace ph::recorder {

OrvoDeveloperSwitches OrvoDeveloperSwitches::fromEnvironment()
{
    OrvoDeveloperSwitches switches;
    if (!developerBuild())
        return switches;
    const auto read = [](const char *name) -> std::optional<QString> {
        // A variable set to nothing gives an empty string rather than none, so an empty prompt
        // differs from no prompt switch.
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    };
    switches.feedFile = read("PH_ORVO_FEED_FILE");
    switches.prompt = read("PH_ORVO_PROMPT");
    switches.keepAudio = read("PH_ORVO_KEEP_AUDIO");
    // Presence alone counts here: even "0" turns it on.
    switches.autostart = qEnvironmentVariableIsSet("PH_ORVO_AUTOSTART");
    switches.autotest = qEnvironmentVariable("PH_ORVO_AUTOTEST") == u"1";
    return switches;
}

bool keepAudioChosen(const OrvoDeveloperSwitches &switches, const platform::UserDefaults &defaults)
{
    if (switches.keepAudio)
        return *switches.keepAudio == QLatin1String("1");
    return defaults.boolValue(QString::fromLatin1(kKeepAudioKey));
}

} // namespace ph::recorder
