#include "app/Application.h"

#include "app/Features.h"
#include "app/RootRouter.h"
#include "app/SignalWatcher.h"
#include "app/SingleInstance.h"
#include "app/TrayIcon.h"
#include "app/UrlHandler.h"
#include "app/WindowPlacement.h"
#include "ask/AskOverlayController.h"
#include "calls/MeetingsRouter.h"
#include "capture/AudioCaptureService.h"
#include "core/AuthManager.h"
#include "core/BoundedNetwork.h"
#include "core/BuildKind.h"
#include "core/Clock.h"
#include "core/CompanyDomain.h"
#include "core/CrashReporter.h"
#include "core/Diagnostics.h"
#include "core/Log.h"
#include "core/NetworkClient.h"
#include "core/TelemetryClient.h"
#include "design/Theme.h"
#include "integrationsui/Feature.h"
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
#include "onboarding/ConnectViewModel.h"
#include "onboarding/SellerVocabulary.h"
#include "onboarding/SetupServices.h"
#include "platform/UserDefaults.h"
#include "platform/x11/RawKeyMonitor.h"
#include "platform/x11/WindowStates.h"
#include "recorder/CallKindStore.h"
#include "recorder/OrvoAutoStartController.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoSession.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorder/OrvoUpcomingMonitor.h"
#include "recorderui/OrvoMenuPopup.h"
#include "recorderui/OrvoPostRecording.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/PostRecording.h"
#include "recorderui/RecorderUi.h"
#include "shell/AppEvents.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"
#include "speech/OrvoModelManager.h"
#include "workmemoryui/WorkMemoryDesktop.h"

#include <algorithm>
#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtQml/qqmlextensionplugin.h>
#include <QUrlQuery>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Parleyhound_AppPlugin)

namespace ph::app {

namespace {

// Runs an action when the window it watches is closed (by its close button,
// the window manager or close()).
class CloseWatcher final : public QObject
{
public:
    CloseWatcher(QObject *window, std::function<void()> closed)
        : QObject(window)
        , m_closed(std::move(closed))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && m_closed)
            m_closed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_closed;
};

} // namespace

Q_LOGGING_CATEGORY(lcApp, "com.Tarnwick.Mirel.app.Application", QtInfoMsg)

