/*
 * Runs the live coach's windows around one call at a time, turning detected meetings, user actions
 * and session events into changes of the widget, call and calendar models it owns. startMonitoring
 * brings in the network client and starts following the meeting queue; until then no call can
 * start. The ways to start a call meet in startListening, and a running call ends through stopCall
 * and finishStop. m_stopRequested and m_callGeneration tell late callbacks whether their call is
 * still the current one, so stopCall changes both before it asks the session to stop.
 */
#include "livecoachwindows/WindowManager.h"

#include "addcontext/AddContextViewModel.h"

#include "capture/AudioCaptureService.h"
#include "capture/PermissionService.h"
#include "core/AppConfig.h"
#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "integrations/CalendarViewModel.h"
#include "listen/ListenOrchestrator.h"
#include "livecall/CanvasStore.h"
#include "livecall/LiveCallState.h"
#include "livecall/PreCallState.h"
#include "livecoachwindows/Recorder.h"
#include "meetings/BrowserMeetings.h"
#include "meetings/MeetingDetectorService.h"
#include "meetings/MeetingQueueManager.h"
#include "meetings/MicMonitorService.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"
#include "platform/x11/WindowList.h"
#include "records/CallBrief.h"
#include "records/CallPrepEndpoints.h"
#include "records/CallSummary.h"
#include "records/LiveCallEndpoints.h"
#include "shell/AppEvents.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

Q_LOGGING_CATEGORY(lcWindowManager, "com.Tarnwick.Mirel.livecoachwindows.WindowManager", QtInfoMsg)

