#include "records/MeetingSyncEndpoints.h"

namespace ph::records::MeetingSyncEndpoints {

APIEndpoint meetingSync(const Json &request)
{
    return APIEndpoint::post(QStringLiteral("api/meetings/sync/"), request);
}

APIEndpoint meetingDecision(const Json &request)
{
    return APIEndpoint::post(QStringLiteral("api/meetings/decisions/"), request);
}

} // namespace ph::records::MeetingSyncEndpoints
