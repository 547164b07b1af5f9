// The real widget window on the test services' X server, signed in against
// the development backend and recording from their PulseAudio: the readiness
// pill, Listen, the level bars rising while espeak-ng speaks into the fake
// microphone, New Guidance from the live-coach service's script opening the
// call panel, pause and Done ending the call, the chevron opening the
// add-context panel, and the close button (shown while the pointer is over
// the widget) hiding the widget and ending the session. Also the
// meeting-detected card's two buttons, which go through the window manager's
// start and prepare.

#include "addcontext/AddContextViewModel.h"
#include "capture/PermissionService.h"
#include "capture/PulseTestTools.h"
#include "listen/ListenFixture.h"
#include "livecall/LiveCallState.h"
#include "livecoachwindows/Recorder.h"
#include "livecoachwindows/WindowManager.h"
#include "MeetingClients.h"
#include "meetings/BrowserMeetings.h"
#include "meetings/MeetingDetectorService.h"
#include "platform/audio/PulseAudioServer.h"
#include "platform/x11/WindowStates.h"
#include "support/QuickItems.h"
#include "support/WaitUntilStill.h"
#include "support/WindowPictures.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_AddContextPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCoachWindowsPlugin)

using namespace ph;
using namespace ph::livecoachwindows;
using Mode = WidgetViewModel::WidgetMode;

namespace {

struct Widget
{
    test::ListenFixture listen;
    platform::audio::AudioServer &audio;
    platform::x11::MemoryWindowStates windowStates;
    std::unique_ptr<WindowManager> manager;
    QList<QUrl> opened;

    explicit Widget(platform::audio::AudioServer &server)
        : listen(true, false, &server)
        , audio(server)
    {
        listen.signIn();
        WindowManager::Options options;
        options.auth = &listen.auth;
        options.clock = listen.clock;
        options.audioServer = &audio;
        options.defaults = &listen.defaults;
        options.windowStates = &windowStates;
        options.browsers = std::make_unique<test::NoBrowserMeetings>();
        options.openUrl = [this](const QUrl &url) {
            opened << url;
        };
        options.makeListenSession = [this] {
            listen::ListenOrchestrator::Options o;
            o.clock = listen.clock;
            o.audioServer = &audio;
            o.defaults = &listen.defaults;
            o.legacySocketBase = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(listen.server.port()));
            o.callKinds = &listen.callKinds;
            o.liveCoachV2 = true;
            return std::make_unique<listen::ListenOrchestrator>(o);
        };
        manager = std::make_unique<WindowManager>(std::move(options));
    }

    QQuickWindow *window() const { return manager->widgetPanel(); }

    QQuickItem *item(const QString &name) const
    {
        return window() ? ph::test::findItem(window()->contentItem(), name) : nullptr;
    }

    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible() && found->opacity() > 0.99;
    }

    QPoint centreOf(const QString &name) const
    {
        QQuickItem *target = item(name);
        return target ? target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint() : QPoint();
    }

    // Clicks where the item is once it stands still (the layout has caught
    // up with the model, its entrance has ended).
    void click(const QString &name)
    {
        QVERIFY(ph::test::waitUntilStill(item(name)));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(name));
    }

    bool sessionClosed() const
    {
        listen::ListenOrchestrator *s = manager->listenOrchestrator();
        return !s || (!s->isListening() && !s->isStarting() && !s->isStopping() && listen.coach.openSockets() == 0);
    }
};

} // namespace

