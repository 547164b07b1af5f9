/*
 * Decides which meeting applications are in use while the microphone is active, and publishes the
 * list and a summary state. A change from the microphone monitor reaches handleMicActivity(),
 * which starts or stops polling. Each poll or change of sound clients runs scheduleDetection(): it
 * takes a snapshot of the server's state, gathers applications and browser meetings on a
 * background thread, and posts them back to apply(). Members are changed only on the object's own
 * thread; the background task works on copies and a shared browser source.
 */
#include "meetings/MeetingDetectorService.h"

#include "core/Clock.h"
#include "meetings/BrowserMeetings.h"
#include "meetings/MicMonitorService.h"
#include "platform/audio/AudioServer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDetector, "com.Tarnwick.Mirel.meetings.MeetingDetector", QtInfoMsg)

namespace ph::meetings {

using platform::audio::Client;
using platform::audio::ServerState;

MeetingDetectorService::MeetingDetectorService(MicMonitorService &micMonitor, platform::audio::AudioServer &server,
                                               std::unique_ptr<BrowserMeetingSource> browsers, Clock *clock,
                                               QObject *parent)
    : QObject(parent)
    , m_micMonitor(micMonitor)
    , m_server(server)
    , m_browsers(std::move(browsers))
    , m_clock(clock ? *clock : Clock::shared())
{
    // One thread means that the browser source is never called by two detections at once.
    m_detectionQueue.setMaxThreadCount(1);
    connect(&m_micMonitor, &MicMonitorService::micStateUpdated, this, &MeetingDetectorService::onMicState,
            Qt::QueuedConnection);
    // The monitor's current value arrives first, as a subscription would
    // deliver it.
    QMetaObject::invokeMethod(
        this, [this] { onMicState(m_micMonitor.isMicActive()); }, Qt::QueuedConnection);
}

MeetingDetectorService::~MeetingDetectorService()
{
    stop();
    // The background task uses this object to post its result, so it must end before the members
    // go. A result still waiting in the event queue is discarded by Qt along with the object.
    m_detectionQueue.waitForDone();
}

void MeetingDetectorService::start()
{
    if (!m_micMonitor.isMonitoring())
        m_micMonitor.start();
    qCDebug(lcDetector, "[MeetingDetector] Started (mic observation active, detection starts when mic is active)");
}

void MeetingDetectorService::stop()
{
    stopPolling();
    qCDebug(lcDetector, "[MeetingDetector] Stopped");
}

void MeetingDetectorService::onMicState(bool active)
{
    // m_lastMicActive is empty until the first reading, and an empty optional equals neither true
    // nor false, so that first value always passes.
    if (m_lastMicActive == active)
        return;
    const bool firstReading = !m_lastMicActive;
    m_lastMicActive = active;
    handleMicActivity(active, firstReading);
}

void MeetingDetectorService::handleMicActivity(bool active, bool firstReading)
{
    if (active) {
        qCInfo(lcDetector, "[MeetingDetector] Mic became active — starting detection");
        // Detects at once, as the first timer tick comes only two seconds later.
        scheduleDetection();
        startPolling();
        return;
    }
    stopPolling();
    // While a call is marked active, a pause in microphone use leaves both the state and the
    // application list as they were.
    if (m_isCallActive) {
        qCInfo(lcDetector, "[MeetingDetector] Mic inactive during active call — pausing detection (state preserved)");
        return;
    }
    // A silent microphone at start is the usual state, not news.
    if (firstReading)
        qCDebug(lcDetector, "[MeetingDetector] Mic inactive — clearing detection state immediately");
    else
        qCInfo(lcDetector, "[MeetingDetector] Mic inactive — clearing detection state immediately");
    if (m_meetingState != MicMeetingState()) {
        m_meetingState = MicMeetingState();
        emit meetingStateChanged(m_meetingState);
    }
    setDetectedApps({});
}

void MeetingDetectorService::startPolling()
{
    // Replacing the timer also ends any earlier one, and the unique connection below keeps a
    // repeated call from doubling the detections.
    m_pollTimer = m_clock.createTimer();
    connect(m_pollTimer.get(), &Timer::timeout, this, &MeetingDetectorService::scheduleDetection);
    m_pollTimer->start(std::chrono::seconds(2));
    // An application starting or ending a sound stream (the Linux stand-in
    // for an application being activated or quitting).
    connect(&m_server, &platform::audio::AudioServer::clientsChanged, this, &MeetingDetectorService::scheduleDetection,
            Qt::UniqueConnection);
}

void MeetingDetectorService::stopPolling()
{
    m_pollTimer.reset();
    disconnect(&m_server, &platform::audio::AudioServer::clientsChanged, this,
               &MeetingDetectorService::scheduleDetection);
}

void MeetingDetectorService::scheduleDetection()
{
    // A request made during a running detection is dropped, not queued; the next timer tick or
    // client change asks again.
    if (!m_micMonitor.isMicActive() || m_detectionInFlight)
        return;
    m_detectionInFlight = true;
    // Copied on this thread, so that the background task never touches the live server object.
    const ServerState state = m_server.state();
    std::shared_ptr<BrowserMeetingSource> browsers = m_browsers;
    m_detectionQueue.start([this, state, browsers] {
        const QList<AudioApp> apps = audioActiveApps(state);
        const QList<DetectedMeetingApp> meetings
            = browsers ? browsers->browserMeetings() : QList<DetectedMeetingApp> {};
        QMetaObject::invokeMethod(
            this,
            [this, apps, meetings] {
                m_detectionInFlight = false;
                // The microphone may have been released while the task ran. Applying the late
                // result would bring back a state that handleMicActivity() has just cleared.
                if (!m_micMonitor.isMicActive())
                    return;
                apply(apps, meetings);
            },
            Qt::QueuedConnection);
    });
}

QList<MeetingDetectorService::AudioApp> MeetingDetectorService::audioActiveApps(const ServerState &state)
{
    QList<AudioApp> apps;
    // Recordings come before playbacks, and apply() takes the first known application as the
    // primary one, so one that records wins over one that only plays sound. A client that does
    // both appears twice here.
    for (const QList<Client> *clients : {&state.recordings, &state.playbacks}) {
        for (const Client &client : *clients) {
            // Streams of the server's own modules belong to no application.
            if (client.pid <= 0)
                continue;
            QString name = client.appName;
            if (name.isEmpty())
                name = client.binary;
            // A stream with neither name nor binary still gets a label: pid 4312 becomes
            // "PID:4312".
            if (name.isEmpty())
                name = QStringLiteral("PID:%1").arg(client.pid);
            apps.append(AudioApp {name, client.binary, client.appId});
        }
    }
    return apps;
}

const KnownMeetingApp *MeetingDetectorService::matchKnownApp(const AudioApp &app)
{
    const QString name = app.name.toLower();
    const KnownMeetingApp *byIdentity = knownMeetingAppForProcess(app.binary, app.appId);
    // The table's order decides between the two tests: an entry whose name is contained in the
    // client's name wins over an identity match further down.
    for (const KnownMeetingApp &known : knownMeetingApps()) {
        if (name.contains(known.appName.toLower()) || &known == byIdentity)
            return &known;
    }
    return nullptr;
}

void MeetingDetectorService::apply(const QList<AudioApp> &apps, const QList<DetectedMeetingApp> &browserMeetings)
{
    QStringList names;
    for (const AudioApp &app : apps)
        names.append(app.name);
    if (!names.isEmpty())
        qCInfo(lcDetector, "[MeetingDetector] Sound-server clients using the microphone: %s",
               qUtf8Printable(names.join(", ")));

    QList<DetectedMeetingApp> list;
    QString primaryName;
    std::optional<MeetingType> primaryType;
    // Only the application's name is compared, so the first entry found for a name stays and later
    // ones are left out, whatever their meeting type.
    const auto listed = [&list](const QString &appName) {
        return std::any_of(list.begin(), list.end(), [&](const DetectedMeetingApp &a) { return a.appName == appName; });
    };
    for (const AudioApp &app : apps) {
        const KnownMeetingApp *known = matchKnownApp(app);
        if (!known)
            continue;
        if (!listed(app.name))
            list.append(DetectedMeetingApp {app.name, MeetingTypes::displayName(known->type), known->type});
        if (primaryName.isEmpty()) {
            primaryName = app.name;
            primaryType = known->type;
        }
    }
    // Browser meetings come after the sound clients, so one becomes primary only when no client
    // matched a known application.
    for (const DetectedMeetingApp &meeting : browserMeetings) {
        if (!listed(meeting.appName))
            list.append(meeting);
        if (primaryName.isEmpty()) {
            primaryName = meeting.appName;
            primaryType = meeting.meetingType;
        }
    }
    // setDetectedApps() emits without comparing, so this check keeps an unchanged list from being
    // announced every two seconds.
    if (list != m_detectedApps) {
        QStringList shown;
        for (const DetectedMeetingApp &app : list)
            shown.append(app.displayName);
        qCInfo(lcDetector, "[MeetingDetector] Updated detectedApps: [%s]", qUtf8Printable(shown.join(", ")));
        setDetectedApps(list);
    }
    // Published even when no meeting application was found: the state then says that the
    // microphone is active, with an empty primary name and no type, and still carries the names of
    // all clients.
    MicMeetingState state {true, primaryName, names, primaryType};
    if (state != m_meetingState) {
        m_meetingState = state;
        emit meetingStateChanged(m_meetingState);
    }
}

void MeetingDetectorService::setDetectedApps(const QList<DetectedMeetingApp> &apps)
{
    m_detectedApps = apps;
    emit detectedAppsChanged(m_detectedApps);
}

} // namespace ph::meetings

#include "moc_MeetingDetectorService.cpp"
