#include "records/PrepareFromMeeting.h"

namespace ph::records {

using wire::field;

namespace {

constexpr std::tuple requestFields {
    field("meeting_event", &PrepareFromMeetingRequest::meetingEvent),
    field("force_reprepare", &PrepareFromMeetingRequest::forceReprepare),
};

constexpr std::tuple responseFields {
    field("call_id", &PrepareFromMeetingResponse::callId),
    field("call_preparation_status", &PrepareFromMeetingResponse::callPreparationStatus),
    field("calendar_provider", &PrepareFromMeetingResponse::calendarProvider),
    field("calendar_event_id", &PrepareFromMeetingResponse::calendarEventId),
    field("please_wait_lock", &PrepareFromMeetingResponse::pleaseWaitLock),
    field("created", &PrepareFromMeetingResponse::created),
    field("prep_triggered", &PrepareFromMeetingResponse::prepTriggered),
};

} // namespace

PrepareFromMeetingRequest PrepareFromMeetingRequest::fromJson(const Json &value)
{
    return wire::decodeFields<PrepareFromMeetingRequest>(value, "prepare from meeting", requestFields);
}

Json PrepareFromMeetingRequest::toJson() const
{
    return wire::encodeFields(*this, requestFields);
}

PrepareFromMeetingResponse PrepareFromMeetingResponse::fromJson(const Json &value)
{
    return wire::decodeFields<PrepareFromMeetingResponse>(value, "prepared meeting", responseFields);
}

Json PrepareFromMeetingResponse::toJson() const
{
    return wire::encodeFields(*this, responseFields);
}

} // namespace ph::records
