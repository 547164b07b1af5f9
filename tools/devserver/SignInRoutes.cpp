/*
 * Answers sign-up, code checks and password resets by validating the request body, then changing
 * accounts in the shared Backend, which also makes the token replies. Two hashes carry a reset
 * from sendResetLink to resetPassword: one maps a token to its address, the other keeps the newest
 * token per address for resetLinkFor. Signals are emitted before the reply is returned, so a
 * directly connected slot has the code or link first. Request addresses are trimmed and
 * lower-cased before they reach an account or a hash.
 */
#include "devserver/SignInRoutes.h"

#include "devserver/Backend.h"
#include "devserver/JsonReplies.h"

#include <QUrlQuery>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace ph::devserver {
namespace {

using nlohmann::json;

// Builds the shape {"email": ["message"]}: the braces make an object of the one name-value pair,
// and json::array keeps the message a list although there is just one.
Reply fieldError(const char *field, const char *message)
{
    return jsonReply(400, json {{field, json::array({message})}});
}

} // namespace

SignInRoutes::SignInRoutes(DevServer &server, Backend &backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    server.route("POST", QStringLiteral("/api/auth/v2/email/signup/"), [this](const Request &r) { return signUp(r); });
    server.route("POST", QStringLiteral("/api/auth/v2/verify/otp/"),
                 [this](const Request &r) { return verifyCode(r); });
    server.route("POST", QStringLiteral("/api/auth/v2/resend/otp/"),
                 [this](const Request &r) { return resendCode(r); });
    server.route("POST", QStringLiteral("/api/auth/v2/reset-password/"),
                 [this](const Request &r) { return resetPassword(r); });
    server.route("POST", QStringLiteral("/api/auth/v2/forgot-password/"), [this](const Request &r) {
        return sendResetLink(stringField(requestObject(r), "email").trimmed().toLower());
    });
}

QUrl SignInRoutes::resetLinkFor(const QString &email) const
{
    // A used token leaves m_resetTokens but stays in m_latestResetToken, so both are consulted:
    // after a reset with the newest token the result is an empty QUrl, not a dead link.
    const QString token = m_latestResetToken.value(email.toLower());
    if (token.isEmpty() || !m_resetTokens.contains(token))
        return {};
    QUrl link(QStringLiteral("parleyhound://reset-password"));
    link.setQuery(QUrlQuery {{QStringLiteral("token"), token}});
    return link;
}

Reply SignInRoutes::signUp(const Request &request)
{
    const json body = requestObject(request);
    const QString email = stringField(body, "email").trimmed().toLower();
    if (email.isEmpty())
        return fieldError("email", "This field may not be blank.");
    // "ana" and "ana@" fail here, "ana@x" passes.
    if (!email.contains(u'@') || email.endsWith(u'@'))
        return fieldError("email", "Enter a valid email address.");
    if (stringField(body, "password").isEmpty())
        return fieldError("password", "This field may not be blank.");
    // Checked before addAccount, so a repeated sign-up leaves the existing account and its
    // password as they are.
    if (m_backend.hasAccount(email))
        return jsonReply(
            400, json {{"email", json::array({"A user with this email already exists."})}, {"code", "email_taken"}});
    m_backend.addAccount(email, stringField(body, "password"), stringField(body, "first_name"), false);
    emit codeSent(email, QString::fromLatin1(Backend::kDemoOtp));
    return m_backend.tokenReply(201, email);
}

Reply SignInRoutes::verifyCode(const Request &request)
{
    const std::optional<QString> email = m_backend.bearerEmail(request);
    if (!email)
        return jsonReply(401, json {{"detail", "Authentication credentials were not provided."}});
    // The bearer token has already named the account, so the body needs just the code.
    if (stringField(requestObject(request), "otp") != QLatin1String(Backend::kDemoOtp))
        return jsonReply(400, json {{"detail", "Invalid code"}});
    m_backend.markVerified(*email);
    return jsonReply(200, json {{"message", "EMAIL_VERIFICATION_SUCCESS"}});
}

Reply SignInRoutes::resendCode(const Request &request)
{
    const std::optional<QString> email = m_backend.bearerEmail(request);
    if (!email)
        return jsonReply(401, json {{"detail", "Authentication credentials were not provided."}});
    emit codeSent(*email, QString::fromLatin1(Backend::kDemoOtp));
    return jsonReply(200, json {{"message", "OTP_SENT"}});
}

Reply SignInRoutes::resetPassword(const Request &request)
{
    const json body = requestObject(request);
    // The presence of the key decides, not its value: a "token" that is present but unknown is
    // answered 400 below and sends no link.
    if (!body.contains("token"))
        return sendResetLink(stringField(body, "email").trimmed().toLower());
    const QString email = m_resetTokens.value(stringField(body, "token"));
    if (email.isEmpty())
        return jsonReply(400, json {{"detail", "This reset link is invalid or has expired."}});
    const QString password = stringField(body, "new_password");
    if (password.isEmpty())
        return fieldError("new_password", "This field may not be blank.");
    if (password != stringField(body, "confirm_password"))
        return fieldError("confirm_password", "Passwords do not match.");
    // Removed only once both password checks have passed: a mistyped confirmation leaves the link
    // usable for another try, while a second use after success gets the 400 above.
    m_resetTokens.remove(stringField(body, "token"));
    m_backend.setPassword(email, password);
    // The link came by e-mail: following it proves the address.
    m_backend.markVerified(email);
    return m_backend.tokenReply(200, email);
}

Reply SignInRoutes::sendResetLink(const QString &email)
{
    if (email.isEmpty())
        return fieldError("email", "This field may not be blank.");
    // The same answer whether or not the address has an account: nobody
    // learns which addresses do. Only an account's address gets a link.
    if (!m_backend.hasAccount(email))
        return jsonReply(200, json {{"message", "RESET_EMAIL_SENT"}});
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_resetTokens.insert(token, email);
    m_latestResetToken.insert(email, token);
    // Both inserts must come first, since resetLinkFor reads both hashes to build the link.
    emit resetLinkIssued(email, resetLinkFor(email));
    return jsonReply(200, json {{"message", "RESET_EMAIL_SENT"}});
}

} // namespace ph::devserver

#include "moc_SignInRoutes.cpp"
