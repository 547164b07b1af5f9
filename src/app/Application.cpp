#include "app/Application.h"

#include "app/SignalWatcher.h"
#include "app/TrayIcon.h"
#include "core/CrashReporter.h"
#include "core/Log.h"
#include "core/TelemetryClient.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Parleyhound_AppPlugin)

namespace ph::app {

Q_LOGGING_CATEGORY(lcApp, "com.Tarnwick.Mirel.app")

Application::Application(Options options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_engine(std::make_unique<QQmlApplicationEngine>())
    , m_tray(std::make_unique<TrayIcon>())
    , m_signals(std::make_unique<SignalWatcher>())
{
    // The application lives in the tray: closing the last window does not quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(m_tray.get(), &TrayIcon::quitRequested, qApp, &QCoreApplication::quit);
    connect(m_tray.get(), &TrayIcon::activated, this, &Application::showMainWindow);
    connect(m_signals.get(), &SignalWatcher::terminateRequested, this, [](int signalNumber) {
        qCInfo(lcApp, "Signal %d received, quitting", signalNumber);
        QCoreApplication::quit();
    });
}

Application::~Application()
{
    // Windows go before the engine that created them.
    m_engine.reset();
}

bool Application::start()
{
    m_engine->load(QUrl(QStringLiteral("qrc:/Parleyhound/App/qml/Main.qml")));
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

    showMainWindow();
    if (m_tray->isSystemTrayAvailable())
        m_tray->show();
    else
        qCInfo(lcApp, "No system tray on this desktop; the main window stays the way in");
    return true;
}

void Application::showMainWindow()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->requestActivate();
}

Application::Options Application::parseArguments(const QStringList &arguments)
{
    Options options;
    options.reportFirstFrame = arguments.contains(QStringLiteral("--report-first-frame"));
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

int run(int argc, char **argv)
{
    Log::installMessageHandler();
    QApplication::setApplicationName(QStringLiteral("Parleyhound"));
    QApplication::setApplicationVersion(QStringLiteral(PH_APP_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Parleyhound"));
    QApplication::setDesktopFileName(QStringLiteral("parleyhound"));
    GuardedApplication qtApp(argc, argv);
    CrashReporter::shared().start();
    TelemetryClient::shared().track(QStringLiteral("app_launch"));

    Application application(Application::parseArguments(qtApp.arguments()));
    if (!application.start()) {
        qCCritical(lcApp, "The main window could not be created");
        return 1;
    }
    return qtApp.exec();
}

} // namespace ph::app
