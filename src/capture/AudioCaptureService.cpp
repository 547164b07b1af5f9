/*
 * Records the microphone and, if asked, the system audio as two streams whose samples go through
 * one worker thread into a shared processor. Streams are opened on pool threads, and the results
 * are posted back to the service's own thread, where the capture state changes. Each run carries a
 * generation number that stopCapture and waitForSoundServer raise, so late results and failure
 * reports of an older run are recognised and dropped. Within a run each side is reopened on its
 * own when its stream ends or a device changes, while the loss of the sound server closes both
 * sides and starts a limited wait for its return.
 */
#include "capture/AudioCaptureService.h"

#include "capture/InputDeviceSelection.h"
#include "capture/MicUsers.h"
#include "core/Clock.h"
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

// Guards the log shared by all instances, which may be written from more than one thread. The log
// function runs with this mutex held, so it must not itself call setDiagnosticsLog or write a
// diagnostic: the mutex is not recursive.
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
    // There is no default case, so a compiler that checks enum switches can point out a new code
    // without a text; the return after the switch covers a value that matches no case.
    switch (code) {
    case Code::noInputDevice:
        return QStringLiteral("No usable microphone was found. Connect a microphone and try again.");
    case Code::micStreamFailed: return QStringLiteral("The microphone could not be recorded: %1").arg(detail);
    case Code::systemStreamFailed:
        return QStringLiteral("The computer's audio output could not be recorded: %1").arg(detail);
    case Code::noSoundServer:
        return QStringLiteral("The sound server is not running. Check that sound works on this computer and try "
                              "again.");
    case Code::soundServerGone:
        return QStringLiteral("The sound server went away and did not come back. Check that sound works on this "
                              "computer and try again.");
    case Code::allSidesLost: return QStringLiteral("The microphone and the system audio were both lost.");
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

    // Blocks still queued are discarded, as run() looks at m_stopping before it takes another one.
    // The join waits for the block being processed, so the processor is no longer called from this
    // thread once the destructor returns.
    ~Worker()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Called from the stream callbacks of both sides, whose blocks share one queue in order of
    // arrival. When it is full the oldest block goes, whichever side it came from. The samples are
    // copied before returning, so the caller's buffer is not needed afterwards.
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
        // Waiting releases the mutex, which lets run() take it again and clear m_busy. Streams
        // have to be closed first, or new blocks can arrive behind the clear. Calling this from a
        // processor handler on the worker thread would wait for itself and not return.
        std::unique_lock guard(m_mutex);
        m_queue.clear();
        m_idle.wait(guard, [this] { return !m_busy; });
    }

private:
    // Counted in blocks, for both sides together. 256 system blocks of 40 ms would be about 10 s;
    // with microphone blocks mixed in, less of each side is kept.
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
            // Set under the same lock that took the block off the queue, so flush() cannot find
            // the queue empty and the worker idle while a block is in hand.
            m_busy = true;
            // Processing runs unlocked, so the stream callbacks can go on queueing and do not wait
            // for the processor.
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
    // Declared last because members are built in order of declaration: run() starts at once and
    // uses the mutex, the conditions, the queue and the flags above.
    std::thread m_thread;
};

// What opening one side produced, carried from a pool thread to the service's thread. It owns the
// stream, so a result that is dropped closes it. A system side that was not tried has neither a
// stream nor an error.
struct AudioCaptureService::Opened
{
    std::unique_ptr<RecordStream> stream;
    QString source;
    QString deviceName;
    QString sink; // the system side: the sink whose monitor is recorded
    QString defaultSource;
    // Set when the chosen microphone refused, whatever became of the fallback: with a stream,
    // `source` is the default input and `deviceName` is empty; without one, `error` is set.
    bool bindFailed = false;
    std::optional<AudioCaptureError> error;
};

// An empty function detaches the log. The lock makes this wait for a line being written, so the
// old function is not running any more when the call returns.
void AudioCaptureService::setDiagnosticsLog(DiagnosticsLog log)
{
    std::lock_guard guard(g_diagnosticsMutex);
    g_diagnosticsLog = std::move(log);
}

AudioCaptureService::AudioCaptureService(bool captureSystemAudio, bool duckOtherAudio, QObject *parent)
    : AudioCaptureService(captureSystemAudio, duckOtherAudio, AudioServer::shared(), platform::UserDefaults::standard(),
                          nullptr, parent)
{ }

