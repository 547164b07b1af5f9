#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ph::platform::audio {
class AudioServer;
struct ServerState;
} // namespace ph::platform::audio

namespace ph::dictation {

// The microphones and speakers the dictation settings offer, read from the
// sound server's mirror: a device's id is the server's stable name, its name
// the description the server shows.
class AudioDevices
{
public:
    struct Device
    {
        QString id;
        QString name;

        bool operator==(const Device &) const = default;
    };

    // The inputs (sources that are not a sink's monitor and have at least one
    // channel) or the outputs (sinks), in the server's order. Devices without
    // an id or a name are left out.
    static QList<Device> devices(const platform::audio::ServerState &state, bool output);
    static QList<Device> devices(platform::audio::AudioServer &server, bool output);

    // The input with this id, when it is connected.
    static std::optional<QString> inputID(const platform::audio::ServerState &state, const QString &uid);
};

inline size_t qHash(const AudioDevices::Device &device, size_t seed = 0)
{
    return qHashMulti(seed, device.id, device.name);
}

} // namespace ph::dictation
