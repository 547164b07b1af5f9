#pragma once

// The one owner of the live coach's floating windows and the entry through
// which the application reaches the live call: meeting monitoring while the
// user is signed in and onboarded, the widget's readiness, the meeting app
// the queue offers, starting and stopping calls, the session's callbacks,
// toasts, and the widget and live-canvas panels. Main thread only; every
// timer runs on ph::Clock.

#include "core/NetworkClient.h"
#include "livecoach/WireMessages.h"
#include "meetings/BrowserMeetings.h"
#include "widget/WidgetToast.h"
#include "widget/WidgetViewModel.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QQuickWindow>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace ph {
class AuthManager;
class Clock;
class Timer;
} // namespace ph
namespace ph::platform {
class UserDefaults;
}
namespace ph::platform::audio {
class AudioServer;
}
namespace ph::platform::x11 {
class WindowStates;
}
namespace ph::meetings {
class BrowserMeetingSource;
class MeetingDetectorService;
class MeetingQueueManager;
class MicMonitorService;
} // namespace ph::meetings
namespace ph::capture {
class PermissionService;
}
namespace ph::livecall {
class LiveCallState;
class PreCallState;
} // namespace ph::livecall
namespace ph::listen {
class ListenOrchestrator;
struct ListenStartError;
} // namespace ph::listen
namespace ph::records {
struct CalendarEvent;
struct PredictedMeetingData;
} // namespace ph::records

namespace ph::addcontext {
class AddContextViewModel;
}

namespace ph::integrations {
class CalendarViewModel;
}

namespace ph::livecoachwindows {

// The calendar day model is the integrations service's; the widget's model
// lives with its views (src/widget).
using integrations::CalendarViewModel;
using widget::WidgetToast;
using widget::WidgetViewModel;

class RecorderStatus;

class WindowManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the window manager")
    Q_PROPERTY(bool isWidgetVisible READ isWidgetVisible NOTIFY isWidgetVisibleChanged)
    // The meeting detector's current meeting type ("zoom", "teams", ...;
    // "unknown" when none), for the meeting-detected card.
    Q_PROPERTY(QString meetingType READ meetingType NOTIFY meetingTypeChanged)
    // What the meeting cards show, live: the detector's state, the widget's
    // prediction, the detected app's meeting type, the calendar event the
    // prediction names, whether the calendar is preparing it and whether its
    // preparation has stalled.
    Q_PROPERTY(QVariant meetingState READ meetingStateValue NOTIFY meetingTypeChanged)
    Q_PROPERTY(QVariant predictedMeeting READ predictedMeetingValue NOTIFY meetingViewChanged)
    Q_PROPERTY(QVariant detectedMeetingType READ detectedMeetingTypeValue NOTIFY meetingViewChanged)
    Q_PROPERTY(QVariant matchedEvent READ matchedEventValue NOTIFY meetingViewChanged)
    Q_PROPERTY(bool isPreparingOptimistically READ isPreparingOptimistically NOTIFY meetingViewChanged)
    Q_PROPERTY(bool isPrepStalled READ isPrepStalled NOTIFY meetingViewChanged)
public:
    static constexpr std::chrono::seconds kMeetingDismiss {20};
    static constexpr std::chrono::seconds kToastDuration {4};
    static constexpr QSize kWidgetSize {500, 516};
    static constexpr QSize kCanvasSize {1160, 840};
    static constexpr QSize kCanvasMinimumSize {420, 360};
    static constexpr char kWidgetOriginKey[] = "orvoWidgetOrigin";
    static constexpr char kHideFromShareKey[] = "orvoHideFromShare";
    static constexpr char kCanvasGeometryKey[] = "PHLiveCanvasPanel";

    struct Options
    {
        AuthManager *auth = nullptr; // the session whose token the call's sockets use
        Clock *clock = nullptr; // Clock::shared()
        platform::audio::AudioServer *audioServer = nullptr; // the shared sound server
        platform::UserDefaults *defaults = nullptr; // the standard settings
        platform::x11::WindowStates *windowStates = nullptr; // the X server's, or none
        std::unique_ptr<meetings::BrowserMeetingSource> browsers; // window titles of $DISPLAY
        // Makes the listen session at the first start (tests pass their options).
        std::function<std::unique_ptr<listen::ListenOrchestrator>()> makeListenSession;
        // Opens a web page in the browser (QDesktopServices by default).
        std::function<void(const QUrl &)> openUrl;
        QUrl webBase; // the web application; AppConfig::backendBaseURL() when empty
    };

