#include "recorder/MeetingPlatform.h"

#include "records/TimeText.h"

namespace ph::recorder {

std::optional<meetings::MeetingType> meetingTypeForApp(const QString &app)
{
    QString text = app;
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    text = text.toLower();
    if (text.isEmpty())
        return std::nullopt;
    const auto &apps = meetings::knownMeetingApps();
    for (const meetings::KnownMeetingApp &row : apps) {
        if (row.appName.toLower() == text || row.bundleId.toLower() == text)
            return row.type;
    }
    // The Linux identities: executable names and desktop or Flatpak ids.
    QString id = text;
    if (id.endsWith(u".desktop"))
        id.chop(8);
    for (const meetings::KnownMeetingApp &row : apps) {
        if (row.linuxBinaries.contains(id) || row.linuxAppIds.contains(id))
            return row.type;
    }
    return std::nullopt;
}

std::optional<meetings::MeetingType> meetingTypeFromEventText(const std::optional<QString> &first,
                                                              const std::optional<QString> &second,
                                                              const std::optional<QString> &third)
{
    using T = meetings::MeetingType;
    static const QList<QPair<QString, T>> patterns {
        {QStringLiteral("zoom.us"), T::Zoom},
        {QStringLiteral("teams.microsoft.com"), T::Teams},
        {QStringLiteral("teams.live.com"), T::Teams},
        {QStringLiteral("webex.com"), T::Webex},
        {QStringLiteral("gotomeeting.com"), T::GoToMeeting},
        {QStringLiteral("goto.com/meeting"), T::GoToMeeting},
        {QStringLiteral("meet.google.com"), T::GoogleMeet},
    };
    QStringList texts;
    for (const auto *text : {&first, &second, &third}) {
        if (*text)
            texts.append((*text)->toLower());
    }
    const QString joined = texts.join(u' ');
    if (joined.isEmpty())
        return std::nullopt;
    for (const auto &[pattern, type] : patterns) {
        if (joined.contains(pattern))
            return type;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseCalendarDate(const std::optional<QString> &text)
{
    return text ? records::parseInternetDateTime(*text) : std::nullopt;
}

} // namespace ph::recorder
