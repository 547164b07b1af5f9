#pragma once

// The backend's integrations (CRMs, calendars, mail). The bodies are passed
// as JSON until the integrations settings own their records.

#include "core/APIEndpoint.h"

namespace ph::records::IntegrationEndpoints {

APIEndpoint integrationStatus();
APIEndpoint oauthURL(const QString &integrationType);
APIEndpoint oauthToken(const Json &request);
APIEndpoint pipedreamConnectURL(const Json &request);
APIEndpoint disconnectIntegration(const QString &integrationType);

} // namespace ph::records::IntegrationEndpoints
