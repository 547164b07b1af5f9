#include "core/AuthEndpoints.h"

#include <algorithm>
#include <array>

namespace ph::AuthEndpoints {
namespace {

APIEndpoint post(const QString &path, Json body)
{
    // Sign-in answers are tokens and a profile.
    return APIEndpoint(APIEndpoint::Method::Post, path, {}, std::move(body),
                       isPublicPath(path) ? APIEndpoint::Access::Public : APIEndpoint::Access::Bearer)
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

} // namespace

bool isPublicPath(const QString &path)
{
    static const std::array<QString, 6> publicPaths = {
        QStringLiteral("api/auth/v1/login/"),          QStringLiteral("api/auth/v2/email/signup/"),
        QStringLiteral("api/auth/v1/refresh/"),        QStringLiteral("api/auth/v1/google_login/"),
        QStringLiteral("api/auth/v2/reset-password/"), QStringLiteral("api/auth/v2/forgot-password/"),
    };
    return std::find(publicPaths.begin(), publicPaths.end(), path) != publicPaths.end();
}

APIEndpoint login(const LoginRequest &r)
{
    return post(QStringLiteral("api/auth/v1/login/"), Json(r));
}

APIEndpoint registerAccount(const RegisterRequest &r)
{
    return post(QStringLiteral("api/auth/v2/email/signup/"), Json(r));
}

APIEndpoint googleLogin(const GoogleLoginRequest &r)
{
    return post(QStringLiteral("api/auth/v1/google_login/"), Json(r));
}

APIEndpoint resetPassword(const ResetPasswordRequest &r)
{
    return post(QStringLiteral("api/auth/v2/reset-password/"), Json(r));
}

APIEndpoint verifyOTP(const VerifyOTPRequest &r)
{
    return post(QStringLiteral("api/auth/v2/verify/otp/"), Json(r));
}

APIEndpoint resendOTP()
{
    return post(QStringLiteral("api/auth/v2/resend/otp/"), Json(ResendOTPRequest {}));
}

APIEndpoint refreshToken(const RefreshRequest &r)
{
    return post(QStringLiteral("api/auth/v1/refresh/"), Json(r));
}

} // namespace ph::AuthEndpoints