Application::Application(Options options, AuthManager *session, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_ownSession(session ? nullptr : std::make_unique<AuthManager>())
    , m_session(session ? session : m_ownSession.get())
    , m_terminate(std::make_unique<shell::TerminateSequence>())
    , m_engine(std::make_unique<QQmlApplicationEngine>())
    , m_tray(std::make_unique<TrayIcon>())
    , m_signals(std::make_unique<SignalWatcher>())
{
    installBoundedNetworkAccess(*m_engine);
    m_urls = std::make_unique<UrlHandler>(UrlHandler::Session {
        [this] { return m_session->isAuthenticated(); },
        [this] {
            const QString email = m_session->email();
            return email.isEmpty() ? m_session->firstName() : email;
        },
        [this] { m_session->logout(); },
        [this](const QString &token) { m_session->setDeepLinkResetToken(token); },
    });
    connect(m_urls.get(), &UrlHandler::resetPendingChanged, this, [this] {
        if (m_urls->resetPending())
            showMainWindow();
    });
    connect(m_urls.get(), &UrlHandler::openMeetingsRequested, this, [this] {
        if (m_router)
            m_router->openMeetings();
    });
    connect(&shell::AppEvents::instance(), &shell::AppEvents::urlOpened, m_urls.get(), &UrlHandler::handle);
    connect(m_urls.get(), &UrlHandler::oauthCallbackReceived, this, &integrationsui::handleOAuthCallback);
    connect(&shell::AppEvents::instance(), &shell::AppEvents::posted, this, [this](const QString &name) {
        if (name == shell::AppEvents::openMainWindow || name == shell::AppEvents::openSignIn)
            showMainWindow();
    });

    // The signed-in account's address is one of the user's own in calendars
    // (a meeting the user declined is then known as declined).
    const auto shareAccountEmail = [this] {
        meetings::OrvoCalendarService::setAccountEmail(m_session->isAuthenticated() ? m_session->email() : QString());
    };
    connect(m_session, &AuthManager::isAuthenticatedChanged, this, shareAccountEmail);
    connect(m_session, &AuthManager::userDataChanged, this, shareAccountEmail);
    shareAccountEmail();

    // The application lives in the tray: closing the last window does not quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(m_tray.get(), &TrayIcon::quitRequested, this, &Application::requestQuit);
    connect(m_tray.get(), &TrayIcon::activated, this, &Application::showMainWindow);
    // tray menu: a click on the tray icon drops the recorder's menu (the
    // right-click menu stays), whose icon and hover text follow the
    // recording, the upcoming meetings and the session as RecorderUi hands
    // them out. A request to open the stored meetings (the menu's "Open
    // meetings", a summary card) shows them in the main window.
    m_tray->followRecorderMenu();
    connect(&calls::MeetingsRouter::instance(), &calls::MeetingsRouter::requested, this, [this] {
        if (m_router)
            m_router->openMeetings();
    });
    // (end of the tray menu)
    connect(m_tray.get(), &TrayIcon::toggleWidgetRequested, this, [this] {
        if (m_hooks.toggleWidget)
            m_hooks.toggleWidget();
    });
    connect(m_tray.get(), &TrayIcon::toggleLiveCanvasRequested, this, [this] {
        if (m_hooks.toggleLiveCanvas)
            m_hooks.toggleLiveCanvas();
    });
    connect(m_signals.get(), &SignalWatcher::terminateRequested, this, [this](int signalNumber) {
        qCInfo(lcApp, "Signal %d received, quitting", signalNumber);
        requestQuit();
    });

    buildLaunchSequence();
    buildTerminateSequence();

    // The application's own screens first; every feature module then adds its
    // screens and its launch and terminate steps.
    registerScreens(shell::ScreenRegistry::instance());
    shell::FeatureContext features {
        *m_session, m_launch, *m_terminate, m_hooks, shell::ScreenRegistry::instance(), m_options.harnessLaunch};
    registerFeatures(features);
    if (m_options.developer && m_options.developer->registerHarnesses)
        m_options.developer->registerHarnesses(*this, features);
    // The onboarding's calendar step links the live coach's calendar model.
    onboarding::ConnectViewModel::setCalendarAccess({
        [] {
            livecoachwindows::WindowManager *manager = livecoachwindows::windowManager();
            return manager ? &manager->calendarVM() : nullptr;
        },
        [] {
            livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager();
            return manager && manager->calendarConfigured();
        },
        [] {
            if (livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager())
                manager->setCalendarConfigured(true);
        },
    });

    // The window manager is built when monitoring first starts: it learns
    // then whether a recording runs (a live call does not start beside one).
    if (auto startMonitoring = m_hooks.startMonitoring) {
        m_hooks.startMonitoring = [this, startMonitoring](const NetworkClient &client, bool onboardingComplete) {
            // A developer harness runs beside the user's copy: it watches no meetings.
            if (m_options.harnessLaunch)
                return;
            startMonitoring(client, onboardingComplete);
            shareRecorderState();
        };
    }
}

Application::~Application()
{
    // Windows go before the engine that created them, and the views before
    // the controllers they show.
    m_engine.reset();
    m_router.reset();
    // The recorder's views of a later application must not find these.
    if (m_recorderWidget && recorderui::RecorderUi::instance().controller() == m_recorderWidget.get())
        recorderui::RecorderUi::instance().install({});
}

void Application::registerScreens(shell::ScreenRegistry &screens)
{
    // The routes the application draws itself: the spinner while the session
    // is restored, the signed-in main view, and the dashboard frame of the
    // signed-out shell the router builds.
    const auto route = [&](Route key, const char *id, const char *url) {
        screens.add({QString::fromLatin1(id), shell::Placement::Route, routeKey(key), QUrl(QString::fromLatin1(url))});
    };
    route(Route::Restoring, "app.loading", "qrc:/Parleyhound/App/LoadingView.qml");
    route(Route::Main, "app.main", "qrc:/Parleyhound/App/MainAppView.qml");
    route(Route::SignedOut, "app.signed-out", "qrc:/Parleyhound/Dashboard/AppShellView.qml");
}

void Application::buildLaunchSequence()
{
    m_launch.add(shell::LaunchPhase::CrashReporting, QStringLiteral("crash-handlers"),
                 [] { CrashReporter::shared().installHandlers(); });
    m_launch.add(shell::LaunchPhase::Telemetry, QStringLiteral("telemetry"),
                 [] { TelemetryClient::shared().track(QStringLiteral("app_launch")); });
    m_launch.addGate(shell::LaunchPhase::SingleInstance, QStringLiteral("single-instance"), [this] {
        if (m_options.instanceSocket.isEmpty())
            return shell::LaunchSequence::Outcome::Continue;
        if (m_options.harnessLaunch) {
            qCInfo(lcApp, "Developer harness launch: running beside any other copy");
            return shell::LaunchSequence::Outcome::Continue;
        }
        m_instance = std::make_unique<SingleInstance>(m_options.instanceSocket);
        if (m_instance->claim(m_options.openArguments) == SingleInstance::Role::Secondary) {
            qCInfo(lcApp, "Parleyhound already runs; handed this start over to it");
            return shell::LaunchSequence::Outcome::Stop;
        }
        connect(m_instance.get(), &SingleInstance::argumentsReceived, this, [this](const QStringList &arguments) {
            showMainWindow();
            handleArguments(arguments);
        });
        return shell::LaunchSequence::Outcome::Continue;
    });
    // Only the copy that stays sweeps earlier crash markers and opens its own:
    // a start that handed over must not touch the running copy's marker.
    m_launch.add(shell::LaunchPhase::SingleInstance, QStringLiteral("crash-reports"),
                 [] { CrashReporter::shared().start(); });
    m_launch.add(shell::LaunchPhase::Fonts, QStringLiteral("fonts"), [] { design::registerBundledFonts(); });
    m_launch.add(shell::LaunchPhase::Defaults, QStringLiteral("registered-defaults"), [] {
        platform::UserDefaults::standard().registerDefaults({
            {QStringLiteral("orvoAutoStart"), true},
            {QStringLiteral("orvoAutoStop"), true},
            {QStringLiteral("orvoHideFromShare"), true},
            {QStringLiteral("liveCoachAutoStart"), true},
        });
    });
    // Stored meetings and the user's verdicts go to the backend while sync is
    // on, from the first signed-in moment on.
    m_launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("meeting-sync"), [this] {
        const auto startWhenSignedIn = [this] {
            if (m_session->isAuthenticated())
                intelligence::MeetingSyncUploader::shared().start(*m_session);
        };
        connect(m_session, &AuthManager::isAuthenticatedChanged, this, startWhenSignedIn);
        startWhenSignedIn();
    });
    m_launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("upcoming-meetings"), [this] {
        // A deleted meeting takes its verdicts along.
        recorder::OrvoDecisionStore::shared().followDeletions(recorder::OrvoHistoryStore::shared());
        m_upcoming = std::make_unique<recorder::OrvoUpcomingMonitor>(
            meetings::OrvoCalendarService::shared(),
            std::make_shared<intelligence::RankingMeetingKnowledge>(recorder::OrvoHistoryStore::shared(),
                                                                    recorder::OrvoThreadStore::shared()));
        connect(m_upcoming.get(), &recorder::OrvoUpcomingMonitor::refreshed, m_tray.get(), [this] {
            const auto nudge = m_upcoming->nextBrief();
            m_tray->setNextMeeting(nudge ? recorder::nudgeLine(*nudge) : QString());
        });
        m_upcoming->start();
    });
    m_launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("model-server"), [this] { startModelServer(); });
    // The recorder's diagnostics file notes each launch while the switch is on.
    m_launch.add(shell::LaunchPhase::Defaults, QStringLiteral("recorder-diagnostics"), [] {
        orvoDiagnosticsLog(QStringLiteral("launch"), QStringLiteral("Parleyhound " PH_APP_VERSION " started"));
        // The capture's own lines ("livecoach-tap") go to the same file.
        capture::AudioCaptureService::setDiagnosticsLog(
            [](const QString &tag, const QString &line) { orvoDiagnosticsLog(tag, line); });
    });
    // The recorder: one session for the life of the process, its recognizer
    // warmed so that a recording starts at once. The speech model is fetched
    // on the first need (a recording or the voice sample), not at launch.
    m_launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("speech-model"), [this] {
        createRecorderSession();
        m_orvo->coordinator().prewarm();
    });
    // Meetings start and stop by themselves: another application taking the
    // microphone goes to live coaching, a recording or the recorder's chip.
    m_launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("recorder-auto-start"), [this] {
        createRecorderWidget();
        recorder::OrvoAutoStartController::Services services;
        services.monitor = &meetings::AudioAssertionMonitor::shared();
        services.calendar = &meetings::OrvoCalendarService::shared();
        // The recording that auto-start starts and stops (made by the
        // "speech-model" step before this one).
        services.recording = &m_orvo->coordinator();
        services.widget = m_recorderWidget.get();
        m_autoStart = std::make_unique<recorder::OrvoAutoStartController>(services);
        m_autoStart->setStartGuidance(m_hooks.startGuidance);
        m_autoStart->setStopGuidance(m_hooks.stopGuidance);
        // A harness launch beside the user's copy never records by itself.
        if (m_options.harnessLaunch)
            return;
        m_autoStart->arm();
        if (recorder::OrvoDeveloperSwitches::fromEnvironment().autotest)
            m_autoStart->runEdgeDrill();
    });
    // The recorder's views (the floating widget, the tray menu, the settings
    // page) read the process's objects, all made by the steps above.
    m_launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("recorder-ui"), [this] {
        recorderui::RecorderUi::Services services;
        services.controller = m_recorderWidget.get();
        services.coordinator = &m_orvo->coordinator();
        services.callKind = &recorder::CallKindStore::shared();
        services.liveSignals = m_orvo->liveSignals();
        services.session = m_session;
        services.models = &m_orvo->models();
        services.upcoming = m_upcoming.get();
        recorderui::RecorderUi::instance().install(services);
    });
    // The Ask overlay: a double tap of either Alt anywhere on the desktop
    // shows it over the application in front. It reads that application's
    // window through work memory's accessibility source, and is armed with
    // the session as soon as the desktop's accessibility is on.
    m_launch.add(shell::LaunchPhase::Dictation, QStringLiteral("ask-overlay"), [this] {
        ask::AskOverlayController::Dependencies deps;
        deps.keys = platform::x11::RawKeyMonitor::create();
        workmemoryui::WorkMemoryDesktop *desktop = workmemoryui::WorkMemoryDesktop::shared();
        deps.windows = desktop ? desktop->desktop() : nullptr;
        m_askWindowStates = platform::x11::WindowStates::create();
        deps.states = m_askWindowStates.get();
        deps.windowSource = desktop ? desktop->windows() : nullptr;
        deps.workMemory = desktop ? desktop->coordinator() : nullptr;
        m_askOverlay = std::make_unique<ask::AskOverlayController>(std::move(deps));
        ask::AskOverlayController::setShared(m_askOverlay.get());
        m_askOverlay->arm(m_session);
    });
}

