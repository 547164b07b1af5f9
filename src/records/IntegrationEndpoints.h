#pragma once

// The backend's integrations (CRMs, calendars, mail) and the recorded
// meetings' upload. The bodies are passed as JSON until the integrations
// settings and the meeting upload own their records.

#include "core/APIEndpoint.h"

namespace ph::records::IntegrationEndpoints {

APIEndpoint integrationStatus();
APIEndpoint oauthURL(const QString &integrationType);
APIEndpoint oauthToken(const Json &request);
APIEndpoint pipedreamConnectURL(const Json &request);
APIEndpoint disconnectIntegration(const QString &integrationType);

} // namespace ph::records::IntegrationEndpoints

namespace ph::records::MeetingSyncEndpoints {

APIEndpoint meetingSync(const Json &request);
APIEndpoint meetingDecision(const Json &request);

} // namespace ph::records::MeetingSyncEndpoints
