#pragma once

// The upload of meetings recorded on the device and of the user's decisions
// about detected meetings. The bodies are passed as JSON until the meeting
// upload owns its records.

#include "core/APIEndpoint.h"

namespace ph::records::MeetingSyncEndpoints {

APIEndpoint meetingSync(const Json &request);
APIEndpoint meetingDecision(const Json &request);

} // namespace ph::records::MeetingSyncEndpoints
