#include "models/CallSession.h"

namespace ph::models {

StartCallRequest StartCallRequest::fromJson(const Json &value)
{
    return {wire::optional<PredictedMeetingData>(wire::object(value, "start call"), "meeting_event")};
}

Json StartCallRequest::toJson() const
{
    Json object = Json::object();
    wire::put(object, "meeting_event", meetingEvent);
    return object;
}

EndCallRequest EndCallRequest::fromJson(const Json &value)
{
    return {wire::required<QString>(wire::object(value, "end call"), "call_id")};
}

Json EndCallRequest::toJson() const
{
    Json object = Json::object();
    wire::put(object, "call_id", callId);
    return object;
}

} // namespace ph::models
