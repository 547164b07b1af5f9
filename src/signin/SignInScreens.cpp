/*
 * Runs the sign-in forms: QML writes the fields through setters, a submit() sends one REST
 * request, and the reply ends in a failure text, a signal or a change to the session.
 * beginRequest() is the gate of each submit(): it refuses while a request is running, so every
 * reply path has to clear the running flag again. Replies that carry tokens hand that duty to
 * finishSigningIn(), which stores the session first. The code screen adds two timers, one for the
 * resend countdown and one that takes down the resend result. Wording and error sorting come from
 * the text functions in SignInText.
 */
#include "signin/SignInScreens.h"

#include "core/AuthEndpoints.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/NetworkClient.h"
#include "design/Kit.h"
#include "signin/SignInText.h"

#include <QLoggingCategory>

namespace ph::signin {

// QtInfoMsg is the lowest level enabled by default, so the qCInfo lines below are logged while
// debug output in these categories stays off unless a filter rule turns it on.
Q_LOGGING_CATEGORY(lcLogin, "com.Tarnwick.Mirel.signin.LoginScreen", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRegister, "com.Tarnwick.Mirel.signin.RegisterScreen", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReset, "com.Tarnwick.Mirel.signin.ResetPasswordScreen", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOtp, "com.Tarnwick.Mirel.signin.OTPVerificationScreen", QtInfoMsg)

namespace {

// What a failure was, for the log: never its body.
QByteArray describe(const APIError &error)
{
    // Handled ahead of the switch because it alone adds a number from the reply: a 401 logs as
    // "HTTP 401". Kinds without a wording of their own fall to the default and log their enum
    // value.
    if (error.kind() == APIError::Kind::HttpError)
        return "HTTP " + QByteArray::number(error.statusCode());
    switch (error.kind()) {
    case APIError::Kind::DecodingError: return "an undecodable reply";
    case APIError::Kind::NetworkError: return "a network failure";
    case APIError::Kind::SecureStorageUnavailable: return "the keyring refusing the session";
    default: return "error kind " + QByteArray::number(int(error.kind()));
    }
}

} // namespace

// ---- Log in ----------------------------------------------------------------

void LoginScreen::setEmail(const QString &email)
{
    // An equal value returns early inside setFormField, so a view writing back the text it has
    // just read causes no further signals. A real change emits fieldsChanged first and
    // canSubmitChanged second.
    setFormField(m_email, email, &LoginScreen::fieldsChanged);
}

void LoginScreen::setPassword(const QString &password)
{
    setFormField(m_password, password, &LoginScreen::fieldsChanged);
}

void LoginScreen::submit()
{
    // canSubmit() is evaluated before beginRequest() raises the running flag. While a request runs
    // it is false, so a second Return gets null here and sends nothing.
    const NetworkClient *rest = beginRequest(canSubmit());
    if (!rest)
        return;
    // The address goes exactly as typed: the backend judges it.
    rest->request<AuthResponse>(AuthEndpoints::login({m_email, m_password}), this,
                                [this](const APIResult<AuthResponse> &reply) {
                                    if (!reply) {
                                        // The QByteArray from describe() is a temporary that lives
                                        // until the end of this statement, which keeps constData()
                                        // valid for the call. Don't store that pointer.
                                        qCInfo(lcLogin, "Sign-in failed: %s", describe(reply.error()).constData());
                                        // The text is set before the flag is cleared, so the
                                        // failure line is already there when the form becomes
                                        // usable again.
                                        setErrorMessage(loginFailureText(reply.error()));
                                        setLoading(false);
                                        return;
                                    }
                                    // No setLoading(false) here: finishSigningIn() clears the flag
                                    // itself, after the session has been stored or refused.
                                    // Clearing it earlier would allow a second submit during the
                                    // storing.
                                    finishSigningIn(*reply);
                                });
}

// ---- Register --------------------------------------------------------------

void RegisterScreen::setFullName(const QString &fullName)
{
    setFormField(m_fullName, fullName, &RegisterScreen::fieldsChanged);
}

void RegisterScreen::setEmail(const QString &email)
{
    setFormField(m_email, email, &RegisterScreen::fieldsChanged);
}

void RegisterScreen::setPassword(const QString &password)
{
    setFormField(m_password, password, &RegisterScreen::fieldsChanged);
}

void RegisterScreen::setEmailError(const QString &error)
{
    // Emits only its own signal: canSubmit doesn't read the e-mail error, so the button stays
    // usable while the error shows.
    if (m_emailError == error)
        return;
    m_emailError = error;
    emit emailErrorChanged();
}

void RegisterScreen::submit()
{
    const NetworkClient *rest = beginRequest(canSubmit());
    if (!rest)
        return;
    // beginRequest() clears only the general failure line, so the text under the e-mail field is
    // cleared here. It comes after the null check so that a refused submit leaves the old text
    // standing.
    setEmailError({});
    const NameParts name = splitFullName(m_fullName);
    rest->request<AuthResponse>(AuthEndpoints::registerAccount({name.firstName, name.lastName, m_email, m_password}),
                                this, [this](const APIResult<AuthResponse> &reply) {
                                    if (!reply) {
                                        qCInfo(lcRegister, "Registration failed: %s",
                                               describe(reply.error()).constData());
                                        // One failure fills exactly one of the two places. Both
                                        // were emptied when the request started, so no older text
                                        // can remain in the other.
                                        const RegistrationFailure failure = registrationFailure(reply.error());
                                        if (failure.where == RegistrationFailure::Where::EmailField)
                                            setEmailError(failure.text);
                                        else
                                            setErrorMessage(failure.text);
                                        setLoading(false);
                                        return;
                                    }
                                    finishSigningIn(*reply);
                                });
}

// ---- Forgotten password -----------------------------------------------------

void ForgotPasswordScreen::setEmail(const QString &email)
{
    setFormField(m_email, email, &ForgotPasswordScreen::fieldsChanged);
}

void ForgotPasswordScreen::submit()
{
    const NetworkClient *rest = beginRequest(canSubmit());
    if (!rest)
        return;
    // The same request type serves both halves of a reset: here only the address is filled in,
    // while ResetPasswordScreen sends the passwords and, if it has them, the token and address.
    ResetPasswordRequest request;
    request.email = m_email;
    rest->request<ResetPasswordResponse>(
        AuthEndpoints::resetPassword(request), this, [this](const APIResult<ResetPasswordResponse> &reply) {
            // The reply's content is dropped and only success or the error is passed on. A 400 or
            // 404 therefore still reaches the log below, although the screen shows the
            // confirmation for it.
            const LinkRequestOutcome outcome
                = linkRequestOutcome(reply ? APIResult<void>() : APIResult<void>(reply.error()));
            if (!reply)
                qCInfo(lcReset, "Reset-link request answered with %s", describe(reply.error()).constData());
            setErrorMessage(outcome.errorMessage);
            // linkSent only goes from false to true. It is set before the running flag is cleared
            // because canSubmit reads both: the other order would make the form submittable for a
            // moment after the link was sent.
            if (outcome.linkSent && !m_linkSent) {
                m_linkSent = true;
                emit linkSentChanged();
            }
            setLoading(false);
        });
}

// ---- Reset password ---------------------------------------------------------

void ResetPasswordScreen::setToken(const QString &token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged();
}

void ResetPasswordScreen::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    // The email property shares the token's notify signal. Neither value is read by canSubmit, so
    // canSubmitChanged isn't emitted for them.
    emit tokenChanged();
}

