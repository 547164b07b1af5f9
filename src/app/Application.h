#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace ph::app {

class SignalWatcher;
class TrayIcon;

// The running application: the main window, the tray icon and the quit path.
// Closing the main window does not quit; the tray's Quit item and SIGTERM do.
class Application : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Print "first-frame" on stdout once the main window has drawn (the
        // start-up benchmark reads it).
        bool reportFirstFrame = false;
    };

    explicit Application(Options options, QObject *parent = nullptr);
    ~Application() override;

    // Loads the main window and shows it with the tray icon. False when the
    // window could not be created.
    bool start();

    QQuickWindow *mainWindow() const { return m_mainWindow; }
    TrayIcon *trayIcon() const { return m_tray.get(); }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }

    // Shows and raises the main window (the tray icon's click, a second start).
    void showMainWindow();

    static Options parseArguments(const QStringList &arguments);

signals:
    void firstFrameDrawn();

private:
    Options m_options;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<SignalWatcher> m_signals;
    QQuickWindow *m_mainWindow = nullptr;
};

// Creates the Qt application and runs it until quit; main() calls only this.
int run(int argc, char **argv);

} // namespace ph::app
