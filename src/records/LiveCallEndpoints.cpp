#include "records/LiveCallEndpoints.h"

namespace ph::records::LiveCallEndpoints {

APIEndpoint startCall(const StartCallRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/start-call/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint endCall(const EndCallRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/end-call/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kPageReply);
}

APIEndpoint gladiaSession(const GladiaSessionRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/integration/gladia/websocket/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint askAIQuick(const AskAIQuickRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/quick/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint sessionSummary(const QString &sessionId)
{
    return APIEndpoint::get(QStringLiteral("api/coach/sessions/") + APIEndpoint::pathSegment(sessionId)
                            + QStringLiteral("/summary/"))
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint callLiveSummary(const QString &callId)
{
    return APIEndpoint::get(QStringLiteral("api/coach/calls/") + APIEndpoint::pathSegment(callId)
                            + QStringLiteral("/live-summary/"))
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

} // namespace ph::records::LiveCallEndpoints
