/*
 * Turns process names, desktop ids, window classes and raw strings into rows of fixed tables of
 * meeting services, applications and browsers. The process, browser and window-class lookups scan
 * in table order and return a pointer into a function-local static list, or null when no row fits,
 * so callers must not delete the result. The microphone state is converted to and from JSON here
 * too, with its meeting type stored as the raw value from the same service table.
 */
#include "meetings/MeetingModel.h"

#include <nlohmann/json.hpp>

#include <QFileInfo>
#include <QSet>

namespace ph::meetings {

namespace {
struct TypeRow
{
    MeetingType type;
    const char *raw;
    const char *display;
};

// Rows must stand in the order of the MeetingType enumerators, because row() uses the enum's value
// as the index: Teams has value 2 and picks the third row. A new enumerator needs its row at the
// same position.
constexpr TypeRow kTypes[] = {
    {MeetingType::Zoom, "zoom", "Zoom"},
    {MeetingType::GoogleMeet, "google_meet", "Google Meet"},
    {MeetingType::Teams, "teams", "Microsoft Teams"},
    {MeetingType::Webex, "webex", "Webex"},
    {MeetingType::GoToMeeting, "gotomeeting", "GoToMeeting"},
    {MeetingType::Unknown, "unknown", "Meeting"},
};

const TypeRow &row(MeetingType type)
{
    return kTypes[int(type)];
}
} // namespace

QList<MeetingType> MeetingTypes::allCases()
{
    // Unknown is part of the result, as its last entry.
    QList<MeetingType> cases;
    for (const TypeRow &r : kTypes)
        cases.append(r.type);
    return cases;
}

QString MeetingTypes::rawValue(MeetingType type)
{
    return QString::fromLatin1(row(type).raw);
}

std::optional<MeetingType> MeetingTypes::fromRawValue(const QString &raw)
{
    for (const TypeRow &r : kTypes) {
        if (raw == QLatin1String(r.raw))
            return r.type;
    }
    return std::nullopt;
}

QString MeetingTypes::displayName(MeetingType type)
{
    return QString::fromLatin1(row(type).display);
}

nlohmann::json MicMeetingState::toJson() const
{
    nlohmann::json apps = nlohmann::json::array();
    for (const QString &app : allCurrAppsUsingMic)
        apps.push_back(app.toStdString());
    nlohmann::json json {
        {"micActive", micActive}, {"appDetected", appDetected.toStdString()}, {"allCurrAppsUsingMic", apps}};
    // Without a type the key is left out instead of being written as null; fromJson() accepts both
    // forms.
    if (meetingType)
        json["meetingType"] = MeetingTypes::rawValue(*meetingType).toStdString();
    return json;
}

MicMeetingState MicMeetingState::fromJson(const nlohmann::json &json)
{
    MicMeetingState state;
    // at() throws on a missing key and get() throws on a value of the wrong kind, so no
    // half-filled state is returned.
    state.micActive = json.at("micActive").get<bool>();
    state.appDetected = QString::fromStdString(json.at("appDetected").get<std::string>());
    for (const auto &app : json.at("allCurrAppsUsingMic"))
        state.allCurrAppsUsingMic.append(QString::fromStdString(app.get<std::string>()));
    // An absent key and a null both mean that no type was set. The text "unknown" is a valid type,
    // while text outside the table, such as "Zoom" with a capital, yields no type and throws.
    if (const auto it = json.find("meetingType"); it != json.end() && !it->is_null()) {
        state.meetingType = MeetingTypes::fromRawValue(QString::fromStdString(it->get<std::string>()));
        if (!state.meetingType)
            throw nlohmann::json::other_error::create(501, "unknown meetingType", &json);
    }
    return state;
}

const QList<KnownMeetingApp> &knownMeetingApps()
{
    using T = MeetingType;
    // The Linux names must be lower case, because the lookup lower-cases its input and then
    // compares whole strings. A row with both Linux lists empty can't be matched by process. Where
    // rows share a service, the earlier one decides the names: the binary "webex" gives "Cisco
    // Webex Meetings".
    static const QList<KnownMeetingApp> apps = {
        {"us.zoom.xos", "zoom.us", T::Zoom, {"zoom", "zoom.real", "zoomwebviewhost"}, {"us.zoom.zoom", "zoom"}},
        {"com.microsoft.teams",
         "Microsoft Teams",
         T::Teams,
         {"teams", "teams-for-linux"},
         {"com.github.ismaelmartinez.teams_for_linux", "teams-for-linux", "teams"}},
        {"com.microsoft.teams2", "Microsoft Teams", T::Teams, {}, {}},
        {"com.tinyspeck.slackmacgap", "Slack", T::Unknown, {"slack"}, {"com.slack.slack", "slack"}},
        {"com.skype.skype", "Skype", T::Unknown, {"skypeforlinux", "skype"}, {"com.skype.client", "skypeforlinux"}},
        {"com.apple.FaceTime", "FaceTime", T::Unknown, {}, {}},
        {"com.webex.meetingmanager",
         "Cisco Webex Meetings",
         T::Webex,
         {"ciscocollabhost", "webex"},
         {"com.cisco.webex", "webex"}},
        {"com.logmein.GoToMeeting",
         "GoToMeeting",
         T::GoToMeeting,
         {"gotomeeting", "goto"},
         {"com.logmein.gotomeeting", "gotomeeting"}},
        {"com.bluejeans.Blue", "BlueJeans", T::Unknown, {"bluejeans", "bluejeans-v2"}, {"bluejeans", "bluejeans-v2"}},
        {"com.cisco.webexmeetingsapp", "Webex", T::Webex, {}, {}},
        {"com.hnc.Discord",
         "Discord",
         T::Unknown,
         {"discord", "discordptb", "discordcanary"},
         {"com.discordapp.discord", "discord"}},
    };
    return apps;
}

const KnownMeetingApp *knownMeetingAppForProcess(const QString &binary, const QString &appId)
{
    const QString exe = binary.toLower();
    // Lower-casing comes first, so the suffix test catches any spelling; 8 is the length of
    // ".desktop". For example "us.zoom.Zoom.desktop" becomes "us.zoom.zoom" and fits the first
    // row.
    QString id = appId.toLower();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    for (const KnownMeetingApp &app : knownMeetingApps()) {
        // Either identity is enough, and an empty one is ignored. Row order outranks the kind of
        // match: binary "slack" with id "teams" returns the Teams row, which comes before Slack.
        if ((!exe.isEmpty() && app.linuxBinaries.contains(exe)) || (!id.isEmpty() && app.linuxAppIds.contains(id)))
            return &app;
    }
    return nullptr;
}

const QList<KnownBrowser> &knownBrowsers()
{
    static const QList<KnownBrowser> browsers = {
        {"Google Chrome", {"chrome", "google-chrome", "google-chrome-stable"}, {"google-chrome"}},
        {"Chromium", {"chromium", "chromium-browser"}, {"chromium", "chromium-browser"}},
        {"Firefox", {"firefox", "firefox-esr", "firefox-bin"}, {"firefox", "firefox-esr"}},
        {"Brave", {"brave", "brave-browser"}, {"brave-browser"}},
        {"Microsoft Edge", {"msedge", "microsoft-edge"}, {"microsoft-edge"}},
        {"Opera", {"opera"}, {"opera"}},
        {"Vivaldi", {"vivaldi-bin", "vivaldi"}, {"vivaldi-stable", "vivaldi"}},
    };
    return browsers;
}

namespace {
// The member pointer selects which name list of a row is searched, so the binary and window-class
// lookups share one loop. An empty name fits no browser.
const KnownBrowser *findBrowser(QStringList KnownBrowser::*names, const QString &name)
{
    const QString lower = name.toLower();
    for (const KnownBrowser &browser : knownBrowsers()) {
        if (!lower.isEmpty() && (browser.*names).contains(lower))
            return &browser;
    }
    return nullptr;
}
} // namespace

// Expects a bare executable name: "Firefox" is found, "/usr/bin/firefox" is not.
const KnownBrowser *knownBrowserForBinary(const QString &binary)
{
    return findBrowser(&KnownBrowser::binaries, binary);
}

const KnownBrowser *knownBrowserForWindowClass(const QString &windowClass)
{
    return findBrowser(&KnownBrowser::windowClasses, windowClass);
}

bool isCallDaemon(const QString &path)
{
    if (path.isEmpty())
        return false;
    static const QSet<QString> daemons = {QStringLiteral("avconferenced"), QStringLiteral("callservicesd")};
    // Only the last path component counts, in any letter case, so a daemon is recognised in
    // whatever directory it lies. The whole name must match; a longer name that merely contains it
    // does not.
    return daemons.contains(QFileInfo(path).fileName().toLower());
}

std::optional<QString> callDaemonDisplayName(const QString &path)
{
    if (isCallDaemon(path))
        return QStringLiteral("Phone");
    return std::nullopt;
}

} // namespace ph::meetings
