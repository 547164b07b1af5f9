#include "models/MeetingPrediction.h"

namespace ph::models {

MeetingOrganizer MeetingOrganizer::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "organizer");
    return {
        wire::required<QString>(object, "email"),
        wire::optional<QString>(object, "name"),
        wire::optional<bool>(object, "self"),
    };
}

Json MeetingOrganizer::toJson() const
{
    Json object = Json::object();
    wire::put(object, "email", email);
    wire::put(object, "name", name);
    wire::put(object, "self", isSelf);
    return object;
}

MeetingAttendee MeetingAttendee::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "attendee");
    return {
        wire::required<QString>(object, "email"),
        wire::optional<QString>(object, "name"),
        wire::optional<QString>(object, "response_status"),
        wire::optional<bool>(object, "self"),
    };
}

Json MeetingAttendee::toJson() const
{
    Json object = Json::object();
    wire::put(object, "email", email);
    wire::put(object, "name", name);
    wire::put(object, "response_status", responseStatus);
    wire::put(object, "self", isSelf);
    return object;
}

QString PredictedMeetingData::id() const
{
    if (eventId)
        return *eventId;
    const QString none;
    return contentIdentity({u"meeting", title, startTime.value_or(none), endTime.value_or(none), joinUrl.value_or(none),
                            meetingUrl.value_or(none), meetingCode.value_or(none), source.value_or(none)});
}

PredictedMeetingData PredictedMeetingData::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "predicted meeting");
    PredictedMeetingData meeting;
    meeting.eventId = wire::optional<QString>(object, "event_id");
    meeting.title = wire::required<QString>(object, "title");
    meeting.attendeeCount = wire::optional<qint64>(object, "attendee_count");
    meeting.attendees = wire::optional<QList<MeetingAttendee>>(object, "attendees");
    meeting.conferenceId = wire::optional<QString>(object, "conference_id");
    meeting.description = wire::optional<QString>(object, "description");
    meeting.endTime = wire::optional<QString>(object, "end_time");
    meeting.htmlLink = wire::optional<QString>(object, "html_link");
    meeting.joinUrl = wire::optional<QString>(object, "join_url");
    meeting.location = wire::optional<QString>(object, "location");
    meeting.meetingCode = wire::optional<QString>(object, "meeting_code");
    meeting.meetingType = wire::optional<QString>(object, "meeting_type");
    meeting.organizer = wire::optional<MeetingOrganizer>(object, "organizer");
    meeting.source = wire::optional<QString>(object, "source");
    meeting.startTime = wire::optional<QString>(object, "start_time");
    meeting.status = wire::optional<QString>(object, "status");
    meeting.timezone = wire::optional<QString>(object, "timezone");
    meeting.meetingTitle = wire::optional<QString>(object, "meeting_title");
    meeting.meetingUrl = wire::optional<QString>(object, "meeting_url");
    return meeting;
}

Json PredictedMeetingData::toJson() const
{
    Json object = Json::object();
    wire::put(object, "event_id", eventId);
    wire::put(object, "title", title);
    wire::put(object, "attendee_count", attendeeCount);
    wire::put(object, "attendees", attendees);
    wire::put(object, "conference_id", conferenceId);
    wire::put(object, "description", description);
    wire::put(object, "end_time", endTime);
    wire::put(object, "html_link", htmlLink);
    wire::put(object, "join_url", joinUrl);
    wire::put(object, "location", location);
    wire::put(object, "meeting_code", meetingCode);
    wire::put(object, "meeting_type", meetingType);
    wire::put(object, "organizer", organizer);
    wire::put(object, "source", source);
    wire::put(object, "start_time", startTime);
    wire::put(object, "status", status);
    wire::put(object, "timezone", timezone);
    wire::put(object, "meeting_title", meetingTitle);
    wire::put(object, "meeting_url", meetingUrl);
    return object;
}

PredictMeetingRequest PredictMeetingRequest::fromJson(const Json &value)
{
    return {wire::optional<QString>(wire::object(value, "predict request"), "meeting_type")};
}

Json PredictMeetingRequest::toJson() const
{
    Json object = Json::object();
    wire::put(object, "meeting_type", meetingType);
    return object;
}

PredictMeetingResponse PredictMeetingResponse::fromJson(const Json &value)
{
    return {wire::optional<PredictedMeetingData>(wire::object(value, "prediction"), "predicted_meeting")};
}

Json PredictMeetingResponse::toJson() const
{
    Json object = Json::object();
    wire::put(object, "predicted_meeting", predictedMeeting);
    return object;
}

PrepareMeetingRequest PrepareMeetingRequest::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "meeting preparation");
    return {
        wire::required<PredictedMeetingData>(object, "meeting_event"),
        wire::optional<QString>(object, "call_id"),
    };
}

Json PrepareMeetingRequest::toJson() const
{
    Json object = Json::object();
    wire::put(object, "meeting_event", meetingEvent);
    wire::put(object, "call_id", callId);
    return object;
}

MeetingFromURLRequest MeetingFromURLRequest::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "meeting from URL");
    return {wire::optional<QString>(object, "meeting_url"), wire::optional<QString>(object, "meeting_code")};
}

Json MeetingFromURLRequest::toJson() const
{
    Json object = Json::object();
    wire::put(object, "meeting_url", meetingUrl);
    wire::put(object, "meeting_code", meetingCode);
    return object;
}

} // namespace ph::models