    explicit WindowManager(Options options, QObject *parent = nullptr);
    ~WindowManager() override;

    // Members.
    meetings::MicMonitorService &micMonitor() { return *m_micMonitor; }
    meetings::MeetingDetectorService &meetingDetector();
    meetings::MeetingQueueManager &meetingQueue() { return *m_meetingQueue; }
    WidgetViewModel &widgetViewModel() { return *m_widget; }
    livecall::LiveCallState &liveCallState() { return *m_liveCallState; }
    livecall::PreCallState &preCallState() { return *m_preCallState; }
    capture::PermissionService &permissionService() { return *m_permissions; }
    listen::ListenOrchestrator *listenOrchestrator() const { return m_listen.get(); }
    CalendarViewModel &calendarVM() { return *m_calendar; }
    RecorderStatus &recorder() { return *m_recorder; }
    addcontext::AddContextViewModel &addContextVM() { return *m_addContext; }
    bool calendarConfigured() const { return m_calendarConfigured; }
    void setCalendarConfigured(bool configured) { m_calendarConfigured = configured; }
    bool isMonitoring() const { return m_isMonitoring; }
    bool isWidgetVisible() const { return m_isWidgetVisible; }
    bool isStarting() const { return m_starting; }
    bool isMeetingDismissArmed() const;
    QQuickWindow *widgetPanel() const { return m_widgetPanel; }
    QString meetingType() const;
    QVariant meetingStateValue() const;
    QVariant predictedMeetingValue() const;
    QVariant detectedMeetingTypeValue() const;
    QVariant matchedEventValue() const;
    bool isPreparingOptimistically() const;
    bool isPrepStalled() const;
    QQuickWindow *canvasPanel() const { return m_canvasPanel; }

    // Monitoring and readiness.
    void startMonitoring(const NetworkClient &client, bool onboardingComplete);
    void stopMonitoring();
    void updateWidgetReadiness(bool onboardingComplete, bool finishedChecking);
    void promptMicPermissionIfNeeded(bool onboardingComplete);
    Q_INVOKABLE void openOnboardingPage(bool onboardingComplete = true);
    void probeAudioCapturePermission(bool onboardingComplete);
    void handleQueueApp(const std::optional<meetings::DetectedMeetingApp> &app);
    Q_INVOKABLE void openWidgetSettings();

    // Starting calls. `done` gets whether the session started.
    using StartDone = std::function<void(bool started)>;
    void startListening(StartDone done = {});
    // The widget's Listen pill, "Join Anyway" and the meeting panel's start
    // without preparation.
    Q_INVOKABLE void startListeningFromWidget() { startListening(); }
    // Returns why the call cannot start (the widget is not ready, no client),
    // or nothing when it goes ahead.
    std::optional<QString> startCallForPreparedMeeting(qint64 callId, const std::optional<QString> &title,
                                                       const std::optional<QString> &callOpener);
    void startNewCall(const QString &prospectName, const QString &website, const QString &context, bool withResearch);
    Q_INVOKABLE void prepareMeeting();
    Q_INVOKABLE void retryMeetingPrep();
    Q_INVOKABLE void startMatchedMeetingCall();
    std::optional<records::CalendarEvent> matchCalendarEvent(const records::PredictedMeetingData &prediction) const;
    // The prediction names one of these calendar events.
    bool isPredictedEventIn(const QSet<QString> &eventIds) const;
    void showToast(const QString &message, WidgetToast::Kind kind, std::chrono::milliseconds duration = kToastDuration);

    // During and after the call.
    void handleLiveCoachFatalClose(const livecoach::LiveCoachCloseCode &code, const QString &reason);
    // Ends the call (the session when there is one) and resets the widget's
    // call; `done` runs when the session has closed.
    void stopCall(std::function<void()> done = {});
    // The widget's Done pill.
    Q_INVOKABLE void stopCallFromWidget() { stopCall(); }
    Q_INVOKABLE void resetAfterCall();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void toggleInsightPanel();

