#include "app/Application.h"

#include "app/Features.h"
#include "app/RootRouter.h"
#include "app/SignalWatcher.h"
#include "app/SingleInstance.h"
#include "app/TrayIcon.h"
#include "app/UrlHandler.h"
#include "app/WindowPlacement.h"
#include "calls/MeetingsRouter.h"
#include "core/AuthManager.h"
#include "core/BoundedNetwork.h"
#include "core/BuildKind.h"
#include "core/Clock.h"
#include "core/CrashReporter.h"
#include "core/Log.h"
#include "core/TelemetryClient.h"
#include "design/CaretRest.h"
#include "design/Theme.h"
#include "integrationsui/Feature.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "meetings/OrvoCalendarService.h"
#include "onboarding/ConnectViewModel.h"
#include "platform/Folders.h"
#include "platform/SceneBackend.h"
#include "platform/UserDefaults.h"
#include "platform/x11/DirectRendering.h"
#include "recorderui/RecorderDesktop.h"
#include "shell/AppEvents.h"
#include "shell/FeatureContext.h"
#include "shell/QuitGuards.h"
#include "shell/ScreenRegistry.h"
#include "speech/ModelLoads.h"

#include <algorithm>
#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtQml/qqmlextensionplugin.h>
#include <QUrlQuery>

#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Parleyhound_AppPlugin)

namespace ph::app {

namespace {

// Runs an action when the window it watches is closed (by its close button,
// the window manager or close()).
class CloseWatcher final : public QObject
{
public:
    CloseWatcher(QObject *window, std::function<void()> closed)
        : QObject(window)
        , m_closed(std::move(closed))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && m_closed)
            m_closed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_closed;
};

} // namespace

Q_LOGGING_CATEGORY(lcApp, "com.Tarnwick.Mirel.app.Application", QtInfoMsg)

namespace {

const QString kMainWindowUrl = QStringLiteral("qrc:/Parleyhound/App/Main.qml");
// The screen of the route the window opens on (the session is restored first).
const QString kRestoringScreenUrl = QStringLiteral("qrc:/Parleyhound/App/LoadingView.qml");

} // namespace

