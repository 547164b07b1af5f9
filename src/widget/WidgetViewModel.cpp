/*
 * Holds the widget's state, runs the timers behind a call and takes in meeting predictions. The
 * setters here store and signal only a value that differs, so views and WidgetPanelStack can react
 * without endless rounds. A call goes from prepare() through a delayed startCall() to endCall(),
 * or begins at startCall() directly; reset() clears up from any point. Both timers are stopped by
 * destroying them, so a null pointer means that nothing is running. A prediction is checked
 * against a generation counter and the current state before it counts.
 */
#include "widget/WidgetViewModel.h"

#include "core/Clock.h"
#include "records/CallPrepEndpoints.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWidget, "com.Tarnwick.Mirel.widget.WidgetViewModel", QtInfoMsg)

namespace ph::widget {

namespace {
// The member is stored before the signal goes out, so a handler that reads the model sees the new
// value.
template<typename T, typename Signal> void assign(WidgetViewModel *model, T &member, const T &value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(model->*signal)();
}
} // namespace

// The clock is kept by reference and not owned, so one passed in must outlive the model.
WidgetViewModel::WidgetViewModel(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
{ }

// Defaulted here because the header only forward-declares Timer, and unique_ptr needs the full
// type to delete it.
WidgetViewModel::~WidgetViewModel() = default;

QString WidgetViewModel::predictedMeetingTitle() const
{
    if (!m_predictedMeeting)
        return {};
    // meetingTitle wins whenever it is set, even to an empty text; title is only the fallback.
    return m_predictedMeeting->meetingTitle.value_or(m_predictedMeeting->title);
}

QString WidgetViewModel::detectedMeetingAppName() const
{
    return m_detectedMeetingApp ? m_detectedMeetingApp->displayName : QString();
}

QString WidgetViewModel::toastId() const
{
    return m_currentToast ? m_currentToast->id.toString(QUuid::WithoutBraces) : QString();
}

QString WidgetViewModel::toastMessage() const
{
    return m_currentToast ? m_currentToast->message : QString();
}

bool WidgetViewModel::toastIsError() const
{
    return m_currentToast && m_currentToast->kind == WidgetToast::Kind::Error;
}

bool WidgetViewModel::isCallClockRunning() const
{
    return m_callTimer && m_callTimer->isActive();
}

bool WidgetViewModel::isPrepareScheduled() const
{
    return m_prepareTimer && m_prepareTimer->isActive();
}

void WidgetViewModel::setWidgetMode(WidgetMode mode)
{
    assign(this, m_widgetMode, mode, &WidgetViewModel::widgetModeChanged);
}

void WidgetViewModel::setMicLevel(double level)
{
    assign(this, m_micLevel, level, &WidgetViewModel::micLevelChanged);
}

void WidgetViewModel::setPaused(bool paused)
{
    assign(this, m_isPaused, paused, &WidgetViewModel::isPausedChanged);
}

void WidgetViewModel::setInitializing(bool initializing)
{
    assign(this, m_isInitializing, initializing, &WidgetViewModel::isInitializingChanged);
}

// Written out instead of using assign() because this signal carries the new value.
void WidgetViewModel::setPanelOpen(bool open)
{
    if (m_isPanelOpen == open)
        return;
    m_isPanelOpen = open;
    emit isPanelOpenChanged(open);
}

void WidgetViewModel::setContextOpen(bool open)
{
    assign(this, m_isContextOpen, open, &WidgetViewModel::isContextOpenChanged);
}

void WidgetViewModel::setPredictedMeeting(const std::optional<records::PredictedMeetingData> &meeting)
{
    assign(this, m_predictedMeeting, meeting, &WidgetViewModel::predictedMeetingChanged);
}

void WidgetViewModel::setPreparing(bool preparing)
{
    assign(this, m_isPreparing, preparing, &WidgetViewModel::isPreparingChanged);
}

void WidgetViewModel::setRightPillState(RightPillState state)
{
    assign(this, m_rightPillState, state, &WidgetViewModel::rightPillStateChanged);
}

void WidgetViewModel::setDetectedMeetingApp(const std::optional<meetings::DetectedMeetingApp> &app)
{
    assign(this, m_detectedMeetingApp, app, &WidgetViewModel::detectedMeetingAppChanged);
}

void WidgetViewModel::setMeetingPanelOpen(bool open)
{
    if (m_isMeetingPanelOpen == open)
        return;
    m_isMeetingPanelOpen = open;
    emit isMeetingPanelOpenChanged(open);
}

void WidgetViewModel::setCurrentToast(const std::optional<WidgetToast> &toast)
{
    assign(this, m_currentToast, toast, &WidgetViewModel::currentToastChanged);
}

void WidgetViewModel::showToast(const QString &message, WidgetToast::Kind kind, std::chrono::milliseconds duration)
{
    WidgetToast toast;
    toast.message = message;
    toast.kind = kind;
    setCurrentToast(toast);
    // Earlier expiries are not cancelled but told apart by id. If a 5 s toast is replaced after 2
    // s by another 5 s toast, the first expiry at 5 s finds a different id and does nothing; the
    // second at 7 s clears the toast.
    const QUuid id = toast.id;
    m_clock.singleShot(duration, this, [this, id] {
        if (m_currentToast && m_currentToast->id == id)
            setCurrentToast(std::nullopt);
    });
}

void WidgetViewModel::setReadiness(WidgetReadiness readiness)
{
    assign(this, m_readiness, readiness, &WidgetViewModel::readinessChanged);
}

void WidgetViewModel::setCheckingPermissions(bool checking)
{
    assign(this, m_isCheckingPermissions, checking, &WidgetViewModel::isCheckingPermissionsChanged);
}

void WidgetViewModel::fetchPrediction(const QString &meetingKey, const NetworkClient &client)
{
    // Taken when the request goes out and compared when the answer comes: a further request or a
    // reset() raises the counter and so outdates this one.
    const quint64 generation = ++m_predictionGeneration;
    const QString appName = m_detectedMeetingApp ? m_detectedMeetingApp->appName : QString();
    client.request<records::PredictMeetingResponse>(
        records::CallPrepEndpoints::predictMeeting({meetingKey}), this,
        [this, generation, appName](const APIResult<records::PredictMeetingResponse> &result) {
            if (!result) {
                qCInfo(lcWidget) << "[Widget] Prediction failed:" << result.error().description();
                return;
            }
            const auto &meeting = result.value().predictedMeeting;
            qCInfo(lcWidget, "[Widget] Prediction received: %s, %d attendee(s)", meeting ? "a meeting" : "none",
                   meeting && meeting->attendees ? int(meeting->attendees->size()) : 0);
            // Only appName is compared, so other details of the app may change meanwhile; a
            // request made with no app detected fails here unless an app with an empty name is on
            // offer.
            const bool stillOffered = m_detectedMeetingApp && m_detectedMeetingApp->appName == appName;
            // Any mode but Idle drops the answer, MeetingDetected and Preparing included.
            // m_isInitializing is tested as well because it is set apart from the mode, which may
            // still be Idle.
            if (generation != m_predictionGeneration || !stillOffered || m_widgetMode != WidgetMode::Idle
                || m_isInitializing) {
                qCInfo(lcWidget) << "[Widget] Prediction dropped: superseded, its app gone, or a call under way";
                return;
            }
            // An answer without a meeting clears the earlier prediction but does not close an open
            // panel.
            setPredictedMeeting(meeting);
            if (meeting)
                setMeetingPanelOpen(true);
        });
}

void WidgetViewModel::prepare()
{
    setWidgetMode(WidgetMode::Preparing);
    setPreparing(true);
    // A second prepare() destroys the pending timer here, and the full delay begins again.
    m_prepareTimer = m_clock.createTimer();
    m_prepareTimer->setSingleShot(true);
    connect(m_prepareTimer.get(), &Timer::timeout, this, [this] {
        m_prepareTimer.reset();
        startCall();
    });
    m_prepareTimer->start(kPrepareDelay);
}

void WidgetViewModel::startCall()
{
    // Needed when the call is started directly while preparing: after 5 s, say, the old timer
    // would fire 15 s into the call, run startCall() again and set the clock back to 0.
    cancelPrepare();
    setWidgetMode(WidgetMode::ActiveCall);
    setPreparing(false);
    setRightPillState(RightPillState::Done);
    assign(this, m_elapsedSeconds, 0, &WidgetViewModel::elapsedSecondsChanged);
    // Replacing any earlier timer keeps two of them from counting at once. The clock counts ticks
    // and goes on while the call is paused, as setPaused() does not touch it.
    m_callTimer = m_clock.createTimer();
    connect(m_callTimer.get(), &Timer::timeout, this,
            [this] { assign(this, m_elapsedSeconds, m_elapsedSeconds + 1, &WidgetViewModel::elapsedSecondsChanged); });
    m_callTimer->start(std::chrono::seconds(1));
}

void WidgetViewModel::endCall()
{
    stopCallClock();
    cancelPrepare();
    setWidgetMode(WidgetMode::Idle);
    assign(this, m_elapsedSeconds, 0, &WidgetViewModel::elapsedSecondsChanged);
    setPaused(false);
    setPanelOpen(false);
    setPredictedMeeting(std::nullopt);
    setRightPillState(RightPillState::Listen);
}

void WidgetViewModel::reset()
{
    stopCallClock();
    cancelPrepare();
    ++m_predictionGeneration; // an answer on its way no longer counts
    setDetectedMeetingApp(std::nullopt);
    setMeetingPanelOpen(false);
    setPredictedMeeting(std::nullopt);
    setPreparing(false);
    setInitializing(false);
    setPanelOpen(false);
    // With a started WidgetPanelStack following this model, closing the panel also saves pending
    // context edits and stops the microphone.
    setContextOpen(false);
    setPaused(false);
    setRightPillState(RightPillState::Listen);
    // Comes last so that handlers of the mode change find the flags above already cleared.
    // Readiness, the permission check flag and the toast are left as they are.
    setWidgetMode(WidgetMode::Idle);
}

void WidgetViewModel::stopCallClock()
{
    m_callTimer.reset();
}

void WidgetViewModel::cancelPrepare()
{
    m_prepareTimer.reset();
}

} // namespace ph::widget

#include "moc_WidgetViewModel.cpp"
