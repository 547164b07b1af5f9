#include "records/MeetingPrediction.h"

namespace ph::records {

using wire::field;

namespace {

constexpr std::tuple meetingPredictionOrganizerFields {
    field("email", &MeetingOrganizer::email),
    field("name", &MeetingOrganizer::name),
    field("self", &MeetingOrganizer::isSelf),
};

constexpr std::tuple meetingPredictionAttendeeFields {
    field("email", &MeetingAttendee::email),
    field("name", &MeetingAttendee::name),
    field("response_status", &MeetingAttendee::responseStatus),
    field("self", &MeetingAttendee::isSelf),
};

constexpr std::tuple meetingPredictionMeetingFields {
    field("event_id", &PredictedMeetingData::eventId),
    field("title", &PredictedMeetingData::title),
    field("attendee_count", &PredictedMeetingData::attendeeCount),
    field("attendees", &PredictedMeetingData::attendees),
    field("conference_id", &PredictedMeetingData::conferenceId),
    field("description", &PredictedMeetingData::description),
    field("end_time", &PredictedMeetingData::endTime),
    field("html_link", &PredictedMeetingData::htmlLink),
    field("join_url", &PredictedMeetingData::joinUrl),
    field("location", &PredictedMeetingData::location),
    field("meeting_code", &PredictedMeetingData::meetingCode),
    field("meeting_type", &PredictedMeetingData::meetingType),
    field("organizer", &PredictedMeetingData::organizer),
    field("source", &PredictedMeetingData::source),
    field("start_time", &PredictedMeetingData::startTime),
    field("status", &PredictedMeetingData::status),
    field("timezone", &PredictedMeetingData::timezone),
    field("meeting_title", &PredictedMeetingData::meetingTitle),
    field("meeting_url", &PredictedMeetingData::meetingUrl),
};

constexpr std::tuple predictRequestFields {field("meeting_type", &PredictMeetingRequest::meetingType)};

constexpr std::tuple predictResponseFields {field("predicted_meeting", &PredictMeetingResponse::predictedMeeting)};

constexpr std::tuple prepareFields {
    field("meeting_event", &PrepareMeetingRequest::meetingEvent),
    field("call_id", &PrepareMeetingRequest::callId),
};

constexpr std::tuple fromUrlFields {
    field("meeting_url", &MeetingFromURLRequest::meetingUrl),
    field("meeting_code", &MeetingFromURLRequest::meetingCode),
};

} // namespace

MeetingOrganizer MeetingOrganizer::fromJson(const Json &value)
{
    return wire::decodeFields<MeetingOrganizer>(value, "organizer", meetingPredictionOrganizerFields);
}

Json MeetingOrganizer::toJson() const
{
    return wire::encodeFields(*this, meetingPredictionOrganizerFields);
}

MeetingAttendee MeetingAttendee::fromJson(const Json &value)
{
    return wire::decodeFields<MeetingAttendee>(value, "attendee", meetingPredictionAttendeeFields);
}

Json MeetingAttendee::toJson() const
{
    return wire::encodeFields(*this, meetingPredictionAttendeeFields);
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
    return wire::decodeFields<PredictedMeetingData>(value, "predicted meeting", meetingPredictionMeetingFields);
}

Json PredictedMeetingData::toJson() const
{
    return wire::encodeFields(*this, meetingPredictionMeetingFields);
}

PredictMeetingRequest PredictMeetingRequest::fromJson(const Json &value)
{
    return wire::decodeFields<PredictMeetingRequest>(value, "prediction request", predictRequestFields);
}

Json PredictMeetingRequest::toJson() const
{
    return wire::encodeFields(*this, predictRequestFields);
}

PredictMeetingResponse PredictMeetingResponse::fromJson(const Json &value)
{
    return wire::decodeFields<PredictMeetingResponse>(value, "prediction", predictResponseFields);
}

Json PredictMeetingResponse::toJson() const
{
    return wire::encodeFields(*this, predictResponseFields);
}

PrepareMeetingRequest PrepareMeetingRequest::fromJson(const Json &value)
{
    return wire::decodeFields<PrepareMeetingRequest>(value, "meeting preparation", prepareFields);
}

Json PrepareMeetingRequest::toJson() const
{
    return wire::encodeFields(*this, prepareFields);
}

MeetingFromURLRequest MeetingFromURLRequest::fromJson(const Json &value)
{
    return wire::decodeFields<MeetingFromURLRequest>(value, "meeting from URL", fromUrlFields);
}

Json MeetingFromURLRequest::toJson() const
{
    return wire::encodeFields(*this, fromUrlFields);
}

} // namespace ph::records