Application::Application(Options options, AuthManager *session, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_ownSession(session ? nullptr : std::make_unique<AuthManager>())
    , m_session(session ? session : m_ownSession.get())
    , m_terminate(std::make_unique<shell::TerminateSequence>())
    , m_engine(std::make_unique<QQmlApplicationEngine>())
    , m_tray(std::make_unique<TrayIcon>())
    , m_signals(std::make_unique<SignalWatcher>())
{
    installBoundedNetworkAccess(*m_engine);
    // The QML modules live in the resources at qrc:/Parleyhound/<Name>.
    m_engine->addImportPath(QStringLiteral(":/"));
    // The main window's QML compiles on the engine's loader thread while the
    // features register and the launch steps run.
    compileMainWindow();
    m_urls = std::make_unique<UrlHandler>(UrlHandler::Session {
        [this] { return m_session->isAuthenticated(); },
        [this] {
            const QString email = m_session->email();
            return email.isEmpty() ? m_session->firstName() : email;
        },
        [this] { m_session->logout(); },
        [this](const QString &token) { m_session->setDeepLinkResetToken(token); },
    });
    connect(m_urls.get(), &UrlHandler::resetPendingChanged, this, [this] {
        if (m_urls->resetPending())
            showMainWindow();
    });
    connect(m_urls.get(), &UrlHandler::openMeetingsRequested, this, &Application::openMeetings);
    connect(&shell::AppEvents::instance(), &shell::AppEvents::urlOpened, m_urls.get(), &UrlHandler::handle);
    connect(m_urls.get(), &UrlHandler::oauthCallbackReceived, this, &integrationsui::handleOAuthCallback);
    connect(&shell::AppEvents::instance(), &shell::AppEvents::posted, this, [this](const QString &name) {
        if (name == shell::AppEvents::openMainWindow || name == shell::AppEvents::openSignIn)
            showMainWindow();
        else if (name == shell::AppEvents::openMeetings)
            openMeetings();
    });

    // The signed-in account's address is one of the user's own in calendars
    // (a meeting the user declined is then known as declined).
    const auto shareAccountEmail = [this] {
        meetings::OrvoCalendarService::setAccountEmail(m_session->isAuthenticated() ? m_session->email() : QString());
    };
    connect(m_session, &AuthManager::isAuthenticatedChanged, this, shareAccountEmail);
    connect(m_session, &AuthManager::userDataChanged, this, shareAccountEmail);
    shareAccountEmail();

    // The application lives in the tray: closing the last window does not quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(m_tray.get(), &TrayIcon::quitRequested, this, &Application::requestQuit);
    connect(m_tray.get(), &TrayIcon::activated, this, &Application::showMainWindow);
    // An update check's result shows in the main window's alert: in front
    // for a check the user asked for, waiting behind what the user types in
    // for a scheduled one.
    connect(m_tray->updateAlert(), &UpdateAlert::shown, this, [this](bool asked) {
        if (asked)
            showMainWindow();
        else
            showMainWindowUnasked();
    });
    // tray menu: a click on the tray icon drops the recorder's menu (the
    // right-click menu stays), whose icon and hover text follow the
    // recording, the upcoming meetings and the session as RecorderUi hands
    // them out. A request to open the stored meetings (the menu's "Open
    // meetings", a summary card) shows them in the main window.
    m_tray->followRecorderMenu();
    connect(&calls::MeetingsRouter::instance(), &calls::MeetingsRouter::requested, this,
            [this](const calls::MeetingRequest &request) {
                if (request.callId)
                    openCall(*request.callId);
                else
                    openMeetings();
            });
    // (end of the tray menu)
    connect(m_tray.get(), &TrayIcon::toggleWidgetRequested, this, [this] {
        if (m_hooks.toggleWidget)
            m_hooks.toggleWidget();
    });
    connect(m_tray.get(), &TrayIcon::toggleLiveCanvasRequested, this, [this] {
        if (m_hooks.toggleLiveCanvas)
            m_hooks.toggleLiveCanvas();
    });
    connect(m_signals.get(), &SignalWatcher::terminateRequested, this, [this](int signalNumber) {
        qCInfo(lcApp, "Signal %d received, quitting", signalNumber);
        shell::QuitGuards::instance().settleWithoutAsking();
        requestQuit();
    });

    buildLaunchSequence();
    buildTerminateSequence();

    // The application's own screens first; every feature module then adds its
    // screens and its launch and terminate steps.
    registerScreens(shell::ScreenRegistry::instance());
    shell::FeatureContext features {
        *m_session, m_launch, *m_terminate, m_hooks, shell::ScreenRegistry::instance(), m_options.harnessLaunch};
    registerFeatures(features);
    if (m_options.developer && m_options.developer->registerHarnesses)
        m_options.developer->registerHarnesses(*this, features);
    // The onboarding's calendar step links the live coach's calendar model.
    onboarding::ConnectViewModel::setCalendarAccess({
        [] {
            livecoachwindows::WindowManager *manager = livecoachwindows::windowManager();
            return manager ? &manager->calendarVM() : nullptr;
        },
        [] {
            livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager();
            return manager && manager->calendarConfigured();
        },
        [] {
            if (livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager())
                manager->setCalendarConfigured(true);
        },
    });

    // A developer harness runs beside the user's copy: it watches no meetings.
    if (m_options.harnessLaunch)
        m_hooks.startMonitoring = nullptr;
    // The recorder's news reaches the tray: the next meeting worth a brief,
    // and what became of a recording kept by an earlier run.
    if (recorderui::RecorderDesktop *recorder = recorderui::RecorderDesktop::shared()) {
        connect(recorder, &recorderui::RecorderDesktop::nextMeetingChanged, m_tray.get(), &TrayIcon::setNextMeeting);
        connect(recorder, &recorderui::RecorderDesktop::notice, m_tray.get(), &TrayIcon::notify);
        connect(recorder, &recorderui::RecorderDesktop::alert, m_tray.get(), &TrayIcon::tellInWindow);
    }
}

Application::~Application()
{
    // Windows go before the engine that created them, and the views before
    // the controllers they show.
    m_compiling.clear();
    m_engine.reset();
    m_router.reset();
}

void Application::registerScreens(shell::ScreenRegistry &screens)
{
    // The routes the application draws itself: the spinner while the session
    // is restored, the signed-in main view, and the dashboard frame of the
    // signed-out shell the router builds.
    const auto route = [&](Route key, const char *id, const char *url) {
        screens.add({QString::fromLatin1(id), shell::Placement::Route, routeKey(key), QUrl(QString::fromLatin1(url))});
    };
    screens.add({QStringLiteral("app.loading"), shell::Placement::Route, routeKey(Route::Restoring),
                 QUrl(kRestoringScreenUrl)});
    route(Route::Main, "app.main", "qrc:/Parleyhound/App/MainAppView.qml");
    route(Route::SignedOut, "app.signed-out", "qrc:/Parleyhound/Dashboard/AppShellView.qml");
}

void Application::buildLaunchSequence()
{
    m_launch.add(shell::LaunchPhase::CrashReporting, QStringLiteral("crash-handlers"),
                 [] { CrashReporter::shared().installHandlers(); });
    m_launch.add(shell::LaunchPhase::Telemetry, QStringLiteral("telemetry"),
                 [] { TelemetryClient::shared().track(QStringLiteral("app_launch")); });
    m_launch.addGate(shell::LaunchPhase::SingleInstance, QStringLiteral("single-instance"), [this] {
        if (m_options.instanceSocket.isEmpty())
            return shell::LaunchSequence::Outcome::Continue;
        if (m_options.harnessLaunch) {
            qCInfo(lcApp, "Developer harness launch: running beside any other copy");
            return shell::LaunchSequence::Outcome::Continue;
        }
        m_instance = std::make_unique<SingleInstance>(m_options.instanceSocket);
        if (m_instance->claim(m_options.openArguments) == SingleInstance::Role::Secondary) {
            if (m_instance->handedOver())
                qCInfo(lcApp, "Parleyhound already runs; handed this start over to it");
            else
                qCWarning(lcApp, "Parleyhound already runs; the hand-over of this start failed");
            return shell::LaunchSequence::Outcome::Stop;
        }
        connect(m_instance.get(), &SingleInstance::argumentsReceived, this, [this](const QStringList &arguments) {
            showMainWindow();
            handleArguments(arguments);
        });
        return shell::LaunchSequence::Outcome::Continue;
    });
    // Only the copy that stays sweeps earlier crash markers and opens its own:
    // a start that handed over must not touch the running copy's marker.
    m_launch.add(shell::LaunchPhase::SingleInstance, QStringLiteral("crash-reports"),
                 [] { CrashReporter::shared().start(); });
    m_launch.add(shell::LaunchPhase::Fonts, QStringLiteral("fonts"), [] { design::registerBundledFonts(); });
    m_launch.add(shell::LaunchPhase::Fonts, QStringLiteral("caret-rest"),
                 [this] { m_caretRest = std::make_unique<design::CaretRest>(*qGuiApp); });
    m_launch.add(shell::LaunchPhase::Defaults, QStringLiteral("registered-defaults"), [] {
        platform::UserDefaults::standard().registerDefaults({
            {QStringLiteral("orvoAutoStart"), true},
            {QStringLiteral("orvoAutoStop"), true},
            {QStringLiteral("orvoHideFromShare"), true},
            {QStringLiteral("liveCoachAutoStart"), true},
        });
    });
}

// The stored meetings in the main window, which comes to the front. The main
// window exists for the whole life of the application, so there is nothing
// to wait for before raising it.
void Application::openMeetings()
{
    if (m_router)
        m_router->openMeetings();
    showMainWindow();
}

void Application::openCall(qint64 callId)
{
    if (m_router)
        m_router->openCall(callId);
    showMainWindow();
}

void Application::buildTerminateSequence()
{
    m_terminate->add(shell::TerminatePhase::StopCalls, QStringLiteral("meeting-monitoring"),
                     [this] { m_hooks.stop(); });
    m_terminate->add(shell::TerminatePhase::Flush, QStringLiteral("telemetry"),
                     [] { TelemetryClient::shared().flush(); });
    m_terminate->add(shell::TerminatePhase::Flush, QStringLiteral("file-log"), [] { FileLog::shared().flush(); });
}

bool Application::launch()
{
    // A developer harness's launch syncs no meetings and starts no dictation:
    // a second copy must not write the first one's stores.
    if (m_options.harnessLaunch)
        m_launch.remove({QStringLiteral("meeting-sync"), QStringLiteral("dictation")});
    return m_launch.run();
}

void Application::compileMainWindow()
{
    // The loader thread keeps what it compiled by address; start() and the
    // route's screen loader find it there (waiting for what is not done yet).
    for (const QString &url : {kMainWindowUrl, kRestoringScreenUrl})
        m_compiling.push_back(std::make_unique<QQmlComponent>(m_engine.get(), QUrl(url), QQmlComponent::Asynchronous));
}

bool Application::start()
{
    m_router = std::make_unique<RootRouter>(*m_session, m_hooks);
    // The keyboard's Quit, from any of the application's windows; queued, so
    // the key's handling ends before the windows go.
    connect(m_router.get(), &RootRouter::quitRequested, this, &Application::requestQuit, Qt::QueuedConnection);
    m_engine->setInitialProperties({
        {QStringLiteral("router"), QVariant::fromValue(m_router.get())},
        {QStringLiteral("session"), QVariant::fromValue(m_session)},
        {QStringLiteral("urls"), QVariant::fromValue(m_urls.get())},
        {QStringLiteral("tray"), QVariant::fromValue(m_tray.get())},
    });
    m_engine->load(QUrl(kMainWindowUrl));
    m_compiling.clear();
    const auto roots = m_engine->rootObjects();
    if (roots.isEmpty())
        return false;
    m_mainWindow = qobject_cast<QQuickWindow *>(roots.first());
    if (!m_mainWindow)
        return false;

    connect(m_mainWindow, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_mainWindow, &QQuickWindow::frameSwapped, this, nullptr);
        if (m_options.reportFirstFrame) {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
        }
        emit firstFrameDrawn();
    });

    // Centred in the screen's available area, with the title bar inside it
    // even when the screen is small for the window (a scale factor of 2 on a
    // 1080p screen).
    if (QScreen *screen = m_mainWindow->screen()) {
        m_mainWindow->setGeometry(initialWindowGeometry(screen->availableGeometry(), m_mainWindow->size()));
    }
    showMainWindow();
    // After a crash the start says so, once, in the main window's alert:
    // the report stays on this computer.
    if (!m_options.harnessLaunch) {
        if (const std::optional<QString> crash = CrashReporter::shared().takeCrashNotice())
            m_mainWindow->setProperty("crashNotice", *crash);
    }
    // A settings file that could not be read was kept aside at this start.
    if (const std::optional<QString> settings = platform::UserDefaults::takeUnreadableFileNotice())
        m_tray->tellInWindow(tr("Settings could not be read"), *settings);
    if (m_options.systemTray.value_or(m_tray->isSystemTrayAvailable())) {
        m_tray->show();
    } else {
        qCInfo(lcApp, "No system tray on this desktop: the menus are in the main window, and closing it quits");
        m_tray->offerMenuInWindow(platform::UserDefaults::standard());
        m_mainWindow->installEventFilter(new CloseWatcher(m_mainWindow, [this] { requestQuit(); }));
    }
    mainWindowTask();
    handleArguments(m_options.openArguments);
    return true;
}

