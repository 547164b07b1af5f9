// The diarizer's budget: a 30-minute meeting of three espeak-ng voices
// (tests/speech/VoiceMixes.h), read from its 16 kHz WAV and diarized on one
// core, at a real-time factor of at most 0.05 (90 s) with a diarization
// error rate (250 ms collar) under 15 %. Both are counters: "rtf",
// "error_rate", and "speakers" found; "peak_mb" is how far the process's
// peak resident memory rose over its size before the runs.
//
// Then conversations of voices that sound alike, four minutes each (one
// voice alone also for one minute; turns of one to five sentences, a
// quarter of them overlapping the one before, white noise 20 dB under the
// speech), scored by NIST's md-eval (Debian's
// sctk) with a 250 ms collar, overlapped speech included: "md_eval_der" in
// percent, beside our own scorer's "error_rate", the "speakers" found of
// "voices" and the "rtf".

#include "speech/AudioFiles.h"
#include "speech/Diarizer.h"
#include "tests/speech/VoiceMixes.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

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

// Diarizes the file once per iteration: the last result, with the time spent added to `seconds`.
speech::Diarization diarizeTimed(benchmark::State &state, const QString &wav, double &seconds)
{
    speech::Diarization result;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        result = speech::Diarizer().diarizeFile(wav);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        benchmark::DoNotOptimize(result);
    }
    return result;
}

// A conversation of the given voices, written as a WAV with its turns.
struct Conversation
{
    QTemporaryDir dir;
    QString wav;
    std::vector<test::MixTurn> turns;
    std::int64_t durationMs = 0;
    bool ready = false;

