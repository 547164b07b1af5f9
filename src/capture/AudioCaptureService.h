#pragma once

#include "capture/CaptureProcessor.h"
#include "core/Expected.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph
namespace ph::platform {
class UserDefaults;
}
namespace ph::platform::audio {
class AudioServer;
class RecordStream;
} // namespace ph::platform::audio

namespace ph::capture {

struct AudioCaptureError
{
    enum class Code {
        noInputDevice, // no microphone that may be recorded from
        micStreamFailed, // the server refused the microphone recording
        systemStreamFailed, // the server refused the system-output recording
        noSoundServer, // no sound server to record from
        soundServerGone, // the sound server went away mid-capture and did not return
        allSidesLost, // the microphone and the system output were both lost mid-capture
    };
    Code code = Code::noInputDevice;
    QString detail;

    QString localizedDescription() const;
    bool operator==(const AudioCaptureError &) const = default;
};

// Captures the microphone and, optionally, the system's audio output (the
// monitor of the default sink, followed when the default sink changes) at
// 48 kHz, and hands both to its owner: float chunks with their RMS, one meter
// level, and 120 ms interleaved stereo 16-bit chunks (microphone left).
//
// A side whose stream ends mid-capture is reopened (on the device the rules
// choose now, after a few short retries); a side that cannot be reopened is
// lost and the other goes on alone, in the stereo chunks with silence in
// place of the lost side. A lost side comes back when a device for it
// appears. When the sound server itself goes away, both sides wait for it
// for up to kSoundServerWait and are reopened when it returns. The capture
// stops by itself (captureFailed) only when nothing is left to record.
//
// The server's callbacks only copy samples into a queue; one worker thread
// per capture runs the processing chain, so every callback below is called
// on that worker thread, never on the main thread. Each owner makes its own
// instance on the main thread; the published state changes there.
class AudioCaptureService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY isCapturingChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(QString inputDeviceName READ inputDeviceName NOTIFY inputDeviceNameChanged)
    Q_PROPERTY(bool micLost READ isMicLost NOTIFY healthChanged)
    Q_PROPERTY(bool systemLost READ isSystemLost NOTIFY healthChanged)
    Q_PROPERTY(bool waitingForSoundServer READ isWaitingForSoundServer NOTIFY healthChanged)
public:
    static constexpr double sampleRate = 48'000;
    static constexpr int framesPerChunk = CaptureProcessor::kFramesPerChunk;
    // How long a capture waits for a sound server that went away.
    static constexpr std::chrono::milliseconds kSoundServerWait {15'000};
    // A side that cannot be reopened is tried this many times, this far
    // apart, before it counts as lost (a device that goes away takes the
    // server a moment to replace as the default).
    static constexpr int kRestartAttempts = 3;
    static constexpr std::chrono::milliseconds kRestartRetryDelay {500};

    enum class Side { Microphone, System };
    Q_ENUM(Side)

    // Where diagnostic lines go: the meeting diagnostics log (tag
    // "livecoach-tap"). Service attachment point: the recorder's diagnostics
    // log installs itself here; unset, the lines are dropped.
    using DiagnosticsLog = std::function<void(const QString &tag, const QString &line)>;
    static void setDiagnosticsLog(DiagnosticsLog log);

    AudioCaptureService(bool captureSystemAudio, bool duckOtherAudio, QObject *parent = nullptr);
    // `clock` runs the retries and the wait for the sound server
    // (Clock::shared() when none).
    AudioCaptureService(bool captureSystemAudio, bool duckOtherAudio, platform::audio::AudioServer &server,
                        platform::UserDefaults &defaults, Clock *clock = nullptr, QObject *parent = nullptr);
    ~AudioCaptureService() override;

    bool isCapturing() const { return m_isCapturing; }
    bool isPaused() const { return m_isPaused; }
    QString inputDeviceName() const { return m_inputDeviceName; }
    bool captureSystemAudio() const { return m_captureSystemAudio; }
    bool cancelsEcho() const;
    // The source each side records from now (empty when that side is closed).
    QString micSource() const { return m_mic.source; }
    QString systemSource() const { return m_system.source; }
    // A side that could not be reopened while the other goes on.
    bool isMicLost() const { return m_mic.lost; }
    bool isSystemLost() const { return m_system.lost; }
    // The sound server went away; both sides are reopened when it returns.
    bool isWaitingForSoundServer() const { return m_waitingForServer; }

    // Callbacks, settable at any time from any thread. onAudioChunk runs
    // with the buffer lock held: it must not set a callback or stop the
    // capture from inside.
    void setOnAudioChunk(CaptureProcessor::ChunkHandler handler);
    void setOnMicLevel(CaptureProcessor::LevelHandler handler);
    void setOnMicFloatChunk(CaptureProcessor::FloatChunkHandler handler);
    void setOnSystemFloatChunk(CaptureProcessor::FloatChunkHandler handler);

    // How many frames the microphone's recording hands over at a time: a
    // chunk (120 ms) unless set before the start; a meter that must follow
    // speech closely asks for less.
    void setMicFragmentFrames(int frames) { m_micFragmentFrames = frames; }
    int micFragmentFrames() const { return m_micFragmentFrames; }

    using StartResult = Expected<void, AudioCaptureError>;
    using StartDone = std::function<void(const StartResult &result)>;
    // Opens the recordings off the main thread; `done` runs on the main
    // thread with the outcome. A failed start releases everything it opened.
    // A call while a capture starts or runs succeeds at once.
    void startCapture(StartDone done = {});
    // Stops everything and clears the buffers; safe in any state.
    void stopCapture();
    void pause();
    void resume();

signals:
    void isCapturingChanged(bool capturing);
    void isPausedChanged(bool paused);
    void inputDeviceNameChanged(const QString &name);
    // A side was lost or came back, or the wait for the sound server began
    // or ended.
    void healthChanged();
    // Capture stopped by itself: nothing is left to record (every side lost,
    // or the sound server did not come back).
    void captureFailed(const AudioCaptureError &error);

private:
    class Worker;
    struct Opened;
    struct SideState
    {
        std::unique_ptr<platform::audio::RecordStream> stream;
        QString source;
        bool restarting = false;
        bool lost = false;
        int failures = 0; // failed reopens in a row
        std::unique_ptr<Timer> retry;
    };

    SideState &side(Side which) { return which == Side::Microphone ? m_mic : m_system; }
    void finishStart(quint64 generation, Opened mic, Opened system, StartDone done);
    void restartSide(Side which, const QString &why);
    void finishRestart(Side which, quint64 generation, Opened opened);
    void loseSide(Side which, const AudioCaptureError &error);
    void waitForSoundServer();
    void onConnectionChanged(bool connected);
    void onDevicesChanged();
    void onDefaultsChanged();
    void failCapture(const AudioCaptureError &error);
    void setCapturing(bool capturing);
    void setInputDeviceName(const QString &name);
    void diagnostic(const QString &line) const;
    void closeStreams();
    void resetHealth();
    QStringList deviceNames() const;
    std::function<void(const QString &)> restartOnFailure(quint64 generation, Side which, const QString &why);

    // Run on the pool: they only read the server and open streams.
    Opened openMic(const QString &savedUid, quint64 generation);
    Opened openSystem(quint64 generation);

    const bool m_captureSystemAudio;
    const bool m_duckOtherAudio;
    int m_micFragmentFrames = framesPerChunk;
    platform::audio::AudioServer &m_server;
    platform::UserDefaults &m_defaults;
    Clock &m_clock;
    std::shared_ptr<CaptureProcessor> m_processor;
    std::shared_ptr<Worker> m_worker;

    enum class Phase { Idle, Starting, Capturing };
    Phase m_phase = Phase::Idle;
    // Bumped by every stop and by the loss of the sound server: late results
    // of older streams are dropped.
    quint64 m_generation = 0;
    SideState m_mic;
    SideState m_system;
    QString m_systemSink;
    QString m_defaultSource;
    QStringList m_knownDevices; // sources and sinks as last seen, to tell which appeared
    bool m_waitingForServer = false;
    std::unique_ptr<Timer> m_serverWait;

    bool m_isCapturing = false;
    bool m_isPaused = false;
    QString m_inputDeviceName;

    // Opens streams off the main thread; destroyed first, waiting for them.
    QThreadPool m_pool;
};

} // namespace ph::capture
