#pragma once

// The application signed in against the development backend, left alone in
// the states where it waits for something (no speech model, its download
// running or failed, a recording kept until the model comes, the backend
// gone), and walked through every tab, settings pane, the recorder widget and
// a meeting recorded on this computer with its player at rest.
// `runningMotion` names what still moves in the application's windows. The
// idle benchmark measures each screen's share of a core; the idle test checks
// that nothing moves once the waits' first seconds are over.

#include "dashboard/AppFixture.h"
#include "support/MainWindowLaunch.h"
#include "support/QuickItems.h"
#include "support/StalledModelHost.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "calls/MeetingsRouter.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/WaitMotion.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "meetinglibrary/OrvoMeetingDetail.h"
#include "platform/Folders.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoMeeting.h"
#include "recorder/StoreFiles.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderDesktop.h"
#include "speech/AudioFiles.h"
#include "speech/OrvoModelManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <vector>

namespace ph::test {

// In the order the rig goes through them: each later one builds on the one
// before (the download fails once it has run; the kept recording waits for
// the model that cannot be fetched; the backend goes last).
enum class WaitState { ModelMissing, ModelDownloading, DownloadFailed, RecordingKept, BackendOffline };

inline const char *waitStateName(WaitState state)
{
    switch (state) {
    case WaitState::ModelMissing: return "model_missing";
    case WaitState::ModelDownloading: return "model_downloading";
    case WaitState::DownloadFailed: return "download_failed";
    case WaitState::RecordingKept: return "recording_kept";
    case WaitState::BackendOffline: return "backend_offline";
    }
    return "";
}

inline const std::vector<WaitState> &waitStates()
{
    static const std::vector<WaitState> states {WaitState::ModelMissing, WaitState::ModelDownloading,
                                                WaitState::DownloadFailed, WaitState::RecordingKept,
                                                WaitState::BackendOffline};
    return states;
}

// One screen a user can leave the application on.
struct IdleScreen
{
    const char *name;
    dashboard::DashboardTab tab;
    const char *pane = nullptr; // a settings pane ("" the main page)
    bool widget = false; // the recorder widget's floating panel over the tab
    bool minimised = false; // the main window minimised on the tab
    // A meeting recorded on this computer open in the tab's detail, its
    // recording loaded in the player, which is at rest.
    bool meeting = false;
};

inline const std::vector<IdleScreen> &idleScreens()
{
    using Tab = dashboard::DashboardTab;
    static const std::vector<IdleScreen> screens {
        {"ask", Tab::Ask},
        {"calls", Tab::Calls},
        {"knowledge", Tab::Knowledge},
        {"accounts", Tab::Accounts},
        {"settings", Tab::Settings, ""},
        {"settings_widget", Tab::Settings, "widget"},
        {"settings_sync", Tab::Settings, "sync"},
        {"settings_orvo", Tab::Settings, "orvo"},
        {"settings_dictation", Tab::Settings, "dictation"},
        {"settings_integrations", Tab::Settings, "integrations"},
        {"settings_workmemory", Tab::Settings, "workmemory"},
        {"recorder_widget", Tab::Ask, nullptr, true},
        {"minimised", Tab::Ask, nullptr, false, true},
        {"meeting_player", Tab::Calls, nullptr, false, false, true},
        {"meeting_player_minimised", Tab::Calls, nullptr, false, true, true},
    };
    return screens;
}

// What moves in `window`: running animations (animators and Behaviors'
// included), waits' motions, repeating timers and playing animated images,
// each as "<type> <objectName> in <QML file>".
inline QStringList runningMotion(QQuickWindow *window)
{
    QStringList found;
    QSet<QObject *> seen;
    const auto describe = [](QObject *object) {
        QString file;
        for (QObject *at = object; at && file.isEmpty(); at = at->parent()) {
            if (const QQmlContext *context = qmlContext(at))
                file = context->baseUrl().fileName();
        }
        return QStringLiteral("%1 %2 in %3")
            .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName(), file);
    };
    const auto moving = [](QObject *object) {
        if (auto *wait = qobject_cast<design::WaitMotion *>(object))
            return wait->isRunning();
        if (object->inherits("QQuickAbstractAnimation"))
            return object->property("running").toBool() && !object->property("paused").toBool();
        if (object->inherits("QQuickAnimatedImage"))
            return object->property("playing").toBool() && !object->property("paused").toBool();
        // QML's Timer and the design system's ClockTimer.
        return object->property("repeat").toBool() && object->property("running").toBool();
    };
    std::function<void(QObject *)> visit = [&](QObject *object) {
        if (!object || seen.contains(object))
            return;
        seen.insert(object);
        if (moving(object))
            found << describe(object);
        for (QObject *child : object->children())
            visit(child);
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                visit(child);
        }
    };
    visit(window->contentItem());
    return found;
}

