#pragma once

// An add-context model against the development backend: a DevServer with the
// backend's routes (the transcription session and socket among them), a
// signed-in session over an in-memory keychain, the pre-call state, a manual
// clock and a sound server (the in-memory one unless given).

#include "addcontext/AddContextViewModel.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/TranscriptionRoutes.h"
#include "livecall/PreCallState.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "support/LogRecorder.h"

#include <QLoggingCategory>
#include <QTest>

#include <cmath>
#include <memory>
#include <mutex>

namespace ph::test {

struct AddContextFixture
{
    using Model = addcontext::AddContextViewModel;

    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};
    ManualClock clock;
    platform::audio::FakeAudioServer fakeAudio;
    std::unique_ptr<livecall::PreCallState> preCall = std::make_unique<livecall::PreCallState>();
    std::unique_ptr<Model> model;

    explicit AddContextFixture(platform::audio::AudioServer *audio = nullptr)
    {
        if (!server.listen())
            qFatal("the devserver cannot listen");
        const std::string url = server.baseUrl().toString().toStdString();
        AppConfig::setInfoDictionary({{"API_BASE_URL", url}});
        fakeAudio.setState(platform::audio::FakeAudioServer::desktopState());
        model = std::make_unique<Model>(Model::Dependencies {&clock, audio ? audio : &fakeAudio, &defaults});
        model->setPreCallState(preCall.get());
    }

    ~AddContextFixture()
    {
        model.reset();
        AppConfig::resetInfoDictionary();
    }

    devserver::TranscriptionRoutes &transcription() { return backend.transcription(); }

    // Signs the demo account in and gives the model its backend client.
    void signIn()
    {
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool done = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 10'000))
            qWarning("signing in did not finish");
        model->setNetworkClient(NetworkClient(auth, server.baseUrl()));
    }

    // 120 ms of a loud tone from the in-memory microphone.
    void feedTone(int chunks = 1)
    {
        for (int c = 0; c < chunks; ++c) {
            std::vector<float> samples(size_t(Model::kChunkFrames));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.3f * float(std::sin(double(i) * 0.0785));
            fakeAudio.feed(QStringLiteral("mic"), samples);
        }
    }

    // Feeds tone until `condition` holds (the socket may still be opening).
    template<typename Condition> bool feedUntil(Condition condition, int rounds = 200)
    {
        for (int i = 0; i < rounds; ++i) {
            if (condition())
                return true;
            feedTone();
            QTest::qWait(20);
        }
        return condition();
    }
};

} // namespace ph::test
