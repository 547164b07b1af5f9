// The widget's face in a call against the development backend's live-coach
// service on loopback (offscreen): from the service sending a
// "guidance_delta" frame to the first drawn frame that shows New Guidance,
// and the widget's frame times while 200 cue frames (the cue storm's kinds,
// over and over) arrive within one second.

#include "capture/PermissionService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/FrameScript.h"
#include "devserver/LiveCoachService.h"
#include "listen/ListenOrchestrator.h"
#include "livecall/LiveCallState.h"
#include "livecoachwindows/WindowManager.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "platform/x11/WindowStates.h"
#include "support/QuickItems.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>
#include <mutex>

// Nothing else in this file refers to the QML plugins by symbol, so a static link could leave them
// out and their modules would not load.
Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_AddContextPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCoachWindowsPlugin)

using namespace ph;
using namespace ph::livecoachwindows;

namespace {

// A signed-in window manager whose widget is in a call with the live-coach
// service, which sends nothing beyond the session frames unless told.
struct InCall
{
    // The order of the members matters. The coach and the backend are built on the server, so it
    // comes first, and the manager, which is given pointers to several of the others, comes last
    // and is destroyed first.
    devserver::DevServer server;
    devserver::LiveCoachService coach {server};
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> auth;
    platform::audio::FakeAudioServer audio;
    platform::x11::MemoryWindowStates windowStates;
    listen::CallKindStore callKinds;
    std::unique_ptr<WindowManager> manager;