namespace ph::livecoachwindows {

namespace {

using Mode = WidgetViewModel::WidgetMode;
using Readiness = WidgetViewModel::WidgetReadiness;
using Pill = WidgetViewModel::RightPillState;
using Kind = livecoach::LiveCoachCloseCode::Kind;

// Shown for a failed start unless the backend sent a text about the call record, see
// handleListenFailure.
const QString kStartFailed = QStringLiteral("Couldn't start the call. Please try again.");
const QString kRecorderRunning = QStringLiteral("Stop the meeting recording first - they can't run together.");
// Takes the place of the close code's own sentence when a prepared meeting's call is closed as
// FeatureFlagDisabled (4423).
const QString kStillPreparing = QStringLiteral("Still preparing - please wait.");
// 4401: nothing reconnects a live-coach session, so the call ends and the
// user starts it again (signing in again if the session cannot be renewed).
const QString kSessionExpired = QStringLiteral("Session expired. Please start the call again.");

// The key under which fetchPrediction is asked about a detected app. The switch has no default, so
// a compiler that checks enum switches can point out a new meeting type; Unknown leaves the switch
// and gets the last return.
QString meetingKey(meetings::MeetingType type)
{
    switch (type) {
    case meetings::MeetingType::Zoom: return QStringLiteral("zoom");
    case meetings::MeetingType::GoogleMeet: return QStringLiteral("google_meet");
    case meetings::MeetingType::Teams: return QStringLiteral("teams");
    case meetings::MeetingType::Webex: return QStringLiteral("webex");
    case meetings::MeetingType::GoToMeeting: return QStringLiteral("gotomeeting");
    case meetings::MeetingType::Unknown: break;
    }
    return QStringLiteral("unknown");
}

} // namespace

// Clock, defaults and audio server come from the options when given and are the shared ones
// otherwise. The initialisers read m_options because the parameter has been moved from, so
// m_options has to be declared ahead of m_clock and m_defaults: members are initialised in the
// order of their declaration. The meeting detector, the listen session and the widget's panel are
// not made here but when first needed.
WindowManager::WindowManager(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::shared())
    , m_defaults(m_options.defaults ? *m_options.defaults : platform::UserDefaults::standard())
{
    platform::audio::AudioServer &server
        = m_options.audioServer ? *m_options.audioServer : platform::audio::AudioServer::shared();
    m_micMonitor = std::make_unique<meetings::MicMonitorService>(server);
    m_meetingQueue = std::make_unique<meetings::MeetingQueueManager>(&m_clock);
    m_widget = std::make_unique<WidgetViewModel>(&m_clock);
    m_liveCallState = std::make_unique<livecall::LiveCallState>(&m_clock);
    m_preCallState = std::make_unique<livecall::PreCallState>();
    m_addContext = std::make_unique<addcontext::AddContextViewModel>(
        addcontext::AddContextDependencies {&m_clock, &server, &m_defaults});
    // The add-context panel works on the same pre-call state that startListening hands to the
    // session, so what is entered there reaches the call.
    m_addContext->setPreCallState(m_preCallState.get());
    m_permissions = std::make_unique<capture::PermissionService>(server, m_defaults);
    m_permissions->refresh();
    m_calendar = std::make_unique<CalendarViewModel>(&m_clock);
    m_recorder = std::make_unique<RecorderStatus>();
    // The matched event and the preparing and stalled flags are worked out from the widget's
    // prediction and the calendar's events together. A change on either side therefore raises the
    // same meetingViewChanged.
    for (const auto signal : {&WidgetViewModel::predictedMeetingChanged, &WidgetViewModel::detectedMeetingAppChanged})
        connect(m_widget.get(), signal, this, &WindowManager::meetingViewChanged);
    for (const auto signal : {&CalendarViewModel::eventsChanged, &CalendarViewModel::preparingMeetingIdsChanged,
                              &CalendarViewModel::stalledMeetingIdsChanged})
        connect(m_calendar.get(), signal, this, &WindowManager::meetingViewChanged);
    // The home panel's start of a prepared meeting.
    connect(m_calendar.get(), &CalendarViewModel::startCallRequested, this,
            [this](qint64 callId, const QString &title) { startCallForPreparedMeeting(callId, title, std::nullopt); });

    // These two live as long as the window manager: signing out and in again
    // must not leave recorder and permission changes unheard.
    connect(m_recorder.get(), &RecorderStatus::isWidgetOnChanged, this, [this](bool on) {
        // Only turning on is acted upon; when the recorder's widget goes off, this one stays as it
        // is.
        if (!on)
            return;
        if (!m_widgetPanel)
            buildWidgetPanel();
        // The recorder turned it on, not the user: shown without being
        // raised or taking the focus (it is kept above by its flags).
        m_widgetPanel->show();
        // The flag changes after the panel is shown, and the signal goes out only if the widget
        // was hidden before.
        if (!m_isWidgetVisible) {
            m_isWidgetVisible = true;
            emit isWidgetVisibleChanged(true);
        }
    });
    connect(m_permissions.get(), &capture::PermissionService::hasAudioCapturePermissionChanged, this, [this] {
        // Before monitoring starts there is no onboarding answer to work with; startMonitoring
        // supplies the first one, which is then kept in m_lastOnboardingComplete.
        if (m_isMonitoring)
            updateWidgetReadiness(m_lastOnboardingComplete, true);
    });
}

WindowManager::~WindowManager()
{
    // The destructor's body runs before the members are destroyed, so the panels go while the
    // models are still there. Deleting a null pointer does nothing, so a panel that was never
    // built needs no check.
    delete m_widgetPanel.data();
    delete m_canvasPanel.data();
}

// Builds the detector on first use and connects its state to meetingTypeChanged once. Code that
// only wants to read or reset a detector tests m_detector instead, so that asking does not create
// one.
meetings::MeetingDetectorService &WindowManager::meetingDetector()
{
    if (!m_detector) {
        platform::audio::AudioServer &server
            = m_options.audioServer ? *m_options.audioServer : platform::audio::AudioServer::shared();
        // The browser source is moved out of the options, which works because the detector is
        // built only once. Without a given source, meetings in browsers are looked for through
        // window titles.
        std::unique_ptr<meetings::BrowserMeetingSource> browsers = std::move(m_options.browsers);
        if (!browsers)
            browsers = std::make_unique<meetings::WindowTitleMeetingSource>(platform::x11::WindowList::create());
        m_detector
            = std::make_unique<meetings::MeetingDetectorService>(*m_micMonitor, server, std::move(browsers), &m_clock);
        connect(m_detector.get(), &meetings::MeetingDetectorService::meetingStateChanged, this,
                &WindowManager::meetingTypeChanged);
    }
    return *m_detector;
}

QString WindowManager::meetingType() const
{
    // Without a detector, or with one that sees no meeting, the answer is the raw value of
    // Unknown.
    const auto type = m_detector ? m_detector->meetingState().meetingType : std::nullopt;
    return meetings::MeetingTypes::rawValue(type.value_or(meetings::MeetingType::Unknown));
}

QVariant WindowManager::meetingStateValue() const
{
    // An invalid QVariant stands for "no detector yet"; QML reads it as undefined.
    return m_detector ? QVariant::fromValue(m_detector->meetingState()) : QVariant();
}

QVariant WindowManager::predictedMeetingValue() const
{
    const auto &meeting = m_widget->predictedMeeting();
    return meeting ? QVariant::fromValue(*meeting) : QVariant();
}

QVariant WindowManager::detectedMeetingTypeValue() const
{
    const auto &app = m_widget->detectedMeetingApp();
    // Unlike the optional values around it, this is a valid variant even without a detected app:
    // it then holds Unknown.
    return QVariant::fromValue(app ? app->meetingType : meetings::MeetingType::Unknown);
}

QVariant WindowManager::matchedEventValue() const
{
    // Takes two steps, the widget's prediction and then its event in the calendar, and is invalid
    // when either is missing.
    const auto &meeting = m_widget->predictedMeeting();
    const auto event = meeting ? matchCalendarEvent(*meeting) : std::nullopt;
    return event ? QVariant::fromValue(*event) : QVariant();
}

bool WindowManager::isPreparingOptimistically() const
{
    return isPredictedEventIn(m_calendar->preparingMeetingIds());
}

bool WindowManager::isPrepStalled() const
{
    return isPredictedEventIn(m_calendar->stalledMeetingIds());
}

// False without a prediction or when the prediction carries no event id. With the id "a1" and the
// set {"a1", "b2"} it is true.
bool WindowManager::isPredictedEventIn(const QSet<QString> &eventIds) const
{
    const auto &meeting = m_widget->predictedMeeting();
    return meeting && meeting->eventId && eventIds.contains(*meeting->eventId);
}

bool WindowManager::isMeetingDismissArmed() const
{
    return m_meetingDismissTimer && m_meetingDismissTimer->isActive();
}

// Monitoring and readiness ---------------------------------------------------

void WindowManager::startMonitoring(const NetworkClient &client, bool onboardingComplete)
{
    // A second call while monitoring runs changes nothing, and that includes the client and the
    // onboarding answer. Later changes of readiness go through updateWidgetReadiness.
    if (m_isMonitoring)
        return;
    m_isMonitoring = true;
    m_networkClient = client;
    m_widget->setNetworkClient(client);
    m_calendar->setNetworkClient(client);
    m_addContext->setNetworkClient(client);
    // Passing false leaves the widget's checking state alone; a later call with finishedChecking
    // true clears it.
    updateWidgetReadiness(onboardingComplete, false);
    // Calls whose end or summary an earlier run could not deliver are asked
    // again now, not only at the next call.
    ensureListenSession();
    m_listen->resumeUnfinished(client);
    // The monitor may already be running, and then it is not started a second time.
    if (!m_micMonitor->isMonitoring()) {
        qCInfo(lcWindowManager) << "[MicMonitor] Starting mic monitoring";
        m_micMonitor->start();
    }
    meetingDetector().start();
    m_meetingQueue->observe(meetingDetector());
    observeMeetingQueue();
    // Connections that are to last only while monitoring runs are collected, so that
    // stopMonitoring can undo them and a later start does not have each handler run twice.
    m_monitoringConnections << connect(m_widget.get(), &WidgetViewModel::isMeetingPanelOpenChanged, this,
                                       &WindowManager::handleMeetingPanelOpen);
    m_monitoringConnections << connect(m_widget.get(), &WidgetViewModel::isPanelOpenChanged, this,
                                       &WindowManager::handlePanelOpenChange);
    showWidget();
}

void WindowManager::stopMonitoring()
{
    if (!m_isMonitoring)
        return;
    m_isMonitoring = false;
    m_micMonitor->stop();
    meetingDetector().stop();
    m_meetingQueue->reset();
    m_meetingDismissTimer.reset();
    hideWidget();
    // Disconnected before the widget is reset, so that changes made by the reset reach neither
    // handleMeetingPanelOpen nor handlePanelOpenChange.
    for (const QMetaObject::Connection &connection : std::as_const(m_monitoringConnections))
        disconnect(connection);
    m_monitoringConnections.clear();
    m_widget->reset();
}

// Works out the one thing that keeps the widget from being ready. The checks run in a fixed order
// and the first that fails wins: with neither onboarding nor the microphone settled the result is
// OnboardingRequired, and with only system audio missing it is AudioCaptureRequired.
// startListening refuses a call for anything but Ready.
void WindowManager::updateWidgetReadiness(bool onboardingComplete, bool finishedChecking)
{
    // Stored before the refresh, because a change of the audio permission signalled by it would
    // come back into this method through the constructor's connection, which passes this value on.
    m_lastOnboardingComplete = onboardingComplete;
    m_permissions->refresh();
    const Readiness previous = m_widget->readiness();
    Readiness readiness = Readiness::Ready;
    if (!onboardingComplete)
        readiness = Readiness::OnboardingRequired;
    else if (!m_permissions->hasMicPermission())
        readiness = Readiness::MicPermissionRequired;
    else if (!m_permissions->hasAudioCapturePermission())
        readiness = Readiness::AudioCaptureRequired;
    m_widget->setReadiness(readiness);
    if (finishedChecking)
        m_widget->setCheckingPermissions(false);
    // On Linux "asking" for the microphone means opening it: the widget does
    // that only when the user chooses its readiness pill (or onboarding's
    // permission step), never by itself on a change of readiness.
    Q_UNUSED(previous)
}

void WindowManager::promptMicPermissionIfNeeded(bool onboardingComplete)
{
    // On Linux the microphone is "asked for" by opening it once; only when no
    // answer was ever recorded.
    if (m_defaults.contains(QString::fromLatin1(capture::PermissionService::kMicGrantedKey)))
        return;
    QPointer<WindowManager> self(this);
    // The grant is not looked at: updateWidgetReadiness refreshes the permissions and reads the
    // outcome from there. The answer may come after the window manager is gone, hence the guarded
    // pointer.
    m_permissions->requestMicPermission([self, onboardingComplete](const capture::PermissionService::Grant &) {
        if (self)
            self->updateWidgetReadiness(onboardingComplete, true);
    });
}

// Does the one thing that the current readiness calls for: opens the web onboarding, asks for the
// microphone or probes system audio. When ready there is nothing to do.
void WindowManager::openOnboardingPage(bool onboardingComplete)
{
    QPointer<WindowManager> self(this);
    switch (m_widget->readiness()) {
    case Readiness::OnboardingRequired: {
        QUrl url = m_options.webBase.isEmpty() ? AppConfig::backendBaseURL() : m_options.webBase;
        // setPath replaces the whole path of the base address, so a base with the path /api/v1
        // leads to /onboarding and not to /api/v1/onboarding.
        url.setPath(QStringLiteral("/onboarding"));
        if (m_options.openUrl)
            m_options.openUrl(url);
        else
            QDesktopServices::openUrl(url);
        break;
    }
    case Readiness::MicPermissionRequired:
        m_permissions->requestMicPermission([self, onboardingComplete](const capture::PermissionService::Grant &grant) {
            // A refusal changes nothing, so the widget goes on asking for the microphone.
            if (self && grant)
                self->updateWidgetReadiness(onboardingComplete, true);
        });
        break;
    case Readiness::AudioCaptureRequired: probeAudioCapturePermission(onboardingComplete); break;
    case Readiness::Ready: break;
    }
}

void WindowManager::probeAudioCapturePermission(bool onboardingComplete)
{
    QPointer<WindowManager> self(this);
    m_permissions->probeSystemAudio([self, onboardingComplete](const capture::PermissionService::Grant &) {
        if (!self)
            return;
        // The readiness is worked out again half a second after the probe ends, from refreshed
        // permissions and not from the probe's result. The window manager may go away during that
        // wait too, so the second callback is guarded like the first.
        self->m_clock.singleShot(std::chrono::milliseconds(500), self,
                                 [self, onboardingComplete] { self->updateWidgetReadiness(onboardingComplete, true); });
    });
}

void WindowManager::observeMeetingQueue()
{
    m_monitoringConnections << connect(m_meetingQueue.get(), &meetings::MeetingQueueManager::currentAppChanged, this,
                                       &WindowManager::handleQueueApp);
}

// Follows the queue's current meeting app, where no app means that the offer is over. A new app
// shows the widget if it is hidden, sets the pill, asks for a prediction and starts the countdown;
// no app closes the panel and drops the prediction.
void WindowManager::handleQueueApp(const std::optional<meetings::DetectedMeetingApp> &app)
{
    const Mode mode = m_widget->widgetMode();
    qCInfo(lcWindowManager) << "[WindowManager] MeetingQueue currentApp:" << (app ? app->displayName : u"nil"_qs)
                            << ", widgetMode:" << mode;
    if (app && !m_isWidgetVisible) {
        qCInfo(lcWindowManager) << "[WindowManager] Auto-showing widget for new meeting:" << app->displayName;
        showWidget();
    }
    // While a call runs, starts or is being prepared, the widget's meeting belongs to that call,
    // so the queue's change is left out entirely, the clearing for "no app" included.
    if (mode != Mode::Idle || m_widget->isPreparing() || m_starting) {
        qCInfo(lcWindowManager) << "[WindowManager] Skipping pill update — mode is" << mode
                                << ", isPreparing:" << m_widget->isPreparing();
        return;
    }
    m_widget->setDetectedMeetingApp(app);
    if (app) {
        // Without a client there is no prediction, but the app is still offered and the countdown
        // still runs.
        if (const auto &client = m_widget->networkClient())
            m_widget->fetchPrediction(meetingKey(app->meetingType), *client);
        startMeetingDismissTimer();
    } else {
        m_widget->setMeetingPanelOpen(false);
        m_widget->setPredictedMeeting(std::nullopt);
        if (m_meetingDismissTimer)
            m_meetingDismissTimer->stop();
    }
}

// Closes the meeting panel once kMeetingDismiss has passed. Each call replaces the timer, so a new
// meeting gets the full time rather than what was left of the last one's. During preparation no
// countdown is started.
void WindowManager::startMeetingDismissTimer()
{
    if (m_widget->isPreparing())
        return;
    m_meetingDismissTimer = m_clock.createTimer();
    m_meetingDismissTimer->setSingleShot(true);
    connect(m_meetingDismissTimer.get(), &Timer::timeout, this, [this] { m_widget->setMeetingPanelOpen(false); });
    m_meetingDismissTimer->start(kMeetingDismiss);
}

// Holds the queue still while the user looks at an offered meeting, so that another app does not
// replace it under their eyes. Closing the panel lets the queue go on and stops the countdown,
// except during preparation, when the queue stays paused until finishStop or a later close resumes
// it.
void WindowManager::handleMeetingPanelOpen(bool open)
{
    if (open) {
        if (!m_meetingQueue->isPaused()) {
            m_meetingQueue->pause();
            qCInfo(lcWindowManager) << "[MeetingQueue] Paused — meeting panel open";
        }
    } else if (!m_widget->isPreparing()) {
        m_meetingQueue->resume();
        if (m_meetingDismissTimer)
            m_meetingDismissTimer->stop();
    }
}

void WindowManager::handlePanelOpenChange(bool open)
{
    // The call state has to know whether the insights are in view; opening the panel also marks
    // those already there as seen.
    m_liveCallState->setPanelOpen(open);
    if (open)
        m_liveCallState->markInsightsSeen();
}

void WindowManager::openWidgetSettings()
{
    shell::AppEvents::instance().post(shell::AppEvents::openMainWindow);
    shell::AppEvents::instance().post(shell::AppEvents::openWidgetSettings);
    emit widgetSettingsRequested();
}

// Starting calls -------------------------------------------------------------

void WindowManager::startListening(StartDone done)
{
    // An empty callback is replaced by one that does nothing, so the exits below can call done
    // without a check.
    if (!done)
        done = [](bool) {
        };
    // Taken and cleared before any refusal. Otherwise a prepared start that is turned away would
    // leave the mark behind, and the next ordinary start would pass for a prepared one.
    const bool prepared = std::exchange(m_preparedStart, false);
    // The checks below use m_listen, so the session has to exist even if the call is then refused.
    ensureListenSession();
    if (m_recorder->isRunning()) {
        showToast(kRecorderRunning, WidgetToast::Kind::Info);
        return done(false);
    }
    // One call at a time: a second start neither restarts the call clock nor
    // reports a success that is not its own.
    if (m_starting || m_listen->isListening() || m_listen->isStarting() || m_listen->isStopping()) {
        qCInfo(lcWindowManager) << "[WindowManager] A call is already starting or running";
        return done(false);
    }
    // Refused without a toast; startCallForPreparedMeeting makes the same two checks beforehand
    // and returns a sentence for each.
    if (m_widget->readiness() != Readiness::Ready || !m_networkClient)
        return done(false);
    // Only a start that goes ahead counts as acting on the offered meeting.
    if (const auto &app = m_widget->detectedMeetingApp()) {
        m_meetingQueue->markInteracted(app->appName);
        qCInfo(lcWindowManager) << "[MeetingQueue] Marked interacted:" << app->appName;
    }
    // An ordinary start drops a mark left from an earlier prepared meeting, because a close with
    // 4423 would otherwise be explained as "Still preparing".
    if (!prepared)
        m_preCallState->setPreparedMeeting(false);
    // What the user just typed into the add-context panel goes with this call.
    m_addContext->flushPendingSaves();
    m_widget->setContextOpen(false);
    // A widget that is already preparing stays in that state and is not also put into
    // initializing.
    if (!m_widget->isPreparing())
        m_widget->setInitializing(true);
    // Set before the session is asked, so that a second start is refused and handleQueueApp leaves
    // the widget alone until the result is in.
    m_starting = true;
    // Still true from the last stop. Left that way, a session that ends by itself would be taken
    // for one the user stopped, and the widget would stay in the call.
    m_stopRequested = false;
    // The number identifies this start. If it is 5 and stopCall raises it to 6 before the result
    // arrives, the callback compares 5 with 6 and reports false without touching the widget.
    const quint64 call = ++m_callGeneration;
    // Connected before the session starts, so that the first guidance of the call already reaches
    // the pill.
    observeGuidanceFlags();
    // Only whether each value was given is logged, not the text itself.
    qCInfo(lcWindowManager, "[WindowManager] Starting a call: context %s, website %s, prospect name %s",
           m_preCallState->preCallContext() ? "given" : "none", m_preCallState->companyWebsite() ? "given" : "none",
           m_preCallState->prospectName() ? "given" : "none");
    QPointer<WindowManager> self(this);
    m_listen->startListening(*m_networkClient, m_options.auth, m_liveCallState.get(), m_preCallState.get(),
                             [self, call, done](const listen::ListenOrchestrator::StartResult &result) {
                                 if (!self)
                                     return done(false);
                                 self->m_starting = false;
                                 if (call != self->m_callGeneration) // stopped while it started
                                     return done(false);
                                 if (!result) {
                                     self->handleListenFailure(result.error());
                                     return done(false);
                                 }
                                 WidgetViewModel &widget = *self->m_widget;
                                 widget.setInitializing(false);
                                 // Cleared before the panel closes, because handleMeetingPanelOpen
                                 // resumes the queue on closing only when nothing is being
                                 // prepared.
                                 widget.setPreparing(false);
                                 widget.setMeetingPanelOpen(false);
                                 widget.setPredictedMeeting(std::nullopt);
                                 widget.startCall();
                                 // finishStop takes this back when the call ends.
                                 self->meetingDetector().setCallActive(true);
                                 self->m_addContext->reset(); // clears the pre-call website and context
                                 done(true);
                             });
}

void WindowManager::handleListenFailure(const listen::ListenStartError &error)
{
    qCWarning(lcWindowManager) << "[WindowManager] Listen failed:" << int(error.kind);
    diagnostics(QStringLiteral("❌ start FAILED — kind %1").arg(int(error.kind)));
    // Brings the widget out of the start that startListening showed: no spinner, panel or
    // prediction is left, and the call's guidance connections are undone. As after a successful
    // start, preparing is cleared before the panel closes so that the queue can go on.
    m_widget->setInitializing(false);
    m_widget->setPreparing(false);
    m_widget->setMeetingPanelOpen(false);
    m_widget->setPredictedMeeting(std::nullopt);
    m_preCallState->setPreparedMeeting(false);
    for (const QMetaObject::Connection &connection : std::as_const(m_callConnections))
        disconnect(connection);
    m_callConnections.clear();
    // Only an error about the call record brings a text for the user. Another kind, or a call
    // record error with an empty message, shows kStartFailed.
    const bool backendError = error.kind == listen::ListenStartError::Kind::CallRecord;
    showToast(backendError && !error.message.isEmpty() ? error.message : kStartFailed, WidgetToast::Kind::Error);
}

// Creates the session once and keeps it for later calls, so wireSession's connections are made
// once as well. The options may supply a session of their own.
void WindowManager::ensureListenSession()
{
    if (m_listen)
        return;
    m_listen
        = m_options.makeListenSession ? m_options.makeListenSession() : std::make_unique<listen::ListenOrchestrator>();
    wireSession();
}

// Connects the session's events for its whole life and not for one call, which is why these
// connections are not kept in m_callConnections.
void WindowManager::wireSession()
{
    listen::ListenOrchestrator *session = m_listen.get();
    QPointer<WindowManager> self(this);
    session->audioCaptureService().setOnMicLevel([self](double level) {
        // The capture thread: only hand the level over.
        QMetaObject::invokeMethod(
            self.data(),
            [self, level] {
                if (self)
                    self->m_widget->setMicLevel(level);
            },
            Qt::QueuedConnection);
    });
    connect(session, &listen::ListenOrchestrator::liveCoachClosed, this, &WindowManager::handleLiveCoachFatalClose);
    connect(session, &listen::ListenOrchestrator::callSummaryReady, this,
            [this](const records::CallSummary &summary, const QString &callId) {
                // The live canvas makes way before the summary card is asked for.
                hideCanvasPanelAnimated();
                m_recorder->showRemoteSummaryCard(summary, callId);
            });
    connect(session, &listen::ListenOrchestrator::summaryPreparing, this,
            [this] { m_recorder->beginRemoteProcessing(); });
    connect(session, &listen::ListenOrchestrator::summaryUnavailable, this,
            [this] { m_recorder->finishRemoteProcessing(); });
    // The session ended the call itself (the capture gave up): say why and
    // bring the widget out of the call.
    connect(session, &listen::ListenOrchestrator::captureLost, this,
            [this](const QString &message) { showToast(message, WidgetToast::Kind::Error); });
    // The coach went silent mid-call: said, and said again when it answers.
    connect(session, &listen::ListenOrchestrator::coachStalledChanged, this, [this](bool stalled) {
        if (stalled) {
            showToast(QStringLiteral("The live coach is not answering. Your call goes on; guidance resumes when "
                                     "it answers again."),
                      WidgetToast::Kind::Error);
        } else if (m_listen && m_listen->isListening() && !m_listen->isStopping() && !m_listen->coachConnectionLost()) {
            // A stall that ends because the connection is lost is not an answer:
            // the bar says the connection is lost instead.
            showToast(QStringLiteral("The live coach is answering again."), WidgetToast::Kind::Info);
        }
    });
    connect(session, &listen::ListenOrchestrator::isListeningChanged, this, [this](bool listening) {
        // Catches a session that stopped by itself. stopCall sets m_stopRequested before it stops
        // the session, so the end it causes does not lead back here, and a start that failed is
        // left out because the widget is not in a call.
        if (!listening && !m_stopRequested && m_widget->widgetMode() == Mode::ActiveCall)
            stopCall();
    });
}

// Lets the right pill follow the call's guidance, with an objection ahead of plain guidance: with
// both present it shows NewObjection, once the objection is gone NewGuidance, and with neither
// Listen. Connections from the last call are dropped first, so that no change is handled twice.
void WindowManager::observeGuidanceFlags()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_callConnections))
        disconnect(connection);
    m_callConnections.clear();
    const auto update = [this] {
        if (m_liveCallState->haveLatestObjection())
            m_widget->setRightPillState(Pill::NewObjection);
        else if (m_liveCallState->haveLatestGuidance())
            m_widget->setRightPillState(Pill::NewGuidance);
        else
            m_widget->setRightPillState(Pill::Listen);
    };
    m_callConnections << connect(m_liveCallState.get(), &livecall::LiveCallState::haveLatestObjectionChanged, this,
                                 update);
    m_callConnections << connect(m_liveCallState.get(), &livecall::LiveCallState::haveLatestGuidanceChanged, this,
                                 update);
}