    // Panels.
    void showWidget();
    void hideWidget();
    void toggleWidget();
    Q_INVOKABLE void showLiveCanvas(); // the canvas toggle
    void hideCanvasPanelAnimated();
    std::optional<QPointF> loadSavedWidgetOrigin() const;
    // Within 40 of some screen's available area.
    static bool isPointOnAnyScreen(QPointF point, const QList<QRectF> &availableAreas);
    // Top centre of the area, 10 below its top.
    static QPointF defaultWidgetOrigin(const QRectF &availableArea, QSizeF panelSize);
    // The origin moved just enough for a panel of `panelSize` to lie inside
    // the area (its top left when the panel is larger than the area).
    static QPointF clampedOrigin(QPointF origin, QSizeF panelSize, const QRectF &availableArea);
    // Where the canvas opens: beside the widget's window, never on it, inside
    // the area. Right of the widget first, then left, below and above; where
    // no side holds `wanted`, the roomiest side with the canvas made smaller
    // (never under `minimum`). `restored` is kept when it is clear of the
    // widget and inside the area.
    static QRect canvasPlacement(const QRect &area, const QRect &widget, QSize wanted, QSize minimum,
                                 std::optional<QRect> restored = std::nullopt);
    // The geometry of a window moved just enough for it and its frame (the
    // window manager's title bar and borders, `frame` around it) to lie
    // inside the area; made smaller only where it cannot fit.
    static QRect keptInside(QRect geometry, QMargins frame, const QRect &area);
    // The space kept between the widget and the canvas (the canvas's frame
    // and title bar lie in it).
    static constexpr int kCanvasGap = 40;
    // A shown canvas is kept on the screen once more this long after it
    // shows, when the window manager has framed it.
    static constexpr std::chrono::milliseconds kCanvasFramingCheck {600};
    static std::optional<QPointF> parseOrigin(const QString &text);
    static QString formatOrigin(QPointF origin);

signals:
    void isWidgetVisibleChanged(bool visible);
    void meetingTypeChanged();
    void meetingViewChanged();
    // The "ph.openWidgetSettings" request, also posted on the shell's events.
    void widgetSettingsRequested();

private:
    void observeMeetingQueue();
    void startMeetingDismissTimer();
    void handleMeetingPanelOpen(bool open);
    void handlePanelOpenChange(bool open);
    void observeGuidanceFlags();
    void ensureListenSession();
    void wireSession();
    void handleListenFailure(const listen::ListenStartError &error);
    void fetchCallOpener(qint64 callId, quint64 call);
    void finishStop();
    // The ended call's summary from the backend, for the recorder's summary
    // card (a legacy session's socket sends none).
    void fetchCallSummary(const QString &callId);
    void buildWidgetPanel();
    void buildCanvasPanel();
    // Moves the canvas beside the shown widget (its restored frame when that
    // is clear of the widget).
    void placeCanvasBesideWidget(QQuickWindow *canvas, std::optional<QRect> restored);
    // Once the canvas is on screen and its frame is known: moves it back
    // inside its screen's available area when the frame pushed it out.
    void keepCanvasOnScreen();
    // A panel window showing the QML of `url` built with `properties`.
    QQuickWindow *createPanel(const QUrl &url, const QVariantMap &properties);
    void diagnostics(const QString &message) const;

    Options m_options;
    Clock &m_clock;
    platform::UserDefaults &m_defaults;
    std::unique_ptr<meetings::MicMonitorService> m_micMonitor;
    std::unique_ptr<meetings::MeetingDetectorService> m_detector;
    std::unique_ptr<meetings::MeetingQueueManager> m_meetingQueue;
    std::unique_ptr<WidgetViewModel> m_widget;
    std::unique_ptr<livecall::LiveCallState> m_liveCallState;
    std::unique_ptr<livecall::PreCallState> m_preCallState;
    std::unique_ptr<capture::PermissionService> m_permissions;
    std::unique_ptr<listen::ListenOrchestrator> m_listen;
    std::unique_ptr<CalendarViewModel> m_calendar;
    std::unique_ptr<RecorderStatus> m_recorder;
    std::unique_ptr<addcontext::AddContextViewModel> m_addContext;
    std::unique_ptr<QQmlEngine> m_qml;
    QPointer<QQuickWindow> m_widgetPanel;
    QPointer<QQuickWindow> m_canvasPanel;
    QList<QMetaObject::Connection> m_canvasFraming; // until the shown canvas is framed
    std::unique_ptr<Timer> m_canvasFade;
    bool m_isWidgetVisible = false;
    std::optional<NetworkClient> m_networkClient;
    QList<QMetaObject::Connection> m_monitoringConnections; // ended by stopMonitoring
    QList<QMetaObject::Connection> m_callConnections; // one call's
    bool m_isMonitoring = false;
    std::unique_ptr<Timer> m_meetingDismissTimer;
    bool m_calendarConfigured = false;
    bool m_lastOnboardingComplete = true;
    bool m_starting = false;
    bool m_stopRequested = false;
    bool m_preparedStart = false; // the start under way is a prepared meeting's
    quint64 m_callGeneration = 0; // raised by every start and stop
};

} // namespace ph::livecoachwindows