void Application::mainWindowTask()
{
    m_session->restoreSession();
    TelemetryClient::shared().attach(m_session);
}

void Application::handleArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const QUrl url(argument);
        if (url.scheme() != QLatin1String("parleyhound"))
            continue;
        // Only the scheme and host: a reset link's token stays out of the log.
        qCInfo(lcApp, "Opening a %s://%s link", qPrintable(url.scheme()), qPrintable(url.host()));
        shell::AppEvents::instance().openUrl(url);
    }
}

void Application::showMainWindow()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->requestActivate();
}

void Application::showMainWindowUnasked()
{
    if (!m_mainWindow)
        return;
    if (!m_mainWindow->isVisible()) {
        // Mapped with _NET_WM_USER_TIME 0 on X11, which the window manager
        // reads as "do not focus it on map"; a later show by the user stamps
        // the time of the user's action again.
        m_mainWindow->setProperty("_q_showWithoutActivating", true);
        m_mainWindow->show();
        m_mainWindow->setProperty("_q_showWithoutActivating", QVariant());
        // A window manager may stack a window it did not focus on top
        // (openbox does): it goes under the application the user is in.
        m_mainWindow->lower();
    }
    // The taskbar's urgency mark, until the user comes to the window.
    m_mainWindow->alert(0);
}

