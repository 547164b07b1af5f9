#pragma once

#include "meetings/MeetingModel.h"

#include <QObject>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph
namespace ph::platform::audio {
class AudioServer;
struct ServerState;
} // namespace ph::platform::audio

namespace ph::meetings {

class BrowserMeetingSource;
class MicMonitorService;

// Which meeting application is in a meeting right now. Idle until the
// microphone monitor reports an active microphone; then a pass runs every
// 2 seconds and whenever an application starts or stops a sound stream. A
// pass matches the applications doing audio I/O against the known meeting
// applications and asks the browser source for meetings in browsers.
// Main thread, except the gathering step of a pass.
class MeetingDetectorService : public QObject
{
    Q_OBJECT
public:
    // One process doing audio I/O, as a pass sees it.
    struct AudioApp
    {
        QString name;
        QString binary;
        QString appId;
    };

    MeetingDetectorService(MicMonitorService &micMonitor, platform::audio::AudioServer &server,
                           std::unique_ptr<BrowserMeetingSource> browsers, Clock *clock = nullptr,
                           QObject *parent = nullptr);
    ~MeetingDetectorService() override;

    void start();
    void stop();

    bool isCallActive() const { return m_isCallActive; }
    void setCallActive(bool active) { m_isCallActive = active; }

    MicMeetingState meetingState() const { return m_meetingState; }
    QList<DetectedMeetingApp> detectedApps() const { return m_detectedApps; }
    bool isDetecting() const { return m_pollTimer != nullptr; }

    // Steps of a pass, public for tests.
    static QList<AudioApp> audioActiveApps(const platform::audio::ServerState &state);
    static const KnownMeetingApp *matchKnownApp(const AudioApp &app);
    void apply(const QList<AudioApp> &apps, const QList<DetectedMeetingApp> &browserMeetings);

signals:
    void detectedAppsChanged(const QList<ph::meetings::DetectedMeetingApp> &apps);
    void meetingStateChanged(const ph::meetings::MicMeetingState &state);

private:
    void onMicState(bool active);
    void handleMicActivity(bool active, bool firstReading);
    void scheduleDetection();
    void startPolling();
    void stopPolling();
    void setDetectedApps(const QList<DetectedMeetingApp> &apps);

    MicMonitorService &m_micMonitor;
    platform::audio::AudioServer &m_server;
    std::shared_ptr<BrowserMeetingSource> m_browsers;
    Clock &m_clock;
    std::unique_ptr<Timer> m_pollTimer;
    std::optional<bool> m_lastMicActive;
    bool m_detectionInFlight = false;
    bool m_isCallActive = false;
    MicMeetingState m_meetingState;
    QList<DetectedMeetingApp> m_detectedApps;
    QThreadPool m_detectionQueue; // one thread: passes never overlap
};

} // namespace ph::meetings
