// The sign-in screens' rules against the development backend: each screen's
// outcomes as a table, the guards that keep to one request, the code screen's
// countdown on the manual clock, and the flow's handling of reset links.

#include "dashboard/AppFixture.h"

#include "core/Clock.h"
#include "devserver/SignInRoutes.h"
#include "shell/AppEvents.h"
#include "signin/AuthFlow.h"
#include "signin/SignInScreens.h"
#include "signin/SignInText.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

using namespace ph;
using namespace ph::signin;
using ph::devserver::Reply;
using ph::test::AppFixture;

// Lets a Reply be a column type: QTest::addColumn and QFETCH carry the values as QVariants. The
// macro has to stand at global scope, so it sits ahead of the anonymous namespace.
Q_DECLARE_METATYPE(ph::devserver::Reply)

namespace {

// The account the backend knows by itself. Rows that queue no reply depend on this pair signing
// in, and on this address already being taken at registration.
const QString kDemo = QString::fromLatin1(devserver::Backend::kDemoEmail);
const QString kDemoPassword = QString::fromLatin1(devserver::Backend::kDemoPassword);
// The three texts below are spelled out here, so a change of the wording shown to the user fails
// the rows that expect it.
const QString kServers = QStringLiteral("Our servers are having trouble. Please try again in a moment.");
const QString kTooMany = QStringLiteral("Too many attempts. Please wait a moment and try again.");
const QString kUnreadable = QStringLiteral("We couldn't read the server's response. Please try again.");
// Taken from the error itself, unlike the texts above: these rows check which error is shown, not
// how it is worded.
const QString kKeyring = APIError::secureStorageUnavailable().description();

// No reply at all: a row that leaves the backend's own answer.
Reply none()
{
    // Zero is no HTTP status, so the tests can read `reply.status != 0` as "queue this reply". A
    // row with none() queues nothing.
    return Reply::empty(0);
}

// Points new REST clients at a port nobody listens on.
void goOffline()
{
    // With no port given, listen() lets the system pick a free one. Closing the socket again
    // leaves a port number that refuses connections, so a request fails at once and needs no
    // timeout.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    AppConfig::setInfoDictionary(
        Json {{"API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toStdString()}});
}

// The last body sent to `path`, as compact JSON text.
QString lastBody(AppFixture &fixture, const char *path)
{
    // No request gives an empty string, which never equals the JSON text a test expects, so a
    // missing request fails the comparison. Parsing and dumping the body again takes the client's
    // own spacing out of it.
    const auto requests = fixture.server.requestsTo(QString::fromLatin1(path));
    return requests.isEmpty() ? QString()
                              : QString::fromStdString(Json::parse(requests.last().body.toStdString()).dump());
}

// The expected side of a lastBody() comparison, written by the same dump() so that both texts have
// the same form.
QString text(const Json &json)
{
    return QString::fromStdString(json.dump());
}

// Runs a screen's action and waits for it to end.
template<typename Screen> bool runToEnd(Screen &screen)
{
    // Relies on submit() setting isLoading before it returns. If it does not, the screen refused
    // to start, and false keeps that from passing for a finished request. The wait runs the event
    // loop, which the network needs, and gives up after 10 seconds.
    screen.submit();
    if (!screen.isLoading())
        return false;
    return QTest::qWaitFor([&] { return !screen.isLoading(); }, 10000);
}

} // namespace

// Most tests here come in pairs: the _data function fills a table and its partner runs once for
// each row, with a fixture and screen of its own. A row either leaves the answer to the backend or
// queues a ready-made reply for the path, which covers answers the backend would not give by
// itself.
class TestSignInScreens : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and every data row, so a shared clock set during one does not reach
    // the next.
    void cleanup() { Clock::setShared(nullptr); }

    void logIn_data()
    {
        // There is no column for being signed in: an empty error stands for it, and logIn()
        // derives the expected session state from that.
        QTest::addColumn<QString>("password");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("keyringWorks");
        QTest::addColumn<QString>("error");
        QTest::newRow("signed in") << kDemoPassword << none() << true << "";
        QTest::newRow("wrong password (401)") << "nope" << none() << true << "Email or password is incorrect.";
        // The server's own "slow down" must not reach the user; the status alone decides the text.
        QTest::newRow("429") << kDemoPassword << Reply::json(429, R"({"detail":"slow down"})") << true << kTooMany;
        QTest::newRow("500") << kDemoPassword << Reply::json(500, "{}") << true << kServers;
        // A 200 is not enough: without a token there is no session, and the reply counts as
        // unreadable.
        QTest::newRow("reply without token") << kDemoPassword << Reply::json(200, "{}") << true << kUnreadable;
        // The server accepts this password, but a session that cannot be stored is not kept, so
        // the user stays signed out.
        QTest::newRow("keyring refuses the session") << kDemoPassword << none() << false << kKeyring;
    }

    void logIn()
    {
        QFETCH(QString, password);
        QFETCH(Reply, reply);
        QFETCH(bool, keyringWorks);
        QFETCH(QString, error);
        AppFixture fixture;
        fixture.keychain->setAvailable(keyringWorks);
        if (reply.status != 0)
            fixture.server.enqueue("POST", QStringLiteral("/api/auth/v1/login/"), reply);
        LoginScreen screen;
        screen.setSession(&fixture.auth);
        screen.setEmail(kDemo);
        screen.setPassword(password);
        QVERIFY(runToEnd(screen));
        QCOMPARE(screen.errorMessage(), error);
        // One check for both directions: an error must leave the user signed out, and no error
        // must mean signed in.
        QCOMPARE(fixture.auth.isAuthenticated(), error.isEmpty());
        // The fields keep what was typed.
        QCOMPARE(screen.password(), password);
    }

    // Empty fields, or a sign-in already running, start nothing; the address
    // goes exactly as typed.
    void logInSendsOneRequestAsTyped()
    {
        AppFixture fixture;
        LoginScreen screen;
        screen.setSession(&fixture.auth);
        screen.setEmail(QStringLiteral("  demo@parleyhound.dev "));
        // The password is still empty, so this submit must not reach the server. The request count
        // at the end covers it too.
        screen.submit();
        QVERIFY(!screen.isLoading());
        screen.setPassword(QStringLiteral("pw"));
        QVERIFY(screen.canSubmit());
        // The delay keeps the first request running while submit() is called again below. Without
        // it the reply might be in before the guard is tested.
        Reply slow = Reply::json(401, "{}");
        slow.delay = std::chrono::milliseconds(200);
        fixture.server.enqueue("POST", QStringLiteral("/api/auth/v1/login/"), slow);
        screen.submit();
        QVERIFY(!screen.canSubmit());
        screen.submit();
        QTRY_VERIFY(!screen.isLoading());
        // Three calls of submit() and one request: the first lacked a password and the third came
        // while the second was running.
        QCOMPARE(fixture.server.requestsTo(QStringLiteral("/api/auth/v1/login/")).size(), 1);
        // Both leading spaces and the trailing one are still in the address, which travels under
        // the key "username".
        QCOMPARE(lastBody(fixture, "/api/auth/v1/login/"),
                 text(Json {{"username", "  demo@parleyhound.dev "}, {"password", "pw"}}));
    }

    void registration_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<Reply>("reply");
        // Errors about the address belong to its field, the others to the screen as a whole. No
        // row expects both, and a row that expects neither is a successful registration.
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("error");
        QTest::newRow("new account") << "ada@example.com" << none() << ""
                                     << "";
        QTest::newRow("address taken") << kDemo << none() << kEmailTakenText << "";
        // The screen does not judge the address itself: "ada" is sent, as the body check in
        // registration() confirms, and the error comes from the answer.
        QTest::newRow("malformed address") << "ada" << none() << "Enter a valid email address."
                                           << "";
        // A field message that is not about the address is shown word for word as the general
        // error.
        QTest::newRow("another 400") << "ada@example.com"
                                     << Reply::json(400, R"({"password":["This password is too common."]})") << ""
                                     << "This password is too common.";
        // With an empty body there is nothing to quote, so a general text takes its place.
        QTest::newRow("400 without a message") << "ada@example.com" << Reply::json(400, "") << ""
                                               << "That request couldn't be processed. Please check your input and "
                                                  "try again.";
        QTest::newRow("500") << "ada@example.com" << Reply::json(500, "{}") << "" << kServers;
    }

