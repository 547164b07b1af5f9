#pragma once

#include "devserver/DevServer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

namespace ph::devserver {

class Backend;

// The backend's registration, e-mail code and password-reset operations on a
// DevServer, over the Backend's accounts:
// - "api/auth/v2/email/signup/" creates an unverified account and signs it
//   in; an address that has an account answers 400 with
//   {"email": [...], "code": "email_taken"}, a missing field 400 with its
//   field error;
// - "api/auth/v2/verify/otp/" and "api/auth/v2/resend/otp/" (bearer token)
//   check the e-mailed code (always Backend::kDemoOtp) and "send" a new one;
// - "api/auth/v2/reset-password/" with only "email" e-mails a reset link
//   (an address without an account gets the same answer and no link), and
//   with "token",
//   "new_password" and "confirm_password" sets the password, uses the link
//   up and signs the account in; "api/auth/v2/forgot-password/" sends links too.
// What would go by e-mail is announced by signals, which the standalone
// server prints so a developer can open the link.
class SignInRoutes : public QObject
{
    Q_OBJECT
public:
    SignInRoutes(DevServer &server, Backend &backend, QObject *parent = nullptr);

    // The latest reset link e-mailed to `email`; empty when none is open.
    QUrl resetLinkFor(const QString &email) const;

signals:
    // "parleyhound://reset-password?token=..."
    void resetLinkIssued(const QString &email, const QUrl &link);
    void codeSent(const QString &email, const QString &code);

private:
    Reply signUp(const Request &request);
    Reply verifyCode(const Request &request);
    Reply resendCode(const Request &request);
    Reply resetPassword(const Request &request);
    Reply sendResetLink(const QString &email);

    Backend &m_backend;
    QHash<QString, QString> m_resetTokens; // token -> e-mail
    QHash<QString, QString> m_latestResetToken; // e-mail -> token
};

} // namespace ph::devserver
