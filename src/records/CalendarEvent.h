#pragma once

// The meetings of one day from the calendars linked through the backend
// (GET "api/askai/all-upcoming-events/"). These lists are read tolerantly:
// an event or attendee that does not decode is left out, and the reply
// counts the events it left out.

#include "records/CallPreparation.h"

class QLocale;
class QTimeZone;

namespace ph::records {

enum class ConferenceProvider { GoogleMeet, Teams, Zoom, Webex, GoTo, None };

// "Google Meet", "Teams / Outlook", "Zoom", "Webex", "GoTo Meeting"; empty for None.
QString conferenceProviderLabel(ConferenceProvider provider);

// Strict within itself; a bad organizer leaves the event's organizer absent.
struct EventOrganizer
{
    std::optional<QString> name;
    std::optional<QString> email;

    static EventOrganizer fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const EventOrganizer &, const EventOrganizer &) = default;
};

// Strict within itself; a bad attendee is left out of the event's list.
struct EventAttendee
{
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> response_status; // as received

    // The e-mail address when there is one, else an identity made from the
    // attendee's name and answer, the same on every read.
    QString id() const;

    static EventAttendee fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const EventAttendee &, const EventAttendee &) = default;
};

// One meeting. Field names are the JSON keys. Only "event_id" is required;
// every other member that is missing, null or malformed falls back on its own.
struct CalendarEvent
{
    QString event_id;
    std::optional<QString> title;
    QString start_time; // the backend's time text; empty when missing or malformed
    QString end_time;
    std::optional<QString> status;
    std::optional<QString> source; // "outlook" counts for the provider
    std::optional<QString> online_meeting_provider; // "teamsForBusiness", ...
    std::optional<EventOrganizer> organizer;
    std::optional<QList<EventAttendee>> attendees;
    std::optional<QString> description;
    std::optional<QString> meeting_link;
    std::optional<QString> location; // may itself hold a join link
    std::optional<ParleyhoundCallEnvelope> parley_hound_call;

    const QString &id() const { return event_id; }
    // The trimmed title, or "Untitled meeting".
    QString displayTitle() const;
    // The start as "h:mm AM" in the given zone and locale; empty when the start does not parse.
    QString startTimeText() const;
    QString startTimeText(const QTimeZone &zone, const QLocale &locale) const;
    ConferenceProvider conferenceProvider() const;
    // The provider's label; for none the location, "Online meeting" when only
    // an unrecognised link is known, else "No meeting link".
    QString platformLabel() const;
    // One or two upper-case letters of the organizer's name or e-mail; "U" without either.
    QString organizerInitials() const;

    static std::optional<QDateTime> parseDate(QStringView text);
    // The service a join link or location text points at; nothing when no host is known.
    static std::optional<ConferenceProvider> providerFromLink(const std::optional<QString> &text);

    static CalendarEvent fromJson(const Json &value);
    Json toJson() const;
};

// The reply of the upcoming-events request. Decoding fails only when the body
// is not an object.
struct UpcomingEventsResponse
{
    QList<CalendarEvent> google_meetings;
    QList<CalendarEvent> outlook_meetings;
    qint64 total_count = 0; // as received, else the number of events kept
    std::optional<QString> google_error;
    std::optional<QString> outlook_error;
    qint64 droppedEventCount = 0; // elements of the two lists that did not decode

    static UpcomingEventsResponse fromJson(const Json &value);
};

} // namespace ph::records
