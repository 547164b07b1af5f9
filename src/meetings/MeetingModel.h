#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace ph::meetings {

// The service a meeting runs on.
enum class MeetingType { Zoom, GoogleMeet, Teams, Webex, GoToMeeting, Unknown };

namespace MeetingTypes {
QList<MeetingType> allCases();
QString rawValue(MeetingType type);
// Exact, case-sensitive match of the raw value; none for any other text.
std::optional<MeetingType> fromRawValue(const QString &raw);
QString displayName(MeetingType type);
} // namespace MeetingTypes

// One application found in a meeting. Identified by `appName`.
struct DetectedMeetingApp
{
    QString appName;
    QString displayName;
    MeetingType meetingType = MeetingType::Unknown;

    bool operator==(const DetectedMeetingApp &) const = default;
};

// The detector's summary of the microphone and the meeting found.
struct MicMeetingState
{
    bool micActive = false;
    QString appDetected;
    QStringList allCurrAppsUsingMic;
    std::optional<MeetingType> meetingType;

    bool operator==(const MicMeetingState &) const = default;

    nlohmann::json toJson() const;
    // Throws nlohmann::json::exception on a missing required key or an unknown
    // meeting type.
    static MicMeetingState fromJson(const nlohmann::json &json);
};

// One known meeting or call application, with its identities on macOS (the
// bundle identifier and application name its records carry) and on Linux.
struct KnownMeetingApp
{
    QString bundleId;
    QString appName;
    MeetingType type;
    QStringList linuxBinaries; // executable names, lower case
    QStringList linuxAppIds; // desktop-file ids and Flatpak ids, lower case
};

// The known meeting applications; matchers take the first row that fits.
const QList<KnownMeetingApp> &knownMeetingApps();

// The first row naming the process by executable name or by desktop/Flatpak
// id (compared case-insensitively; a ".desktop" suffix is ignored).
const KnownMeetingApp *knownMeetingAppForProcess(const QString &binary, const QString &appId);

// A web browser in which meetings run, as the Linux desktop names it.
struct KnownBrowser
{
    QString displayName;
    QStringList binaries; // executable names, lower case
    QStringList windowClasses; // WM_CLASS class or instance names, lower case
};

const QList<KnownBrowser> &knownBrowsers();
const KnownBrowser *knownBrowserForBinary(const QString &binary);
const KnownBrowser *knownBrowserForWindowClass(const QString &windowClass);

// The system's own telephony daemons, shown as "Phone".
bool isCallDaemon(const QString &path);
std::optional<QString> callDaemonDisplayName(const QString &path);

} // namespace ph::meetings