class TestWidgetWindow : public QObject
{
    Q_OBJECT

private slots:
    // A list model asked for a row it does not hold fails the case.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QModelIndex\\("))); }

    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(test::pulse(), test::kServicesHint);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty(), "espeak-ng is missing");
        QVERIFY(test::setDefaultSink(QStringLiteral("ph_speaker")));
        QVERIFY(
            test::runTool(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("ph_mic")}));
    }

    void aCallThroughTheWidget()
    {
        Widget w(*test::pulse());
        // The script stops once the first guidance settled: New Guidance stays.
        devserver::LiveCoachService::Scenario scenario;
        scenario.scriptUntil = QStringLiteral("settled");
        scenario.speed = 1.0;
        w.listen.coach.setScenario(scenario);

        // Onboarding not finished: the pill leads to the onboarding page.
        w.manager->startMonitoring(w.listen.client(), false);
        w.manager->updateWidgetReadiness(false, true);
        w.manager->showWidget();
        QVERIFY(QTest::qWaitForWindowExposed(w.window(), 10'000));
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("onboardingPill")), 10'000);
        w.click(QStringLiteral("onboardingPill"));
        QTRY_COMPARE_WITH_TIMEOUT(w.opened.size(), 1, 10'000);
        QCOMPARE(w.opened.first().path(), QStringLiteral("/onboarding"));

        // Onboarded: the permission pills ask until the widget is ready.
        w.manager->updateWidgetReadiness(true, true);
        const auto pill = [&w] {
            for (const QString &name : {QStringLiteral("micPermissionPill"), QStringLiteral("audioCapturePill"),
                                        QStringLiteral("listenPill")}) {
                if (w.shown(name))
                    return name;
            }
            return QString();
        };
        QString asking;
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(!(asking = pill()).isEmpty(), 10'000);
            if (asking == u"listenPill")
                break;
            w.click(asking);
            QTRY_VERIFY_WITH_TIMEOUT(pill() != asking, 10'000); // answered
        }
        QCOMPARE(asking, QStringLiteral("listenPill"));

        // Listen starts the call.
        w.click(QStringLiteral("listenButton"));
        QTRY_COMPARE_WITH_TIMEOUT(w.manager->widgetViewModel().widgetMode(), Mode::ActiveCall, 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("levelBars")) || w.shown(QStringLiteral("newGuidancePill"))
                                     || w.shown(QStringLiteral("callChevron")),
                                 10'000);

        // Speech on the fake microphone raises the level bars.
        QTemporaryDir dir;
        const QString speech = test::speechFile(dir,
                                                QStringLiteral("How long does the monthly report take your "
                                                               "team, and who signs off on it?"));
        QQuickItem *first = w.item(QStringLiteral("levelBar0"));
        QVERIFY(first);
        bool rose = false;
        for (int round = 0; round < 6 && !rose; ++round) {
            QProcess *player = test::play(speech, QStringLiteral("ph_mic_feed"), this);
            rose = QTest::qWaitFor([&] { return first->height() > 8.5; }, 8'000);
            player->waitForFinished(15'000);
        }
        QVERIFY2(rose, "the level bars stayed down while speech played");

        // The session banner as the X server shows it, with no compositor
        // behind the window's clear gap: an opaque, light row whose text
        // stands out, not a tint over black.
        w.manager->liveCallState().setCoachConnectionLost(true);
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("sessionBanner")), 10'000);
        {
            // The screen as the X server holds it, once the row has reached it
            // (the window's shape and frame follow the banner a moment later).
            QQuickItem *banner = w.item(QStringLiteral("sessionBanner"));
            QRect rect;
            QImage screen;
            QColor fill; // the row's fill, beside its right end
            const bool light = QTest::qWaitFor(
                [&] {
                    rect = QRect(w.window()->mapToGlobal(banner->mapToScene(QPointF(0, 0)).toPoint()),
                                 banner->size().toSize());
                    screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                    fill = screen.pixelColor(rect.right() - 6, rect.center().y());
                    return qGray(fill.rgb()) > 200;
                },
                10'000);
            screen.copy(rect.adjusted(-12, -12, 12, 12))
                .save(test::screenshotDir() + QStringLiteral("/widget-banner-on-x.png"));
            QVERIFY2(light, qPrintable(fill.name()));
            // Its darkest text pixel stands out from the fill.
            int darkest = 255;
            for (int x = rect.left() + 24; x < rect.left() + rect.width() / 2; ++x) {
                for (int y = rect.top() + 3; y < rect.bottom() - 3; ++y)
                    darkest = std::min(darkest, qGray(screen.pixel(x, y)));
            }
            QVERIFY2(qGray(fill.rgb()) - darkest > 90, qPrintable(QString::number(darkest)));
        }
        w.manager->liveCallState().setCoachConnectionLost(false);

        // The service's guidance raises New Guidance, which opens the call panel.
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("newGuidancePill")), 20'000);
        w.click(QStringLiteral("newGuidancePill"));
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("callPanel")), 10'000);

        // Pause shows Done; Done ends the call.
        w.click(QStringLiteral("pauseButton"));
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("donePill")), 10'000);
        QVERIFY(w.manager->widgetViewModel().isPaused());
        w.click(QStringLiteral("donePill"));
        QTRY_COMPARE_WITH_TIMEOUT(w.manager->widgetViewModel().widgetMode(), Mode::Idle, 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(w.sessionClosed(), 30'000);

        // The chevron opens the add-context panel.
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("contextChevron")), 10'000);
        w.click(QStringLiteral("contextChevron"));
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("addContextPanel")), 10'000);
        QVERIFY(w.manager->widgetViewModel().isContextOpen());
        w.click(QStringLiteral("contextChevron"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.manager->widgetViewModel().isContextOpen(), 10'000);

        // A second call, ended by the close button that hovering shows: it
        // ends like a finished one, with its summary for the summary card.
        QSignalSpy summaries(&w.manager->recorder(), &RecorderStatus::remoteSummaryArrived);
        w.click(QStringLiteral("listenButton"));
        QTRY_COMPARE_WITH_TIMEOUT(w.manager->widgetViewModel().widgetMode(), Mode::ActiveCall, 20'000);
        QTest::mouseMove(w.window(), w.centreOf(QStringLiteral("barCard")));
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("widgetCloseButton")), 10'000);
        w.click(QStringLiteral("widgetCloseButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.manager->isWidgetVisible(), 10'000);
        QVERIFY(!w.window()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w.sessionClosed(), 30'000);
        QCOMPARE(w.manager->widgetViewModel().widgetMode(), Mode::Idle);
        QTRY_COMPARE_WITH_TIMEOUT(summaries.size(), 1, 10'000);
        w.manager->stopMonitoring();
    }

    // "Join Anyway" starts a real session, "Prepare & Join" goes through the
    // window manager's prepare; neither sets the call's face by itself.
    void meetingDetectedCardStartsThroughTheWindowManager()
    {
        Widget w(*test::pulse());
        w.listen.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        w.listen.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        w.manager->startMonitoring(w.listen.client(), true);
        w.manager->updateWidgetReadiness(true, true);
        w.manager->showWidget();
        QVERIFY(QTest::qWaitForWindowExposed(w.window(), 10'000));
        QObject *view = w.window()->findChild<QObject *>(QStringLiteral("widgetView"));
        QVERIFY(view);

        w.manager->widgetViewModel().setWidgetMode(Mode::MeetingDetected);
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("meetingDetectedCard")), 10'000);
        QVERIFY(QMetaObject::invokeMethod(view, "joinAnyway"));
        // The call's face comes with the session, not before it.
        QCOMPARE(w.manager->widgetViewModel().widgetMode(), Mode::MeetingDetected);
        QVERIFY(w.manager->isStarting() || w.manager->listenOrchestrator());
        QTRY_COMPARE_WITH_TIMEOUT(w.manager->widgetViewModel().widgetMode(), Mode::ActiveCall, 20'000);
        QVERIFY(w.manager->listenOrchestrator()->isListening());
        QVERIFY(!w.manager->widgetViewModel().isPrepareScheduled());
        w.click(QStringLiteral("pauseButton"));
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("donePill")), 10'000);
        w.click(QStringLiteral("donePill"));
        QTRY_VERIFY_WITH_TIMEOUT(w.sessionClosed(), 30'000);

        // Without a matched calendar event, prepare falls back to a plain start.
        w.manager->widgetViewModel().setWidgetMode(Mode::MeetingDetected);
        QVERIFY(QMetaObject::invokeMethod(view, "prepareAndJoin"));
        QVERIFY(!w.manager->widgetViewModel().isPrepareScheduled());
        QTRY_COMPARE_WITH_TIMEOUT(w.manager->widgetViewModel().widgetMode(), Mode::ActiveCall, 20'000);
        QVERIFY(w.manager->listenOrchestrator()->isListening());
        w.manager->resetAfterCall();
        QTRY_VERIFY_WITH_TIMEOUT(w.sessionClosed(), 30'000);
        w.manager->stopMonitoring();
    }

    // The card reads the detector's meeting type as it is now, not as it was
    // when the widget was built.
    void theCardSeesTheCurrentMeetingType()
    {
        Widget w(*test::pulse());
        w.manager->showWidget();
        QVERIFY(QTest::qWaitForWindowExposed(w.window(), 10'000));
        QObject *view = w.window()->findChild<QObject *>(QStringLiteral("widgetView"));
        QCOMPARE(view->property("meetingType").toString(), QStringLiteral("unknown"));
        w.manager->meetingDetector().apply(
            {},
            {meetings::DetectedMeetingApp {QStringLiteral("teams"), QStringLiteral("Teams"),
                                           meetings::MeetingType::Teams}});
        QTRY_COMPARE_WITH_TIMEOUT(view->property("meetingType").toString(), QStringLiteral("teams"), 10'000);
    }
};

int main(int argc, char **argv)
{
    // The widget's real window on the X server, not the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestWidgetWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_widgetwindow.moc"
