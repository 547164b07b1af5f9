#include "capture/InputDeviceSelection.h"

namespace ph::capture::InputDeviceSelection {

using platform::audio::Device;
using platform::audio::ServerState;
using platform::audio::Transport;

bool isAllowedTransport(Transport transport)
{
    switch (transport) {
    case Transport::BuiltIn:
    case Transport::Usb:
    case Transport::Bluetooth:
    case Transport::Thunderbolt:
    case Transport::Unknown: return true;
    case Transport::Other: return false;
    }
    return false;
}

bool hasInputChannels(const Device &device)
{
    return device.channels > 0;
}

bool isUsableInputDevice(const Device &device)
{
    return !device.isMonitor && hasInputChannels(device) && isAllowedTransport(device.transport);
}

QList<Device> usableInputDevices(const ServerState &state)
{
    QList<Device> usable;
    for (const Device &device : state.sources) {
        if (isUsableInputDevice(device))
            usable.append(device);
    }
    return usable;
}

std::optional<Device> inputDevice(const ServerState &state, const QString &uid)
{
    if (const Device *device = state.source(uid))
        return *device;
    return std::nullopt;
}

std::optional<Device> preferredInputDevice(const ServerState &state, const std::optional<QString> &micUserUid,
                                           const QString &savedUid)
{
    for (const QString &uid : {micUserUid.value_or(QString()), savedUid, state.defaultSource}) {
        if (uid.isEmpty())
            continue;
        if (const auto device = inputDevice(state, uid); device && isUsableInputDevice(*device))
            return device;
    }
    const QList<Device> usable = usableInputDevices(state);
    if (usable.isEmpty())
        return std::nullopt;
    return usable.first();
}

} // namespace ph::capture::InputDeviceSelection
