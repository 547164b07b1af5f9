#include "recorderui/RecorderDesktop.h"

#include "calls/MeetingsRouter.h"
#include "capture/AudioCaptureService.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "core/NetworkClient.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/MeetingSummarizer.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/ModelStatus.h"
#include "intelligence/OrvoSignalsModel.h"
#include "intelligence/RankingMeetingKnowledge.h"
#include "intelligence/Resummarize.h"
#include "intelligence/ResummarizeMarks.h"
#include "listen/ListenOrchestrator.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/Recorder.h"
#include "livecoachwindows/WindowManager.h"
#include "meetings/AudioAssertionMonitor.h"
#include "meetings/OrvoCalendarService.h"
#include "onboarding/SellerVocabulary.h"
#include "onboarding/SetupServices.h"
#include "platform/UserDefaults.h"
#include "recorder/CallKindStore.h"
#include "recorder/HeldAudioQuit.h"
#include "recorder/OrvoAutoStartController.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoSession.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorder/OrvoUpcomingMonitor.h"
#include "recorderui/OrvoPostRecording.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"
#include "shell/AppEvents.h"
#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/QuitGuards.h"
#include "shell/Sequences.h"
#include "speech/OrvoModelManager.h"

#include <QLoggingCategory>

namespace ph::recorderui {

namespace {

Q_LOGGING_CATEGORY(lcRecorderDesktop, "com.Tarnwick.Mirel.recorderui.RecorderDesktop", QtInfoMsg)

RecorderDesktop *g_shared = nullptr;

RecorderDesktop::PostRecordingFactory &postRecordingFactory()
{
    static RecorderDesktop::PostRecordingFactory factory;
    return factory;
}

} // namespace

RecorderDesktop::RecorderDesktop(shell::FeatureContext &context)
    : QObject(&context.terminate)
    , m_auth(&context.session)
{
    g_shared = this;
    addLaunchSteps(context);

    // Quitting ends any generation of the on-device model at once.
    context.terminate.add(shell::TerminatePhase::StopCalls, QStringLiteral("model-server"),
                          [] { intelligence::LocalModelServer::shared()->close(); });
    // Then the recorder, in order: a running recording stops and is handed
    // over (kept on disk from that moment), every transcription is given up
    // and its worker joined before any model goes, and the runs still going
    // stop where they are, kept for the next start.
    context.terminate.add(shell::TerminatePhase::StopCalls, QStringLiteral("recorder"), [this] {
        if (m_postRecording)
            m_postRecording->quitting();
        if (m_orvo)
            m_orvo->coordinator().shutDown();
        if (m_postRecording)
            m_postRecording->close();
    });
    // Signing out ends a running recording the same way; its transcription
    // and processing go on and store it.
    connect(m_auth, &AuthManager::isAuthenticatedChanged, this, [this] {
        if (m_orvo && !m_auth->isAuthenticated())
            m_orvo->coordinator().stop();
    });
    // A quit while audio waits in memory for room on a full disk asks first:
    // it would be lost.
    shell::QuitGuards::instance().add(
        this,
        {[this]() -> std::optional<shell::QuitQuestion> {
             if (!m_orvo)
                 return std::nullopt;
             const auto held = recorder::heldAudioQuitQuestion(m_orvo->coordinator());
             return held ? std::optional(shell::QuitQuestion {held->title, held->message}) : std::nullopt;
         },
         [this] {
             if (m_orvo)
                 recorder::noteQuitWithHeldAudio(m_orvo->coordinator());
         }});

    // The window manager is built when monitoring first starts: it learns
    // then whether a recording runs (a live call does not start beside one).
    context.monitoring.afterStart.push_back([this](const NetworkClient &, bool) { shareState(); });
}

RecorderDesktop::~RecorderDesktop()
{
    // The recorder's views of a later application must not find these.
    if (m_widget && RecorderUi::instance().controller() == m_widget.get())
        RecorderUi::instance().install({});
    if (g_shared == this)
        g_shared = nullptr;
}

RecorderDesktop *RecorderDesktop::shared()
{
    return g_shared;
}

void RecorderDesktop::setPostRecordingFactory(PostRecordingFactory factory)
{
    postRecordingFactory() = std::move(factory);
}

void RecorderDesktop::addLaunchSteps(shell::FeatureContext &context)
{
    using shell::LaunchPhase;
    // The recorder's diagnostics file notes each launch while the switch is on.
    context.launch.add(LaunchPhase::Defaults, QStringLiteral("recorder-diagnostics"), [] {
        orvoDiagnosticsLog(QStringLiteral("launch"), QStringLiteral("Parleyhound " PH_APP_VERSION " started"));
        // The capture's own lines ("livecoach-tap") go to the same file.
        capture::AudioCaptureService::setDiagnosticsLog(
            [](const QString &tag, const QString &line) { orvoDiagnosticsLog(tag, line); });
    });
    context.launch.add(LaunchPhase::MeetingServices, QStringLiteral("meeting-sync"), [this] { startMeetingSync(); });
    context.launch.add(LaunchPhase::MeetingServices, QStringLiteral("upcoming-meetings"),
                       [this] { startUpcomingMonitor(); });
    context.launch.add(LaunchPhase::MeetingServices, QStringLiteral("model-server"), [this] { startModelServer(); });
    // One session for the life of the process, its recognizer warmed so that
    // a recording starts at once. The speech model is fetched on the first
    // need (a recording or the voice sample), not at launch.
    context.launch.add(LaunchPhase::MeetingServices, QStringLiteral("speech-model"), [this] {
        createSession();
        m_orvo->coordinator().prewarm();
    });
    // Meetings start and stop by themselves: another application taking the
    // microphone goes to live coaching, a recording or the recorder's chip.
    context.launch.add(LaunchPhase::MeetingServices, QStringLiteral("recorder-auto-start"),
                       [this, &hooks = std::as_const(context.monitoring), harness = context.harnessLaunch] {
                           createWidget();
                           startAutoStart(hooks, harness);
                       });
    // The recorder's views (the floating widget, the tray menu, the settings
    // page) read the process's objects, all made by the steps above.
    context.launch.add(LaunchPhase::MeetingServices, QStringLiteral("recorder-ui"), [this] { installViews(); });
}

// Auto-start records, or hands to the live coach, the meetings it detects (the
// recording made by "speech-model"). A harness launch beside the user's copy
// never records by itself.
void RecorderDesktop::startAutoStart(const shell::MonitoringHooks &hooks, bool harnessLaunch)
{
    recorder::OrvoAutoStartController::Services services;
    services.monitor = &meetings::AudioAssertionMonitor::shared();
    services.calendar = &meetings::OrvoCalendarService::shared();
    services.recording = &m_orvo->coordinator();
    services.widget = m_widget.get();
    m_autoStart = std::make_unique<recorder::OrvoAutoStartController>(services);
    m_autoStart->setStartGuidance(hooks.startGuidance);
    m_autoStart->setStopGuidance(hooks.stopGuidance);
    if (harnessLaunch)
        return;
    m_autoStart->arm();
    if (recorder::OrvoDeveloperSwitches::fromEnvironment().autotest)
        m_autoStart->runEdgeDrill();
}

// Stored meetings and the user's verdicts go to the backend while sync is on,
// from the first signed-in moment on.
void RecorderDesktop::startMeetingSync()
{
    const auto startWhenSignedIn = [this] {
        if (m_auth->isAuthenticated())
            intelligence::MeetingSyncUploader::shared().start(*m_auth);
    };
    connect(m_auth, &AuthManager::isAuthenticatedChanged, this, startWhenSignedIn);
    startWhenSignedIn();
}

void RecorderDesktop::startUpcomingMonitor()
{
    // A deleted meeting takes its verdicts along.
    recorder::OrvoDecisionStore::shared().followDeletions(recorder::OrvoHistoryStore::shared());
    m_upcoming = std::make_unique<recorder::OrvoUpcomingMonitor>(
        meetings::OrvoCalendarService::shared(),
        std::make_shared<intelligence::RankingMeetingKnowledge>(recorder::OrvoHistoryStore::shared(),
                                                                recorder::OrvoThreadStore::shared()));
    connect(m_upcoming.get(), &recorder::OrvoUpcomingMonitor::refreshed, this, [this] {
        const auto nudge = m_upcoming->nextBrief();
        emit nextMeetingChanged(nudge ? recorder::nudgeLine(*nudge) : QString());
    });
    m_upcoming->start();
}

// The on-device model: the local model server at the user's address (the
// usual loopback ones unless set), looked for at start, on the settings
// page's "Check again", after the address changes and before each summary.
// Whenever it answers, the meetings whose summary its absence cut short get
// the model's summary. Quitting ends any generation at once.
void RecorderDesktop::startModelServer()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString key = QString::fromLatin1(intelligence::ModelServerAddress::kSettingKey);
    intelligence::LocalModelServer::shared()->setAddress(defaults.string(key));
    connect(&defaults, &platform::UserDefaults::changed, this, [key](const QString &changed) {
        if (changed == key)
            intelligence::LocalModelServer::shared()->setAddress(platform::UserDefaults::standard().string(key));
    });
    m_markedSummaries = std::make_unique<intelligence::MeetingSummarizer>();
    m_markedResummarizer
        = std::make_unique<intelligence::OrvoResummarizer>(recorder::OrvoHistoryStore::shared(), *m_markedSummaries);
    intelligence::ModelStatus &status = intelligence::ModelStatus::shared();
    connect(&status, &intelligence::ModelStatus::changed, this, [this] {
        intelligence::ResummarizeMarks &marks = intelligence::ResummarizeMarks::shared();
        if (intelligence::ModelStatus::shared().availability().available() && !marks.ids().isEmpty())
            m_markedResummarizer->resummarizeMarked(marks);
    });
    status.checkAgain();
}

