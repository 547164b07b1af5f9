#pragma once

// The JSON bodies and replies of the backend's sign-in operations. Requests
// encode only; replies decode strictly: a required member must be a string, an
// optional one may be absent or null, and any other type fails the decode.

#include "core/Json.h"

#include <QString>

#include <optional>

namespace ph {

struct LoginRequest
{
    QString username;
    QString password;
};

struct RegisterRequest
{
    QString firstName;
    QString lastName;
    QString email;
    QString password;

    // Splits a full name once at its first space ("Ada" gives an empty last name).
    static RegisterRequest fromFullName(const QString &fullName, const QString &email, const QString &password);
};

struct GoogleLoginRequest
{
    QString token;
};

struct ResetPasswordRequest
{
    std::optional<QString> token;
    std::optional<QString> newPassword;
    std::optional<QString> confirmPassword;
    std::optional<QString> email;
};

struct VerifyOTPRequest
{
    QString otp;
};

// Sent as the empty object "{}".
struct ResendOTPRequest
{ };

struct RefreshRequest
{
    QString refresh;
};

struct AuthResponse
{
    QString token;
    std::optional<QString> refreshToken;
    std::optional<QString> expiry; // opaque: never parsed
};

struct RefreshResponse
{
    QString access;
    QString refresh;
    std::optional<QString> expiry;
    bool operator==(const RefreshResponse &) const = default;
};

struct ResetPasswordResponse
{
    std::optional<QString> token;
    std::optional<QString> refreshToken;
    std::optional<QString> expiry;
};

struct MessageResponse
{
    std::optional<QString> message;
    std::optional<QString> detail;
};

void to_json(Json &j, const LoginRequest &r);
void to_json(Json &j, const RegisterRequest &r);
void to_json(Json &j, const GoogleLoginRequest &r);
void to_json(Json &j, const ResetPasswordRequest &r);
void to_json(Json &j, const VerifyOTPRequest &r);
void to_json(Json &j, const ResendOTPRequest &r);
void to_json(Json &j, const RefreshRequest &r);
void to_json(Json &j, const AuthResponse &r);

// Throw Json::exception when the reply does not decode.
void from_json(const Json &j, AuthResponse &r);
void from_json(const Json &j, RefreshResponse &r);
void from_json(const Json &j, ResetPasswordResponse &r);
void from_json(const Json &j, MessageResponse &r);

// The Google sign-in configuration. No screen offers Google sign-in yet; the
// values are kept ready for it. The client id is a build setting.
struct GoogleAuthService
{
    QString clientID;
    QString redirectURI;

    GoogleAuthService();
};

} // namespace ph
