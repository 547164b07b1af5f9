#include "core/AuthRecords.h"

namespace ph {
namespace {

void putOptional(Json &j, const char *key, const std::optional<QString> &value)
{
    if (value)
        j[key] = *value;
}

const Json &requireObject(const Json &j)
{
    if (!j.is_object())
        throw Json::type_error::create(302, "reply is not an object", &j);
    return j;
}

QString requiredString(const Json &j, const char *key)
{
    const Json &member = requireObject(j).at(key); // throws out_of_range when missing
    if (!member.is_string())
        throw Json::type_error::create(302, std::string(key) + " must be a string", &j);
    return member.get<QString>();
}

std::optional<QString> optionalString(const Json &j, const char *key)
{
    const auto it = requireObject(j).find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw Json::type_error::create(302, std::string(key) + " must be a string", &j);
    return it->get<QString>();
}

} // namespace

RegisterRequest RegisterRequest::fromFullName(const QString &fullName, const QString &email, const QString &password)
{
    const qsizetype space = fullName.indexOf(u' ');
    if (space < 0)
        return {fullName, QString(), email, password};
    return {fullName.left(space), fullName.mid(space + 1), email, password};
}

void to_json(Json &j, const LoginRequest &r)
{
    j = Json {{"username", r.username}, {"password", r.password}};
}

void to_json(Json &j, const RegisterRequest &r)
{
    j = Json {{"first_name", r.firstName}, {"last_name", r.lastName}, {"email", r.email}, {"password", r.password}};
}

void to_json(Json &j, const GoogleLoginRequest &r)
{
    j = Json {{"token", r.token}};
}

void to_json(Json &j, const ResetPasswordRequest &r)
{
    j = Json::object();
    putOptional(j, "token", r.token);
    putOptional(j, "new_password", r.newPassword);
    putOptional(j, "confirm_password", r.confirmPassword);
    putOptional(j, "email", r.email);
}

void to_json(Json &j, const VerifyOTPRequest &r)
{
    j = Json {{"otp", r.otp}};
}

void to_json(Json &j, const ResendOTPRequest &)
{
    j = Json::object();
}

void to_json(Json &j, const RefreshRequest &r)
{
    j = Json {{"refresh", r.refresh}};
}

void to_json(Json &j, const AuthResponse &r)
{
    j = Json {{"token", r.token}};
    putOptional(j, "refresh_token", r.refreshToken);
    putOptional(j, "expiry", r.expiry);
}

void from_json(const Json &j, AuthResponse &r)
{
    r = {requiredString(j, "token"), optionalString(j, "refresh_token"), optionalString(j, "expiry")};
}

void from_json(const Json &j, RefreshResponse &r)
{
    r = {requiredString(j, "access"), requiredString(j, "refresh"), optionalString(j, "expiry")};
}

void from_json(const Json &j, ResetPasswordResponse &r)
{
    r = {optionalString(j, "token"), optionalString(j, "refresh_token"), optionalString(j, "expiry")};
}

void from_json(const Json &j, MessageResponse &r)
{
    r = {optionalString(j, "message"), optionalString(j, "detail")};
}

GoogleAuthService::GoogleAuthService()
    : clientID(QStringLiteral(PH_GOOGLE_CLIENT_ID))
    , redirectURI(QStringLiteral("parleyhound://google-auth"))
{ }

} // namespace ph
