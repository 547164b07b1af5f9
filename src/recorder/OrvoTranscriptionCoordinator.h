#pragma once

// The on-device meeting recording: one session at a time. The microphone
// (`me`) comes through AudioCaptureService, the far end (`them`) through the
// system-audio tap. The capture threads only resample to 16 kHz, stamp each
// chunk with its capture time and queue it to the main thread (one queued
// delivery per side, so each side stays in order); everything else runs on
// the main thread: the speech gate and pre-roll of a recording that waits
// for speech, the meters, the 5-second windows cut at quiet frames and their
// transcription into lines, and the audio files.
//
// The speech model loads beside the recording, never before it, and so do
// the priming prompt's sources: capture begins as soon as the start's gates
// pass, and the windows wait for the model and the prompt
// (PendingModelRecognizer) while the one loads or downloads and the other's
// sources are fetched.
//
// Each session records into its own OrvoRecording. `stop` hands it over
// (recordingFinished): its windows still land in it, and a session started
// at once records into a new one. A recording that ends on a full disk keeps
// its last audio in memory, its files open, and completes them once there is
// room (kRoomRetry).
//
// Window texts, the priming prompt and feed-file transcripts never reach the
// journal: it gets counts; the text goes only to the opt-in diagnostics file.

#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/OrvoPromptBuilder.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoSpeechRules.h"
#include "recorder/OrvoVocabulary.h"
#include "recorder/RecordingControl.h"
#include "recorder/TranscriptLinesModel.h"
#include "speech/SpeechRecognizer.h"

#include <QFuture>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
namespace platform {
class UserDefaults;
}
namespace platform::audio {
class AudioServer;
}
namespace capture {
class AudioCaptureService;
class PermissionService;
} // namespace capture
namespace speech {
class OrvoAudioRecorder;
class OrvoModelManager;
class OrvoSystemAudioTap;
class PendingModelRecognizer;
} // namespace speech
} // namespace ph

