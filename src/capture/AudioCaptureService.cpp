#include "capture/AudioCaptureService.h"

#include "capture/InputDeviceSelection.h"
#include "capture/MicUsers.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcCapture, "com.Tarnwick.Mirel.capture.AudioCapture", QtInfoMsg)

namespace ph::capture {

using platform::audio::AudioServer;
using platform::audio::Device;
using platform::audio::RecordStream;
using platform::audio::ServerState;

namespace {

constexpr int kSystemFragmentFrames = 1'920; // 40 ms

std::mutex g_diagnosticsMutex;
AudioCaptureService::DiagnosticsLog g_diagnosticsLog;

// A line of the meeting diagnostics log, when one is attached.
void writeDiagnostic(const QString &line)
{
    std::lock_guard guard(g_diagnosticsMutex);
    if (g_diagnosticsLog)
        g_diagnosticsLog(QStringLiteral("livecoach-tap"), line);
}

QString modeText(bool captureSystemAudio)
{
    return captureSystemAudio ? QStringLiteral("mic + system") : QStringLiteral("mic only");
}

} // namespace

QString AudioCaptureError::localizedDescription() const
{
    switch (code) {
    case Code::noInputDevice:
        return QStringLiteral("No usable microphone was found. Connect a microphone and try again.");
    case Code::micStreamFailed: return QStringLiteral("The microphone could not be recorded: %1").arg(detail);
    case Code::systemStreamFailed:
        return QStringLiteral("The computer's audio output could not be recorded: %1").arg(detail);
    }
    return detail;
}

// Runs the processing chain on its own thread, fed by the server's callbacks
// through a queue; the callbacks only copy the samples in.
class AudioCaptureService::Worker
{
public:
    explicit Worker(std::shared_ptr<CaptureProcessor> processor)
        : m_processor(std::move(processor))
        , m_thread([this] { run(); })
    { }

    ~Worker()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void push(bool mic, const float *samples, size_t count)
    {
        {
            std::lock_guard guard(m_mutex);
            // A stalled consumer must not grow memory without bound: keep
            // the newest few seconds.
            if (m_queue.size() >= kMaxQueued)
                m_queue.pop_front();
            m_queue.push_back(Block {mic, std::vector<float>(samples, samples + count)});
        }
        m_wake.notify_one();
    }

    // Drops what is queued and waits for the block in progress.
    void flush()
    {
        std::unique_lock guard(m_mutex);
        m_queue.clear();
        m_idle.wait(guard, [this] { return !m_busy; });
    }

private:
    static constexpr size_t kMaxQueued = 256;

    struct Block
    {
        bool mic;
        std::vector<float> samples;
    };

    void run()
    {
        std::unique_lock guard(m_mutex);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            Block block = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            guard.unlock();
            if (block.mic)
                m_processor->processMic(block.samples.data(), block.samples.size());
            else
                m_processor->processSystem(block.samples.data(), block.samples.size());
            guard.lock();
            m_busy = false;
            m_idle.notify_all();
        }
    }

