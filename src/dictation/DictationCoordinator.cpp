/*
 * Runs each dictation take from the request to the inserted text. A take sits in m_starting while
 * microphone access is asked, moves to m_recording while sound is captured, and then lives on only
 * as a copy in the transcriber's continuation, counted by m_pending, so a new take can begin while
 * earlier ones are transcribed. m_displayOwner holds the id of the take that last began recording,
 * which keeps a late result from changing a newer take's display. Takes end with takeFinished,
 * except those cut off by shutDown, after which starts are ignored and late results dropped.
 */
#include "dictation/DictationCoordinator.h"

#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "dictation/AudioDevices.h"
#include "dictation/AudioRecorder.h"
#include "dictation/DictationMode.h"
#include "dictation/KeptTakes.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptHistory.h"
#include "dictation/TranscriptionService.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>

using namespace std::chrono_literals;

namespace ph::dictation {

namespace {

// 1000 / 60 gives about 16 level readings a second.
constexpr auto kMeterInterval = 60ms;

std::optional<QString> optionalText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Fills in dependencies that were left out; the m_own members keep the ones made here alive. Cue,
// scroller, probe, feedback, modes and the microphone alert may stay empty and are tested where
// they are used.
DictationCoordinator::DictationCoordinator(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.preferences && m_deps.transcriber && m_deps.inserter);
    if (!m_deps.audioServer)
        m_deps.audioServer = &platform::audio::AudioServer::shared();
    if (m_deps.recorder) {
        m_recorder = m_deps.recorder;
    } else {
        m_ownRecorder = std::make_unique<AudioRecorder>(*m_deps.audioServer);
        m_recorder = m_ownRecorder.get();
    }
    if (!m_deps.actions) {
        m_ownActions = std::make_unique<UnavailableDictationActions>();
        m_deps.actions = m_ownActions.get();
    }
    if (!m_deps.microphone) {
        // Being a child of the coordinator, the service lives as long as the callback that holds
        // the bare pointer. When access was granted before, done runs inside the call.
        auto *permissions = new capture::PermissionService(*m_deps.audioServer, m_deps.preferences->defaults(), this);
        m_deps.microphone = [permissions](std::function<void(bool)> done) {
            if (permissions->hasMicPermission()) {
                done(true);
                return;
            }
            permissions->requestMicPermission(
                [done = std::move(done)](const capture::PermissionService::Grant &grant) { done(grant.ok()); });
        };
    }
    if (!m_deps.history) {
        m_deps.history = [](const QString &text, const DictationTarget &target) {
            TranscriptHistory history(&platform::UserDefaults::standard());
            if (!history.append(TranscriptHistory::Entry::make(
                    text, optionalText(target.applicationId), optionalText(target.name), QDateTime::currentDateTime())))
                Log::dictation().error(QStringLiteral("A dictated text could not be kept in the history"));
        };
    }
    if (!m_deps.keptTakes) {
        m_ownKeptTakes = std::make_unique<KeptTakes>(KeptTakes::Dependencies {{}, m_deps.transcriber, {}, {}});
        m_deps.keptTakes = m_ownKeptTakes.get();
    }
    if (!m_deps.activeModeName)
        m_deps.activeModeName = [this] {
            return modes().activeName();
        };
    if (ModeScroller *scroller = m_deps.scroller) {
        connect(scroller, &ModeScroller::cycle, this, [this](int step) {
            modes().cycle(step);
            showMode();
        });
        connect(scroller, &ModeScroller::resetDefaultRequested, this, [this] {
            modes().resetToDefault();
            showMode();
        });
    }
    // The transcriber is not owned here and holds on to the handler, so the handler must cope with
    // a coordinator that is gone.
    QPointer<DictationCoordinator> self(this);
    m_deps.transcriber->setNoteHandler([self](const QString &note) {
        if (self)
            self->showNote(note);
    });
    Clock &clock = m_deps.clock ? *m_deps.clock : Clock::shared();
    m_meter = clock.createTimer();
    // The smart pointer owns the timer; a QObject parent would be a second owner and could delete
    // it too.
    m_meter->setParent(nullptr);
    connect(m_meter.get(), &Timer::timeout, this, &DictationCoordinator::meterLevels);
    // The recorder reports a full take after each further chunk; the first
    // report stops it, the later ones find nothing in flight.
    connect(m_recorder, &AudioRecorder::capacityReached, this, &DictationCoordinator::stop);
    // A broken stream ends the take like a normal stop: what was captured up to then is
    // transcribed.
    connect(m_recorder, &AudioRecorder::streamFailed, this, &DictationCoordinator::stop);
}

DictationCoordinator::~DictationCoordinator()
{
    shutDown();
    m_deps.transcriber->setNoteHandler({});
}

ModeController &DictationCoordinator::modes() const
{
    return m_deps.modes ? *m_deps.modes : ModeController::shared();
}

DictationFeedbackPresenting *DictationCoordinator::feedback() const
{
    return m_deps.feedback ? m_deps.feedback() : nullptr;
}

// True only with a presenter present, so the code behind this test uses feedback() without a null
// check.
bool DictationCoordinator::hudEnabled() const
{
    return m_deps.preferences->hudEnabled() && feedback();
}

void DictationCoordinator::refuse(const QString &logLine, const QString &shown, bool audioCategory)
{
    (audioCategory ? Log::audio() : Log::dictation()).error(logLine);
    // A refused start always tells the user, whatever the display setting.
    if (auto *presenter = feedback())
        presenter->showError(shown);
    // With no owner left, an earlier take that is still being transcribed cannot hide this message
    // when it ends. m_starting is cleared before the signal, so a slot may start the next take at
    // once.
    m_displayOwner = 0;
    m_starting.reset();
    emit takeFinished();
}

void DictationCoordinator::refuseWithoutMicrophone(const QString &logLine)
{
    if (!m_deps.noMicrophoneAlert)
        return refuse(logLine, QStringLiteral("No microphone found"), true);
    Log::audio().error(logLine);
    m_displayOwner = 0;
    m_starting.reset();
    m_deps.noMicrophoneAlert();
    emit takeFinished();
}

void DictationCoordinator::showMode()
{
    if (m_recording && hudEnabled() && ownsDisplay(*m_recording))
        feedback()->setMode(m_deps.activeModeName());
}

void DictationCoordinator::showNote(const QString &note)
{
    // Only while the newest take is being transcribed: a newer recording
    // keeps its own display.
    if (!m_recording && m_displayOwner != 0 && hudEnabled())
        feedback()->update(DictationFeedbackState::transcribing(note));
}

void DictationCoordinator::start()
{
    // At most one take is starting or recording. Takes being transcribed do not block a start.
    if (m_shutDown || m_recording || m_starting)
        return; // a start during a take is ignored, silently
    Log::dictation().info(QStringLiteral("Dictation requested"));
    const quint64 id = m_nextId++;
    // Set before the microphone is asked, because the answer may come inside that call and looks
    // for it.
    m_starting = Take {id, {}, false};
    QPointer<DictationCoordinator> self(this);
    m_deps.microphone([self, id](bool granted) {
        if (!self || !self->m_starting || self->m_starting->id != id)
            return; // disarmed meanwhile
        if (!granted) {
            if (self->m_starting->stopRequested)
                return self->endStarting(QStringLiteral("Stop during the start — take discarded"));
            return self->refuse(QStringLiteral("Refused: microphone permission denied"),
                                QStringLiteral("Mic access needed"));
        }
        self->continueStart(id);
    });
}

void DictationCoordinator::endStarting(const QString &logLine)
{
    Log::dictation().info(logLine);
    m_starting.reset();
    emit takeFinished();
}

// The checks come before the recorder is started, so a refusal there has no recording to undo.
// m_starting stays set throughout; it is what the refusals clear.
void DictationCoordinator::continueStart(quint64 id)
{
    Q_UNUSED(id);
    if (m_starting->stopRequested)
        return endStarting(QStringLiteral("Stop during the start — take discarded"));
    PreferencesStore &preferences = *m_deps.preferences;

    if (AudioDevices::devices(*m_deps.audioServer, false).isEmpty())
        return refuseWithoutMicrophone(QStringLiteral("Dictation aborted: no input devices available"));
    if (!m_deps.inserter->canInsert())
        return refuse(QStringLiteral("Refused: text cannot be inserted in this desktop session"),
                      m_deps.inserter->refusalText());
    const APIProvider provider = preferences.apiProvider();
    if (!m_deps.transcriber->hasRoute(provider))
        return refuse(QStringLiteral("Refused: no transcription route — provider=") + rawValue(provider)
                          + QStringLiteral(", not signed in and no user key. Pick On-device in Settings > Dictation."),
                      QStringLiteral("Choose a transcription option in Settings"));

    // The take keeps the window it was started in, whatever starts later.
    m_starting->target = m_deps.probe ? m_deps.probe->frontWindow() : DictationTarget();

    const QString uid = preferences.inputDeviceUID();
    m_recorder->setPreferredInputDeviceUID(uid.isEmpty() ? std::nullopt : std::optional<QString>(uid));
    // The device found above can vanish before this call, so the recorder's own report of none
    // leads to the same alert.
    if (auto started = m_recorder->start(); !started) {
        if (started.error().kind == AudioRecorderError::Kind::NoInputDevice)
            return refuseWithoutMicrophone(
                QStringLiteral("Dictation aborted: recorder reported no usable input device"));
        return refuse(QStringLiteral("Dictation aborted: recorder failed — ") + started.error().description,
                      QStringLiteral("Couldn't start mic"), true);
    }

    // One step empties m_starting and fills m_recording, so stop() never sees both.
    m_recording = std::exchange(m_starting, std::nullopt);
    m_displayOwner = m_recording->id;
    // Sounded after the recorder has started, so words spoken after the cue are recorded.
    if (m_deps.cue)
        m_deps.cue(false);
    if (m_deps.scroller)
        m_deps.scroller->setActive(true);
    if (hudEnabled()) {
        feedback()->setMode(m_deps.activeModeName());
        feedback()->show(DictationFeedbackState::recording());
    }
    m_meter->start(kMeterInterval);
}

void DictationCoordinator::meterLevels()
{
    if (!m_recording) {
        m_meter->stop();
        return;
    }
    if (hudEnabled() && ownsDisplay(*m_recording))
        feedback()->setLevel(m_recorder->lastPeakLevel());
}

// Besides an ordinary stop, a full recorder and a failed stream lead here, so it must cope with
// having no take under way. During a start it only leaves a mark, since the microphone's answer is
// still due and ends the take when it comes.
void DictationCoordinator::stop()
{
    if (m_deps.scroller)
        m_deps.scroller->setActive(false);
    if (m_starting && !m_recording) {
        // Ends the take as soon as its start completes: nothing is recorded.
        if (!m_starting->stopRequested)
            Log::dictation().info(QStringLiteral("Stop requested during the start"));
        m_starting->stopRequested = true;
        return;
    }
    if (!m_recording)
        return;
    // Taken out before the recorder stops, so a further report from the recorder finds no take to
    // stop a second time.
    const Take take = *std::exchange(m_recording, std::nullopt);
    m_meter->stop();
    const QByteArray pcm = m_recorder->stop();
    if (m_deps.cue)
        m_deps.cue(true);
    const float peak = m_recorder->sessionMaxPeak();
    Log::dictation().info(QStringLiteral("Recording stopped — %1 bytes, peak %2")
                              .arg(pcm.size())
                              .arg(QString::asprintf("%.3f", double(peak))));
    if (hudEnabled() && ownsDisplay(take))
        feedback()->update(DictationFeedbackState::transcribing());
    if (pcm.isEmpty()) {
        Log::dictation().error(QStringLiteral("No audio captured (empty buffer)"));
        return finishTake(take, true);
    }
    // The loudest peak of the take decides: below kSilencePeak it is not sent, at exactly that
    // value it is.
    if (peak < kSilencePeak) {
        Log::dictation().info(QStringLiteral("Silent input — nothing to transcribe"));
        return finishTake(take, true);
    }
    const QByteArray wav = encodeWAV(pcm, AudioRecorder::kTargetRate, 1, 16);
    Log::network().info(QStringLiteral("Transcribing %1 bytes…").arg(wav.size()));
    ++m_pending;
    QPointer<DictationCoordinator> self(this);
    // Each continuation carries its own take and sound, as several may be waiting and a newer take
    // may be recording. The sound is needed again if the failure makes the take worth keeping.
    m_deps.transcriber->transcribe(wav, take.target).then(this, [self, take, wav](const TranscriptResult &result) {
        if (!self)
            return;
        --self->m_pending;
        if (self->m_shutDown)
            return; // disarmed: the result is dropped
        if (!result)
            return self->handleError(take, wav, result.error());
        self->handleTranscript(take, result.value());
        // The route works again: the takes kept from failures follow.
        self->m_deps.keptTakes->transcribePending();
    });
}

// An action take ends in one of three ways: an empty instruction does nothing, a handled one calls
// neither the inserter nor the history, and one that is not handled is inserted like dictated
// text, in its asText form when there is one.
void DictationCoordinator::handleTranscript(const Take &take, const TranscriptOutcome &outcome)
{
    const qsizetype chars = characterCount(outcome.text);
    if (outcome.isAction && outcome.text.isEmpty()) {
        Log::dictation().info(QStringLiteral("Action mode: empty instruction — nothing to do"));
        return finishTake(take, true);
    }
    if (outcome.isAction) {
        Log::dictation().info(QStringLiteral("Action mode: %1 chars → planning").arg(chars));
        if (m_deps.actions->handle(outcome.text, m_deps.preferences->apiProvider(),
                                   m_deps.preferences->llmCleanupModel()))
            return finishTake(take, true); // nothing more is shown for this take
        // No action could be taken: the words are not lost, they are text.
        const QString text = outcome.asText.isEmpty() ? outcome.text : outcome.asText;
        Log::dictation().info(QStringLiteral("No action taken: the take is inserted as text"));
        return insert(take, text);
    }
    if (outcome.text.isEmpty()) {
        Log::dictation().info(QStringLiteral("No speech detected — nothing pasted"));
        return finishTake(take, true);
    }
    insert(take, outcome.text);
}

void DictationCoordinator::insert(const Take &take, const QString &text)
{
    // The window's class, never its title: titles name files and mail.
    const QString &windowClass = take.target.applicationId;
    Log::dictation().info(QStringLiteral("Transcribed %1 chars; pasting into %2")
                              .arg(characterCount(text))
                              .arg(windowClass.isEmpty() ? QStringLiteral("?") : windowClass));
    // insert() returns no result, so the history entry is written and the take ends whether or not
    // the text reaches its window.
    m_deps.inserter->insert(text, take.target);
    m_deps.history(text, take.target);
    finishTake(take, true);
}

// keepsTake() is asked first, so only failures that call for it store the sound, whatever the
// display setting. The result goes into the message. The take ends with hide false, or the error
// would vanish at once.
void DictationCoordinator::handleError(const Take &take, const QByteArray &wav, const TranscriptionFailure &failure)
{
    if (failure.cloud)
        Log::network().error(QStringLiteral("Transcription failed: ") + failure.describe());
    else
        Log::network().error(QStringLiteral("On-device transcription failed: ") + failure.describe());
    // The spoken words are not thrown away: the take waits on the disk.
    const bool kept = failure.keepsTake() && m_deps.keptTakes->keep(wav, take.target, QDateTime::currentDateTime());
    if (hudEnabled() && ownsDisplay(take))
        feedback()->showError(failureText(failure, kept));
    finishTake(take, false);
}

// Listeners hear of the end in either case, but only the take that owns the display may hide it.
void DictationCoordinator::finishTake(const Take &take, bool hide)
{
    if (hide && hudEnabled() && ownsDisplay(take))
        feedback()->hide();
    emit takeFinished();
}

// Runs once; the destructor's call finds the flag set after an earlier one. No takeFinished is
// emitted.
void DictationCoordinator::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_meter->stop();
    if (m_deps.scroller)
        m_deps.scroller->setActive(false);
    // Read before the resets below. The display is hidden only if a take was under way, so the
    // error of one that has already ended stays, and it is hidden even if the display setting was
    // turned off meanwhile.
    const bool active = m_recording || m_starting || m_pending > 0;
    if (m_recording) {
        m_recorder->stop(); // discarded
        Log::dictation().info(QStringLiteral("Dictation switched off during a take — take discarded"));
    }
    m_recording.reset();
    m_starting.reset();
    if (active) {
        if (auto *presenter = feedback())
            presenter->hide();
    }
}

} // namespace ph::dictation

#include "moc_DictationCoordinator.cpp"