void Application::createRecorderSession()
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
    coordinator.setRecordGate(
        [session = QPointer<AuthManager>(m_session)] { return session && session->isFullySignedIn(); });
    // What primes the recognizer and lights the competitor chips: the user's
    // first name, and the seller's company, competitors, products and names
    // to hear as the onboarding learnt them for this account.
    coordinator.setPromptSourcesProvider([session = QPointer<AuthManager>(m_session)] {
        return QtFuture::makeReadyFuture(onboarding::SellerVocabulary::promptSources(
            session ? session->firstName() : QString(), platform::UserDefaults::standard()));
    });
    connect(&coordinator, &recorder::RecordingControl::isRunningChanged, this, &Application::shareRecorderState);
    // Quitting ends the recorder in order: a running recording stops and is
    // handed over (kept on disk from that moment), every transcription is
    // given up and its worker joined before any model goes, and the runs
    // still going stop where they are, kept for the next start.
    m_terminate->add(shell::TerminatePhase::StopCalls, QStringLiteral("recorder"), [this] {
        if (m_orvo)
            m_orvo->coordinator().shutDown();
        if (m_postRecording)
            m_postRecording->close();
    });
    // Signing out ends a running recording the same way; its transcription
    // and processing go on and store it.
    connect(m_session, &AuthManager::isAuthenticatedChanged, this, [this] {
        if (m_orvo && m_session && !m_session->isAuthenticated())
            m_orvo->coordinator().stop();
    });
}

