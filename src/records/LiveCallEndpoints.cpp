#include "records/LiveCallEndpoints.h"

namespace ph::records::LiveCallEndpoints {

APIEndpoint startCall(const StartCallRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/start-call/"), request.toJson());
}

APIEndpoint endCall(const EndCallRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/end-call/"), request.toJson());
}

APIEndpoint gladiaSession(const GladiaSessionRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/integration/gladia/websocket/"), request.toJson());
}

APIEndpoint askAIQuick(const AskAIQuickRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/quick/"), request.toJson());
}

APIEndpoint sessionSummary(const QString &sessionId)
{
    return APIEndpoint::get(QStringLiteral("api/coach/sessions/") + APIEndpoint::pathSegment(sessionId)
                            + QStringLiteral("/summary/"));
}

APIEndpoint callLiveSummary(const QString &callId)
{
    return APIEndpoint::get(QStringLiteral("api/coach/calls/") + APIEndpoint::pathSegment(callId)
                            + QStringLiteral("/live-summary/"));
}

} // namespace ph::records::LiveCallEndpoints