    std::shared_ptr<CaptureProcessor> m_processor;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Block> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

struct AudioCaptureService::Opened
{
    std::unique_ptr<RecordStream> stream;
    QString source;
    QString deviceName;
    QString sink; // the system side: the sink whose monitor is recorded
    QString defaultSource;
    bool bindFailed = false;
    std::optional<AudioCaptureError> error;
};

void AudioCaptureService::setDiagnosticsLog(DiagnosticsLog log)
{
    std::lock_guard guard(g_diagnosticsMutex);
    g_diagnosticsLog = std::move(log);
}

AudioCaptureService::AudioCaptureService(bool captureSystemAudio, bool duckOtherAudio, QObject *parent)
    : AudioCaptureService(captureSystemAudio, duckOtherAudio, AudioServer::shared(), platform::UserDefaults::standard(),
                          parent)
{ }

AudioCaptureService::AudioCaptureService(bool captureSystemAudio, bool duckOtherAudio, AudioServer &server,
                                         platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_captureSystemAudio(captureSystemAudio)
    , m_duckOtherAudio(duckOtherAudio)
    , m_server(server)
    , m_defaults(defaults)
    , m_processor(std::make_shared<CaptureProcessor>(captureSystemAudio, true))
    , m_worker(std::make_shared<Worker>(m_processor))
{
    m_processor->setDiagnostics(&writeDiagnostic);
    connect(&m_server, &AudioServer::defaultsChanged, this, &AudioCaptureService::onDefaultsChanged);
}

AudioCaptureService::~AudioCaptureService()
{
    closeStreams();
    // Start and restart tasks finish before the members they post to go.
    m_pool.waitForDone();
    // Streams opened meanwhile wait in posted results: close them now.
    QCoreApplication::removePostedEvents(this);
}

bool AudioCaptureService::cancelsEcho() const
{
    return m_processor->cancelsEcho();
}

void AudioCaptureService::setOnAudioChunk(CaptureProcessor::ChunkHandler handler)
{
    m_processor->setOnAudioChunk(std::move(handler));
}

void AudioCaptureService::setOnMicLevel(CaptureProcessor::LevelHandler handler)
{
    m_processor->setOnMicLevel(std::move(handler));
}

void AudioCaptureService::setOnMicFloatChunk(CaptureProcessor::FloatChunkHandler handler)
{
    m_processor->setOnMicFloatChunk(std::move(handler));
}

void AudioCaptureService::setOnSystemFloatChunk(CaptureProcessor::FloatChunkHandler handler)
{
    m_processor->setOnSystemFloatChunk(std::move(handler));
}

void AudioCaptureService::diagnostic(const QString &line) const
{
    writeDiagnostic(line);
}

std::function<void(const QString &)>
AudioCaptureService::restartOnFailure(quint64 generation, void (AudioCaptureService::*restart)(const QString &),
                                      const QString &why)
{
    // Runs on the server's thread; the restart runs on ours, unless the
    // capture stopped (or restarted) since.
    return [this, generation, restart, why](const QString &reason) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, restart, why, reason] {
                if (generation == m_generation)
                    (this->*restart)(why + reason);
            },
            Qt::QueuedConnection);
    };
}

AudioCaptureService::Opened AudioCaptureService::openMic(const QString &savedUid, quint64 generation)
{
    Opened opened;
    const ServerState state = m_server.state();
    opened.defaultSource = state.defaultSource;
    const std::optional<Device> device
        = InputDeviceSelection::preferredInputDevice(state, micUserDeviceUID(), savedUid);
    if (!device) {
        opened.error = AudioCaptureError {AudioCaptureError::Code::noInputDevice, {}};
        return opened;
    }
    auto worker = m_worker;
    auto onSamples = [worker](const float *samples, size_t count) {
        worker->push(true, samples, count);
    };
    const auto onFailure
        = restartOnFailure(generation, &AudioCaptureService::restartMic, QStringLiteral("microphone stream ended: "));
    auto recording = m_server.openRecording(device->name, framesPerChunk, onSamples, onFailure);
    if (recording) {
        opened.stream = std::move(recording.value());
        opened.source = device->name;
        opened.deviceName = device->description;
        return opened;
    }
    // The chosen device refused: fall back to the default microphone.
    opened.bindFailed = true;
    qCWarning(lcCapture, "Could not bind mic to '%s'; using the default input: %s", qUtf8Printable(device->description),
              qUtf8Printable(recording.error()));
    const std::optional<Device> fallback = InputDeviceSelection::inputDevice(state, state.defaultSource);
    if (fallback && fallback->name != device->name && InputDeviceSelection::isUsableInputDevice(*fallback))
        recording = m_server.openRecording(fallback->name, framesPerChunk, onSamples, onFailure);
    if (recording) {
        opened.stream = std::move(recording.value());
        opened.source = fallback->name;
        opened.deviceName.clear();
        return opened;
    }
    opened.error = AudioCaptureError {AudioCaptureError::Code::micStreamFailed, recording.error()};
    return opened;
}

AudioCaptureService::Opened AudioCaptureService::openSystem(quint64 generation)
{
    Opened opened;
    const ServerState state = m_server.state();
    const Device *sink = state.sink(state.defaultSink);
    if (!sink) {
        opened.error
            = AudioCaptureError {AudioCaptureError::Code::systemStreamFailed, QStringLiteral("no output device")};
        return opened;
    }
    const QString monitor
        = sink->monitorSource.isEmpty() ? sink->name + QStringLiteral(".monitor") : sink->monitorSource;
    auto worker = m_worker;
    auto recording = m_server.openRecording(
        monitor, kSystemFragmentFrames,
        [worker](const float *samples, size_t count) { worker->push(false, samples, count); },
        restartOnFailure(generation, &AudioCaptureService::restartSystem, QStringLiteral("system stream ended: ")));
    if (!recording) {
        opened.error = AudioCaptureError {AudioCaptureError::Code::systemStreamFailed, recording.error()};
        return opened;
    }
    opened.stream = std::move(recording.value());
    opened.source = monitor;
    opened.sink = sink->name;
    return opened;
}