void RecorderDesktop::createSession()
{
    m_orvo = std::make_unique<recorder::OrvoSession>(recorder::OrvoSession::Dependencies());
    recorder::OrvoTranscriptionCoordinator &coordinator = m_orvo->coordinator();
    // The chips of a running recording follow its lines and competitors.
    m_orvo->setLiveSignals(&intelligence::OrvoSignalsModel::of(coordinator));
    // The onboarding's permissions step loads the model once the microphone
    // is allowed, so the first recording starts without the wait.
    // Without a model in place that warm-up is its first need: the download
    // starts, and the voice sample shows it and reads once it is in place.
    onboarding::SetupServices::current().warmUpRecorder = [orvo = QPointer<recorder::OrvoSession>(m_orvo.get())] {
        if (!orvo)
            return;
        orvo->models().ensureModel();
        orvo->coordinator().prewarm();
    };
    onboarding::SetupServices::current().models = &m_orvo->models();
    // Only a fully signed-in user records.
    coordinator.setRecordGate([auth = QPointer<AuthManager>(m_auth)] { return auth && auth->isFullySignedIn(); });
    // What primes the recognizer and lights the competitor chips: the user's
    // first name, and the seller's company, competitors, products and names
    // to hear, refreshed from the account's onboarding report at each start.
    coordinator.setPromptSourcesProvider([auth = QPointer<AuthManager>(m_auth)] {
        if (!auth)
            return QtFuture::makeReadyFuture(
                onboarding::SellerVocabulary::promptSources(QString(), platform::UserDefaults::standard()));
        return onboarding::SellerVocabulary::refreshedPromptSources(
            NetworkClient(*auth), auth->firstName(), platform::UserDefaults::standard(), Clock::shared());
    });
    connect(&coordinator, &recorder::RecordingControl::isRunningChanged, this, &RecorderDesktop::shareState);
    // What befalls a recording's audio while it records (a full disk) is
    // said at once, in the tray.
    connect(&coordinator, &recorder::OrvoTranscriptionCoordinator::notice, this, &RecorderDesktop::notice);
    // A quit's question follows the audio that waits: what it says grows
    // with the call, second by second, and it closes once all is written.
    connect(&coordinator, &recorder::OrvoTranscriptionCoordinator::audioAwaitingRoomChanged,
            &shell::QuitGuards::instance(), &shell::QuitGuards::recheck);
}

