#pragma once

// Meetings of synthetic voices for the diarizer's tests and benchmark:
// espeak-ng voices saying sentences, joined into one 16 kHz track with
// known turns, and the diarization error rate of turns against them.

#include "speech/AudioFiles.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace ph::test {

inline const QStringList &mixVoiceNames()
{
    static const QStringList names {QStringLiteral("en+m3"), QStringLiteral("en+f2"), QStringLiteral("en+m7")};
    return names;
}

inline const QStringList &mixSentences()
{
    static const QStringList sentences {
        QStringLiteral("Thanks for making the time today, I know the quarter is busy for your team."),
        QStringLiteral("We looked at the renewal numbers and the pricing seems a little high to us."),
        QStringLiteral("Could you walk me through how the rollout worked for your other customers?"),
        QStringLiteral("Our security review usually takes about three weeks from the first call."),
        QStringLiteral("The integration with the billing system was the hardest part last year."),
        QStringLiteral("Let me share my screen and show you the dashboard we built for the pilot."),
        QStringLiteral("If we sign before the end of the month, can you hold the discount?"),
        QStringLiteral("I will send the contract over this afternoon and copy our legal team."),
        QStringLiteral("Who else needs to be in the room when we make the final decision?"),
        QStringLiteral("The pilot went well, but the reporting was slower than we hoped."),
    };
    return sentences;
}

// Each voice's sentences as trimmed 16 kHz samples, spoken by espeak-ng at a
// few speeds. Empty when espeak-ng failed.
using VoiceBank = std::vector<std::vector<std::vector<float>>>;

inline std::vector<float> trimmedQuiet(const std::vector<float> &samples)
{
    constexpr size_t kBlock = 160; // 10 ms
    auto loud = [&](size_t block) {
        double sum = 0;
        const size_t end = std::min(samples.size(), (block + 1) * kBlock);
        for (size_t i = block * kBlock; i < end; ++i)
            sum += double(samples[i]) * samples[i];
        return sum / double(kBlock) > 1e-5; // about -50 dBFS
    };
    const size_t blocks = samples.size() / kBlock;
    size_t first = 0;
    while (first < blocks && !loud(first))
        ++first;
    size_t last = blocks;
    while (last > first && !loud(last - 1))
        --last;
    return std::vector<float>(samples.begin() + std::ptrdiff_t(first * kBlock),
                              samples.begin() + std::ptrdiff_t(std::min(samples.size(), last * kBlock)));
}

