#pragma once

#include "capture/MicUsers.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace ph {
class Clock;
class Timer;
} // namespace ph
namespace ph::platform::audio {
class AudioServer;
struct ServerState;
struct Client;
} // namespace ph::platform::audio

namespace ph::meetings {

// Which other applications record from a microphone right now, and from
// which device: the sound server's recordings (source-outputs), leaving out
// this process, recordings of sink monitors, paused (corked) streams and the
// system's own audio tools. A helper process is attributed to the meeting
// application or browser it was started by (through /proc). The device of the
// first user is kept in micUserDeviceUID() for the capture's device choice.
class AudioAssertionMonitor : public QObject
{
    Q_OBJECT
public:
    struct MicUser
    {
        qint64 pid = 0;
        QString appName;
        QString deviceUID;
        bool operator==(const MicUser &) const = default;
    };

    // Reads what the kernel tells about a process; tests replace it.
    struct ProcessLookup
    {
        std::function<QString(qint64 pid)> executableName;
        std::function<std::optional<qint64>(qint64 pid)> parentProcessId;
    };

    static AudioAssertionMonitor &shared();

    explicit AudioAssertionMonitor(platform::audio::AudioServer &server, Clock *clock = nullptr,
                                   QObject *parent = nullptr);
    ~AudioAssertionMonitor() override;

    void setProcessLookup(ProcessLookup lookup) { m_lookup = std::move(lookup); }

    // Polls at once, then every `interval`, and whenever the server's
    // streams change. Later calls change nothing; there is no stop.
    void start(std::chrono::milliseconds interval = std::chrono::seconds(1));
    void poll();
    QList<MicUser> parseAssertions(const platform::audio::ServerState &state) const;

    QList<MicUser> micUsers() const { return m_micUsers; }

    // Words that mark an application that is never reported (lower case).
    static const QStringList &excludedMicClients();

signals:
    void micUsersChanged(const QList<ph::meetings::AudioAssertionMonitor::MicUser> &users);

private:
    struct Identity
    {
        qint64 pid = 0;
        QString name;
        QString binary;
        QString appId;
    };
    Identity applicationOf(const platform::audio::Client &client) const;
    bool isReportable(const Identity &identity) const;

    platform::audio::AudioServer &m_server;
    Clock &m_clock;
    std::unique_ptr<Timer> m_timer;
    ProcessLookup m_lookup;
    QList<MicUser> m_micUsers;
};

} // namespace ph::meetings
