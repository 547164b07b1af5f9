#include "harness/DeveloperLaunch.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "app/TrayIcon.h"
#include "core/AuthManager.h"
#include "harness/Env.h"
#include "harness/Feature.h"
#include "harness/HarnessSession.h"
#include "harness/MenuBarProbe.h"
#include "harness/preview/FixtureRouteHost.h"
#include "harness/preview/PreviewLaunch.h"
#include "harness/RecorderSelfTest.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/MeetingSummarizer.h"
#include "intelligence/ModelStatus.h"
#include "intelligence/Resummarize.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorderui/OrvoMenuPopup.h"
#include "shell/FeatureContext.h"
#include "shell/Sequences.h"

#include <QEventLoop>
#include <QPointer>
#include <QQuickItem>
#include <QSystemTrayIcon>
#include <QtQml/qqmlextensionplugin.h>

// The harnesses' own QML modules, which no user feature imports.
Q_IMPORT_QML_PLUGIN(Parleyhound_HarnessPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_PreviewPlugin)

namespace ph::harness {

namespace {

using Outcome = shell::LaunchSequence::Outcome;

// "PH_ORVO_SELFTEST=1" checks the recorder's logic in place of the normal
// start and of every other harness, then the process exits (1 when a check
// failed).
Outcome runRecorderSelfTest(app::Application &application)
{
    if (!Env::isRecorderSelfTestRequested())
        return Outcome::Continue;
    application.setExitStatus(RecorderSelfTest::run());
    return Outcome::Stop;
}

// "PH_ORVO_RESUMMARIZE=1" rewrites the stored meetings' summaries in place of
// the normal start, then the process exits (1 when a rewrite could not be
// written).
Outcome runResummarize(app::Application &application)
{
    const auto switches = intelligence::ResummarizeSwitches::fromEnvironment();
    if (!switches.requested)
        return Outcome::Continue;
    // The model server is looked for (off this thread) before the first
    // meeting, so the report's engine line names what answers.
    intelligence::LocalModelServer::shared()->setAddress(
        platform::UserDefaults::standard().string(QString::fromLatin1(intelligence::ModelServerAddress::kSettingKey)));
    {
        intelligence::ModelStatus status;
        QEventLoop looking;
        QObject::connect(&status, &intelligence::ModelStatus::changed, &looking, &QEventLoop::quit);
        status.checkAgain();
        looking.exec();
    }
    intelligence::MeetingSummarizer summarizer;
    intelligence::OrvoResummarizer resummarizer(recorder::OrvoHistoryStore::shared(), summarizer);
    QEventLoop loop;
    bool finished = false;
    resummarizer.runBatch(switches, [&](int status) {
        application.setExitStatus(status);
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return Outcome::Stop;
}

// The menu-bar probe lists the tray icon and the tray menu's window.
QList<StatusWindow> statusWindows(const QPointer<app::TrayIcon> &tray)
{
    QList<StatusWindow> windows;
    if (!tray)
        return windows;
    if (QSystemTrayIcon *icon = tray->systemTrayIcon())
        windows.append({QStringLiteral("QSystemTrayIcon"), icon->isVisible(), icon->geometry(), {}});
    if (recorderui::OrvoMenuPopup *popup = tray->recorderMenu()) {
        StatusWindow menu {QStringLiteral("OrvoMenuPopup"), popup->isVisible(), popup->geometry(), {}};
        if (QQuickItem *content = popup->rootObject())
            menu.content = StatusWindow::Content {QString::fromLatin1(content->metaObject()->className()),
                                                  content->boundingRect().toRect(), int(content->childItems().size())};
        windows.append(menu);
    }
    return windows;
}

void registerHarnesses(app::Application &application, shell::FeatureContext &context)
{
    context.launch.addGate(shell::LaunchPhase::Harness, QStringLiteral("recorder-self-test"),
                           [&application] { return runRecorderSelfTest(application); });
    context.launch.addGate(shell::LaunchPhase::Harness, QStringLiteral("resummarize"),
                           [&application] { return runResummarize(application); });
    registerFeature(context);
    // The "contentview-restored" fixture route routes its harness session as
    // the main window routes the user's; it watches no meetings.
    FixtureRouteHost::setRoutedRootRouter([](AuthManager &session) -> std::unique_ptr<QObject> {
        return std::make_unique<app::RootRouter>(session, shell::MonitoringHooks {});
    });
    MenuBarProbe::setStatusWindows(
        [tray = QPointer<app::TrayIcon>(application.trayIcon())] { return statusWindows(tray); });
}

} // namespace

const app::DeveloperHooks &developerHooks()
{
    static const app::DeveloperHooks hooks {
        [](const QString &name) { return PreviewLaunch::runNamed(name); },
        [] { return Env::isHarnessLaunch(); },
        [] { return std::unique_ptr<AuthManager>(makeHarnessSession(nullptr)); },
        &registerHarnesses,
    };
    return hooks;
}

} // namespace ph::harness
