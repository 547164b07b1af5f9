#pragma once

// A listen session against the development backend: a DevServer with the
// live-coach service and the backend's routes, a signed-in session over an
// in-memory keychain, the live-call and pre-call states, and a listen session
// on an in-memory sound server (or the test services' PulseAudio).

#include "capture/AudioCaptureService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "core/WebSocketClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/LiveCoachService.h"
#include "listen/ListenOrchestrator.h"
#include "livecall/CanvasStore.h"
#include "livecall/LiveCallState.h"
#include "livecall/PreCallState.h"
#include "livecoach/GladiaService.h"
#include "livecoach/LiveCoachWebSocketService.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QTest>

#include <memory>

namespace ph::test {

struct OwnerLog
{
    QStringList shown; // sentences the owner would show
    QList<records::CallSummary> summaries;
    QStringList summaryCalls; // the call each summary was said to sum up
    int preparing = 0;
    int unavailable = 0;
    QList<livecoach::LiveCoachCloseCode> closes;
};

struct ListenFixture
{
    // The live-coach service first: its sockets take their paths before the
    // backend's echo sockets.
    devserver::DevServer server;
    devserver::LiveCoachService coach {server};
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};
    std::unique_ptr<ManualClock> manualClock;
    Clock *clock;
    platform::audio::FakeAudioServer fakeAudio;
    livecall::LiveCallState liveCall;
    livecall::PreCallState preCall;
    recorder::CallKindStore callKinds;
    std::unique_ptr<listen::ListenOrchestrator> session;
    OwnerLog owner;
    QString accessToken;
    bool addressesAsMakeRun = false;

