#pragma once

#include "app/DeveloperHooks.h"
#include "shell/MonitoringHooks.h"
#include "shell/Sequences.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QQmlApplicationEngine;
class QQmlComponent;
class QQuickWindow;

namespace ph {
class AuthManager;
class NetworkClient;
} // namespace ph

namespace ph::design {
class CaretRest;
}

namespace ph::shell {
class ScreenRegistry;
}

namespace ph::app {

class RootRouter;
class SignalWatcher;
class SingleInstance;
class TrayIcon;
class UrlHandler;

// The running application: the session, the launch and terminate sequences,
// the main window with its root routing, the tray icon and the URL handling.
// Closing the main window does not quit; the tray's Quit item and SIGTERM do,
// after the terminate steps (bounded) have run.
class Application : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Print "first-frame" on stdout once the main window has drawn (the
        // start-up benchmark reads it).
        bool reportFirstFrame = false;
        // Where the single-instance socket lives; empty: no single-instance
        // rule (tests that build the application in-process).
        QString instanceSocket;
        // Arguments of this start other than options (parleyhound:// URLs).
        QStringList openArguments;
        // Whether a tray host shows the tray icon; asks the desktop when unset.
        // Without one, closing the main window quits (there would be no way
        // back to the application, nor to quit it).
        std::optional<bool> systemTray;
        // How long the terminate steps may take before the process exits.
        std::chrono::milliseconds terminateBound {3000};
        // Developer builds: "--preview aide" shows a design-review board in
        // place of the application.
        QString preview;
        // Developer builds: the harnesses' additions (null in the user build).
        const DeveloperHooks *developer = nullptr;
        // A harness launch runs beside the user's copy: no single-instance
        // rule, no monitoring, recorder auto-start, meeting sync or dictation.
        bool harnessLaunch = false;
    };

    // `session`: the signed-in session to use; by default the application
    // creates its own over the Secret Service.
    explicit Application(Options options, AuthManager *session = nullptr, QObject *parent = nullptr);
    ~Application() override;

    // Runs the launch sequence. False when it ended the launch (another copy
    // runs and took this start's arguments): the process should exit with 0.
    bool launch();
    // The process's exit status when launch() ended the launch (0 unless a
    // developer harness that ran in its place failed).
    int exitStatus() const { return m_exitStatus; }
    // A launch gate that ran in place of the normal start sets the status
    // the process exits with.
    void setExitStatus(int status) { m_exitStatus = status; }
    // Loads the main window and shows it with the tray icon, then runs the
    // window's start task. False when the window could not be created.
    bool start();

    QQuickWindow *mainWindow() const { return m_mainWindow; }
    TrayIcon *trayIcon() const { return m_tray.get(); }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    AuthManager &session() const { return *m_session; }
    RootRouter *router() const { return m_router.get(); }
    UrlHandler *urlHandler() const { return m_urls.get(); }
    shell::LaunchSequence &launchSequence() { return m_launch; }
    // What the shell asks of the live-call window manager; filled before start().
    shell::MonitoringHooks &monitoringHooks() { return m_hooks; }
    shell::TerminateSequence &terminateSequence() { return *m_terminate; }

    // Shows, raises and activates the main window: what the user asked for
    // (the tray icon's click, a menu item, a link, a second start).
    void showMainWindow();
    // The main window with something the user did not ask for just now (a
    // scheduled update check's newer release): shown where it was hidden, but
    // never raised nor given the keyboard, which stays in the application the
    // user types in; the desktop marks it as wanting attention.
    void showMainWindowUnasked();
    // Runs the terminate steps, then quits the event loop.
    void requestQuit();
    // A start's arguments: every parleyhound:// URL among them is opened.
    void handleArguments(const QStringList &arguments);

    static Options parseArguments(const QStringList &arguments);

signals:
    void firstFrameDrawn();

private:
    static void registerScreens(shell::ScreenRegistry &screens);
    void buildLaunchSequence();
    void buildTerminateSequence();
    // Starts compiling the main window's QML and its first screen on the
    // engine's loader thread; start() builds the window from what it made.
    void compileMainWindow();
    void mainWindowTask();
    void openMeetings();
    // One backend call selected in the calls list, the window in front.
    void openCall(qint64 callId);

    Options m_options;
    std::unique_ptr<AuthManager> m_ownSession;
    AuthManager *m_session;
    shell::MonitoringHooks m_hooks;
    shell::LaunchSequence m_launch;
    std::unique_ptr<shell::TerminateSequence> m_terminate;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<UrlHandler> m_urls;
    std::unique_ptr<RootRouter> m_router;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // The main window's components while they compile, until start().
    std::vector<std::unique_ptr<QQmlComponent>> m_compiling;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<SignalWatcher> m_signals;
    std::unique_ptr<design::CaretRest> m_caretRest;
    QQuickWindow *m_mainWindow = nullptr;
    int m_exitStatus = 0;
};

// Creates the Qt application and runs it until quit; main() calls only this.
// `developer`: the developer build's harnesses (the user build has none).
int run(int argc, char **argv, const DeveloperHooks *developer = nullptr);

} // namespace ph::app
