// Dictation's own latency. Stop to text at the inserter: a 30 s take over the
// in-memory sound server, the on-device route with recognition answered at
// once, 200 vocabulary entries applied (p95 under 40 ms). Start request to
// the open microphone stream on the test services' PulseAudio, for the
// on-device route and for a cloud provider whose key is in memory (p95 under
// 20 ms), with no Secret Service call on the way.

#include "BenchTiming.h"
#include "dictation/AudioRecorder.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationMode.h"
#include "dictation/OnDeviceEngine.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptionRoutes.h"
#include "dictation/TranscriptionService.h"
#include "platform/audio/AudioServer.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "speech/OrvoModelManager.h"
#include "support/ScriptedRecognizer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>

using namespace ph::dictation;
using ph::platform::UserDefaults;
using ph::platform::audio::AudioServer;
using ph::platform::audio::FakeAudioServer;

namespace {

// Stands in for the real insertion at the end of the route. It accepts every text and only counts
// it, so a rise in the count is the signal that a take's text came through, and no time goes into
// pasting.
class CountingInserter : public TextInserter
{
public:
    int inserted = 0;
    bool canInsert() const override { return true; }
    void insert(const QString &, const DictationTarget &) override { ++inserted; }
};

// A 440 Hz sine at 48,000 samples per second with a peak of 0.3, well inside the ±1 range. 30 s
// give 1,440,000 samples; a fraction of a sample is cut off.
std::vector<float> tone(double seconds)
{
    std::vector<float> samples(size_t(seconds * 48'000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / 48'000.0));
    return samples;
}

// Entries run from term0 to term(count - 1), with the last flag true on even numbers. With 200 of
// them, term17, term42 and term199 in the recognized sentence all have an entry, term199 being the
// last.
QList<Vocabulary::Entry> vocabulary(int count)
{
    QList<Vocabulary::Entry> entries;
    for (int i = 0; i < count; ++i)
        entries << Vocabulary::Entry::make(QStringLiteral("term%1").arg(i), QStringLiteral("Term %1").arg(i),
                                           i % 2 == 0);
    return entries;
}

// Runs the calling thread's event loop until the condition holds, since queued results arrive
// through it. It gives up after 10 s without saying so, so a caller that depends on the condition
// has to test it again.
void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

static void BM_StopToInserter(benchmark::State &state)
{
    // The services below are handed to one another by pointer or reference. Locals are destroyed
    // in reverse order, so each must be declared before whatever uses it, with the coordinator
    // last.
    QTemporaryDir dir;
    FakeAudioServer server;
    server.setState(FakeAudioServer::desktopState());
    UserDefaults defaults(UserDefaults::memoryStore());
    PreferencesStore preferences(defaults);
    preferences.setApiProvider(APIProvider::Local);
    preferences.setVocabulary(vocabulary(200));
    ModeController modes(defaults);

    ph::speech::OrvoModelManager::Settings settings;
    settings.resourceModelPath = dir.filePath(QStringLiteral("model.bin"));
    settings.modelsFolder = dir.path();
    {
        // The inner scope closes the file, and so flushes it, before the model manager is built on
        // its path. The content is no real model, as the loader below never reads it.
        QFile model(settings.resourceModelPath);
        model.open(QIODevice::WriteOnly);
        model.write("stub");
    }
    ph::speech::OrvoModelManager models(settings);
    const QString text = QStringLiteral("please send term17 and term42 the renewal quote for term199 by friday");
    // The loader ignores its argument and returns a future that is already finished, so no model
    // load enters the timing. The 10'000 copies of the sentence are far more than the 40 takes.
    OnDeviceEngine engine(models, [text](const QString &) {
        auto recognizer = std::make_shared<ph::test::ScriptedRecognizer>(QStringList(10'000, text));
        return QtFuture::makeReadyFuture(
            ph::speech::RecognizerLoadResult(std::shared_ptr<ph::speech::SpeechRecognizer>(std::move(recognizer))));
    });
    auto keychain = std::make_unique<ph::platform::MemoryKeychain>();
    APIKeyStore keys(*keychain, defaults);
    TranscriptionRoutes::Dependencies routeDeps;
    routeDeps.preferences = &preferences;
    routeDeps.keys = &keys;
    routeDeps.onDevice = &engine;
    routeDeps.modes = &modes;
    TranscriptionRoutes routes(routeDeps);

    CountingInserter inserter;
    DictationCoordinator::Dependencies deps;
    deps.preferences = &preferences;
    deps.transcriber = &routes;
    deps.inserter = &inserter;
    deps.audioServer = &server;
    // Grants the microphone inside the call itself, so no prompt or trip through the event loop
    // delays a start.
    deps.microphone = [](std::function<void(bool)> done) {
        done(true);
    };
    deps.history = [](const QString &, const DictationTarget &) {
    };
    deps.activeModeName = [] {
        return QStringLiteral("Faithful");
    };
    DictationCoordinator coordinator(deps);

    // Built once, outside the rounds, as computing 1.44 million sines is not part of the latency.
    const auto take = tone(30.0);
    std::vector<double> rounds;
    for (auto _ : state) {
        // Starting the take and feeding its 30 s of sound stay untimed; the measured part begins
        // at the stop.
        state.PauseTiming();
        const int before = inserter.inserted;
        coordinator.start();
        server.feed(QStringLiteral("mic"), take);
        state.ResumeTiming();
        // The library reports a mean over the iterations, so each round also keeps its own time
        // for the percentiles.
        const auto started = std::chrono::steady_clock::now();
        coordinator.stop();
        // Compares with the count from before this round, as the inserter lives through all of
        // them: in the third round the count goes from 2 to 3.
        waitFor([&] { return inserter.inserted > before; });
        rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        if (inserter.inserted == before)
            state.SkipWithError("no text reached the inserter");
    }
    ph::bench::reportPercentiles(state, rounds, 40.0);
}
// The fixed count gives 40 samples, so about two of them may lie above the 95th percentile.
BENCHMARK(BM_StopToInserter)->Iterations(40)->Unit(benchmark::kMillisecond);

static void BM_StartToStreamOpen(benchmark::State &state)
{
    // Argument 0 picks the on-device route and 1 the cloud provider, matching the "cloud" argument
    // name in the results.
    const auto provider = state.range(0) == 0 ? APIProvider::Local : APIProvider::Groq;
    AudioServer &server = AudioServer::shared();
    waitFor([&] { return server.state().connected && !server.state().defaultSource.isEmpty(); });
    if (!server.state().connected) {
        state.SkipWithError("no sound server: run through tools/test-services");
        return;
    }
    UserDefaults defaults(UserDefaults::memoryStore());
    PreferencesStore preferences(defaults);
    preferences.setApiProvider(provider);
    auto keychain = std::make_unique<ph::platform::MemoryKeychain>();
    keychain->setValue(QString::fromLatin1(APIKeyStore::kService), QString::fromLatin1(APIKeyStore::kGroqAccount),
                       "gsk_bench");
    APIKeyStore keys(*keychain, defaults);
    bool prefetched = false;
    keys.prefetch([&] { prefetched = true; });
    // The prefetch reports through a callback. Its own keychain reads must be over before the
    // count below is taken, or they would be charged to the starts.
    waitFor([&] { return prefetched; });
    const int loadsBefore = keychain->loadCount();
    TranscriptionRoutes::Dependencies routeDeps;
    routeDeps.preferences = &preferences;
    routeDeps.keys = &keys;
    TranscriptionRoutes routes(routeDeps);
    CountingInserter inserter;
    DictationCoordinator::Dependencies deps;
    deps.preferences = &preferences;
    deps.transcriber = &routes;
    deps.inserter = &inserter;
    deps.audioServer = &server;
    deps.activeModeName = [] {
        return QStringLiteral("Faithful");
    };
    DictationCoordinator coordinator(deps);
    // The first start asks the sound server for the microphone (the grant is
    // remembered); the timed ones go straight to the stream.
    coordinator.start();
    // The first start may need the event loop to get its answer. Once the take is in flight it is
    // stopped, so that the timed rounds begin with the grant in place.
    waitFor([&] { return coordinator.isInFlight(); });
    coordinator.stop();

    std::vector<double> rounds;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        // No events are processed between the start and the check below, so the take has to be in
        // flight when the call returns. A start that still waited for an answer would end the run
        // here.
        coordinator.start();
        rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        if (!coordinator.isInFlight()) {
            state.SkipWithError("the take did not start");
            break;
        }
        state.PauseTiming();
        coordinator.stop(); // a short silent take ends quietly
        state.ResumeTiming();
    }
    // The baseline was taken before the untimed first start, so that start counts too. One read
    // during the prefetch and none later gives 1 - 1 = 0; any other difference fails the
    // benchmark.
    state.counters["secret_service_calls"] = keychain->loadCount() - loadsBefore;
    if (keychain->loadCount() != loadsBefore)
        state.SkipWithError("the start called the Secret Service");
    ph::bench::reportPercentiles(state, rounds, 20.0);
}
BENCHMARK(BM_StartToStreamOpen)->Arg(0)->Arg(1)->ArgNames({"cloud"})->Iterations(40)->Unit(benchmark::kMillisecond);