    // Returns an empty string once the call is up, else the reason it is not. The server listens
    // first because its address, with the port, goes into the configuration and the network
    // client.
    QString start()
    {
        if (!server.listen())
            return QStringLiteral("the devserver cannot listen");
        const std::string url = server.baseUrl().toString().toStdString();
        AppConfig::setInfoDictionary({{"USE_LIVE_COACH_BACKEND", true},
                                      {"LIVE_COACH_BASE_URL", url},
                                      {"API_BASE_URL", url},
                                      {"DEVELOPMENT_BACKEND_URL", url},
                                      {"USE_LIVE_COACH_V2", true}});
        defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        auth = std::make_unique<AuthManager>(AuthManager::defaultService(), *keychain, defaults);
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        // The check keeps its own copy of the access token, since it is called after this
        // function's local tokens are gone.
        coach.setTokenCheck([access = tokens.access](const QString &token) { return token == access; });
        devserver::LiveCoachService::Scenario scenario;
        scenario.script.clear();
        coach.setScenario(scenario);
        bool signedIn = false;
        auth->saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                               [&](const APIResult<void> &) { signedIn = true; });
        (void)QTest::qWaitFor([&] { return signedIn; }, 10'000);

        audio.setState(platform::audio::FakeAudioServer::desktopState());
        WindowManager::Options options;
        options.auth = auth.get();
        options.audioServer = &audio;
        options.defaults = &defaults;
        options.windowStates = &windowStates;
        // The factory captures this object and hands out pointers to its members, so sessions it
        // makes rely on this object outliving them.
        options.makeListenSession = [this] {
            listen::ListenOrchestrator::Options o;
            o.audioServer = &audio;
            o.defaults = &defaults;
            o.callKinds = &callKinds;
            o.liveCoachV2 = true;
            o.legacySocketBase = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.port()));
            return std::make_unique<listen::ListenOrchestrator>(o);
        };
        manager = std::make_unique<WindowManager>(std::move(options));
        manager->startMonitoring(NetworkClient(*auth, server.baseUrl()), true);
        manager->updateWidgetReadiness(true, true);
        manager->showWidget();
        if (!QTest::qWaitForWindowExposed(manager->widgetPanel(), 10'000))
            return QStringLiteral("the widget never showed");
        bool inCall = false;
        manager->startListening([&](bool started) { inCall = started; });
        // Both sides must agree: the manager reports the start and the service holds exactly one
        // socket. Without the second condition a frame could be sent before anyone is connected to
        // receive it.
        if (!QTest::qWaitFor([&] { return inCall && coach.openSockets() == 1; }, 15'000))
            return QStringLiteral("the call did not start");
        return {};
    }

    // Also runs after a failed start, when there may be no manager yet. Stopping the call is
    // asynchronous, so the events are run until it reports back or 15 s pass; only then does the
    // manager go, and the process-wide configuration after it.
    ~InCall()
    {
        if (manager) {
            bool stopped = false;
            manager->stopCall([&] { stopped = true; });
            (void)QTest::qWaitFor([&] { return stopped; }, 15'000);
            manager->stopMonitoring();
        }
        manager.reset();
        AppConfig::resetInfoDictionary();
    }

    QQuickItem *item(const char *name) const
    {
        return ph::test::findItem(manager->widgetPanel()->contentItem(), QString::fromLatin1(name));
    }
};

// Sorts its own copy, so the caller's order stays. With 60 samples and p = 95 the index is 60 * 95
// / 100 = 57, the 58th smallest; p = 100 would give 60, which the minimum brings back to 59. No
// samples give 0.
double percentile(std::vector<double> samples, int p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * size_t(p) / 100)];
}

} // namespace

// Every iteration hides the pill, sends one delta and waits for a swapped frame with the pill
// visible. Only the stretch from sending to that frame is reported.
static void BM_GuidanceDeltaToNewGuidancePill(benchmark::State &state)
{
    InCall call;
    if (const QString error = call.start(); !error.isEmpty())
        return state.SkipWithError(qPrintable(error));
    QQuickWindow *window = call.manager->widgetPanel();
    QQuickItem *pill = call.item("newGuidancePill");
    if (!pill)
        return state.SkipWithError("no New Guidance pill");
    // The receiver lives in this thread, so a swap signalled from a render thread is queued to it.
    // The flag therefore needs no lock, but it changes only while events are being run, as the
    // waits below do.
    bool drawnWithPill = false;
    // The connection ends with this function, before the call's windows
    // close (their last frames must not reach a flag gone out of scope).
    QObject receiver;
    QObject::connect(window, &QQuickWindow::frameSwapped, &receiver, [&] { drawnWithPill = pill->isVisible(); });

    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        // The pill must be hidden again before the next delta, or a redraw of the old one would
        // end the timing at once.
        call.manager->liveCallState().markInsightsSeen();
        (void)QTest::qWaitFor([&] { return !pill->isVisible(); }, 5'000);
        // Lets swaps still queued from the previous round arrive before the flag is cleared.
        QTest::qWait(20);
        drawnWithPill = false;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        call.coach.sendFrame(R"({"type":"guidance_delta","delta":"Ask how long the report takes. "})");
        if (!QTest::qWaitFor([&] { return drawnWithPill; }, 10'000))
            return state.SkipWithError("New Guidance never drew");
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
    }
    state.counters["p95_ms"] = percentile(samples, 95);
}
BENCHMARK(BM_GuidanceDeltaToNewGuidancePill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// Times drawn frames, from the start of synchronizing to the swap, while cues arrive every 5 ms:
// 200 * 5 ms makes the one second.
static void BM_WidgetFrameTimeDuringCueStorm(benchmark::State &state)
{
    InCall call;
    if (const QString error = call.start(); !error.isEmpty())
        return state.SkipWithError(qPrintable(error));
    const auto script = devserver::FrameScript::named(QStringLiteral("cue-storm"));
    if (!script)
        return state.SkipWithError("no cue-storm script");
    // Session frames are left out, because the script is replayed in a circle within a call that
    // has already started.
    QList<QByteArray> kinds;
    for (const auto &frame : script->frames()) {
        if (!frame.json.contains("session_"))
            kinds << frame.json;
    }
    QQuickWindow *window = call.manager->widgetPanel();
    // The call panel is open, as it is while the user follows the cues.
    call.manager->widgetViewModel().setPanelOpen(true);

    QElapsedTimer frameTimer;
    std::vector<double> frames;
    // Disconnected before `frames` and the timer go: the call's windows draw
    // again while they close (the crash of three runs in four).
    std::mutex framesLock; // the render thread appends, this one reads
    // Declared after the timer, the samples and the lock, so on any way out its destructor cuts
    // the connections while those still exist.
    struct Connections
    {
        QList<QMetaObject::Connection> list;
        ~Connections()
        {
            for (const auto &c : std::as_const(list))
                QObject::disconnect(c);
        }
    } connections;
    // Direct, so the clock starts in the thread that draws, at the moment of the signal. A queued
    // call would measure the event loop's delay as well.
    connections.list << QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [&] { frameTimer.start(); }, Qt::DirectConnection);
    connections.list << QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            // A swap whose synchronizing came before the connection has no start time and is
            // skipped.
            if (!frameTimer.isValid())
                return;
            std::lock_guard guard(framesLock);
            frames.push_back(double(frameTimer.nsecsElapsed()) / 1e6);
        },
        Qt::DirectConnection);

    for (auto _ : state) {
        {
            // Cleared for each iteration, so the frame counters at the end describe the last storm
            // only.
            std::lock_guard guard(framesLock);
            frames.clear();
        }
        int sent = 0;
        QTimer pacer;
        pacer.setTimerType(Qt::PreciseTimer);
        pacer.setInterval(5);
        QEventLoop loop;
        QObject::connect(&pacer, &QTimer::timeout, [&] {
            // The kinds repeat in order: with 12 of them, the tick at sent = 12 starts again at
            // the first.
            call.coach.sendFrame(kinds.at(sent % kinds.size()));
            // The microphone keeps the level bars moving meanwhile.
            call.manager->widgetViewModel().setMicLevel((sent % 10) / 10.0);
            // The timer stops before the loop ends, or the wait below, which runs events too,
            // would send further cues.
            if (++sent == 200) {
                pacer.stop();
                loop.quit();
            }
        });
        QElapsedTimer whole;
        whole.start();
        pacer.start();
        // The event loop alone, so the 5 ms pace holds.
        loop.exec();
        // Gives the last cues time to be drawn and counted. It is part of the reported time, so an
        // iteration takes about 1.1 s.
        QTest::qWait(100);
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
    }
    // Disconnecting does not wait for a handler already running in the render thread, so the
    // samples are still read under the lock.
    for (const auto &c : std::as_const(connections.list))
        QObject::disconnect(c);
    std::lock_guard guard(framesLock);
    // With 100 frames or fewer this equals the maximum: 60 frames give the index 60 * 99 / 100 =
    // 59, the last one.
    state.counters["p99_frame_ms"] = percentile(frames, 99);
    state.counters["max_frame_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_WidgetFrameTimeDuringCueStorm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // The platform is chosen when the application object is built, so this has to come before it.
    // A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before the benchmarks, which open windows and run event loops. It also takes Qt's own
    // options out of the arguments before the benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
