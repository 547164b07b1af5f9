#include "records/IntegrationEndpoints.h"

namespace ph::records::IntegrationEndpoints {

APIEndpoint integrationStatus()
{
    return APIEndpoint::get(QStringLiteral("api/integration/status/"));
}

APIEndpoint oauthURL(const QString &integrationType)
{
    return APIEndpoint::get(QStringLiteral("api/integration/oauth/url/"),
                            {{QStringLiteral("integration_type"), integrationType}});
}

APIEndpoint oauthToken(const OAuthTokenRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/integration/oauth/token/"), request.toJson());
}

APIEndpoint pipedreamConnectURL(const PipedreamConnectRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/integration/pipedream/connect/url/"), request.toJson());
}

APIEndpoint disconnectIntegration(const QString &integrationType)
{
    return APIEndpoint::remove(QStringLiteral("api/integration/integrations/")
                               + APIEndpoint::pathSegment(integrationType) + u'/');
}

} // namespace ph::records::IntegrationEndpoints