void Application::requestQuit()
{
    if (m_terminate->isRunning())
        return;
    // A feature that holds what a quit would lose (the guards the
    // registrations added: a conversation that could not be saved, audio
    // waiting for room) asks first, one question at a time, in the main
    // window.
    if (!shell::QuitGuards::instance().mayQuit([this] { requestQuit(); })) {
        showMainWindow();
        return;
    }
    m_terminate->run(
        m_options.terminateBound,
        [](bool completed) {
            if (!completed)
                qCWarning(lcApp, "Quitting before every terminate step finished");
            QCoreApplication::quit();
        },
        Clock::shared());
}

Application::Options Application::parseArguments(const QStringList &arguments)
{
    Options options;
    const QStringList rest = arguments.mid(1);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString &argument = rest.at(i);
        if (argument == QLatin1String("--report-first-frame"))
            options.reportFirstFrame = true;
        else if (argument == QLatin1String("--preview") && i + 1 < rest.size())
            options.preview = rest.at(++i);
        else if (argument.startsWith(QLatin1String("--preview=")))
            options.preview = argument.mid(10);
        else if (!argument.startsWith(QLatin1String("--")))
            options.openArguments.append(argument);
    }
    return options;
}

namespace {

// Every event goes through the crash reporter's guard: an exception that
// escapes a handler is reported instead of ending the application.
class GuardedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        return CrashReporter::guardEvent([&] { return QApplication::notify(receiver, event); });
    }
};

} // namespace