// The on-device model: the local model server at the user's address (the
// usual loopback ones unless set), looked for at start, on the settings
// page's "Check again", after the address changes and before each summary.
// Whenever it answers, the meetings whose summary its absence cut short get
// the model's summary. Quitting ends any generation at once.
void Application::startModelServer()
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
    m_terminate->add(shell::TerminatePhase::StopCalls, QStringLiteral("model-server"),
                     [] { intelligence::LocalModelServer::shared()->close(); });
}

// The recorder widget's state machine over the session's recording: every
// stopped recording goes to the post-recording processing, which publishes
// each new summary as the session's last one.
void Application::createRecorderWidget()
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
              std::vector<float> samples, QObject *context, std::function<void(const recorderui::LaterText &)> done) {
              if (coordinator)
                  coordinator->transcribeLater(std::move(samples), context, std::move(done));
              else
                  done(speech::TranscriptionError::GivenUp);
          };
    m_postRecording = m_options.makePostRecording ? m_options.makePostRecording(publishSummary)
                                                  : recorderui::makePostRecording(publishSummary, transcribeLater);
    recorderui::OrvoWidgetController::Dependencies deps;
    deps.coordinator = &m_orvo->coordinator();
    // An on-device recording never runs beside a live-coached call.
    deps.isCoaching = [] {
        livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager();
        return manager && manager->listenOrchestrator() && manager->listenOrchestrator()->isListening();
    };
    deps.openMeeting = [this](std::optional<QUuid> meetingId) {
        openMeeting(meetingId);
    };
    deps.processor = m_postRecording.get();
    deps.models = &m_orvo->models();
    m_recorderWidget = std::make_unique<recorderui::OrvoWidgetController>(std::move(deps));
    // A recording kept by a process that ended mid-run is taken up at this
    // start: what became of it is said in the log and the tray, and a stored
    // one's card shown as after any run.
    if (auto *processing = dynamic_cast<recorderui::OrvoPostRecording *>(m_postRecording.get())) {
        connect(processing, &recorderui::OrvoPostRecording::interruptedRecordingFinished, this,
                [this](const recorderui::PostRecordingOutcome &outcome) {
                    const recorderui::RecoveryNotice notice = recorderui::recoveryNotice(outcome);
                    qCInfo(lcApp).noquote() << notice.sentence;
                    if (m_tray)
                        m_tray->notify(notice.title, notice.sentence);
                    if (outcome.kind == recorderui::PostRecordingOutcome::Kind::Stored && m_recorderWidget
                        && m_recorderWidget->modeKind() == recorderui::OrvoWidgetController::Off)
                        m_recorderWidget->showCard(outcome.card, outcome.meetingId);
                });
    }
    connect(m_recorderWidget.get(), &recorder::RecorderWidget::modeChanged, this, &Application::shareRecorderState);
}

