// The sign-in screens in the real main window on the development backend,
// driven from the keyboard as a user would: typing into the fields, Return,
// Tab and Escape, a pasted code, the code screen's countdown on the manual
// clock, and reset links handed over by a second start of the application.
// Every screen state is saved as a picture; a blank picture or a QML warning
// fails the test.

#include "dashboard/AppFixture.h"
#include "support/WindowPictures.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "core/Clock.h"
#include "devserver/SignInRoutes.h"
#include "onboarding/OnboardingFlow.h"
#include "shell/AppEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QUrlQuery>

using namespace ph;
using namespace ph::app;
using ph::devserver::Reply;
using ph::test::AppFixture;
using ph::test::hasContent;
using ph::test::QmlWarnings;
using ph::test::screenshotDir;

namespace {

const QString kDemo = QString::fromLatin1(devserver::Backend::kDemoEmail);
const QString kDemoPassword = QString::fromLatin1(devserver::Backend::kDemoPassword);

QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// A visible button by its accessible name.
QQuickItem *findButton(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->property("accessibleName").toString() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findButton(child, name))
            return found;
    }
    return nullptr;
}

// Types text one key at a time (QTest has no keyClicks for a QWindow in Qt 6.4).
void keyClicks(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

QString visibleText(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// The item that owns the focused input: its nearest named ancestor.
QString focusOwner(QQuickWindow *window)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        const QString name = item->objectName();
        if (!name.isEmpty() && name != QLatin1String("fieldEntry") && name != QLatin1String("codeEntry"))
            return name;
        if (!item->property("accessibleName").toString().isEmpty())
            return item->property("accessibleName").toString();
    }
    return {};
}

} // namespace

class TestSignInWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings; // a QML warning fails the test that caused it
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;
    QQuickWindow *m_window = nullptr;

    AppFixture &fixture() { return *m_fixture; }

    bool start(Application::Options options = {})
    {
        m_app = std::make_unique<Application>(std::move(options), &m_fixture->auth);
        if (!m_app->launch() || !m_app->start())
            return false;
        m_window = m_app->mainWindow();
        m_window->requestActivate();
        if (!QTest::qWaitForWindowActive(m_window)
            || !QTest::qWaitFor([&] { return m_app->router()->route() != Route::Restoring; }, 10000))
            return false;
        return true;
    }

    RootRouter *router() { return m_app->router(); }

    QQuickItem *item(const QString &name) { return findItem(m_window->contentItem(), name); }
    // The window's overlay (the sheet) is searched too.
    QQuickItem *anywhere(const QString &name) { return findItem(m_window->contentItem(), name); }
    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *found = nullptr;
        // Found, and the stack has finished sliding it in (clicks land where
        // the user sees the fields).
        const bool shown = QTest::qWaitFor(
            [&] {
                found = anywhere(name);
                QQuickItem *stack = anywhere(QStringLiteral("authStack"));
                return found && (!stack || !stack->property("busy").toBool());
            },
            10000);
        return shown ? found : nullptr;
    }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        // Positioners place what just became visible on the next polish.
        QVERIFY(QQuickTest::qWaitForPolish(m_window));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }

    // Clicks into a field of `screen` and types, replacing what it held.
    void type(QQuickItem *screen, const QString &field, const QString &text)
    {
        QVERIFY(screen);
        QQuickItem *box = findItem(screen, field);
        QVERIFY2(box, qPrintable(field));
        QQuickItem *entry = findItem(box, QStringLiteral("fieldEntry"));
        if (!entry)
            entry = findItem(box, QStringLiteral("codeEntry"));
        QVERIFY(entry);
        click(entry);
        QTRY_VERIFY(entry->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        keyClicks(m_window, text);
    }

    void snapshot(const QString &name)
    {
        QTest::qWait(300); // transitions and bindings settle
        const QImage image = m_window->grabWindow();
        QVERIFY2(hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        QVERIFY(image.save(screenshotDir() + QStringLiteral("/signin-") + name + QStringLiteral(".png")));
    }

    QQuickItem *openSheet()
    {
        shell::AppEvents::instance().post(shell::AppEvents::openSignIn);
        QQuickItem *login = waitFor(QStringLiteral("loginView"));
        // The first field takes the focus.
        const bool focused = QTest::qWaitFor([&] { return focusOwner(m_window) == QLatin1String("emailField"); }, 5000);
        return focused ? login : nullptr;
    }

    // A new session goes through onboarding; for this account the backend
    // says it is complete, so on a new profile only this computer's steps
    // are left: permissions (when not yet granted) and the voice sample. Their
    // screens' own controls belong to those screens; the way on is the flow's.
    void passOnboarding()
    {
        QTRY_COMPARE(router()->route(), Route::Onboarding);
        const auto flow = [this]() -> onboarding::OnboardingFlow * {
            QQuickItem *view = item(QStringLiteral("onboardingView"));
            return view ? view->property("flow").value<onboarding::OnboardingFlow *>() : nullptr;
        };
        // The step's name as the screen's state holds it.
        const auto step = [&] {
            return flow() && !flow()->isResuming() ? flow()->state()->stepNameText() : QString();
        };
        const auto onStep = [&](const QString &name) {
            return router()->route() == Route::Main || step() == name;
        };
        QTRY_VERIFY(onStep(QStringLiteral("permissions")) || onStep(QStringLiteral("enrollment")));
        if (router()->route() == Route::Onboarding && step() == QLatin1String("permissions")) {
            QVERIFY(item(QStringLiteral("onboardingPermissionsView")));
            flow()->continueFromPermissions();
            QTRY_VERIFY(onStep(QStringLiteral("enrollment")));
        }
        if (router()->route() == Route::Onboarding) {
            QTRY_VERIFY(item(QStringLiteral("onboardingEnrollmentView")));
            flow()->skipEnrollment();
        }
        QTRY_COMPARE(router()->route(), Route::Main);
        QVERIFY(fixture().auth.isOnboardingComplete());
        QTRY_VERIFY(item(QStringLiteral("sidebar")));
    }

    int requestsTo(const char *path) { return int(fixture().server.requestsTo(QString::fromLatin1(path)).size()); }

private slots:

    void init()
    {
        QmlWarnings::seen().clear();
        m_fixture = std::make_unique<AppFixture>();
        m_fixture->setOnboardingStatus("completed");
    }

    void cleanup()
    {
        m_app.reset();
        m_fixture.reset();
        Clock::setShared(nullptr);
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // Log in from the sheet: Tab order, Return on an empty form and a second
    // Return while signing in send nothing more, 401 and 429 show their
    // sentences, and the right password ends on the dashboard.
    void logInFromTheSheet()
    {
        QVERIFY(start());
        QCOMPARE(router()->route(), Route::SignedOut);
        QQuickItem *login = openSheet();
        QVERIFY(login);
        QCOMPARE(focusOwner(m_window), QStringLiteral("emailField"));
        snapshot(QStringLiteral("login"));

        QTest::keyClick(m_window, Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(requestsTo("/api/auth/v1/login/"), 0);

        type(login, QStringLiteral("emailField"), kDemo);
        type(login, QStringLiteral("passwordField"), QStringLiteral("wrong"));
        // The password is hidden and marked sensitive for input methods.
        QQuickItem *passwordEntry = findItem(findItem(login, QStringLiteral("passwordField")), "fieldEntry");
        QCOMPARE(passwordEntry->property("echoMode").toInt(), 2 /* TextInput.Password */);
        QVERIFY(passwordEntry->property("inputMethodHints").toInt() & Qt::ImhSensitiveData);

        // Tab walks the form in reading order, Shift+Tab back.
        const QStringList order
            = {QStringLiteral("emailField"),           QStringLiteral("passwordField"), QStringLiteral("eye"),
               QStringLiteral("forgotPasswordButton"), QStringLiteral("loginButton"),   QStringLiteral("Sign up")};
        click(findItem(findItem(login, QStringLiteral("emailField")), QStringLiteral("fieldEntry")));
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QCOMPARE(focusOwner(m_window), order[i]);
        }
        QQuickItem *ring = findItem(m_window->activeFocusItem(), QStringLiteral("focusRing"));
        QVERIFY(ring && ring->isVisible());
        for (qsizetype i = order.size() - 2; i >= 0; --i) {
            QTest::keyClick(m_window, Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(focusOwner(m_window), order[i]);
        }

        QTest::keyClick(m_window, Qt::Key_Return);
        QQuickItem *error = nullptr;
        QTRY_VERIFY((error = findItem(login, QStringLiteral("errorLine"))));
        QCOMPARE(visibleText(error), QStringLiteral("Email or password is incorrect."));
        snapshot(QStringLiteral("login-401"));

        fixture().server.enqueue("POST", QStringLiteral("/api/auth/v1/login/"), Reply::json(429, "{}"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(visibleText(findItem(login, QStringLiteral("errorLine"))),
                     QStringLiteral("Too many attempts. Please wait a moment and try again."));
        snapshot(QStringLiteral("login-429"));

        // Return twice while the first sign-in runs: one request.
        type(login, QStringLiteral("passwordField"), kDemoPassword);
        fixture().server.clearRequests();
        Reply slow = Reply::json(401, R"({"detail":"no"})");
        slow.delay = std::chrono::milliseconds(400);
        fixture().server.enqueue("POST", QStringLiteral("/api/auth/v1/login/"), slow);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTest::keyClick(m_window, Qt::Key_Return);
        click(findItem(login, QStringLiteral("loginButton")));
        snapshot(QStringLiteral("login-running"));
        QTRY_VERIFY(findItem(login, QStringLiteral("errorLine")));
        QCOMPARE(requestsTo("/api/auth/v1/login/"), 1);

        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!router()->showingAuth());
        passOnboarding();
        snapshot(QStringLiteral("login-dashboard"));
    }

    // Sign up: the name splits into first and last, a taken address and
    // another 400 show where they belong, the new account gets the code
    // screen: five digits are not enough, a wrong code says so, a pasted code
    // fills the slots, the countdown offers a new code, and the verified
    // account ends on the dashboard.
    void registerAndConfirmTheCode()
    {
        ManualClock clock;
        Clock::setShared(&clock);
        QVERIFY(start());
        QQuickItem *login = openSheet();
        QVERIFY(login);
        click(findButton(login, QStringLiteral("Sign up")));
        QQuickItem *registration = waitFor(QStringLiteral("registerView"));
        QVERIFY(registration);
        QTRY_COMPARE(focusOwner(m_window), QStringLiteral("fullNameField"));
        snapshot(QStringLiteral("register"));

        type(registration, QStringLiteral("fullNameField"), QStringLiteral("Ada King Lovelace"));
        type(registration, QStringLiteral("emailField"), kDemo);
        type(registration, QStringLiteral("passwordField"), QStringLiteral("s3cret-pass"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QQuickItem *emailField = findItem(registration, QStringLiteral("emailField"));
        QTRY_COMPARE(emailField->property("errorMessage").toString(),
                     QStringLiteral("This email is already registered. Please use a different email or log in."));
        QVERIFY(!findItem(registration, QStringLiteral("errorLine")));
        snapshot(QStringLiteral("register-taken"));

        fixture().server.enqueue("POST", QStringLiteral("/api/auth/v2/email/signup/"),
                                 Reply::json(400, R"({"password":["This password is too common."]})"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(visibleText(findItem(registration, QStringLiteral("errorLine"))),
                     QStringLiteral("This password is too common."));
        QVERIFY(emailField->property("errorMessage").isNull() || !emailField->property("errorMessage").isValid());
        snapshot(QStringLiteral("register-400"));

        type(registration, QStringLiteral("emailField"), QStringLiteral("ada@example.com"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(router()->route(), Route::EmailVerification);
        const auto signups = fixture().server.requestsTo(QStringLiteral("/api/auth/v2/email/signup/"));
        const Json body = Json::parse(signups.last().body.toStdString());
        QCOMPARE(QString::fromStdString(body.at("first_name").get<std::string>()), QStringLiteral("Ada"));
        QCOMPARE(QString::fromStdString(body.at("last_name").get<std::string>()), QStringLiteral("King Lovelace"));

        QQuickItem *code = waitFor(QStringLiteral("otpVerificationView"));
        QVERIFY(code);
        QCOMPARE(code->property("subtitle").toString(),
                 QStringLiteral("We have sent a code to your email ada***@example.com"));
        QTRY_COMPARE(focusOwner(m_window), QStringLiteral("codeInput"));
        QCOMPARE(visibleText(findItem(code, QStringLiteral("countdown"))), QStringLiteral("Resend, 00:30"));
        snapshot(QStringLiteral("code"));

        keyClicks(m_window, QStringLiteral("65432"));
        QTRY_COMPARE(findItem(code, QStringLiteral("codeInput"))->property("value").toString(),
                     QStringLiteral("65432"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(requestsTo("/api/auth/v2/verify/otp/"), 0);
        QVERIFY(
            !findItem(code, QStringLiteral("verifyButton"))->property("enabled").toBool()); // a MouseArea's own flag
        keyClicks(m_window, QStringLiteral("1"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(visibleText(findItem(code, QStringLiteral("errorLine"))),
                     QStringLiteral("That OTP doesn't seem right. Please check and try again."));
        snapshot(QStringLiteral("code-wrong"));

        // The countdown, then a new code.
        clock.advance(std::chrono::seconds(30));
        QCOMPARE(visibleText(findItem(code, QStringLiteral("countdown"))), QStringLiteral("Resend, 00:00"));
        clock.advance(std::chrono::seconds(1));
        QQuickItem *resend = nullptr;
        QTRY_VERIFY((resend = findItem(code, QStringLiteral("resendButton"))));
        snapshot(QStringLiteral("code-resend-offered"));
        click(resend);
        QTRY_COMPARE(visibleText(findItem(code, QStringLiteral("resendStatus"))),
                     QStringLiteral("✅ OTP resent successfully"));
        QCOMPARE(visibleText(findItem(code, QStringLiteral("countdown"))), QStringLiteral("Resend, 00:30"));
        snapshot(QStringLiteral("code-resent"));
        clock.advance(std::chrono::seconds(3));
        QTRY_VERIFY(!findItem(code, QStringLiteral("resendStatus")));

        // A pasted code fills the slots.
        QApplication::clipboard()->setText(QStringLiteral("Your code: 123 456"));
        click(findItem(code, QStringLiteral("codeInput")));
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(findItem(code, QStringLiteral("codeInput"))->property("value").toString(),
                     QStringLiteral("123456"));
        QTest::keyClick(m_window, Qt::Key_Return);
        passOnboarding();
    }

    void forgottenPassword_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status"); // 0: the backend's own answer
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("error");
        const QString sent = QStringLiteral("Reset Link Sent");
        const QString form = QStringLiteral("Forgot Your Password?");
        QTest::newRow("sent") << kDemo << 0 << false << sent << "";
        QTest::newRow("404") << "nobody@example.com" << 404 << false << sent << "";
        QTest::newRow("429") << kDemo << 429 << false << form
                             << "Too many attempts. Please wait a moment and try again.";
        QTest::newRow("offline") << kDemo << 0 << true << form
                                 << "Couldn't send the reset link. Check your internet connection and try again.";
    }

    // The forgotten-password screen's outcomes; Escape goes back to the
    // log-in screen and then closes the sheet.
    void forgottenPassword()
    {
        QFETCH(QString, email);
        QFETCH(int, status);
        QFETCH(bool, offline);
        QFETCH(QString, title);
        QFETCH(QString, error);
        QVERIFY(start());
        QQuickItem *login = openSheet();
        QVERIFY(login);
        if (offline) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            AppConfig::setInfoDictionary(
                Json {{"API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toStdString()}});
        }
        if (status != 0)
            fixture().server.enqueue("POST", QStringLiteral("/api/auth/v2/reset-password/"), Reply::json(status, "{}"));
        click(findButton(login, QStringLiteral("Forgot Password?")));
        QQuickItem *forgot = waitFor(QStringLiteral("forgotPasswordView"));
        QVERIFY(forgot);
        QTRY_COMPARE(focusOwner(m_window), QStringLiteral("emailField"));
        snapshot(QStringLiteral("forgot"));
        QTest::keyClick(m_window, Qt::Key_Return); // empty: nothing
        type(forgot, QStringLiteral("emailField"), email);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(forgot->property("title").toString(), title);
        if (error.isEmpty()) {
            QTRY_VERIFY(!findItem(forgot, QStringLiteral("emailField")));
            QTRY_COMPARE(focusOwner(m_window), QStringLiteral("backToLoginButton"));
        } else {
            QTRY_COMPARE(visibleText(findItem(forgot, QStringLiteral("errorLine"))), error);
        }
        snapshot(QStringLiteral("forgot-") + QString::fromLatin1(QTest::currentDataTag()));
        if (!offline)
            QCOMPARE(requestsTo("/api/auth/v2/reset-password/"), 1);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!anywhere(QStringLiteral("forgotPasswordView")));
        QTRY_COMPARE(focusOwner(m_window), QStringLiteral("emailField"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!router()->showingAuth());
        QTRY_VERIFY(!anywhere(QStringLiteral("loginView")));
    }

    // Links e-mailed by the backend are opened by a second start of the
    // application, which hands them to the running one: the reset screen
    // shows over the log-in screen in place of the window's content, a second
    // link replaces the first, and setting the password signs in.
    void resetLinksFromASecondStart()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Application::Options options;
        options.instanceSocket = runtime + QStringLiteral("/parleyhound.socket");
        QVERIFY(start(options));

        const auto openFromAnotherProcess = [&](const QUrl &link) {
            QProcess second;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
                env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            second.setProcessEnvironment(env);
            second.start(QStringLiteral(PH_APP_BINARY), {link.toString()});
            // It hands the link over and ends while this one keeps running.
            return QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000)
                && second.exitCode() == 0;
        };
        // What the forgotten-password screen sends, sent straight to the
        // backend: it e-mails a new link each time.
        const auto requestLink = [&] {
            QUrl link;
            auto connection = connect(&fixture().backend.signIn(), &devserver::SignInRoutes::resetLinkIssued, this,
                                      [&](const QString &, const QUrl &issued) { link = issued; });
            QNetworkAccessManager network;
            QNetworkRequest request(
                fixture().server.baseUrl().resolved(QUrl(QStringLiteral("api/auth/v2/reset-password/"))));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            QNetworkReply *reply = network.post(request, QByteArray(R"({"email":"demo@parleyhound.dev"})"));
            const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
            delete reply;
            if (!finished)
                return QUrl();
            disconnect(connection);
            return link;
        };

        const QUrl first = requestLink();
        QVERIFY(first.isValid());
        QVERIFY(openFromAnotherProcess(first));
        QTRY_COMPARE(router()->route(), Route::PasswordReset);
        QQuickItem *reset = waitFor(QStringLiteral("resetPasswordView"));
        QVERIFY(reset);
        const QString firstToken = QUrlQuery(first).queryItemValue(QStringLiteral("token"));
        QCOMPARE(reset->property("routeToken").toString(), firstToken);
        QTRY_COMPARE(focusOwner(m_window), QStringLiteral("newPasswordField"));
        snapshot(QStringLiteral("reset"));

        type(reset, QStringLiteral("newPasswordField"), QStringLiteral("brand-new-1"));
        type(reset, QStringLiteral("confirmPasswordField"), QStringLiteral("brand-new"));
        QTRY_COMPARE(findItem(reset, QStringLiteral("confirmPasswordField"))->property("errorMessage").toString(),
                     QStringLiteral("Passwords do not match"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(requestsTo("/api/auth/v2/reset-password/"), 1); // only the link's request
        snapshot(QStringLiteral("reset-mismatch"));

        // A second link while the first is open replaces it.
        const QUrl second = requestLink();
        QVERIFY(second.isValid() && second != first);
        QVERIFY(openFromAnotherProcess(second));
        const QString secondToken = QUrlQuery(second).queryItemValue(QStringLiteral("token"));
        QQuickItem *replaced = nullptr;
        QTRY_VERIFY((replaced = anywhere(QStringLiteral("resetPasswordView")))
                    && replaced->property("routeToken").toString() == secondToken);
        QCOMPARE(anywhere(QStringLiteral("authStack"))->property("depth").toInt(), 2);

        type(replaced, QStringLiteral("newPasswordField"), QStringLiteral("brand-new-2"));
        type(replaced, QStringLiteral("confirmPasswordField"), QStringLiteral("brand-new-2"));
        QTest::keyClick(m_window, Qt::Key_Return);
        // The reply's tokens sign the account in; the reset is done.
        QTRY_VERIFY(fixture().auth.isAuthenticated());
        QTRY_VERIFY(fixture().auth.deepLinkResetToken().isEmpty());
        const auto resets = fixture().server.requestsTo(QStringLiteral("/api/auth/v2/reset-password/"));
        QCOMPARE(QString::fromStdString(Json::parse(resets.last().body.toStdString()).dump()),
                 QString::fromStdString(Json {{"token", secondToken.toStdString()},
                                              {"new_password", "brand-new-2"},
                                              {"confirm_password", "brand-new-2"}}
                                            .dump()));
        passOnboarding();
    }

    // Leaving a reset with "Log in" (or Escape) clears the link and lands on
    // the log-in screen in the sheet.
    void leavingAResetLandsOnTheLogInScreen()
    {
        QVERIFY(start());
        fixture().auth.setDeepLinkResetToken(QStringLiteral("unused-token"));
        QTRY_COMPARE(router()->route(), Route::PasswordReset);
        QQuickItem *reset = waitFor(QStringLiteral("resetPasswordView"));
        QVERIFY(reset);
        QTRY_COMPARE(focusOwner(m_window), QStringLiteral("newPasswordField"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(router()->route(), Route::SignedOut);
        QVERIFY(fixture().auth.deepLinkResetToken().isEmpty());
        QTRY_VERIFY(anywhere(QStringLiteral("loginView")));
        QTRY_COMPARE(focusOwner(m_window), QStringLiteral("emailField"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSignInWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_signinwindow.moc"
