#pragma once

// The floating live-coach widget's state: its mode, whether a call can start,
// the bar's right-hand pill, the microphone level, the call clock, the flags
// of its panels, the detected meeting app with the backend's prediction of the
// meeting, and the toast on show. The window manager writes most of it; the
// widget's views render it. Main thread only; timers run on ph::Clock.

#include "core/NetworkClient.h"
#include "meetings/MeetingModel.h"
#include "records/MeetingPrediction.h"
#include "widget/WidgetToast.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::widget {

class WidgetViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the window manager")
    Q_PROPERTY(WidgetMode widgetMode READ widgetMode NOTIFY widgetModeChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY micLevelChanged)
    Q_PROPERTY(int elapsedSeconds READ elapsedSeconds NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool isInitializing READ isInitializing NOTIFY isInitializingChanged)
    Q_PROPERTY(bool isPanelOpen READ isPanelOpen WRITE setPanelOpen NOTIFY isPanelOpenChanged)
    Q_PROPERTY(bool isContextOpen READ isContextOpen WRITE setContextOpen NOTIFY isContextOpenChanged)
    Q_PROPERTY(bool hasPredictedMeeting READ hasPredictedMeeting NOTIFY predictedMeetingChanged)
    Q_PROPERTY(QString predictedMeetingTitle READ predictedMeetingTitle NOTIFY predictedMeetingChanged)
    Q_PROPERTY(bool isPreparing READ isPreparing NOTIFY isPreparingChanged)
    Q_PROPERTY(RightPillState rightPillState READ rightPillState NOTIFY rightPillStateChanged)
    Q_PROPERTY(QString detectedMeetingAppName READ detectedMeetingAppName NOTIFY detectedMeetingAppChanged)
    Q_PROPERTY(
        bool isMeetingPanelOpen READ isMeetingPanelOpen WRITE setMeetingPanelOpen NOTIFY isMeetingPanelOpenChanged)
    Q_PROPERTY(QString toastId READ toastId NOTIFY currentToastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY currentToastChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY currentToastChanged)
    Q_PROPERTY(WidgetReadiness readiness READ readiness NOTIFY readinessChanged)
    Q_PROPERTY(bool isCheckingPermissions READ isCheckingPermissions NOTIFY isCheckingPermissionsChanged)

public:
    enum class WidgetMode { Idle, MeetingDetected, Preparing, ActiveCall };
    Q_ENUM(WidgetMode)
    enum class WidgetReadiness { OnboardingRequired, MicPermissionRequired, AudioCaptureRequired, Ready };
    Q_ENUM(WidgetReadiness)
    enum class RightPillState { None, Listen, NewGuidance, NewObjection, Done };
    Q_ENUM(RightPillState)

    // "Prepare & Join" starts the call this long after it was chosen.
    static constexpr std::chrono::seconds kPrepareDelay {20};

    explicit WidgetViewModel(Clock *clock = nullptr, QObject *parent = nullptr);
    ~WidgetViewModel() override;

    WidgetMode widgetMode() const { return m_widgetMode; }
    double micLevel() const { return m_micLevel; }
    int elapsedSeconds() const { return m_elapsedSeconds; }
    bool isPaused() const { return m_isPaused; }
    bool isInitializing() const { return m_isInitializing; }
    bool isPanelOpen() const { return m_isPanelOpen; }
    bool isContextOpen() const { return m_isContextOpen; }
    const std::optional<records::PredictedMeetingData> &predictedMeeting() const { return m_predictedMeeting; }
    bool hasPredictedMeeting() const { return m_predictedMeeting.has_value(); }
    QString predictedMeetingTitle() const;
    bool isPreparing() const { return m_isPreparing; }
    RightPillState rightPillState() const { return m_rightPillState; }
    const std::optional<meetings::DetectedMeetingApp> &detectedMeetingApp() const { return m_detectedMeetingApp; }
    QString detectedMeetingAppName() const;
    bool isMeetingPanelOpen() const { return m_isMeetingPanelOpen; }
    const std::optional<WidgetToast> &currentToast() const { return m_currentToast; }
    QString toastId() const;
    QString toastMessage() const;
    bool toastIsError() const;
    WidgetReadiness readiness() const { return m_readiness; }
    bool isCheckingPermissions() const { return m_isCheckingPermissions; }
    const std::optional<NetworkClient> &networkClient() const { return m_networkClient; }
    bool isCallClockRunning() const;
    bool isPrepareScheduled() const;

    void setWidgetMode(WidgetMode mode);
    void setMicLevel(double level);
    void setPaused(bool paused);
    void setInitializing(bool initializing);
    void setPanelOpen(bool open);
    void setContextOpen(bool open);
    void setPredictedMeeting(const std::optional<records::PredictedMeetingData> &meeting);
    void setPreparing(bool preparing);
    void setRightPillState(RightPillState state);
    void setDetectedMeetingApp(const std::optional<meetings::DetectedMeetingApp> &app);
    void setMeetingPanelOpen(bool open);
    void setCurrentToast(const std::optional<WidgetToast> &toast);
    // Shows a new toast at once in place of the one on show, for `duration`;
    // its expiry removes only this toast, never a newer one.
    void showToast(const QString &message, WidgetToast::Kind kind, std::chrono::milliseconds duration);
    void setReadiness(WidgetReadiness readiness);
    void setCheckingPermissions(bool checking);
    void setNetworkClient(const std::optional<NetworkClient> &client) { m_networkClient = client; }

    // Asks the backend which meeting the detected app is in. Only the newest
    // request counts, and only while its app is still the one offered and the
    // widget is idle: a late answer never opens the meeting panel for an app
    // that went away or over a call.
    void fetchPrediction(const QString &meetingKey, const NetworkClient &client);
    // "Prepare & Join": the preparing face, then the call face after 20 s
    // unless the call ended, the widget was reset or another prepare began.
    Q_INVOKABLE void prepare();
    void startCall();
    void endCall();
    void reset();

signals:
    void widgetModeChanged();
    void micLevelChanged();
    void elapsedSecondsChanged();
    void isPausedChanged();
    void isInitializingChanged();
    void isPanelOpenChanged(bool open);
    void isContextOpenChanged();
    void predictedMeetingChanged();
    void isPreparingChanged();
    void rightPillStateChanged();
    void detectedMeetingAppChanged();
    void isMeetingPanelOpenChanged(bool open);
    void currentToastChanged();
    void readinessChanged();
    void isCheckingPermissionsChanged();

private:
    void stopCallClock();
    void cancelPrepare();

    Clock &m_clock;
    WidgetMode m_widgetMode = WidgetMode::Idle;
    double m_micLevel = 0;
    int m_elapsedSeconds = 0;
    bool m_isPaused = false;
    bool m_isInitializing = false;
    bool m_isPanelOpen = false;
    bool m_isContextOpen = false;
    std::optional<records::PredictedMeetingData> m_predictedMeeting;
    bool m_isPreparing = false;
    RightPillState m_rightPillState = RightPillState::Listen;
    std::optional<meetings::DetectedMeetingApp> m_detectedMeetingApp;
    bool m_isMeetingPanelOpen = false;
    std::optional<WidgetToast> m_currentToast;
    std::optional<NetworkClient> m_networkClient;
    WidgetReadiness m_readiness = WidgetReadiness::Ready;
    bool m_isCheckingPermissions = true;
    std::unique_ptr<Timer> m_callTimer;
    std::unique_ptr<Timer> m_prepareTimer;
    quint64 m_predictionGeneration = 0;
};

} // namespace ph::widget
