#include "recorder/MeetingPlatform.h"

#include "recorder/MeetingDate.h"

#include <QRegularExpression>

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
    if (!text || text->isEmpty())
        return std::nullopt;
    if (auto date = parseMeetingDate(*text))
        return date;
    // Without fractional seconds: the same form, whole seconds.
    static const QRegularExpression whole(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(Z|[+-]\d{2}:\d{2})$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = whole.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return parseMeetingDate(match.captured(1) + QStringLiteral(".000") + match.captured(2));
}

} // namespace ph::recorder