std::optional<QString> WindowManager::startCallForPreparedMeeting(qint64 callId, const std::optional<QString> &title,
                                                                  const std::optional<QString> &callOpener)
{
    // Each state that prevents a call has its own sentence for the user, which is returned rather
    // than shown here. An empty result means that the start was passed on to startListening, whose
    // own outcome is not part of it.
    if (m_widget->readiness() != Readiness::Ready) {
        qCInfo(lcWindowManager) << "[WindowManager] Cannot start prepared call — readiness:" << m_widget->readiness();
        switch (m_widget->readiness()) {
        case Readiness::OnboardingRequired:
            return QStringLiteral("Finish setting up Parleyhound before starting a call.");
        case Readiness::MicPermissionRequired: return QStringLiteral("Allow the microphone to start a call.");
        case Readiness::AudioCaptureRequired: return QStringLiteral("Allow system audio to start a call.");
        case Readiness::Ready: break;
        }
    }
    if (!m_networkClient) {
        qCInfo(lcWindowManager) << "[WindowManager] Cannot start prepared call — no networkClient";
        return QStringLiteral("The live coach isn't connected yet. Try again in a moment.");
    }
    if (!m_isWidgetVisible)
        showWidget();
    // The call's id and the prepared mark have to be in the pre-call state before startListening
    // hands it to the session.
    m_preCallState->setExistingCallId(QString::number(callId));
    m_preCallState->setPreparedMeeting(true);
    qCInfo(lcWindowManager, "[WindowManager] startCallForPreparedMeeting: callId=%lld, title %s", callId,
           title && !title->isEmpty() ? "given" : "none");
    // Tells the very next startListening to keep the prepared mark; it clears this flag as it
    // reads it.
    m_preparedStart = true;
    startListening();
    // Read after startListening, which raises the number. The number from before would make
    // fetchCallOpener drop its answer as belonging to an older call.
    const quint64 call = m_callGeneration;
    // An opener that came with the request is used as it is; only without one is the call's brief
    // fetched.
    if (callOpener && !callOpener->isEmpty())
        m_liveCallState->setActiveCallOpener(callOpener);
    else
        fetchCallOpener(callId, call);
    return std::nullopt;
}

