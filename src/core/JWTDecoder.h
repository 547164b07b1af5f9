#pragma once

#include "core/Json.h"

#include <QString>

#include <optional>

namespace ph {

// Reads the claims of the backend's access token. The signature is never
// verified and no claim is required: the claims only label the signed-in user
// on screen; the backend checks the token itself.
namespace JWTDecoder {

struct Payload
{
    Json raw; // the decoded payload object

    // Claims under "user_info"; a value of another type reads as absent.
    std::optional<QString> email() const { return userInfoString("email"); }
    std::optional<QString> firstName() const { return userInfoString("first_name"); }
    // "is_email_verified" when it holds a Boolean, else "email_verified" when
    // it holds one, else false.
    bool isEmailVerified() const;

    std::optional<QString> userInfoString(const char *key) const;
    bool operator==(const Payload &) const = default;
};

// The payload of `token`; nothing when it has fewer than two segments, the
// second is not base64url or not a JSON object.
std::optional<Payload> decode(const QString &token);

} // namespace JWTDecoder
} // namespace ph