// The bank of the given espeak-ng voices ("en+m3", ...), in that order.
inline VoiceBank makeVoiceBank(const QString &directory, const QStringList &names, int sentences)
{
    const int voices = int(names.size());
    struct Job
    {
        int voice;
        std::unique_ptr<QProcess> process;
        QString path;
    };
    std::vector<Job> jobs;
    QDir().mkpath(directory);
    for (int v = 0; v < voices; ++v) {
        for (int s = 0; s < sentences; ++s) {
            const QString path
                = QDir(directory).filePath(QStringLiteral("%1-%2.wav")
                                               .arg(QString(names.at(v)).replace(QLatin1Char('+'), QLatin1Char('_')))
                                               .arg(s));
            auto process = std::make_unique<QProcess>();
            const int speed = 150 + 12 * ((s + v) % 4);
            process->start(QStringLiteral("espeak-ng"),
                           {QStringLiteral("-v"), names.at(v), QStringLiteral("-s"), QString::number(speed),
                            QStringLiteral("-w"), path, mixSentences().at(s % mixSentences().size())});
            jobs.push_back({v, std::move(process), path});
        }
    }
    bool spoken = true;
    for (Job &job : jobs) {
        if (!job.process->waitForFinished(120'000) || job.process->exitCode() != 0) {
            job.process->kill();
            job.process->waitForFinished(5'000);
            spoken = false;
        }
    }
    if (!spoken)
        return {};
    VoiceBank bank(static_cast<size_t>(voices));
    for (Job &job : jobs) {
        auto decoded = speech::readAudioFile(job.path, 16'000);
        if (!decoded || decoded->samples.empty())
            return {};
        bank[size_t(job.voice)].push_back(trimmedQuiet(decoded->samples));
    }
    return bank;
}

// The bank of the first `voices` of mixVoiceNames().
inline VoiceBank makeVoiceBank(const QString &directory, int voices, int sentences)
{
    return makeVoiceBank(directory, mixVoiceNames().mid(0, voices), sentences);
}

struct MixTurn
{
    QString speaker; // "voice0", "voice1", ...
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
};

struct VoiceMix
{
    std::vector<float> samples; // 16 kHz
    std::vector<MixTurn> turns;
    int voices = 0;
    std::int64_t durationMs() const { return std::int64_t(samples.size() / 16); }
};

// How the voices of a mix take turns.
struct MixStyle
{
    // Sentences per turn (150 ms apart), drawn evenly from this range.
    int minSentences = 1;
    int maxSentences = 2;
    // The share of turns (in percent) that start before the previous one
    // ends, by up to `maxOverlapMs` (never more than half of it).
    int overlapPercent = 0;
    int maxOverlapMs = 0;
};

// The voices of the bank take turns, in a seeded order, until the mix lasts
// `minimumMs`: each turn a few sentences, turns 250 to 700 ms apart unless
// they overlap, a voice never following itself. Every voice speaks early.
inline VoiceMix mixVoices(const VoiceBank &bank, int voices, std::int64_t minimumMs, unsigned seed,
                          const MixStyle &style = {})
{
    VoiceMix mix;
    mix.voices = voices;
    std::mt19937 random(seed);
    size_t cursor = 0; // where the next sound goes, in samples
    auto place = [&](const std::vector<float> &sound, float gain) {
        if (mix.samples.size() < cursor + sound.size())
            mix.samples.resize(cursor + sound.size(), 0.0f);
        for (size_t i = 0; i < sound.size(); ++i)
            mix.samples[cursor + i] += sound[i] * gain;
        cursor += sound.size();
    };
    auto silence = [&](int ms) {
        cursor += size_t(ms) * 16;
        if (mix.samples.size() < cursor)
            mix.samples.resize(cursor, 0.0f);
    };
    silence(400);
    int previous = -1;
    int turn = 0;
    const int sentenceChoices = std::max(1, style.maxSentences - style.minSentences + 1);
    while (mix.durationMs() < minimumMs) {
        int voice = turn < voices ? turn : int(random() % unsigned(voices));
        if (voice == previous)
            voice = (voice + 1 + int(random() % unsigned(std::max(1, voices - 1)))) % voices;
        if (voices == 1)
            voice = 0;
        if (style.overlapPercent > 0 && turn > 0 && int(random() % 100) < style.overlapPercent) {
            // Back from the end of the previous turn, at most half of it.
            const std::int64_t previousMs = mix.turns.back().endMs - mix.turns.back().startMs;
            const std::int64_t back = std::min<std::int64_t>(
                previousMs / 2, 200 + std::int64_t(random() % unsigned(std::max(1, style.maxOverlapMs - 200))));
            cursor = size_t(mix.turns.back().endMs - back) * 16;
        }
        const auto &sentences = bank[size_t(voice)];
        const int count = style.minSentences + int(random() % unsigned(sentenceChoices));
        MixTurn mixTurn {QStringLiteral("voice%1").arg(voice), std::int64_t(cursor / 16), 0};
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                silence(150);
            const auto &sentence = sentences[random() % sentences.size()];
            const float gain = 0.6f + 0.4f * float(random() % 100) / 100.0f;
            place(sentence, gain);
        }
        mixTurn.endMs = std::int64_t(cursor / 16);
        mix.turns.push_back(mixTurn);
        cursor = std::max(cursor, mix.samples.size());
        silence(250 + int(random() % 450));
        previous = voice;
        ++turn;
    }
    return mix;
}

// White noise `belowSpeechDb` under the mean power of the mix's turns.
inline void addNoise(VoiceMix &mix, double belowSpeechDb, unsigned seed)
{
    double power = 0;
    size_t count = 0;
    for (const MixTurn &turn : mix.turns) {
        for (size_t i = size_t(turn.startMs) * 16; i < size_t(turn.endMs) * 16 && i < mix.samples.size(); ++i) {
            power += double(mix.samples[i]) * mix.samples[i];
            ++count;
        }
    }
    if (count == 0)
        return;
    const double deviation = std::sqrt(power / double(count) * std::pow(10.0, -belowSpeechDb / 10.0));
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, float(deviation));
    for (float &x : mix.samples)
        x += noise(random);
}

// Diarization error rate with a collar: missed speech, false alarm and
// confusion (under the best one-to-one map of hypothesis speakers onto
// reference speakers) over the reference speech, counted in 10 ms steps and
// leaving out the `collarMs` either side of every reference turn boundary.
struct TimedLabel
{
    QString speaker;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
};

inline double diarizationErrorRate(const std::vector<TimedLabel> &reference, const std::vector<TimedLabel> &hypothesis,
                                   std::int64_t collarMs = 250)
{
    constexpr std::int64_t kStep = 10;
    std::int64_t end = 0;
    for (const auto &t : reference)
        end = std::max(end, t.endMs);
    for (const auto &t : hypothesis)
        end = std::max(end, t.endMs);
    const size_t steps = size_t(end / kStep + 1);
    std::map<QString, int> refIds;
    std::map<QString, int> hypIds;
    for (const auto &t : reference)
        refIds.try_emplace(t.speaker, int(refIds.size()));
    for (const auto &t : hypothesis)
        hypIds.try_emplace(t.speaker, int(hypIds.size()));
    std::vector<std::set<int>> ref(steps);
    std::vector<std::set<int>> hyp(steps);
    std::vector<bool> scored(steps, true);
    for (const auto &t : reference) {
        for (std::int64_t s = t.startMs / kStep; s < t.endMs / kStep; ++s)
            ref[size_t(s)].insert(refIds[t.speaker]);
        for (const std::int64_t edge : {t.startMs, t.endMs}) {
            for (std::int64_t s = std::max<std::int64_t>(0, (edge - collarMs) / kStep);
                 s < std::min<std::int64_t>(std::int64_t(steps), (edge + collarMs) / kStep); ++s)
                scored[size_t(s)] = false;
        }
    }
    for (const auto &t : hypothesis) {
        for (std::int64_t s = t.startMs / kStep; s < t.endMs / kStep; ++s)
            hyp[size_t(s)].insert(hypIds[t.speaker]);
    }
    // Overlap of each hypothesis speaker with each reference speaker.
    std::vector<std::vector<double>> overlap(hypIds.size(), std::vector<double>(refIds.size()));
    double refTotal = 0;
    double errorWithoutMatches = 0;
    for (size_t s = 0; s < steps; ++s) {
        if (!scored[s])
            continue;
        refTotal += double(ref[s].size());
        errorWithoutMatches += double(std::max(ref[s].size(), hyp[s].size()));
        for (const int h : hyp[s]) {
            for (const int r : ref[s])
                overlap[size_t(h)][size_t(r)] += 1;
        }
    }
    // The best map, by trying every assignment (few speakers).
    std::vector<bool> used(refIds.size());
    std::function<double(size_t)> best = [&](size_t h) -> double {
        if (h == overlap.size())
            return 0;
        double top = best(h + 1);
        for (size_t r = 0; r < used.size(); ++r) {
            if (used[r])
                continue;
            used[r] = true;
            top = std::max(top, overlap[h][r] + best(h + 1));
            used[r] = false;
        }
        return top;
    };
    if (refTotal <= 0)
        return hypothesis.empty() ? 0.0 : 1.0;
    if (overlap.size() > 8) {
        // Too many to try every map: the largest overlaps first.
        double matched = 0;
        std::vector<bool> hypUsed(overlap.size());
        for (size_t round = 0; round < used.size(); ++round) {
            double top = 0;
            size_t th = 0, tr = 0;
            for (size_t h = 0; h < overlap.size(); ++h) {
                for (size_t r = 0; r < used.size(); ++r) {
                    if (!hypUsed[h] && !used[r] && overlap[h][r] > top) {
                        top = overlap[h][r];
                        th = h;
                        tr = r;
                    }
                }
            }
            if (top <= 0)
                break;
            hypUsed[th] = used[tr] = true;
            matched += top;
        }
        return (errorWithoutMatches - matched) / refTotal;
    }
    return (errorWithoutMatches - best(0)) / refTotal;
}

inline std::vector<TimedLabel> referenceOf(const VoiceMix &mix)
{
    std::vector<TimedLabel> out;
    for (const MixTurn &t : mix.turns)
        out.push_back({t.speaker, t.startMs, t.endMs});
    return out;
}

} // namespace ph::test