    void registration()
    {
        QFETCH(QString, email);
        QFETCH(Reply, reply);
        QFETCH(QString, emailError);
        QFETCH(QString, error);
        AppFixture fixture;
        if (reply.status != 0)
            fixture.server.enqueue("POST", QStringLiteral("/api/auth/v2/email/signup/"), reply);
        RegisterScreen screen;
        screen.setSession(&fixture.auth);
        // The name is split at its first space: "Ada King Lovelace" is sent as first name "Ada"
        // and last name "King Lovelace".
        screen.setFullName(QStringLiteral("Ada King Lovelace"));
        screen.setEmail(email);
        screen.setPassword(QStringLiteral("secret-1"));
        QVERIFY(runToEnd(screen));
        QCOMPARE(screen.emailError(), emailError);
        QCOMPARE(screen.errorMessage(), error);
        const bool registered = emailError.isEmpty() && error.isEmpty();
        QCOMPARE(fixture.auth.isAuthenticated(), registered);
        if (registered)
            QVERIFY(!fixture.auth.isEmailVerified()); // the code screen comes next
        // Checked for the failing rows as well, since each of them must have sent the request
        // before it was refused.
        QCOMPARE(lastBody(fixture, "/api/auth/v2/email/signup/"),
                 text(Json {{"first_name", "Ada"},
                            {"last_name", "King Lovelace"},
                            {"email", email.toStdString()},
                            {"password", "secret-1"}}));
    }

