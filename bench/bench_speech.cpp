// The speech layer's budgets:
// - transcription with LocalSTT against whisper-cli built from the same
//   sources, on the same model, the same 60 s espeak-ng recording, the same
//   cores, thread count and decoding (greedy, no temperature fallback,
//   timestamps on), the two taking turns, each run loading the model:
//   - as the machine is (quiet, for the figure that counts), against
//     whisper-cli as it comes (its OpenMP runtime's default wait): LocalSTT
//     no slower (ratio at most 1.0);
//   - beside six busy loops on the same cores, against whisper-cli with the
//     runtime's passive wait (what LocalSTT did before it governed its
//     waiting; whisper-cli's default wait does not finish within minutes
//     there): LocalSTT no slower (ratio at most 1.0);
//   each pair's figures come with the 1-minute load average as they ran;
// - the real-time factor of 5 s windows at the recorder's thread count
//   (budget 0.15) on the generated model, or on the model named by the
//   environment variable WHISPER_MODEL (`make bench WHISPER_MODEL=path`);
// - resampling one hour of 48 kHz audio to 16 kHz on one core (500x);
// - writing one hour of 16 kHz audio as a 16-bit WAV plus AAC (200x);
// - reading a one-hour 16 kHz WAV back;
// - the set-up's fetch of the small model (tools/fetch-speech-model) against
//   a closed loopback port: one line and done (budget 2 s).
//
// Runs pinned to chosen cores (`taskset -c 2-7 bench_speech`) keep both
// programs and the busy loops there.

#include "speech/AudioFiles.h"
#include "speech/LocalSTT.h"
#include "speech/OrvoAudioRecorder.h"
#include "speech/STTResampler.h"

#include "BenchTiming.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include <stdlib.h>

using namespace ph::speech;

namespace {

constexpr double kHour = 3'600.0;

QString modelPath()
{
    const QString chosen = qEnvironmentVariable("WHISPER_MODEL");
    return chosen.isEmpty() ? QStringLiteral(PH_WHISPER_TEST_MODEL) : chosen;
}

int threads()
{
    return LocalSTT::threadCount(QThread::idealThreadCount());
}

void noFallback(whisper_full_params &params)
{
    params.temperature_inc = 0.0f;
}

// About a minute of espeak-ng speech at 16 kHz, as samples and as a 16-bit
// WAV that whisper-cli reads (the same samples).
struct Speech
{
    QTemporaryDir dir;
    QString wav;
    std::vector<float> samples;