// The widget's state machine over the session's recording: every stopped
// recording goes to the post-recording processing, which publishes each new
// summary as the session's last one.
void RecorderDesktop::createWidget()
{
    const auto publishSummary
        = [orvo = QPointer<recorder::OrvoSession>(m_orvo.get())](const recorder::OrvoSummary &summary) {
              if (orvo)
                  orvo->setLastSummary(summary);
          };
    // Windows given up during a recording are transcribed again from their
    // kept audio by the recorder's own recognizer.
    const auto transcribeLater
        = [coordinator = QPointer<recorder::OrvoTranscriptionCoordinator>(&m_orvo->coordinator())](
              std::vector<float> samples, QObject *context, std::function<void(const LaterText &)> done) {
              if (coordinator)
                  coordinator->transcribeLater(std::move(samples), context, std::move(done));
              else
                  done(speech::TranscriptionError::GivenUp);
          };
    const PostRecordingFactory &factory = postRecordingFactory();
    m_postRecording = factory ? factory(publishSummary) : makePostRecording(publishSummary, transcribeLater);
    OrvoWidgetController::Dependencies deps;
    deps.coordinator = &m_orvo->coordinator();
    // An on-device recording never runs beside a live-coached call.
    deps.isCoaching = [] {
        livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager();
        return manager && manager->listenOrchestrator() && manager->listenOrchestrator()->isListening();
    };
    // A stored meeting (or the meetings list) in the main window.
    deps.openMeeting = [](std::optional<QUuid> meetingId) {
        if (meetingId && !meetingId->isNull())
            calls::MeetingsRouter::instance().open(*meetingId);
        else
            shell::AppEvents::instance().post(shell::AppEvents::openMeetings);
    };
    // A live-coached call, selected in the calls list.
    deps.openCall = [](qint64 callId) {
        calls::MeetingsRouter::instance().openCall(callId);
    };
    deps.processor = m_postRecording.get();
    deps.models = &m_orvo->models();
    m_widget = std::make_unique<OrvoWidgetController>(std::move(deps));
    // A recording kept by a process that ended mid-run is taken up at this
    // start: what became of it is said in the log and the tray, and a stored
    // one's card shown as after any run.
    if (auto *processing = dynamic_cast<OrvoPostRecording *>(m_postRecording.get())) {
        connect(processing, &OrvoPostRecording::interruptedRecordingFinished, this,
                [this](const PostRecordingOutcome &outcome) {
                    if (const RecoveryNotice recovery = recoveryNotice(outcome); !recovery.title.isEmpty()) {
                        qCInfo(lcRecorderDesktop).noquote() << recovery.sentence;
                        emit notice(recovery.title, recovery.sentence);
                    }
                    if (outcome.kind == PostRecordingOutcome::Kind::Stored
                        && m_widget->modeKind() == OrvoWidgetController::Off)
                        m_widget->showCard(outcome.card, outcome.meetingId);
                });
    }
    connect(m_widget.get(), &recorder::RecorderWidget::modeChanged, this, &RecorderDesktop::shareState);
    // Meetings the start could not read are said too, in the main window.
    if (const QString unread = recorder::OrvoHistoryStore::shared().loadNotice(); !unread.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, unread] { emit alert(QStringLiteral("Meetings not read"), unread); }, Qt::QueuedConnection);
    }
}