// A null `clock` means the shared one. The retry timers and the server wait are all created from
// the chosen clock, so a caller that passes its own controls these delays.
AudioCaptureService::AudioCaptureService(bool captureSystemAudio, bool duckOtherAudio, AudioServer &server,
                                         platform::UserDefaults &defaults, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_captureSystemAudio(captureSystemAudio)
    , m_duckOtherAudio(duckOtherAudio)
    , m_server(server)
    , m_defaults(defaults)
    , m_clock(clock ? *clock : Clock::shared())
    , m_processor(std::make_shared<CaptureProcessor>(captureSystemAudio, true))
    , m_worker(std::make_shared<Worker>(m_processor))
{
    m_processor->setDiagnostics(&writeDiagnostic);
    connect(&m_server, &AudioServer::defaultsChanged, this, &AudioCaptureService::onDefaultsChanged);
    connect(&m_server, &AudioServer::devicesChanged, this, &AudioCaptureService::onDevicesChanged);
    connect(&m_server, &AudioServer::connectionChanged, this, &AudioCaptureService::onConnectionChanged);
    // Each side has its own one-shot timer, so a retry of one leaves the other alone.
    // finishRestart starts it after a failed reopen.
    for (SideState *state : {&m_mic, &m_system}) {
        state->retry = m_clock.createTimer();
        state->retry->setSingleShot(true);
    }
    connect(m_mic.retry.get(), &Timer::timeout, this,
            [this] { restartSide(Side::Microphone, QStringLiteral("retrying")); });
    connect(m_system.retry.get(), &Timer::timeout, this,
            [this] { restartSide(Side::System, QStringLiteral("retrying")); });
    m_serverWait = m_clock.createTimer();
    m_serverWait->setSingleShot(true);
    // The flag is checked again so that a timeout arriving when the wait is already over does not
    // end a running capture.
    connect(m_serverWait.get(), &Timer::timeout, this, [this] {
        if (m_waitingForServer)
            failCapture(AudioCaptureError {AudioCaptureError::Code::soundServerGone, {}});
    });
}

// The order matters. Closing the streams ends their callbacks, and the pool is drained before
// posted events are removed because each task posts its result as its last step; removing first
// would let a late task post to an object about to go.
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

std::function<void(const QString &)> AudioCaptureService::restartOnFailure(quint64 generation, Side which,
                                                                           const QString &why)
{
    // Runs on the server's thread; the restart runs on ours, unless the
    // capture stopped (or lost the server) since.
    return [this, generation, which, why](const QString &reason) {
        // restartSide drops the stream that is reporting its end and changes the side's state and
        // timer, so it is queued to the service's thread instead of being run inside the callback.
        // The generation is compared there too, when the event is handled and not when it is
        // posted.
        QMetaObject::invokeMethod(
            this,
            [this, generation, which, why, reason] {
                if (generation == m_generation)
                    restartSide(which, why + reason);
            },
            Qt::QueuedConnection);
    };
}

// Runs on a pool thread, so it leaves m_mic alone and hands everything back in the result. The
// saved device and the generation come in as arguments because they were read on the service's
// thread before the task began.
AudioCaptureService::Opened AudioCaptureService::openMic(const QString &savedUid, quint64 generation)
{
    Opened opened;
    const ServerState state = m_server.state();
    if (!state.connected) {
        opened.error = AudioCaptureError {AudioCaptureError::Code::noSoundServer, {}};
        return opened;
    }
    opened.defaultSource = state.defaultSource;
    const std::optional<Device> device
        = InputDeviceSelection::preferredInputDevice(state, micUserDeviceUID(), savedUid);
    if (!device) {
        opened.error = AudioCaptureError {AudioCaptureError::Code::noInputDevice, {}};
        return opened;
    }
    // The callback holds its own reference to the worker and not to the service, so the queue
    // exists for as long as the stream can deliver samples.
    auto worker = m_worker;
    auto onSamples = [worker](const float *samples, size_t count) {
        worker->push(true, samples, count);
    };
    const auto onFailure = restartOnFailure(generation, Side::Microphone, QStringLiteral("microphone stream ended: "));
    auto recording = m_server.openRecording(device->name, m_micFragmentFrames, onSamples, onFailure);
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
    // The fallback is tried if it exists, is usable and is not the device that just refused.
    // Otherwise `recording` still holds the first failure, and that is the one reported below; if
    // the fallback was tried and failed, its own error is reported.
    const std::optional<Device> fallback = InputDeviceSelection::inputDevice(state, state.defaultSource);
    if (fallback && fallback->name != device->name && InputDeviceSelection::isUsableInputDevice(*fallback))
        recording = m_server.openRecording(fallback->name, m_micFragmentFrames, onSamples, onFailure);
    if (recording) {
        opened.stream = std::move(recording.value());
        opened.source = fallback->name;
        opened.deviceName.clear();
        return opened;
    }
    opened.error = AudioCaptureError {AudioCaptureError::Code::micStreamFailed, recording.error()};
    return opened;
}

// Runs on a pool thread like openMic. The system side has no fallback device: it records the
// monitor of the present default sink or fails.
AudioCaptureService::Opened AudioCaptureService::openSystem(quint64 generation)
{
    Opened opened;
    const ServerState state = m_server.state();
    if (!state.connected) {
        opened.error = AudioCaptureError {AudioCaptureError::Code::noSoundServer, {}};
        return opened;
    }
    const Device *sink = state.sink(state.defaultSink);
    if (!sink) {
        opened.error
            = AudioCaptureError {AudioCaptureError::Code::systemStreamFailed, QStringLiteral("no output device")};
        return opened;
    }
    // A sink that names no monitor gets one derived from its own name: `speakers` gives
    // `speakers.monitor`.
    const QString monitor
        = sink->monitorSource.isEmpty() ? sink->name + QStringLiteral(".monitor") : sink->monitorSource;
    auto worker = m_worker;
    auto recording = m_server.openRecording(
        monitor, kSystemFragmentFrames,
        [worker](const float *samples, size_t count) { worker->push(false, samples, count); },
        restartOnFailure(generation, Side::System, QStringLiteral("system stream ended: ")));
    if (!recording) {
        opened.error = AudioCaptureError {AudioCaptureError::Code::systemStreamFailed, recording.error()};
        return opened;
    }
    opened.stream = std::move(recording.value());
    opened.source = monitor;
    opened.sink = sink->name;
    return opened;
}

// `done` is called from the event loop in every case, not from inside this call. In any phase but
// Idle nothing is started and `done` gets a default StartResult, the same value a successful start
// reports.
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
    // Copied here, on the service's thread. If stopCapture runs while the streams open, it raises
    // m_generation, and finishStart sees that the two no longer match.
    const quint64 generation = m_generation;
    const QString savedUid = m_defaults.string(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey));
    m_pool.start([this, generation, savedUid, done] {
        // Opened cannot be copied because it owns a stream, so shared pointers carry the results
        // through the posted lambda. If the event is removed without running, the streams close
        // along with it.
        auto mic = std::make_shared<Opened>(openMic(savedUid, generation));
        auto system = std::make_shared<Opened>();
        // The microphone goes first. If it fails, the system side is not tried, and finishStart
        // reports the microphone's error.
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
    // A start overtaken by a stop still answers its caller, with this error. The phase is then
    // left alone below, because stopCapture has already set it and a newer start may be under way.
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
    m_mic.stream = std::move(mic.stream);
    m_mic.source = mic.source;
    m_defaultSource = mic.defaultSource;
    // The baseline for onDevicesChanged: devices present now do not count as having appeared
    // later.
    m_knownDevices = deviceNames();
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
        m_system.stream = std::move(system.stream);
        m_system.source = system.source;
        m_systemSink = system.sink;
        diagnostic(QStringLiteral("system tap started (%1)").arg(system.source));
    }
    // Set before the signal and before `done`, so a listener that calls back into the service
    // finds it capturing. Either may stop the capture, which is why the phase is checked again at
    // the end.
    m_phase = Phase::Capturing;
    setCapturing(true);
    qCInfo(lcCapture, "Audio capture started successfully (%s)", qUtf8Printable(modeText(m_captureSystemAudio)));
    if (done)
        done(StartResult());
    // The server may have gone while the streams opened; their endings
    // arrived before there was a capture to restart.
    if (m_phase == Phase::Capturing && !m_server.state().connected)
        waitForSoundServer();
}