    static Speech &minute()
    {
        static Speech speech;
        if (speech.samples.empty())
            speech.build();
        return speech;
    }

private:
    void build()
    {
        const QString raw = dir.filePath(QStringLiteral("raw.wav"));
        QString text;
        for (int i = 0; i < 9; ++i)
            text += QStringLiteral("Thanks for joining the call today. We reviewed the proposal, the pricing "
                                   "for next quarter and the rollout plan with your team. ");
        QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, text});
        auto decoded = readAudioFile(raw, 16'000);
        std::vector<float> made = decoded ? decoded->samples : std::vector<float>();
        made.resize(60 * 16'000, 0.0f);
        wav = dir.filePath(QStringLiteral("minute.wav"));
        AudioFileWriter::create(wav, AudioFileWriter::Format::Wav16, 16'000)->write(made.data(), made.size());
        samples = readAudioFile(wav, 16'000)->samples;
    }
};

// Like a whisper-cli run, a LocalSTT run loads the model and transcribes,
// with the thread count it chooses itself. -1 on failure.
double transcribeWithLocalSTT(const Speech &speech, int *threadsUsed)
{
    const auto began = std::chrono::steady_clock::now();
    auto loaded = LocalSTT::load(modelPath());
    if (!loaded)
        return -1;
    (*loaded)->setParameterHook([threadsUsed](whisper_full_params &params) {
        noFallback(params);
        *threadsUsed = params.n_threads;
    });
    auto future = (*loaded)->transcribe(speech.samples, QStringLiteral("en"), std::nullopt);
    future.waitForFinished();
    benchmark::DoNotOptimize(future.result());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

enum class CliWait { AsItComes, Passive };

double transcribeWithWhisperCli(const Speech &speech, CliWait wait)
{
    // Timestamps stay on (no -nt): without them whisper decodes other
    // tokens and steps through the audio in whole 30 s windows, which is
    // not the work LocalSTT does. Its printed lines go nowhere.
    const auto began = std::chrono::steady_clock::now();
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("OMP_WAIT_POLICY"));
    environment.remove(QStringLiteral("GOMP_SPINCOUNT"));
    if (wait == CliWait::Passive)
        environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("passive"));
    cli.setProcessEnvironment(environment);
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.setStandardErrorFile(QProcess::nullDevice());
    cli.start(QStringLiteral(PH_WHISPER_CLI),
              {QStringLiteral("-m"), modelPath(), QStringLiteral("-f"), speech.wav, QStringLiteral("-l"),
               QStringLiteral("en"), QStringLiteral("-t"), QString::number(threads()), QStringLiteral("-bs"),
               QStringLiteral("1"), QStringLiteral("-nf"), QStringLiteral("-np")});
    cli.waitForFinished(-1);
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double loadAverage()
{
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

// Busy loops in processes of their own (so they are nobody's decoding), on
// this process's cores; they stop with the object.
class BusyLoops
{
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto loop = std::make_unique<QProcess>();
            loop->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            loop->waitForStarted();
            m_loops.push_back(std::move(loop));
        }
    }
    ~BusyLoops()
    {
        for (auto &loop : m_loops) {
            loop->kill();
            loop->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};

// LocalSTT and whisper-cli take turns (the first of each pair alternates),
// so a change of the machine's load falls on both sides alike; each
// iteration is one pair, timed by the LocalSTT run.
void transcribePairs(benchmark::State &state, CliWait wait, int busyLoops)
{
    Speech &speech = Speech::minute();
    const BusyLoops loops(busyLoops);
    std::vector<double> ours;
    std::vector<double> theirs;
    double loads = 0;
    double threadsUsed = 0;
    for (auto _ : state) {
        const bool cliFirst = ours.size() % 2 == 1;
        loads += loadAverage();
        double cli = cliFirst ? transcribeWithWhisperCli(speech, wait) : 0;
        int used = 0;
        const double local = transcribeWithLocalSTT(speech, &used);
        if (!cliFirst)
            cli = transcribeWithWhisperCli(speech, wait);
        if (local < 0 || cli < 0) {
            state.SkipWithError(local < 0 ? "the model did not load" : "whisper-cli failed");
            return;
        }
        ours.push_back(local);
        theirs.push_back(cli);
        threadsUsed += used;
        state.SetIterationTime(local);
    }
    const double runs = double(ours.size());
    state.counters["localstt_median_s"] = median(ours);
    state.counters["whispercli_median_s"] = median(theirs);
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["load_1min"] = loads / runs;
    state.counters["cli_threads"] = threads();
    state.counters["localstt_threads"] = threadsUsed / runs;
}

void BM_TranscribeMinute_AgainstWhisperCliDefaultWait(benchmark::State &state)
{
    transcribePairs(state, CliWait::AsItComes, 0);
}

void BM_TranscribeMinute_SixBusyLoops_AgainstWhisperCliPassiveWait(benchmark::State &state)
{
    transcribePairs(state, CliWait::Passive, 6);
}

// One 5 s window at a time, as the recorder cuts them.
void BM_RealTimeFactor5sWindows(benchmark::State &state)
{
    Speech &speech = Speech::minute();
    auto loaded = LocalSTT::load(modelPath());
    if (!loaded) {
        state.SkipWithError("the model did not load");
        return;
    }
    int threadsUsed = 0;
    (*loaded)->setParameterHook([&threadsUsed](whisper_full_params &params) {
        noFallback(params);
        threadsUsed = params.n_threads;
    });
    constexpr size_t kWindow = 5 * 16'000;
    size_t at = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::vector<float> window(speech.samples.begin() + qsizetype(at),
                                        speech.samples.begin() + qsizetype(at + kWindow));
        at = (at + kWindow) % (speech.samples.size() - kWindow + 1);
        const auto began = std::chrono::steady_clock::now();
        auto future = (*loaded)->transcribe(window, QStringLiteral("en"), std::nullopt);
        future.waitForFinished();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    state.counters["rtf"] = seconds / (5.0 * double(state.iterations()));
    state.counters["threads"] = threadsUsed;
    state.counters["load_1min"] = loadAverage();
}

std::vector<float> noise(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 0.1f);
    std::vector<float> samples(count);
    for (float &x : samples)
        x = normal(random);
    return samples;
}

void BM_ResampleHour48kTo16k(benchmark::State &state)
{
    const std::vector<float> chunk = noise(4'800, 1); // 100 ms
    const auto chunks = size_t(kHour * 10);
    for (auto _ : state) {
        STTResampler resampler(16'000);
        size_t made = 0;
        for (size_t i = 0; i < chunks; ++i)
            made += resampler.convert(chunk)->size();
        benchmark::DoNotOptimize(made);
    }
    state.counters["x_realtime"] = benchmark::Counter(kHour * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WriteHourWavAndAac(benchmark::State &state)
{
    const std::vector<float> chunk = noise(1'600, 2); // 100 ms at 16 kHz
    const auto chunks = size_t(kHour * 10);
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto wav = OrvoAudioRecorder::create(dir.filePath(QStringLiteral("hour.wav")), start, true);
        auto aac = OrvoAudioRecorder::create(dir.filePath(QStringLiteral("hour.m4a")), start, false);
        for (size_t i = 0; i < chunks; ++i) {
            const auto at = start + std::chrono::milliseconds(100 * i);
            const auto side = i % 2 ? OrvoAudioRecorder::Side::Them : OrvoAudioRecorder::Side::Me;
            wav->append(side, chunk, at);
            aac->append(side, chunk, at);
        }
        wav->finish();
        aac->finish();
    }
    state.counters["x_realtime"] = benchmark::Counter(kHour * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Reading back a one-hour recording's 16 kHz analysis file (what the
// diarizer reads after a call).
void BM_ReadHourWav(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hour.wav"));
    {
        const std::vector<float> chunk = noise(16'000, 3); // 1 s
        auto writer = AudioFileWriter::create(path, AudioFileWriter::Format::Wav16, 16'000);
        for (int second = 0; second < int(kHour); ++second)
            writer->write(chunk.data(), chunk.size());
    }
    size_t samples = 0;
    for (auto _ : state) {
        auto read = readAudioFile(path, 16'000);
        if (!read) {
            state.SkipWithError("the file did not read");
            return;
        }
        samples = read->samples.size();
    }
    state.counters["samples"] = double(samples);
    state.counters["x_realtime"] = benchmark::Counter(kHour * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The set-up step when the model host refuses the connection: the script's
// start, its one line and its end (it waits out no deadline).
void BM_FetchSpeechModelUnreachableHost(benchmark::State &state)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("PH_SMALL_MODEL_URL"), QStringLiteral("http://127.0.0.1:9/models/ggml-tiny.en.bin"));
    const auto fetch = [&] {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PH_FETCH_SPEECH_MODEL), {});
        return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0 && process.readAllStandardOutput().count('\n') == 1;
    };
    if (!fetch()) {
        state.SkipWithError("the fetch did not end with one line and status 0");
        return;
    }
    ph::bench::timedAgainstBudget(state, fetch, 2'000);
}

} // namespace

BENCHMARK(BM_TranscribeMinute_AgainstWhisperCliDefaultWait)->Iterations(6)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(BM_TranscribeMinute_SixBusyLoops_AgainstWhisperCliPassiveWait)
    ->Iterations(4)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();
BENCHMARK(BM_RealTimeFactor5sWindows)->Iterations(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleHour48kTo16k)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WriteHourWavAndAac)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ReadHourWav)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FetchSpeechModelUnreachableHost)->Iterations(5)->Unit(benchmark::kMillisecond);
