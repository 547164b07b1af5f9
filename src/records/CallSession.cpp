/*
 * Maps the start-call and end-call bodies to and from JSON. Each body has one field table that its
 * fromJson and toJson share, so a key changed there changes in both directions at once.
 */
#include "records/CallSession.h"

namespace ph::records {

namespace {

constexpr std::tuple callSessionStartFields {wire::field("meeting_event", &StartCallRequest::meetingEvent)};
constexpr std::tuple endFields {wire::field("call_id", &EndCallRequest::callId)};

} // namespace

StartCallRequest StartCallRequest::fromJson(const Json &value)
{
    return wire::decodeFields<StartCallRequest>(value, "start call", callSessionStartFields);
}

Json StartCallRequest::toJson() const
{
    return wire::encodeFields(*this, callSessionStartFields);
}

EndCallRequest EndCallRequest::fromJson(const Json &value)
{
    return wire::decodeFields<EndCallRequest>(value, "end call", endFields);
}

Json EndCallRequest::toJson() const
{
    return wire::encodeFields(*this, endFields);
}

} // namespace ph::records
