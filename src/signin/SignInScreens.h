#pragma once

// One QObject per sign-in screen: its fields as typed, its flags and its
// rules. The QML views bind to them; nothing here navigates, because the
// window follows the session.

#include "core/Clock.h"
#include "signin/AuthScreen.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace ph::signin {

// Log in with an e-mail address and a password.
class LoginScreen : public ph::signin::AuthScreen
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
public:
    using AuthScreen::AuthScreen;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    // Both fields hold text.
    bool isComplete() const { return !m_email.isEmpty() && !m_password.isEmpty(); }
    bool canSubmit() const { return isComplete() && !isLoading(); }

    // The "Log in" button and Return: does nothing unless canSubmit.
    Q_INVOKABLE void submit();

signals:
    void fieldsChanged();

private:
    QString m_email;
    QString m_password;
};

// Create an account from a full name, an e-mail address and a password.
class RegisterScreen : public ph::signin::AuthScreen
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    // The failure shown under the e-mail field; empty when there is none.
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
public:
    using AuthScreen::AuthScreen;

    QString fullName() const { return m_fullName; }
    void setFullName(const QString &fullName);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString emailError() const { return m_emailError; }
    bool canSubmit() const
    {
        return !m_fullName.isEmpty() && !m_email.isEmpty() && !m_password.isEmpty() && !isLoading();
    }

    // "Create" and Return: does nothing unless canSubmit.
    Q_INVOKABLE void submit();

signals:
    void fieldsChanged();
    void emailErrorChanged();

private:
    void setEmailError(const QString &error);

    QString m_fullName;
    QString m_email;
    QString m_password;
    QString m_emailError;
};

// Ask for a password-reset link.
class ForgotPasswordScreen : public ph::signin::AuthScreen
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(bool linkSent READ linkSent NOTIFY linkSentChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
public:
    using AuthScreen::AuthScreen;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool linkSent() const { return m_linkSent; }
    bool canSubmit() const { return !m_email.isEmpty() && !isLoading() && !m_linkSent; }

    // "Send Reset Link" and Return: does nothing unless canSubmit.
    Q_INVOKABLE void submit();

signals:
    void fieldsChanged();
    void linkSentChanged();

private:
    QString m_email;
    bool m_linkSent = false;
};

// Set a new password for the token of a reset link.
class ResetPasswordScreen : public ph::signin::AuthScreen
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    // Sent along only when not empty (a link gives none).
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY tokenChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordsMatch READ passwordsMatch NOTIFY fieldsChanged)
    // "Passwords do not match" while the second field holds a different text.
    Q_PROPERTY(QString mismatchText READ mismatchText NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
public:
    using AuthScreen::AuthScreen;

    QString token() const { return m_token; }
    void setToken(const QString &token);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &password);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &password);
    bool passwordsMatch() const { return !m_confirmPassword.isEmpty() && m_confirmPassword == m_newPassword; }
    QString mismatchText() const;
    bool canSubmit() const { return !m_newPassword.isEmpty() && passwordsMatch() && !isLoading(); }

    // "Set Password" and Return: does nothing unless canSubmit.
    Q_INVOKABLE void submit();

signals:
    void tokenChanged();
    void fieldsChanged();
    // The password is set (and the user signed in when the reply said so).
    void completed();

private:
    QString m_token;
    QString m_email;
    QString m_newPassword;
    QString m_confirmPassword;
};

// Confirm the account's e-mail address with the code the backend sent to it.
// The countdown before a new code may be asked for runs on ph::Clock.
class OTPVerificationScreen : public ph::signin::AuthScreen
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString maskedEmail READ maskedEmail NOTIFY emailChanged)
    Q_PROPERTY(QString otp READ otp WRITE setOtp NOTIFY otpChanged)
    Q_PROPERTY(bool isVerifying READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isResending READ isResending NOTIFY isResendingChanged)
    Q_PROPERTY(int timer READ timer NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)
    Q_PROPERTY(bool resendEnabled READ resendEnabled NOTIFY countdownChanged)
    // The result of the last new-code request; empty when there is none.
    Q_PROPERTY(QString resendStatus READ resendStatus NOTIFY resendStatusChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
public:
    static constexpr int kCodeLength = 6;
    static constexpr int kCountdownSeconds = 30;
    static constexpr std::chrono::seconds kTick {1};
    static constexpr std::chrono::seconds kResendStatusShown {3};

    // The countdown starts now, on `clock` (Clock::shared() unless given).
    explicit OTPVerificationScreen(QObject *parent = nullptr);
    OTPVerificationScreen(Clock &clock, QObject *parent = nullptr);
    ~OTPVerificationScreen() override;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString maskedEmail() const;
    QString otp() const { return m_otp; }
    // Keeps the numeric characters, at most six (typed or pasted).
    void setOtp(const QString &otp);
    bool isResending() const { return m_isResending; }
    int timer() const { return m_timer; }
    QString countdownText() const;
    bool resendEnabled() const { return m_resendEnabled; }
    QString resendStatus() const { return m_resendStatus; }
    bool canSubmit() const { return m_otp.size() == kCodeLength && !isLoading(); }

    // "Verify" and Return: does nothing unless canSubmit. A confirmed code
    // marks the session's address verified.
    Q_INVOKABLE void submit();
    // "Resend".
    Q_INVOKABLE void resend();
    // The header's "Back": signs the user out.
    Q_INVOKABLE void back();

signals:
    void emailChanged();
    void otpChanged();
    void isResendingChanged();
    void countdownChanged();
    void resendStatusChanged();

private:
    void tick();
    void setResending(bool resending);
    void setResendStatus(const QString &status);

    std::unique_ptr<Timer> m_ticker;
    std::unique_ptr<Timer> m_statusTimer;
    QString m_email;
    QString m_otp;
    bool m_isResending = false;
    int m_timer = kCountdownSeconds;
    bool m_resendEnabled = false;
    QString m_resendStatus;
};

} // namespace ph::signin
