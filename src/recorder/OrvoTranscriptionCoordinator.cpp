/*
 * Runs a recording from the start request to its handover. A start prepares recognizer and prompt,
 * asks for the microphone and opens both audio sides; answers that arrive later carry a token that
 * tells whether they still count. Audio chunks are held as pre-roll until speech is heard, or go
 * straight to the audio files and into windows for the recognizer. At the end the files are
 * completed and the recording is given to listeners, while a second token turns away chunks of the
 * ended session. Audio that finds no room on the disk keeps its files open and is tried again
 * until the application closes.
 */
#include "recorder/OrvoTranscriptionCoordinator.h"

#include "capture/AudioCaptureService.h"
#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "core/Log.h"
#include "platform/audio/AudioServer.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "recorder/AudioLengthText.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoCaptureIntake.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionJobs.h"
#include "recorder/StoreFiles.h"
#include "speech/AudioFiles.h"
#include "speech/LocalSTT.h"
#include "speech/OrvoAudioRecorder.h"
#include "speech/OrvoModelManager.h"
#include "speech/OrvoSystemAudioTap.h"
#include "speech/PendingModelRecognizer.h"
#include "speech/STTResampler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <initializer_list>
#include <mutex>

namespace ph::recorder {

Q_LOGGING_CATEGORY(lcCoordinator, "com.Tarnwick.Mirel.recorder.OrvoCoordinator", QtInfoMsg)

using namespace speechrules;
using Speaker = TranscriptLine::Speaker;

namespace {

const QString kWaitingForCall = QStringLiteral("Waiting for the call to start…");
const QString kListeningBoth = QStringLiteral("Listening - you + others");
// This desktop grants no per-application access: "access" is whether the
// sound server lets the recording open.
const QString kListeningMic = QStringLiteral(
    "Listening - your mic. The other party's audio couldn't be recorded from the sound output; restart to try again.");
const QString kMicDenied = QStringLiteral("Microphone access is off. Check that a microphone is connected and allowed "
                                          "in the sound settings, then Start again.");

speech::OrvoAudioRecorder::Side recorderSide(Speaker side)
{
    return side == Speaker::Me ? speech::OrvoAudioRecorder::Side::Me : speech::OrvoAudioRecorder::Side::Them;
}

// Completes a recording's audio files; false while what waits for room on a
// full disk cannot be written yet (it keeps waiting, the files open). With
// `lastChance` (the application closes) what cannot be written is let go.
bool completeAudio(std::initializer_list<speech::OrvoAudioRecorder *> recorders, bool lastChance)
{
    bool complete = true;
    for (speech::OrvoAudioRecorder *recorder : recorders) {
        if (!recorder)
            continue;
        // tryFinish stands to the left of && so that the second recorder is tried even when the
        // first one still waits.
        if (lastChance)
            recorder->finish();
        else
            complete = recorder->tryFinish() && complete;
    }
    return complete;
}

// Completes a recording's audio files at the application's close, when what
// waits for room has its last chance: where the audio written ends, of how
// much was recorded, when its end could not be kept (none: all of it was
// written). Read from the analysis file, as the next start reads it and as
// the windows are transcribed from it.
std::optional<OrvoRecording::AudioCut> completeAtClose(speech::OrvoAudioRecorder *kept,
                                                       speech::OrvoAudioRecorder *analysis)
{
    // Taken before the files are finished, so that only audio lost by this finishing counts as a
    // cut. Losses during the recording, where silence stands in, are already in the count.
    const qint64 before = analysis ? analysis->lostCount() : 0;
    completeAudio({kept, analysis}, true);
    if (!analysis || analysis->lostCount() == before)
        return std::nullopt;
    // A file whose length cannot be read counts as 0 ms written. The smaller of the two lengths is
    // reported, so the part kept cannot exceed the part recorded.
    const qint64 writtenMs = speech::OrvoAudioRecorder::wavLengthMs(analysis->path()).value_or(0);
    const qint64 recordedMs = analysis->flushedCount() * 1000 / speech::OrvoAudioRecorder::kRate;
    return OrvoRecording::AudioCut {std::min(writtenMs, recordedMs), recordedMs};
}

} // namespace

// A start's prompt while its sources are awaited: the recognizer whose
// windows wait for it and the recording they belong to.
struct OrvoTranscriptionCoordinator::PromptWait
{
    // Both are weak, so that sources which answer late, or not at all, keep neither the recognizer
    // nor the recording alive.
    std::weak_ptr<speech::PendingModelRecognizer> recognizer;
    std::weak_ptr<OrvoRecording> recording;
};

// A recording that ended while its audio waited for room on a full disk:
// its files, open, and what waits for them.
struct OrvoTranscriptionCoordinator::AudioAwaitingRoom
{
    std::shared_ptr<OrvoRecording> recording;
    std::unique_ptr<speech::OrvoAudioRecorder> kept;
    std::unique_ptr<speech::OrvoAudioRecorder> analysis;
    bool lost = false; // some of its audio was let go while it recorded
};

OrvoTranscriptionCoordinator::OrvoTranscriptionCoordinator(speech::OrvoModelManager &models, QObject *parent)
    : OrvoTranscriptionCoordinator(models, Dependencies(), parent)
{ }

OrvoTranscriptionCoordinator::OrvoTranscriptionCoordinator(speech::OrvoModelManager &models, Dependencies dependencies,
                                                           QObject *parent)
    : RecordingControl(parent)
    , m_models(models)
    , m_loader(dependencies.loader ? std::move(dependencies.loader) : models.loader())
    , m_server(dependencies.audioServer ? *dependencies.audioServer : platform::audio::AudioServer::shared())
    , m_defaults(dependencies.defaults ? *dependencies.defaults : platform::UserDefaults::standard())
    , m_clock(dependencies.clock ? *dependencies.clock : Clock::shared())
    , m_monotonicNow(dependencies.monotonicNow ? std::move(dependencies.monotonicNow)
                                               : MonotonicNow([] { return std::chrono::steady_clock::now(); }))
    , m_dictionary(dependencies.dictionary)
    , m_tempFolder(dependencies.temporaryFolder.isEmpty() ? workingAudioDirectory() : dependencies.temporaryFolder)
    , m_fixedSwitches(std::move(dependencies.switches))
    , m_freeSpace(std::move(dependencies.freeSpace))
    , m_permissions(std::make_unique<capture::PermissionService>(m_server, m_defaults))
{
    m_permissions->refresh();
    // The list follows the lines shown: the running recording's, else the
    // one handed over last.
    const auto syncLines = [this] {
        m_linesModel->setLines(lines());
    };
    // The running signal is needed as well: endSession replaces the current recording with the
    // finished one without emitting linesChanged.
    connect(this, &OrvoTranscriptionCoordinator::linesChanged, this, syncLines);
    connect(this, &RecordingControl::isRunningChanged, this, syncLines);
}

OrvoTranscriptionCoordinator::~OrvoTranscriptionCoordinator()
{
    // The intake is closed before its two sources are stopped. No recording is handed over from
    // here; stop() and shutDown() do that, so one of them has to run first if the recording is to
    // be kept.
    if (m_intake)
        m_intake->close();
    if (m_capture)
        m_capture->stopCapture();
    if (m_tap)
        m_tap->stop();
    // No decode of ours outlives the coordinator.
    for (const auto &weak : m_recognizers) {
        if (const auto recognizer = weak.lock())
            recognizer->shutDown();
    }
}

bool OrvoTranscriptionCoordinator::recordAllowed() const
{
    // The developer's auto-start switch passes the gate, as start() lets it.
    return !m_recordGate || switches().autostart || m_recordGate();
}

// True from the opening of either side until tearDown, which includes a start still waiting for
// its capture to answer.
bool OrvoTranscriptionCoordinator::holdsCapture() const
{
    return m_capture != nullptr || m_tap != nullptr;
}

OrvoDeveloperSwitches OrvoTranscriptionCoordinator::switches() const
{
    return m_fixedSwitches ? *m_fixedSwitches : OrvoDeveloperSwitches::fromEnvironment();
}

bool OrvoTranscriptionCoordinator::keepAudioEnabled() const
{
    // During a start or a recording the switches taken at its beginning count, so a change of the
    // environment takes effect with the next start.
    return keepAudioChosen(m_isRunning || m_starting ? m_switches : switches(), m_defaults);
}

void OrvoTranscriptionCoordinator::note(const QString &line) const
{
    qCInfo(lcCoordinator).noquote() << line;
    orvoDiagnosticsLog(QStringLiteral("capture"), line);
}

// Runs for each chunk taken in, so the notices compare with the state remembered from the last
// call and are given when it changes. With `stopped`, audio that still waits is announced again,
// because it now waits without a running recording. The order of the branches matters: a loss
// outranks plain waiting.
void OrvoTranscriptionCoordinator::noteAudioRoom(bool stopped)
{
    bool waiting = false;
    bool lost = false;
    for (const speech::OrvoAudioRecorder *recorder : {m_audioRecorder.get(), m_analysisRecorder.get()}) {
        if (recorder) {
            waiting = waiting || recorder->heldBackCount() > 0;
            lost = lost || recorder->lostCount() > 0;
        }
    }
    const QString title = QStringLiteral("Disk full");
    if (waiting && stopped) {
        note(QStringLiteral("ORVO audio: the disk is still full at the end — the audio waits in memory"));
        emit notice(title,
                    QStringLiteral("The disk is full: the recording has stopped, and its audio waits in memory "
                                   "until there is room. Free some space to keep all of it."));
    } else if (lost && !m_audioLost && !m_shutDown) {
        // What a close lets go is told with the recording (tellAudioCut).
        note(QStringLiteral("ORVO audio: the disk is still full — audio let go"));
        emit notice(title,
                    QStringLiteral("The disk is still full: some of the recording's audio could not be kept, and "
                                   "silence stands in its place. The transcript goes on. Free some space to keep "
                                   "the rest."));
    } else if (waiting && !m_audioWaiting && !m_audioLost) {
        note(QStringLiteral("ORVO audio: the disk is full — audio waits in memory"));
        emit notice(title,
                    QStringLiteral("The disk is full: the recording goes on, and its audio waits in memory (up to 5 "
                                   "minutes) until there is room. Free some space to keep all of it."));
    } else if (!waiting && m_audioWaiting && !lost) {
        note(QStringLiteral("ORVO audio: room again — what waited is written"));
        emit notice(QStringLiteral("Disk space"),
                    QStringLiteral("There is room again: the recording's audio was written in full."));
    }
    const bool changed = waiting != m_audioWaiting;
    m_audioWaiting = waiting;
    // Stays set until openAudioFiles clears it for the next recording. After a loss the notices
    // that promise the audio in full are no longer given.
    m_audioLost = m_audioLost || lost;
    // A quit's question says what waits to the second: it follows the
    // audio as it arrives.
    const qint64 heldSeconds = waiting ? (audioAwaitingRoomMs() + 999) / 1000 : 0;
    // The milliseconds were rounded up, so 1 ms already counts as one second and 2001 ms as three.
    // Chunks that do not change the whole second emit nothing.
    if (changed || heldSeconds != m_heldSeconds) {
        m_heldSeconds = heldSeconds;
        emit audioAwaitingRoomChanged();
    }
}

void OrvoTranscriptionCoordinator::tellAudioCut(OrvoRecording &recording, const OrvoRecording::AudioCut &cut)
{
    recording.cutAudio(cut);
    // The windows still with the recognizer are given up as it closes: what
    // of them lies past the audio kept has no transcript.
    std::optional<qint64> noTranscriptFrom = recording.noTranscriptFromMs();
    // The earliest start without transcript wins. With 60000 ms kept, a window from 55000 to 65000
    // gives 60000 and one from 70000 to 80000 gives 70000, so 60000 is told. A window that ends at
    // or before the cut does not count, nor does one without times.
    for (const OrvoRecording::UntranscribedWindow &window : recording.inFlightWindows()) {
        if (window.startMs && window.endMs && *window.endMs > cut.keptMs) {
            const qint64 from = std::max(*window.startMs, cut.keptMs);
            noTranscriptFrom = std::min(noTranscriptFrom.value_or(from), from);
        }
    }
    note(QStringLiteral("ORVO audio: the disk is still full as the application closes — %1 ms of %2 ms kept, no "
                        "transcript from %3")
             .arg(cut.keptMs)
             .arg(cut.recordedMs)
             .arg(noTranscriptFrom ? QStringLiteral("%1 ms").arg(*noTranscriptFrom) : QStringLiteral("none")));
    emit notice(QStringLiteral("Disk full"),
                QStringLiteral("The disk was full when Parleyhound closed: %1 could be kept. %2")
                    .arg(keptAudioText(cut.keptMs / 1000, cut.recordedMs / 1000),
                         noTranscriptText(noTranscriptFrom ? std::optional(*noTranscriptFrom / 1000) : std::nullopt)));
}

// Within one recording the file that holds back more counts, and different recordings are added
// up: 3 s and 2 s held by one pair plus 4 s held by an ended recording make 7 s.
qint64 OrvoTranscriptionCoordinator::audioAwaitingRoomMs() const
{
    // Both files hold the same audio: what one of them holds back is lost
    // with it. A recording still running also has its last seconds pending,
    // held back as well at its end while there is no room.
    const auto waiting = [](std::initializer_list<const speech::OrvoAudioRecorder *> recorders) {
        qint64 samples = 0;
        for (const speech::OrvoAudioRecorder *recorder : recorders) {
            if (recorder && recorder->heldBackCount() > 0)
                samples = std::max(samples, qint64(recorder->heldBackCount()) + recorder->pendingCount());
        }
        return samples;
    };
    qint64 samples = waiting({m_audioRecorder.get(), m_analysisRecorder.get()});
    for (const auto &entry : m_audioAwaitingRoom)
        samples += waiting({entry->kept.get(), entry->analysis.get()});
    return samples * 1000 / kRate;
}

// Words from a prompt or transcript belong in `withText`, which goes to the diagnostics log alone.
// `counts` goes to the general log and must carry nothing but numbers and labels.
void OrvoTranscriptionCoordinator::notePrivate(const QString &counts, const QString &withText) const
{
    qCInfo(lcCoordinator).noquote() << counts;
    orvoDiagnosticsLog(QStringLiteral("capture"), withText);
}

// Start ----------------------------------------------------------------------

void OrvoTranscriptionCoordinator::start(bool awaitSpeech)
{
    // A second request during a start or a recording is ignored, and after shutDown nothing starts
    // any more.
    if (m_isRunning || m_starting || m_shutDown)
        return;
    const OrvoDeveloperSwitches current = switches();
    // A feed file or the auto-start switch passes the gate. A refusal happens before the token and
    // the starting flag change, so there is nothing to undo.
    if (!current.feedFile && !current.autostart && m_recordGate && !m_recordGate()) {
        setStatus(QStringLiteral("Sign in to record"));
        note(QStringLiteral("ORVO start blocked — not signed in / onboarded (recordGate)"));
        return;
    }
    // Kept for the whole session, so that later steps see the same switches as this check.
    m_switches = current;
    m_awaitSpeechRequested = awaitSpeech;
    // Handed through the later steps of the start. cancelStart and the next start raise the
    // counter, which makes answers to this one stale.
    const quint64 token = ++m_startToken;
    setStarting(true);
    qCInfo(lcCoordinator, "ORVO start() — beginning");
    setStatus(QStringLiteral("Preparing…"));

    // The recording does not wait for its model: capture begins now, and
    // the windows wait for the model while it loads (or downloads).
    const auto path = m_models.activeModelPath();
    // Without a model file the start goes on as long as ensureModel accepts the request; the
    // recognizer then holds the windows back until a model is there.
    if (!path && !m_models.ensureModel()) {
        qCCritical(lcCoordinator, "ORVO no model path available");
        return failStart(QStringLiteral("No transcription model available"));
    }
    // The recognizer comes first because the prompt is settled on it. The recording does not exist
    // yet, so it is attached to m_promptWait further on.
    buildInitialPrompt(prepareRecognizer(path.has_value()));
    // A feed file needs neither permission nor capture. Its recording is created here, so that the
    // decoded text has a place to go, and the session counts as running while the start is still
    // under way.
    if (m_switches.feedFile) {
        m_current = std::make_shared<OrvoRecording>(m_sessionApp);
        m_current->setStartedAt(m_clock.now());
        if (m_promptWait)
            m_promptWait->recording = m_current;
        ++m_sessionToken;
        setRunning(true);
        setStatus(QStringLiteral("Transcribing file…"));
        return runFeedFile(token, *m_switches.feedFile);
    }
    checkPermission(token);
}

// Replaces whatever m_stt held, a prewarmed recognizer included. With a model in place loading
// begins at once; without one the returned recognizer is left waiting.
std::shared_ptr<speech::PendingModelRecognizer> OrvoTranscriptionCoordinator::prepareRecognizer(bool modelInPlace)
{
    auto pending = std::make_shared<speech::PendingModelRecognizer>(m_models, m_loader);
    // A model that does not load is told; the windows give up, their audio
    // kept, and are transcribed from it once a model loads.
    connect(pending.get(), &speech::PendingModelRecognizer::modelFailed, this, [this](speech::LocalSTTError error) {
        qCCritical(lcCoordinator, "ORVO model load failed: %s", qUtf8Printable(speech::localSTTErrorText(error)));
        tellModelFailure(error);
    });
    // What it loads is this coordinator's to shut down at quit.
    connect(pending.get(), &speech::PendingModelRecognizer::recognizerLoaded, this,
            [this](const std::shared_ptr<speech::SpeechRecognizer> &recognizer) { track(recognizer); });
    m_stt = pending;
    // Tracked in addition to the recognizer it loads later, so that shutDown reaches both.
    track(m_stt);
    if (!modelInPlace) {
        note(QStringLiteral("ORVO no model yet — recording while the speech model downloads"));
        return pending;
    }
    qCInfo(lcCoordinator, "ORVO loading model at %s", qUtf8Printable(*m_models.activeModelPath()));
    note(QStringLiteral("ORVO active model: ")
         + (m_models.activeModel() == speech::OrvoModelManager::ActiveModel::Base ? QStringLiteral("base.en")
                                                                                  : QStringLiteral("tiny.en")));
    pending->load();
    return pending;
}

void OrvoTranscriptionCoordinator::tellModelFailure(speech::LocalSTTError error)
{
    // A file set aside is said as the model manager says it (its menus and
    // the settings page show the same sentence, with Retry).
    QString sentence;
    switch (error) {
    case speech::LocalSTTError::Damaged:
    case speech::LocalSTTError::NotTheExpectedModel: sentence = speech::OrvoModelManager::setAsideText(error); break;
    case speech::LocalSTTError::CouldNotInitializeContext:
        sentence = QStringLiteral("Couldn't load model: ") + speech::localSTTErrorText(error)
            + QStringLiteral(" Recordings keep their audio and are transcribed once a working model is in place: "
                             "put the published model file in its place.");
        break;
    case speech::LocalSTTError::ModelNotFound:
        sentence = QStringLiteral("Couldn't load model: ") + speech::localSTTErrorText(error)
            + QStringLiteral(" The recording keeps its audio and is transcribed once a speech model loads. Retry to "
                             "download it again.");
        break;
    }
    emit notice(QStringLiteral("Speech model"), sentence);
}

void OrvoTranscriptionCoordinator::buildInitialPrompt(const std::shared_ptr<speech::PendingModelRecognizer> &pending)
{
    OrvoDictionaryStore &dictionary = m_dictionary ? *m_dictionary : OrvoDictionaryStore::shared();
    // Copied once per start: the prompt and the corrections of a feed file's text use the entries
    // as they were now, even if the dictionary changes during the recording.
    m_vocabulary = dictionary.entries();
    m_initialPrompt.reset();
    m_promptWait.reset();
    if (!m_sessionCompetitors.isEmpty()) {
        m_sessionCompetitors.clear();
        emit sessionCompetitorsChanged();
    }
    // The override skips the prompt sources and leaves m_promptWait empty, so the windows are not
    // held for a prompt. An empty override means no prompt at all.
    if (m_switches.prompt) {
        m_initialPrompt = m_switches.prompt->isEmpty() ? std::nullopt : m_switches.prompt;
        notePrivate(QStringLiteral("ORVO initial_prompt (PH_ORVO_PROMPT override): %1 characters")
                        .arg(m_initialPrompt ? m_initialPrompt->size() : 0),
                    QStringLiteral("ORVO initial_prompt (PH_ORVO_PROMPT override): ")
                        + m_initialPrompt.value_or(QStringLiteral("(none)")));
        return;
    }
    auto wait = std::make_shared<PromptWait>();
    wait->recognizer = pending;
    m_promptWait = wait;
    // Without a source function the prompt is finished within this call, from the dictionary
    // entries alone.
    if (!m_promptSources)
        return finishPrompt(wait, OrvoPromptBuilder::Sources());
    // The sources (the onboarding report) may take seconds: the recording
    // does not wait for them, its windows do.
    pending->awaitPrompt();
    // The answer and the cancellation both end in finishPrompt, because windows held by
    // awaitPrompt go on once the prompt is settled. An answer without sources still settles it.
    m_promptSources()
        .then(this, [this, wait](const OrvoPromptBuilder::Sources &sources) { finishPrompt(wait, sources); })
        .onCanceled(this, [this, wait] {
            note(QStringLiteral("ORVO prompt sources gave no answer — priming with the dictionary alone"));
            finishPrompt(wait, OrvoPromptBuilder::Sources());
        });
}

void OrvoTranscriptionCoordinator::finishPrompt(const std::shared_ptr<PromptWait> &wait,
                                                OrvoPromptBuilder::Sources sources)
{
    // Corrections brought by the sources are replaced with the target spellings of the dictionary,
    // so the prompt shows the recognizer the words as they should be written.
    sources.corrections.clear();
    for (const auto &entry : m_vocabulary)
        sources.corrections.append(entry.to);
    // 700 is the budget the builder has to keep. What does not fit comes back in `dropped` and is
    // logged below.
    const OrvoPromptBuilder::Prompt prompt = OrvoPromptBuilder::build(sources, 700);
    const std::optional<QString> text = prompt.text.isEmpty() ? std::nullopt : std::optional<QString>(prompt.text);
    // A recording handed over meanwhile gets its competitors still; a start
    // that ended without one, or was followed by another, keeps nothing.
    if (const auto recording = wait->recording.lock(); recording && recording != m_current)
        recording->setCompetitors(sources.competitors);
    // True for the latest start alone. An answer belonging to an earlier one must not overwrite
    // the prompt and competitors of the current session, though it still settles its own
    // recognizer below.
    if (m_promptWait == wait) {
        m_promptWait.reset();
        if (m_sessionCompetitors != sources.competitors) {
            m_sessionCompetitors = sources.competitors;
            emit sessionCompetitorsChanged();
        }
        m_initialPrompt = text;
        if (!prompt.dropped.isEmpty())
            notePrivate(QStringLiteral("ORVO prompt over budget — not primed: %1 items").arg(prompt.dropped.size()),
                        QStringLiteral("ORVO prompt over budget — not primed: ")
                            + prompt.dropped.join(QStringLiteral(", ")));
        notePrivate(QStringLiteral("ORVO initial_prompt: %1 characters").arg(prompt.text.size()),
                    QStringLiteral("ORVO initial_prompt: ") + text.value_or(QStringLiteral("(none)")));
    }
    // The windows held for it go on now (once the model is there too).
    if (const auto pending = wait->recognizer.lock())
        pending->settlePrompt(text);
}

// Reads the whole file, sends it to the recognizer as one request and stores the answer as a
// single line of the other side. No audio file is written and no window is cut.
void OrvoTranscriptionCoordinator::runFeedFile(quint64 token, const QString &path)
{
    setStartStep(StartStep::FeedFile);
    auto decoded = speech::readAudioFile(path, kRate);
    if (!decoded) {
        qCCritical(lcCoordinator, "ORVO feedFile: could not read the file");
        orvoDiagnosticsLog(QStringLiteral("capture"), QStringLiteral("ORVO feedFile: could not read ") + path);
        setStatus(QStringLiteral("Feed file unreadable"));
        // Nothing more will happen in this session: end it, so that live
        // coaching is not blocked by a recording that records nothing.
        setStarting(false);
        // endSession recognises the status set above and leaves it standing, so the reason stays
        // visible after the session has ended.
        return endSession();
    }
    const qint64 count = qint64(decoded->samples.size());
    notePrivate(QStringLiteral("ORVO feedFile: %1 samples @16k").arg(count),
                QStringLiteral("ORVO feedFile: %1 samples @16k from %2").arg(count).arg(path));
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // Held by the continuation, so the text goes to the recording it was decoded for even if that
    // is no longer the current one.
    std::shared_ptr<OrvoRecording> recording = m_current;
    m_stt->transcribe(std::move(decoded->samples), QStringLiteral("en"), m_initialPrompt)
        .then(this, [this, token, recording, timer, count](const speech::TranscriptionResult &result) {
            if (!result) {
                note(QStringLiteral("ORVO feedFile transcription failed: ")
                     + speech::transcriptionErrorText(result.error()));
                // A start that was cancelled or replaced has had its status and flags set by
                // others, so they are left alone.
                if (!startIsCurrent(token))
                    return;
                setStatus(QStringLiteral("Feed file could not be transcribed"));
                setStartStep(StartStep::None);
                setStarting(false);
                // The session stays running after a failure as well as after success, until stop()
                // ends it and hands the recording over.
                return;
            }
            const QList<speech::TranscriptSegment> &segments = result.value();
            QStringList texts;
            for (const auto &segment : segments)
                texts.append(segment.text);
            const QString text = OrvoVocabulary::apply(m_vocabulary, joinSegmentText(texts));
            note(QStringLiteral("ORVO feedFile DECODE_MS %1 samples %2 carry %3")
                     .arg(timer->elapsed())
                     .arg(count)
                     .arg(Log::flag(m_initialPrompt.has_value())));
            notePrivate(QStringLiteral("ORVO feedFile TRANSCRIPT (%1 seg): %2 characters")
                            .arg(segments.size())
                            .arg(text.size()),
                        QStringLiteral("ORVO feedFile TRANSCRIPT (%1 seg): %2").arg(segments.size()).arg(text));
            if (!text.isEmpty()) {
                recording->appendLine(TranscriptLine::make(Speaker::Them, text, m_clock.now()));
                // A recording that is no longer current takes the line silently, since the lines
                // on show are not its own.
                if (recording == m_current)
                    emit linesChanged();
            }
            if (!startIsCurrent(token))
                return;
            setStatus(QStringLiteral("File done"));
            setStartStep(StartStep::None);
            setStarting(false);
        });
}

void OrvoTranscriptionCoordinator::checkPermission(quint64 token)
{
    setStatus(QStringLiteral("Checking permissions…"));
    m_permissions->refresh();
    if (m_permissions->hasMicPermission())
        return beginCapture(token);
    // Taken before the request, because the answer may arrive before requestMicPermission returns.
    // enterStep then sees that the start has moved on and does not set it back to this step.
    const quint64 serial = m_stepChanges;
    m_permissions->requestMicPermission([this, token](const capture::PermissionService::Grant &) {
        if (!startIsCurrent(token))
            return;
        // The answer itself is not used; the permission service is asked again for the state it
        // now holds.
        if (!m_permissions->hasMicPermission()) {
            note(QStringLiteral("ORVO microphone DENIED"));
            return failStart(kMicDenied);
        }
        beginCapture(token);
    });
    enterStep(token, serial, StartStep::Permission);
}

void OrvoTranscriptionCoordinator::beginCapture(quint64 token)
{
    // Chunks carry this number. deliverChunk compares it, so one that is still queued when the
    // session ends is dropped.
    const quint64 session = ++m_sessionToken;
    m_intake = std::make_shared<OrvoCaptureIntake>(this, session, m_monotonicNow);

    // Far end.
    m_tap = std::make_unique<speech::OrvoSystemAudioTap>(false, m_server);
    // The callback shares ownership of the intake, so the intake outlives a tearDown for as long
    // as a source still holds the callback. The callback is set before begin() so that the first
    // samples have somewhere to go.
    m_tap->setOnSamples([intake = m_intake](const float *samples, size_t count, double rate) {
        intake->systemChunk(samples, count, rate);
    });
    const auto begun = m_tap->begin();
    const bool farEnd = bool(begun);
    if (farEnd) {
        note(QStringLiteral("ORVO 'Them' via the output monitor"));
    } else {
        // A missing far end does not stop the recording: it goes on with the microphone, and
        // captureStarted picks the status that says so.
        note(QStringLiteral("ORVO tap failed (") + begun.error().text()
             + QStringLiteral(") — 'Them' will not be captured this session"));
        m_tap->stop();
        m_tap.reset();
    }
    m_permissions->setAudioCapturePermission(farEnd);

    // Near end: the microphone only, other audio not lowered.
    m_capture = std::make_unique<capture::AudioCaptureService>(false, false, m_server, m_defaults, &m_clock);
    connect(m_capture.get(), &capture::AudioCaptureService::inputDeviceNameChanged, this,
            &OrvoTranscriptionCoordinator::setInputDeviceName);
    m_capture->setOnMicFloatChunk([intake = m_intake](const std::vector<float> &samples, float) {
        intake->micChunk(samples.data(), samples.size());
    });
    note(QStringLiteral("ORVO starting capture (them via tap:%1)…").arg(Log::flag(farEnd)));
    // Read before startCapture for the same reason as in checkPermission: the result may come back
    // before the call returns.
    const quint64 serial = m_stepChanges;
    m_capture->startCapture([this, token, farEnd](const capture::AudioCaptureService::StartResult &result) {
        if (!startIsCurrent(token))
            return;
        if (!result) {
            const QString description = result.error().localizedDescription();
            note(QStringLiteral("ORVO startCapture FAILED: ") + description);
            // The far end may be open already although the microphone failed, so everything opened
            // for this session is released before the failure is shown.
            tearDown();
            m_current.reset();
            return failStart(QStringLiteral("Couldn't start capture: ") + description);
        }
        captureStarted(farEnd);
    });
    enterStep(token, serial, StartStep::CaptureStart);
}

void OrvoTranscriptionCoordinator::captureStarted(bool farEnd)
{
    m_liveStatus = farEnd ? kListeningBoth : kListeningMic;
    // Created even while speech is awaited, so lines() shows this empty recording and not the
    // previous one.
    m_current = std::make_shared<OrvoRecording>(m_sessionApp);
    if (m_promptWait)
        m_promptWait->recording = m_current;
    setRunning(true);
    setAwaitingSpeech(m_awaitSpeechRequested);
    // While speech is awaited there is no running clock and no audio file. commit() opens both
    // later, and recordingBegan is emitted then.
    if (m_awaitSpeechRequested) {
        resetSessionState();
        m_gate.reset();
        setStatus(kWaitingForCall);
        note(QStringLiteral("ORVO capture running, awaiting speech — them:") + Log::flag(farEnd));
    } else {
        // The clock comes first because it sets the start time of the recording, and
        // openAudioFiles emits recordingBegan, whose listeners may read it.
        beginClock();
        openAudioFiles(monotonicNow());
        setStatus(m_liveStatus);
        note(QStringLiteral("ORVO capture running — them:") + Log::flag(farEnd));
    }
    if (m_models.downloadConfigured())
        m_models.upgradeToBase();
    setStartStep(StartStep::None);
    setStarting(false);
}

void OrvoTranscriptionCoordinator::failStart(const QString &status)
{
    m_stt.reset(); // a start refused holds no model, and waits for no prompt
    m_promptWait.reset();
    // Set before the starting flag falls, so that a listener to startingChanged already finds the
    // reason.
    setStatus(status);
    setStartStep(StartStep::None);
    setStarting(false);
}

void OrvoTranscriptionCoordinator::cancelStart()
{
    // Whatever the start is waiting for now finds its token stale and
    // releases what it brings; what it opened already goes here.
    ++m_startToken;
    note(QStringLiteral("ORVO start cancelled by stop"));
    // Audio captured during the start is discarded with its buffers. No recording is handed over
    // for a cancelled start.
    tearDown();
    m_stt.reset();
    m_promptWait.reset();
    // Read before the recording is dropped. For such a session sessionEnded has to follow, while a
    // start that was not yet running ends without it.
    const bool wasRunning = m_isRunning; // a feed file being decoded
    m_current.reset();
    setStatus(QString());
    setStartStep(StartStep::None);
    setStarting(false);
    if (wasRunning) {
        setRunning(false);
        emit sessionEnded();
    }
}

// Prewarm --------------------------------------------------------------------

void OrvoTranscriptionCoordinator::prewarm()
{
    // A recognizer already held, or a start about to create its own, makes a prewarm pointless.
    if (m_stt || m_starting || m_shutDown)
        return;
    const auto path = m_models.activeModelPath();
    if (!path)
        return;
    m_loader(*path).then(this, [this](const speech::RecognizerLoadResult &result) {
        if (!result) {
            qCInfo(lcCoordinator, "ORVO prewarm skipped: %s",
                   qUtf8Printable(speech::localSTTErrorText(result.error())));
            // A model file that is no use is said at once, not at the first
            // recording; one that is simply not there is fetched on a need.
            if (result.error() != speech::LocalSTTError::ModelNotFound)
                tellModelFailure(result.error());
            return;
        }
        std::shared_ptr<speech::SpeechRecognizer> recognizer = result.value();
        track(recognizer);
        if (m_shutDown)
            return;
        // The buffer holds kRate samples, one second of silence. The result is not looked at: the
        // recognizer is kept once this decode is over, whether it succeeded or not.
        recognizer->transcribe(std::vector<float>(kRate, 0.0f), QStringLiteral("en"), std::nullopt)
            .then(this, [this, recognizer](const speech::TranscriptionResult &) {
                // A recording may have begun while the model loaded. Its recognizer stays, and
                // this one is let go with the continuation.
                if (m_stt)
                    return;
                m_stt = recognizer;
                qCInfo(lcCoordinator, "ORVO model prewarmed — Record is now instant");
                releasePrewarmedLater();
            });
    });
}

void OrvoTranscriptionCoordinator::releasePrewarmedLater()
{
    // One timer serves all prewarms and is restarted by the latest, so the hold is counted from
    // there.
    if (!m_prewarmRelease) {
        m_prewarmRelease = m_clock.createTimer();
        m_prewarmRelease->setSingleShot(true);
        connect(m_prewarmRelease.get(), &Timer::timeout, this, [this] {
            // A recording, or its start, holds a recognizer of its own.
            if (!m_stt || m_isRunning || m_starting)
                return;
            m_stt.reset();
            qCInfo(lcCoordinator, "ORVO prewarmed model released after %d min unused", int(kPrewarmHold.count()));
        });
    }
    m_prewarmRelease->start(kPrewarmHold);
}

// Shut-down ------------------------------------------------------------------

void OrvoTranscriptionCoordinator::track(const std::shared_ptr<speech::SpeechRecognizer> &recognizer)
{
    // Expired entries are removed with each addition, so the list does not grow with the number of
    // recordings.
    std::erase_if(m_recognizers, [](const auto &weak) { return weak.expired(); });
    m_recognizers.push_back(recognizer);
    // Loaded after the shut-down (a load that was under way): it never decodes.
    if (m_shutDown)
        recognizer->shutDown();
}

void OrvoTranscriptionCoordinator::shutDown()
{
    if (m_shutDown)
        return;
    // Set before anything else because the steps below read it: endSession and
    // retryAudioAwaitingRoom then close files for good, and track() shuts down a recognizer that
    // finishes loading late.
    m_shutDown = true;
    note(QStringLiteral("ORVO shutting down — %1 recognizers").arg(m_recognizers.size()));
    stop(); // cancels a start, or hands the running recording over
    retryAudioAwaitingRoom(); // what still waits for room has its last chance
    // The recognizers are closed after the recordings were handed over, because tellAudioCut
    // counts the windows still in flight.
    m_stt.reset();
    // The list is emptied before the loop, so nothing that shutting down triggers can change it
    // while it is walked.
    for (const auto &weak : std::exchange(m_recognizers, {})) {
        if (const auto recognizer = weak.lock())
            recognizer->shutDown();
    }
}

// Stop -----------------------------------------------------------------------

void OrvoTranscriptionCoordinator::stop()
{
    // A feed file being decoded is starting and running at once. It takes this way too and is
    // dropped without a handover.
    if (m_starting)
        return cancelStart();
    if (!m_isRunning)
        return;
    // The order keeps the end of the recording: stop both sources, close the intake, deliver what
    // is queued, take the tails, flush the last windows, end the session. The running flag and the
    // session token must stay as they are until then, or ingest and deliverChunk would refuse the
    // last chunks.
    if (m_capture)
        m_capture->stopCapture();
    if (m_tap)
        m_tap->stop();
    if (m_intake)
        m_intake->close();
    // Chunks captured before the stop but still queued belong to this
    // recording.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // The tails come after the queued chunks because they hold later audio, and ingest appends in
    // the order of its calls.
    if (m_intake)
        m_intake->flushTails(
            [this](Speaker side, std::vector<float> samples, CaptureTime at) { ingest(side, std::move(samples), at); });
    // What is left in the buffers is shorter than a full window and would be discarded by
    // tearDown.
    flushSide(Speaker::Me);
    flushSide(Speaker::Them);
    endSession();
}

void OrvoTranscriptionCoordinator::endSession()
{
    // The paths are copied now, since the recorders are moved away or reset before the recording
    // is told about its files.
    std::optional<QString> kept;
    std::optional<QString> analysis;
    if (m_audioRecorder)
        kept = m_audioRecorder->path();
    if (m_analysisRecorder)
        analysis = m_analysisRecorder->path();
    std::shared_ptr<OrvoRecording> recording = std::exchange(m_current, nullptr);
    // On a disk still full, the audio that waits in memory goes on waiting
    // with its files, and the recording with it; at the close, what the disk
    // does not take is let go, and said.
    bool audioWaits = false;
    std::optional<OrvoRecording::AudioCut> cut;
    // Without a recording nobody could wait for the files, so they are completed for good as at
    // shut-down.
    if (m_shutDown || !recording)
        cut = completeAtClose(m_audioRecorder.get(), m_analysisRecorder.get());
    else
        audioWaits = !completeAudio({m_audioRecorder.get(), m_analysisRecorder.get()}, false);
    // Needs the recorders still in their members, so it comes before they are moved into the
    // waiting entry.
    noteAudioRoom(true);
    if (cut && recording)
        tellAudioCut(*recording, *cut);
    // The open files move into the entry with a shared hold on the recording, so the next
    // recording can start with recorders of its own while these still wait.
    if (audioWaits) {
        auto waiting = std::make_unique<AudioAwaitingRoom>();
        waiting->recording = recording;
        waiting->kept = std::move(m_audioRecorder);
        waiting->analysis = std::move(m_analysisRecorder);
        waiting->lost = m_audioLost;
        m_audioAwaitingRoom.push_back(std::move(waiting));
        if (!m_roomRetry) {
            m_roomRetry = m_clock.createTimer();
            connect(m_roomRetry.get(), &Timer::timeout, this, &OrvoTranscriptionCoordinator::retryAudioAwaitingRoom);
        }
        // One timer serves the waiting recordings together. It is not restarted, so a recording
        // that joins later does not put off the next attempt for the others.
        if (!m_roomRetry->isActive())
            m_roomRetry->start(kRoomRetry);
        emit audioAwaitingRoomChanged();
    }
    tearDown();
    // Read before stopClock sets the count back to 0. tearDown does not touch it.
    const qint64 duration = m_elapsedSeconds;
    if (recording) {
        recording->setCompetitors(m_sessionCompetitors);
        // With `audioWaits` the recording learns that its files are not complete;
        // retryAudioAwaitingRoom later calls audioWritten on it.
        recording->finish(m_clock.now(), duration, kept, analysis, audioWaits);
    }
    // Chunks still queued with the old number are dropped from here on.
    ++m_sessionToken;
    // The status is cleared except for the one that runFeedFile leaves for an unreadable file.
    setStatus(m_status == QLatin1String("Feed file unreadable") ? m_status : QString());
    if (m_lastDurationSeconds != duration) {
        m_lastDurationSeconds = duration;
        emit lastDurationSecondsChanged();
    }
    setAwaitingSpeech(false);
    m_gate.reset();
    // Pre-roll that did not become part of a recording is discarded here.
    m_preroll.clear();
    stopClock();
    m_sessionApp.clear();
    // Must be set before the running flag falls: isRunningChanged refreshes the line model, and
    // lines() would otherwise return the lines of the recording before this one.
    if (recording)
        m_finished = recording;
    setRunning(false);
    if (recording) {
        note(QStringLiteral("ORVO recording handed over — %1 lines, %2 windows pending, %3 s")
                 .arg(recording->lines().size())
                 .arg(recording->pendingTranscriptions())
                 .arg(duration));
        emit recordingFinished(recording);
    }
    // Comes after recordingFinished, so its listeners can rely on the handover having taken place.
    // It is emitted without a recording too.
    emit sessionEnded();
}

// Called by the retry timer and once at shut-down. Entries whose files are complete leave the
// list; the others stay for the next attempt, except at shut-down, when the list is emptied
// whatever the disk takes.
void OrvoTranscriptionCoordinator::retryAudioAwaitingRoom()
{
    std::vector<std::unique_ptr<AudioAwaitingRoom>> complete;
    for (auto it = m_audioAwaitingRoom.begin(); it != m_audioAwaitingRoom.end();) {
        AudioAwaitingRoom &entry = **it;
        const bool written = completeAudio({entry.kept.get(), entry.analysis.get()}, false);
        if (!written && !m_shutDown) {
            ++it;
            continue;
        }
        if (!written) {
            note(QStringLiteral("ORVO audio: the disk is still full as the application closes — of the audio that "
                                "waited, what the disk took is written, the rest let go"));
            if (const auto cut = completeAtClose(entry.kept.get(), entry.analysis.get()); cut && entry.recording)
                tellAudioCut(*entry.recording, *cut);
        } else {
            note(QStringLiteral("ORVO audio: room again — what waited after the recording ended is written"));
            emit notice(QStringLiteral("Disk space"),
                        entry.lost ? QStringLiteral("There is room again: the recording's audio that waited was "
                                                    "written.")
                                   : QStringLiteral("There is room again: the recording's audio was written in "
                                                    "full."));
        }
        // Moved out and kept until the end of the function, because the recording in the entry is
        // still needed for audioWritten after the list has changed.
        complete.push_back(std::move(*it));
        it = m_audioAwaitingRoom.erase(it);
    }
    // While any entry still waits the timer is left as it is.
    if (m_audioAwaitingRoom.empty() && m_roomRetry)
        m_roomRetry->stop();
    // Said first: a quit that waited for this goes on before the processing
    // that waited for the files does.
    if (!complete.empty())
        emit audioAwaitingRoomChanged();
    // Complete now: what waited for them (the processing) goes on.
    for (const auto &entry : complete)
        entry->recording->audioWritten();
}

// Releases the audio side of a session, in whatever state it is. Each source is tested first, so a
// start that opened one side can use it as well as a full session. Whatever should survive has to
// be flushed, completed or moved out beforehand.
void OrvoTranscriptionCoordinator::tearDown()
{
    if (m_intake) {
        m_intake->close();
        m_intake.reset();
    }
    if (m_tap) {
        m_tap->stop();
        m_tap.reset();
    }
    if (m_capture) {
        // The callbacks are taken off before the capture stops, so that stopping delivers no
        // further chunk.
        m_capture->setOnMicFloatChunk({});
        m_capture->setOnSystemFloatChunk({});
        m_capture->stopCapture();
        m_capture.reset();
    }
    m_micBuffer.clear();
    m_sysBuffer.clear();
    m_stt.reset();
    m_audioRecorder.reset();
    m_analysisRecorder.reset();
    m_captureStartedAt.reset();
    m_micOrigin.reset();
    m_sysOrigin.reset();
}

void OrvoTranscriptionCoordinator::drainPendingTranscriptions(std::function<void()> done)
{
    // Waits for the recording handed over last and for no earlier one. Without any, `done` is
    // called within this call.
    if (!m_finished) {
        if (done)
            done();
        return;
    }
    m_finished->drainPendingTranscriptions(std::move(done));
}

// Session state and clock ----------------------------------------------------

void OrvoTranscriptionCoordinator::resetSessionState()
{
    // Runs at capture start and, when speech was awaited, again at commit, so the meters count
    // from the start of the real recording. It clears the pre-roll, which commit() must therefore
    // take out first.
    setElapsedSeconds(0);
    if (m_current)
        m_current->clearLines();
    emit linesChanged();
    if (m_lastDurationSeconds != 0) {
        m_lastDurationSeconds = 0;
        emit lastDurationSecondsChanged();
    }
    m_meters.reset();
    emit metersChanged();
    setPaused(false);
    m_preroll.clear();
    m_lastPrerollNote.reset();
}

void OrvoTranscriptionCoordinator::beginClock()
{
    resetSessionState();
    m_elapsedTimer = m_clock.createTimer();
    connect(m_elapsedTimer.get(), &Timer::timeout, this, &OrvoTranscriptionCoordinator::tick);
    // The duration is the number of ticks, not a difference of clock times. tick() skips paused
    // seconds, so pauses do not count.
    m_elapsedTimer->start(std::chrono::seconds(1));
    if (m_current)
        m_current->setStartedAt(m_clock.now());
}

void OrvoTranscriptionCoordinator::stopClock()
{
    m_elapsedTimer.reset();
    // endSession has saved the duration before this point.
    setElapsedSeconds(0);
    if (m_meters.level != 0) {
        m_meters.level = 0;
        emit metersChanged();
    }
}

void OrvoTranscriptionCoordinator::tick()
{
    if (m_isPaused)
        return;
    setElapsedSeconds(m_elapsedSeconds + 1);
    const bool dead = m_meters.micLikelyDead;
    m_meters.tick(m_elapsedSeconds);
    // Announced when the verdict changes, not with each second.
    if (dead != m_meters.micLikelyDead)
        emit metersChanged();
}

void OrvoTranscriptionCoordinator::openAudioFiles(CaptureTime start)
{
    // Each recording writes files of its own: a recording handed over keeps
    // its files whatever the next one does. They are the user's alone: a
    // folder only they can open, files only they can read.
    if (!platform::Folders::ensurePrivateDirectory(m_tempFolder))
        note(QStringLiteral("ORVO working audio folder could not be made private"));
    const auto restrict = [](const std::unique_ptr<speech::OrvoAudioRecorder> &recorder, const QString &path) {
        if (recorder)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    // Named after the recording, so that its audio is found by its id alone
    // (the record kept of it may be unreadable).
    const QString id = uuidText(m_current ? m_current->id() : QUuid::createUuid());
    QString keptPath;
    if (keepAudioEnabled()) {
        keptPath = QDir(m_tempFolder).filePath(QStringLiteral("orvo-capture-") + id + QStringLiteral(".m4a"));
        // `start` is the time of the first sample, shared by both files, so that they line up. A
        // recorder that cannot be created leaves its pointer empty and the recording goes on
        // without that file.
        m_audioRecorder = speech::OrvoAudioRecorder::create(keptPath, start, false, m_freeSpace);
        restrict(m_audioRecorder, keptPath);
        if (!m_audioRecorder)
            note(QStringLiteral("ORVO audio retention: could not open recorder — continuing without"));
    }
    const QString path = QDir(m_tempFolder).filePath(QStringLiteral("orvo-analysis-") + id + QStringLiteral(".wav"));
    m_analysisRecorder = speech::OrvoAudioRecorder::create(path, start, true, m_freeSpace);
    // The disk state belongs to one recording; an earlier one that still waits for room keeps its
    // own `lost` mark in its entry.
    m_audioWaiting = false;
    m_audioLost = false;
    m_heldSeconds = 0;
    restrict(m_analysisRecorder, path);
    if (!m_analysisRecorder)
        note(QStringLiteral("ORVO analysis capture: could not open recorder — diarization will be skipped"));
    // The recording is told only about files that opened, before listeners hear that it began.
    if (m_current) {
        m_current->audioOpened(m_audioRecorder ? std::optional(keptPath) : std::nullopt,
                               m_analysisRecorder ? std::optional(path) : std::nullopt);
        emit recordingBegan(m_current);
    }
}

// Intake ---------------------------------------------------------------------

void OrvoTranscriptionCoordinator::deliverChunk(quint64 session, Speaker side, std::vector<float> samples,
                                                CaptureTime at)
{
    if (session != m_sessionToken)
        return; // queued by a session that has ended
    ingest(side, std::move(samples), at);
}

void OrvoTranscriptionCoordinator::ingest(Speaker side, std::vector<float> samples, CaptureTime at)
{
    // Audio that arrives during a pause is dropped, not held back for later.
    if (!m_isRunning || m_isPaused || samples.empty())
        return;
    const RmsPeak stats = rmsAndPeak(samples);
    if (m_awaitingSpeech) {
        updateMeters(qint64(samples.size()), side, stats.rms);
        // Until the gate opens, chunks go into the pre-roll, which is trimmed by age. The chunk
        // that opens it is not part of the pre-roll: commit() sends the held ones on first, and
        // this one follows through intake().
        if (!m_gate.feed(qint64(samples.size()), stats.rms)) {
            m_preroll.push_back({std::move(samples), side, at});
            trimPreroll(m_preroll, at);
            noteAwaitingSpeech(stats.rms, at);
            return;
        }
        commit(at);
    }
    intake(side, std::move(samples), at);
}

void OrvoTranscriptionCoordinator::commit(CaptureTime now)
{
    const CaptureTime start = m_preroll.empty() ? now : m_preroll.front().at;
    // Taken out before beginClock, which empties m_preroll.
    std::deque<PrerollEntry> held = std::exchange(m_preroll, {});
    setAwaitingSpeech(false);
    m_captureStartedAt.reset();
    beginClock();
    // The recording, its audio and its lines' times begin with the pre-roll,
    // before the speech that committed it.
    if (m_current)
        m_current->setStartedAt(
            m_clock.now().addMSecs(-std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()));
    // `start` is the time of the oldest held chunk. If that came 4 s before the speech was
    // recognised, the files and the start time of the recording both begin 4 s back.
    openAudioFiles(start);
    setStatus(m_liveStatus);
    note(QString::asprintf("ORVO speech detected — committing to a recording (%.1fs of pre-roll kept)",
                           std::chrono::duration<double>(now - start).count()));
    // Sent on in the order of arrival, so that both files and both buffers grow forward in time.
    // beginClock has reset the meters, so these chunks are counted once.
    for (PrerollEntry &entry : held)
        intake(entry.side, std::move(entry.samples), entry.at);
}

void OrvoTranscriptionCoordinator::intake(Speaker side, std::vector<float> samples, CaptureTime at)
{
    if (!m_captureStartedAt)
        m_captureStartedAt = at;
    // The audio goes into the files before it is windowed, so what a window loses or drops later
    // is still in the recording.
    if (m_audioRecorder)
        m_audioRecorder->append(recorderSide(side), samples, at);
    if (m_analysisRecorder)
        m_analysisRecorder->append(recorderSide(side), samples, at);
    noteAudioRoom();
    updateMeters(qint64(samples.size()), side, rmsAndPeak(samples).rms);

    std::vector<float> &buffer = side == Speaker::Me ? m_micBuffer : m_sysBuffer;
    std::optional<CaptureTime> &origin = side == Speaker::Me ? m_micOrigin : m_sysOrigin;
    // The origin is the time of the first sample in the buffer, so it is set when an empty buffer
    // receives its first chunk.
    if (buffer.empty())
        origin = at;
    buffer.insert(buffer.end(), samples.begin(), samples.end());
    if (qint64(buffer.size()) < kWindowSamples)
        return;
    // The window ends at the cut point, not necessarily at the end of the buffer. The samples
    // after it stay and open the next window, so nothing is repeated or skipped.
    const qint64 cut = windowCutPoint(buffer, kWindowSamples);
    std::vector<float> window(buffer.begin(), buffer.begin() + cut);
    buffer.erase(buffer.begin(), buffer.begin() + cut);
    const std::optional<CaptureTime> windowOrigin = origin;
    // When the cut takes the whole buffer, the next chunk sets the origin again.
    if (buffer.empty()) {
        origin.reset();
    } else {
        // The rest started `cut` samples after the window's origin.
        origin = *windowOrigin
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(double(cut) / kRate));
    }
    transcribeWindow(std::move(window), side, windowOrigin);
}

void OrvoTranscriptionCoordinator::updateMeters(qint64 count, Speaker side, float rms)
{
    const TalkMeters before = m_meters;
    m_meters.update(count, side, rms);
    if (!(before == m_meters))
        emit metersChanged();
}

void OrvoTranscriptionCoordinator::noteAwaitingSpeech(float rms, CaptureTime now)
{
    if (!orvoDiagnosticsEnabled())
        return;
    // Called for each chunk held, but written at most once a second.
    if (m_lastPrerollNote && now - *m_lastPrerollNote < std::chrono::seconds(1))
        return;
    m_lastPrerollNote = now;
    const double held = m_preroll.empty() ? 0.0 : std::chrono::duration<double>(now - m_preroll.front().at).count();
    // The credit is counted in samples; at 16 samples per millisecond a credit of 1600 is shown as
    // 100 ms.
    note(QString::asprintf("ORVO awaiting speech — rms=%.5f credit=%lldms held=%.1fs", double(rms), m_gate.credit / 16,
                           held));
}

void OrvoTranscriptionCoordinator::flushSide(Speaker side)
{
    // Buffer and origin are emptied together, so a second flush finds nothing to send.
    std::vector<float> buffer = std::exchange(side == Speaker::Me ? m_micBuffer : m_sysBuffer, {});
    std::optional<CaptureTime> origin = std::exchange(side == Speaker::Me ? m_micOrigin : m_sysOrigin, std::nullopt);
    // A remainder of exactly the minimum length is dropped as well. It gets no transcript, but its
    // audio is already in the files.
    if (qint64(buffer.size()) <= kMinFinalWindowSamples)
        return;
    transcribeWindow(std::move(buffer), side, origin);
}

// Published state ------------------------------------------------------------

QList<TranscriptLine> OrvoTranscriptionCoordinator::lines() const
{
    // The finished recording stays behind as the second choice, so its lines remain on show until
    // the next recording begins.
    if (m_current)
        return m_current->lines();
    if (m_finished)
        return m_finished->lines();
    return {};
}

void OrvoTranscriptionCoordinator::setElapsedSeconds(qint64 seconds)
{
    // Like the setters below, it returns when nothing changes and stores the value before it
    // signals, so repeated calls are silent and a slot that reads back sees the new value.
    if (m_elapsedSeconds == seconds)
        return;
    m_elapsedSeconds = seconds;
    emit elapsedSecondsChanged();
}

void OrvoTranscriptionCoordinator::setPaused(bool paused)
{
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    emit isPausedChanged();
}

void OrvoTranscriptionCoordinator::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    emit isRunningChanged();
}