// The application's windows that are up (the main window, the floating
// widget, the canvas).
inline QList<QQuickWindow *> shownWindows()
{
    QList<QQuickWindow *> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
            windows << quick;
    }
    return windows;
}

class IdleRig
{
public:
    // Points the data folders and the speech model's address here before the
    // application reads them: no model on this computer, the download going
    // to a host that sends a little and then waits.
    IdleRig()
    {
        for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            qputenv(name, m_home.filePath(QString::fromLatin1(name)).toUtf8());
        qputenv("PH_SPEECH_MODEL_URL", m_modelHost->url().toEncoded());
    }

    ~IdleRig()
    {
        m_application.reset();
        qunsetenv("PH_SPEECH_MODEL_URL");
    }

    // Signed in with onboarding done, on the dashboard.
    bool start()
    {
        if (!m_fixture.signInCompleted() || !storeMeeting())
            return false;
        m_application = launchMainWindow(m_fixture.auth);
        return m_application && QTest::qWaitFor([&] { return shell() != nullptr; }, 10000);
    }

    app::Application &application() const { return *m_application; }
    dashboard::AppShell *shell() const { return m_application->router()->shell(); }
    speech::OrvoModelManager &models() const { return speech::OrvoModelManager::shared(); }
    recorderui::OrvoWidgetController &recorderWidget() const
    {
        return *recorderui::RecorderDesktop::shared()->widget();
    }

    // Brings the application into `state` through the states before it that
    // it has not been in yet, and keeps it there (a stalled download that
    // timed out is started again).
    bool enter(WaitState state)
    {
        for (WaitState step : waitStates()) {
            if ((step > m_reached || step == state) && !apply(step))
                return false;
            m_reached = std::max(m_reached, step);
            if (step == state)
                return true;
        }
        return false;
    }

    // Shows `screen` in the main window (and the widget's panel for the
    // recorder widget); true once it is there.
    bool show(const IdleScreen &screen)
    {
        QQuickWindow *window = m_application->mainWindow();
        auto *manager = livecoachwindows::sharedWindowManager();
        if (manager && !screen.widget && manager->isWidgetVisible())
            manager->hideWidget();
        if (!screen.minimised && window->visibility() == QWindow::Minimized)
            window->showNormal();
        shell()->select(screen.tab);
        if (screen.pane) {
            shell()->dashState()->setSettingsPage(QString());
            if (*screen.pane && !shell()->dashState()->openSubPage(QString::fromLatin1(screen.pane)))
                return false;
        }
        if (screen.widget) {
            if (!manager)
                return false;
            manager->showWidget();
            return QTest::qWaitFor([&] { return manager->widgetPanel() && manager->widgetPanel()->isExposed(); },
                                   10000);
        }
        if (screen.meeting && !openMeeting())
            return false;
        if (screen.minimised) {
            window->showMinimized();
            return QTest::qWaitFor([&] { return window->visibility() == QWindow::Minimized; }, 10000);
        }
        return QTest::qWaitForWindowExposed(window);
    }

    // The detail of the meeting the Calls tab shows, if any.
    meetinglibrary::OrvoMeetingDetail *meetingDetail() const
    {
        QQuickWindow *window = m_application->mainWindow();
        QQuickItem *view = findVisibleItem(window->contentItem(), QStringLiteral("meetingDetail"));
        return view ? view->property("detail").value<meetinglibrary::OrvoMeetingDetail *>() : nullptr;
    }

