#pragma once

#include "platform/audio/AudioServer.h"

#include <optional>

namespace ph::capture {

// Which microphone the capture records from: the device another process (the
// meeting application) records from wins over the user's saved choice, which
// wins over the system default. Monitors of sinks and devices of other
// transports (network, virtual buses) are never chosen. Works on any thread.
namespace InputDeviceSelection {

// The user defaults key of the saved choice.
inline constexpr char kSelectedInputKey[] = "ph.selectedInputUID";

bool isAllowedTransport(platform::audio::Transport transport);
bool hasInputChannels(const platform::audio::Device &device);
bool isUsableInputDevice(const platform::audio::Device &device);
QList<platform::audio::Device> usableInputDevices(const platform::audio::ServerState &state);
std::optional<platform::audio::Device> inputDevice(const platform::audio::ServerState &state, const QString &uid);

// `micUserUid` is the device of the first other process that records from a
// microphone (none or empty when there is none), `savedUid` the saved choice.
std::optional<platform::audio::Device> preferredInputDevice(const platform::audio::ServerState &state,
                                                            const std::optional<QString> &micUserUid,
                                                            const QString &savedUid);

} // namespace InputDeviceSelection

} // namespace ph::capture
