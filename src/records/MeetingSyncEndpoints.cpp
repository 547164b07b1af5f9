#include "records/MeetingSyncEndpoints.h"

namespace ph::records::MeetingSyncEndpoints {

APIEndpoint meetingSync(const Json &request)
{
    return APIEndpoint::post(QStringLiteral("api/meetings/sync/"), request).withMaxReplyBytes(APIEndpoint::kPageReply);
}

APIEndpoint meetingDecision(const Json &request)
{
    return APIEndpoint::post(QStringLiteral("api/meetings/decisions/"), request)
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

} // namespace ph::records::MeetingSyncEndpoints