void WindowManager::fetchCallOpener(qint64 callId, quint64 call)
{
    if (!m_networkClient)
        return;
    m_networkClient->request<records::CallBriefResponse>(
        records::CallPrepEndpoints::callBrief(callId), this,
        [this, call](const APIResult<records::CallBriefResponse> &result) {
            // The opener is an extra: if the brief cannot be fetched, the call goes on without one
            // and nothing is shown.
            if (!result)
                return;
            // Only for the call it was fetched for, while that call is current.
            const bool current = call == m_callGeneration && (m_starting || (m_listen && m_listen->isListening()));
            // An opener that was set in the meantime is not replaced by the fetched one.
            if (!current || m_liveCallState->activeCallOpener())
                return;
            const auto &opener = result.value().callOpener;
            // Every level may be missing: the opener record, its list, the list's entries or the
            // text of the first entry. Only a first entry with text is used.
            if (!opener || !opener->opener || opener->opener->isEmpty() || opener->opener->first().isEmpty())
                return;
            m_liveCallState->setActiveCallOpener(opener->opener->first());
        });
}

void WindowManager::startNewCall(const QString &prospectName, const QString &website, const QString &context,
                                 bool withResearch)
{
    if (!m_networkClient) {
        qCInfo(lcWindowManager) << "[WindowManager] Cannot start new call — no networkClient";
        return;
    }
    // The widget is shown before the start, so that its progress or a refusal's toast can be seen.
    // Readiness is left to startListening.
    if (!m_isWidgetVisible)
        showWidget();
    qCInfo(lcWindowManager, "[WindowManager] startNewCall: withResearch=%s, %lld character(s) of context",
           withResearch ? "true" : "false", qint64(context.size()));
    // Pending add-context edits land first, so the form's values win.
    m_addContext->flushPendingSaves();
    m_preCallState->setNewCallForm(website, context, prospectName, withResearch);
    startListening();
}

