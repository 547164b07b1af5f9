#pragma once

// The rules behind the pre-call brief and the home panel's cards: links,
// status lines, initials, source lines, dates, meeting platforms and the
// actions a meeting card offers. Pure functions of their arguments (the date
// texts also of the locale and zone passed in).

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace ph::brief {

// An http or https address with a host: the only kind the brief and the
// panel open.
bool isWebLink(const QUrl &url);

// A meeting's join link: trimmed, parsed, http(s) with a host; none else.
std::optional<QUrl> meetingJoinUrl(const std::optional<QString> &link);

// A prospect's website as an address: trimmed, its scheme in any letter case
// accepted, https put in front when it has none; none unless the result is
// http(s) with a host.
std::optional<QUrl> prospectWebsiteUrl(const std::optional<QString> &website);

// "Preparing context…", "Researching prospect…" or "Preparing brief…".
QString preparingStatusText(const QString &status);

// Up to two initials of a person, upper-cased: from the name when it has
// text, else from the e-mail (also an empty one), else "?".
QString makeInitials(const std::optional<QString> &name, const std::optional<QString> &email);
// The name, else the e-mail's part before "@", else "Unknown".
QString attendeeDisplayName(const std::optional<QString> &name, const std::optional<QString> &email);

// The icon of a source card for the section's raw type.
QString sectionSymbol(const std::optional<QString> &type);

// "Attendee" or "attendees" in any letter case, blanks aside.
bool isAttendeeLabel(const QString &label);
// The value split at ",", ";" and line feeds into at least two non-blank items.
std::optional<QStringList> listItems(const QString &value);

// One line of a source card.
struct SourceLine
{
    enum class Kind { Gap, Plain, Labelled, List };
    Kind kind = Kind::Plain;
    QString text; // Plain: the line as it stands
    QString label; // Labelled and List: before the first ":"
    QString value; // Labelled: after it, blanks trimmed
    QStringList items; // List
    friend bool operator==(const SourceLine &, const SourceLine &) = default;
};
QList<SourceLine> sourceLines(const QString &content);

// A bullet's emphasised lead (before the first ":") and the rest; without
// emphasis or without a colon the whole text is `rest` and there is no lead.
struct BulletParts
{
    std::optional<QString> lead;
    QString rest;
    friend bool operator==(const BulletParts &, const BulletParts &) = default;
};
BulletParts bulletParts(const QString &text, bool emphasizeLabel);

// The brief's start time, read as every backend time is
// (records::parseInternetDateTime); none for anything else.
std::optional<QDateTime> parseBriefStart(const std::optional<QString> &text);
// "4 March 2025" and "3:30pm" in the locale and zone; none without a start.
std::optional<QString> meetingDateText(const std::optional<QString> &startTime, const QTimeZone &zone,
                                       const QLocale &locale);
std::optional<QString> meetingTimeText(const std::optional<QString> &startTime, const QTimeZone &zone,
                                       const QLocale &locale);

// The meeting platform of a brief's meeting: its logo name and display name.
struct MeetingPlatform
{
    QString asset;
    QString name;
    friend bool operator==(const MeetingPlatform &, const MeetingPlatform &) = default;
};
std::optional<MeetingPlatform> meetingPlatform(const std::optional<QString> &meetingLink,
                                               const std::optional<QString> &calendarProvider);
// The drawing of a meeting app ("zoom_icon"), or empty when there is none.
QString platformLogoSource(const QString &asset);

// What a meeting card offers beside its title.
enum class CardColumn {
    None, // no actions column
    Preparing, // "Preparing context…" badge
    Researching, // "Researching prospect…" badge
    Prepared, // "View Prep" and "Start Call"
    PreparedLive, // "View Prep" and "Open coach"
    ViewOnly, // a past prepared meeting: "View Prep"
    Failed, // "Prep failed" and "Retry"
    Stalled, // "Prep is taking too long" and "Retry"
    Reconnect, // "Reconnect"
    NoPrep, // "No prep"
    Prepare, // "Prepare Now"
};
struct CardInput
{
    QString source; // the event's source ("local" for this computer's calendar)
    std::optional<QString> status; // the call envelope's raw status
    bool isPast = false;
    bool isLive = false;
    bool isPreparingOptimistically = false;
    // Under way but unmoved for long (CalendarViewModel::stalledMeetingIds).
    bool isStalled = false;
};
CardColumn cardColumn(const CardInput &input);
QString cardColumnKey(CardColumn column);

// A meeting is under way when both ends parse and start <= now <= end; past
// when its end parses and lies before now.
bool isNow(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, const QDateTime &now);
bool isPast(const std::optional<QDateTime> &end, const QDateTime &now);

} // namespace ph::brief