namespace ph::recorder {

class OrvoCaptureIntake;
class OrvoDictionaryStore;

class OrvoTranscriptionCoordinator : public RecordingControl
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool starting READ isStarting NOTIFY startingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(qint64 elapsedSeconds READ elapsedSeconds WRITE setElapsedSeconds NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(double level READ level NOTIFY metersChanged)
    Q_PROPERTY(int youPct READ youPct NOTIFY metersChanged)
    Q_PROPERTY(bool hasTalkSignal READ hasTalkSignal NOTIFY metersChanged)
    Q_PROPERTY(bool micLikelyDead READ micLikelyDead NOTIFY metersChanged)
    Q_PROPERTY(QString inputDeviceName READ inputDeviceName NOTIFY inputDeviceNameChanged)
    Q_PROPERTY(qint64 lastDurationSeconds READ lastDurationSeconds NOTIFY lastDurationSecondsChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool awaitingSpeech READ awaitingSpeech NOTIFY awaitingSpeechChanged)
    Q_PROPERTY(QStringList sessionCompetitors READ sessionCompetitors NOTIFY sessionCompetitorsChanged)
    Q_PROPERTY(ph::recorder::TranscriptLinesModel *lines READ linesModel CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
public:
    using Speaker = TranscriptLine::Speaker;
    using RecordGate = std::function<bool()>;
    using PromptSourcesProvider = std::function<QFuture<OrvoPromptBuilder::Sources>()>;
    using MonotonicNow = std::function<CaptureTime()>;
    // A window's text transcribed later (empty: no speech), or why not.
    using LaterText = Expected<QString, speech::TranscriptionError>;

    struct Dependencies
    {
        speech::RecognizerLoader loader; // the model manager's loader when empty
        platform::audio::AudioServer *audioServer = nullptr; // the shared server
        platform::UserDefaults *defaults = nullptr; // the standard settings
        Clock *clock = nullptr; // Clock::shared(): the recording clock
        // The session's monotonic clock for capture times; read on the
        // capture threads (steady clock when empty).
        MonotonicNow monotonicNow;
        OrvoDictionaryStore *dictionary = nullptr; // the shared dictionary
        // Where a recording's audio is written while it runs: the private
        // workingAudioDirectory() when empty.
        QString temporaryFolder;
        // The free bytes of the working-audio folder's disk (tests); the
        // file system's answer when empty.
        std::function<std::optional<qint64>()> freeSpace;
        // Fixed switches (tests); from the environment in developer builds
        // when unset.
        std::optional<OrvoDeveloperSwitches> switches;
    };

    // A window's transcription may take this many times the audio it holds,
    // counted from when it is the one being decoded; past that it is given up
    // (its audio stays in the recording's files) and the next one goes on.
    static constexpr int kSlowWindowFactor = 10;
    // A prewarmed recognizer (whisper's context: 100 MB and more) is let go
    // after this long unused, so an application left alone does not hold it.
    static constexpr std::chrono::minutes kPrewarmHold {2};
    // A recording that ended on a full disk tries this often whether there
    // is room for the audio that waits in memory.
    static constexpr std::chrono::seconds kRoomRetry {2};

    // Where a start is: the step it waits on (tests stop it there). The
    // speech model and the prompt's sources come beside the recording, not
    // as steps of its start.
    enum class StartStep { None, Permission, CaptureStart, FeedFile };
    Q_ENUM(StartStep)

    explicit OrvoTranscriptionCoordinator(speech::OrvoModelManager &models, QObject *parent = nullptr);
    OrvoTranscriptionCoordinator(speech::OrvoModelManager &models, Dependencies dependencies,
                                 QObject *parent = nullptr);
    ~OrvoTranscriptionCoordinator() override;

    // RecordingControl.
    bool isRunning() const override { return m_isRunning; }
    bool recordAllowed() const override;
    void start(bool awaitSpeech) override;
    void stop() override;
    void prewarm() override;

    // Before the application quits: a start under way is cancelled, a running
    // recording stops and is handed over, and every recognizer this
    // coordinator loaded gives up its decodes (those windows are kept
    // untranscribed with their audio) and is idle when this returns, so no
    // decode outlives the models. Nothing starts afterwards.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

    // Calls `done` once the windows of the recording last handed over have
    // landed (at once when there is none).
    void drainPendingTranscriptions(std::function<void()> done);

    // Transcribes the kept audio of a window given up earlier (16 kHz mono):
    // queued behind the windows being decoded on the recognizer this
    // coordinator holds (a model is loaded when it holds none) and bounded
    // like them. `done` gets the text with the dictionary's spellings, on
    // the main thread, unless `context` is gone by then.
    void transcribeLater(std::vector<float> samples, QObject *context, std::function<void(const LaterText &)> done);

    // Installed by the shell.
    void setRecordGate(RecordGate gate) { m_recordGate = std::move(gate); }
    void setPromptSourcesProvider(PromptSourcesProvider provider) { m_promptSources = std::move(provider); }
    // The application that started the next recording (auto-start); cleared
    // when a recording ends.
    void setSessionApp(const QString &app) override { m_sessionApp = app; }

    bool isStarting() const { return m_starting; }
    StartStep startStep() const { return m_startStep; }
    QString status() const { return m_status; }
    qint64 elapsedSeconds() const { return m_elapsedSeconds; }
    void setElapsedSeconds(qint64 seconds);
    QString elapsedText() const { return formatElapsed(m_elapsedSeconds); }
    double level() const { return m_meters.level; }
    int youPct() const { return m_meters.youPct; }
    bool hasTalkSignal() const { return m_meters.hasTalkSignal; }
    bool micLikelyDead() const { return m_meters.micLikelyDead; }
    const TalkMeters &meters() const { return m_meters; }
    QString inputDeviceName() const { return m_inputDeviceName; }
    qint64 lastDurationSeconds() const { return m_lastDurationSeconds; }
    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused);
    bool awaitingSpeech() const { return m_awaitingSpeech; }
    QStringList sessionCompetitors() const { return m_sessionCompetitors; }
    std::optional<QString> initialPrompt() const { return m_initialPrompt; }
    const OrvoSpeechGate &speechGate() const { return m_gate; }
    qsizetype prerollCount() const { return qsizetype(m_preroll.size()); }
    bool holdsRecognizer() const { return m_stt != nullptr; }
    // Recordings ended on a full disk whose audio still waits for room.
    int recordingsAwaitingRoom() const { return int(m_audioAwaitingRoom.size()); }
    // How much audio waits in memory for room on the working-audio disk now,
    // the running recording's and that of recordings already ended, in ms:
    // what quitting now would lose.
    qint64 audioAwaitingRoomMs() const;
    // The folder the recordings' audio is written to.
    QString workingAudioFolder() const { return m_tempFolder; }
    // Writes the audio of ended recordings that waited for room, when there
    // is room now (also every kRoomRetry by itself).
    void retryAudioAwaitingRoom();
    // Whether capture or the far-end tap is open now.
    bool holdsCapture() const;

    // The lines of the running recording, else of the one last handed over.
    QList<TranscriptLine> lines() const;
    // The lines above as a list for views.
    TranscriptLinesModel *linesModel() const { return m_linesModel.get(); }
    int lineCount() const { return int(lines().size()); }
    // The running recording (none while idle) and the one last handed over.
    std::shared_ptr<OrvoRecording> currentRecording() const { return m_current; }
    std::shared_ptr<OrvoRecording> lastRecording() const { return m_finished; }

    // Whether "orvoKeepAudio" (or the developer switch) asks to keep audio.
    bool keepAudioEnabled() const;

    // One chunk of 16 kHz samples of `side`, captured at `at`, on the main
    // thread: what the capture threads queue (tests and benchmarks call it
    // directly).
    void ingest(Speaker side, std::vector<float> samples, CaptureTime at);

signals:
    void startingChanged();
    // The start now waits on `step` (emitted once the step's work is under way).
    void startStepChanged(ph::recorder::OrvoTranscriptionCoordinator::StartStep step);
    void statusChanged();
    void elapsedSecondsChanged();
    void metersChanged();
    void inputDeviceNameChanged();
    void lastDurationSecondsChanged();
    void isPausedChanged();
    void awaitingSpeechChanged();
    void sessionCompetitorsChanged();
    void linesChanged();
    // A recording's audio files were opened: it records from now on.
    void recordingBegan(std::shared_ptr<ph::recorder::OrvoRecording> recording);
    // A recording was handed over at stop; its windows may still land.
    void recordingFinished(std::shared_ptr<ph::recorder::OrvoRecording> recording);
    // What the user is to be told of a recording (the disk that holds its
    // audio is full, has room again; the speech model did not load).
    void notice(const QString &title, const QString &sentence);
    // Audio began or ended waiting in memory for room, or what waits grew or
    // shrank by a second (audioAwaitingRoomMs, in whole seconds rounded up):
    // emitted as audio arrives while the disk is full, never by a timer.
    void audioAwaitingRoomChanged();

private:
    friend class OrvoCaptureIntake;
    struct WindowJob;
    struct DecodeQueue;
    struct AudioAwaitingRoom;
    struct PromptWait;
    void track(const std::shared_ptr<speech::SpeechRecognizer> &recognizer);
    DecodeQueue &decodeQueue(const std::shared_ptr<speech::SpeechRecognizer> &recognizer);
    void armWatchdog(DecodeQueue &queue);
    void jobLanded(const speech::SpeechRecognizer *recognizer, const std::shared_ptr<WindowJob> &job);
    void giveUpSlowWindow(DecodeQueue *queue);
    void queueLater(const std::shared_ptr<speech::SpeechRecognizer> &recognizer, std::vector<float> samples,
                    std::function<void(const LaterText &)> done);
    bool startIsCurrent(quint64 token) const { return m_starting && token == m_startToken; }
    void failStart(const QString &status);
    void cancelStart();
    // The session's recognizer: it holds the windows until the model is
    // loaded (now, or once it is downloaded).
    std::shared_ptr<speech::PendingModelRecognizer> prepareRecognizer(bool modelInPlace);
    // Lets the prewarmed recognizer go after kPrewarmHold unless a recording
    // took over.
    void releasePrewarmedLater();
    // The prompt now (the developer's override, or no sources), else once
    // its sources answer; `pending` holds the windows until then.
    void buildInitialPrompt(const std::shared_ptr<speech::PendingModelRecognizer> &pending);
    // Tells (notice) that the speech model did not load, and why.
    void tellModelFailure(speech::LocalSTTError error);
    void finishPrompt(const std::shared_ptr<PromptWait> &wait, OrvoPromptBuilder::Sources sources);
    void runFeedFile(quint64 token, const QString &path);
    void checkPermission(quint64 token);
    void beginCapture(quint64 token);
    void captureStarted(bool farEnd);
    void openAudioFiles(CaptureTime start);
    void commit(CaptureTime now);
    void deliverChunk(quint64 session, Speaker side, std::vector<float> samples, CaptureTime at);
    void intake(Speaker side, std::vector<float> samples, CaptureTime at);
    void updateMeters(qint64 count, Speaker side, float rms);
    void noteAwaitingSpeech(float rms, CaptureTime now);
    void flushSide(Speaker side);
    void transcribeWindow(std::vector<float> samples, Speaker side, std::optional<CaptureTime> origin);
    void tearDown();
    void resetSessionState();
    void beginClock();
    void stopClock();
    void tick();
    void endSession();
    void setRunning(bool running);
    void setStarting(bool starting);
    void setStartStep(StartStep step);
    void enterStep(quint64 token, quint64 serial, StartStep step);
    void setStatus(const QString &status);
    void setAwaitingSpeech(bool awaiting);
    void setInputDeviceName(const QString &name);
    OrvoDeveloperSwitches switches() const;
    CaptureTime monotonicNow() const { return m_monotonicNow(); }
    // Says it when the audio files' disk has just run out of room (their
    // audio waits in memory), when audio had to be let go, and when what
    // waited was written after all; `stopped`: the recording just ended (its
    // files complete, or what waits waiting on).
    void noteAudioRoom(bool stopped = false);
    // The disk was still full as the application closed and the end of
    // `recording`'s audio was let go: the recording keeps where its audio
    // ends, and the user is told how much was kept and which part of the
    // call has no transcript.
    void tellAudioCut(OrvoRecording &recording, const OrvoRecording::AudioCut &cut);
    // The journal and the diagnostics file ("capture"); no user text.
    void note(const QString &line) const;
    // The journal gets `counts`; the diagnostics file gets `withText`.
    void notePrivate(const QString &counts, const QString &withText) const;

    speech::OrvoModelManager &m_models;
    speech::RecognizerLoader m_loader;
    platform::audio::AudioServer &m_server;
    platform::UserDefaults &m_defaults;
    Clock &m_clock;
    MonotonicNow m_monotonicNow;
    OrvoDictionaryStore *m_dictionary;
    QString m_tempFolder;
    std::optional<OrvoDeveloperSwitches> m_fixedSwitches;
    std::function<std::optional<qint64>()> m_freeSpace; // of the working-audio folder's disk
    OrvoDeveloperSwitches m_switches; // of the session starting or running

    RecordGate m_recordGate;
    PromptSourcesProvider m_promptSources;
    QString m_sessionApp;

    bool m_isRunning = false;
    bool m_starting = false;
    StartStep m_startStep = StartStep::None;
    quint64 m_stepChanges = 0;
    quint64 m_startToken = 0;
    quint64 m_sessionToken = 0;
    bool m_awaitSpeechRequested = false;
    QString m_status;
    QString m_liveStatus;
    qint64 m_elapsedSeconds = 0;
    qint64 m_lastDurationSeconds = 0;
    bool m_isPaused = false;
    bool m_awaitingSpeech = false;
    QString m_inputDeviceName;
    TalkMeters m_meters;
    OrvoSpeechGate m_gate;
    std::deque<PrerollEntry> m_preroll;
    std::optional<CaptureTime> m_lastPrerollNote;

    std::unique_ptr<capture::PermissionService> m_permissions;
    std::unique_ptr<TranscriptLinesModel> m_linesModel = std::make_unique<TranscriptLinesModel>();
    std::unique_ptr<capture::AudioCaptureService> m_capture;
    std::unique_ptr<speech::OrvoSystemAudioTap> m_tap;
    std::shared_ptr<OrvoCaptureIntake> m_intake;
    std::shared_ptr<speech::SpeechRecognizer> m_stt;
    std::unique_ptr<speech::OrvoAudioRecorder> m_audioRecorder;
    std::unique_ptr<speech::OrvoAudioRecorder> m_analysisRecorder;
    // The recording's audio waits for room on its disk / some had to be let go.
    bool m_audioWaiting = false;
    bool m_audioLost = false;
    // What waits, in whole seconds rounded up, as last said (audioAwaitingRoomChanged).
    qint64 m_heldSeconds = 0;
    std::unique_ptr<Timer> m_elapsedTimer;
    std::unique_ptr<Timer> m_prewarmRelease;
    // Recordings ended while their audio waited for room, and the timer
    // that tries them again.
    std::vector<std::unique_ptr<AudioAwaitingRoom>> m_audioAwaitingRoom;
    std::unique_ptr<Timer> m_roomRetry;

    std::vector<float> m_micBuffer;
    std::vector<float> m_sysBuffer;
    std::optional<CaptureTime> m_micOrigin;
    std::optional<CaptureTime> m_sysOrigin;
    std::optional<CaptureTime> m_captureStartedAt;

    std::optional<QString> m_initialPrompt;
    // The running start's or recording's prompt while its sources are awaited.
    std::shared_ptr<PromptWait> m_promptWait;
    QStringList m_sessionCompetitors;
    QList<OrvoVocabulary::Entry> m_vocabulary;

    std::shared_ptr<OrvoRecording> m_current;
    std::shared_ptr<OrvoRecording> m_finished;

    bool m_shutDown = false;
    // Every recognizer loaded, for shutDown.
    std::vector<std::weak_ptr<speech::SpeechRecognizer>> m_recognizers;
    // The windows each recognizer still decodes, oldest (the one being
    // decoded) first, with the watchdog of the oldest.
    std::vector<std::unique_ptr<DecodeQueue>> m_decodeQueues;
};

} // namespace ph::recorder
