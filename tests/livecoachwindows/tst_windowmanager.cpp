// The window manager against the development backend's live-coach service and
// an in-memory sound server: readiness, the offered meeting, starting calls,
// the service's closes over the three ways a call ends, a backend that froze
// mid-call, calls kept by an earlier run, and the widget model.
// Against the test services' PulseAudio: a copy of parecord named "zoom"
// recording from the microphone brings up the widget and its meeting panel,
// and a call leaves no recording of ours behind.

#include "addcontext/AddContextViewModel.h"
#include "capture/PermissionService.h"
#include "capture/PulseTestTools.h"
#include "listen/ListenFixture.h"
#include "livecoachwindows/Recorder.h"
#include "livecoachwindows/WindowManager.h"
#include "MeetingClients.h"
#include "meetings/MeetingDetectorService.h"
#include "meetings/MeetingQueueManager.h"
#include "meetings/MicMonitorService.h"
#include "platform/audio/PulseAudioServer.h"
#include "platform/x11/WindowStates.h"
#include "shell/PanelPlacement.h"
#include "support/FreezingRelay.h"
#include "widget/WidgetViewModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_AddContextPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCoachWindowsPlugin)

using namespace ph;
using namespace ph::livecoachwindows;

Q_DECLARE_METATYPE(QMargins)
using Mode = WidgetViewModel::WidgetMode;
using Readiness = WidgetViewModel::WidgetReadiness;