// A stored meeting (or the meetings list) in the main window, which comes to
// the front. The main window exists for the whole life of the application, so
// there is nothing to wait for before raising it.
void Application::openMeeting(std::optional<QUuid> meetingId)
{
    if (meetingId && !meetingId->isNull()) {
        // Raises the main window; the request shows the meetings (tray block).
        calls::MeetingsRouter::instance().open(*meetingId);
        return;
    }
    if (m_router)
        m_router->openMeetings();
    else
        shell::AppEvents::instance().post(shell::AppEvents::openMainWindow);
}

// The live coach learns whether a recording runs (no live call beside it) and
// whether the recorder widget is up (its floating panel comes to the front);
// a live call's summary reaches the recorder widget. The window manager may
// be made late (when monitoring starts), so this runs again then.
void Application::shareRecorderState()
{
    if (!m_orvo)
        return;
    const bool widgetOn = m_recorderWidget && m_recorderWidget->modeKind() != recorderui::OrvoWidgetController::Off;
    livecoachwindows::WindowManager *manager
        = widgetOn ? livecoachwindows::windowManager() : livecoachwindows::sharedWindowManager();
    if (!manager)
        return;
    livecoachwindows::RecorderStatus &status = manager->recorder();
    if (m_recorderWidget && m_wiredManager != manager) {
        m_wiredManager = manager;
        recorderui::OrvoWidgetController *widget = m_recorderWidget.get();
        connect(&status, &livecoachwindows::RecorderStatus::remoteProcessingBegan, widget,
                &recorderui::OrvoWidgetController::beginRemoteProcessing);
        connect(&status, &livecoachwindows::RecorderStatus::remoteSummaryArrived, widget,
                &recorderui::OrvoWidgetController::showRemoteSummaryCard);
        connect(&status, &livecoachwindows::RecorderStatus::remoteProcessingFinished, widget,
                &recorderui::OrvoWidgetController::finishRemoteProcessing);
    }
    status.setRunning(m_orvo->coordinator().isRunning());
    status.setWidgetOn(widgetOn);
}

