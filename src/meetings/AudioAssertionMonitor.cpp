/*
 * Turns the sound server's recording streams into a list of microphone users and announces the
 * list when it differs from the last one. The timer and the server's signals both lead to poll(),
 * which compares a fresh parseAssertions() result with m_micUsers. On the way, applicationOf()
 * traces a stream to its application and isReportable() screens that application before it gets a
 * display name. Nothing is watched until start() is called.
 */
#include "meetings/AudioAssertionMonitor.h"

#include "capture/MicUsers.h"
#include "core/Clock.h"
#include "meetings/MeetingModel.h"
#include "platform/audio/AudioServer.h"
#include "platform/audio/ProcessInfo.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAssertions, "com.Tarnwick.Mirel.meetings.AudioAssertions", QtInfoMsg)

namespace ph::meetings {

using platform::audio::Client;
using platform::audio::ServerState;

namespace {
// How far up the process tree a helper is attributed to its application.
constexpr int kMaxAncestors = 4;
} // namespace

const QStringList &AudioAssertionMonitor::excludedMicClients()
{
    static const QStringList words = {
        QStringLiteral("system settings"),
        QStringLiteral("system preferences"),
        QStringLiteral("systempreferences"),
        QStringLiteral("audio midi setup"),
        QStringLiteral("parleyhound"),
        QStringLiteral("plaud"),
        // The Linux desktop's own audio settings and level meters.
        QStringLiteral("pavucontrol"),
        QStringLiteral("gnome-control-center"),
        QStringLiteral("systemsettings"),
        QStringLiteral("plasma-pa"),
        QStringLiteral("pulseaudio volume control"),
    };
    return words;
}

AudioAssertionMonitor &AudioAssertionMonitor::shared()
{
    // Never deleted, so it takes no part in static destruction at exit, when the server it refers
    // to could already be gone.
    static auto *monitor = new AudioAssertionMonitor(platform::audio::AudioServer::shared());
    return *monitor;
}

AudioAssertionMonitor::AudioAssertionMonitor(platform::audio::AudioServer &server, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_clock(clock ? *clock : Clock::shared())
    , m_lookup {&platform::audio::ProcessInfo::executableName, &platform::audio::ProcessInfo::parentProcessId}
{ }

AudioAssertionMonitor::~AudioAssertionMonitor() = default;

void AudioAssertionMonitor::start(std::chrono::milliseconds interval)
{
    // The timer doubles as the mark of having started; without this check a second call would
    // connect poll() to the server's signals twice.
    if (m_timer)
        return;
    poll();
    m_timer = m_clock.createTimer();
    connect(m_timer.get(), &Timer::timeout, this, &AudioAssertionMonitor::poll);
    m_timer->start(interval);
    // The server tells of new and ended recordings at once; the poll stays
    // as a safety net.
    connect(&m_server, &platform::audio::AudioServer::clientsChanged, this, &AudioAssertionMonitor::poll);
    connect(&m_server, &platform::audio::AudioServer::devicesChanged, this, &AudioAssertionMonitor::poll);
    qCDebug(lcAssertions, "Audio-assertion monitor started");
}

AudioAssertionMonitor::Identity AudioAssertionMonitor::applicationOf(const Client &client) const
{
    Identity own {client.pid, client.appName, client.binary, client.appId};
    if (own.binary.isEmpty())
        own.binary = m_lookup.executableName(client.pid);
    const auto isApplication = [](const QString &binary, const QString &appId) {
        return knownMeetingAppForProcess(binary, appId) != nullptr || knownBrowserForBinary(binary) != nullptr;
    };
    // A client that is itself a known application or a call daemon keeps its own pid and appId;
    // the walk below would go past it.
    if (isApplication(own.binary, own.appId) || isCallDaemon(own.binary))
        return own;
    // A helper (an audio service process of a browser or meeting client)
    // belongs to the application that started it.
    std::optional<qint64> ancestor = m_lookup.parentProcessId(client.pid);
    // Looks at the parent first and at no more than four levels. If pid 900 records, started by
    // 800, which was started by a browser with pid 700, depth 0 passes over 800 and depth 1
    // returns 700. The walk ends early when a parent cannot be found.
    for (int depth = 0; ancestor && depth < kMaxAncestors; ++depth) {
        const QString binary = m_lookup.executableName(*ancestor);
        if (isApplication(binary, QString()))
            return Identity {*ancestor, binary, binary, QString()};
        ancestor = m_lookup.parentProcessId(*ancestor);
    }
    // With no known application above it, the client stands for itself, so an unfamiliar recorder
    // is still reported unless a word excludes it.
    return own;
}

bool AudioAssertionMonitor::isReportable(const Identity &identity) const
{
    // Asked before the word list, so that no excluded word can hide a call daemon.
    if (isCallDaemon(identity.binary))
        return true;
    const QString name = identity.name.toLower();
    const QString binary = identity.binary.toLower();
    const QString appId = identity.appId.toLower();
    for (const QString &word : excludedMicClients()) {
        if (name.contains(word) || binary.contains(word) || appId.contains(word))
            return false;
    }
    return true;
}

QList<AudioAssertionMonitor::MicUser> AudioAssertionMonitor::parseAssertions(const ServerState &state) const
{
    QList<MicUser> users;
    const qint64 ownPid = m_server.ownPid();
    for (const Client &recording : state.recordings) {
        if (recording.pid <= 0 || recording.pid == ownPid || recording.corked)
            continue;
        const platform::audio::Device *source = state.sourceByIndex(recording.device);
        if (!source || source->isMonitor)
            continue;
        const Identity app = applicationOf(recording);
        if (app.pid == ownPid || !isReportable(app))
            continue;
        QString name;
        if (const auto phone = callDaemonDisplayName(app.binary))
            name = *phone;
        else if (!app.name.isEmpty())
            name = app.name;
        else if (!app.binary.isEmpty())
            name = app.binary;
        else
            name = QStringLiteral("An app");
        // The pid is that of the recording stream, not of the application found: two recording
        // helpers of one browser give two entries.
        users.append(MicUser {recording.pid, name, source->name});
    }
    return users;
}

void AudioAssertionMonitor::poll()
{
    const QList<MicUser> users = parseAssertions(m_server.state());
    // The order of the list counts as well: the same users in another order are published again.
    if (users == m_micUsers)
        return;
    const auto hasPid = [](const QList<MicUser> &list, qint64 pid) {
        return std::any_of(list.begin(), list.end(), [pid](const MicUser &u) { return u.pid == pid; });
    };
    // Matches by pid alone, so a user who only moves to another device is published without a log
    // line.
    for (const MicUser &user : users) {
        if (!hasPid(m_micUsers, user.pid))
            qCInfo(lcAssertions, "mic OPENED by %s on %s", qUtf8Printable(user.appName),
                   qUtf8Printable(user.deviceUID));
    }
    for (const MicUser &user : std::as_const(m_micUsers)) {
        if (!hasPid(users, user.pid))
            qCInfo(lcAssertions, "mic RELEASED by %s", qUtf8Printable(user.appName));
    }
    m_micUsers = users;
    // Set before the signal, so a listener that asks for the device already gets the new one. An
    // empty list clears it.
    capture::setMicUserDeviceUID(users.isEmpty() ? std::nullopt : std::optional<QString>(users.first().deviceUID));
    emit micUsersChanged(m_micUsers);
}

} // namespace ph::meetings

#include "moc_AudioAssertionMonitor.cpp"
