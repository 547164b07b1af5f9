#pragma once

// The backend's integrations (CRMs, calendars, mail).

#include "core/APIEndpoint.h"
#include "records/IntegrationConnect.h"

namespace ph::records::IntegrationEndpoints {

APIEndpoint integrationStatus();
APIEndpoint oauthURL(const QString &integrationType);
APIEndpoint oauthToken(const OAuthTokenRequest &request);
APIEndpoint pipedreamConnectURL(const PipedreamConnectRequest &request);
APIEndpoint disconnectIntegration(const QString &integrationType);

} // namespace ph::records::IntegrationEndpoints
