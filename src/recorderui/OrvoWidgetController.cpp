#include "recorderui/OrvoWidgetController.h"

#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "recorder/AudioLengthText.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorderui/OrvoPostRecording.h"
#include "recorderui/PostRecording.h"
#include "shell/AppEvents.h"
#include "speech/OrvoModelManager.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcWidgetController, "com.Tarnwick.Mirel.recorderui.OrvoWidgetController", QtInfoMsg)

namespace ph::recorderui {

using Kind = recorder::OrvoWidgetMode::Kind;
using recorder::OrvoWidgetMode;

QString OrvoWidgetController::processingText(const recorder::OrvoRecording &recording)
{
    if (recording.audioWaitsForRoom())
        return kAudioWaitsForRoom;
    if (!recording.untranscribedWindows().isEmpty())
        return kSlowTranscription;
    if (recording.pendingTranscriptions() == 0)
        return QStringLiteral("Transcript done, making the summary");
    // The call's time left: both sides' windows lie on one timeline, so a
    // stretch that each side still transcribes counts once.
    std::vector<std::pair<qint64, qint64>> spans;
    for (const recorder::OrvoRecording::UntranscribedWindow &window : recording.inFlightWindows()) {
        if (window.startMs && window.endMs && *window.endMs > *window.startMs)
            spans.emplace_back(*window.startMs, *window.endMs);
    }
    std::sort(spans.begin(), spans.end());
    qint64 ms = 0;
    qint64 reached = std::numeric_limits<qint64>::min();
    for (const auto &[start, end] : spans) {
        if (end <= reached)
            continue;
        ms += end - std::max(start, reached);
        reached = end;
    }
    const qint64 seconds = std::max<qint64>(1, (ms + 999) / 1000);
    return QStringLiteral("%1 of audio left to transcribe").arg(recorder::audioLengthText(seconds));
}

OrvoWidgetController::OrvoWidgetController(QObject *parent)
    : OrvoWidgetController(Dependencies(), parent)
{ }

OrvoWidgetController::OrvoWidgetController(Dependencies dependencies, QObject *parent)
    : recorder::RecorderWidget(parent)
    , m_deps(std::move(dependencies))
    , m_cardActionRows(new design::TextRowsModel(this))
    , m_keptRows(new design::TextRowsModel(this))
{
    connect(this, &OrvoWidgetController::cardChanged, this, [this] { m_cardActionRows->setTexts(cardActions()); });
    for (int i = 0; i < kLevelCount; ++i)
        m_levels.append(kRestingLevel);
    Clock &clock = m_deps.clock ? *m_deps.clock : Clock::shared();
    m_collapseTimer = clock.createTimer();
    m_collapseTimer->setSingleShot(true);
    connect(m_collapseTimer.get(), &Timer::timeout, this, [this] {
        if (m_mode.kind != Kind::SummaryReady || m_cardHovered)
            return;
        setMode(OrvoWidgetMode::off());
        setSummary(std::nullopt);
        clearCard();
    });

    if (speech::OrvoModelManager *models = m_deps.models) {
        connect(models, &speech::OrvoModelManager::progressChanged, this, &OrvoWidgetController::modelChanged);
        connect(models, &speech::OrvoModelManager::upgradeErrorChanged, this, &OrvoWidgetController::modelChanged);
        // Recordings kept for want of a model are finished once one is there.
        connect(models, &speech::OrvoModelManager::hasModelChanged, this, [this, models] {
            emit modelChanged();
            if (!models->hasModel())
                return;
            m_startWaitsForDownload = false;
            // A failed download said on the bar is over.
            if (m_mode.kind == Kind::Error && !m_downloadFailure.isEmpty() && m_mode.message == m_downloadFailure)
                setMode(OrvoWidgetMode::off());
            m_downloadFailure.clear();
            const bool followed = std::exchange(m_keptWaitsForDownload, false);
            runKeptAgain();
            // The processing form that followed the download stays only
            // while what waited for the model runs.
            if (followed)
                settle();
        });
        connect(models, &speech::OrvoModelManager::upgradeFinished, this, &OrvoWidgetController::modelDownloadEnded);
    }
    if (auto *processing = dynamic_cast<OrvoPostRecording *>(m_deps.processor)) {
        connect(processing, &OrvoPostRecording::keptRecordingsChanged, this, &OrvoWidgetController::refreshKept);
        // A recording an earlier process left unfinished is transcribed at
        // this start: said as a kept recording run again is. Without a model
        // it is not transcribed: it waits on, listed, and the tray says so.
        connect(processing, &OrvoPostRecording::interruptedRecordingResumed, this, [this] {
            if (!m_deps.models || m_deps.models->hasModel())
                keptRunsBegan(1);
        });
        // Each kept recording run again ends so, whatever became of it.
        connect(processing, &OrvoPostRecording::interruptedRecordingFinished, this,
                &OrvoWidgetController::keptRunEnded);
    }
    refreshKept();
    recorder::OrvoTranscriptionCoordinator *coordinator = m_deps.coordinator;
    if (!coordinator)
        return;
    connect(coordinator, &recorder::RecordingControl::isRunningChanged, this,
            [this, coordinator] { handleRunningChange(coordinator->isRunning()); });
    // From its first sample on, what a recording holds outlives the process.
    connect(coordinator, &recorder::OrvoTranscriptionCoordinator::recordingBegan, this,
            [this](const std::shared_ptr<recorder::OrvoRecording> &recording) {
                if (m_deps.processor)
                    m_deps.processor->hold(recording);
            });
    connect(coordinator, &recorder::OrvoTranscriptionCoordinator::recordingFinished, this,
            [this](const std::shared_ptr<recorder::OrvoRecording> &recording) {
                // Only the stop that this recording ends (a stop is always
                // followed by its recording, when it has one).
                if (!std::exchange(m_stopSeen, false))
                    return;
                handleStopped(recording);
            });
    connect(coordinator, &recorder::RecordingControl::sessionEnded, this, [this] {
        // A session that ended with nothing handed over (a start cancelled
        // while it ran a feed file): nothing to keep.
        if (std::exchange(m_stopSeen, false))
            handleStopped(nullptr);
    });
    connect(coordinator, &recorder::OrvoTranscriptionCoordinator::metersChanged, this,
            [this, coordinator] { pushLevel(coordinator->level()); });
    connect(coordinator, &recorder::OrvoTranscriptionCoordinator::startingChanged, this, [this, coordinator] {
        if (m_recordRequested && !coordinator->isStarting())
            finishRecordRequest();
    });
    // A recording that already runs is shown at once.
    handleRunningChange(coordinator->isRunning());
}

OrvoWidgetController::~OrvoWidgetController() = default;

// The auto-start controller's side --------------------------------------------

void OrvoWidgetController::showDetected(const QString &app, const std::optional<recorder::OrvoBrief> &brief)
{
    if (m_mode.kind == Kind::Off)
        setMode(OrvoWidgetMode::armed(app, brief));
}

void OrvoWidgetController::collapse(bool animated)
{
    setMode(OrvoWidgetMode::off(), animated);
}

void OrvoWidgetController::setSummary(std::optional<recorder::OrvoSummary> summary)
{
    if (m_summary == summary)
        return;
    m_summary = std::move(summary);
    emit summaryChanged();
}

void OrvoWidgetController::clearCard()
{
    cancelCollapse();
    const bool hadCard = m_card || m_cardMeetingId || m_cardCallId;
    m_card.reset();
    m_cardMeetingId.reset();
    m_cardCallId.reset();
    m_shown.reset();
    m_processingIsRemote = false;
    if (hadCard)
        emit cardChanged();
    if (m_cardHovered) {
        m_cardHovered = false;
        emit cardHoveredChanged();
    }
}

// The widget's controls -------------------------------------------------------

void OrvoWidgetController::record()
{
    if (m_deps.isCoaching && m_deps.isCoaching()) {
        setMode(OrvoWidgetMode::error(kCoachingRunning));
        return;
    }
    recorder::OrvoTranscriptionCoordinator *coordinator = m_deps.coordinator;
    if (!coordinator || coordinator->isRunning())
        return;
    // The user asked to record now: no waiting for speech. The start settles
    // later (model, permission, capture) or at once when it is refused.
    m_recordRequested = true;
    coordinator->start(false);
    if (m_recordRequested && !coordinator->isStarting())
        finishRecordRequest();
}

void OrvoWidgetController::finishRecordRequest()
{
    m_recordRequested = false;
    recorder::OrvoTranscriptionCoordinator *coordinator = m_deps.coordinator;
    // A start that went ahead: the running flag shows the recording.
    if (!coordinator || coordinator->isRunning())
        return;
    const QString status = coordinator->status();
    if (status == kSignInToRecord) {
        shell::AppEvents::instance().post(shell::AppEvents::openSignIn);
        setMode(OrvoWidgetMode::off());
        return;
    }
    setMode(OrvoWidgetMode::error(status.isEmpty() ? kCheckMicrophone : status));
}

void OrvoWidgetController::stopRecording()
{
    // A stop while the start is still under way cancels it: that is no
    // refusal to report.
    m_recordRequested = false;
    if (m_deps.coordinator)
        m_deps.coordinator->stop();
}

void OrvoWidgetController::togglePause()
{
    if (m_deps.coordinator)
        m_deps.coordinator->setPaused(!m_deps.coordinator->isPaused());
}

void OrvoWidgetController::toggleExpanded()
{
    if (!isRecordingForm())
        return;
    m_userExpanded = !m_userExpanded;
    showRecording();
}

void OrvoWidgetController::showRecording()
{
    setMode(OrvoWidgetMode::of(m_userExpanded ? Kind::Expanded : Kind::Recording));
}

void OrvoWidgetController::setShareHidden(bool hidden)
{
    if (!isRecordingForm())
        return;
    if (hidden)
        setMode(OrvoWidgetMode::of(Kind::ShareHidden));
    else
        showRecording();
}

bool OrvoWidgetController::isRecordingForm() const
{
    return m_mode.isRecordingForm();
}

void OrvoWidgetController::dismissCard()
{
    setMode(OrvoWidgetMode::off());
    setSummary(std::nullopt);
    clearCard();
}

void OrvoWidgetController::openCardMeeting()
{
    const auto id = m_cardMeetingId;
    const auto callId = m_cardCallId;
    dismissCard();
    // A live-coached call's card opens that call, not the list's first one.
    if (callId && m_deps.openCall)
        m_deps.openCall(*callId);
    else if (m_deps.openMeeting)
        m_deps.openMeeting(id);
}

QString OrvoWidgetController::errorTitle() const
{
    if (m_mode.kind != Kind::Error || !m_shown || !m_shown->failed)
        return QStringLiteral("Not capturing");
    return m_shown->recordingKept ? QStringLiteral("Recording kept") : QStringLiteral("Not saved");
}

QString OrvoWidgetController::errorAction() const
{
    const bool saveFailed = m_mode.kind == Kind::Error && m_shown && m_shown->failed && !m_shown->waitsForModel;
    // The bar says why the speech model's download failed: Fix fetches it again.
    const bool downloadFailed
        = m_mode.kind == Kind::Error && !m_downloadFailure.isEmpty() && m_mode.message == m_downloadFailure;
    return saveFailed || downloadFailed ? QStringLiteral("Retry") : QStringLiteral("Fix");
}

void OrvoWidgetController::retryKept()
{
    // A model put in place by hand meanwhile is taken up first: what told
    // of its absence goes (its arrival runs the kept recordings itself).
    if (m_deps.models)
        m_deps.models->findModelInPlace();
    runKeptAgain();
}

void OrvoWidgetController::runKeptAgain()
{
    if (!m_deps.processor)
        return;
    QSet<QUuid> before;
    for (const KeptRecording &kept : m_deps.processor->keptRecordings())
        before.insert(kept.id);
    m_storedDuringRetry.clear();
    m_retrying = true;
    m_deps.processor->retry();
    m_retrying = false;
    // Those that left the list are being finished now, but for the unsaved
    // meetings stored on the way (said stored at once).
    for (const KeptRecording &kept : m_deps.processor->keptRecordings())
        before.remove(kept.id);
    for (const QUuid &stored : std::as_const(m_storedDuringRetry))
        before.remove(stored);
    m_storedDuringRetry.clear();
    keptRunsBegan(int(before.size()));
}

void OrvoWidgetController::keptRunsBegan(int count)
{
    if (count <= 0)
        return;
    m_keptRuns += count;
    qCInfo(lcWidgetController, "%d kept recordings are being finished", m_keptRuns);
    // Said over nothing, or over the bar that asked for it; a recording, its
    // processing or a card keep the widget.
    const bool keptBar = m_mode.kind == Kind::Error && m_shown && m_shown->recordingKept;
    if (m_mode.kind == Kind::Off || keptBar) {
        m_processingIsRemote = false;
        setMode(OrvoWidgetMode::of(Kind::Processing));
    }
    noteKeptRuns();
    emit keptRunsChanged();
}

void OrvoWidgetController::keptRunEnded(const PostRecordingOutcome &outcome)
{
    using OutcomeKind = PostRecordingOutcome::Kind;
    // A meeting stored now and a record set aside end no run.
    if (outcome.kind == OutcomeKind::SavedLater || outcome.kind == OutcomeKind::SetAside) {
        if (m_retrying && outcome.kind == OutcomeKind::SavedLater && outcome.meetingId)
            m_storedDuringRetry.insert(*outcome.meetingId);
        return;
    }
    if (m_keptRuns == 0)
        return;
    --m_keptRuns;
    noteKeptRuns();
    emit keptRunsChanged();
    settle();
}

QString OrvoWidgetController::keptRunsText() const
{
    return m_keptRuns == 0 ? QString()
        : m_keptRuns == 1  ? kTranscribingKept
                           : QStringLiteral("Transcribing %1 kept recordings").arg(m_keptRuns);
}

void OrvoWidgetController::noteKeptRuns()
{
    // The newest recording's own run says its own wait.
    if (m_inFlight.contains(m_newest))
        return;
    const QString note = keptRunsText();
    if (note != m_processingNote) {
        m_processingNote = note;
        emit processingNoteChanged();
    }
}

QString OrvoWidgetController::keptRecordingLine(const KeptRecording &recording)
{
    const QString when = recording.startedAt
        ? QLocale::c().toString(recording.startedAt->toLocalTime(), QStringLiteral("d MMM, HH:mm"))
        : QStringLiteral("an unknown time");
    return QStringLiteral("Recording of %1 (%2 min): %3")
        .arg(when)
        .arg(std::max<qint64>(1, (recording.durationSeconds + 59) / 60))
        .arg(recording.state);
}

void OrvoWidgetController::refreshKept()
{
    QStringList lines;
    if (m_deps.processor) {
        for (const KeptRecording &recording : m_deps.processor->keptRecordings())
            lines.append(keptRecordingLine(recording));
    }
    m_keptRows->setTexts(lines);
}

void OrvoWidgetController::fixError()
{
    if (m_mode.kind == Kind::Error && m_shown && m_shown->failed && !m_shown->waitsForModel) {
        // A meeting that could not be stored: try again.
        retryKept();
        setMode(OrvoWidgetMode::off());
        return;
    }
    speech::OrvoModelManager *models = m_deps.models;
    const bool waiting = m_mode.kind == Kind::Error && m_shown && m_shown->waitsForModel;
    if (models && (waiting || !models->hasModel() || models->upgradeError())) {
        // What is missing is the model: one put in place meanwhile is found
        // (and what waits for it runs, said as it runs), else it is fetched
        // (again).
        models->retry();
        if (waiting && models->hasModel())
            retryKept();
        if (m_mode.kind != Kind::Error)
            return;
        if (waiting && !models->hasModel()) {
            // The kept recording waits on for the model: the processing form
            // shows its download, or why it failed, with Retry.
            m_keptWaitsForDownload = true;
            m_processingIsRemote = false;
            setMode(OrvoWidgetMode::of(Kind::Processing));
        } else if (!waiting && !models->hasModel() && !models->isUpgrading() && models->upgradeError()) {
            sayDownloadFailed();
        } else {
            m_startWaitsForDownload = models->isUpgrading();
            setMode(OrvoWidgetMode::off());
        }
        return;
    }
    shell::AppEvents::instance().post(shell::AppEvents::openWidgetSettings);
}

void OrvoWidgetController::modelDownloadEnded()
{
    const speech::OrvoModelManager *models = m_deps.models;
    if (!models || models->isUpgrading() || models->hasModel())
        return;
    // The processing form says the failure of the download it follows
    // itself; a failed start whose Fix fetched the model says it again,
    // with why and Retry, unless something else took the widget meanwhile.
    if (std::exchange(m_startWaitsForDownload, false) && models->upgradeError() && m_mode.kind == Kind::Off)
        sayDownloadFailed();
}

void OrvoWidgetController::sayDownloadFailed()
{
    // Known before the mode changes: the bar's action reads it.
    m_downloadFailure = m_deps.models->upgradeErrorText();
    setMode(OrvoWidgetMode::error(m_downloadFailure));
}

void OrvoWidgetController::retryModel()
{
    if (m_deps.models)
        m_deps.models->retry();
}

QString OrvoWidgetController::modelLine() const
{
    const speech::OrvoModelManager *models = m_deps.models;
    if (!models || models->hasModel())
        return {};
    if (models->isUpgrading())
        return models->progressText();
    return models->upgradeErrorText();
}

bool OrvoWidgetController::modelFailed() const
{
    return m_deps.models && !m_deps.models->hasModel() && !m_deps.models->isUpgrading()
        && m_deps.models->upgradeError().has_value();
}

void OrvoWidgetController::setCardHovered(bool hovered)
{
    if (m_cardHovered == hovered)
        return;
    m_cardHovered = hovered;
    emit cardHoveredChanged();
    scheduleCollapse();
}

// The card's countdown: 8 s once the card is up and the pointer is off it;
// entering the card stops it, leaving starts a full one again.
void OrvoWidgetController::scheduleCollapse()
{
    cancelCollapse();
    if (m_mode.kind != Kind::SummaryReady || m_cardHovered)
        return;
    m_collapseTimer->start(kCardCollapse);
}

void OrvoWidgetController::cancelCollapse()
{
    m_collapseTimer->stop();
}

// Levels ----------------------------------------------------------------------

void OrvoWidgetController::pushLevel(qreal level)
{
    m_levels.removeFirst();
    m_levels.append(std::max(level, kLevelFloor));
    emit levelsChanged();
}

// Recordings ------------------------------------------------------------------

void OrvoWidgetController::handleRunningChange(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    if (!running) {
        // What follows depends on the recording handed over next.
        m_stopSeen = true;
        return;
    }
    m_userExpanded = false;
    // A recording's own forms show the speech model's download from now on.
    m_keptWaitsForDownload = false;
    m_startWaitsForDownload = false;
    clearCard();
    setMode(OrvoWidgetMode::of(Kind::Recording));
}

void OrvoWidgetController::handleStopped(const std::shared_ptr<recorder::OrvoRecording> &recording)
{
    const quint64 order = ++m_stops;
    m_newest = order;
    if (!recording) {
        settle();
        return;
    }
    const qint64 duration = recording->durationSeconds();
    if (duration < qint64(kMinimumRecording.count())) {
        orvoDiagnosticsLog(QStringLiteral("save"),
                           QStringLiteral("DISCARDED too short: duration=%1s < %2s - no summary, no meeting")
                               .arg(duration)
                               .arg(kMinimumRecording.count()));
        recording->discardKeptAudio();
        recording->discardAnalysisAudio();
        if (m_deps.processor)
            m_deps.processor->forget(recording);
        settle();
        return;
    }
    m_processingIsRemote = false;
    setMode(OrvoWidgetMode::of(Kind::Processing));
    startProcessing(order, recording, duration);
}

void OrvoWidgetController::startProcessing(quint64 order, std::shared_ptr<recorder::OrvoRecording> recording,
                                           qint64 duration)
{
    m_inFlight.insert(order);
    QPointer<OrvoWidgetController> self(this);
    // From the stop on, what the recording holds outlives the process.
    if (m_deps.processor)
        m_deps.processor->hold(recording);
    // What is known of the wait: how much audio is left, or that the
    // transcript is done; slowness when windows were given up.
    const auto noteProgress = [this, order, raw = recording.get()] {
        const QString note = order == m_newest ? processingText(*raw) : QString();
        if (note != m_processingNote) {
            m_processingNote = note;
            emit processingNoteChanged();
        }
    };
    noteProgress();
    connect(recording.get(), &recorder::OrvoRecording::windowGivenUpChanged, this, noteProgress);
    connect(recording.get(), &recorder::OrvoRecording::windowsInFlightChanged, this, noteProgress);
    connect(recording.get(), &recorder::OrvoRecording::drained, this, noteProgress);
    connect(recording.get(), &recorder::OrvoRecording::finished, this, noteProgress);
    // The last windows land in the recording first, then it is processed.
    recording->drainPendingTranscriptions([self, order, recording, duration] {
        if (!self)
            return;
        PostRecordingProcessor *processor = self->m_deps.processor;
        if (!processor) {
            qCWarning(lcWidgetController, "No processing for a finished recording: nothing is stored");
            self->finishRun(order, PostRecordingOutcome {});
            return;
        }
        processor->process(recording, duration, [self, order](const PostRecordingOutcome &outcome) {
            if (self)
                self->finishRun(order, outcome);
        });
    });
}

void OrvoWidgetController::finishRun(quint64 order, const PostRecordingOutcome &outcome)
{
    if (!m_inFlight.erase(order))
        return; // a run ends once
    using OutcomeKind = PostRecordingOutcome::Kind;
    if (outcome.kind == OutcomeKind::Stored) {
        keep({order, false, outcome.card, outcome.meetingId, outcome.summary, {}});
    } else if (outcome.kind == OutcomeKind::SaveFailed) {
        keep({order, true, {}, std::nullopt, std::nullopt, outcome.message.isEmpty() ? kSaveFailed : outcome.message});
    } else if (outcome.kind == OutcomeKind::WaitingForModel) {
        keep({order, true, {}, std::nullopt, std::nullopt, kKeptForModel, true, true});
    } else if (outcome.kind == OutcomeKind::NotAllTranscribed) {
        keep({order, true, {}, std::nullopt, std::nullopt, outcome.message, false, true});
    }
    settle();
}

bool OrvoWidgetController::outranks(const Shown &candidate, const Shown &other)
{
    if (candidate.failed != other.failed)
        return candidate.failed;
    return candidate.order >= other.order;
}

void OrvoWidgetController::keep(Shown outcome)
{
    if (m_kept) {
        // One place only: the lesser outcome goes (its meeting is stored).
        orvoDiagnosticsLog(QStringLiteral("save"),
                           QStringLiteral("an outcome kept for later gives way to a better one"));
        if (!outranks(outcome, *m_kept))
            return;
    }
    m_kept = std::move(outcome);
}

// What the widget shows once nothing newer holds it: the outcome kept, else
// the processing of an earlier run still going, else nothing.
void OrvoWidgetController::settle()
{
    if (m_running || m_inFlight.contains(m_newest))
        return;
    if (m_kept) {
        Shown kept = *std::exchange(m_kept, std::nullopt);
        if (m_shown && !outranks(kept, *m_shown)) {
            orvoDiagnosticsLog(QStringLiteral("save"), QStringLiteral("card not shown: a later outcome is on screen"));
            return;
        }
        present(kept);
        return;
    }
    const bool localProcessing = m_mode.kind == Kind::Processing && !m_processingIsRemote;
    if (!localProcessing && !isRecordingForm())
        return;
    if (!m_inFlight.empty() || m_keptRuns > 0 || m_keptWaitsForDownload) {
        m_processingIsRemote = false;
        setMode(OrvoWidgetMode::of(Kind::Processing));
        noteKeptRuns();
        return;
    }
    goOff();
}

void OrvoWidgetController::present(const Shown &outcome)
{
    clearCard();
    m_presenting = true;
    // Known before the mode changes: the error bar's title and action read it.
    m_shown = outcome;
    if (outcome.failed) {
        setSummary(std::nullopt);
        setMode(OrvoWidgetMode::error(outcome.message));
    } else {
        setSummary(outcome.summary);
        m_card = outcome.card;
        m_cardMeetingId = outcome.meetingId;
        m_cardCallId = outcome.callId;
        emit cardChanged();
        setMode(OrvoWidgetMode::of(Kind::SummaryReady));
    }
    m_presenting = false;
    scheduleCollapse();
}

void OrvoWidgetController::goOff()
{
    setMode(OrvoWidgetMode::off());
    setSummary(std::nullopt);
    clearCard();
}

// Live-coached calls ----------------------------------------------------------

void OrvoWidgetController::beginRemoteProcessing()
{
    // A recording's own forms stay up: its processing or its card comes first.
    if (m_running || m_card || m_mode.kind == Kind::SummaryReady || m_mode.kind == Kind::Processing)
        return;
    m_processingIsRemote = true;
    setMode(OrvoWidgetMode::of(Kind::Processing));
}

void OrvoWidgetController::showRemoteSummaryCard(const records::CallSummary &summary, const QString &callId)
{
    if (!summary.hasContent()) {
        finishRemoteProcessing();
        return;
    }
    auto content = intelligence::SummaryCardContent::fromCallSummary(summary);
    if (content.headline.isEmpty() && content.actions.isEmpty())
        content = intelligence::SummaryCardContent::make(kRecapReady, {});
    Shown card {m_stops, false, content, std::nullopt, std::nullopt, {}};
    bool numeric = false;
    if (const qint64 id = callId.toLongLong(&numeric); numeric)
        card.callId = id;
    if (m_running) {
        // The call ended before the recording that runs now: its card waits.
        keep(std::move(card));
        return;
    }
    present(card);
}

void OrvoWidgetController::finishRemoteProcessing()
{
    if (!m_processingIsRemote || m_card || m_mode.kind != Kind::Processing)
        return;
    m_processingIsRemote = false;
    setMode(OrvoWidgetMode::off());
}

// Direct changes --------------------------------------------------------------

void OrvoWidgetController::setMode(const OrvoWidgetMode &mode, bool animated)
{
    // An outcome is on screen only until something else takes the widget.
    if (!m_presenting)
        m_shown.reset();
    if (m_mode == mode)
        return;
    m_mode = mode;
    m_animated = animated;
    emit modeChanged();
}

void OrvoWidgetController::showCard(const intelligence::SummaryCardContent &content, std::optional<QUuid> meetingId)
{
    clearCard();
    m_card = content;
    m_cardMeetingId = meetingId;
    emit cardChanged();
    setMode(OrvoWidgetMode::of(Kind::SummaryReady));
    scheduleCollapse();
}

} // namespace ph::recorderui

#include "moc_OrvoWidgetController.cpp"