void AudioCaptureService::closeStreams()
{
    // Closing a stream waits for its callback in progress, so no sample of
    // it reaches the queue afterwards.
    for (SideState *state : {&m_mic, &m_system}) {
        state->stream.reset();
        state->source.clear();
    }
    m_systemSink.clear();
}

// Clears the health state of both sides and the server wait. Whether anything was wrong is noted
// before the flags are cleared, and the signal goes out last, when listeners can read the new
// state.
void AudioCaptureService::resetHealth()
{
    const bool changed = m_mic.lost || m_system.lost || m_waitingForServer;
    for (SideState *state : {&m_mic, &m_system}) {
        // This has to be cleared here: finishRestart returns early for a result of an older run
        // and would leave the flag set, and restartSide would then refuse this side in the next
        // capture.
        state->restarting = false;
        state->lost = false;
        state->failures = 0;
        state->retry->stop();
    }
    m_waitingForServer = false;
    m_serverWait->stop();
    // The first argument picks the side, true for the microphone; the second is whether it is
    // silent.
    m_processor->setSilent(true, false);
    m_processor->setSilent(false, false);
    if (changed)
        emit healthChanged();
}

// Works in every phase. Called during Starting, it makes the pending start report an error; called
// when idle, it emits no signals unless the paused flag was set.
void AudioCaptureService::stopCapture()
{
    qCInfo(lcCapture, "Stopping audio capture...");
    m_processor->logFinalSummaries();
    // Raised first, so that failure reports and open results already posted are ignored. Then the
    // streams close, the worker is flushed and the processor is cleared; in another order a late
    // block could put samples back into a cleared processor.
    ++m_generation;
    closeStreams();
    m_worker->flush();
    m_processor->clear();
    m_phase = Phase::Idle;
    resetHealth();
    setCapturing(false);
    if (m_isPaused) {
        m_isPaused = false;
        emit isPausedChanged(false);
    }
    qCInfo(lcCapture, "Audio capture stopped");
}

