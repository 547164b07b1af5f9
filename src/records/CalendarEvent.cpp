/*
 * Reads calendar events from JSON, writes them back, and derives the texts shown for a meeting. An
 * event is read member by member, so a bad optional member costs only itself, while organizers and
 * attendees decode as whole records through their field tables. The provider is worked out from
 * link, location, source and provider name, and the platform label builds on that result. Writing
 * uses a separate table, so a new event member needs both an entry there and a read in
 * CalendarEvent::fromJson.
 */
#include "records/CalendarEvent.h"

#include "records/TimeText.h"

#include <QLocale>
#include <QTimeZone>

namespace ph::records {

QString conferenceProviderLabel(ConferenceProvider provider)
{
    switch (provider) {
    case ConferenceProvider::GoogleMeet: return QStringLiteral("Google Meet");
    case ConferenceProvider::Teams: return QStringLiteral("Teams / Outlook");
    case ConferenceProvider::Zoom: return QStringLiteral("Zoom");
    case ConferenceProvider::Webex: return QStringLiteral("Webex");
    case ConferenceProvider::GoTo: return QStringLiteral("GoTo Meeting");
    case ConferenceProvider::None: break;
    }
    // Callers that need visible text for None must supply it themselves, as platformLabel() does.
    return {};
}

namespace {

// Used for both reading and writing, so the two directions cannot drift apart in their keys.
constexpr std::tuple calendarEventOrganizerFields {
    wire::field("name", &EventOrganizer::name),
    wire::field("email", &EventOrganizer::email),
};

constexpr std::tuple calendarEventAttendeeFields {
    wire::field("name", &EventAttendee::name),
    wire::field("email", &EventAttendee::email),
    wire::field("response_status", &EventAttendee::response_status),
};

// Encoding only: decoding reads each member on its own (CalendarEvent::fromJson).
constexpr std::tuple eventFields {
    wire::field("event_id", &CalendarEvent::event_id),
    wire::field("title", &CalendarEvent::title),
    wire::field("start_time", &CalendarEvent::start_time),
    wire::field("end_time", &CalendarEvent::end_time),
    wire::field("status", &CalendarEvent::status),
    wire::field("source", &CalendarEvent::source),
    wire::field("online_meeting_provider", &CalendarEvent::online_meeting_provider),
    wire::field("organizer", &CalendarEvent::organizer),
    wire::field("attendees", &CalendarEvent::attendees),
    wire::field("description", &CalendarEvent::description),
    wire::field("meeting_link", &CalendarEvent::meeting_link),
    wire::field("location", &CalendarEvent::location),
    wire::field("parley_hound_call", &CalendarEvent::parley_hound_call),
};

// True for absent, empty and whitespace-only text, so a location of two spaces never becomes a
// label.
bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

EventOrganizer EventOrganizer::fromJson(const Json &value)
{
    return wire::decodeFields<EventOrganizer>(value, "organizer", calendarEventOrganizerFields);
}

Json EventOrganizer::toJson() const
{
    return wire::encodeFields(*this, calendarEventOrganizerFields);
}

EventAttendee EventAttendee::fromJson(const Json &value)
{
    return wire::decodeFields<EventAttendee>(value, "attendee", calendarEventAttendeeFields);
}

Json EventAttendee::toJson() const
{
    return wire::encodeFields(*this, calendarEventAttendeeFields);
}

QString EventAttendee::id() const
{
    if (email)
        return *email;
    // An absent name or answer counts as empty text. Two attendees without e-mail who share both
    // therefore get the same id.
    return contentIdentity({u"attendee", name.value_or(QString()), response_status.value_or(QString())});
}

QString CalendarEvent::displayTitle() const
{
    // A title made only of spaces trims to nothing and is treated like a missing one.
    const QString trimmed = title ? title->trimmed() : QString();
    return trimmed.isEmpty() ? QStringLiteral("Untitled meeting") : trimmed;
}

QString CalendarEvent::startTimeText() const
{
    return startTimeText(QTimeZone::systemTimeZone(), QLocale::system());
}

QString CalendarEvent::startTimeText(const QTimeZone &zone, const QLocale &locale) const
{
    const std::optional<QDateTime> start = parseDate(start_time);
    if (!start)
        return {};
    // The zone conversion comes before formatting, so a start of 15:30 UTC reads as 5:30 PM in a
    // zone two hours ahead. AP selects the 12-hour clock.
    return locale.toString(start->toTimeZone(zone), QStringLiteral("h:mm AP"));
}

std::optional<QDateTime> CalendarEvent::parseDate(QStringView text)
{
    return parseInternetDateTime(text);
}

std::optional<ConferenceProvider> CalendarEvent::providerFromLink(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Lower-casing makes the host tests ignore case, and contains() finds a host inside longer
    // text, such as a room name followed by a join link. When a text names two services, the first
    // test that matches wins.
    const QString lower = text->toLower();
    if (lower.contains(u"zoom.us"))
        return ConferenceProvider::Zoom;
    if (lower.contains(u"teams.microsoft"))
        return ConferenceProvider::Teams;
    if (lower.contains(u"webex.com"))
        return ConferenceProvider::Webex;
    if (lower.contains(u"gotomeeting") || lower.contains(u"goto.com") || lower.contains(u"gotomeet.me"))
        return ConferenceProvider::GoTo;
    if (lower.contains(u"meet.google.com"))
        return ConferenceProvider::GoogleMeet;
    return std::nullopt;
}

// Goes from the most specific evidence to the least: the link's host, the location's host, the
// calendar source, then the provider name. The first that answers decides.
ConferenceProvider CalendarEvent::conferenceProvider() const
{
    // An empty string counts as absent. With neither link nor provider name, only the location is
    // consulted and the source is ignored, so an Outlook event that has just a room name gives
    // None, not Teams.
    const bool hasLink = meeting_link && !meeting_link->isEmpty();
    const bool hasProvider = online_meeting_provider && !online_meeting_provider->isEmpty();
    if (!hasLink && !hasProvider)
        return providerFromLink(location).value_or(ConferenceProvider::None);

    // Hosts come before the source, so an Outlook event with a Zoom link is shown as Zoom.
    if (const auto provider = providerFromLink(meeting_link))
        return *provider;
    if (const auto provider = providerFromLink(location))
        return *provider;
    // Reached when no host was recognised. It precedes the provider name, so for an Outlook event
    // that name has no effect.
    if (source == QStringLiteral("outlook"))
        return ConferenceProvider::Teams;
    // Also guards the dereference of online_meeting_provider below.
    if (!hasProvider)
        return ConferenceProvider::None; // a link no host rule knows names no service
    // Compared exactly, before lower-casing; the substring tests below have no Teams case.
    if (online_meeting_provider == QStringLiteral("teamsForBusiness"))
        return ConferenceProvider::Teams;
    const QString provider = online_meeting_provider->toLower();
    if (provider.contains(u"zoom"))
        return ConferenceProvider::Zoom;
    if (provider.contains(u"webex"))
        return ConferenceProvider::Webex;
    if (provider.contains(u"goto"))
        return ConferenceProvider::GoTo;
    if (provider.contains(u"hangout") || provider.contains(u"google"))
        return ConferenceProvider::GoogleMeet;
    return ConferenceProvider::None;
}

QString CalendarEvent::platformLabel() const
{
    const ConferenceProvider provider = conferenceProvider();
    if (provider != ConferenceProvider::None)
        return conferenceProviderLabel(provider);
    // Blankness is tested on trimmed text, but the location is returned with its spaces intact. It
    // comes before the link test, so a room name wins over "Online meeting".
    if (!isBlank(location))
        return *location;
    if (!isBlank(meeting_link))
        return QStringLiteral("Online meeting");
    return QStringLiteral("No meeting link");
}

// Takes the first character of the first two space-separated words: "Ana Maria Silva" gives "AM".
// An e-mail address without spaces is a single word and gives one letter.
QString CalendarEvent::organizerInitials() const
{
    QString source = QStringLiteral("U");
    if (organizer && organizer->name)
        source = *organizer->name;
    else if (organizer && organizer->email)
        source = *organizer->email;

    QString initials;
    int words = 0;
    for (const QStringView word : QStringView(source).split(u' ', Qt::SkipEmptyParts)) {
        // A character outside the basic plane takes two UTF-16 units, and taking only the first
        // would leave half a surrogate pair. The size check keeps a one-unit word from asking for
        // two.
        const qsizetype length = word.size() > 1 && word.front().isHighSurrogate() ? 2 : 1;
        initials += word.left(length).toString().toUpper();
        if (++words == 2)
            break;
    }
    return initials;
}

CalendarEvent CalendarEvent::fromJson(const Json &value)
{
    const Json &object = wire::requireObject(value, "event");
    CalendarEvent event;
    // The one member read with required: without a usable id the event does not decode, and
    // UpcomingEventsResponse drops and counts it.
    event.event_id = wire::required<QString>(object, "event_id");
    event.title = wire::lenient<QString>(object, "title");
    event.start_time = wire::lenient<QString>(object, "start_time").value_or(QString());
    event.end_time = wire::lenient<QString>(object, "end_time").value_or(QString());
    event.status = wire::lenient<QString>(object, "status");
    event.source = wire::lenient<QString>(object, "source");
    event.online_meeting_provider = wire::lenient<QString>(object, "online_meeting_provider");
    event.organizer = wire::lenient<EventOrganizer>(object, "organizer");
    // A missing or non-array value leaves attendees absent, while an empty array gives an empty
    // list. The number of attendees left out is not kept, unlike that of events.
    if (const Json *list = wire::member(object, "attendees"); list && list->is_array())
        event.attendees = wire::readEach<EventAttendee>(object, "attendees").items;
    event.description = wire::lenient<QString>(object, "description");
    event.meeting_link = wire::lenient<QString>(object, "meeting_link");
    event.location = wire::lenient<QString>(object, "location");
    event.parley_hound_call = wire::lenient<ParleyhoundCallEnvelope>(object, "parley_hound_call");
    return event;
}

Json CalendarEvent::toJson() const
{
    return wire::encodeFields(*this, eventFields);
}

UpcomingEventsResponse UpcomingEventsResponse::fromJson(const Json &value)
{
    const Json &object = wire::requireObject(value, "upcoming events");
    auto google = wire::readEach<CalendarEvent>(object, "google_meetings");
    auto outlook = wire::readEach<CalendarEvent>(object, "outlook_meetings");
    UpcomingEventsResponse reply;
    reply.google_meetings = std::move(google.items);
    reply.outlook_meetings = std::move(outlook.items);
    // Only the items were moved out above, so both counts can still be read here.
    reply.droppedEventCount = google.dropped + outlook.dropped;
    // A received total is kept even when events were dropped, so it can exceed the two lists
    // together. Without one, two Google events and one Outlook event give 3.
    reply.total_count = wire::lenient<qint64>(object, "total_count")
                            .value_or(reply.google_meetings.size() + reply.outlook_meetings.size());
    reply.google_error = wire::lenient<QString>(object, "google_error");
    reply.outlook_error = wire::lenient<QString>(object, "outlook_error");
    return reply;
}

} // namespace ph::records