    // What still moves in every window that is up, and a meeting's player
    // that refreshes its playhead.
    QStringList runningMotion() const
    {
        QStringList found;
        for (QQuickWindow *window : shownWindows())
            found << test::runningMotion(window);
        if (meetinglibrary::OrvoMeetingDetail *detail = meetingDetail(); detail && detail->player()->isTicking())
            found << QStringLiteral("the meeting player's playhead refresh");
        return found;
    }

private:
    bool apply(WaitState state)
    {
        switch (state) {
        case WaitState::ModelMissing: return !models().hasModel();
        case WaitState::ModelDownloading:
            if (!models().isUpgrading())
                models().retry();
            return QTest::qWaitFor([&] { return models().isUpgrading(); }, 10000);
        case WaitState::DownloadFailed:
            if (m_modelHost) {
                if (!models().isUpgrading())
                    models().retry();
                // Cut, then gone: every later try fails at once.
                if (QTest::qWaitFor([&] { return models().isUpgrading(); }, 10000))
                    m_modelHost->cut();
                m_modelHost.reset();
            }
            return QTest::qWaitFor([&] { return !models().isUpgrading() && !models().upgradeErrorText().isEmpty(); },
                                   10000);
        case WaitState::RecordingKept:
            if (recorderWidget().keptRecordingRows()->rowCount() == 0) {
                if (!keepRecording())
                    return false;
                recorderWidget().retryKept();
            }
            return QTest::qWaitFor([&] { return recorderWidget().keptRecordingRows()->rowCount() > 0; }, 10000);
        case WaitState::BackendOffline: m_fixture.server.close(); return true;
        }
        return false;
    }

    // The recorded meeting, opened in the Calls tab: true once its player
    // has loaded the recording.
    bool openMeeting()
    {
        calls::MeetingsRouter::instance().open(m_meetingId);
        return QTest::qWaitFor(
            [&] {
                meetinglibrary::OrvoMeetingDetail *detail = meetingDetail();
                return detail && detail->meetingIdText() == m_meetingId.toString(QUuid::WithoutBraces)
                    && detail->player()->isLoaded();
            },
            30000);
    }

    // A meeting recorded on this computer, with 30 s of its audio kept, in
    // the meetings folder before the application starts.
    bool storeMeeting()
    {
        const QString folder = recorder::storeDirectory(QStringLiteral("Meetings")) + u'/';
        const QString audio = recorder::uuidText(m_meetingId) + QStringLiteral(".m4a");
        if (!QDir().mkpath(folder))
            return false;
        {
            auto writer = speech::AudioFileWriter::create(folder + audio, speech::AudioFileWriter::Format::Aac, 16'000);
            const std::vector<float> quiet(16'000 * 30, 0.05f);
            if (!writer || !writer->write(quiet.data(), quiet.size()))
                return false;
            writer->close();
        }
        const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-3600);
        const recorder::OrvoMeeting meeting
            = recorder::OrvoMeeting::make(m_meetingId, started, started.addSecs(30), 30, QStringLiteral("Zoom"), {},
                                          std::nullopt, std::nullopt, audio);
        return platform::Folders::writePrivateFile(folder + recorder::uuidText(m_meetingId) + QStringLiteral(".json"),
                                                   meeting.toFileBytes());
    }

    // A recording an earlier process kept: 23 s of its audio, none of it
    // transcribed yet, so it waits for the speech model.
    bool keepRecording()
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString audioFolder = recorder::workingAudioDirectory();
        const QString analysis = audioFolder + QStringLiteral("/orvo-analysis-") + id + QStringLiteral(".wav");
        if (!QDir().mkpath(audioFolder))
            return false;
        {
            auto writer = speech::AudioFileWriter::create(analysis, speech::AudioFileWriter::Format::Wav16, 16'000);
            const std::vector<float> quiet(16'000 * 23, 0.05f);
            if (!writer || !writer->write(quiet.data(), quiet.size()))
                return false;
            writer->close();
        }
        const QString started = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs);
        const QByteArray held = QStringLiteral(R"({"recording": {"id": "%1", "sessionApp": "Zoom", "capturing": true,
            "startedAt": "%2", "endedAt": null, "durationSeconds": 23, "lines": [], "untranscribed": [],
            "pending": [], "pendingWindows": 0, "keptAudio": null, "analysisAudio": "%3"}})")
                                    .arg(id, started, analysis)
                                    .toUtf8();
        return platform::Folders::writePrivateFile(platform::Folders::logs()
                                                       + QStringLiteral("/Parleyhound/unsaved-meetings/") + id
                                                       + QStringLiteral(".recording.json"),
                                                   held);
    }

    QTemporaryDir m_home;
    std::unique_ptr<StalledModelHost> m_modelHost = std::make_unique<StalledModelHost>(148'000'000, 4'000'000);
    AppFixture m_fixture;
    std::unique_ptr<app::Application> m_application;
    WaitState m_reached = WaitState::ModelMissing;
    const QUuid m_meetingId = QUuid::createUuid();
};

} // namespace ph::test
