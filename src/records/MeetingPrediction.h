#pragma once

// Which calendar meeting is under way (POST "api/askai/current-meeting-predict/"),
// and the meeting record that the prediction service and the platform calendar
// both describe. Strict: a wrongly typed member fails the record, and one bad
// element fails its list.

#include "records/Wire.h"

namespace ph::records {

struct MeetingOrganizer
{
    QString email; // "email", required
    std::optional<QString> name; // "name"
    std::optional<bool> isSelf; // "self": the organizer is the signed-in user

    static MeetingOrganizer fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const MeetingOrganizer &, const MeetingOrganizer &) = default;
};

struct MeetingAttendee
{
    QString email; // "email", required
    std::optional<QString> name; // "name"
    std::optional<QString> responseStatus; // "response_status", as received
    std::optional<bool> isSelf; // "self"

    static MeetingAttendee fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const MeetingAttendee &, const MeetingAttendee &) = default;
};

struct PredictedMeetingData
{
    std::optional<QString> eventId; // "event_id"
    QString title; // "title", required
    std::optional<qint64> attendeeCount; // "attendee_count"
    std::optional<QList<MeetingAttendee>> attendees; // "attendees"
    std::optional<QString> conferenceId; // "conference_id"
    std::optional<QString> description; // "description"
    std::optional<QString> endTime; // "end_time", the service's text
    std::optional<QString> htmlLink; // "html_link"
    std::optional<QString> joinUrl; // "join_url"
    std::optional<QString> location; // "location"
    std::optional<QString> meetingCode; // "meeting_code"
    std::optional<QString> meetingType; // "meeting_type"
    std::optional<MeetingOrganizer> organizer; // "organizer"
    std::optional<QString> source; // "source"; "eventkit" for the device's own calendar
    std::optional<QString> startTime; // "start_time", the service's text
    std::optional<QString> status; // "status"
    std::optional<QString> timezone; // "timezone"
    std::optional<QString> meetingTitle; // "meeting_title"
    std::optional<QString> meetingUrl; // "meeting_url"

    // The event id when there is one, else an identity made from the title,
    // times, links and source, the same on every read.
    QString id() const;

    static PredictedMeetingData fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const PredictedMeetingData &, const PredictedMeetingData &) = default;
};

// The meeting types the client sends.
namespace MeetingType {
inline constexpr const char *zoom = "zoom";
inline constexpr const char *googleMeet = "google_meet";
inline constexpr const char *teams = "teams";
inline constexpr const char *webex = "webex";
inline constexpr const char *goToMeeting = "gotomeeting";
inline constexpr const char *unknown = "unknown";
} // namespace MeetingType

struct PredictMeetingRequest
{
    std::optional<QString> meetingType; // "meeting_type"

    static PredictMeetingRequest fromJson(const Json &value);
    Json toJson() const;
};

struct PredictMeetingResponse
{
    std::optional<PredictedMeetingData> predictedMeeting; // "predicted_meeting"; absent: no prediction

    static PredictMeetingResponse fromJson(const Json &value);
    Json toJson() const;
};

// Body of POST "api/askai/meeting-preparation/".
struct PrepareMeetingRequest
{
    PredictedMeetingData meetingEvent; // "meeting_event", required
    std::optional<QString> callId; // "call_id"

    static PrepareMeetingRequest fromJson(const Json &value);
    Json toJson() const;
};

// Body of POST "api/askai/meeting-from-url/".
struct MeetingFromURLRequest
{
    std::optional<QString> meetingUrl; // "meeting_url"
    std::optional<QString> meetingCode; // "meeting_code"

    static MeetingFromURLRequest fromJson(const Json &value);
    Json toJson() const;
};

} // namespace ph::records
