/*
 * Turns each incoming list of detected meeting applications into one current application at a
 * time. receive() brings the queue in line with the list, showNext() picks the next entry, and a
 * single-shot timer leads back to showNext() when the display time is over. Applications are told
 * apart by appName alone. Two sets keep one from being offered again: the shown mark goes when the
 * application leaves the list, the interacted mark stays until reset().
 */
#include "meetings/MeetingQueueManager.h"

#include "core/Clock.h"
#include "meetings/MeetingDetectorService.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQueue, "com.Tarnwick.Mirel.meetings.MeetingQueue", QtInfoMsg)

namespace ph::meetings {

MeetingQueueManager::MeetingQueueManager(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
{ }

MeetingQueueManager::~MeetingQueueManager() = default;

bool MeetingQueueManager::has(const QList<DetectedMeetingApp> &list, const QString &appName)
{
    return std::any_of(list.begin(), list.end(), [&](const DetectedMeetingApp &a) { return a.appName == appName; });
}

void MeetingQueueManager::observe(MeetingDetectorService &detector)
{
    // Both deliveries are queued, so receive() runs from the event loop and not inside the
    // detector's emit. The signal reports only later changes; the call below hands over the list
    // that already exists, copied at this moment.
    connect(&detector, &MeetingDetectorService::detectedAppsChanged, this, &MeetingQueueManager::receive,
            Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this, apps = detector.detectedApps()] { receive(apps); }, Qt::QueuedConnection);
}

void MeetingQueueManager::receive(const QList<DetectedMeetingApp> &apps)
{
    QStringList shown;
    for (const DetectedMeetingApp &app : apps)
        shown.append(app.displayName);
    qCInfo(lcQueue, "[MeetingQueue] Received %lld detected apps: %s", qlonglong(apps.size()),
           qUtf8Printable(shown.join(", ")));

    // The old list is needed to find what ended, and m_latestApps must be replaced before
    // showNext() runs, which drops queue entries not found in it.
    const QList<DetectedMeetingApp> previous = m_latestApps;
    m_latestApps = apps;
    for (const DetectedMeetingApp &old : previous) {
        if (has(apps, old.appName))
            continue;
        qCInfo(lcQueue, "[MeetingQueue] App ended: %s — removed from shownApps & queue", qUtf8Printable(old.appName));
        // Dropping the shown mark lets the application be offered again when it comes back, for
        // instance for a second call. The interacted mark is left alone.
        m_shownApps.remove(old.appName);
        m_queue.removeIf([&](const DetectedMeetingApp &a) { return a.appName == old.appName; });
    }
    for (const DetectedMeetingApp &app : apps) {
        // The queue is checked while it grows, so two entries with the same appName in one list
        // are enqueued once.
        if ((m_currentApp && m_currentApp->appName == app.appName) || has(m_queue, app.appName)
            || m_shownApps.contains(app.appName) || m_interactedApps.contains(app.appName))
            continue;
        m_queue.append(app);
        qCInfo(lcQueue, "[MeetingQueue] Enqueued: %s", qUtf8Printable(app.displayName));
    }
    // While the current application is still detected, new entries just wait in the queue for the
    // timer. Only its end, or having no current application, moves things on here.
    if (m_currentApp) {
        if (!has(apps, m_currentApp->appName)) {
            qCInfo(lcQueue, "[MeetingQueue] Current app ended: %s — advancing",
                   qUtf8Printable(m_currentApp->displayName));
            m_rotationTimer.reset();
            showNext();
        }
    } else if (!m_queue.isEmpty()) {
        showNext();
    }
}

void MeetingQueueManager::showNext()
{
    // The first round drains the queue; if it shows nothing, the queue is refilled and a second
    // round tries again. With Zoom alone and already shown, the refill adds nothing, the loop
    // breaks and the current application is cleared.
    for (int round = 0; round < 2; ++round) {
        m_rotationTimer.reset();
        // A timeout already queued when pause() was called still arrives here and must not
        // advance.
        if (m_isPaused)
            return;
        while (!m_queue.isEmpty()) {
            const DetectedMeetingApp next = m_queue.takeFirst();
            if (!has(m_latestApps, next.appName)) {
                qCInfo(lcQueue, "[MeetingQueue] Skipping ended: %s", qUtf8Printable(next.displayName));
                continue;
            }
            // markInteracted() leaves the queue untouched, so an entry marked while waiting is
            // filtered out here.
            if (m_shownApps.contains(next.appName) || m_interactedApps.contains(next.appName)) {
                qCInfo(lcQueue, "[MeetingQueue] Skipping already shown/interacted: %s",
                       qUtf8Printable(next.displayName));
                continue;
            }
            // The time and the shown mark are set before setCurrentApp() emits, so a directly
            // connected slot already finds them in place.
            m_currentAppShownAt = m_clock.elapsed();
            m_shownApps.insert(next.appName);
            setCurrentApp(next);
            qCInfo(lcQueue, "[MeetingQueue] Showing: %s for %llds", qUtf8Printable(next.displayName),
                   qlonglong(rotationDuration.count()));
            scheduleRotation(rotationDuration);
            return;
        }
        // Nothing left to show: refill with what is still detected and not
        // yet shown, and try once more.
        for (const DetectedMeetingApp &app : std::as_const(m_latestApps)) {
            if (!m_shownApps.contains(app.appName) && !m_interactedApps.contains(app.appName))
                m_queue.append(app);
        }
        if (m_queue.isEmpty())
            break;
    }
    if (m_currentApp) {
        qCInfo(lcQueue, "[MeetingQueue] All meetings shown — returning to listen pill");
        m_currentAppShownAt.reset();
        setCurrentApp(std::nullopt);
    }
}

void MeetingQueueManager::scheduleRotation(std::chrono::milliseconds after)
{
    // Replacing the timer destroys the previous one, so at most one rotation is pending.
    m_rotationTimer = m_clock.createTimer();
    m_rotationTimer->setSingleShot(true);
    connect(m_rotationTimer.get(), &Timer::timeout, this, [this] {
        // Not from inside the timer's own signal: showNext replaces it.
        QMetaObject::invokeMethod(this, &MeetingQueueManager::showNext, Qt::QueuedConnection);
    });
    m_rotationTimer->start(after);
}

void MeetingQueueManager::markInteracted(const QString &appName)
{
    // Keeps the application from being offered later; if it is the current one, it stays so until
    // the next advance.
    m_interactedApps.insert(appName);
    qCInfo(lcQueue, "[MeetingQueue] Marked interacted: %s", qUtf8Printable(appName));
}

void MeetingQueueManager::reset()
{
    m_rotationTimer.reset();
    m_isPaused = false;
    m_queue.clear();
    m_shownApps.clear();
    m_interactedApps.clear();
    m_latestApps.clear();
    m_currentAppShownAt.reset();
    // Comes last so that slots see the cleared state. The signal is emitted only if an application
    // was current.
    setCurrentApp(std::nullopt);
}

void MeetingQueueManager::pause()
{
    if (m_isPaused)
        return;
    m_isPaused = true;
    // m_currentAppShownAt is kept, because resume() works out the remaining time from it.
    m_rotationTimer.reset();
    qCInfo(lcQueue, "[MeetingQueue] Paused — meeting panel open");
}

void MeetingQueueManager::resume()
{
    if (!m_isPaused)
        return;
    m_isPaused = false;
    if (m_currentApp && m_currentAppShownAt) {
        // Time spent paused counts as display time. Shown at 100 s, paused at 105 s and resumed at
        // 112 s, an application has 3 s left; resumed at 120 s, the result is -5 s and the next
        // one is due at once.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(rotationDuration)
            - (m_clock.elapsed() - *m_currentAppShownAt);
        if (remaining.count() <= 0) {
            qCInfo(lcQueue, "[MeetingQueue] Resumed — 15s elapsed, advancing immediately");
            showNext();
        } else {
            qCInfo(lcQueue, "[MeetingQueue] Resumed — %.1fs remaining", double(remaining.count()) / 1000.0);
            scheduleRotation(remaining);
        }
        return;
    }
    qCInfo(lcQueue, "[MeetingQueue] Resumed — no current app, processing next");
    showNext();
}

void MeetingQueueManager::setCurrentApp(const std::optional<DetectedMeetingApp> &app)
{
    // Compares all fields, so a repeat of the same value emits nothing.
    if (m_currentApp == app)
        return;
    m_currentApp = app;
    emit currentAppChanged(m_currentApp);
}

} // namespace ph::meetings

#include "moc_MeetingQueueManager.cpp"