void ResetPasswordScreen::setNewPassword(const QString &password)
{
    setFormField(m_newPassword, password, &ResetPasswordScreen::fieldsChanged);
}

void ResetPasswordScreen::setConfirmPassword(const QString &password)
{
    setFormField(m_confirmPassword, password, &ResetPasswordScreen::fieldsChanged);
}

QString ResetPasswordScreen::mismatchText() const
{
    // An empty second field gives no warning, so nothing shows before the user starts on it.
    // passwordsMatch() is still false then, which keeps canSubmit false without a text.
    if (m_confirmPassword.isEmpty() || m_confirmPassword == m_newPassword)
        return {};
    return QStringLiteral("Passwords do not match");
}

void ResetPasswordScreen::submit()
{
    const NetworkClient *rest = beginRequest(canSubmit());
    if (!rest)
        return;
    ResetPasswordRequest request;
    // Token and address are assigned only when they hold text; otherwise the request's members
    // stay as constructed.
    if (!m_token.isEmpty())
        request.token = m_token;
    request.newPassword = m_newPassword;
    request.confirmPassword = m_confirmPassword;
    if (!m_email.isEmpty())
        request.email = m_email;
    rest->request<ResetPasswordResponse>(
        AuthEndpoints::resetPassword(request), this, [this](const APIResult<ResetPasswordResponse> &reply) {
            if (!reply) {
                qCInfo(lcReset, "Password reset failed: %s", describe(reply.error()).constData());
                setErrorMessage(reply.error().description());
                setLoading(false);
                return;
            }
            // A reply without a token means the password was set but nobody is signed in, so there
            // is no session to store and completed() can follow at once.
            if (!reply->token) {
                setLoading(false);
                emit completed();
                return;
            }
            // completed() waits for the session to be stored. If the keyring refuses the tokens,
            // finishSigningIn() shows that on the screen and the callback doesn't run.
            finishSigningIn(AuthResponse {*reply->token, reply->refreshToken, reply->expiry},
                            [this] { emit completed(); });
        });
}

// ---- E-mail code ------------------------------------------------------------

OTPVerificationScreen::OTPVerificationScreen(QObject *parent)
    : OTPVerificationScreen(Clock::shared(), parent)
{ }

