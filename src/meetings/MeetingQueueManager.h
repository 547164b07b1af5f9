#pragma once

#include "meetings/MeetingModel.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::meetings {

class MeetingDetectorService;

// Offers the detected meeting applications one at a time: each for 15 s,
// each once until it ends, never one the user acted on (until reset), and
// then none. Main thread only.
class MeetingQueueManager : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds rotationDuration {15};

    explicit MeetingQueueManager(Clock *clock = nullptr, QObject *parent = nullptr);
    ~MeetingQueueManager() override;

    void observe(MeetingDetectorService &detector);
    void receive(const QList<DetectedMeetingApp> &apps);
    void showNext();
    void markInteracted(const QString &appName);
    void reset();
    void pause();
    void resume();

    std::optional<DetectedMeetingApp> currentApp() const { return m_currentApp; }
    bool isPaused() const { return m_isPaused; }
    QList<DetectedMeetingApp> queue() const { return m_queue; }

signals:
    void currentAppChanged(const std::optional<ph::meetings::DetectedMeetingApp> &app);

private:
    void setCurrentApp(const std::optional<DetectedMeetingApp> &app);
    void scheduleRotation(std::chrono::milliseconds after);
    static bool has(const QList<DetectedMeetingApp> &list, const QString &appName);

    Clock &m_clock;
    std::optional<DetectedMeetingApp> m_currentApp;
    QList<DetectedMeetingApp> m_queue;
    QSet<QString> m_shownApps;
    QSet<QString> m_interactedApps;
    QList<DetectedMeetingApp> m_latestApps;
    std::unique_ptr<Timer> m_rotationTimer;
    std::optional<std::chrono::milliseconds> m_currentAppShownAt;
    bool m_isPaused = false;
};

} // namespace ph::meetings