void AudioCaptureService::startCapture(StartDone done)
{
    if (m_phase != Phase::Idle) {
        qCWarning(lcCapture, "startCapture called but already capturing");
        if (done)
            QMetaObject::invokeMethod(
                this, [done] { done(StartResult()); }, Qt::QueuedConnection);
        return;
    }
    qCInfo(lcCapture, "Starting audio capture...");
    m_processor->resetHeartbeats();
    diagnostic(QStringLiteral("capture starting (mode=%1)").arg(modeText(m_captureSystemAudio)));
    m_phase = Phase::Starting;
    const quint64 generation = m_generation;
    const QString savedUid = m_defaults.string(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey));
    m_pool.start([this, generation, savedUid, done] {
        auto mic = std::make_shared<Opened>(openMic(savedUid, generation));
        auto system = std::make_shared<Opened>();
        if (!mic->error && m_captureSystemAudio) {
            *system = openSystem(generation);
            // Nothing of a failed start stays open: a live microphone
            // without the far end is no capture.
            if (system->error)
                mic->stream.reset();
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, mic, system, done] {
                finishStart(generation, std::move(*mic), std::move(*system), done);
            },
            Qt::QueuedConnection);
    });
}

void AudioCaptureService::finishStart(quint64 generation, Opened mic, Opened system, StartDone done)
{
    std::optional<AudioCaptureError> error = mic.error ? mic.error : system.error;
    if (generation != m_generation)
        error = AudioCaptureError {AudioCaptureError::Code::micStreamFailed,
                                   QStringLiteral("capture stopped while starting")};
    if (error) {
        // `mic` and `system` close their streams as they go out of scope.
        if (generation == m_generation)
            m_phase = Phase::Idle;
        if (mic.error && mic.error->code == AudioCaptureError::Code::noInputDevice) {
            qCWarning(lcCapture, "No usable mic input device; not recording");
            diagnostic(QStringLiteral("mic UNUSABLE — no usable input device; no stream opened"));
        } else if (system.error) {
            diagnostic(QStringLiteral("system tap FAILED TO START — the far end will not be captured: ")
                       + error->localizedDescription());
        }
        qCWarning(lcCapture, "Audio capture failed to start: %s", qUtf8Printable(error->localizedDescription()));
        if (done)
            done(*error);
        return;
    }
    m_micStream = std::move(mic.stream);
    m_micSource = mic.source;
    m_defaultSource = mic.defaultSource;
    if (mic.bindFailed) {
        diagnostic(QStringLiteral("mic bind FAILED, using the default input '%1'").arg(mic.source));
        setInputDeviceName(QString());
    } else {
        qCInfo(lcCapture, "Mic bound to input device '%s' (%s)", qUtf8Printable(mic.deviceName),
               qUtf8Printable(mic.source));
        diagnostic(QStringLiteral("mic bound to input device '%1' (id %2)").arg(mic.deviceName, mic.source));
        setInputDeviceName(mic.deviceName);
    }
    diagnostic(QStringLiteral("mic voice-processing (AEC) %1, ducking=%2")
                   .arg(m_processor->cancelsEcho() ? QStringLiteral("enabled") : QStringLiteral("off"),
                        m_duckOtherAudio ? QStringLiteral("true") : QStringLiteral("false")));
    if (m_captureSystemAudio) {
        m_systemStream = std::move(system.stream);
        m_systemSource = system.source;
        m_systemSink = system.sink;
        diagnostic(QStringLiteral("system tap started (%1)").arg(system.source));
    }
    m_phase = Phase::Capturing;
    setCapturing(true);
    qCInfo(lcCapture, "Audio capture started successfully (%s)", qUtf8Printable(modeText(m_captureSystemAudio)));
    if (done)
        done(StartResult());
}

void AudioCaptureService::closeStreams()
{
    // Closing a stream waits for its callback in progress, so no sample of
    // it reaches the queue afterwards.
    m_micStream.reset();
    m_systemStream.reset();
    m_micSource.clear();
    m_systemSource.clear();
    m_systemSink.clear();
}