std::optional<records::CalendarEvent>
WindowManager::matchCalendarEvent(const records::PredictedMeetingData &prediction) const
{
    // The match is by event id alone. A prediction without one matches nothing, even if the
    // calendar holds a meeting with the same title or time.
    if (!prediction.eventId || prediction.eventId->isEmpty())
        return std::nullopt;
    for (const records::CalendarEvent &event : m_calendar->events()) {
        if (event.event_id == *prediction.eventId)
            return event;
    }
    return std::nullopt;
}

void WindowManager::prepareMeeting()
{
    // The countdown is dropped, as it would otherwise close the panel while the meeting is being
    // prepared.
    m_meetingDismissTimer.reset();
    if (const auto &prediction = m_widget->predictedMeeting()) {
        if (const auto event = matchCalendarEvent(*prediction)) {
            // Only the preparation begins here; the call itself is started later, through
            // startMatchedMeetingCall or the calendar's startCallRequested.
            m_calendar->prepareNow(*event, false);
            return;
        }
    }
    qCInfo(lcWindowManager) << "[WindowManager] prepareMeeting: no calendar match — falling back to legacy Start Call "
                               "(no prep)";
    startListening();
}

// Asks for the preparation again, with true where prepareMeeting passes false. Without a matching
// event nothing happens, and no call is started in its place.
void WindowManager::retryMeetingPrep()
{
    const auto &prediction = m_widget->predictedMeeting();
    if (!prediction)
        return;
    if (const auto event = matchCalendarEvent(*prediction))
        m_calendar->prepareNow(*event, true);
}

