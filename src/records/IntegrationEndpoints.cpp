#include "records/IntegrationEndpoints.h"

namespace ph::records::IntegrationEndpoints {

APIEndpoint integrationStatus()
{
    return APIEndpoint::get(QStringLiteral("api/integration/status/")).withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint oauthURL(const QString &integrationType)
{
    return APIEndpoint::get(QStringLiteral("api/integration/oauth/url/"),
                            {{QStringLiteral("integration_type"), integrationType}})
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint oauthToken(const OAuthTokenRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/integration/oauth/token/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint pipedreamConnectURL(const PipedreamConnectRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/integration/pipedream/connect/url/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint disconnectIntegration(const QString &integrationType)
{
    return APIEndpoint::remove(QStringLiteral("api/integration/integrations/")
                               + APIEndpoint::pathSegment(integrationType) + u'/')
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

} // namespace ph::records::IntegrationEndpoints
