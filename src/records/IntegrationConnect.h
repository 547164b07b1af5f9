#pragma once

// The bodies of the two connect requests: the OAuth code exchanged for the
// calendar's token (POST "api/integration/oauth/token/") and the hosted
// connector's page asked for an app (POST
// "api/integration/pipedream/connect/url/"). Their fields are listed in the
// order the backend documents them.

#include "records/Wire.h"

namespace ph::records {

struct OAuthTokenRequest
{
    QString integrationType; // "integration_type": the backend's integration type ("google", "microsoft")
    QString authCode; // "auth_code": the code the provider's page returned

    static OAuthTokenRequest fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const OAuthTokenRequest &, const OAuthTokenRequest &) = default;
};

struct PipedreamConnectRequest
{
    QString appName; // "app_name": the hosted connector's app name

    Json toJson() const;
};

} // namespace ph::records
