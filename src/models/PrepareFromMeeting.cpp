#include "models/PrepareFromMeeting.h"

namespace ph::models {

using wire::put;
using wire::required;

PrepareFromMeetingRequest PrepareFromMeetingRequest::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "prepare from meeting");
    return {required<CalendarEvent>(object, "meeting_event"), required<bool>(object, "force_reprepare")};
}

Json PrepareFromMeetingRequest::toJson() const
{
    Json object = Json::object();
    put(object, "meeting_event", meetingEvent);
    put(object, "force_reprepare", forceReprepare);
    return object;
}

PrepareFromMeetingResponse PrepareFromMeetingResponse::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "prepared meeting");
    return {
        required<qint64>(object, "call_id"),
        required<QString>(object, "call_preparation_status"),
        required<QString>(object, "calendar_provider"),
        required<QString>(object, "calendar_event_id"),
        required<bool>(object, "please_wait_lock"),
        required<bool>(object, "created"),
        required<bool>(object, "prep_triggered"),
    };
}

Json PrepareFromMeetingResponse::toJson() const
{
    Json object = Json::object();
    put(object, "call_id", callId);
    put(object, "call_preparation_status", callPreparationStatus);
    put(object, "calendar_provider", calendarProvider);
    put(object, "calendar_event_id", calendarEventId);
    put(object, "please_wait_lock", pleaseWaitLock);
    put(object, "created", created);
    put(object, "prep_triggered", prepTriggered);
    return object;
}

} // namespace ph::models