void Application::buildTerminateSequence()
{
    m_terminate->add(shell::TerminatePhase::StopCalls, QStringLiteral("meeting-monitoring"),
                     [this] { m_hooks.stop(); });
    m_terminate->add(shell::TerminatePhase::Flush, QStringLiteral("telemetry"),
                     [] { TelemetryClient::shared().flush(); });
    m_terminate->add(shell::TerminatePhase::Flush, QStringLiteral("file-log"), [] { FileLog::shared().flush(); });
}

bool Application::launch()
{
    // A developer harness's launch syncs no meetings and starts no dictation:
    // a second copy must not write the first one's stores.
    if (m_options.harnessLaunch)
        m_launch.remove({QStringLiteral("meeting-sync"), QStringLiteral("dictation")});
    return m_launch.run();
}

bool Application::start()
{
    m_router = std::make_unique<RootRouter>(*m_session, m_hooks);
    // The keyboard's Quit, from any of the application's windows; queued, so
    // the key's handling ends before the windows go.
    connect(m_router.get(), &RootRouter::quitRequested, this, &Application::requestQuit, Qt::QueuedConnection);
    // The QML modules live in the resources at qrc:/Parleyhound/<Name>.
    m_engine->addImportPath(QStringLiteral(":/"));
    m_engine->setInitialProperties({
        {QStringLiteral("router"), QVariant::fromValue(m_router.get())},
        {QStringLiteral("session"), QVariant::fromValue(m_session)},
        {QStringLiteral("urls"), QVariant::fromValue(m_urls.get())},
    });
    m_engine->load(QUrl(QStringLiteral("qrc:/Parleyhound/App/Main.qml")));
    const auto roots = m_engine->rootObjects();
    if (roots.isEmpty())
        return false;
    m_mainWindow = qobject_cast<QQuickWindow *>(roots.first());
    if (!m_mainWindow)
        return false;

    connect(m_mainWindow, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_mainWindow, &QQuickWindow::frameSwapped, this, nullptr);
        if (m_options.reportFirstFrame) {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
        }
        emit firstFrameDrawn();
    });

    // Centred in the screen's available area, with the title bar inside it
    // even when the screen is small for the window (a scale factor of 2 on a
    // 1080p screen).
    if (QScreen *screen = m_mainWindow->screen()) {
        m_mainWindow->setGeometry(initialWindowGeometry(screen->availableGeometry(), m_mainWindow->size()));
    }
    showMainWindow();
    if (m_options.systemTray.value_or(m_tray->isSystemTrayAvailable())) {
        m_tray->show();
    } else {
        qCInfo(lcApp, "No system tray on this desktop: closing the main window quits");
        m_mainWindow->installEventFilter(new CloseWatcher(m_mainWindow, [this] { requestQuit(); }));
    }
    mainWindowTask();
    handleArguments(m_options.openArguments);
    return true;
}

