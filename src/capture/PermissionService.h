#pragma once

#include "core/Expected.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace ph::platform {
class UserDefaults;
}
namespace ph::platform::audio {
class AudioServer;
}

namespace ph::capture {

// Whether the application may capture the microphone and the system audio.
// A plain Linux desktop has no per-application grant: the microphone counts
// as authorised when a recording of the chosen microphone opens, the system
// audio when a recording of the default sink's monitor opens. Both outcomes
// are remembered in the user defaults, and every service over those defaults
// follows what any of them records. Main thread only.
class PermissionService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasMicPermission READ hasMicPermission NOTIFY hasMicPermissionChanged)
    Q_PROPERTY(bool hasAudioCapturePermission READ hasAudioCapturePermission NOTIFY hasAudioCapturePermissionChanged)
public:
    static constexpr char kAudioTapGrantedKey[] = "ph_audioTapPermissionGranted";
    static constexpr char kAudioTapRequestedKey[] = "ph_audioTapPermissionRequested";
    static constexpr char kMicGrantedKey[] = "ph_micPermissionGranted";

    // Service attachment point: the developer preview harness installs its
    // permission override here (consulted only while it is enabled); unset,
    // there is none.
    static void setPreviewOverride(std::function<std::optional<bool>()> override);

    PermissionService(platform::audio::AudioServer &server, platform::UserDefaults &defaults,
                      QObject *parent = nullptr);
    ~PermissionService() override;

    bool hasMicPermission() const { return m_hasMicPermission; }
    bool hasAudioCapturePermission() const { return m_hasAudioCapturePermission; }

    // Granted, or the reason the recording was refused.
    using Grant = Expected<void, QString>;
    using GrantDone = std::function<void(const Grant &)>;

    void refresh();
    // Opens and closes a recording of the microphone the capture would use;
    // `done` gets the outcome on the main thread.
    void requestMicPermission(GrantDone done = {});
    // Opens and closes a recording of the system output and records the
    // outcome.
    void probeSystemAudio(GrantDone done = {});
    void setAudioCapturePermission(bool granted);

signals:
    void hasMicPermissionChanged(bool granted);
    void hasAudioCapturePermissionChanged(bool granted);

private:
    void setMic(bool granted);
    void setAudioCapture(bool granted);
    void probe(bool microphone, GrantDone done);

    platform::audio::AudioServer &m_server;
    platform::UserDefaults &m_defaults;
    bool m_hasMicPermission = false;
    bool m_hasAudioCapturePermission = false;
    QThreadPool m_pool;
};

} // namespace ph::capture