    // A new attempt clears the e-mail field's error when it starts.
    void registrationClearsItsErrorsOnANewAttempt()
    {
        AppFixture fixture;
        RegisterScreen screen;
        screen.setSession(&fixture.auth);
        screen.setFullName(QStringLiteral("Ada"));
        screen.setEmail(kDemo);
        screen.setPassword(QStringLiteral("pw"));
        // The demo address is taken, so this attempt ends with the field error that the next one
        // has to clear.
        QVERIFY(runToEnd(screen));
        QCOMPARE(screen.emailError(), kEmailTakenText);
        // A slow reply of another kind: the screen is still waiting when the field error is
        // checked, so only the start of the attempt can have cleared it.
        Reply slow = Reply::json(500, "{}");
        slow.delay = std::chrono::milliseconds(200);
        fixture.server.enqueue("POST", QStringLiteral("/api/auth/v2/email/signup/"), slow);
        screen.submit();
        QVERIFY(screen.emailError().isEmpty());
        screen.submit(); // running: ignored
        QTRY_VERIFY(!screen.isLoading());
        // One request from the first attempt and one from the slow one; the submit made in between
        // adds none.
        QCOMPARE(fixture.server.requestsTo(QStringLiteral("/api/auth/v2/email/signup/")).size(), 2);
        QCOMPARE(screen.errorMessage(), kServers);
    }