// The capture is stopped before the signal goes out, so a listener finds the service idle and may
// call startCapture from its slot.
void AudioCaptureService::failCapture(const AudioCaptureError &error)
{
    qCWarning(lcCapture, "Audio capture stopped: %s", qUtf8Printable(error.localizedDescription()));
    diagnostic(QStringLiteral("capture STOPPED — ") + error.localizedDescription());
    stopCapture();
    emit captureFailed(error);
}

// Sets the flag and tells listeners. The streams, the queue and the processor go on as before, so
// whoever consumes the audio has to act on the flag. stopCapture clears it as well.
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

// Closes one side and reopens it on a pool thread; finishRestart takes the result. A request made
// while the side is already being reopened is dropped, not queued, and so is one made outside a
// capture or during the server wait.
void AudioCaptureService::restartSide(Side which, const QString &why)
{
    SideState &state = side(which);
    const bool mic = which == Side::Microphone;
    if (m_phase != Phase::Capturing || m_waitingForServer || state.restarting || (!mic && !m_captureSystemAudio))
        return;
    // This attempt takes the place of a pending retry. The failure count is kept, so attempts add
    // up until one succeeds, the side is given up or the server is lost.
    state.retry->stop();
    if (mic)
        qCInfo(lcCapture, "Audio device configuration changed — restarting mic capture on new device (%s)",
               qUtf8Printable(why));
    else
        qCInfo(lcCapture, "Output device changed — moving the system capture (%s)", qUtf8Printable(why));
    // The old stream closes before the new one opens, so the side delivers nothing in between. The
    // empty source also makes any preferred microphone count as different in onDevicesChanged.
    state.stream.reset();
    state.source.clear();
    if (mic)
        m_processor->clearMic();
    state.restarting = true;
    const quint64 generation = m_generation;
    // Read at each restart, so a microphone chosen since the start is used.
    const QString savedUid = m_defaults.string(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey));
    m_pool.start([this, which, mic, generation, savedUid] {
        auto opened = std::make_shared<Opened>(mic ? openMic(savedUid, generation) : openSystem(generation));
        QMetaObject::invokeMethod(
            this, [this, which, generation, opened] { finishRestart(which, generation, std::move(*opened)); },
            Qt::QueuedConnection);
    });
}