// Starts the call of the offered meeting, as a prepared one only if its event carries a call whose
// preparation is complete. A meeting that is unmatched or still in preparation starts as an
// ordinary call, and without a prediction nothing starts.
void WindowManager::startMatchedMeetingCall()
{
    const auto &prediction = m_widget->predictedMeeting();
    if (!prediction)
        return;
    if (const auto event = matchCalendarEvent(*prediction)) {
        const auto &envelope = event->parley_hound_call;
        if (envelope && envelope->status() == records::CallPreparationStatus::PreparationComplete) {
            startCallForPreparedMeeting(envelope->callId, event->displayTitle(), std::nullopt);
            return;
        }
    }
    startListening();
}

void WindowManager::showToast(const QString &message, WidgetToast::Kind kind, std::chrono::milliseconds duration)
{
    m_widget->showToast(message, kind, duration);
}

// During and after the call --------------------------------------------------

void WindowManager::handleLiveCoachFatalClose(const livecoach::LiveCoachCloseCode &code, const QString &reason)
{
    const bool listening = m_listen && m_listen->isListening();
    // Both are asked because a stop may come from this class or be under way in the session
    // already. Either way the call must not be ended a second time.
    const bool stopAsked = m_stopRequested || (m_listen && m_listen->isStopping());
    const QString state = listening ? QStringLiteral("true") : QStringLiteral("false");
    Q_UNUSED(reason) // the service's text stays out of the logs
    if (code.kind() == Kind::Normal) {
        if (stopAsked || !listening) {
            diagnostics(QStringLiteral("🚪 close 1000 after a stop (isListening=%1)").arg(state));
            return;
        }
        // The service ended a call nobody asked to stop: end it here too,
        // quietly, rather than leave a call without a session.
        diagnostics(QStringLiteral("🚪 close 1000 without a stop: ending the call (isListening=%1)").arg(state));
        stopCall();
        return;
    }
    diagnostics(
        QStringLiteral("🚪 fatal-close handler tearing down: code=%1 isListening=%2").arg(code.code()).arg(state));
    // The first match decides the toast. 4423 during a prepared meeting says that it is still
    // preparing, and 4401 gets its own text because the code's sentence speaks of reconnecting.
    // Other codes show their own sentence.
    if (code.kind() == Kind::FeatureFlagDisabled && m_preCallState->isPreparedMeeting())
        showToast(kStillPreparing, WidgetToast::Kind::Error);
    else if (code.kind() == Kind::InvalidToken)
        showToast(kSessionExpired, WidgetToast::Kind::Error);
    else if (const auto message = code.userMessage())
        showToast(*message, WidgetToast::Kind::Error);
    if (listening && !stopAsked)
        stopCall();
}

