/*
 * Derives from the sound server's source list whether any microphone is in use. The server's
 * device and connection signals both lead to refreshDevices(), which rebuilds the list of
 * microphones and ends in updateMicState(), where the running flags are gathered and the signals
 * emitted. start() takes the first reading itself, so signals can go out before it returns.
 */
#include "meetings/MicMonitorService.h"

#include "capture/InputDeviceSelection.h"
#include "platform/audio/AudioServer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMicMonitor, "com.Tarnwick.Mirel.meetings.MicMonitor", QtInfoMsg)

namespace ph::meetings {

using platform::audio::Device;

MicMonitorService::MicMonitorService(platform::audio::AudioServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{ }

MicMonitorService::~MicMonitorService()
{
    stop();
}

void MicMonitorService::start()
{
    if (m_isMonitoring)
        return;
    m_isMonitoring = true;
    qCDebug(lcMicMonitor, "[MicMonitor] Starting mic monitoring");
    connect(&m_server, &platform::audio::AudioServer::devicesChanged, this, &MicMonitorService::onDevicesChanged);
    connect(&m_server, &platform::audio::AudioServer::connectionChanged, this, &MicMonitorService::onDevicesChanged);
    // Gives observers a first state without waiting for a change in the server; one that needs it
    // must be connected before start().
    refreshDevices();
}

void MicMonitorService::stop()
{
    if (!m_isMonitoring)
        return;
    m_isMonitoring = false;
    // The null signal and slot remove every connection from the server to this object, so a later
    // start() does not connect twice.
    disconnect(&m_server, nullptr, this, nullptr);
    m_monitoredDevices.clear();
    m_deviceNames.clear();
    // With this cleared, each device counts as a first sighting after the next start().
    m_previousStates.clear();
    qCDebug(lcMicMonitor, "[MicMonitor] Stopped");
}

void MicMonitorService::onDevicesChanged()
{
    if (!m_isMonitoring)
        return;
    // The server reports a device's running state as a change of the device,
    // so every change re-reads the list.
    refreshDevices();
}

void MicMonitorService::refreshDevices()
{
    QList<QString> current;
    QHash<QString, QString> names;
    for (const Device &device : m_server.state().sources) {
        // Monitors carry what a sink plays, and network devices are not
        // microphones of this computer.
        if (device.isMonitor || device.channels == 0
            || !capture::InputDeviceSelection::isAllowedTransport(device.transport))
            continue;
        current.append(device.name);
        names.insert(device.name, device.description);
    }
    // The old and new lists are compared before m_monitoredDevices is overwritten, since the
    // differences tell which devices came and went.
    for (const QString &id : std::as_const(m_monitoredDevices)) {
        if (!current.contains(id)) {
            qCDebug(lcMicMonitor, "[MicMonitor] Device removed: %s",
                    qUtf8Printable(m_deviceNames.value(id, "Unknown")));
            m_deviceNames.remove(id);
        }
    }
    for (const QString &id : std::as_const(current)) {
        if (!m_monitoredDevices.contains(id)) {
            m_deviceNames.insert(id, names.value(id));
            qCDebug(lcMicMonitor, "[MicMonitor] Device discovered: %s", qUtf8Printable(names.value(id)));
        }
    }
    m_monitoredDevices = current;
    updateMicState();
}

void MicMonitorService::updateMicState()
{
    const platform::audio::ServerState state = m_server.state();
    QList<ActiveDevice> active;
    for (const QString &id : std::as_const(m_monitoredDevices)) {
        const Device *device = state.source(id);
        // The state is fetched anew here, so a listed device that is missing from it is passed
        // over.
        if (!device)
            continue;
        const bool running = device->isRunning;
        const QString name = m_deviceNames.value(id, QStringLiteral("Unknown"));
        // The previous states only decide what is logged and at which level; the signals depend on
        // the comparison of active devices further down.
        const auto previous = m_previousStates.constFind(id);
        if (previous == m_previousStates.constEnd()) {
            // The first sighting (at start, or a new device) is no change.
            qCDebug(lcMicMonitor, "[MicMonitor] %s's micStatus: %s", qUtf8Printable(name), running ? "true" : "false");
            m_previousStates.insert(id, running);
        } else if (*previous != running) {
            qCInfo(lcMicMonitor, "[MicMonitor] %s's micStatus: %s", qUtf8Printable(name), running ? "true" : "false");
            m_previousStates.insert(id, running);
        }
        if (running)
            active.append(ActiveDevice {id, name});
    }
    // The comparison covers ids, names and order. All members are updated before the first emit,
    // so a slot reading activeDevices() or isMicActive() gets the new values. If a second
    // microphone starts while one is running, activeDevicesChanged() and micStateUpdated(true) go
    // out, but isMicActiveChanged() does not.
    const bool devicesChanged = active != m_activeDevices;
    m_activeDevices = active;
    const bool wasActive = m_isMicActive;
    m_isMicActive = !active.isEmpty();
    if (devicesChanged)
        emit activeDevicesChanged();
    if (wasActive != m_isMicActive)
        emit isMicActiveChanged(m_isMicActive);
    emit micStateUpdated(m_isMicActive);
}

} // namespace ph::meetings

#include "moc_MicMonitorService.cpp"