void Application::mainWindowTask()
{
    m_session->restoreSession();
    TelemetryClient::shared().attach(m_session);
}

void Application::handleArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const QUrl url(argument);
        if (url.scheme() != QLatin1String("parleyhound"))
            continue;
        // Only the scheme and host: a reset link's token stays out of the log.
        qCInfo(lcApp, "Opening a %s://%s link", qPrintable(url.scheme()), qPrintable(url.host()));
        shell::AppEvents::instance().openUrl(url);
    }
}

void Application::showMainWindow()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->requestActivate();
}

void Application::requestQuit()
{
    if (m_terminate->isRunning())
        return;
    m_terminate->run(
        m_options.terminateBound,
        [](bool completed) {
            if (!completed)
                qCWarning(lcApp, "Quitting before every terminate step finished");
            QCoreApplication::quit();
        },
        Clock::shared());
}

Application::Options Application::parseArguments(const QStringList &arguments)
{
    Options options;
    const QStringList rest = arguments.mid(1);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString &argument = rest.at(i);
        if (argument == QLatin1String("--report-first-frame"))
            options.reportFirstFrame = true;
        else if (argument == QLatin1String("--preview") && i + 1 < rest.size())
            options.preview = rest.at(++i);
        else if (argument.startsWith(QLatin1String("--preview=")))
            options.preview = argument.mid(10);
        else if (!argument.startsWith(QLatin1String("--")))
            options.openArguments.append(argument);
    }
    return options;
}

namespace {

// Every event goes through the crash reporter's guard: an exception that
// escapes a handler is reported instead of ending the application.
class GuardedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        return CrashReporter::guardEvent([&] { return QApplication::notify(receiver, event); });
    }
};

} // namespace

int run(int argc, char **argv, const DeveloperHooks *developer)
{
    Log::installMessageHandler();
    QApplication::setApplicationName(QStringLiteral("Parleyhound"));
    QApplication::setApplicationVersion(QStringLiteral(PH_APP_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Parleyhound"));
    QApplication::setDesktopFileName(QStringLiteral("parleyhound"));
    GuardedApplication qtApp(argc, argv);

    Application::Options options = Application::parseArguments(qtApp.arguments());
    if (developer && developer->runPreview && !options.preview.isEmpty())
        return developer->runPreview(options.preview);
    options.instanceSocket = SingleInstance::defaultSocketPath();
    options.developer = developer;
    // A harness launch runs beside the user's copy under its own session
    // (its own keyring service and settings file): it never restores, uses
    // or signs out the user's sign-in.
    std::unique_ptr<AuthManager> harnessSession;
    if (developer && developer->isHarnessLaunch && developer->isHarnessLaunch()) {
        options.harnessLaunch = true;
        harnessSession = developer->makeHarnessSession();
    }
    Application application(options, harnessSession.get());
    if (!application.launch())
        return application.exitStatus();
    if (!application.start()) {
        qCCritical(lcApp, "The main window could not be created");
        return 1;
    }
    return qtApp.exec();
}

} // namespace ph::app
