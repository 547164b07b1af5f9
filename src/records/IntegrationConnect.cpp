#include "records/IntegrationConnect.h"

namespace ph::records {
namespace {

constexpr std::tuple oauthTokenRequestFields {
    wire::field("integration_type", &OAuthTokenRequest::integrationType),
    wire::field("auth_code", &OAuthTokenRequest::authCode),
};

constexpr std::tuple pipedreamConnectRequestFields {
    wire::field("app_name", &PipedreamConnectRequest::appName),
};

} // namespace

OAuthTokenRequest OAuthTokenRequest::fromJson(const Json &value)
{
    return wire::decodeFields<OAuthTokenRequest>(value, "OAuth token request", oauthTokenRequestFields);
}

Json OAuthTokenRequest::toJson() const
{
    return wire::encodeFields(*this, oauthTokenRequestFields);
}

Json PipedreamConnectRequest::toJson() const
{
    return wire::encodeFields(*this, pipedreamConnectRequestFields);
}

} // namespace ph::records
