// The diarizer's budget: a 30-minute meeting of three espeak-ng voices
// (tests/speech/VoiceMixes.h), read from its 16 kHz WAV and diarized on one
// core, at a real-time factor of at most 0.05 (90 s) with a diarization
// error rate (250 ms collar) under 15 %. Both are counters: "rtf",
// "error_rate", and "speakers" found; "peak_mb" is how far the process's
// peak resident memory rose over its size before the runs.

#include "speech/AudioFiles.h"
#include "speech/Diarizer.h"
#include "tests/speech/VoiceMixes.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <set>

using namespace ph;

namespace {

using MixTurnCopy = test::MixTurn;

struct Meeting
{
    QTemporaryDir dir;
    QString wav;
    std::vector<MixTurnCopy> turns;
    std::int64_t durationMs = 0;
    bool ready = false;

    static Meeting &halfHour()
    {
        static Meeting meeting = [] {
            Meeting m;
            const test::VoiceBank bank = test::makeVoiceBank(m.dir.path(), 3, 10);
            if (bank.empty())
                return m;
            const test::VoiceMix mix = test::mixVoices(bank, 3, std::int64_t(30) * 60'000, 2026);
            m.turns = mix.turns;
            m.durationMs = mix.durationMs();
            m.wav = m.dir.filePath(QStringLiteral("meeting.wav"));
            auto writer = speech::AudioFileWriter::create(m.wav, speech::AudioFileWriter::Format::Wav16, 16'000);
            m.ready = writer && writer->write(mix.samples.data(), mix.samples.size());
            return m;
        }();
        return meeting;
    }
};

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Starts the peak resident size afresh from the current size.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Runs the calling thread on the first core it may use, alone.
void pinToOneCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            return;
        }
    }
}

void BM_DiarizeHalfHourThreeVoices(benchmark::State &state)
{
    Meeting &meeting = Meeting::halfHour();
    if (!meeting.ready) {
        state.SkipWithError("espeak-ng could not make the meeting");
        return;
    }
    pinToOneCore();
    const double audioSeconds = double(meeting.durationMs) / 1000.0;
    resetPeakResident();
    const long residentBefore = statusKb("VmRSS");
    double seconds = 0;
    speech::Diarization result;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        result = speech::Diarizer().diarizeFile(meeting.wav);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        benchmark::DoNotOptimize(result);
    }
    const long peakGrowthKb = statusKb("VmHWM") - residentBefore;
    std::vector<test::TimedLabel> hypothesis;
    std::set<QString> speakers;
    for (const speech::DiarizedTurn &turn : result.turns) {
        hypothesis.push_back({turn.speakerId, turn.startMs, turn.endMs});
        speakers.insert(turn.speakerId);
    }
    state.counters["rtf"] = seconds / (audioSeconds * double(state.iterations()));
    std::vector<test::TimedLabel> reference;
    for (const test::MixTurn &turn : meeting.turns)
        reference.push_back({turn.speaker, turn.startMs, turn.endMs});
    state.counters["error_rate"] = test::diarizationErrorRate(reference, hypothesis);
    state.counters["peak_mb"] = double(peakGrowthKb) / 1024.0;
    state.counters["speakers"] = double(speakers.size());
    state.counters["audio_s"] = audioSeconds;
}

} // namespace

BENCHMARK(BM_DiarizeHalfHourThreeVoices)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
