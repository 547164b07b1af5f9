/*
 * Ties the members of the two prepare-from-meeting records to their JSON keys, one table per
 * record, and leaves the walking of the tables to the generic wire functions. fromJson and toJson
 * of a record share its table, so a renamed key or a new entry takes effect in both directions at
 * once.
 */
#include "records/PrepareFromMeeting.h"

namespace ph::records {

using wire::field;

namespace {

constexpr std::tuple prepareFromMeetingRequestFields {
    field("meeting_event", &PrepareFromMeetingRequest::meetingEvent),
    field("force_reprepare", &PrepareFromMeetingRequest::forceReprepare),
};

// The status goes through as plain text here; status() parses it on demand, so the received text
// stays available and is what toJson writes back.
constexpr std::tuple prepareFromMeetingResponseFields {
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
    return wire::decodeFields<PrepareFromMeetingRequest>(value, "prepare from meeting",
                                                         prepareFromMeetingRequestFields);
}

Json PrepareFromMeetingRequest::toJson() const
{
    return wire::encodeFields(*this, prepareFromMeetingRequestFields);
}

PrepareFromMeetingResponse PrepareFromMeetingResponse::fromJson(const Json &value)
{
    return wire::decodeFields<PrepareFromMeetingResponse>(value, "prepared meeting", prepareFromMeetingResponseFields);
}

Json PrepareFromMeetingResponse::toJson() const
{
    return wire::encodeFields(*this, prepareFromMeetingResponseFields);
}

} // namespace ph::records
