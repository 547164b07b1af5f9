#pragma once

// The backend's sign-in, registration and token refresh operations.

#include "core/APIEndpoint.h"
#include "core/AuthRecords.h"

namespace ph::AuthEndpoints {

APIEndpoint login(const LoginRequest &request);
APIEndpoint registerAccount(const RegisterRequest &request);
APIEndpoint googleLogin(const GoogleLoginRequest &request);
APIEndpoint resetPassword(const ResetPasswordRequest &request);
APIEndpoint verifyOTP(const VerifyOTPRequest &request);
APIEndpoint resendOTP();
APIEndpoint refreshToken(const RefreshRequest &request);

// The sign-in paths that never carry the bearer token and whose 401 is never
// answered by a token refresh.
bool isPublicPath(const QString &path);

} // namespace ph::AuthEndpoints