// Ends a call that runs or is still starting, and can be called when there is none: the clean-up
// then runs at once. done is called after the clean-up, so a caller that quits the application can
// wait for it.
void WindowManager::stopCall(std::function<void()> done)
{
    m_stopRequested = true;
    // Makes the result of a start that is still under way count as outdated, see startListening.
    ++m_callGeneration;
    // A legacy session's socket brings no summary: the call's own is read
    // from the backend once the call has ended, for the same summary card.
    std::optional<QString> summaryOf;
    // The id is copied before the stop, since the session's call may no longer be there once it
    // has ended.
    if (m_listen && !m_listen->isLiveCoachMode() && m_listen->isListening() && m_listen->callSession())
        summaryOf = m_listen->callSession()->callId;
    QPointer<WindowManager> self(this);
    const auto finish = [self, done, summaryOf] {
        if (self) {
            self->finishStop();
            if (summaryOf)
                self->fetchCallSummary(*summaryOf);
        }
        // Outside the check on purpose: the caller gets its answer even if the window manager was
        // destroyed in the meantime.
        if (done)
            done();
    };
    if (m_listen && (m_listen->isListening() || m_listen->isStarting()))
        m_listen->stopListening(finish);
    else
        finish();
}

void WindowManager::fetchCallSummary(const QString &callId)
{
    if (!m_networkClient || callId.isEmpty())
        return;
    // Every beginning gets its end below, the summary card on success and a plain finish on
    // failure, so the recorder is not left processing.
    m_recorder->beginRemoteProcessing();
    QPointer<RecorderStatus> recorder(m_recorder.get());
    m_networkClient->request<records::CallSummary>(records::LiveCallEndpoints::callLiveSummary(callId), this,
                                                   [recorder, callId](const APIResult<records::CallSummary> &result) {
                                                       if (!recorder)
                                                           return;
                                                       if (result)
                                                           recorder->showRemoteSummaryCard(result.value(), callId);
                                                       else
                                                           recorder->finishRemoteProcessing();
                                                   });
}