void AudioCaptureService::stopCapture()
{
    qCInfo(lcCapture, "Stopping audio capture...");
    m_processor->logFinalSummaries();
    ++m_generation;
    closeStreams();
    m_worker->flush();
    m_processor->clear();
    m_phase = Phase::Idle;
    m_micRestarting = m_systemRestarting = false;
    setCapturing(false);
    if (m_isPaused) {
        m_isPaused = false;
        emit isPausedChanged(false);
    }
    qCInfo(lcCapture, "Audio capture stopped");
}

void AudioCaptureService::failCapture(const AudioCaptureError &error)
{
    qCWarning(lcCapture, "Audio capture stopped: %s", qUtf8Printable(error.localizedDescription()));
    stopCapture();
    emit captureFailed(error);
}

void AudioCaptureService::pause()
{
    if (!m_isPaused) {
        m_isPaused = true;
        emit isPausedChanged(true);
    }
    qCInfo(lcCapture, "Audio capture paused (streams still alive)");
}

void AudioCaptureService::resume()
{
    if (m_isPaused) {
        m_isPaused = false;
        emit isPausedChanged(false);
    }
    qCInfo(lcCapture, "Audio capture resumed");
}

void AudioCaptureService::restartMic(const QString &why)
{
    if (m_phase != Phase::Capturing || m_micRestarting)
        return;
    qCInfo(lcCapture, "Audio device configuration changed — restarting mic capture on new device (%s)",
           qUtf8Printable(why));
    m_micStream.reset();
    m_micSource.clear();
    m_processor->clearMic();
    m_micRestarting = true;
    const quint64 generation = m_generation;
    const QString savedUid = m_defaults.string(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey));
    m_pool.start([this, generation, savedUid] {
        auto mic = std::make_shared<Opened>(openMic(savedUid, generation));
        QMetaObject::invokeMethod(
            this,
            [this, generation, mic] {
                if (generation != m_generation)
                    return;
                m_micRestarting = false;
                if (mic->error) {
                    qCWarning(lcCapture, "Failed to restart mic capture after device change: %s",
                              qUtf8Printable(mic->error->localizedDescription()));
                    failCapture(*mic->error);
                    return;
                }
                m_micStream = std::move(mic->stream);
                m_micSource = mic->source;
                m_defaultSource = mic->defaultSource;
                setInputDeviceName(mic->bindFailed ? QString() : mic->deviceName);
                qCInfo(lcCapture, "Mic capture restarted successfully on new device");
            },
            Qt::QueuedConnection);
    });
}

void AudioCaptureService::restartSystem(const QString &why)
{
    if (m_phase != Phase::Capturing || !m_captureSystemAudio || m_systemRestarting)
        return;
    qCInfo(lcCapture, "Output device changed — moving the system capture (%s)", qUtf8Printable(why));
    m_systemStream.reset();
    m_systemSource.clear();
    m_systemRestarting = true;
    const quint64 generation = m_generation;
    m_pool.start([this, generation] {
        auto system = std::make_shared<Opened>(openSystem(generation));
        QMetaObject::invokeMethod(
            this,
            [this, generation, system] {
                if (generation != m_generation)
                    return;
                m_systemRestarting = false;
                if (system->error) {
                    failCapture(*system->error);
                    return;
                }
                m_systemStream = std::move(system->stream);
                m_systemSource = system->source;
                m_systemSink = system->sink;
                diagnostic(QStringLiteral("system tap moved to %1").arg(system->source));
                // The sink may have changed again while the stream opened.
                if (m_server.state().defaultSink != m_systemSink)
                    restartSystem(QStringLiteral("default output changed again"));
            },
            Qt::QueuedConnection);
    });
}

void AudioCaptureService::onDefaultsChanged()
{
    if (m_phase != Phase::Capturing)
        return;
    const ServerState state = m_server.state();
    if (state.defaultSource != m_defaultSource) {
        m_defaultSource = state.defaultSource;
        qCInfo(lcCapture, "Default INPUT device changed — restarting mic capture on the new device");
        restartMic(QStringLiteral("default input changed"));
    }
    if (m_captureSystemAudio && !m_systemRestarting && state.defaultSink != m_systemSink)
        restartSystem(QStringLiteral("default output changed"));
}

void AudioCaptureService::setCapturing(bool capturing)
{
    if (m_isCapturing == capturing)
        return;
    m_isCapturing = capturing;
    emit isCapturingChanged(capturing);
}

void AudioCaptureService::setInputDeviceName(const QString &name)
{
    if (m_inputDeviceName == name)
        return;
    m_inputDeviceName = name;
    emit inputDeviceNameChanged(name);
}

} // namespace ph::capture
