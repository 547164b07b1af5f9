/*
 * Derives what the meeting cards and the panel show from the records alone; only logoSource looks
 * further, into the application's resources. Symbols and logos come from one table through
 * platform(). For the panel, preparationStatus reads the event's state, isPanelPreparing decides
 * whether the loader is up, and panelAction asks it first before choosing an action, which
 * actionTitle and actionNote then put into words. Missing input gives a fallback or an empty
 * result, not an error.
 */
#include "widget/MeetingRules.h"

#include <QFile>

#include <algorithm>
#include <iterator>

namespace ph::widget {

namespace {

using meetings::MeetingType;

struct PlatformRow
{
    MeetingType type;
    const char *symbol;
    const char *logo;
};

// The `Unknown` row has to stay last, because platform() falls back to the last row.
constexpr PlatformRow kPlatforms[] = {
    {MeetingType::Zoom, "video.fill", "zoom_icon"},
    {MeetingType::GoogleMeet, "person.3.fill", "google_meet_icon"},
    {MeetingType::Teams, "person.2.fill", "teams_icon"},
    {MeetingType::Webex, "video.badge.waveform.fill", "webex_icon"},
    {MeetingType::GoToMeeting, "phone.arrow.up.right.fill", "gotomeeting_icon"},
    {MeetingType::Unknown, "phone.fill", "meeting_icon"},
};

// No type is looked up as `Unknown`. The reference points into the constant table, so it stays
// valid as long as the program runs.
const PlatformRow &platform(std::optional<MeetingType> type)
{
    for (const PlatformRow &row : kPlatforms) {
        if (row.type == type.value_or(MeetingType::Unknown))
            return row;
    }
    // Reached by a type that has no row of its own, which then gets the symbol and logo of
    // `Unknown`.
    return kPlatforms[std::size(kPlatforms) - 1];
}

// Treats a name that is present but empty like a missing one. A name of blanks still counts as
// text.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QString platformSymbol(std::optional<MeetingType> type)
{
    return QString::fromLatin1(platform(type).symbol);
}

QString platformName(std::optional<MeetingType> type)
{
    return meetings::MeetingTypes::displayName(type.value_or(MeetingType::Unknown));
}

QString logoName(MeetingType type)
{
    return QString::fromLatin1(platform(type).logo);
}

QString logoSource(MeetingType type)
{
    const QString path = QStringLiteral(":/Parleyhound/Widget/logos/%1.svg").arg(logoName(type));
    // The same resource has two spellings: QFile wants ":/..." and QML wants "qrc:/...", so "qrc"
    // is put in front only after the check.
    return QFile::exists(path) ? QStringLiteral("qrc") + path : QString();
}

QString meetingTitle(const records::PredictedMeetingData &meeting)
{
    if (!meeting.title.isEmpty())
        return meeting.title;
    // This second title is taken whenever it is present, even if empty; "Unknown Meeting" is left
    // for a prediction that has none.
    if (meeting.meetingTitle)
        return *meeting.meetingTitle;
    return QStringLiteral("Unknown Meeting");
}

// A prediction wins over the platform even when it has no title: the card then reads "Unknown
// Meeting", not the platform's name.
QString cardTitle(const std::optional<records::PredictedMeetingData> &meeting, std::optional<MeetingType> type)
{
    return meeting ? meetingTitle(*meeting) : platformName(type);
}

QString attendeeCountText(const std::optional<records::PredictedMeetingData> &meeting)
{
    if (!meeting || !meeting->attendeeCount || *meeting->attendeeCount <= 0)
        return {};
    const qint64 count = *meeting->attendeeCount;
    return QString::number(count) + (count == 1 ? QStringLiteral(" attendee") : QStringLiteral(" attendees"));
}

QString organizerText(const std::optional<records::PredictedMeetingData> &meeting)
{
    if (!meeting || !meeting->organizer)
        return {};
    const records::MeetingOrganizer &organizer = *meeting->organizer;
    // An organizer with an empty name is shown by e-mail, since hasText turns the empty name down.
    return hasText(organizer.name) ? *organizer.name : organizer.email;
}

bool isOrganizer(const records::PredictedMeetingData &meeting, const records::MeetingAttendee &attendee)
{
    return meeting.organizer && meeting.organizer->email == attendee.email;
}

// With 7 attendees, `shown` gets the first 5 at positions 0 to 4 and `overflow` is 2; with 3, all
// are shown and `overflow` is 0. A prediction without a list gives no rows and an overflow of 0.
AttendeeRows attendeeRows(const records::PredictedMeetingData &meeting)
{
    AttendeeRows rows;
    if (!meeting.attendees)
        return rows;
    const QList<records::MeetingAttendee> &all = *meeting.attendees;
    // The type is spelled out because the list's size and kShownAttendees differ in type, which
    // std::min would not accept by deduction.
    const int shown = int(std::min<qsizetype>(all.size(), kShownAttendees));
    for (int i = 0; i < shown; ++i)
        rows.shown.append({all[i], isOrganizer(meeting, all[i]), i});
    rows.overflow = int(all.size()) - shown;
    return rows;
}

QString displayName(const records::MeetingAttendee &attendee)
{
    if (hasText(attendee.name))
        return *attendee.name;
    const qsizetype at = attendee.email.indexOf(u'@');
    // An e-mail without "@" is shown whole.
    return at < 0 ? attendee.email : attendee.email.left(at);
}

QString avatarInitial(const records::MeetingAttendee &attendee)
{
    // Both branches name existing strings, so the reference binds to one of them without a copy.
    const QString &text = hasText(attendee.name) ? *attendee.name : attendee.email;
    if (text.isEmpty())
        return {};
    // A character outside the basic plane is two code units.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toUpper();
}

std::optional<records::CallPreparationStatus> preparationStatus(const std::optional<records::CalendarEvent> &event)
{
    // An empty result can mean no event, no call on the event or a status that was not recognised.
    // panelAction tells the first case apart by testing the event itself.
    if (!event || !event->parley_hound_call)
        return std::nullopt;
    return event->parley_hound_call->status();
}

bool isPanelPreparing(const std::optional<records::CalendarEvent> &event, bool preparingOptimistically, bool stalled)
{
    // The host's own wait outranks `stalled`, so the loader returns while a retry is being
    // requested. Without that wait, `stalled` hides a running status and panelAction can offer the
    // retry.
    return preparingOptimistically || (!stalled && records::isPreparationRunning(preparationStatus(event)));
}

// The order of the tests decides the result: preparing, no event, no status, stalled, then the
// status itself. For example, a running status with `stalled` set and no wait by the host passes
// the first three and gives `RetryStalled`.
MeetingAction panelAction(const std::optional<records::CalendarEvent> &event, bool preparingOptimistically,
                          bool stalled)
{
    using Status = records::CallPreparationStatus;
    if (isPanelPreparing(event, preparingOptimistically, stalled))
        return MeetingAction::None;
    if (!event)
        return MeetingAction::StartCallNoPrep;
    const auto status = preparationStatus(event);
    // An event that has no call yet can be prepared. Past this line `status` holds a value, which
    // the dereference in the switch needs.
    if (!status)
        return MeetingAction::Prepare;
    // A preparation that has stalled offers its retry; while the retry's
    // request runs the panel waits with it.
    if (stalled && records::isPreparationRunning(status))
        return MeetingAction::RetryStalled;
    // `stalled` no longer counts here: a failed preparation gives `Retry` even if the flag is
    // still set.
    switch (*status) {
    case Status::PreparationComplete: return MeetingAction::StartCall;
    case Status::Failed: return MeetingAction::Retry;
    case Status::RefreshTokenExpired: return MeetingAction::Reconnect;
    case Status::CallAnyway: return MeetingAction::StartCallNoPrep;
    case Status::PreparingContext:
    case Status::ContextAvailable: break;
    }
    return MeetingAction::None;
}

// Two pairs of actions share a title, so a title cannot be turned back into its action; callers
// have to keep the action.
QString actionTitle(MeetingAction action)
{
    switch (action) {
    case MeetingAction::StartCallNoPrep:
    case MeetingAction::StartCall: return QStringLiteral("Start Call");
    case MeetingAction::Prepare: return QStringLiteral("Prepare");
    case MeetingAction::Retry:
    case MeetingAction::RetryStalled: return QStringLiteral("Retry");
    case MeetingAction::Reconnect: return QStringLiteral("Reconnect");
    case MeetingAction::None: break;
    }
    return {};
}

QString actionNote(MeetingAction action)
{
    switch (action) {
    case MeetingAction::Retry: return QStringLiteral("Prep failed");
    case MeetingAction::RetryStalled: return QStringLiteral("Prep is taking too long");
    case MeetingAction::None:
    case MeetingAction::StartCallNoPrep:
    case MeetingAction::Prepare:
    case MeetingAction::StartCall:
    case MeetingAction::Reconnect: break;
    }
    return {};
}

QString preparingCaption(const std::optional<records::CalendarEvent> &event)
{
    // An empty optional compares unequal to any status, so while the host waits for an event that
    // has no call yet, the caption is "Preparing context…".
    return preparationStatus(event) == records::CallPreparationStatus::ContextAvailable
        ? QStringLiteral("Researching prospect\u2026")
        : QStringLiteral("Preparing context\u2026");
}

} // namespace ph::widget
