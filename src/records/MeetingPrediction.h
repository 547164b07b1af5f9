#pragma once

// Which calendar meeting is under way (POST "api/askai/current-meeting-predict/"),
// and the meeting record that the prediction service and the platform calendar
// both describe. Strict: a wrongly typed member fails the record, and one bad
// element fails its list.

#include "records/Wire.h"

namespace ph::records {

struct MeetingOrganizer
{
    QString email;
    std::optional<QString> name;
    std::optional<bool> isSelf; // the organizer is the signed-in user

    static MeetingOrganizer fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const MeetingOrganizer &, const MeetingOrganizer &) = default;
};

struct MeetingAttendee
{
    QString email;
    std::optional<QString> name;
    std::optional<QString> responseStatus; // as received
    std::optional<bool> isSelf;

    static MeetingAttendee fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const MeetingAttendee &, const MeetingAttendee &) = default;
};

struct PredictedMeetingData
{
    std::optional<QString> eventId;
    QString title;
    std::optional<qint64> attendeeCount;
    std::optional<QList<MeetingAttendee>> attendees;
    std::optional<QString> conferenceId;
    std::optional<QString> description;
    std::optional<QString> endTime; // the service's text
    std::optional<QString> htmlLink;
    std::optional<QString> joinUrl;
    std::optional<QString> location;
    std::optional<QString> meetingCode;
    std::optional<QString> meetingType;
    std::optional<MeetingOrganizer> organizer;
    std::optional<QString> source; // "eventkit" for the device's own calendar
    std::optional<QString> startTime; // the service's text
    std::optional<QString> status;
    std::optional<QString> timezone;
    std::optional<QString> meetingTitle;
    std::optional<QString> meetingUrl;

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
    std::optional<QString> meetingType;

    static PredictMeetingRequest fromJson(const Json &value);
    Json toJson() const;
};

struct PredictMeetingResponse
{
    std::optional<PredictedMeetingData> predictedMeeting; // absent: no prediction

    static PredictMeetingResponse fromJson(const Json &value);
    Json toJson() const;
};

// Body of POST "api/askai/meeting-preparation/".
struct PrepareMeetingRequest
{
    PredictedMeetingData meetingEvent;
    std::optional<QString> callId;

    static PrepareMeetingRequest fromJson(const Json &value);
    Json toJson() const;
};

// Body of POST "api/askai/meeting-from-url/".
struct MeetingFromURLRequest
{
    std::optional<QString> meetingUrl;
    std::optional<QString> meetingCode;

    static MeetingFromURLRequest fromJson(const Json &value);
    Json toJson() const;
};

} // namespace ph::records