void AudioCaptureService::finishRestart(Side which, quint64 generation, Opened opened)
{
    // A result of an older run closes its stream as `opened` goes.
    if (generation != m_generation)
        return;
    SideState &state = side(which);
    const bool mic = which == Side::Microphone;
    // Cleared before anything below, because restartSide, called at the end or later by the retry
    // timer, refuses a side that is still marked.
    state.restarting = false;
    if (opened.error) {
        const QString reason = opened.error->localizedDescription();
        // A failure without a server is not counted as an attempt; the server wait takes over both
        // sides.
        if (!m_server.state().connected) {
            waitForSoundServer();
            return;
        }
        // Counts failures in a row. If the limit were 3, the first and second would start the
        // retry timer and the third would give the side up.
        if (++state.failures < kRestartAttempts) {
            qCInfo(lcCapture, "Reopening the %s failed (%s); trying again", mic ? "microphone" : "system capture",
                   qUtf8Printable(reason));
            state.retry->start(kRestartRetryDelay);
            return;
        }
        if (mic)
            qCWarning(lcCapture, "Failed to restart mic capture after device change: %s", qUtf8Printable(reason));
        else
            qCWarning(lcCapture, "Failed to move the system capture: %s", qUtf8Printable(reason));
        loseSide(which, *opened.error);
        return;
    }
    state.failures = 0;
    state.stream = std::move(opened.stream);
    state.source = opened.source;
    if (mic) {
        // Taken from the state the device was chosen from, so onDefaultsChanged compares against
        // the default this stream was opened under.
        m_defaultSource = opened.defaultSource;
        setInputDeviceName(opened.bindFailed ? QString() : opened.deviceName);
        qCInfo(lcCapture, "Mic capture restarted successfully on new device");
        diagnostic(QStringLiteral("mic moved to %1").arg(opened.source));
    } else {
        m_systemSink = opened.sink;
        diagnostic(QStringLiteral("system tap moved to %1").arg(opened.source));
    }
    if (state.lost) {
        state.lost = false;
        m_processor->setSilent(mic, false);
        qCInfo(lcCapture, "The %s is back", mic ? "microphone" : "system audio");
        emit healthChanged();
    }
    // The sink may have changed again while the stream opened.
    if (!mic && m_server.state().defaultSink != m_systemSink)
        restartSide(Side::System, QStringLiteral("default output changed again"));
}

// Called when a side has used up its attempts. A capture of the microphone alone ends with that
// side's own error, and one whose other side is already lost ends with allSidesLost. Otherwise the
// capture goes on with the other side.
void AudioCaptureService::loseSide(Side which, const AudioCaptureError &error)
{
    SideState &state = side(which);
    const bool mic = which == Side::Microphone;
    // Starting again from zero gives the side a full set of attempts when something later reopens
    // it.
    state.failures = 0;
    SideState &other = side(mic ? Side::System : Side::Microphone);
    if (!m_captureSystemAudio || other.lost) {
        // Nothing is left to record.
        failCapture(m_captureSystemAudio ? AudioCaptureError {AudioCaptureError::Code::allSidesLost, {}} : error);
        return;
    }
    if (state.lost)
        return;
    // No timer reopens a lost side. It is tried again when a suitable device appears, a default
    // changes or the sound server returns, and finishRestart clears the flag once a stream opens.
    state.lost = true;
    m_processor->setSilent(mic, true);
    qCWarning(lcCapture, "The %s is lost; capturing the %s only", mic ? "microphone" : "system audio",
              mic ? "system audio" : "microphone");
    diagnostic(QStringLiteral("%1 LOST — %2; the other side goes on")
                   .arg(mic ? QStringLiteral("mic") : QStringLiteral("system tap"), error.localizedDescription()));
    emit healthChanged();
}

// Puts a running capture on hold without ending it: the phase stays Capturing and isCapturing
// stays true. A second call during the wait does nothing, so the time limit is not extended.
// During Starting it does nothing either, and finishStart checks the connection itself.
void AudioCaptureService::waitForSoundServer()
{
    if (m_phase != Phase::Capturing || m_waitingForServer)
        return;
    qCWarning(lcCapture, "Lost the sound server mid-capture; waiting up to %lld s for it to return",
              qlonglong(std::chrono::duration_cast<std::chrono::seconds>(kSoundServerWait).count()));
    diagnostic(QStringLiteral("sound server LOST — waiting for it to return"));
    // Streams of the old server, and reopens still on their way, are dropped.
    ++m_generation;
    closeStreams();
    m_worker->flush();
    m_processor->clear();
    // The reopens dropped by the new generation will not clear `restarting` themselves. The lost
    // flags are kept, so a side lost earlier is still reported as lost until it opens again.
    for (SideState *state : {&m_mic, &m_system}) {
        state->restarting = false;
        state->failures = 0;
        state->retry->stop();
    }
    m_waitingForServer = true;
    // If this runs out first, the timeout handler set up in the constructor ends the capture with
    // soundServerGone.
    m_serverWait->start(kSoundServerWait);
    emit healthChanged();
}

