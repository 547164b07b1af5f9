// The capture's processing chain (echo cancelling, levels, float chunks,
// pairing into stereo chunks and 16-bit conversion) fed one hour of
// synthetic 48 kHz audio per side, offline on one thread. The budget is
// 300 times real time; the counter "x_realtime" reports the figure.

#include "capture/CaptureProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 48'000;
constexpr double kHour = 3'600.0;

// Ten seconds of speech-like sound: noise shaped by a 4 Hz syllable
// envelope, with pauses between phrases. The hour repeats it.
std::vector<float> speechLike(unsigned seed, double phraseSeconds)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.15f);
    std::vector<float> samples(size_t(kRate) * 10);
    float lowPass = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        const bool speaking = std::fmod(t, phraseSeconds * 2) < phraseSeconds;
        const double envelope = speaking ? 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * t) : 0.0;
        lowPass += 0.3f * (noise(random) - lowPass);
        samples[i] = float(envelope) * lowPass;
    }
    return samples;
}

void runHour(benchmark::State &state, bool cancelEcho)
{
    const std::vector<float> far = speechLike(1, 2.5);
    std::vector<float> near = speechLike(2, 1.5);
    // The microphone also hears the speakers, 30 ms later and softer.
    for (size_t i = 1'440; i < near.size(); ++i)
        near[i] += 0.4f * far[i - 1'440];

    constexpr size_t micBlock = 5'760; // 120 ms, as the server delivers the microphone
    constexpr size_t systemBlock = 1'920; // 40 ms of the monitor
    const auto totalFrames = size_t(kHour * kRate);
    long long chunkBytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        ph::capture::CaptureProcessor processor(true, cancelEcho);
        processor.setOnAudioChunk([&](const QByteArray &chunk) { chunkBytes += chunk.size(); });
        double levelSum = 0;
        processor.setOnMicLevel([&](double level) { levelSum += level; });
        processor.setOnMicFloatChunk([&](const std::vector<float> &s, float) { benchmark::DoNotOptimize(s.data()); });
        processor.setOnSystemFloatChunk(
            [&](const std::vector<float> &s, float) { benchmark::DoNotOptimize(s.data()); });
        const auto started = std::chrono::steady_clock::now();
        for (size_t frame = 0; frame < totalFrames; frame += micBlock) {
            const size_t offset = frame % far.size();
            for (size_t part = 0; part < micBlock; part += systemBlock)
                processor.processSystem(far.data() + offset + part, systemBlock);
            processor.processMic(near.data() + offset, micBlock);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        benchmark::DoNotOptimize(levelSum);
    }
    state.counters["x_realtime"] = kHour / seconds;
    state.counters["chunks"] = double(chunkBytes) / ph::capture::CaptureProcessor::kChunkBytes;
}

void BM_CaptureChainOneHour(benchmark::State &state)
{
    runHour(state, true);
}

void BM_CaptureChainOneHourWithoutEchoCancelling(benchmark::State &state)
{
    runHour(state, false);
}

} // namespace

BENCHMARK(BM_CaptureChainOneHour)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_CaptureChainOneHourWithoutEchoCancelling)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