void OrvoTranscriptionCoordinator::setStarting(bool starting)
{
    if (m_starting == starting)
        return;
    m_starting = starting;
    emit startingChanged();
}

void OrvoTranscriptionCoordinator::enterStep(quint64 token, quint64 serial, StartStep step)
{
    // Only when nothing moved on meanwhile (an answer that came at once).
    if (startIsCurrent(token) && m_stepChanges == serial)
        setStartStep(step);
}

void OrvoTranscriptionCoordinator::setStartStep(StartStep step)
{
    if (m_startStep == step)
        return;
    m_startStep = step;
    // Counts real changes of the step. enterStep compares it to find out whether an answer has
    // moved the start on in the meantime.
    ++m_stepChanges;
    // The end of the steps is not announced here; listeners learn of it through startingChanged.
    if (step != StartStep::None)
        emit startStepChanged(step);
}

void OrvoTranscriptionCoordinator::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void OrvoTranscriptionCoordinator::setAwaitingSpeech(bool awaiting)
{
    if (m_awaitingSpeech == awaiting)
        return;
    m_awaitingSpeech = awaiting;
    emit awaitingSpeechChanged();
}

void OrvoTranscriptionCoordinator::setInputDeviceName(const QString &name)
{
    if (m_inputDeviceName == name)
        return;
    m_inputDeviceName = name;
    emit inputDeviceNameChanged();
}

} // namespace ph::recorder

#include "moc_OrvoTranscriptionCoordinator.cpp"