    // `manual`: timers run on a ManualClock; otherwise on the system clock.
    // `audio`: the sound server (the fake one when none).
    // `asMakeRun`: every address comes from the configuration as `make run`
    // sets it (only the development backend's URL), none from the fixture.
    ListenFixture(bool liveCoachMode, bool manual, platform::audio::AudioServer *audio = nullptr,
                  bool asMakeRun = false)
        : manualClock(manual ? std::make_unique<ManualClock>() : nullptr)
        , clock(manual ? static_cast<Clock *>(manualClock.get()) : &Clock::system())
        , liveCall(clock)
        , addressesAsMakeRun(asMakeRun)
    {
        if (!server.listen())
            qFatal("the devserver cannot listen");
        configure(liveCoachMode);
        fakeAudio.setState(platform::audio::FakeAudioServer::desktopState());
        listen::ListenOrchestrator::Options options;
        options.clock = clock;
        options.audioServer = audio ? audio : &fakeAudio;
        options.defaults = &defaults;
        if (!asMakeRun)
            options.legacySocketBase = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.port()));
        options.callKinds = &callKinds;
        options.liveCoachV2 = true;
        session = std::make_unique<listen::ListenOrchestrator>(options);
        session->gladiaService().setJitter([] { return std::chrono::milliseconds(0); });
        listen::ListenOrchestrator *s = session.get();
        QObject::connect(s, &listen::ListenOrchestrator::liveCoachClosed,
                         [this](const livecoach::LiveCoachCloseCode &code, const QString &) {
                             // As the window manager does: a normal close shows nothing, any
                             // other shows its sentence and ends the call.
                             owner.closes << code;
                             if (const auto message = code.userMessage()) {
                                 owner.shown << *message;
                                 session->stopListening();
                             }
                         });
        QObject::connect(s, &listen::ListenOrchestrator::callSummaryReady,
                         [this](const records::CallSummary &summary, const QString &callId) {
                             owner.summaries << summary;
                             owner.summaryCalls << callId;
                         });
        QObject::connect(s, &listen::ListenOrchestrator::summaryPreparing, [this] { ++owner.preparing; });
        QObject::connect(s, &listen::ListenOrchestrator::summaryUnavailable, [this] { ++owner.unavailable; });
        QObject::connect(s, &listen::ListenOrchestrator::captureLost,
                         [this](const QString &message) { owner.shown << message; });
    }

    ~ListenFixture()
    {
        session.reset();
        AppConfig::resetInfoDictionary();
    }

    void configure(bool liveCoachMode, const QString &base = {})
    {
        const std::string url = (base.isEmpty() ? server.baseUrl().toString() : base).toStdString();
        if (addressesAsMakeRun) {
            AppConfig::setInfoDictionary({{"USE_LIVE_COACH_BACKEND", liveCoachMode},
                                          {"DEVELOPMENT_BACKEND_URL", url},
                                          {"USE_LIVE_COACH_V2", true}});
            return;
        }
        AppConfig::setInfoDictionary({{"USE_LIVE_COACH_BACKEND", liveCoachMode},
                                      {"LIVE_COACH_BASE_URL", url},
                                      {"API_BASE_URL", url},
                                      {"USE_LIVE_COACH_V2", true}});
    }

    void signIn()
    {
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        accessToken = tokens.access;
        coach.setTokenCheck([this](const QString &token) { return token == accessToken; });
        bool done = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 10'000))
            qWarning("signing in did not finish");
    }

    NetworkClient client() { return addressesAsMakeRun ? NetworkClient(auth) : NetworkClient(auth, server.baseUrl()); }

    // Starts and waits for the outcome: nothing once the session is live (on
    // the call it reports), else why it did not start.
    std::optional<listen::ListenStartError> start()
    {
        std::optional<std::optional<listen::ListenStartError>> result;
        session->startListening(client(), &auth, &liveCall, &preCall,
                                [&](const listen::ListenOrchestrator::StartResult &started) {
                                    if (!started)
                                        result = started.error();
                                    else if (started.value() != session->callSession())
                                        result = listen::ListenStartError {listen::ListenStartError::Kind::Busy,
                                                                           QStringLiteral("not the running call")};
                                    else
                                        result = std::optional<listen::ListenStartError>();
                                });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 15'000))
            return listen::ListenStartError {listen::ListenStartError::Kind::Busy, QStringLiteral("no answer")};
        return *result;
    }

    // Stops and waits, moving a manual clock on in steps of `step` while the
    // stop waits for the end of the call.
    bool stop(std::chrono::milliseconds step = std::chrono::milliseconds(500))
    {
        bool done = false;
        session->stopListening([&] { done = true; });
        return runUntil([&] { return done; }, step);
    }

    // Runs the event loop (and a manual clock) until `condition` holds.
    template<typename Condition>
    bool runUntil(Condition condition, std::chrono::milliseconds step = std::chrono::milliseconds(500),
                  int rounds = 120)
    {
        for (int i = 0; i < rounds; ++i) {
            if (QTest::qWaitFor(condition, manualClock ? 50 : 250))
                return true;
            if (manualClock)
                manualClock->advance(step);
        }
        return condition();
    }

    // 120 ms of both sides from the fake sound server.
    void feedAudio(int chunks, float micAmplitude = 0.3f, float systemAmplitude = 0.2f)
    {
        for (int c = 0; c < chunks; ++c) {
            std::vector<float> mic(5'760);
            std::vector<float> system(5'760 * 2);
            for (size_t i = 0; i < mic.size(); ++i) {
                mic[i] = micAmplitude * float(std::sin(double(i) * 0.0785));
                system[2 * i] = system[2 * i + 1] = systemAmplitude * float(std::sin(double(i) * 0.0523));
            }
            fakeAudio.feed(QStringLiteral("mic"), mic);
            fakeAudio.feed(QStringLiteral("speakers.monitor"), system);
        }
    }

    // Nothing of the session is left open.
    bool nothingOpen() const
    {
        return !session->isListening() && !session->isStarting() && !session->isStopping()
            && !const_cast<listen::ListenOrchestrator &>(*session).audioCaptureService().isCapturing()
            && fakeAudio.openSources().isEmpty() && coach.openSockets() == 0 && coach.openLegacySockets() == 0
            && !const_cast<listen::ListenOrchestrator &>(*session).liveCoachSocket().isOpen()
            && !const_cast<listen::ListenOrchestrator &>(*session).gladiaService().isSessionActive();
    }
};

} // namespace ph::test