int run(int argc, char **argv, const DeveloperHooks *developer)
{
    Log::installMessageHandler();
    // Before Qt looks for it: a session without a desktop login has no
    // runtime folder, which is expected there and not worth a warning.
    bool runtimeMadeHere = false;
    const QString runtime = platform::Folders::ensureRuntimeFolder(&runtimeMadeHere);
    if (runtimeMadeHere)
        qCInfo(lcApp, "No desktop login session (XDG_RUNTIME_DIR is not set): runtime files go to %s",
               qPrintable(runtime));
    QApplication::setApplicationName(QStringLiteral("Parleyhound"));
    QApplication::setApplicationVersion(QStringLiteral(PH_APP_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Parleyhound"));
    QApplication::setDesktopFileName(QStringLiteral("parleyhound"));
    GuardedApplication qtApp(argc, argv);
    // Where OpenGL would itself be drawn on the CPU (no direct rendering on
    // the X server, no GPU device), Qt Quick draws with its own software
    // renderer before any window exists: the same screens without Mesa's
    // LLVM code and buffers, about half the memory.
    // The X server is asked on the connection Qt already holds.
    const auto *x11 = qtApp.nativeInterface<QNativeInterface::QX11Application>();
    const platform::DrawingSupport drawing {QGuiApplication::platformName(),
                                            x11 && platform::x11::serverOffersDirectRendering(x11->connection()),
                                            platform::hasDriDevice()};
    if (platform::prefersSoftwareScene(drawing, QProcessEnvironment::systemEnvironment())) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qCInfo(lcApp, "Drawing with the software renderer: no GPU drawing on this display");
    }

    Application::Options options = Application::parseArguments(qtApp.arguments());
    if (developer && developer->runPreview && !options.preview.isEmpty())
        return developer->runPreview(options.preview);
    options.instanceSocket = SingleInstance::defaultSocketPath();
    options.developer = developer;
    int status = 0;
    {
        // A harness launch runs beside the user's copy under its own session
        // (its own keyring service and settings file): it never restores,
        // uses or signs out the user's sign-in.
        std::unique_ptr<AuthManager> harnessSession;
        if (developer && developer->isHarnessLaunch && developer->isHarnessLaunch()) {
            options.harnessLaunch = true;
            harnessSession = developer->makeHarnessSession();
        }
        Application application(options, harnessSession.get());
        if (!application.launch())
            return application.exitStatus();
        if (application.start()) {
            status = qtApp.exec();
        } else {
            qCCritical(lcApp, "The main window could not be created");
            status = 1;
        }
    }
    // Torn down without a crash: this run's crash marker goes.
    CrashReporter::shared().endCleanly();
    // A speech model still loading (its read cannot be interrupted) is not
    // waited for: everything the user's data needs is written by now, and the
    // process ends without the exit handlers that load's thread may use.
    if (speech::modelLoadsRunning() > 0) {
        qCInfo(lcApp, "Quitting while a speech model still loads");
        FileLog::shared().flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}

} // namespace ph::app

#include "moc_Application.cpp"
