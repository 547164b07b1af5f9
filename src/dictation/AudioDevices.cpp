#include "dictation/AudioDevices.h"

#include "platform/audio/AudioServer.h"

namespace ph::dictation {

using platform::audio::AudioServer;
using platform::audio::ServerState;

QList<AudioDevices::Device> AudioDevices::devices(const ServerState &state, bool output)
{
    QList<Device> list;
    for (const auto &device : output ? state.sinks : state.sources) {
        if (!output && (device.isMonitor || device.channels < 1))
            continue;
        if (device.name.isEmpty() || device.description.isEmpty())
            continue;
        list.append(Device {device.name, device.description});
    }
    return list;
}

QList<AudioDevices::Device> AudioDevices::devices(AudioServer &server, bool output)
{
    return devices(server.state(), output);
}

std::optional<QString> AudioDevices::inputID(const ServerState &state, const QString &uid)
{
    if (uid.isEmpty())
        return std::nullopt;
    const auto *source = state.source(uid);
    if (!source || source->isMonitor)
        return std::nullopt;
    return source->name;
}

} // namespace ph::dictation