// Puts the widget, detector, pre-call state and queue back to where the next meeting can be
// offered. It runs for stops with and without a call, so each step has to be harmless when there
// is nothing to undo.
void WindowManager::finishStop()
{
    m_starting = false;
    for (const QMetaObject::Connection &connection : std::as_const(m_callConnections))
        disconnect(connection);
    m_callConnections.clear();
    // Tested rather than fetched through meetingDetector(), which would build a detector only to
    // tell it that no call runs.
    if (m_detector)
        m_detector->setCallActive(false);
    m_widget->endCall();
    m_widget->setInitializing(false);
    m_widget->setPreparing(false);
    hideCanvasPanelAnimated();
    m_widget->setDetectedMeetingApp(std::nullopt);
    m_widget->setMeetingPanelOpen(false);
    m_widget->setPredictedMeeting(std::nullopt);
    m_preCallState->setPreparedMeeting(false);
    if (m_meetingDismissTimer)
        m_meetingDismissTimer->stop();
    // Resumed explicitly, because handleMeetingPanelOpen does so only when a panel that was open
    // closes while monitoring is connected.
    m_meetingQueue->resume();
}

void WindowManager::resetAfterCall()
{
    m_widget->setPanelOpen(false);
    m_widget->setContextOpen(false);
    // The quick tip and the opener belong to the call that ends, and finishStop does not clear
    // them.
    m_liveCallState->setActiveQuickTip(std::nullopt);
    m_liveCallState->setActiveCallOpener(std::nullopt);
    m_widget->setPreparing(false);
    m_widget->setInitializing(false);
    m_widget->setMeetingPanelOpen(false);
    m_widget->setPredictedMeeting(std::nullopt);
    m_meetingDismissTimer.reset();
    if (m_detector)
        m_detector->setCallActive(false);
    stopCall();
    // stopCall may finish later, when the session has stopped. The widget is therefore taken out
    // of the call and hidden right away, and finishStop then sets the same state again.
    m_widget->endCall();
    hideWidget();
}

void WindowManager::togglePause()
{
    if (m_listen)
        m_listen->setPaused();
    m_widget->setPaused(!m_widget->isPaused());
}

void WindowManager::toggleInsightPanel()
{
    // While monitoring runs, the change comes back through handlePanelOpenChange, which marks the
    // insights as seen on opening.
    m_widget->setPanelOpen(!m_widget->isPanelOpen());
}

void WindowManager::diagnostics(const QString &message) const
{
    orvoDiagnosticsLog(QStringLiteral("livecoach-ws"), message);
}

} // namespace ph::livecoachwindows

#include "moc_WindowManager.cpp"
