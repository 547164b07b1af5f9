// The recording engine's own work, the recognizer left out: the intake of
// one hour of 48 kHz audio per side (resampling, capture stamps, speech gate,
// meters, windows and the analysis file), at least 300x real time on one
// core; and stop until the recording is handed over (its last windows not
// waited for), p99 under 50 ms. Over budget is reported as an error.

#include "../tests/support/RecordingRig.h"
#include "recorder/OrvoSpeechRules.h"
#include "speech/STTResampler.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace ph;
using namespace ph::recorder;
using Speaker = TranscriptLine::Speaker;

namespace {

// Answers every window at once with nothing: the recognizer is not measured.
class SilentRecognizer : public speech::SpeechRecognizer
{
public:
    QFuture<speech::TranscriptionResult> transcribe(std::vector<float>, const QString &,
                                                    const std::optional<QString> &) override
    {
        return QtFuture::makeReadyFuture(speech::TranscriptionResult(QList<speech::TranscriptSegment>()));
    }
};

// The coordinator on the in-memory sound server with the silent recognizer.
struct Engine : test::RecordingRig
{
    static Options options()
    {
        Options options;
        auto recognizer = std::make_shared<SilentRecognizer>();
        options.loader = [recognizer](const QString &) {
            return QtFuture::makeReadyFuture(
                speech::RecognizerLoadResult(std::static_pointer_cast<speech::SpeechRecognizer>(recognizer)));
        };
        return options;
    }

    Engine()
        : RecordingRig(options())
    { }

    bool start(bool awaitSpeech) { return startAndWait(awaitSpeech, 30'000); }
};

// Speech-like 48 kHz audio: 220 Hz bursts of 1.7 s with 0.3 s pauses.
std::vector<float> talk(size_t count, double pitch)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const bool voiced = (i % 96'000) < 81'600;
        samples[i] = voiced ? 0.1f * float(std::sin(2.0 * M_PI * pitch * double(i) / 48'000.0)) : 0.0005f;
    }
    return samples;
}

void BM_IntakeOneHourPerSide(benchmark::State &state)
{
    constexpr qint64 kSeconds = 3'600;
    constexpr size_t kMicChunk = 5'760; // 120 ms, as the capture service delivers
    constexpr size_t kTapChunk = 960; // 20 ms
    // One period of each side's signal, reused (the content repeats every 2 s).
    const std::vector<float> mic = talk(96'000 * 3, 220.0);
    const std::vector<float> them = talk(96'000 * 3, 180.0);
    double seconds = 0;
    for (auto _ : state) {
        Engine engine;
        if (!engine.start(true)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        speech::STTResampler micResampler(16'000);
        speech::STTResampler tapResampler(16'000);
        CaptureStamper micStamps(16'000);
        CaptureStamper tapStamps(16'000);
        const CaptureTime origin = std::chrono::steady_clock::now();
        const auto begin = std::chrono::steady_clock::now();
        qint64 micDone = 0;
        qint64 tapDone = 0;
        const qint64 total = kSeconds * 48'000;
        while (micDone < total || tapDone < total) {
            // The microphone's chunk, then the far end's chunks up to the same time.
            if (micDone < total) {
                const size_t offset = size_t(micDone % qint64(96'000 * 2));
                auto out = micResampler.convert(mic.data() + offset, kMicChunk);
                micDone += qint64(kMicChunk);
                if (out && !out->empty()) {
                    const CaptureTime at = micStamps.stamp(
                        out->size(), origin + std::chrono::microseconds(micDone * 1'000'000 / 48'000));
                    engine.coordinator->ingest(Speaker::Me, std::move(*out), at);
                }
            }
            while (tapDone < micDone && tapDone < total) {
                const size_t offset = size_t(tapDone % qint64(96'000 * 2));
                auto out = tapResampler.convert(them.data() + offset, kTapChunk);
                tapDone += qint64(kTapChunk);
                if (out && !out->empty()) {
                    const CaptureTime at = tapStamps.stamp(
                        out->size(), origin + std::chrono::microseconds(tapDone * 1'000'000 / 48'000));
                    engine.coordinator->ingest(Speaker::Them, std::move(*out), at);
                }
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        engine.coordinator->stop();
        QCoreApplication::processEvents();
    }
    const double factor = double(kSeconds) / seconds;
    state.counters["realtime_x"] = factor;
    state.counters["budget_x"] = 300;
    if (factor < 300)
        state.SkipWithError(("under budget: " + std::to_string(factor) + "x real time").c_str());
}

void BM_StopToHandover(benchmark::State &state)
{
    Engine engine;
    std::vector<double> times;
    const std::vector<float> mic = talk(48'000 * 30, 220.0);
    const std::vector<float> them = talk(48'000 * 30, 180.0);
    for (auto _ : state) {
        state.PauseTiming();
        if (!engine.start(false)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        // 30 s per side in, both windows part-filled.
        speech::STTResampler micResampler(16'000);
        speech::STTResampler tapResampler(16'000);
        const CaptureTime origin = std::chrono::steady_clock::now();
        for (size_t offset = 0; offset + 5'760 <= mic.size(); offset += 5'760) {
            const CaptureTime at = origin + std::chrono::microseconds(qint64(offset) * 1'000'000 / 48'000);
            if (auto out = micResampler.convert(mic.data() + offset, 5'760))
                engine.coordinator->ingest(Speaker::Me, std::move(*out), at);
            if (auto out = tapResampler.convert(them.data() + offset, 5'760))
                engine.coordinator->ingest(Speaker::Them, std::move(*out), at);
        }
        bool handedOver = false;
        auto connection = QObject::connect(engine.coordinator.get(), &OrvoTranscriptionCoordinator::recordingFinished,
                                           [&](const std::shared_ptr<OrvoRecording> &) { handedOver = true; });
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        engine.coordinator->stop();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        QObject::disconnect(connection);
        if (!handedOver) {
            state.SkipWithError("no handover");
            return;
        }
        times.push_back(ms);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    const double p99 = times.empty() ? 0.0 : times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
    state.counters["p99_ms"] = p99;
    state.counters["budget_ms"] = 50;
    if (p99 > 50)
        state.SkipWithError(("over budget: p99 " + std::to_string(p99) + " ms").c_str());
}

} // namespace

BENCHMARK(BM_IntakeOneHourPerSide)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_StopToHandover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
