// The live coach's windows: the widget panel's first show (build, place and
// first frame, offscreen) and the Listen pill to the widget in its call
// against the development backend's live-coach service on loopback.

#include "capture/PermissionService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/LiveCoachService.h"
#include "listen/ListenOrchestrator.h"
#include "livecoachwindows/WindowManager.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "platform/x11/WindowStates.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// Measures two waits against a real WindowManager: showing the widget until its first frame, and
// starting a call until the manager reports it. Both benchmarks supply fake audio, in-memory
// defaults and in-memory window states, and both report wall time by hand through
// SetIterationTime. The call benchmark also runs a loopback server and signs in before its loop,
// so neither is part of a sample. Waits pump the event loop with a time limit, and a timed-out
// measurement ends in an error instead of a hang.
Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)

using namespace ph;
using namespace ph::livecoachwindows;

static void BM_WidgetFirstShow(benchmark::State &state)
{
    platform::audio::FakeAudioServer audio;
    audio.setState(platform::audio::FakeAudioServer::desktopState());
    platform::x11::MemoryWindowStates windowStates;
    for (auto _ : state) {
        // A new memory store for each round keeps anything one manager saves from reaching the
        // next, so every show is a first one.
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        WindowManager::Options options;
        options.audioServer = &audio;
        options.defaults = &defaults;
        options.windowStates = &windowStates;
        WindowManager manager(std::move(options));
        bool drawn = false;
        QElapsedTimer timer;
        // Starting the clock here leaves the manager's construction out of the sample.
        timer.start();
        manager.showWidget();
        QObject::connect(manager.widgetPanel(), &QQuickWindow::frameSwapped, [&] { drawn = true; });
        if (!QTest::qWaitFor([&] { return drawn; }, 10'000))
            state.SkipWithError("the widget never drew");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_WidgetFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_ListenToWidgetInCall(benchmark::State &state)
{
    // The services and the backend attach to this server, and listen() has to succeed before its
    // base URL and port are read below.
    devserver::DevServer server;
    devserver::LiveCoachService coach(server);
    devserver::Backend backend(server);
    if (!server.listen())
        return state.SkipWithError("the devserver cannot listen");
    const std::string url = server.baseUrl().toString().toStdString();
    AppConfig::setInfoDictionary({{"USE_LIVE_COACH_BACKEND", true},
                                  {"LIVE_COACH_BASE_URL", url},
                                  {"API_BASE_URL", url},
                                  {"DEVELOPMENT_BACKEND_URL", url},
                                  {"USE_LIVE_COACH_V2", true}});
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
    defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
    defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
    AuthManager auth(AuthManager::defaultService(), *keychain, defaults);
    const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
    // The token is copied into the lambda, so the check does not depend on the lifetime of the
    // tokens object.
    coach.setTokenCheck([access = tokens.access](const QString &token) { return token == access; });
    bool signedIn = false;
    // The sign-in completes through a callback, so the event loop has to run before the manager
    // uses auth.
    auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                          [&](const APIResult<void> &) { signedIn = true; });
    (void)QTest::qWaitFor([&] { return signedIn; }, 10'000);

    platform::audio::FakeAudioServer audio;
    audio.setState(platform::audio::FakeAudioServer::desktopState());
    platform::x11::MemoryWindowStates windowStates;
    recorder::CallKindStore callKinds;
    WindowManager::Options options;
    options.auth = &auth;
    options.audioServer = &audio;
    options.defaults = &defaults;
    options.windowStates = &windowStates;
    options.makeListenSession = [&] {
        listen::ListenOrchestrator::Options o;
        o.audioServer = &audio;
        o.defaults = &defaults;
        o.callKinds = &callKinds;
        o.liveCoachV2 = true;
        o.legacySocketBase = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.port()));
        return std::make_unique<listen::ListenOrchestrator>(o);
    };
    // Declared after everything its options point to, so it is destroyed first and those raw
    // pointers stay valid throughout its life.
    WindowManager manager(std::move(options));
    manager.startMonitoring(NetworkClient(auth, server.baseUrl()), true);
    manager.updateWidgetReadiness(true, true);

    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool inCall = false;
        // A callback with false leaves inCall unset, so a refused start ends the same way as a
        // silent one: the wait runs out after 15 seconds.
        manager.startListening([&](bool started) { inCall = started; });
        if (!QTest::qWaitFor([&] { return inCall; }, 15'000))
            return state.SkipWithError("the call did not start");
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // Manual time is given in seconds, while the samples kept for the percentile are
        // milliseconds: 0.25 s is stored as 250.
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
        state.PauseTiming();
        bool stopped = false;
        // The stop has to finish before the next round starts a call. Its duration is already
        // outside the manual time, and the pause keeps it out of the CPU time too.
        manager.stopCall([&] { stopped = true; });
        (void)QTest::qWaitFor([&] { return stopped; }, 15'000);
        state.ResumeTiming();
    }
    std::sort(samples.begin(), samples.end());
    // With the 40 samples of a full run the index is 40 * 95 / 100 = 38, the second largest value.
    // The empty check protects the size() - 1, which would wrap around.
    if (!samples.empty())
        state.counters["p95_ms"] = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    manager.stopMonitoring();
    // The dictionary is set through static calls and outlives this function, so it is put back for
    // whatever runs next in the process.
    AppConfig::resetInfoDictionary();
}
BENCHMARK(BM_ListenToWidgetInCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable must be
    // set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