    Conversation(const QStringList &voices, unsigned seed, std::int64_t minimumMs)
    {
        const test::VoiceBank bank = test::makeVoiceBank(dir.path(), voices, 10);
        if (bank.empty())
            return;
        test::VoiceMix mix
            = test::mixVoices(bank, int(voices.size()), minimumMs, seed, test::MixStyle {1, 5, 25, 1'000});
        test::addNoise(mix, 20.0, seed);
        turns = mix.turns;
        durationMs = mix.durationMs();
        wav = dir.filePath(QStringLiteral("conversation.wav"));
        auto writer = speech::AudioFileWriter::create(wav, speech::AudioFileWriter::Format::Wav16, 16'000);
        ready = writer && writer->write(mix.samples.data(), mix.samples.size());
    }
};

// Turns as an RTTM file ("SPEAKER <file> 1 <start> <duration> <NA> <NA> <speaker> <NA> <NA>").
bool writeRttm(const QString &path, const std::vector<test::TimedLabel> &turns)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    for (const test::TimedLabel &turn : turns) {
        out << "SPEAKER conversation 1 " << QString::number(double(turn.startMs) / 1000.0, 'f', 3) << ' '
            << QString::number(double(turn.endMs - turn.startMs) / 1000.0, 'f', 3) << " <NA> <NA> " << turn.speaker
            << " <NA> <NA>\n";
    }
    out.flush();
    return file.error() == QFile::NoError;
}

// md-eval's overall diarization error in percent, collar 250 ms; negative when it could not score.
double mdEvalErrorPercent(const QString &directory, const std::vector<test::TimedLabel> &reference,
                          const std::vector<test::TimedLabel> &hypothesis)
{
    const QString mdEval
        = QStandardPaths::findExecutable(QStringLiteral("md-eval.pl"), {QStringLiteral("/usr/lib/sctk/bin")});
    const QString ref = QDir(directory).filePath(QStringLiteral("reference.rttm"));
    const QString sys = QDir(directory).filePath(QStringLiteral("system.rttm"));
    if (mdEval.isEmpty() || !writeRttm(ref, reference) || !writeRttm(sys, hypothesis))
        return -1;
    QProcess process;
    process.start(mdEval,
                  {QStringLiteral("-c"), QStringLiteral("0.25"), QStringLiteral("-r"), ref, QStringLiteral("-s"), sys});
    if (!process.waitForFinished(120'000) || process.exitCode() != 0)
        return -1;
    static const QRegularExpression overall(QStringLiteral("OVERALL SPEAKER DIARIZATION ERROR = ([0-9.]+) percent"));
    const QRegularExpressionMatch match = overall.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

std::vector<test::TimedLabel> labelsOf(const speech::Diarization &result)
{
    std::vector<test::TimedLabel> out;
    for (const speech::DiarizedTurn &turn : result.turns)
        out.push_back({turn.speakerId, turn.startMs, turn.endMs});
    return out;
}

std::vector<test::TimedLabel> labelsOf(const std::vector<test::MixTurn> &turns)
{
    std::vector<test::TimedLabel> out;
    for (const test::MixTurn &turn : turns)
        out.push_back({turn.speaker, turn.startMs, turn.endMs});
    return out;
}

void BM_DiarizeConversation(benchmark::State &state, const QStringList &voices, unsigned seed,
                            std::int64_t minimumMs = 240'000)
{
    const Conversation conversation(voices, seed, minimumMs);
    if (!conversation.ready) {
        state.SkipWithError("espeak-ng could not make the conversation");
        return;
    }
    pinToOneCore();
    double seconds = 0;
    const speech::Diarization result = diarizeTimed(state, conversation.wav, seconds);
    const std::vector<test::TimedLabel> hypothesis = labelsOf(result);
    const std::vector<test::TimedLabel> reference = labelsOf(conversation.turns);
    const double mdEval = mdEvalErrorPercent(conversation.dir.path(), reference, hypothesis);
    if (mdEval < 0) {
        state.SkipWithError("md-eval (Debian's sctk) could not score the conversation");
        return;
    }
    std::set<QString> speakers;
    for (const test::TimedLabel &turn : hypothesis)
        speakers.insert(turn.speaker);
    state.counters["md_eval_der"] = mdEval;
    state.counters["error_rate"] = test::diarizationErrorRate(reference, hypothesis);
    state.counters["speakers"] = double(speakers.size());
    state.counters["voices"] = double(voices.size());
    state.counters["rtf"] = seconds / (double(conversation.durationMs) / 1000.0 * double(state.iterations()));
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
    const speech::Diarization result = diarizeTimed(state, meeting.wav, seconds);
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

#define PH_CONVERSATION(name, seed, ...)                                                                               \
    BENCHMARK_CAPTURE(BM_DiarizeConversation, name, QStringList {__VA_ARGS__}, seed)                                   \
        ->Iterations(1)                                                                                                \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()
PH_CONVERSATION(close_male_m6_en, 41u, "en+m6", "en");
PH_CONVERSATION(close_male_m3_m6, 42u, "en+m3", "en+m6");
PH_CONVERSATION(close_male_m1_m4, 43u, "en+m1", "en+m4");
PH_CONVERSATION(close_female_f2_f5, 44u, "en+f2", "en+f5");
PH_CONVERSATION(close_female_f1_f2, 45u, "en+f1", "en+f2");
PH_CONVERSATION(female_f1_f3, 52u, "en+f1", "en+f3");
PH_CONVERSATION(close_male_m2_en, 53u, "en+m2", "en");
PH_CONVERSATION(close_female_f3_f4, 54u, "en+f3", "en+f4");
PH_CONVERSATION(three_m3_m6_f2, 46u, "en+m3", "en+m6", "en+f2");
PH_CONVERSATION(three_close_m3_m6_en, 47u, "en+m3", "en+m6", "en");
PH_CONVERSATION(three_close_m1_m4_m7, 50u, "en+m1", "en+m4", "en+m7");
PH_CONVERSATION(one_male_m6, 48u, "en+m6");
PH_CONVERSATION(one_female_f5, 49u, "en+f5");
PH_CONVERSATION(one_rough_male_m1, 51u, "en+m1");
BENCHMARK_CAPTURE(BM_DiarizeConversation, one_female_f4_one_minute, QStringList {"en+f4"}, 106u, 60'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
