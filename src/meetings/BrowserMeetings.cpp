/*
 * Finds meetings in browser windows by matching each window's title against one pattern per
 * service. browserMeetings() takes the current window list and hands it to meetingsIn(), which
 * keeps the windows of known browsers and asks meetingTypesOfTitle() about each title. The two
 * static methods use no state of the object, so they work on any list or title given to them.
 */
#include "meetings/BrowserMeetings.h"

#include "platform/x11/WindowList.h"

#include <QRegularExpression>

namespace ph::meetings {

namespace {
struct TitlePattern
{
    MeetingType type;
    QRegularExpression pattern;
};

// The page titles of the services' meetings in progress (not of their
// landing or sign-in pages).
const QList<TitlePattern> &titlePatterns()
{
    // The patterns carry no anchors, so text that a browser adds before or after the page title
    // does no harm.
    constexpr auto options = QRegularExpression::CaseInsensitiveOption;
    static const QList<TitlePattern> patterns = {
        // "Meet - abc-defg-hij", "Meet – abc-defg-hij"
        {MeetingType::GoogleMeet,
         QRegularExpression(QStringLiteral("\\bMeet\\s*[-–—:]\\s*[a-z]{3}-[a-z]{4}-[a-z]{3}\\b"), options)},
        {MeetingType::Zoom, QRegularExpression(QStringLiteral("\\bZoom (Meeting|Webinar)\\b"), options)},
        // "Meeting with Ana | Microsoft Teams", "Call with … | Microsoft Teams"
        {MeetingType::Teams,
         QRegularExpression(QStringLiteral("\\b(Meeting|Call)\\b.*\\|\\s*Microsoft Teams"), options)},
        {MeetingType::Webex, QRegularExpression(QStringLiteral("\\b(Cisco )?Webex Meetings?\\b"), options)},
        {MeetingType::GoToMeeting, QRegularExpression(QStringLiteral("\\bGoTo ?Meeting\\b"), options)},
    };
    return patterns;
}
} // namespace

WindowTitleMeetingSource::WindowTitleMeetingSource(std::unique_ptr<platform::x11::WindowList> windows)
    : m_windows(std::move(windows))
{ }

WindowTitleMeetingSource::~WindowTitleMeetingSource() = default;

QList<DetectedMeetingApp> WindowTitleMeetingSource::browserMeetings()
{
    // Without a window list the answer is simply no meetings.
    return m_windows ? meetingsIn(m_windows->windows()) : QList<DetectedMeetingApp> {};
}

QList<MeetingType> WindowTitleMeetingSource::meetingTypesOfTitle(const QString &title)
{
    QList<MeetingType> types;
    for (const TitlePattern &p : titlePatterns()) {
        if (p.pattern.match(title).hasMatch())
            types.append(p.type);
    }
    return types;
}

QList<DetectedMeetingApp> WindowTitleMeetingSource::meetingsIn(const QList<platform::x11::WindowInfo> &windows)
{
    QList<DetectedMeetingApp> found;
    for (const platform::x11::WindowInfo &window : windows) {
        const KnownBrowser *browser = knownBrowserForWindowClass(window.className);
        if (!browser)
            browser = knownBrowserForWindowClass(window.instanceName);
        // Windows of other programs are dropped before their title is read, so a meeting client's
        // own window never counts as a browser meeting.
        if (!browser)
            continue;
        for (MeetingType type : meetingTypesOfTitle(window.title)) {
            // Two windows of one browser that both show a Zoom meeting give one entry; if one
            // shows Zoom and the other Webex, they give two.
            const bool known = std::any_of(found.begin(), found.end(), [&](const DetectedMeetingApp &app) {
                return app.appName == browser->displayName && app.meetingType == type;
            });
            if (!known)
                found.append(DetectedMeetingApp {browser->displayName, browser->displayName, type});
        }
    }
    return found;
}

} // namespace ph::meetings
