#pragma once

// Turns "another application holds the microphone" into meeting edges and
// acts on them. The microphone users come from AudioAssertionMonitor; a
// change between in-a-meeting and not is held for 2.0 s (entering) or 6.0 s
// (leaving) before it counts. A detected meeting sets the call kind from the
// nearest calendar event, then goes to live coaching (the startGuidance
// hook), else to an on-device recording that waits for speech, else to the
// recorder widget's chip with a pre-meeting brief. When the meeting ends the
// controller stops what it started itself.
//
// Settings, read at each decision: "orvoAutoStart" (record a detected
// meeting), "orvoAutoStop" (stop what was started at the meeting's end) and
// "liveCoachAutoStart" (hand a detected meeting to live coaching first).
// Main thread only; the holds run on ph::Clock.

#include "meetings/AudioAssertionMonitor.h"
#include "meetings/OrvoCalendarService.h"
#include "records/MeetingPrediction.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph
namespace ph::platform {
class UserDefaults;
}

namespace ph::recorder {

class CallKindStore;
class OrvoHistoryStore;
class OrvoThreadStore;
class RecorderWidget;
class RecordingControl;

class OrvoAutoStartController : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDetectedHold {2000};
    static constexpr std::chrono::milliseconds kEndedHold {6000};
    static constexpr std::chrono::seconds kCalendarWindow {900};
    static constexpr char kAutoStartKey[] = "orvoAutoStart";
    static constexpr char kAutoStopKey[] = "orvoAutoStop";
    static constexpr char kLiveCoachAutoStartKey[] = "liveCoachAutoStart";

    // Starts a live-coached call and tells whether it started (on the main
    // thread, at once or later).
    using StartGuidance = std::function<void(std::function<void(bool started)> done)>;
    // Ends the live-coached call; returns at once.
    using StopGuidance = std::function<void()>;

    struct Services
    {
        meetings::AudioAssertionMonitor *monitor = nullptr; // who holds the microphone
        meetings::OrvoCalendarService *calendar = nullptr; // none: no event is ever near
        RecordingControl *recording = nullptr; // none: nothing can record, detected meetings get the chip
        RecorderWidget *widget = nullptr; // none: no chip
        CallKindStore *callKind = nullptr; // CallKindStore::shared()
        OrvoHistoryStore *history = nullptr; // OrvoHistoryStore::shared()
        OrvoThreadStore *threads = nullptr; // OrvoThreadStore::shared()
        platform::UserDefaults *defaults = nullptr; // the standard settings
        Clock *clock = nullptr; // Clock::shared()
    };

    explicit OrvoAutoStartController(Services services, QObject *parent = nullptr);
    ~OrvoAutoStartController() override;

    // Starts the microphone-user monitor (1 s polls) and watches its list; a
    // second call does nothing.
    void arm();
    bool isArmed() const { return m_armed; }

    // Acts on a meeting edge (normally after its hold).
    void handleMeetingEdge(bool detected);
    // A developer's drill without a meeting: a detected edge 3 s from now and
    // its end 14 s after that, both without holds.
    void runEdgeDrill();

    void setStartGuidance(StartGuidance hook) { m_startGuidance = std::move(hook); }
    void setStopGuidance(StopGuidance hook) { m_stopGuidance = std::move(hook); }

    // The application that carried the meeting in progress (or the last one).
    QString sessionApp() const { return m_sessionApp; }
    bool deliveredDetected() const { return m_deliveredDetected; }
    bool isEdgePending() const { return m_pendingEdge != nullptr; }
    bool startedByAuto() const { return m_startedByAuto; }
    bool startedListeningByAuto() const { return m_startedListeningByAuto; }

signals:
    // A detected meeting was acted on (after its calendar look-up).
    void meetingHandled();

private:
    // The calendar event near a detected meeting, as the meeting record.
    struct NearEvent
    {
        records::PredictedMeetingData meeting;
        QStringList attendeeEmails;
    };

    void handleMicUsers(const QList<meetings::AudioAssertionMonitor::MicUser> &users);
    void scheduleEdge(bool detected);
    void deliverEdge(bool detected);
    void handleDetected(const std::optional<NearEvent> &event);
    void startGuidance(const std::optional<NearEvent> &event);
    void guidanceFinished(bool started, const std::optional<NearEvent> &event);
    void startTranscriptionOrChip(const std::optional<NearEvent> &event);
    void handleEnded();
    bool setting(const char *key) const;
    QSet<QString> ownDomains(const std::optional<NearEvent> &event) const;

    Services m_services;
    platform::UserDefaults &m_defaults;
    Clock &m_clock;
    QThreadPool m_calendarPool; // one thread: calendar files are read off the main thread
    StartGuidance m_startGuidance;
    StopGuidance m_stopGuidance;
    bool m_armed = false;
    std::optional<QList<meetings::AudioAssertionMonitor::MicUser>> m_lastUsers;
    bool m_startedByAuto = false;
    bool m_startedListeningByAuto = false;
    bool m_deliveredDetected = false;
    std::unique_ptr<Timer> m_pendingEdge;
    std::unique_ptr<Timer> m_drill;
    bool m_drillDetected = false;
    QString m_lastDetectedApp;
    QString m_sessionApp;
};

} // namespace ph::recorder