// Both timers come from the given clock, so the countdown and the status display follow the same
// time source. The ticker starts here and isn't stopped by resend(); the status timer starts only
// after a successful resend.
OTPVerificationScreen::OTPVerificationScreen(Clock &clock, QObject *parent)
    : AuthScreen(parent)
    , m_ticker(clock.createTimer())
    , m_statusTimer(clock.createTimer())
{
    connect(m_ticker.get(), &Timer::timeout, this, &OTPVerificationScreen::tick);
    m_ticker->start(kTick);
    m_statusTimer->setSingleShot(true);
    // Ends the display of a successful resend: the status text and the resending flag go together,
    // kResendStatusShown after the reply.
    connect(m_statusTimer.get(), &Timer::timeout, this, [this] {
        setResendStatus({});
        setResending(false);
    });
}

OTPVerificationScreen::~OTPVerificationScreen() = default;

void OTPVerificationScreen::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

QString OTPVerificationScreen::maskedEmail() const
{
    return signin::maskedEmail(m_email);
}

void OTPVerificationScreen::setOtp(const QString &otp)
{
    const QString code = design::kit::filterCode(otp, kCodeLength);
    // With "12" stored, typing "12a" filters back to "12": the stored code is unchanged, but the
    // view still holds the extra letter. The signal makes it read the property again.
    if (m_otp == code) {
        if (code != otp)
            emit otpChanged(); // the view shows the filtered code again
        return;
    }
    m_otp = code;
    emit otpChanged();
    emit canSubmitChanged();
}

QString OTPVerificationScreen::countdownText() const
{
    return signin::countdownText(m_timer);
}

void OTPVerificationScreen::tick()
{
    // From 30, thirty ticks bring the counter to 0, and the tick after that enables resending.
    // Further ticks change nothing and emit nothing until resend() refills the counter.
    if (m_timer < 1) {
        if (!m_resendEnabled) {
            m_resendEnabled = true;
            emit countdownChanged();
        }
        return;
    }
    --m_timer;
    emit countdownChanged();
}

void OTPVerificationScreen::setResending(bool resending)
{
    if (m_isResending == resending)
        return;
    m_isResending = resending;
    emit isResendingChanged();
}

void OTPVerificationScreen::setResendStatus(const QString &status)
{
    if (m_resendStatus == status)
        return;
    m_resendStatus = status;
    emit resendStatusChanged();
}

void OTPVerificationScreen::submit()
{
    const NetworkClient *rest = beginRequest(canSubmit());
    if (!rest)
        return;
    rest->request<MessageResponse>(
        AuthEndpoints::verifyOTP({m_otp}), this, [this](const APIResult<MessageResponse> &reply) {
            if (!reply) {
                qCInfo(lcOtp, "Code verification failed: %s", describe(reply.error()).constData());
                setErrorMessage(QStringLiteral("That OTP doesn't seem right. Please check and try again."));
                setLoading(false);
                return;
            }
            // A successful HTTP reply isn't enough: the address counts as verified only when the
            // message equals this text exactly, including case.
            if (reply->message != QStringLiteral("EMAIL_VERIFICATION_SUCCESS")) {
                qCInfo(lcOtp, "Code verification not confirmed by the reply");
                setErrorMessage(QStringLiteral("Verification failed. Please try again."));
                setLoading(false);
                return;
            }
            setLoading(false);
            // Last: the window leaves this screen once the address is verified.
            if (AuthManager *manager = session())
                manager->markEmailVerified();
        });
}

void OTPVerificationScreen::resend()
{
    // Uses client() instead of beginRequest(), so asking for a new code neither sets the running
    // flag nor clears the failure line, and a typed code can still be submitted meanwhile.
    const NetworkClient *rest = client();
    if (!rest)
        return;
    setResending(true);
    setResendStatus({});
    // A timeout still pending from an earlier success would otherwise clear the resending flag and
    // status in the middle of this request.
    m_statusTimer->stop();
    rest->request<MessageResponse>(AuthEndpoints::resendOTP(), this, [this](const APIResult<MessageResponse> &reply) {
        if (!reply) {
            qCInfo(lcOtp, "New code request failed: %s", describe(reply.error()).constData());
            setResendStatus(QStringLiteral("❌ Failed to resend OTP. Please try again."));
            // A failure starts no timer: the flag drops at once, while the text stays until the
            // next resend.
            setResending(false);
            return;
        }
        // Counter and flag change together before the single countdownChanged, since timer,
        // countdownText and resendEnabled all notify through it. isResending stays true until the
        // status timer fires.
        m_timer = kCountdownSeconds;
        m_resendEnabled = false;
        emit countdownChanged();
        setResendStatus(QStringLiteral("✅ OTP resent successfully"));
        m_statusTimer->start(std::chrono::duration_cast<std::chrono::milliseconds>(kResendStatusShown));
    });
}

void OTPVerificationScreen::back()
{
    // Without a session this does nothing. The screen isn't closed from here: leaving it follows
    // from the session change.
    if (AuthManager *manager = session())
        manager->logout();
}

} // namespace ph::signin

#include "moc_SignInScreens.cpp"