namespace {

devserver::Reply delayed(devserver::Reply reply, std::chrono::milliseconds by)
{
    reply.delay = by;
    return reply;
}

const meetings::DetectedMeetingApp kZoom {QStringLiteral("zoom"), QStringLiteral("Zoom"), meetings::MeetingType::Zoom};

const QString kPredictPath = QStringLiteral("/api/askai/current-meeting-predict/");

// The recordings (source-outputs) that the sound server itself lists for this
// process, through its own command-line tool.
int ourSourceOutputs()
{
    QByteArray listing;
    if (!test::runTool(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")}, &listing))
        return -1;
    const QByteArray ours
        = "application.process.id = \"" + QByteArray::number(QCoreApplication::applicationPid()) + '"';
    return int(listing.count(ours));
}

struct Fixture
{
    test::ListenFixture listen;
    platform::audio::AudioServer &audio;
    platform::x11::MemoryWindowStates windowStates;
    std::unique_ptr<WindowManager> manager;

    // `audio`: the sound server (the in-memory one when none); `manual`: the
    // window manager's timers run on a ManualClock.
    explicit Fixture(bool ready = true, platform::audio::AudioServer *audioServer = nullptr, bool manual = false)
        : listen(true, manual, audioServer)
        , audio(audioServer ? *audioServer : listen.fakeAudio)
    {
        listen.signIn();
        if (ready) {
            listen.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
            listen.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        }
        WindowManager::Options options;
        options.auth = &listen.auth;
        options.clock = listen.clock;
        options.audioServer = &audio;
        options.defaults = &listen.defaults;
        options.windowStates = &windowStates;
        options.browsers = std::make_unique<test::NoBrowserMeetings>();
        options.openUrl = [](const QUrl &) {
        };
        options.makeListenSession = [this] {
            listen::ListenOrchestrator::Options o;
            o.clock = listen.clock;
            o.audioServer = &audio;
            o.defaults = &listen.defaults;
            o.legacySocketBase = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(listen.server.port()));
            o.callKinds = &listen.callKinds;
            o.liveCoachV2 = true;
            auto session = std::make_unique<listen::ListenOrchestrator>(o);
            session->gladiaService().setJitter([] { return std::chrono::milliseconds(0); });
            return session;
        };
        manager = std::make_unique<WindowManager>(std::move(options));
    }

    WidgetViewModel &widget() { return manager->widgetViewModel(); }

    void monitor() { manager->startMonitoring(listen.client(), true), manager->updateWidgetReadiness(true, true); }

    std::optional<bool> start()
    {
        std::optional<bool> result;
        manager->startListening([&](bool started) { result = started; });
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 15'000);
        return result;
    }

    bool stop()
    {
        bool done = false;
        manager->stopCall([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 15'000);
    }

    bool sessionClosed()
    {
        listen::ListenOrchestrator *s = manager->listenOrchestrator();
        return !s
            || (!s->isListening() && !s->isStarting() && !s->isStopping() && listen.fakeAudio.openSources().isEmpty()
                && ourRecordings() == 0 && listen.coach.openSockets() == 0);
    }

    // The recording streams of this process in the sound server's state.
    qsizetype ourRecordings() const
    {
        const platform::audio::ServerState state = audio.state();
        return std::count_if(state.recordings.begin(), state.recordings.end(),
                             [&](const platform::audio::Client &c) { return c.pid == audio.ownPid(); });
    }
};

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    // A list model asked for a row it does not hold fails the case.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QModelIndex\\("))); }

    void readiness_data()
    {
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("mic");
        QTest::addColumn<bool>("systemAudio");
        QTest::addColumn<int>("expected");
        QTest::newRow("not onboarded, nothing granted")
            << false << false << false << int(Readiness::OnboardingRequired);
        QTest::newRow("not onboarded, all granted") << false << true << true << int(Readiness::OnboardingRequired);
        QTest::newRow("no microphone, no system audio")
            << true << false << false << int(Readiness::MicPermissionRequired);
        QTest::newRow("no system audio") << true << true << false << int(Readiness::AudioCaptureRequired);
        QTest::newRow("ready") << true << true << true << int(Readiness::Ready);
    }
    void readiness()
    {
        QFETCH(bool, onboarded);
        QFETCH(bool, mic);
        QFETCH(bool, systemAudio);
        QFETCH(int, expected);
        Fixture f(false);
        f.listen.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), mic);
        f.listen.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), systemAudio);
        QVERIFY(f.widget().isCheckingPermissions());
        f.manager->updateWidgetReadiness(onboarded, false);
        QCOMPARE(int(f.widget().readiness()), expected);
        QVERIFY(f.widget().isCheckingPermissions());
        f.manager->updateWidgetReadiness(onboarded, true);
        QVERIFY(!f.widget().isCheckingPermissions());
    }

    // The microphone is opened only when the user chooses the readiness
    // pill; a refusal is recorded and leaves the readiness where it was.
    void microphoneIsAskedForOnlyThroughThePill()
    {
        Fixture f(false);
        f.listen.fakeAudio.refuseSource(QStringLiteral("mic"));
        f.monitor();
        QCOMPARE(f.widget().readiness(), Readiness::MicPermissionRequired);
        const QString key = QString::fromLatin1(capture::PermissionService::kMicGrantedKey);
        QTest::qWait(300);
        QVERIFY(!f.listen.defaults.contains(key));
        f.manager->openOnboardingPage(true);
        QTRY_VERIFY_WITH_TIMEOUT(f.listen.defaults.contains(key), 10'000);
        QVERIFY(!f.listen.defaults.boolValue(key));
        QCOMPARE(f.widget().readiness(), Readiness::MicPermissionRequired);
    }

    // Sign-out and sign-in again: permission changes still update readiness.
    void subscriptionsOutliveMonitoring()
    {
        Fixture f;
        f.listen.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), false);
        f.monitor();
        QCOMPARE(f.widget().readiness(), Readiness::AudioCaptureRequired);
        f.manager->stopMonitoring();
        QVERIFY(!f.manager->isWidgetVisible());
        f.monitor();
        f.manager->permissionService().setAudioCapturePermission(true);
        QCOMPARE(f.widget().readiness(), Readiness::Ready);
        // The recorder's widget still brings the panel front.
        f.manager->stopMonitoring();
        f.manager->recorder().setWidgetOn(true);
        QVERIFY(f.manager->isWidgetVisible());
    }

    void startTable_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("marked");
        QTest::newRow("recorder running")
            << "recorder" << false << "Stop the meeting recording first - they can't run together." << false;
        QTest::newRow("not ready") << "not-ready" << false << "" << false;
        QTest::newRow("no client") << "no-client" << false << "" << false;
        QTest::newRow("call record refused") << "refused" << false << "*" << true;
        QTest::newRow("success") << "success" << true << "" << true;
        QTest::newRow("success on the sound server") << "pulse" << true << "" << true;
        QTest::newRow("already listening") << "again" << false << "" << true;
    }
    void startTable()
    {
        QFETCH(QString, situation);
        QFETCH(bool, started);
        QFETCH(QString, toast);
        QFETCH(bool, marked);
        platform::audio::AudioServer *server = nullptr;
        if (situation == u"pulse") {
            server = test::pulse();
            QVERIFY2(server, test::kServicesHint);
        }
        Fixture f(situation != u"not-ready", server);
        if (situation != u"no-client")
            f.monitor();
        else
            f.manager->updateWidgetReadiness(true, true);
        f.widget().setDetectedMeetingApp(kZoom);
        if (situation == u"recorder")
            f.manager->recorder().setRunning(true);
        if (situation == u"refused")
            f.listen.server.enqueue("POST", QStringLiteral("/api/calls/"),
                                    devserver::Reply::json(500, R"({"detail":"down"})"));
        if (situation == u"again") {
            QCOMPARE(f.start(), std::optional<bool>(true));
            f.manager->meetingQueue().reset(); // forget the first start's mark
            QTRY_VERIFY_WITH_TIMEOUT(f.widget().elapsedSeconds() >= 1, 10'000);
        }
        const int elapsedBefore = f.widget().elapsedSeconds();
        QCOMPARE(f.start(), std::optional<bool>(started));
        if (toast == u"*")
            QVERIFY(f.widget().currentToast() && f.widget().currentToast()->kind == WidgetToast::Kind::Error);
        else if (toast.isEmpty())
            QVERIFY(!f.widget().currentToast());
        else
            QCOMPARE(f.widget().toastMessage(), toast);
        QVERIFY(!f.widget().isInitializing());
        const bool inCall = started || situation == u"again";
        QCOMPARE(f.widget().widgetMode(), inCall ? Mode::ActiveCall : Mode::Idle);
        if (situation == u"again")
            QVERIFY(f.widget().elapsedSeconds() >= elapsedBefore); // the clock went on
        // An app the user acted on is offered no more (until a reset).
        f.manager->meetingQueue().receive({kZoom});
        QCOMPARE(!f.manager->meetingQueue().currentApp().has_value(), marked && situation != u"again");
        if (server) // the server lists the call's recordings as ours
            QTRY_VERIFY_WITH_TIMEOUT(ourSourceOutputs() > 0, 10'000);
        if (inCall)
            QVERIFY(f.stop());
        QTRY_VERIFY_WITH_TIMEOUT(f.sessionClosed(), 15'000);
        if (server)
            QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 0, 10'000);
    }

    // A meeting client recording from the microphone on the real sound server
    // brings up the hidden widget, asks the backend which meeting it is and
    // opens the meeting panel. The panel closes 20 s later; while it is open
    // the queue holds the offered app, so a client that quits meanwhile is let
    // go only when the panel closes, and is offered again when it comes back.
    void aMeetingClientOpensTheMeetingPanel_data()
    {
        QTest::addColumn<bool>("quits");
        QTest::newRow("client keeps recording") << false;
        QTest::newRow("client quits") << true;
    }
    void aMeetingClientOpensTheMeetingPanel()
    {
        QFETCH(bool, quits);
        platform::audio::PulseAudioServer *server = test::pulse();
        QVERIFY2(server, test::kServicesHint);
        Fixture f(true, server, true);
        auto &clock = static_cast<ManualClock &>(*f.listen.clock);
        f.listen.server.route(
            "POST", kPredictPath,
            devserver::Reply::json(200, R"({"predicted_meeting":{"title":"Weekly","event_id":"e1"}})"));
        f.monitor();
        f.manager->hideWidget();
        QVERIFY(!f.manager->isWidgetVisible());

        test::ZoomClient zoom;
        QVERIFY(zoom.start());
        QTRY_VERIFY_WITH_TIMEOUT(f.widget().isMeetingPanelOpen(), 15'000);
        QVERIFY(f.manager->isWidgetVisible());
        QVERIFY(f.manager->widgetPanel() && f.manager->widgetPanel()->isVisible());
        // The Ask overlay keeps clear of it.
        QCOMPARE(shell::windowsToKeepClear(), QList<QRect> {f.manager->widgetPanel()->frameGeometry()});
        QCOMPARE(f.widget().detectedMeetingApp(), std::optional(kZoom));
        QCOMPARE(f.widget().predictedMeetingTitle(), QStringLiteral("Weekly"));
        const auto asked = f.listen.server.requestsTo(kPredictPath);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().body.contains(R"("meeting_type":"zoom")"), asked.first().body.constData());
        QVERIFY(f.manager->meetingQueue().isPaused());
        QVERIFY(f.manager->isMeetingDismissArmed());

        if (quits) {
            QVERIFY(zoom.stop());
            QTRY_VERIFY_WITH_TIMEOUT(f.manager->meetingDetector().detectedApps().isEmpty(), 15'000);
            QTRY_VERIFY(!f.manager->micMonitor().isMicActive());
            QVERIFY(f.widget().isMeetingPanelOpen()); // held while the queue is paused
        }
        clock.advance(WindowManager::kMeetingDismiss - std::chrono::seconds(1));
        QVERIFY(f.widget().isMeetingPanelOpen());
        clock.advance(std::chrono::seconds(1));
        QVERIFY(!f.widget().isMeetingPanelOpen());
        QVERIFY(!f.manager->isMeetingDismissArmed());
        QVERIFY(!f.manager->meetingQueue().isPaused());
        // Its 15 s on offer are over: the widget lets the app go.
        QTRY_COMPARE(f.manager->meetingQueue().currentApp(), std::nullopt);
        QVERIFY(!f.widget().detectedMeetingApp());
        QVERIFY(!f.widget().predictedMeeting());
        QVERIFY(f.manager->isWidgetVisible());

        // A client that is still recording was shown and is not offered
        // again; one that quit and comes back is.
        test::ZoomClient again;
        if (quits) {
            QVERIFY(again.start());
            QTRY_VERIFY_WITH_TIMEOUT(f.widget().isMeetingPanelOpen(), 15'000);
            QCOMPARE(f.widget().detectedMeetingApp(), std::optional(kZoom));
        } else {
            const QList<meetings::DetectedMeetingApp> detected = f.manager->meetingDetector().detectedApps();
            QCOMPARE(detected, QList<meetings::DetectedMeetingApp>({kZoom}));
            f.manager->meetingQueue().receive(detected); // the detector's next pass
            QCOMPARE(f.manager->meetingQueue().currentApp(), std::nullopt);
            QVERIFY(!f.widget().isMeetingPanelOpen());
        }
        QCOMPARE(f.listen.server.requestsTo(kPredictPath).size(), quits ? 2 : 1);
    }

    // The service's closes over the three ways a call ends.
    void closeTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("stopAsked");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QString>("toast");
        QTest::newRow("1000 after a stop") << 1000 << true << false << "";
        QTest::newRow("1000 unasked") << 1000 << false << false << "";
        QTest::newRow("4401") << 4401 << false << false << "Session expired. Please start the call again.";
        QTest::newRow("4423 prepared") << 4423 << false << true << "Still preparing - please wait.";
        QTest::newRow("4423") << 4423 << false << false << "Live coach isn't enabled for your account.";
        QTest::newRow("4503") << 4503 << false << false << "Live coach AI is temporarily unavailable. Please retry.";
        QTest::newRow("other") << 4999 << false << false << "Live coach disconnected (code 4999).";
    }
    void closeTable()
    {
        QFETCH(int, code);
        QFETCH(bool, stopAsked);
        QFETCH(bool, prepared);
        QFETCH(QString, toast);
        Fixture f;
        f.monitor();
        devserver::LiveCoachService::Scenario scenario;
        scenario.script.clear();
        if (!stopAsked) {
            scenario.closeCode = code;
            scenario.closeAfterAudioFrames = 3;
        }
        f.listen.coach.setScenario(scenario);
        if (prepared) {
            f.manager->startCallForPreparedMeeting(7, QStringLiteral("Weekly"), QStringLiteral("Hello"));
            QTRY_COMPARE_WITH_TIMEOUT(f.widget().widgetMode(), Mode::ActiveCall, 15'000);
        } else {
            QCOMPARE(f.start(), std::optional<bool>(true));
        }
        if (stopAsked) {
            QVERIFY(f.stop());
        } else {
            f.listen.feedAudio(20);
            QTRY_COMPARE_WITH_TIMEOUT(f.widget().widgetMode(), Mode::Idle, 15'000);
        }
        QCOMPARE(f.widget().toastMessage(), toast);
        QVERIFY(!f.widget().isCallClockRunning());
        QVERIFY(!f.widget().detectedMeetingApp());
        QVERIFY(!f.manager->meetingQueue().isPaused());
        QVERIFY(!f.manager->meetingDetector().isCallActive());
        QVERIFY(!f.manager->preCallState().isPreparedMeeting());
        QTRY_VERIFY_WITH_TIMEOUT(f.sessionClosed(), 15'000);
        // The next call starts.
        f.listen.coach.setScenario({});
        QCOMPARE(f.start(), std::optional<bool>(true));
        QVERIFY(f.stop());
        QTRY_VERIFY_WITH_TIMEOUT(f.sessionClosed(), 15'000);
    }

    // The backend's process stops mid-call: the coach is said not to answer,
    // then the bar says the connection is lost, with no word of an answer in
    // between; once the backend goes on the call's connection comes back.
    void aBackendFrozenMidCall()
    {
        Fixture f(true, nullptr, true);
        test::FreezingRelay relay(f.listen.server.port());
        f.listen.configure(true, relay.url(f.listen.server.baseUrl()).toString());
        f.listen.coach.scenario().script.clear();
        f.monitor();
        QStringList toasts;
        connect(&f.widget(), &WidgetViewModel::currentToastChanged, this, [&] {
            if (!f.widget().toastMessage().isEmpty())
                toasts << f.widget().toastMessage();
        });
        QCOMPARE(f.start(), std::optional<bool>(true));
        listen::ListenOrchestrator &session = *f.manager->listenOrchestrator();
        QTRY_VERIFY(session.liveCoachSocket().isReady());

        relay.freeze();
        f.listen.feedAudio(3);
        for (int tick = 0; tick <= WebSocketClient::kSilentTicks && !session.coachConnectionLost(); ++tick) {
            f.listen.manualClock->advance(WebSocketClient::kSilenceTick);
            QCoreApplication::processEvents();
        }
        QVERIFY(session.coachConnectionLost());
        QCOMPARE(f.manager->liveCallState().sessionBanner().kind, livecall::LiveCallState::BannerKind::ConnectionLost);
        QCOMPARE(toasts,
                 QStringList {QStringLiteral("The live coach is not answering. Your call goes on; guidance "
                                             "resumes when it answers again.")});
        QCOMPARE(f.widget().widgetMode(), Mode::ActiveCall);

        relay.thaw();
        QVERIFY(f.listen.runUntil([&] { return !session.coachConnectionLost(); }, std::chrono::seconds(1)));
        QCOMPARE(f.manager->liveCallState().sessionBanner().kind, livecall::LiveCallState::BannerKind::None);
        QCOMPARE(f.widget().widgetMode(), Mode::ActiveCall);
        QVERIFY(f.stop());
        QTRY_VERIFY_WITH_TIMEOUT(f.sessionClosed(), 15'000);
    }

    // Calls whose end an earlier run could not deliver are asked again as
    // soon as monitoring starts, before any call.
    void monitoringAsksAgainForUnfinishedCalls()
    {
        Fixture f;
        f.listen.defaults.set(QString::fromLatin1(listen::ListenOrchestrator::kUnfinishedCallsKey),
                              QVariantList {QVariantMap {{QStringLiteral("callId"), QStringLiteral("7")}}});
        f.monitor();
        QTRY_COMPARE(f.listen.coach.endedCalls(), QStringList {QStringLiteral("7")});
        QVERIFY(f.manager->listenOrchestrator()->unfinishedCalls().isEmpty());
        QVERIFY(!f.listen.defaults.contains(QString::fromLatin1(listen::ListenOrchestrator::kUnfinishedCallsKey)));
    }

    // The close button hides the widget at once; the end-call action leaves
    // it showing; both leave nothing of the call open.
    void stopPaths()
    {
        Fixture f;
        f.monitor();
        QCOMPARE(f.start(), std::optional<bool>(true));
        f.manager->resetAfterCall();
        QVERIFY(!f.manager->isWidgetVisible());
        QCOMPARE(f.widget().widgetMode(), Mode::Idle);
        QTRY_VERIFY_WITH_TIMEOUT(f.sessionClosed(), 15'000);

        f.manager->showWidget();
        QCOMPARE(f.start(), std::optional<bool>(true));
        QVERIFY(f.stop());
        QVERIFY(f.manager->isWidgetVisible());
        QCOMPARE(f.widget().rightPillState(), WidgetViewModel::RightPillState::Listen);
        QVERIFY(f.sessionClosed());
    }

    // A window and its frame (the window manager's title bar and borders)
    // kept inside the area: moved just enough, made smaller only when the
    // room is smaller than the window.
    void keptInsideTheArea_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("kept");
        const QRect screen(0, 0, 1920, 1000);
        const QMargins titleBar(0, 20, 0, 0);
        QTest::newRow("inside stays") << QRect(100, 100, 600, 500) << QMargins(4, 20, 4, 4) << screen
                                      << QRect(100, 100, 600, 500);
        QTest::newRow("pushed below the bottom by its title bar")
            << QRect(160, 180, 1160, 840) << titleBar << screen << QRect(160, 160, 1160, 840);
        QTest::newRow("title bar above the top")
            << QRect(300, 5, 600, 500) << titleBar << screen << QRect(300, 20, 600, 500);
        QTest::newRow("border past the left")
            << QRect(-10, 100, 600, 500) << QMargins(4, 20, 4, 4) << screen << QRect(4, 100, 600, 500);
        QTest::newRow("taller than the room: made smaller")
            << QRect(0, 0, 1160, 1100) << titleBar << screen << QRect(0, 20, 1160, 980);
        QTest::newRow("a second screen's area")
            << QRect(3000, 900, 600, 500) << titleBar << QRect(1920, 0, 1280, 1024) << QRect(2600, 524, 600, 500);
    }
    void keptInsideTheArea()
    {
        QFETCH(QRect, geometry);
        QFETCH(QMargins, frame);
        QFETCH(QRect, area);
        QFETCH(QRect, kept);
        QCOMPARE(WindowManager::keptInside(geometry, frame, area), kept);
        QVERIFY(area.contains(kept.marginsAdded(frame)));
    }

    // A legacy session's socket sends no summary: however the call ends (the
    // end-call action, or the close button, which also hides the widget), the
    // ended call's summary is read from the backend for the summary card.
    void aLegacyCallEndsWithItsSummary_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("end call") << false;
        QTest::newRow("close button") << true;
    }
    void aLegacyCallEndsWithItsSummary()
    {
        QFETCH(bool, closeButton);
        Fixture f;
        f.listen.configure(false);
        f.monitor();
        QSignalSpy preparing(&f.manager->recorder(), &RecorderStatus::remoteProcessingBegan);
        QSignalSpy arrived(&f.manager->recorder(), &RecorderStatus::remoteSummaryArrived);
        QCOMPARE(f.start(), std::optional<bool>(true));
        const QString callId = f.manager->listenOrchestrator()->callSession()->callId;
        if (closeButton) {
            f.manager->resetAfterCall();
            QVERIFY(!f.manager->isWidgetVisible());
        } else {
            QVERIFY(f.stop());
            QVERIFY(f.manager->isWidgetVisible());
        }
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 15'000);
        QCOMPARE(preparing.size(), 1);
        QVERIFY(arrived.first().first().value<records::CallSummary>().hasContent());
        QCOMPARE(f.listen.coach.endedCalls(), QStringList {callId});
        QCOMPARE(f.listen.server.requestsTo(QStringLiteral("/api/coach/calls/%1/live-summary/").arg(callId)).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.sessionClosed(), 15'000);
    }

    // A live-coached call's summary comes on its socket: nothing is read.
    void aLiveCoachedCallReadsNoSummary()
    {
        Fixture f;
        f.monitor();
        QCOMPARE(f.start(), std::optional<bool>(true));
        // The session is up (its call kind is sent once it is ready): the
        // stop reaches the service, which answers with the summary.
        QTRY_VERIFY_WITH_TIMEOUT(!f.listen.coach.callKinds().isEmpty(), 15'000);
        QVERIFY(f.stop());
        QTRY_COMPARE_WITH_TIMEOUT(f.manager->recorder().summaryCards(), 1, 15'000);
        QVERIFY(!devserver::methodsAndPaths(f.listen.server.requests()).join(u' ').contains(u"live-summary"));
    }

    // Showing the widget mid-call (a meeting found while it was hidden) keeps
    // the call's face.
    void showingTheWidgetKeepsTheCall()
    {
        Fixture f;
        f.monitor();
        QCOMPARE(f.start(), std::optional<bool>(true));
        f.manager->hideWidget();
        f.manager->handleQueueApp(kZoom);
        QVERIFY(f.manager->isWidgetVisible());
        QCOMPARE(f.widget().widgetMode(), Mode::ActiveCall);
        QVERIFY(!f.widget().detectedMeetingApp());
        QVERIFY(f.stop());
    }

    // The widget's add-context panel: what the user types is saved into the
    // next call even when the call starts before the save's pause ran out,
    // and the start leaves the panel empty for the call after.
    void theAddContextPanelFeedsTheNextCall()
    {
        Fixture f;
        f.monitor();
        f.manager->showWidget();
        f.widget().setContextOpen(true);
        QQuickItem *panel = f.manager->widgetPanel()->findChild<QQuickItem *>(QStringLiteral("addContextPanel"));
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());

        addcontext::AddContextViewModel &context = f.manager->addContextVM();
        context.setCompanyWebsite(QStringLiteral("HTTPS://acme.example"));
        context.scheduleSave(addcontext::AddContextViewModel::Field::Website);
        context.setContextText(QStringLiteral("Renewal of forty seats"));
        context.scheduleSave(addcontext::AddContextViewModel::Field::Context);
        QCOMPARE(f.start(), std::optional<bool>(true));
        QVERIFY(!f.widget().isContextOpen());
        QTRY_VERIFY(!panel->isVisible());
        const auto sent = f.listen.server.requests();
        QVERIFY(std::any_of(sent.begin(), sent.end(), [](const devserver::Request &r) {
            return r.body.contains("Renewal of forty seats") && r.body.contains("https://acme.example");
        }));
        QCOMPARE(f.manager->preCallState().preCallContext(), std::nullopt);
        QCOMPARE(f.manager->preCallState().companyWebsite(), std::nullopt);
        QCOMPARE(context.contextText(), QString());
        QVERIFY(f.stop());
    }

    // A late brief never fills the next call's opener.
    void lateCallOpenerIsDropped()
    {
        Fixture f;
        f.monitor();
        f.listen.server.enqueue("GET", QStringLiteral("/api/calls/7/brief/"),
                                delayed(devserver::Reply::json(200, R"({"call_id":7,"call_opener":{"opener":["Hi"]}})"),
                                        std::chrono::milliseconds(1500)));
        f.manager->startCallForPreparedMeeting(7, std::nullopt, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(f.widget().widgetMode(), Mode::ActiveCall, 15'000);
        QVERIFY(f.stop());
        QCOMPARE(f.start(), std::optional<bool>(true));
        QTest::qWait(2'000);
        QVERIFY(!f.manager->liveCallState().activeCallOpener());
        QVERIFY(f.stop());
    }

    // Predictions: only the newest, for the app still offered, while idle.
    void predictionsApplyOnlyWhileCurrent()
    {
        Fixture f;
        f.monitor();
        f.listen.server.route(
            "POST", QStringLiteral("/api/askai/current-meeting-predict/"),
            delayed(devserver::Reply::json(200, R"({"predicted_meeting":{"title":"Weekly","event_id":"e1"}})"),
                    std::chrono::milliseconds(800)));
        f.manager->handleQueueApp(kZoom);
        QVERIFY(f.manager->isMeetingDismissArmed());
        f.manager->handleQueueApp(std::nullopt); // the app went away
        QTest::qWait(1'500);
        QVERIFY(!f.widget().isMeetingPanelOpen());
        QVERIFY(!f.widget().predictedMeeting());

        f.manager->handleQueueApp(kZoom);
        QTRY_VERIFY_WITH_TIMEOUT(f.widget().isMeetingPanelOpen(), 10'000);
        QCOMPARE(f.widget().predictedMeetingTitle(), QStringLiteral("Weekly"));
        QVERIFY(f.manager->meetingQueue().isPaused());
        f.widget().setMeetingPanelOpen(false);
        QVERIFY(!f.manager->meetingQueue().isPaused());
    }
};

// The widget model alone, on a manual clock.
class TestWidgetViewModel : public QObject
{
    Q_OBJECT

private slots:
    void prepareIsCancelledByEndResetAndANewPrepare()
    {
        ManualClock clock;
        WidgetViewModel model(&clock);
        model.prepare();
        QCOMPARE(model.widgetMode(), Mode::Preparing);
        clock.advance(std::chrono::seconds(10));
        model.prepare(); // a new prepare starts its own 20 s
        clock.advance(std::chrono::seconds(15));
        QCOMPARE(model.widgetMode(), Mode::Preparing);
        clock.advance(std::chrono::seconds(5));
        QCOMPARE(model.widgetMode(), Mode::ActiveCall);
        model.endCall();

        for (const bool reset : {false, true}) {
            model.prepare();
            reset ? model.reset() : model.endCall();
            clock.advance(std::chrono::seconds(30));
            QCOMPARE(model.widgetMode(), Mode::Idle);
            QVERIFY(!model.isCallClockRunning());
        }
    }

    void callClockAndToasts()
    {
        ManualClock clock;
        WidgetViewModel model(&clock);
        model.startCall();
        clock.advance(std::chrono::seconds(3));
        QCOMPARE(model.elapsedSeconds(), 3);
        model.startCall();
        QCOMPARE(model.elapsedSeconds(), 0);
        clock.advance(std::chrono::seconds(2));
        QCOMPARE(model.elapsedSeconds(), 2);
        QCOMPARE(clock.activeTimerCount(), 1);
        model.endCall();
        QCOMPARE(clock.activeTimerCount(), 0);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int status = 0;
    {
        TestWidgetViewModel model;
        status |= QTest::qExec(&model, argc, argv);
    }
    {
        TestWindowManager manager;
        status |= QTest::qExec(&manager, argc, argv);
    }
    return status;
}

#include "tst_windowmanager.moc"
