#include "dashboard/AppFixture.h"
#include "SignInSheetPictures.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include "app/Application.h"
#include "app/MainAppGate.h"
#include "app/RootRouter.h"
#include "app/TrayIcon.h"
#include "app/UrlHandler.h"
#include "calls/MeetingsRouter.h"
#include "chat/ChatHistoryStore.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/Recorder.h"
#include "livecoachwindows/WindowManager.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/SoftwareUpdates.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoAutoStartController.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoSession.h"
#include "recorderui/OrvoMenuPopup.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/PostRecording.h"
#include "recorderui/RecorderDesktop.h"
#include "recorderui/RecorderUi.h"
#include "shell/AppEvents.h"
#include "shell/QuitGuards.h"
#include "shell/Sequences.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>

#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQuickTest/quicktest.h>
#include <signal.h>

#include <algorithm>

using namespace ph::app;
using namespace ph::dashboard;
using namespace ph::shell;
using ph::recorderui::RecorderDesktop;
using ph::test::AppFixture;
using ph::test::hasContent;
using ph::test::QmlWarnings;
using ph::test::screenshotDir;

namespace {

// Searches the visual tree (items made by repeaters and loaders have other
// object parents).
QQuickItem *findItem(QQuickItem *item, const QString &objectName, bool visibleOnly = false)
{
    // Depth first, an item before its children, and the first match wins. With visibleOnly, a
    // hidden match does not end the search: its children and the rest of the tree are still looked
    // at. isVisible() also takes the ancestors into account, so an item inside a hidden page does
    // not count.
    if (item->objectName() == objectName && (!visibleOnly || item->isVisible()))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName, visibleOnly))
            return found;
    }
    return nullptr;
}

QQuickItem *findItem(QQuickWindow *window, const QString &objectName, bool visibleOnly = false)
{
    return findItem(window->contentItem(), objectName, visibleOnly);
}

// A popup of the window (an alert, the sign-in sheet) by its name.
QObject *findPopup(QQuickWindow *window, const QString &objectName)
{
    // A popup is a QObject but not an item of the visual tree, so findItem cannot return one. It
    // is looked up by object parent instead, under the window first and then under its content
    // item; null when neither has it.
    QObject *found = window->findChild<QObject *>(objectName);
    return found ? found : window->contentItem()->findChild<QObject *>(objectName);
}

// The click goes to the window at the item's centre, not to the item itself, so whatever lies on
// top there receives it. The modal dialog test relies on this. The item must not be null and
// should be visible, or the click lands on something else.
void click(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
}