void RecorderDesktop::installViews()
{
    RecorderUi::Services services;
    services.controller = m_widget.get();
    services.coordinator = &m_orvo->coordinator();
    services.callKind = &recorder::CallKindStore::shared();
    services.liveSignals = m_orvo->liveSignals();
    services.session = m_auth;
    services.models = &m_orvo->models();
    services.upcoming = m_upcoming.get();
    RecorderUi::instance().install(services);
}

// The live coach learns whether a recording runs (no live call beside it) and
// whether the recorder widget is up (its floating panel comes to the front);
// a live call's summary reaches the recorder widget. The window manager may
// be made late (when monitoring starts), so this runs again then.
void RecorderDesktop::shareState()
{
    if (!m_orvo)
        return;
    const bool widgetOn = m_widget && m_widget->modeKind() != OrvoWidgetController::Off;
    livecoachwindows::WindowManager *manager
        = widgetOn ? livecoachwindows::windowManager() : livecoachwindows::sharedWindowManager();
    if (!manager)
        return;
    livecoachwindows::RecorderStatus &status = manager->recorder();
    if (m_widget && m_wiredManager != manager) {
        m_wiredManager = manager;
        OrvoWidgetController *widget = m_widget.get();
        connect(&status, &livecoachwindows::RecorderStatus::remoteProcessingBegan, widget,
                &OrvoWidgetController::beginRemoteProcessing);
        connect(&status, &livecoachwindows::RecorderStatus::remoteSummaryArrived, widget,
                &OrvoWidgetController::showRemoteSummaryCard);
        connect(&status, &livecoachwindows::RecorderStatus::remoteProcessingFinished, widget,
                &OrvoWidgetController::finishRemoteProcessing);
    }
    status.setRunning(m_orvo->coordinator().isRunning());
    status.setWidgetOn(widgetOn);
}

} // namespace ph::recorderui

#include "moc_RecorderDesktop.cpp"
