#include "core/AuthRecords.h"

#include "core/JsonRecord.h"

namespace ph {
namespace {

using wire::field;

// The bodies the client sends; absent members are left out.
constexpr std::tuple loginFields {field("username", &LoginRequest::username),
                                  field("password", &LoginRequest::password)};
constexpr std::tuple registerFields {
    field("first_name", &RegisterRequest::firstName),
    field("last_name", &RegisterRequest::lastName),
    field("email", &RegisterRequest::email),
    field("password", &RegisterRequest::password),
};
constexpr std::tuple googleFields {field("token", &GoogleLoginRequest::token)};
constexpr std::tuple resetFields {
    field("token", &ResetPasswordRequest::token),
    field("new_password", &ResetPasswordRequest::newPassword),
    field("confirm_password", &ResetPasswordRequest::confirmPassword),
    field("email", &ResetPasswordRequest::email),
};
constexpr std::tuple otpFields {field("otp", &VerifyOTPRequest::otp)};
constexpr std::tuple refreshFields {field("refresh", &RefreshRequest::refresh)};
constexpr std::tuple authResponseFields {
    field("token", &AuthResponse::token),
    field("refresh_token", &AuthResponse::refreshToken),
    field("expiry", &AuthResponse::expiry),
};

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
    j = wire::encodeFields(r, loginFields);
}

void to_json(Json &j, const RegisterRequest &r)
{
    j = wire::encodeFields(r, registerFields);
}

void to_json(Json &j, const GoogleLoginRequest &r)
{
    j = wire::encodeFields(r, googleFields);
}

void to_json(Json &j, const ResetPasswordRequest &r)
{
    j = wire::encodeFields(r, resetFields);
}

void to_json(Json &j, const VerifyOTPRequest &r)
{
    j = wire::encodeFields(r, otpFields);
}

void to_json(Json &j, const ResendOTPRequest &)
{
    j = Json::object();
}

void to_json(Json &j, const RefreshRequest &r)
{
    j = wire::encodeFields(r, refreshFields);
}

void to_json(Json &j, const AuthResponse &r)
{
    j = wire::encodeFields(r, authResponseFields);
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