// The child keeps the parent's environment, the display included, but has its five XDG folders
// under `home`. Two processes given the same `home` share a runtime folder and so meet as copies
// of one application, while different homes keep them apart. `home` has to outlive the process.
QProcessEnvironment isolatedEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    QDir().mkpath(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")));
    // The XDG base directory rules want the runtime folder to be accessible to its owner alone.
    QFile::setPermissions(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

// Output is added to `seen`, so a text split over two reads is still found and a caller can go on
// with the same buffer. The wait ends when the text is there, after 10 seconds, or when the
// process no longer runs; the result tells whether the text came.
bool waitForText(QProcess &process, QByteArray &seen, const QByteArray &text, bool standardError = false)
{
    // The loop runs while the state is Running, so a process that is still starting would end it
    // at once.
    process.waitForStarted();
    QDeadlineTimer deadline(10000);
    while (!seen.contains(text) && !deadline.hasExpired() && process.state() == QProcess::Running) {
        // This waits on the current read channel, which is standard output unless changed. When
        // standard error is wanted, the 100 ms limit is what brings the loop round to read it.
        process.waitForReadyRead(100);
        seen += standardError ? process.readAllStandardError() : process.readAllStandardOutput();
    }
    return seen.contains(text);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. The helpers startOn, snapshot and
// window stand outside the slots section, so they are not taken for tests.
class TestMainWindow : public QObject
{
    Q_OBJECT

    // Starts the application on `fixture`'s session and waits for `route`.
    std::unique_ptr<Application> startOn(AppFixture &fixture, Route route)
    {
        // The application works on the fixture's session through a pointer, so the fixture must
        // outlive it; callers declare the fixture first. Null means that the launch or start
        // failed or that the route was not reached within 10 seconds, and callers check for it.
        auto app = std::make_unique<Application>(Application::Options {}, &fixture.auth);
        if (!app->launch() || !app->start())
            return nullptr;
        if (!QTest::qWaitFor([&] { return app->router()->route() == route; }, 10000))
            return nullptr;
        return app;
    }

    // A failed check here returns from this helper alone: the test is marked as failed, but the
    // caller carries on with its next line.
    void snapshot(Application &app, const QString &name)
    {
        QQuickWindow *window = app.mainWindow();
        // Let bindings, loaders and animations settle before the picture.
        QTest::qWait(250);
        const QImage image = window->grabWindow();
        // The picture is in device pixels. At a ratio of 2 it measures 2200 by 1480, and dividing
        // by the ratio gives back the window's 1100 by 740.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(1100, 740));
        QVERIFY2(hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        QVERIFY(image.save(screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void theMainWindowHasItsSize()
    {
        AppFixture fixture;
        Application app(Application::Options {}, &fixture.auth);
        // wait() below counts a frame drawn while it waits, so the size checks in between must not
        // turn the event loop.
        QSignalSpy drawn(&app, &Application::firstFrameDrawn);
        QVERIFY(app.launch());
        QVERIFY(app.start());
        QQuickWindow *window = app.mainWindow();
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->size(), QSize(1100, 740));
        QCOMPARE(window->minimumSize(), QSize(900, 620));
        QVERIFY(drawn.wait(5000));
    }

    // The launch arms meeting auto-start with the window manager's live-call
    // hooks. Signed out there is no window manager, so the live call does
    // not start; a meeting edge given without its hold counts as already
    // over, so nothing else follows either. (Without the hooks the same edge
    // would arm the recorder's chip.)
    void theLaunchArmsMeetingAutoStart()
    {
        AppFixture fixture;
        Application app(Application::Options {}, &fixture.auth);
        RecorderDesktop *recorder = RecorderDesktop::shared();
        QVERIFY(recorder);
        // The recorder already exists once the Application is constructed; its auto-start
        // controller comes with launch().
        QCOMPARE(recorder->autoStart(), nullptr);
        QVERIFY(app.launch());
        ph::recorder::OrvoAutoStartController *autoStart = recorder->autoStart();
        QVERIFY(autoStart);
        QVERIFY(autoStart->isArmed());
        QSignalSpy handled(autoStart, &ph::recorder::OrvoAutoStartController::meetingHandled);
        autoStart->handleMeetingEdge(true);
        // The edge is handled on a later turn of the event loop, so what did not happen can be
        // checked only after this signal.
        QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 1, 10'000);
        QVERIFY(!autoStart->startedListeningByAuto());
        QCOMPARE(recorder->widget()->mode(), ph::recorder::OrvoWidgetMode::off());
    }

    // The launch makes the one recorder of the process; it records only for
    // a fully signed-in user.
    void theRecorderWaitsForASignedInUser()
    {
        AppFixture fixture;
        Application app(Application::Options {}, &fixture.auth);
        QVERIFY(app.launch());
        ph::recorder::OrvoSession *session = RecorderDesktop::shared()->session();
        QVERIFY(session);
        ph::recorder::OrvoTranscriptionCoordinator &coordinator = session->coordinator();
        QVERIFY(!fixture.auth.isFullySignedIn());
        QVERIFY(!coordinator.recordAllowed());
        // The request is refused with a status text for the user, and the coordinator neither
        // starts nor runs.
        coordinator.start(false);
        QCOMPARE(coordinator.status(), QStringLiteral("Sign in to record"));
        QVERIFY(!coordinator.isStarting() && !coordinator.isRunning());
    }

    // The launch makes the recorder widget over the session's recording and
    // gives it to the recorder's views; what follows a recording publishes
    // each new summary as the session's last one. Signed out, Record opens
    // the sign-in screens; a card's meeting opens in the main window; a live
    // call's summary reaches the widget, whose panel the live coach fronts.
    void theRecorderWidgetIsWired()
    {
        using namespace ph::recorder;
        using ph::recorderui::OrvoWidgetController;
        using ph::recorderui::PostRecordingProcessor;
        // Never calls Done and makes no summary, so the summaries in this test are those the test
        // publishes itself.
        struct Idle : PostRecordingProcessor
        {
            void process(std::shared_ptr<OrvoRecording>, qint64, Done) override { }
        };
        std::function<void(const OrvoSummary &)> publish;
        // Has to be set before launch(), which calls it and hands over the publishing function.
        // That function is kept in `publish`, which the check after the launch expects to be
        // filled.
        RecorderDesktop::setPostRecordingFactory([&](std::function<void(const OrvoSummary &)> publishSummary) {
            publish = std::move(publishSummary);
            return std::unique_ptr<PostRecordingProcessor>(new Idle);
        });
        // Declared before the application, so it runs after the application is gone and later
        // tests get the default factory back.
        const auto restoreFactory = qScopeGuard([] { RecorderDesktop::setPostRecordingFactory({}); });
        AppFixture fixture;
        Application app(Application::Options {}, &fixture.auth);
        QVERIFY(app.launch());
        OrvoWidgetController *widget = RecorderDesktop::shared()->widget();
        OrvoSession *session = RecorderDesktop::shared()->session();
        QVERIFY(widget);
        const ph::recorderui::RecorderUi &ui = ph::recorderui::RecorderUi::instance();
        // Pointers are compared: the views must work on the very objects the session owns, not on
        // others of the same kind.
        QCOMPARE(ui.controller(), widget);
        QCOMPARE(ui.coordinator(), &session->coordinator());
        QCOMPARE(ui.session(), &fixture.auth);
        QCOMPARE(ui.models(), &session->models());
        QCOMPARE(ui.liveSignals(), session->liveSignals());
        QVERIFY(ui.upcoming());

        QVERIFY(publish);
        OrvoSummary summary;
        summary.bullets = {QStringLiteral("The pilot starts with twenty seats in March.")};
        summary.source = QStringLiteral("on-device");
        // Stands in for a processor that has finished a recording; the session must have the
        // summary as its last one as soon as this returns.
        publish(summary);
        QCOMPARE(session->lastSummary(), std::optional(summary));

        QSignalSpy posted(&AppEvents::instance(), &AppEvents::posted);
        // Signed out, this posts the request for the sign-in screens and leaves the widget off
        // rather than starting a recording.
        widget->record();
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.at(0).at(0).toString(), AppEvents::openSignIn);
        QCOMPARE(widget->modeKind(), OrvoWidgetController::Off);

        const QUuid id = QUuid::createUuid();
        widget->showCard(ph::intelligence::SummaryCardContent::make(QStringLiteral("Pilot agreed"), {}), id);
        // Does three things: it leaves the meeting's id as the router's request, posts the request
        // for the main window, and closes the card, which puts the widget back to Off.
        widget->openCardMeeting();
        QVERIFY(ph::calls::MeetingsRouter::instance().request());
        QCOMPARE(ph::calls::MeetingsRouter::instance().request()->meetingId, std::optional(id));
        QCOMPARE(posted.last().at(0).toString(), AppEvents::openMainWindow);
        QCOMPARE(widget->modeKind(), OrvoWidgetController::Off);

        // The widget comes up: the live coach's recorder status follows it.
        widget->showDetected(QStringLiteral("zoom"), std::nullopt);
        ph::livecoachwindows::WindowManager *manager = ph::livecoachwindows::sharedWindowManager();
        QVERIFY(manager);
        QVERIFY(manager->recorder().isWidgetOn());
        // The remote call path drives the same widget as a local recording does: first processing,
        // then the summary card.
        manager->recorder().beginRemoteProcessing();
        QCOMPARE(widget->modeKind(), OrvoWidgetController::Processing);
        ph::records::CallSummary call;
        // The optional context has to be created before its findings can be filled in. The first
        // finding becomes the card's headline below.
        call.callContext.emplace().keyFindings = {QStringLiteral("Budget is approved")};
        manager->recorder().showRemoteSummaryCard(call);
        QCOMPARE(widget->modeKind(), OrvoWidgetController::SummaryReady);
        QCOMPARE(widget->cardHeadline(), QStringLiteral("Budget is approved"));
        widget->dismissCard();
        // Dismissing the card takes the widget down, and the manager's view of it follows.
        QVERIFY(!manager->recorder().isWidgetOn());
    }

    // Signing out from the sidebar asks first: Cancel keeps the session,
    // "Sign Out" ends it.
    void signingOutAsksFirst()
    {
        AppFixture fixture;
        QVERIFY(fixture.signInCompleted());
        auto app = startOn(fixture, Route::Main);
        QVERIFY(app);
        QQuickItem *button = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (button = findItem(window(app), QStringLiteral("identityButton"), true)); }, 10000));

        click(window(app), button);
        QQuickItem *reject = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (reject = findItem(window(app), QStringLiteral("signOutAlertReject"), true)); }, 5000));
        snapshot(*app, QStringLiteral("sign-out-alert"));
        click(window(app), reject);
        QVERIFY(
            QTest::qWaitFor([&] { return !findItem(window(app), QStringLiteral("signOutAlertAccept"), true); }, 5000));
        // Gives a sign-out that Cancel might have set off the time to take effect, so that the
        // session check below would notice it.
        QTest::qWait(100);
        QVERIFY(fixture.auth.isAuthenticated());
        QCOMPARE(app->router()->route(), Route::Main);

        // The second round shows that the alert can be opened again after a Cancel; this time its
        // accept button ends the session and the route follows.
        click(window(app), button);
        QQuickItem *accept = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (accept = findItem(window(app), QStringLiteral("signOutAlertAccept"), true)); }, 5000));
        click(window(app), accept);
        QVERIFY(QTest::qWaitFor([&] { return app->router()->route() == Route::SignedOut; }, 5000));
        QVERIFY(!fixture.auth.isAuthenticated());
    }

    void screenshotWhileRestoring()
    {
        AppFixture fixture;
        QVERIFY(fixture.signIn());
        Application app(Application::Options {}, &fixture.auth);
        QVERIFY(app.launch());
        QVERIFY(app.start());
        // The keychain answers on a later turn of the event loop: the picture
        // is taken before that.
        QCOMPARE(app.router()->route(), Route::Restoring);
        // What the window's first resize event does, without turning the loop.
        app.mainWindow()->contentItem()->setSize(app.mainWindow()->size());
        // snapshot() would not do here: its 250 ms wait turns the event loop, the keychain would
        // answer, and the window would leave the restoring screen before the picture.
        const QImage image = app.mainWindow()->grabWindow();
        QVERIFY(hasContent(image));
        QVERIFY(image.save(screenshotDir() + QStringLiteral("/restoring.png")));
        QVERIFY(QTest::qWaitFor([&] { return app.router()->route() != Route::Restoring; }, 10000));
    }

    // A locked keyring holds the restore: past the notice's delay the
    // spinner is joined by the sentence saying what it waits for, which goes
    // once the keyring answers.
    void restoringBehindALockedKeyringSaysSo()
    {
        AppFixture fixture;
        QVERIFY(fixture.signIn());
        // Set before the application starts, so the restore cannot get its answer before the
        // notice's delay is over.
        fixture.keychain->setHolding(true);
        Application app(Application::Options {}, &fixture.auth);
        QVERIFY(app.launch());
        QVERIFY(app.start());
        QCOMPARE(app.router()->route(), Route::Restoring);
        QQuickItem *sentence = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (sentence = ph::test::findVisibleItem(app.mainWindow()->contentItem(), QStringLiteral("keyringWait")))
                != nullptr,
            10000);
        QCOMPARE(sentence->property("text").toString(), fixture.auth.keyringWaitMessage());
        // Together with the comparison above, this rules out that both texts agree because both
        // are empty.
        QVERIFY(!fixture.auth.keyringWaitMessage().isEmpty());
        app.mainWindow()->contentItem()->setSize(app.mainWindow()->size());
        const QImage image = app.mainWindow()->grabWindow();
        QVERIFY(hasContent(image));
        QVERIFY(image.save(screenshotDir() + QStringLiteral("/restoring-keyring-locked.png")));
        // Holding is switched off first, then answer() lets the waiting restore go on; the route
        // leaves Restoring and the session no longer reports a wait.
        fixture.keychain->setHolding(false);
        fixture.keychain->answer();
        QVERIFY(QTest::qWaitFor([&] { return app.router()->route() != Route::Restoring; }, 10000));
        QVERIFY(!fixture.auth.isWaitingForKeyring());
    }

    void screenshotOfEachRoute_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("signed-out") << "signed-out";
        QTest::newRow("email-verification") << "email-verification";
        QTest::newRow("onboarding") << "onboarding";
        QTest::newRow("password-reset") << "password-reset";
        QTest::newRow("dashboard") << "dashboard";
    }

    void screenshotOfEachRoute()
    {
        QFETCH(QString, name);
        AppFixture fixture;
        // Set for each row, yet the onboarding row still lands on the onboarding route. What takes
        // the dashboard row past it is the setOnboardingComplete call further down.
        fixture.setOnboardingStatus("completed");
        // The signed-out row matches no branch below and keeps this route with an untouched
        // session.
        Route route = Route::SignedOut;
        if (name == QLatin1String("email-verification")) {
            QVERIFY(fixture.signIn(QString::fromLatin1(AppFixture::kUnverifiedEmail)));
            route = Route::EmailVerification;
        } else if (name == QLatin1String("onboarding")) {
            QVERIFY(fixture.signIn());
            route = Route::Onboarding;
        } else if (name == QLatin1String("password-reset")) {
            // Needs no sign-in: a reset token that is present at the start leads a signed-out
            // session to the password screen.
            fixture.auth.setDeepLinkResetToken(QStringLiteral("reset-token"));
            route = Route::PasswordReset;
        } else if (name == QLatin1String("dashboard")) {
            QVERIFY(fixture.signIn());
            fixture.setOnboardingComplete(true);
            route = Route::Main;
        }
        auto app = startOn(fixture, route);
        QVERIFY(app);
        if (route == Route::Main) {
            // The router can report the main route before its shell exists, so the panes are
            // looked up after the shell has come.
            QVERIFY(QTest::qWaitFor([&] { return app->router()->shell() != nullptr; }, 10000));
            QVERIFY(findItem(app->mainWindow(), QStringLiteral("chatView")));
            QVERIFY(findItem(app->mainWindow(), QStringLiteral("upcomingActivitiesPanel")));
        }
        snapshot(*app, name);
    }

    // A new account signs in to the website step, its readiness rows beside
    // it, and can sign out from there when the backend refuses the session.
    void onboardingWebsiteStepSignsOut()
    {
        QmlWarnings warnings;
        // The list of warnings is shared by the tests, so what an earlier test left there would
        // fail this one.
        QmlWarnings::seen().clear();
        AppFixture fixture;
        const QString email = QStringLiteral("fresh@parleyhound.dev");
        fixture.backend.addAccount(email, QStringLiteral("pw"), QStringLiteral("Fran"), true);
        QVERIFY(fixture.signIn(email));
        auto app = startOn(fixture, Route::Onboarding);
        QVERIFY(app);
        QQuickWindow *window = app->mainWindow();
        QTRY_VERIFY(findItem(window, QStringLiteral("onboardingURLView"), true));
        QQuickItem *view = findItem(window, QStringLiteral("onboardingView"));
        const auto *flow = view->property("flow").value<ph::onboarding::OnboardingFlow *>();
        // The flow first resumes the stored progress; its step means nothing until that has ended.
        QTRY_VERIFY(!flow->isResuming());
        QCOMPARE(flow->state()->stepNameText(), QStringLiteral("urlEntry"));
        QCOMPARE(findItem(window, QStringLiteral("urlTitle"))->property("text").toString(),
                 QStringLiteral("Let\u2019s get you set up"));
        QVERIFY(findItem(window, QStringLiteral("capability:hearing")));
        QVERIFY(findItem(window, QStringLiteral("capability:buyers")));

        snapshot(*app, QStringLiteral("onboarding-website"));
        QQuickItem *rows = findItem(window, QStringLiteral("readinessRows"));
        const QImage picture = window->grabWindow();
        const QRectF area = rows->mapRectToScene(rows->boundingRect());
        // The rows' area is in logical units and the picture in device pixels, so both the corner
        // and the size are scaled. At a ratio of 2, an area at 100,50 is cut out at 200,100 with
        // twice its width and height.
        const QImage rowsPicture = picture.copy(
            (QRectF(area.topLeft() * picture.devicePixelRatio(), area.size() * picture.devicePixelRatio())).toRect());
        QVERIFY2(hasContent(rowsPicture), "the readiness rows are blank");
        QVERIFY(rowsPicture.save(screenshotDir() + QStringLiteral("/readiness-rows.png")));
        // Checked before the refusals below are set up, so it covers the website step as a new
        // account sees it.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));

        // Two refusals are queued, so a second attempt at creating the report is refused as well.
        // The website step then offers the way back to the login.
        for (int i = 0; i < 2; ++i)
            fixture.server.enqueue("POST", QStringLiteral("/api/onboarding/reports/"),
                                   ph::devserver::Reply::json(401, R"({"detail":"Unauthorized"})"));
        QQuickItem *field = findItem(window, QStringLiteral("websiteField"));
        click(window, field);
        // Key events go to the item with the focus, so typing before the field has it would lose
        // the first letters.
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char c : std::string("acme.com"))
            QTest::keyClick(window, c);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window, QStringLiteral("backToLoginButton"), true), 10000);
        click(window, findItem(window, QStringLiteral("backToLoginButton")));
        QTRY_COMPARE(app->router()->route(), Route::SignedOut);
        QVERIFY(!fixture.auth.isAuthenticated());
    }

    void theDashboardFrame()
    {
        AppFixture fixture;
        QVERIFY(fixture.signInCompleted());
        // No seller report yet, so nothing learns the company's own site
        // while the window shows: the logo is the work domain's.
        fixture.backend.onboarding().setReport(QString::fromLatin1(ph::devserver::Backend::kDemoEmail), {});
        fixture.server.route("GET", QStringLiteral("/api/calls/"), ph::devserver::Reply::json(200, R"([
            {"id": 3, "call_title": "Acme intro", "call_score": 7,
             "started_at": "2026-03-02T10:00:00Z", "ended_at": "2026-03-02T10:31:10Z"}])"));
        auto app = startOn(fixture, Route::Main);
        QVERIFY(app);
        QVERIFY(QTest::qWaitFor([&] { return app->router()->shell() != nullptr; }, 10000));
        AppShell *shell = app->router()->shell();
        QQuickWindow *window = app->mainWindow();
        QVERIFY(QTest::qWaitFor([&] { return findItem(window, QStringLiteral("sidebar")) != nullptr; }, 5000));

        // The account's work domain puts its company's logo in the avatar.
        QQuickItem *logo = findItem(window, QStringLiteral("identityLogo"));
        // The logo and the initial share the avatar, and exactly one of them may show: the logo
        // here, the initial hidden.
        QVERIFY(logo && logo->isVisible());
        QCOMPARE(logo->property("domain").toString(), QStringLiteral("parleyhound.dev"));
        QVERIFY(!findItem(window, QStringLiteral("identityInitial"))->isVisible());

        // A click on the Calls row selects the tab and records it.
        QQuickItem *calls = findItem(window, QStringLiteral("tab:0"));
        QVERIFY(calls);
        click(window, calls);
        QCOMPARE(shell->dashState()->tab(), DashboardTab::Calls);
        // The history starts with the Ask tab's entry, and the Calls tab makes two.
        QCOMPARE(shell->navHistory()->count(), 2);
        QQuickItem *callsView = findItem(window, QStringLiteral("callsView"));
        QVERIFY(callsView);
        // The Ask tab's panel still exists after the switch; it is hidden, not destroyed.
        QVERIFY(!findItem(window, QStringLiteral("upcomingActivitiesPanel"))->isVisible());
        // The selected call's detail reads its title and length from the list's row.
        QVERIFY(QTest::qWaitFor([&] { return shell->dashState()->calls()->count() == 1; }, 10000));
        shell->dashState()->setSelectedCallId(3);
        QVERIFY(QTest::qWaitFor([&] { return findItem(window, QStringLiteral("callDetailTitle")) != nullptr; }, 5000));
        QCOMPARE(findItem(window, QStringLiteral("callDetailTitle"))->property("text").toString(),
                 QStringLiteral("Acme intro"));
        // The call ran from 10:00:00 to 10:31:10. The 10 seconds are dropped from the length
        // shown.
        QVERIFY(findItem(window, QStringLiteral("callDetailMeta"))
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("31 min")));
        snapshot(*app, QStringLiteral("dashboard-calls"));
        shell->dashState()->setSelectedCallId(std::nullopt);

        // Back returns to Ask; the title bar's buttons follow the history.
        QQuickItem *back = findItem(window, QStringLiteral("backButton"));
        QVERIFY(back->property("enabled").toBool()); // a MouseArea's own flag
        click(window, back);
        QCOMPARE(shell->dashState()->tab(), DashboardTab::Ask);
        // Going back moves the index and keeps the Calls entry, which is why the forward button is
        // enabled while back is not.
        QCOMPARE(shell->navHistory()->currentIndex(), 0);
        QVERIFY(!back->property("enabled").toBool());
        QVERIFY(findItem(window, QStringLiteral("forwardButton"))->property("enabled").toBool());

        // The new-call dialog over the settings tab's widget page, sidebar hidden.
        shell->select(DashboardTab::Settings);
        // The tab is selected first and its sub-page opened after, so the page belongs to the
        // settings tab that is showing.
        shell->dashState()->openSubPage(QStringLiteral("widget"));
        shell->toggleSidebar();
        shell->dashState()->setShowNewCall(true);
        // Looked up without asking for visibility: the hidden sidebar stays in the tree, and a
        // null result would crash here.
        QVERIFY(QTest::qWaitFor([&] { return !findItem(window, QStringLiteral("sidebar"))->isVisible(); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return findItem(window, QStringLiteral("audioDevicesPane")) != nullptr; }, 5000));
        snapshot(*app, QStringLiteral("dashboard-new-call"));
    }

    // The window works from the keyboard: Tab walks through the buttons with
    // a visible focus ring and Space presses the focused one; the new-call
    // dialog is modal over the whole window and Escape closes it; an alert
    // takes Escape as cancel and Return as its default button.
    void aKeyboardWalk()
    {
        AppFixture fixture;
        QVERIFY(fixture.signInCompleted());
        auto app = startOn(fixture, Route::Main);
        QVERIFY(app);
        QVERIFY(QTest::qWaitFor([&] { return app->router()->shell() != nullptr; }, 10000));
        AppShell *shell = app->router()->shell();
        QQuickWindow *window = app->mainWindow();
        QVERIFY(QTest::qWaitFor([&] { return findItem(window, QStringLiteral("sidebar")) != nullptr; }, 5000));
        // Focus and key handling depend on the window being active, so nothing is typed before
        // that is confirmed.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        QSet<QQuickItem *> reached;
        QQuickItem *callsTab = nullptr;
        // The number of items ahead of the Calls row is left open; 40 presses without reaching it
        // fail the test instead of going round for ever.
        for (int i = 0; i < 40 && !callsTab; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            QVERIFY(focused);
            reached.insert(focused);
            if (focused->objectName() != QLatin1String("tab:0"))
                continue;
            callsTab = focused;
            QQuickItem *ring = findItem(focused, QStringLiteral("focusRing"));
            QVERIFY(ring && ring->isVisible());
        }
        QVERIFY2(callsTab, "Tab never reached the Calls row");
        // At least two different items had the focus, so Tab moved it on and the Calls row was not
        // simply the first one.
        QVERIFY(reached.size() >= 2);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(shell->dashState()->tab(), DashboardTab::Calls);

        // The new-call dialog: the focus moves in, the sidebar takes no click.
        shell->dashState()->setShowNewCall(true);
        QQuickItem *dialogContent = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (dialogContent = findItem(window, QStringLiteral("newCallModal"), true)); }, 5000));
        QVERIFY(QTest::qWaitFor(
            [&] { return window->activeFocusItem() && dialogContent->isAncestorOf(window->activeFocusItem()); }, 5000));
        // Aimed at another tab's row while the dialog is open. If the dialog let the click
        // through, the tab would no longer be Calls.
        click(window, findItem(window, QStringLiteral("tab:3")));
        QCOMPARE(shell->dashState()->tab(), DashboardTab::Calls);
        // The click beside the dialog may have closed it. Setting the flag again makes sure it is
        // open for Escape either way.
        shell->dashState()->setShowNewCall(true);
        QVERIFY(QTest::qWaitFor([&] { return dialogContent->isVisible(); }, 5000));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !shell->dashState()->showNewCall(); }, 5000));

        // An alert: Escape cancels, Return presses the default button.
        app->handleArguments({QStringLiteral("parleyhound://reset-password?token=abc")});
        QVERIFY(QTest::qWaitFor(
            [&] { return findItem(window, QStringLiteral("resetPasswordConfirmationAccept"), true); }, 5000));
        // The button being visible is not enough: Escape and Return go to the item with the focus,
        // so the test waits until the alert has moved it to its default button.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return window->activeFocusItem()
                    && window->activeFocusItem()->objectName() == QLatin1String("resetPasswordConfirmationAccept");
            },
            5000));
        QTest::keyClick(window, Qt::Key_Escape);
        // Escape drops the pending link and leaves the user signed in, so the same link can be
        // given again below.
        QVERIFY(QTest::qWaitFor([&] { return !app->urlHandler()->resetPending(); }, 5000));
        QVERIFY(fixture.auth.isAuthenticated());
        app->handleArguments({QStringLiteral("parleyhound://reset-password?token=abc")});
        QVERIFY(QTest::qWaitFor(
            [&] {
                return window->activeFocusItem()
                    && window->activeFocusItem()->objectName() == QLatin1String("resetPasswordConfirmationAccept");
            },
            5000));
        // Return presses the focused default button, which accepts the reset and leads to the
        // password screen.
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return app->router()->route() == Route::PasswordReset; }, 5000));
    }

    void aResetLinkWhileSignedInAsksFirst()
    {
        AppFixture fixture;
        QVERIFY(fixture.signInCompleted());
        auto app = startOn(fixture, Route::Main);
        QVERIFY(app);
        app->handleArguments({QStringLiteral("parleyhound://reset-password?token=abc")});
        // The link is parked as soon as handleArguments returns, while the route stays where it
        // was: the session is not touched before the user agrees.
        QVERIFY(app->urlHandler()->resetPending());
        QCOMPARE(app->router()->route(), Route::Main);
        snapshot(*app, QStringLiteral("reset-confirmation"));

        QQuickItem *accept = findItem(window(app), QStringLiteral("resetPasswordConfirmationAccept"), true);
        QVERIFY(accept);
        click(window(app), accept);
        QVERIFY(QTest::qWaitFor([&] { return app->router()->route() == Route::PasswordReset; }, 5000));
        QVERIFY(!fixture.auth.isAuthenticated());
        // The token from the link's query must survive the sign-out, as the password screen that
        // follows needs it.
        QCOMPARE(fixture.auth.deepLinkResetToken(), QStringLiteral("abc"));
    }

    void anExpiredSessionShowsTheAlertOverTheSignedOutShell()
    {
        AppFixture fixture;
        QVERIFY(fixture.signInCompleted());
        auto app = startOn(fixture, Route::Main);
        QVERIFY(app);
        bool expired = false;
        // The callback reports the end of the expiry; the route is compared straight after it,
        // without another wait.
        fixture.auth.expireSession(std::nullopt, [&] { expired = true; });
        QVERIFY(QTest::qWaitFor([&] { return expired; }, 5000));
        QCOMPARE(app->router()->route(), Route::SignedOut);
        QQuickItem *ok = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (ok = findItem(window(app), QStringLiteral("sessionExpiredAlertAccept"), true)); }, 5000));
        snapshot(*app, QStringLiteral("session-expired"));
        // Confirming the alert clears the expired mark and leaves the user on the signed-out
        // shell.
        click(window(app), ok);
        QVERIFY(QTest::qWaitFor([&] { return !fixture.auth.isSessionExpired(); }, 5000));
        QCOMPARE(app->router()->route(), Route::SignedOut);

        // Asking for sign-in opens the sheet over the signed-out shell, which
        // it dims: pictures of the shell once the alert and its dim are gone,
        // and of the sheet once it has fully come in.
        QObject *alert = findPopup(window(app), QStringLiteral("sessionExpiredAlert"));
        QVERIFY(alert);
        QTRY_VERIFY(!alert->property("visible").toBool());
        QVERIFY(QQuickTest::qWaitForPolish(window(app)));
        const QImage shell = window(app)->grabWindow();
        ph::shell::AppEvents::instance().post(ph::shell::AppEvents::openSignIn);
        QVERIFY(QTest::qWaitFor([&] { return findItem(window(app), QStringLiteral("loginView"), true); }, 5000));
        QObject *signIn = findPopup(window(app), QStringLiteral("signInSheet"));
        QVERIFY(signIn);
        // `opened` turns true once the sheet's enter transition is over. A picture taken earlier
        // would show a half-dimmed page and fail the comparison.
        QTRY_VERIFY(signIn->property("opened").toBool());
        QVERIFY(QQuickTest::qWaitForPolish(window(app)));
        const QImage sheet = window(app)->grabWindow();
        QQuickItem *login = findItem(window(app), QStringLiteral("loginView"), true);
        // The area is given in logical scene units, because signInSheetFault scales it to the
        // picture's device pixels itself. Both pictures come from the same window at the same
        // size, so their pixels can be compared place by place.
        const QString fault = ph::test::signInSheetFault(shell, sheet, login->mapRectToScene(login->boundingRect()));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        snapshot(*app, QStringLiteral("sign-in-sheet"));
    }

    void quitFromTheTrayMenuEndsTheLoop()
    {
        AppFixture fixture;
        Application::Options options;
        options.systemTray = true;
        Application app(options, &fixture.auth);
        QVERIFY(app.start());
        // With a tray icon the application lives on without windows, so closing the main window on
        // the next line must not end it.
        QVERIFY(!qApp->quitOnLastWindowClosed());
        app.mainWindow()->close();
        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        QAction *quit = app.trayIcon()->menu()->findChild<QAction *>(QStringLiteral("quitAction"));
        QVERIFY(quit);
        // Queued so that it fires inside exec() below; a quit requested before the loop runs would
        // have no effect and exec() would not return.
        QTimer::singleShot(0, quit, &QAction::trigger);
        QCOMPARE(qApp->exec(), 0);
        QCOMPARE(aboutToQuit.size(), 1);
    }

    // A quit that would lose what a feature's guard holds asks first, in
    // the main window; keeping it open asks again at the next quit, and
    // once nothing is at stake the question closes and the quit goes on.
    void aQuitThatWouldLoseSomethingAsksFirst()
    {
        AppFixture fixture;
        Application::Options options;
        options.systemTray = true;
        Application app(options, &fixture.auth);
        QVERIFY(app.start());
        QObject owner;
        bool atStake = true;
        ph::shell::QuitGuards::Guard guard;
        // The guard is asked anew at each quit. An empty answer means that nothing is at stake;
        // `atStake` is captured by reference, so the test can change the answer while the question
        // is open.
        guard.question = [&atStake]() -> std::optional<ph::shell::QuitQuestion> {
            if (!atStake)
                return std::nullopt;
            return ph::shell::QuitQuestion {QStringLiteral("Quit and lose it?"), QStringLiteral("12 s wait for room.")};
        };
        ph::shell::QuitGuards::instance().add(&owner, guard);
        // A question left open would hold the next test's quit.
        const auto closeQuestion = qScopeGuard([] { ph::shell::QuitGuards::instance().keepOpen(); });
        QQuickWindow *window = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The alert lies in the window's overlay, above its content.
        QQuickItem *root
            = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
        QAction *quit = app.trayIcon()->menu()->findChild<QAction *>(QStringLiteral("quitAction"));
        QVERIFY(quit);
        quit->trigger();
        QTRY_VERIFY(findItem(root, QStringLiteral("quitQuestionMessage"), true));
        QCOMPARE(findItem(root, QStringLiteral("quitQuestionMessage"), true)->property("text").toString(),
                 QStringLiteral("12 s wait for room."));
        // While the question is open, none of the steps that end the application may have begun.
        QVERIFY(!app.terminateSequence().isRunning());
        // The accept button is the one that keeps the application open; the question goes and
        // still nothing has begun to end.
        click(window, findItem(root, QStringLiteral("quitQuestionAccept"), true));
        QTRY_VERIFY(!findItem(root, QStringLiteral("quitQuestionMessage"), true));
        QVERIFY(!app.terminateSequence().isRunning());

        quit->trigger();
        QTRY_VERIFY(findItem(root, QStringLiteral("quitQuestionMessage"), true));
        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        // Runs inside exec() with the question still open. recheck() asks the guard again, finds
        // nothing at stake, closes the question and lets the held quit go on without a click.
        QTimer::singleShot(0, &owner, [&atStake] {
            atStake = false;
            ph::shell::QuitGuards::instance().recheck();
        });
        QCOMPARE(qApp->exec(), 0);
        QCOMPARE(aboutToQuit.size(), 1);
    }

    // A quit that would lose a conversation and a recording's audio puts
    // one question at a time in the one alert, in either order. A choice to
    // lose one holds for that quit only: after "Quit and Lose It" at the
    // first and "Keep Parleyhound Open" at the second, a later quit writes
    // the conversation again (the disk takes it now) and asks of the audio
    // again; the audio is let go only when a quit goes on.
    void twoQuitQuestionsOneAtATime_data()
    {
        QTest::addColumn<bool>("audioFirst");
        QTest::newRow("conversation first") << false;
        QTest::newRow("audio first") << true;
    }
    void twoQuitQuestionsOneAtATime()
    {
        QFETCH(bool, audioFirst);
        // The recorder's audio that waits for room, as its guard asks.
        const QString audioWords = QStringLiteral("12 s of the recording's audio waits in memory for room.");
        QObject audioOwner;
        // Counts how often the audio is given up. It has to stay at 0 through each quit the user
        // calls off and reach 1 at the one that goes through.
        int audioLetGo = 0;
        ph::shell::QuitGuards::Guard audio;
        audio.question = [&audioWords] {
            return std::optional(
                ph::shell::QuitQuestion {QStringLiteral("Quit and lose the recording's audio?"), audioWords});
        };
        audio.letGo = [&audioLetGo] {
            ++audioLetGo;
        };
        // Guards ask in the order they were added; the chat's is added as
        // the application registers its features.
        if (audioFirst)
            ph::shell::QuitGuards::instance().add(&audioOwner, audio);
        AppFixture fixture;
        Application::Options options;
        options.systemTray = true;
        Application app(options, &fixture.auth);
        QVERIFY(app.start());
        // Added after the application's own guards, so the conversation is asked about first. The
        // other row added it before the application existed.
        if (!audioFirst)
            ph::shell::QuitGuards::instance().add(&audioOwner, audio);
        // Declared after the application, so a question left open by a failed check is closed
        // while the application still exists.
        const auto closeQuestion = qScopeGuard([] { ph::shell::QuitGuards::instance().keepOpen(); });

        // A conversation the disk refuses: a folder where its file should be.
        ph::chat::ChatHistoryStore &store = ph::chat::ChatHistoryStore::shared();
        store.setActiveThread(ph::records::ChatThread::blank(QDateTime::currentDateTimeUtc()));
        const QUuid id = store.activeThread().id;
        // The inner folder keeps the blocking one from being empty, so it cannot simply be
        // replaced by the conversation's file.
        QVERIFY(QDir().mkpath(store.filePath(id) + QStringLiteral("/kept")));
        // The store is shared by the process. On the way out the folder is removed and the
        // conversation written, so that no unsaved conversation holds up a later test's quit.
        const auto unblock = qScopeGuard([&store, id] {
            QDir(store.filePath(id)).removeRecursively();
            store.saveUnsaved();
        });
        const ph::records::ChatStoredTurn asked {QUuid::createUuid(),
                                                 ph::records::ChatStoredTurn::Role::User,
                                                 QStringLiteral("what did legal say"),
                                                 {},
                                                 false,
                                                 false};
        // The save reports its failure, yet the thread stays the active one with its id, waiting
        // for the next attempt.
        QVERIFY(!store.saveActiveThread({asked}, QString()));
        QCOMPARE(store.activeThread().id, id);
        const QString conversationWords
            = QStringLiteral("A conversation in Ask could not be saved to %1. If you quit now, what was not saved is "
                             "lost. Keep Parleyhound open, make room on the disk or let it write to that folder, then "
                             "quit again: it is saved then.")
                  .arg(store.directory());

        QQuickWindow *window = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *root
            = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
        // Gives an empty text while no question is visible, so the comparisons can wait through
        // the change from one question to the next.
        const auto question = [root]() -> QString {
            QQuickItem *message = findItem(root, QStringLiteral("quitQuestionMessage"), true);
            return message ? message->property("text").toString() : QString();
        };
        // Takes the end of the button's name: "Reject" clicks quitQuestionReject. A missing button
        // fails the test but returns from this lambda alone.
        const auto answer = [window, root](const QString &button) {
            QQuickItem *item = findItem(root, QStringLiteral("quitQuestion") + button, true);
            QVERIFY(item);
            click(window, item);
        };
        QAction *quit = app.trayIcon()->menu()->findChild<QAction *>(QStringLiteral("quitAction"));
        QVERIFY(quit);

        quit->trigger();
        QTRY_COMPARE(question(), audioFirst ? audioWords : conversationWords);
        answer(QStringLiteral("Reject")); // "Quit and Lose It"
        // Giving up the first does not quit yet; the second question takes its place in the same
        // alert.
        QTRY_COMPARE(question(), audioFirst ? conversationWords : audioWords);
        QVERIFY(!app.terminateSequence().isRunning());
        answer(QStringLiteral("Accept")); // "Keep Parleyhound Open"
        QTRY_VERIFY(question().isEmpty());
        QVERIFY(!app.terminateSequence().isRunning());
        // Keeping the application open at one question calls off the whole quit. Nothing is let
        // go, not even in the row where the audio was given up first.
        QCOMPARE(audioLetGo, 0);
        QVERIFY(!store.isSaved(id));

        // The user makes room: the next quit writes the conversation, in
        // either order, and asks of the audio alone.
        QVERIFY(QDir(store.filePath(id)).removeRecursively());
        quit->trigger();
        QTRY_COMPARE(question(), audioWords);
        QVERIFY(store.isSaved(id));
        // A second store on the same folder reads from the disk, which proves that the
        // conversation was written and is not merely held in memory.
        const ph::chat::ChatHistoryStore reread(store.directory());
        const auto written = std::find_if(reread.threads().cbegin(), reread.threads().cend(),
                                          [id](const ph::records::ChatThread &thread) { return thread.id == id; });
        QVERIFY(written != reread.threads().cend());
        QCOMPARE(written->turns, QList<ph::records::ChatStoredTurn> {asked});
        // Keeping it open once more: the audio is still there, and the conversation, now saved,
        // raises no further question.
        answer(QStringLiteral("Accept"));
        QTRY_VERIFY(question().isEmpty());
        QCOMPARE(audioLetGo, 0);

        // Asked again at the next quit; losing it now ends the application.
        quit->trigger();
        QTRY_COMPARE(question(), audioWords);
        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        // The answer is given inside exec(), because the quit it allows needs a running event loop
        // to end.
        QTimer::singleShot(0, window, [&] { answer(QStringLiteral("Reject")); });
        QCOMPARE(qApp->exec(), 0);
        QCOMPARE(aboutToQuit.size(), 1);
        // Once, though the audio's question was put at three quits: the choice takes effect when
        // the quit goes ahead.
        QCOMPARE(audioLetGo, 1);
    }

    // Without a tray host the main window is the only way in: closing it
    // quits through the terminate steps.
    void withoutATrayClosingTheWindowQuits()
    {
        AppFixture fixture;
        Application::Options options;
        options.systemTray = false;
        Application app(options, &fixture.auth);
        QVERIFY(app.start());
        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        // Queued, so the window closes inside exec(). If closing did not lead to a quit, exec()
        // would not return.
        QTimer::singleShot(0, app.mainWindow(), &QWindow::close);
        QCOMPARE(qApp->exec(), 0);
        QCOMPARE(aboutToQuit.size(), 1);
    }

    // What the start found (a settings file set aside) is told as the main
    // window first shows, with a tray or without.
    void aNoticeOfTheStartShowsInTheWindow_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("with a tray") << true;
        QTest::newRow("without") << false;
    }
    void aNoticeOfTheStartShowsInTheWindow()
    {
        QFETCH(bool, tray);
        AppFixture fixture;
        Application::Options options;
        options.systemTray = tray;
        Application app(options, &fixture.auth);
        QVERIFY(app.launch());
        // Given between launch() and start(), before the window shows. It has to be kept until
        // then, whether or not a tray could have shown it.
        app.trayIcon()->tellInWindow(QStringLiteral("Settings could not be read"), QStringLiteral("Kept aside."));
        QVERIFY(app.start());
        QQuickWindow *window = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *root
            = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
        QTRY_VERIFY(findItem(root, QStringLiteral("noticeAlertMessage"), true));
    }

    // Without a tray host the tray's menus are in the window's top right
    // corner (the same menus), and a line says so until it is read; an
    // update check's result shows in the window's alert, as every other
    // dialog of the application.
    void withoutATrayTheMenusAreInTheWindow()
    {
        AppFixture fixture;
        // An earlier run may have stored that the line was read, and then it would not show.
        ph::platform::UserDefaults::standard().remove(QString::fromLatin1(TrayIcon::kWindowMenuNoticeKey));
        Application::Options options;
        options.systemTray = false;
        Application app(options, &fixture.auth);
        QVERIFY(app.launch());
        QVERIFY(app.start());
        QQuickWindow *window = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(findItem(window, QStringLiteral("windowMenu"), true));
        QTRY_VERIFY(findItem(window, QStringLiteral("windowMenuNotice"), true));
        snapshot(app, QStringLiteral("no-tray-menus"));

        // The tray icon keeps its menu even without a tray. The window's button must open this
        // same QMenu, not a copy.
        QMenu *menu = app.trayIcon()->menu();
        click(window, findItem(window, QStringLiteral("windowMoreMenuButton"), true));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("checkForUpdatesAction")));
        // Each menu is closed before the next click, so that it is the window's button that
        // receives the click.
        menu->hide();
        QTRY_VERIFY(!menu->isVisible());
        click(window, findItem(window, QStringLiteral("windowRecorderMenuButton"), true));
        QTRY_VERIFY(app.trayIcon()->recorderMenu() && app.trayIcon()->recorderMenu()->isVisible());
        app.trayIcon()->recorderMenu()->hide();

        // The menus may have taken the activation, so the window is made active again before the
        // click.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        click(window, findItem(window, QStringLiteral("windowMenuNoticeOk"), true));
        QTRY_VERIFY(!findItem(window, QStringLiteral("windowMenuNotice"), true));
        QVERIFY(findItem(window, QStringLiteral("windowMenu"), true));
        // Reading the line stores the setting, which keeps it away at later starts, while the
        // menus themselves stay in the corner.
        QVERIFY(ph::platform::UserDefaults::standard().boolValue(QString::fromLatin1(TrayIcon::kWindowMenuNoticeKey)));

        // The update result, in the design system's alert over the window.
        window->hide();
        // A result is handed in directly, so no update check takes place. As the window was hidden
        // just before, showing the alert also has to bring the window back.
        app.trayIcon()->updateAlert()->show({ph::platform::UpdateCheckResult::Kind::UpToDate,
                                             true,
                                             QStringLiteral("You're up to date"),
                                             QStringLiteral("Parleyhound 0.1.0 is the newest version."),
                                             {},
                                             {}});
        QTRY_VERIFY(window->isVisible());
        QQuickItem *root
            = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
        QTRY_VERIFY(findItem(root, QStringLiteral("updateAlertMessage"), true));
        QCOMPARE(findItem(root, QStringLiteral("updateAlertMessage"), true)->property("text").toString(),
                 QStringLiteral("Parleyhound 0.1.0 is the newest version."));
        snapshot(app, QStringLiteral("update-alert"));
        click(window, findItem(root, QStringLiteral("updateAlertAccept"), true));
        QTRY_VERIFY(!app.trayIcon()->updateAlert()->isOpen());
        QTRY_VERIFY(!findItem(root, QStringLiteral("updateAlertMessage"), true));

        // The notifications no tray can show: in the window's alert, one
        // after the other, none lost.
        app.trayIcon()->notify(QStringLiteral("Recording kept"), QStringLiteral("The first notice."));
        app.trayIcon()->notify(QStringLiteral("Meeting saved"), QStringLiteral("The second notice."));
        for (const QString &told : {QStringLiteral("The first notice."), QStringLiteral("The second notice.")}) {
            QTRY_VERIFY(findItem(root, QStringLiteral("noticeAlertMessage"), true));
            // The alert may still show the text just confirmed, so the comparison waits for the
            // next one to take its place.
            QTRY_COMPARE(findItem(root, QStringLiteral("noticeAlertMessage"), true)->property("text").toString(), told);
            click(window, findItem(root, QStringLiteral("noticeAlertAccept"), true));
        }
        QTRY_VERIFY(!app.trayIcon()->noticeAlert()->isOpen());
        QTRY_VERIFY(!findItem(root, QStringLiteral("noticeAlertMessage"), true));
    }

    void endsCleanlyOnSigterm()
    {
        // Declared before the process, so the folder is removed after the process object is gone.
        QTemporaryDir home;
        QProcess process;
        process.setProcessEnvironment(isolatedEnvironment(home));
        process.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        QVERIFY2(waitForText(process, out, "first-frame"), process.readAllStandardError().constData());
        const QDir reports(home.filePath(QStringLiteral("XDG_DATA_HOME/Parleyhound/CrashReports")));
        // While the application runs, exactly one marker stands in its reports folder; it is what
        // would tell a later start of a crash.
        QCOMPARE(reports.entryList({QStringLiteral("*.crashmarker")}, QDir::Files).size(), 1);
        // QProcess::terminate sends SIGTERM. A process killed by the signal would count as
        // CrashExit, so the normal exit with code 0 checked below proves that the application
        // caught it and ended by itself.
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // A clean end leaves no crash marker behind.
        QVERIFY2(reports.entryList({QStringLiteral("*.crashmarker")}, QDir::Files).isEmpty(),
                 qPrintable(reports.entryList(QDir::Files).join(u' ')));
    }

    // PH_MIREL=1 arms dictation at launch with one debug line of the
    // dictation category; quitting disarms it. Without it (and the switch off)
    // nothing is armed.
    void dictationArmsAtLaunchWithPhMirel_data()
    {
        QTest::addColumn<QString>("phMirel");
        QTest::addColumn<bool>("armed");
        QTest::newRow("PH_MIREL=1") << "1" << true;
        QTest::newRow("unset") << "" << false;
    }
    void dictationArmsAtLaunchWithPhMirel()
    {
        QFETCH(QString, phMirel);
        QFETCH(bool, armed);
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = isolatedEnvironment(home);
        // The child's environment starts as a copy of this process's own, where the variable may
        // be set, so the "unset" row has to remove it.
        if (phMirel.isEmpty())
            env.remove(QStringLiteral("PH_MIREL"));
        else
            env.insert(QStringLiteral("PH_MIREL"), phMirel);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QByteArray out;
        QVERIFY2(waitForText(process, out, "first-frame"), process.readAllStandardError().constData());
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
        // The file log keeps every line of the dictation category.
        QFile log(home.filePath(QStringLiteral("XDG_STATE_HOME/Mirel/Mirel.log")));
        // Opened after the process has ended, so the line written while quitting is already in it.
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        // Counted rather than merely looked for: arming twice would fail as well. The unset row
        // expects neither line.
        QCOMPARE(lines.count("[DEBUG] [dictation] PH_MIREL: MIREL armed"), armed ? 1 : 0);
        QCOMPARE(lines.count("PH_MIREL: disarmed"), armed ? 1 : 0);
    }

    void aSecondStartHandsItsUrlToTheFirst()
    {
        QTemporaryDir home;
        QProcess first;
        first.setProcessEnvironment(isolatedEnvironment(home));
        first.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QByteArray out;
        QVERIFY(waitForText(first, out, "first-frame"));

        QProcess second;
        // The same `home`, hence the same runtime folder: that is how the second start finds the
        // first and hands its link over instead of opening a window.
        second.setProcessEnvironment(isolatedEnvironment(home));
        second.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("parleyhound://orvo")});
        // The second start ends by itself with code 0, without being asked to.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QByteArray err;
        // The first copy logs the link on standard error, which shows that the link arrived there
        // and was acted on.
        QVERIFY2(waitForText(first, err, "Opening a parleyhound://orvo link", true), err.constData());
        QCOMPARE(first.state(), QProcess::Running);
        // The start that handed over left the running copy's crash marker alone.
        const QDir reports(home.filePath(QStringLiteral("XDG_DATA_HOME/Parleyhound/CrashReports")));
        const QStringList markers = reports.entryList({QStringLiteral("*.crashmarker")}, QDir::Files);
        QCOMPARE(markers.size(), 1);

        // A harness launch runs beside it.
        QProcess harness;
        QProcessEnvironment env = isolatedEnvironment(home);
        // This variable makes the start a harness launch. It shares the first copy's folders but
        // reaches its own first frame instead of handing over.
        env.insert(QStringLiteral("PH_ASK_PROBE"), QStringLiteral("0"));
        harness.setProcessEnvironment(env);
        harness.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QByteArray harnessOut;
        QVERIFY(waitForText(harness, harnessOut, "first-frame"));
        harness.terminate();
        QVERIFY(harness.waitForFinished(5000));

        // Nor did the harness beside it: a crash of the first copy is recorded.
        QVERIFY(reports.entryList({QStringLiteral("*.crashmarker")}, QDir::Files).contains(markers.first()));
        ::kill(pid_t(first.processId()), SIGSEGV);
        // SIGSEGV ends the first copy as a crash would, so the exit counts as CrashExit and,
        // unlike after a clean end, its marker stays and now has content.
        QVERIFY(first.waitForFinished(5000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo(reports.filePath(markers.first())).size() > 0);
    }

private:
    static QQuickWindow *window(const std::unique_ptr<Application> &app) { return app->mainWindow(); }
};

// A QApplication is needed because the tray's menus are widgets. The one object serves all tests,
// so exec() is entered and left several times in its life.
int main(int argc, char **argv)
{
    QApplication qtApp(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