void AudioCaptureService::onConnectionChanged(bool connected)
{
    if (!connected) {
        waitForSoundServer();
        return;
    }
    if (!m_waitingForServer)
        return;
    qCInfo(lcCapture, "The sound server is back — reopening the capture");
    diagnostic(QStringLiteral("sound server back — reopening both sides"));
    // Has to come before the restarts, which refuse to run while this flag is set.
    m_waitingForServer = false;
    m_serverWait->stop();
    // Takes the returned server's devices as known, so they do not count as new and set off
    // further restarts.
    m_knownDevices = deviceNames();
    // Sides lost before the server went get a fresh try as well.
    restartSide(Side::Microphone, QStringLiteral("sound server returned"));
    // In a capture of the microphone alone this call returns without doing anything.
    restartSide(Side::System, QStringLiteral("sound server returned"));
    emit healthChanged();
}

// The prefixes keep a source and a sink of the same name apart, and let onDevicesChanged ask
// whether a certain microphone is among the new entries.
QStringList AudioCaptureService::deviceNames() const
{
    const ServerState state = m_server.state();
    QStringList names;
    for (const Device &device : state.sources)
        names << QStringLiteral("source:") + device.name;
    for (const Device &device : state.sinks)
        names << QStringLiteral("sink:") + device.name;
    return names;
}

void AudioCaptureService::onDevicesChanged()
{
    const QStringList names = deviceNames();
    QStringList appeared;
    for (const QString &name : names) {
        if (!m_knownDevices.contains(name))
            appeared << name;
    }
    // Updated before the early return, so devices that came while idle or waiting are not taken
    // for new ones later. Removed devices drop out of the list, so plugging one back in counts as
    // appearing.
    m_knownDevices = names;
    // Only a device that appeared can change anything: the running state of
    // a device (ours included) changes with every stream.
    if (m_phase != Phase::Capturing || m_waitingForServer || appeared.isEmpty())
        return;
    const ServerState state = m_server.state();
    // Suppose the saved microphone was unplugged and the default one is recording. When the saved
    // one returns, its `source:` entry is among the new names and the capture moves to it; a
    // different new device leaves the running stream alone.
    if (!m_mic.restarting) {
        const QString savedUid = m_defaults.string(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey));
        const std::optional<Device> preferred
            = InputDeviceSelection::preferredInputDevice(state, micUserDeviceUID(), savedUid);
        // A lost microphone takes any; a running one moves to the chosen
        // device when it returns.
        if (preferred && preferred->name != m_mic.source
            && (m_mic.lost || m_mic.retry->isActive()
                || appeared.contains(QStringLiteral("source:") + preferred->name)))
            restartSide(Side::Microphone, QStringLiteral("microphone %1 appeared").arg(preferred->name));
    }
    // A system side that is running is not moved by a new sink; that is left to onDefaultsChanged.
    // Without a default sink openSystem would fail at once, so no attempt is spent on it.
    if (m_captureSystemAudio && !m_system.restarting && (m_system.lost || m_system.retry->isActive())
        && state.sink(state.defaultSink))
        restartSide(Side::System, QStringLiteral("an output device appeared"));
}

void AudioCaptureService::onDefaultsChanged()
{
    if (m_phase != Phase::Capturing || m_waitingForServer)
        return;
    const ServerState state = m_server.state();
    // One signal serves both defaults, so each is compared with the remembered one. The new source
    // is stored before the restart, and a repeated signal with the same source does not restart
    // the microphone again.
    if (state.defaultSource != m_defaultSource) {
        m_defaultSource = state.defaultSource;
        qCInfo(lcCapture, "Default INPUT device changed — restarting mic capture on the new device");
        restartSide(Side::Microphone, QStringLiteral("default input changed"));
    }
    // A side being reopened is skipped, since finishRestart compares the sink again when it is
    // done. The lost flag is tested as well because a lost side keeps its old sink name, which may
    // equal the present default.
    if (m_captureSystemAudio && !m_system.restarting && (state.defaultSink != m_systemSink || m_system.lost))
        restartSide(Side::System, QStringLiteral("default output changed"));
}

// Emits on a real change and not otherwise, so stopCapture can call this when nothing was being
// captured.
void AudioCaptureService::setCapturing(bool capturing)
{
    if (m_isCapturing == capturing)
        return;
    m_isCapturing = capturing;
    emit isCapturingChanged(capturing);
}

// An empty name is published when the chosen microphone refused and the default input is used in
// its place.
void AudioCaptureService::setInputDeviceName(const QString &name)
{
    if (m_inputDeviceName == name)
        return;
    m_inputDeviceName = name;
    emit inputDeviceNameChanged(name);
}

} // namespace ph::capture

#include "moc_AudioCaptureService.cpp"
