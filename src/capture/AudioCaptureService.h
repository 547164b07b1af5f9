#pragma once

#include "capture/CaptureProcessor.h"
#include "core/Expected.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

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
public:
    static constexpr double sampleRate = 48'000;
    static constexpr int framesPerChunk = CaptureProcessor::kFramesPerChunk;

    // Where diagnostic lines go: the meeting diagnostics log (tag
    // "livecoach-tap"). Service attachment point: the recorder's diagnostics
    // log installs itself here; unset, the lines are dropped.
    using DiagnosticsLog = std::function<void(const QString &tag, const QString &line)>;
    static void setDiagnosticsLog(DiagnosticsLog log);

    AudioCaptureService(bool captureSystemAudio, bool duckOtherAudio, QObject *parent = nullptr);
    AudioCaptureService(bool captureSystemAudio, bool duckOtherAudio, platform::audio::AudioServer &server,
                        platform::UserDefaults &defaults, QObject *parent = nullptr);
    ~AudioCaptureService() override;

    bool isCapturing() const { return m_isCapturing; }
    bool isPaused() const { return m_isPaused; }
    QString inputDeviceName() const { return m_inputDeviceName; }
    bool captureSystemAudio() const { return m_captureSystemAudio; }
    bool cancelsEcho() const;
    // The source each side records from now (empty when that side is closed).
    QString micSource() const { return m_micSource; }
    QString systemSource() const { return m_systemSource; }

    // Callbacks, settable at any time from any thread. onAudioChunk runs
    // with the buffer lock held: it must not set a callback or stop the
    // capture from inside.
    void setOnAudioChunk(CaptureProcessor::ChunkHandler handler);
    void setOnMicLevel(CaptureProcessor::LevelHandler handler);
    void setOnMicFloatChunk(CaptureProcessor::FloatChunkHandler handler);
    void setOnSystemFloatChunk(CaptureProcessor::FloatChunkHandler handler);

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
    // Capture stopped by itself: a microphone or system restart failed.
    void captureFailed(const AudioCaptureError &error);

private:
    class Worker;
    struct Opened;

    void finishStart(quint64 generation, Opened mic, Opened system, StartDone done);
    void restartMic(const QString &why);
    void restartSystem(const QString &why);
    void onDefaultsChanged();
    void failCapture(const AudioCaptureError &error);
    void setCapturing(bool capturing);
    void setInputDeviceName(const QString &name);
    void diagnostic(const QString &line) const;
    void closeStreams();
    std::function<void(const QString &)>
    restartOnFailure(quint64 generation, void (AudioCaptureService::*restart)(const QString &), const QString &why);

    // Run on the pool: they only read the server and open streams.
    Opened openMic(const QString &savedUid, quint64 generation);
    Opened openSystem(quint64 generation);

    const bool m_captureSystemAudio;
    const bool m_duckOtherAudio;
    platform::audio::AudioServer &m_server;
    platform::UserDefaults &m_defaults;
    std::shared_ptr<CaptureProcessor> m_processor;
    std::shared_ptr<Worker> m_worker;

    enum class Phase { Idle, Starting, Capturing };
    Phase m_phase = Phase::Idle;
    quint64 m_generation = 0; // bumped by every stop: late results of an older run are dropped
    std::unique_ptr<platform::audio::RecordStream> m_micStream;
    std::unique_ptr<platform::audio::RecordStream> m_systemStream;
    QString m_micSource;
    QString m_systemSource;
    QString m_systemSink;
    QString m_defaultSource;
    bool m_micRestarting = false;
    bool m_systemRestarting = false;

    bool m_isCapturing = false;
    bool m_isPaused = false;
    QString m_inputDeviceName;

    // Opens streams off the main thread; destroyed first, waiting for them.
    QThreadPool m_pool;
};

} // namespace ph::capture