    void forgottenPassword_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("offline");
        // For an unknown address, a 404 or a 400 the screen still says the link was sent, so it
        // looks the same whether or not the account exists. Only failures that say nothing about
        // the address are shown: 429, 502, an unreadable reply or no connection.
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        QTest::newRow("sent") << kDemo << none() << false << true << "";
        QTest::newRow("no such account") << "nobody@example.com" << none() << false << true << "";
        QTest::newRow("404") << "nobody@example.com" << Reply::json(404, "{}") << false << true << "";
        QTest::newRow("400") << kDemo << Reply::json(400, "{}") << false << true << "";
        QTest::newRow("429") << kDemo << Reply::json(429, "{}") << false << false << kTooMany;
        QTest::newRow("502") << kDemo << Reply::json(502, "{}") << false << false << kServers;
        QTest::newRow("undecodable") << kDemo << Reply::json(200, "<html>") << false << false << kUnreadable;
        QTest::newRow("offline") << kDemo << none() << true << false
                                 << "Couldn't send the reset link. Check your internet connection and try again.";
    }

    void forgottenPassword()
    {
        QFETCH(QString, email);
        QFETCH(Reply, reply);
        QFETCH(bool, offline);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        AppFixture fixture;
        // Has to come before the screen gets its session, because only clients made after the
        // change use the dead port.
        if (offline)
            goOffline();
        if (reply.status != 0)
            fixture.server.enqueue("POST", QStringLiteral("/api/auth/v2/reset-password/"), reply);
        ForgotPasswordScreen screen;
        screen.setSession(&fixture.auth);
        screen.setEmail(email);
        QVERIFY(runToEnd(screen));
        QCOMPARE(screen.linkSent(), sent);
        QCOMPARE(screen.errorMessage(), error);
        // Once sent, nothing more is sent from this screen.
        QCOMPARE(screen.canSubmit(), !sent);
        // Offline, the request never arrives at the fixture's server, so there is no body to
        // compare.
        if (!offline)
            QCOMPARE(lastBody(fixture, "/api/auth/v2/reset-password/"), text(Json {{"email", email.toStdString()}}));
    }

    void resetPassword_data()
    {
        QTest::addColumn<bool>("validLink");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("keyringWorks");
        // Completed and signed in are separate outcomes: the password can be changed without the
        // reply bringing a session.
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("error");
        QTest::newRow("new password set") << true << none() << true << true << true << "";
        // The new password is set, but with no token in the reply the user still has to sign in.
        QTest::newRow("reply without tokens") << true << Reply::json(200, "{}") << true << true << false << "";
        // Minted by the backend at run time, so the reply holds a token of its own making. The row
        // shows that such a token signs the user in even when no refresh token comes with it.
        const QByteArray bareToken = devserver::Backend::mintToken(kDemo, QStringLiteral("Demo"), true).toLatin1();
        QTest::newRow("token without refresh token")
            << true << Reply::json(200, "{\"token\":\"" + bareToken + "\"}") << true << true << true << "";
        QTest::newRow("used or unknown link") << false << none() << true << false << false
                                              << "That request couldn't be processed. Please check your input and "
                                                 "try again.";
        QTest::newRow("500") << true << Reply::json(500, "{}") << true << false << false << kServers;
        // Here a refused session also holds back completed(), although the server accepted the new
        // password. The screen stays and shows the error.
        QTest::newRow("keyring refuses the session") << true << none() << false << false << false << kKeyring;
    }

    void resetPassword()
    {
        QFETCH(bool, validLink);
        QFETCH(Reply, reply);
        QFETCH(bool, keyringWorks);
        QFETCH(bool, completed);
        QFETCH(bool, signedIn);
        QFETCH(QString, error);
        AppFixture fixture;
        fixture.keychain->setAvailable(keyringWorks);
        QString token = QStringLiteral("bogus");
        // A working token exists only after a reset was asked for, so the test first goes through
        // the forgotten-password screen and reads the token from the query of the link the backend
        // made.
        if (validLink) {
            ForgotPasswordScreen forgot;
            forgot.setSession(&fixture.auth);
            forgot.setEmail(kDemo);
            QVERIFY(runToEnd(forgot));
            token = QUrlQuery(fixture.backend.signIn().resetLinkFor(kDemo)).queryItemValue(QStringLiteral("token"));
            QVERIFY(!token.isEmpty());
        }
        // Queue this only after the link was requested. Both steps post to the same path, so an
        // earlier reply would answer the link request instead. For the same reason the body check
        // at the end needs the last request, not the first.
        if (reply.status != 0)
            fixture.server.enqueue("POST", QStringLiteral("/api/auth/v2/reset-password/"), reply);
        ResetPasswordScreen screen;
        screen.setSession(&fixture.auth);
        screen.setToken(token);
        QSignalSpy done(&screen, &ResetPasswordScreen::completed);
        screen.setNewPassword(QStringLiteral("new-secret"));
        // One letter short, so the two fields differ: that alone blocks the submit and shows the
        // mismatch text.
        screen.setConfirmPassword(QStringLiteral("new-secre"));
        QVERIFY(!screen.canSubmit());
        QCOMPARE(screen.mismatchText(), QStringLiteral("Passwords do not match"));
        screen.setConfirmPassword(QStringLiteral("new-secret"));
        QVERIFY(screen.mismatchText().isEmpty());
        QVERIFY(runToEnd(screen));
        QCOMPARE(done.size(), completed ? 1 : 0);
        QCOMPARE(fixture.auth.isAuthenticated(), signedIn);
        QCOMPARE(screen.errorMessage(), error);
        // A link's reset carries no e-mail.
        QCOMPARE(lastBody(fixture, "/api/auth/v2/reset-password/"),
                 text(Json {{"token", token.toStdString()},
                            {"new_password", "new-secret"},
                            {"confirm_password", "new-secret"}}));
    }

    void emailCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("error");
        QTest::newRow("right code") << "123456" << none() << true << "";
        QTest::newRow("wrong code") << "654321" << none() << false
                                    << "That OTP doesn't seem right. Please check and try again.";
        // The status is 200 and the message differs from the expected one only in letter case.
        // That does not count as verified, so the comparison is exact.
        QTest::newRow("success in other letter case")
            << "123456" << Reply::json(200, R"({"message":"email_verification_success"})") << false
            << "Verification failed. Please try again.";
        QTest::newRow("no message") << "123456" << Reply::json(200, "{}") << false
                                    << "Verification failed. Please try again.";
    }

    void emailCode()
    {
        QFETCH(QString, code);
        QFETCH(Reply, reply);
        QFETCH(bool, verified);
        QFETCH(QString, error);
        AppFixture fixture;
        QVERIFY(fixture.signIn(QString::fromLatin1(AppFixture::kUnverifiedEmail)));
        QVERIFY(!fixture.auth.isEmailVerified());
        if (reply.status != 0)
            fixture.server.enqueue("POST", QStringLiteral("/api/auth/v2/verify/otp/"), reply);
        // Declared before the screen that uses it, so it is destroyed after it. The clock is not
        // advanced here, and the countdown plays no part in the result.
        ManualClock clock;
        OTPVerificationScreen screen(clock);
        screen.setSession(&fixture.auth);
        screen.setOtp(code);
        QVERIFY(runToEnd(screen));
        QCOMPARE(fixture.auth.isEmailVerified(), verified);
        QCOMPARE(screen.errorMessage(), error);
        QCOMPARE(screen.otp(), code); // the typed code stays
    }

    // Only digits, at most six, however they arrive; five are not enough.
    void theCodeKeepsSixDigits()
    {
        AppFixture fixture;
        ManualClock clock;
        OTPVerificationScreen screen(clock);
        screen.setSession(&fixture.auth);
        // The dash and the space are dropped, which leaves the five digits 12345: one too few to
        // submit.
        screen.setOtp(QStringLiteral("12-34 5"));
        QCOMPARE(screen.otp(), QStringLiteral("12345"));
        QVERIFY(!screen.canSubmit());
        screen.submit();
        QVERIFY(!screen.isLoading());
        // Ten digits arrive among the words, and the first six are kept.
        screen.setOtp(QStringLiteral("Your code: 123 456 7890"));
        QCOMPARE(screen.otp(), QStringLiteral("123456"));
        QVERIFY(screen.canSubmit());
    }

    // 30 seconds down to 00:00, the button on the tick after; a new code
    // restarts the countdown and its confirmation shows for three seconds; a
    // failed one leaves the button offered.
    void countdownAndNewCode()
    {
        AppFixture fixture;
        QVERIFY(fixture.signIn(QString::fromLatin1(AppFixture::kUnverifiedEmail)));
        ManualClock clock;
        OTPVerificationScreen screen(clock);
        screen.setSession(&fixture.auth);
        QCOMPARE(screen.countdownText(), QStringLiteral("00:30"));
        // The steps are 29 s for 00:01, 30 s for 00:00 with the button still off, and 31 s for the
        // button.
        clock.advance(std::chrono::seconds(29));
        QCOMPARE(screen.countdownText(), QStringLiteral("00:01"));
        clock.advance(std::chrono::seconds(1));
        QCOMPARE(screen.countdownText(), QStringLiteral("00:00"));
        QVERIFY(!screen.resendEnabled());
        clock.advance(std::chrono::seconds(1));
        QVERIFY(screen.resendEnabled());

        screen.resend();
        QVERIFY(screen.isResending());
        // The reply comes through the event loop while the manual clock stands still, so the
        // restarted countdown reads exactly 30 below.
        QTRY_COMPARE(screen.resendStatus(), QStringLiteral("✅ OTP resent successfully"));
        QVERIFY(!screen.resendEnabled());
        QCOMPARE(screen.timer(), 30);
        // Still true after the reply has come: on success the resending state lasts as long as the
        // confirmation and ends with it, 3 seconds on, when the countdown reads 30 - 3 = 27.
        QVERIFY(screen.isResending());
        clock.advance(std::chrono::seconds(3));
        QVERIFY(screen.resendStatus().isEmpty());
        QVERIFY(!screen.isResending());
        QCOMPARE(screen.timer(), 27);
        QCOMPARE(fixture.server.requestsTo(QStringLiteral("/api/auth/v2/resend/otp/")).size(), 1);
        QCOMPARE(lastBody(fixture, "/api/auth/v2/resend/otp/"), QStringLiteral("{}"));

        // 27 seconds are left, and the button needs one tick more: 28.
        clock.advance(std::chrono::seconds(28));
        QVERIFY(screen.resendEnabled());
        fixture.server.enqueue("POST", QStringLiteral("/api/auth/v2/resend/otp/"), Reply::json(500, "{}"));
        screen.resend();
        QTRY_COMPARE(screen.resendStatus(), QStringLiteral("❌ Failed to resend OTP. Please try again."));
        // On failure the state ends with the reply, without the clock moving, and the countdown
        // does not restart, so the user can try again at once.
        QVERIFY(!screen.isResending());
        QVERIFY(screen.resendEnabled());
    }

    void codeScreenBackSignsOut()
    {
        AppFixture fixture;
        QVERIFY(fixture.signIn(QString::fromLatin1(AppFixture::kUnverifiedEmail)));
        ManualClock clock;
        OTPVerificationScreen screen(clock);
        screen.setSession(&fixture.auth);
        screen.setEmail(fixture.auth.email());
        QCOMPARE(screen.maskedEmail(), QStringLiteral("new***@parleyhound.dev"));
        // Leaving the code screen gives up the unverified session, and it is gone by the time
        // back() returns.
        screen.back();
        QVERIFY(!fixture.auth.isAuthenticated());
    }

    void flowNavigation()
    {
        AppFixture fixture;
        AuthFlow flow;
        flow.setSession(&fixture.auth);
        // The depth counts the screens above the root, so one push makes it 1. At the root pop()
        // has nothing to remove and returns false.
        flow.push(AuthRoute::Register);
        QCOMPARE(flow.depth(), 1);
        QVERIFY(flow.pop());
        QVERIFY(!flow.pop());
        flow.push(AuthRoute::ForgotPassword);
        // The push is ignored, not swapped in: the depth stays at 1, with the forgotten-password
        // screen.
        flow.push(AuthRoute::ResetPassword); // only a link opens it
        QCOMPARE(flow.depth(), 1);
        flow.popToRoot();
        QCOMPARE(flow.depth(), 0);
        // One client for every screen of the flow.
        QVERIFY(flow.client());
        QCOMPARE(flow.client(), flow.client());
    }

    // A link collapses the path to the reset screen for its token, a second
    // link replaces it, and the link stays pending until the reset screen is
    // left; a flow in place of the window's content then asks for the sheet.
    void flowFollowsResetLinks_data()
    {
        QTest::addColumn<bool>("inSheet");
        QTest::newRow("in the window") << false;
        QTest::newRow("in the sheet") << true;
    }

    void flowFollowsResetLinks()
    {
        QFETCH(bool, inSheet);
        AppFixture fixture;
        AuthFlow flow;
        flow.setInSheet(inSheet);
        flow.setSession(&fixture.auth);
        // Puts a screen on the path first, so that the single entry expected below shows the link
        // replaced the path and was not pushed on top of it.
        flow.push(AuthRoute::Register);
        fixture.auth.setDeepLinkResetToken(QStringLiteral("t1"));
        QCOMPARE(flow.path(), (std::vector<AuthPathEntry> {{AuthRoute::ResetPassword, QStringLiteral("t1")}}));
        // Following the link does not use it up: the session keeps the token while the reset
        // screen is open.
        QCOMPARE(fixture.auth.deepLinkResetToken(), QStringLiteral("t1"));

        fixture.auth.setDeepLinkResetToken(QStringLiteral("t2"));
        QCOMPARE(flow.path(), (std::vector<AuthPathEntry> {{AuthRoute::ResetPassword, QStringLiteral("t2")}}));
        QCOMPARE(flow.resetToken(), QStringLiteral("t2"));

        // Created only now, so it counts just the events posted on leaving the reset screen.
        QSignalSpy posted(&shell::AppEvents::instance(), &shell::AppEvents::posted);
        flow.popToRoot();
        QCOMPARE(flow.depth(), 0);
        QVERIFY(fixture.auth.deepLinkResetToken().isEmpty());
        QVERIFY(flow.resetToken().isEmpty());
        // In the sheet the sign-in is already open, so nothing is posted. In the window one event
        // asks for it.
        QCOMPARE(posted.size(), inSheet ? 0 : 1);
        if (!inSheet)
            QCOMPARE(posted.first().first().toString(), shell::AppEvents::openSignIn);
    }

    // A flow shown because a link is pending handles it at once.
    void aPendingLinkIsHandledWhenTheFlowIsShown()
    {
        AppFixture fixture;
        // Set before the flow exists, so no change signal can reach it: setSession() has to look
        // for a waiting token itself.
        fixture.auth.setDeepLinkResetToken(QStringLiteral("t1"));
        AuthFlow flow;
        flow.setSession(&fixture.auth);
        QCOMPARE(flow.routeAt(0), int(AuthRoute::ResetPassword));
        QCOMPARE(flow.tokenAt(0), QStringLiteral("t1"));
        // Popping the reset screen leaves it too.
        QVERIFY(flow.pop());
        QVERIFY(fixture.auth.deepLinkResetToken().isEmpty());
    }
};

// No GUI is needed, but the network code and the waits need the event loop of a QCoreApplication,
// which this macro creates.
QTEST_GUILESS_MAIN(TestSignInScreens)
#include "tst_signinscreens.moc"
