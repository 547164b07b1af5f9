#include "platform/audio/AudioServer.h"

#include "platform/audio/PulseAudioServer.h"

#include <unistd.h>

namespace ph::platform::audio {

namespace {
template<typename List> auto findIn(const List &list, auto &&match) -> decltype(&list.front())
{
    for (const auto &item : list) {
        if (match(item))
            return &item;
    }
    return nullptr;
}
} // namespace

const Device *ServerState::source(const QString &name) const
{
    return findIn(sources, [&](const Device &d) { return d.name == name; });
}

const Device *ServerState::sourceByIndex(quint32 index) const
{
    return findIn(sources, [&](const Device &d) { return d.index == index; });
}

const Device *ServerState::sink(const QString &name) const
{
    return findIn(sinks, [&](const Device &d) { return d.name == name; });
}

AudioServer &AudioServer::shared()
{
    static PulseAudioServer server;
    return server;
}

qint64 AudioServer::ownPid() const
{
    return qint64(::getpid());
}

Transport transportFromBus(const QString &bus)
{
    if (bus.isEmpty())
        return Transport::Unknown;
    if (bus == QLatin1String("pci") || bus == QLatin1String("isa") || bus == QLatin1String("platform"))
        return Transport::BuiltIn;
    if (bus == QLatin1String("usb"))
        return Transport::Usb;
    if (bus == QLatin1String("bluetooth"))
        return Transport::Bluetooth;
    if (bus == QLatin1String("firewire") || bus == QLatin1String("thunderbolt"))
        return Transport::Thunderbolt;
    return Transport::Other;
}

} // namespace ph::platform::audio

#include "moc_AudioServer.cpp"
