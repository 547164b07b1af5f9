// The live-coach audio path: the encoder turning one hour of 48 kHz float
// audio per side into "audio" frames on one core (budget: at least 500 times
// real time), and the time from a captured chunk to its frame arriving at the
// development backend's socket over loopback (budget: p99 under 20 ms).

#include "core/AppConfig.h"
#include "devserver/DevServer.h"
#include "livecoach/LiveCoachAudioEncoder.h"
#include "livecoach/LiveCoachWebSocketService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <numbers>
#include <random>

using namespace ph::livecoach;

namespace {

// Ten seconds of speech-like audio: a few tones and noise, varying in level.
std::vector<float> sourceAudio(unsigned seed)
{
    // The seed changes only the noise; the tones are the same for every seed, and a given seed
    // repeats its samples from run to run.
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> samples(480'000);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / 48'000.0;
        // Swings between 0 and 1 three times a second: 1 at t = 1/12 s, 0 at t = 1/4 s.
        const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.0 * t);
        // The tones together stay within 0.3. The noise is added outside the envelope, so the
        // quiet moments are not pure silence.
        samples[i] = float(envelope
                           * (0.2 * std::sin(2 * std::numbers::pi * 220 * t)
                              + 0.1 * std::sin(2 * std::numbers::pi * 1'370 * t)))
            + noise(random);
    }
    return samples;
}

void BM_EncoderOneHourPerSide(benchmark::State &state)
{
    const std::vector<float> mic = sourceAudio(1);
    const std::vector<float> system = sourceAudio(2);
    constexpr size_t chunk = 5'760; // the capture's 120 ms
    constexpr double seconds = 3'600;
    // 3,600 * 48,000 / 5,760 = 30,000 appends for each side, with no remainder.
    const size_t appends = size_t(seconds * 48'000 / chunk);
    size_t frameBytes = 0;
    double elapsed = 0;
    for (auto _ : state) {
        LiveCoachAudioEncoder encoder(AudioProtocol::V2);
        encoder.onChunk = [&](const QString &tag, const QByteArray &pcm, float) {
            // The tags have to match those passed to append below; any tag but "rep" counts as
            // system audio.
            const auto source = tag == u"rep" ? AudioSource::Microphone : AudioSource::SystemAudio;
            // Wrapping the samples into a frame happens inside the timed loop, so it is part of
            // the measured speed. Summing the sizes keeps that work in use.
            frameBytes += LiveCoachWebSocketService::audioFrame(pcm, AudioProtocol::V2, source)->size();
        };
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < appends; ++i) {
            // Wraps the ten seconds round while leaving room for a whole chunk: the offset stays
            // below 474,240, so the read ends within 480,000 samples. Append 83 starts at 478,080
            // - 474,240 = 3,840, so later passes cut the audio at other places.
            const size_t offset = (i * chunk) % (mic.size() - chunk);
            encoder.append(mic.data() + offset, chunk, QStringLiteral("rep"));
            encoder.append(system.data() + offset, chunk, QStringLiteral("prospect"));
        }
        elapsed = double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(frameBytes);
    }
    // One hour of a call is one hour of each side.
    state.counters["x_realtime"] = seconds / elapsed;
    // Published beside the result for comparison and not enforced here; 500 times real time means
    // the hour done in 7.2 s.
    state.counters["budget_x"] = 500;
}

void BM_ChunkToFrameOnSocket(benchmark::State &state)
{
    ph::devserver::DevServer server;
    if (!server.listen()) {
        state.SkipWithError("the devserver cannot listen");
        return;
    }
    ph::AppConfig::setInfoDictionary({{"USE_LIVE_COACH_BACKEND", true},
                                      {"LIVE_COACH_BASE_URL", server.baseUrl().toString().toStdString()},
                                      {"DEVELOPMENT_BACKEND_URL", server.baseUrl().toString().toStdString()}});
    // Capture and arrival are both read from this one clock, so their difference is a true
    // latency.
    QElapsedTimer clock;
    clock.start();
    std::mutex mutex;
    std::deque<qint64> pending; // when the chunk of each frame on its way was captured
    std::vector<double> latencies;
    server.onWebSocket(QStringLiteral("/ws/coach/"), [&](QWebSocket *socket, const QUrl &) {
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [&](const QString &text) {
            // Other messages must not take an entry from the queue, or the frames after them would
            // be paired with the wrong capture time.
            if (!text.contains(u"\"audio\""))
                return;
            std::lock_guard lock(mutex);
            if (pending.empty())
                return;
            // Frames are paired with captures by order alone, which works because a WebSocket
            // delivers messages in the order sent.
            latencies.push_back(double(clock.nsecsElapsed() - pending.front()) / 1e6);
            pending.pop_front();
        });
    });

    LiveCoachWebSocketService service(nullptr, true);
    if (!service.connect(QStringLiteral("1"), QStringLiteral("token"))) {
        state.SkipWithError("no socket URL");
        return;
    }
    QElapsedTimer wait;
    wait.start();
    // The server lives in this process and needs the event loop too, so the wait has to process
    // events instead of sleeping. It gives up after 5 s without an error; a run where nothing got
    // through is reported by the check for empty latencies.
    while (!service.isReady() && wait.elapsed() < 5'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    LiveCoachAudioEncoder encoder(AudioProtocol::V2);
    qint64 capturedAt = 0;
    encoder.onChunk = [&](const QString &, const QByteArray &pcm, float) {
        {
            // The time is queued before the frame is submitted, so an arrival finds its entry. The
            // lock ends before submit, since the receiving handler takes the same mutex.
            std::lock_guard lock(mutex);
            pending.push_back(capturedAt);
        }
        // The builder holds its own pcm, so it stays valid if it is called after this callback has
        // returned.
        service.sendGate().submit(
            [pcm] { return LiveCoachWebSocketService::audioFrame(pcm, AudioProtocol::V2, AudioSource::Microphone); });
    };
    const std::vector<float> audio = sourceAudio(3);
    constexpr size_t chunk = 4'800; // 100 ms: one frame per capture chunk
    size_t offset = 0;
    for (auto _ : state) {
        // Taken before append, so the latency includes the encoding; onChunk reads it from there.
        capturedAt = clock.nsecsElapsed();
        encoder.append(audio.data() + offset, chunk, QStringLiteral("rep"));
        // 475,200 is exactly 99 chunks, so the audio repeats after 99 rounds and no read passes
        // its end.
        offset = (offset + chunk) % (audio.size() - chunk);
        // Deliver everything on its way, as the main loop does between chunks.
        QElapsedTimer settle;
        settle.start();
        for (;;) {
            // Events are processed before the lock is taken, because the handler locks the same
            // mutex and would otherwise block this thread for good. The limit of 1 s keeps a lost
            // frame from hanging the run.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::lock_guard lock(mutex);
            if (pending.empty() || settle.elapsed() > 1'000)
                break;
        }
    }
    // The percentile below needs at least one value, as size() - 1 would wrap round on an empty
    // list.
    if (latencies.empty()) {
        state.SkipWithError("no frame arrived");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        // Picks by rank from the sorted list: with 500 values p99 is index 495. The min keeps a p
        // of 1 within the list.
        return latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["frames"] = double(latencies.size());
    state.counters["budget_p99_ms"] = 20;
}

} // namespace

BENCHMARK(BM_EncoderOneHourPerSide)->Unit(benchmark::kSecond)->Iterations(1);
// A fixed count gives the p99 enough samples and spares the repeated trial runs the library would
// use to choose one.
BENCHMARK(BM_ChunkToFrameOnSocket)->Unit(benchmark::kMillisecond)->Iterations(500);
