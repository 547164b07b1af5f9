#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace ph::platform::audio {
class AudioServer;
}

namespace ph::meetings {

// Whether any process uses a microphone right now, without opening one: a
// microphone (a source that is not a sink's monitor) is active while some
// stream records from it. Device arrivals and departures and the running
// state come from the sound server's event subscription. Main thread only.
class MicMonitorService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMicActive READ isMicActive NOTIFY isMicActiveChanged)
public:
    struct ActiveDevice
    {
        QString id; // the device's UID
        QString name;
        bool operator==(const ActiveDevice &) const = default;
    };

    explicit MicMonitorService(platform::audio::AudioServer &server, QObject *parent = nullptr);
    ~MicMonitorService() override;

    void start();
    void stop();
    bool isMonitoring() const { return m_isMonitoring; }

    bool isMicActive() const { return m_isMicActive; }
    QList<ActiveDevice> activeDevices() const { return m_activeDevices; }

signals:
    // Emitted on every update, changed or not; observers that only want
    // edges drop repeats (the meeting detector does).
    void micStateUpdated(bool isMicActive);
    void isMicActiveChanged(bool isMicActive);
    void activeDevicesChanged();

private:
    void onDevicesChanged();
    void refreshDevices();
    void updateMicState();

    platform::audio::AudioServer &m_server;
    bool m_isMonitoring = false;
    bool m_isMicActive = false;
    QList<ActiveDevice> m_activeDevices;
    QList<QString> m_monitoredDevices; // in the server's order
    QHash<QString, QString> m_deviceNames;
    QHash<QString, bool> m_previousStates;
};

} // namespace ph::meetings
