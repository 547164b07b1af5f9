#include "speech/AudioFiles.h"
#include "speech/Diarizer.h"
#include "VoiceMixes.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <set>

using namespace ph;
using namespace ph::speech;

Q_DECLARE_METATYPE(std::vector<float>)
Q_DECLARE_METATYPE(std::vector<bool>)
Q_DECLARE_METATYPE(std::vector<ph::speech::SpeakerSpan>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

std::vector<bool> flags(const char *pattern)
{
    std::vector<bool> out;
    for (const char *c = pattern; *c; ++c)
        out.push_back(*c == '#');
    return out;
}

std::vector<float> sine(double hz, double seconds, float amplitude = 0.3f, int rate = 16'000)
{
    std::vector<float> out(size_t(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    return out;
}

std::vector<test::TimedLabel> labelsOf(const Diarization &result)
{
    std::vector<test::TimedLabel> out;
    for (const DiarizedTurn &t : result.turns)
        out.push_back({t.speakerId, t.startMs, t.endMs});
    return out;
}

std::set<QString> speakersOf(const Diarization &result)
{
    std::set<QString> out;
    for (const DiarizedTurn &t : result.turns)
        out.insert(t.speakerId);
    return out;
}

// Windows of frames of a few sounds, each window saying two of them (what
// is said changes from window to window), by one voice or by voices `apart`
// deviations from each other in one value (or in every value), in turns of
// `turn` windows; each
// frame has as many values as the diarizer's (cepstra and pitch), since how
// far apart two voices must lie is set per value, for that many.
struct SpokenWindows
{
    std::vector<Embedding> embeddings;
    std::vector<int> voiceOf; // per window
    VoiceFrames frames;
};

SpokenWindows spokenWindows(int voices, float apart, int turn, bool inEveryValue = false)
{
    constexpr size_t kDims = 20;
    constexpr size_t kWindows = 160;
    constexpr size_t kFrames = 100; // per window
    std::mt19937 random(unsigned(voices * 100 + turn));
    std::normal_distribution<float> normal;
    std::vector<Embedding> sounds;
    for (int s = 0; s < 6; ++s) {
        Embedding sound(kDims);
        for (float &v : sound)
            v = 0.5f * normal(random);
        sounds.push_back(sound);
    }
    std::vector<float> frames;
    std::vector<Embedding> embeddings;
    std::vector<std::pair<size_t, size_t>> ranges;
    std::vector<int> truth;
    for (size_t w = 0; w < kWindows; ++w) {
        const int voice = int(w / size_t(turn)) % voices;
        const size_t said[2] = {random() % sounds.size(), random() % sounds.size()};
        Embedding mean(kDims, 0.0f);
        for (size_t f = 0; f < kFrames; ++f) {
            const Embedding &sound = sounds[said[f % 2]];
            for (size_t d = 0; d < kDims; ++d) {
                float v = sound[d] + normal(random);
                if (inEveryValue || d == size_t(voice) % kDims)
                    v += apart * float(voice);
                frames.push_back(v);
                mean[d] += v / float(kFrames);
            }
        }
        embeddings.push_back(mean);
        ranges.emplace_back(w * kFrames, (w + 1) * kFrames);
        truth.push_back(voice);
    }
    return {std::move(embeddings), std::move(truth),
            VoiceFrames(std::move(frames), kDims, std::vector<bool>(kWindows * kFrames, true), std::move(ranges))};
}

} // namespace

class TestDiarizer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const test::VoiceBank usual = test::makeVoiceBank(m_dir.path(), 3, 8);
        QVERIFY2(!usual.empty(), "espeak-ng could not speak the fixtures");
        for (qsizetype v = 0; v < test::mixVoiceNames().size(); ++v)
            m_voices.emplace(test::mixVoiceNames().at(v), usual[size_t(v)]);
    }

    // Voice activity: levels in dBFS, one per 30 ms frame.
    void voiceActivity_data()
    {
        QTest::addColumn<std::vector<float>>("levels");
        QTest::addColumn<std::vector<bool>>("speech");
        const float q = -80; // quiet
        const float s = -20; // speech
        QTest::newRow("speech between quiet")
            << std::vector<float> {q, q, q, s, s, s, s, q, q, q, q, q, q, q} << flags("...####.......");
        // Gaps up to 300 ms (10 frames) inside speech are bridged; longer ones are not.
        QTest::newRow("short gap bridged")
            << std::vector<float> {q, s, s, s, q, q, s, s, s, q, q, q, q, q, q, q} << flags(".########.......");
        std::vector<float> longGap {q, s, s, s};
        longGap.insert(longGap.end(), 11, q);
        longGap.insert(longGap.end(), {s, s, s, q, q, q, q, q, q, q, q, q});
        QTest::newRow("long gap kept") << longGap << flags(".###...........###.........");
        // A blip shorter than 90 ms is no speech.
        QTest::newRow("blip dropped") << std::vector<float> {q, q, q, s, s, q, q, q, q, q, q, q, q, q, q, q}
                                      << flags("................");
        // Far below full scale is no speech, however quiet the rest.
        QTest::newRow("absolute floor") << std::vector<float> {-120, -120, -120, -60, -60, -60, -60, -120, -120}
                                        << flags(".........");
        // Hum 20 dB over the floor is the quiet level; speech stands 12 dB above it.
        QTest::newRow("noise floor") << std::vector<float> {-40, -41, -40, -39, -22, -21, -22, -40, -41, -40, -39, -40}
                                     << flags("....###.....");
    }
    void voiceActivity()
    {
        QFETCH(std::vector<float>, levels);
        QFETCH(std::vector<bool>, speech);
        QCOMPARE(detectSpeech(levels), speech);
    }

    void frameLevels()
    {
        std::vector<float> samples(480 * 3 + 100, 0.0f);
        std::fill(samples.begin() + 480, samples.begin() + 960, 0.5f);
        const std::vector<float> levels = frameLevelsDb(samples, 16'000);
        QCOMPARE(levels.size(), size_t(3)); // the incomplete frame is left out
        QCOMPARE(levels[0], -120.0f);
        QVERIFY(std::abs(levels[1] - float(20 * std::log10(0.5))) < 0.01f);
    }

    // The log-mel energies peak in the band that holds a tone, and the
    // cepstra do not depend on how the stream was cut into chunks.
    void melCepstrum()
    {
        MelCepstrum analyzer;
        const std::vector<float> tone = sine(1'000, 0.025);
        const std::vector<float> mel = analyzer.logMel(tone);
        const auto peak = size_t(std::max_element(mel.begin(), mel.end()) - mel.begin());
        // The centre of band b on the mel scale between 60 and 7600 Hz.
        auto centreHz = [](size_t band) {
            const double low = 2595 * std::log10(1 + 60 / 700.0);
            const double high = 2595 * std::log10(1 + 7600 / 700.0);
            return 700 * (std::pow(10.0, (low + (high - low) * double(band + 1) / 41) / 2595) - 1);
        };
        QVERIFY2(centreHz(peak - 1) < 1'000 && centreHz(peak + 1) > 1'000, qPrintable(QString::number(peak)));

        const std::vector<float> stream = sine(440, 1.0);
        std::vector<float> whole;
        MelCepstrum(CepstrumOptions()).feed(stream, whole);
        QCOMPARE(whole.size(), size_t((16'000 - 400) / 160 + 1) * 19);
        std::vector<float> chunked;
        MelCepstrum chunks;
        for (size_t at = 0; at < stream.size(); at += 333)
            chunks.feed(std::span(stream).subspan(at, std::min<size_t>(333, stream.size() - at)), chunked);
        QCOMPARE(chunked.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i)
            QVERIFY(std::abs(chunked[i] - whole[i]) < 1e-3f);
    }

    // 1.5 s windows every 0.75 s over 10 ms frames; a window needs 40 % speech.
    void windows()
    {
        const size_t frames = 450; // 4.5 s
        std::vector<float> cepstra(frames * 2);
        std::vector<bool> speech(frames, false);
        for (size_t f = 0; f < frames; ++f) {
            cepstra[f * 2] = f < 225 ? 1.0f : 3.0f;
            cepstra[f * 2 + 1] = f % 2 ? 1.0f : -1.0f;
            speech[f] = f < 300; // the last 1.5 s are quiet
        }
        const auto windows = voiceWindows(cepstra, 2, speech, 10);
        // Starts 0, 75, 150, 225, 300, 375 frames: the last two are quiet.
        QCOMPARE(windows.size(), size_t(4));
        QCOMPARE(windows[0].firstFrame, size_t(0));
        QCOMPARE(windows[0].endFrame, size_t(150));
        QCOMPARE(windows[3].firstFrame, size_t(225));
        QCOMPARE(windows[0].embedding, (std::vector<float> {1.0f, 0.0f, 0.0f, 1.0f}));
        // Window 225-375 has speech frames 225-299 only: mean 3, no spread.
        QCOMPARE(windows[3].embedding[0], 3.0f);
        QCOMPARE(windows[3].embedding[2], 0.0f);
    }

    // The pitch of voiced sounds, and none in noise or silence.
    void pitch_data()
    {
        QTest::addColumn<std::vector<float>>("sound");
        QTest::addColumn<float>("hz"); // 0: unvoiced
        // A voice-like tone: the fundamental and four weaker harmonics.
        auto voice = [](double hz) {
            std::vector<float> out(size_t(16'000 / 2));
            for (size_t i = 0; i < out.size(); ++i) {
                double x = 0;
                for (int h = 1; h <= 5; ++h)
                    x += std::sin(2.0 * std::numbers::pi * hz * h * double(i) / 16'000) / h;
                out[i] = float(0.2 * x);
            }
            return out;
        };
        QTest::newRow("low male") << voice(85) << 85.0f;
        QTest::newRow("male") << voice(120) << 120.0f;
        QTest::newRow("female") << voice(210) << 210.0f;
        std::mt19937 random(5);
        std::normal_distribution<float> hiss(0.0f, 0.1f);
        std::vector<float> noise(8'000);
        for (float &x : noise)
            x = hiss(random);
        QTest::newRow("noise") << noise << 0.0f;
        QTest::newRow("silence") << std::vector<float>(8'000, 0.0f) << 0.0f;
    }
    void pitch()
    {
        QFETCH(std::vector<float>, sound);
        QFETCH(float, hz);
        PitchTracker tracker;
        std::vector<float> pitches;
        // Fed in odd chunks: frames every 10 ms whatever the chunks.
        for (size_t at = 0; at < sound.size(); at += 777)
            tracker.feed(std::span(sound).subspan(at, std::min<size_t>(777, sound.size() - at)), pitches);
        QCOMPARE(pitches.size(), size_t((8'000 - 640) / 160 + 1));
        for (const float p : pitches) {
            if (hz == 0)
                QCOMPARE(p, 0.0f);
            else
                QVERIFY2(std::abs(p - hz) < 0.03f * hz, qPrintable(QString::number(p)));
        }
    }

    // The harmonic shape: a sharp formant raises the harmonics under it
    // above their neighbours, a broad one hardly; noise between the
    // harmonics lowers how far they stand above it.
    void harmonicShape()
    {
        constexpr size_t values = PitchTracker::kShapeValues;
        // Half a second of a 120 Hz voice up to 5 kHz through one formant at
        // 700 Hz of the given breadth (none: every harmonic alike), over
        // white noise.
        auto vowel = [](double breadthHz, float breath) {
            std::mt19937 random(3);
            std::normal_distribution<float> noise(0.0f, breath);
            std::vector<float> out(8'000);
            for (size_t i = 0; i < out.size(); ++i) {
                double x = 0;
                for (int h = 1; h * 120 < 5'000; ++h) {
                    const double r = h * 120.0 / 700;
                    const double gain = breadthHz > 0 ? 1 / std::hypot(1 - r * r, r * breadthHz / 700) / 10 : 0.1;
                    x += gain * std::sin(2.0 * std::numbers::pi * 120 * h * double(i) / 16'000);
                }
                out[i] = float(0.1 * x) + (breath > 0 ? noise(random) : 0.0f);
            }
            return out;
        };
        // The mean shape over the voiced frames, and how many there are;
        // -1 when frames and shapes do not match or an unvoiced frame has a shape.
        auto shapeOf = [&](const std::vector<float> &sound, std::vector<float> &mean) {
            PitchTracker tracker;
            std::vector<float> pitches;
            std::vector<float> shapes;
            for (size_t at = 0; at < sound.size(); at += 777)
                tracker.feed(std::span(sound).subspan(at, std::min<size_t>(777, sound.size() - at)), pitches, &shapes);
            if (shapes.size() != pitches.size() * values)
                return -1;
            mean.assign(values, 0.0f);
            int voiced = 0;
            for (size_t k = 0; k < pitches.size(); ++k) {
                const auto shape = std::span(shapes).subspan(k * values, values);
                if (pitches[k] > 0) {
                    ++voiced;
                    std::transform(mean.begin(), mean.end(), shape.begin(), mean.begin(), std::plus<float>());
                } else if (std::any_of(shape.begin(), shape.end(), [](float v) { return v != 0; })) {
                    return -1;
                }
            }
            for (float &v : mean)
                v /= float(std::max(1, voiced));
            return voiced;
        };
        constexpr int frames = (8'000 - 640) / 160 + 1;
        std::vector<float> level, sharp, broad, breathy, none;
        QCOMPARE(shapeOf(vowel(0, 0), level), frames);
        QCOMPARE(shapeOf(vowel(60, 0), sharp), frames);
        QCOMPARE(shapeOf(vowel(300, 0), broad), frames);
        QCOMPARE(shapeOf(vowel(60, 0.02f), breathy), frames);
        QCOMPARE(shapeOf(std::vector<float>(8'000, 0.0f), none), 0);
        // Level harmonics rise and fall nowhere: near the floor of every
        // band (the log of a tenth).
        for (size_t b = 0; b < 3; ++b)
            QVERIFY2(level[b] < -2.0f, qPrintable(QString::number(level[b])));
        QVERIFY2(sharp[0] > broad[0] + 0.5f, qPrintable(QStringLiteral("%1 %2").arg(sharp[0]).arg(broad[0])));
        QVERIFY2(breathy[3] < sharp[3] - 0.5f, qPrintable(QStringLiteral("%1 %2").arg(breathy[3]).arg(sharp[3])));
    }

    // A model made from sums scores a set of frames as the frames one by one do.
    void voiceModel()
    {
        std::mt19937 random(3);
        std::normal_distribution<float> normal;
        FrameStats stats(3);
        std::vector<std::vector<float>> frames;
        for (int i = 0; i < 200; ++i) {
            const float a = normal(random);
            frames.push_back({a, 0.5f * a + normal(random), 2.0f + 3.0f * normal(random)});
            stats.add(frames.back());
        }
        const auto model = VoiceModel::fit(stats);
        QVERIFY(model);
        double sum = 0;
        for (const auto &frame : frames)
            sum += model->logLikelihood(frame);
        QVERIFY(std::abs(model->meanLogLikelihood(stats) - sum / 200) < 1e-6);
        // Its own frames fit it better than shifted ones.
        FrameStats shifted(3);
        for (auto frame : frames) {
            frame[2] += 6.0f;
            shifted.add(frame);
        }
        QVERIFY(model->meanLogLikelihood(shifted) < model->meanLogLikelihood(stats) - 1.0);
        // Too few frames for three dimensions: no model.
        FrameStats few(3);
        few.add(frames[0]);
        QVERIFY(!VoiceModel::fit(few));
    }

    // One voice or several, telling apart only voices, never what they say
    // (see spokenWindows).
    void splittingVoices_data()
    {
        QTest::addColumn<int>("voices");
        QTest::addColumn<float>("apart");
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("expected");
        QTest::newRow("one voice") << 1 << 0.0f << 6 << 1;
        QTest::newRow("two voices two deviations apart") << 2 << 2.0f << 6 << 2;
        QTest::newRow("two voices in short turns") << 2 << 2.0f << 2 << 2;
        QTest::newRow("two voices hardly apart") << 2 << 0.05f << 6 << 1;
        QTest::newRow("three voices") << 3 << 2.0f << 5 << 3;
    }
    void splittingVoices()
    {
        QFETCH(int, voices);
        QFETCH(float, apart);
        QFETCH(int, turn);
        QFETCH(int, expected);
        const SpokenWindows spoken = spokenWindows(voices, apart, turn);
        const size_t windows = spoken.voiceOf.size();
        std::vector<int> labels = splitMixedClusters(std::vector<int>(windows, 0), spoken.frames, spoken.embeddings);
        const std::set<int> found(labels.begin(), labels.end());
        QCOMPARE(int(found.size()), expected);
        if (expected == voices && voices > 1) {
            // Each voice is one speaker, every window but a few on it.
            const std::vector<int> truthNumbered = renumbered(spoken.voiceOf);
            int wrong = 0;
            for (size_t w = 0; w < windows; ++w)
                wrong += labels[w] != truthNumbered[w] ? 1 : 0;
            QVERIFY2(wrong <= int(windows) / 20, qPrintable(QString::number(wrong)));
        }
    }

    // How two groups of windows keep together in time, against chance.
    void keepingInTurns_data()
    {
        QTest::addColumn<QString>("sides"); // per window: 'a', 'b' or '.' in neither
        QTest::addColumn<double>("expected"); // below -1: none
        const auto repeated = [](const QString &unit, int windows) {
            QString out;
            while (out.size() < windows)
                out += unit;
            return out.left(windows);
        };
        // 25 changes of side in 155 neighbours, half of them on each side.
        QTest::newRow("turns of six windows") << repeated(QStringLiteral("aaaaaabbbbbb"), 156) << 2.0 * 130 / 155 - 1;
        QTest::newRow("every window the other side") << repeated(QStringLiteral("ab"), 160) << -1.0;
        // Every other window in neither group: no neighbours left.
        QTest::newRow("no neighbours") << repeated(QStringLiteral("a.b."), 160) << -2.0;
        QTest::newRow("too few neighbours") << repeated(QStringLiteral("aaabbb"), 20) + QString(140, u'.') << -2.0;
    }
    void keepingInTurns()
    {
        QFETCH(QString, sides);
        QFETCH(double, expected);
        const SpokenWindows spoken = spokenWindows(1, 0.0f, 6);
        std::vector<size_t> first;
        std::vector<size_t> second;
        for (qsizetype w = 0; w < sides.size(); ++w) {
            if (sides.at(w) == u'a')
                first.push_back(size_t(w));
            else if (sides.at(w) == u'b')
                second.push_back(size_t(w));
        }
        const std::optional<double> kept = keptInTurns(spoken.frames, first, second);
        if (expected < -1) {
            QVERIFY(!kept);
            return;
        }
        QVERIFY(kept);
        QVERIFY2(std::abs(*kept - expected) < 1e-9, qPrintable(QString::number(*kept)));
    }

    // Groups the first clustering left apart are joined when they are one
    // voice: sharing their sounds, not two voices by the test a split must
    // pass, and each large enough to be tested. Then, with `fragments`, a
    // group too small for that joins the one voice beside it, unless the two
    // split again hold two voices; beside two voices it stays.
    void joiningVoices_data()
    {
        QTest::addColumn<int>("voices");
        QTest::addColumn<float>("apart");
        QTest::addColumn<int>("turn"); // windows
        QTest::addColumn<int>("firstGroup"); // first windows in a group of their own; 0: groups by voice
        QTest::addColumn<bool>("inEveryValue");
        QTest::addColumn<bool>("fragments");
        QTest::addColumn<int>("expected");
        QTest::newRow("one voice in two groups") << 1 << 0.0f << 6 << 80 << false << false << 1;
        QTest::newRow("one voice, a group too small to tell") << 1 << 0.0f << 6 << 12 << false << false << 2;
        QTest::newRow("two voices that sound alike") << 2 << 2.0f << 6 << 0 << false << false << 2;
        // So far apart that each has sound classes of its own, where what is
        // left of the voices after their sounds is alike.
        QTest::newRow("two voices far apart") << 2 << 3.0f << 6 << 0 << true << false << 2;
        QTest::newRow("one voice, a small group joined") << 1 << 0.0f << 6 << 12 << false << true << 1;
        QTest::newRow("one voice, the smallest group joined") << 1 << 0.0f << 6 << 4 << false << true << 1;
        // The second voice speaks the last 12 windows only.
        QTest::newRow("a second voice that speaks little") << 2 << 2.0f << 148 << 0 << false << true << 2;
        QTest::newRow("a small group beside two voices") << 2 << 2.0f << 6 << 12 << false << true << 3;
    }
    void joiningVoices()
    {
        QFETCH(int, voices);
        QFETCH(float, apart);
        QFETCH(int, turn);
        QFETCH(int, firstGroup);
        QFETCH(bool, inEveryValue);
        QFETCH(bool, fragments);
        QFETCH(int, expected);
        const SpokenWindows spoken = spokenWindows(voices, apart, turn, inEveryValue);
        std::vector<int> labels = spoken.voiceOf;
        for (size_t w = 0; w < labels.size() && int(w) < firstGroup; ++w)
            labels[w] = voices;
        std::vector<int> joined = joinSameVoices(labels, spoken.frames);
        if (fragments)
            joined = joinFragments(joined, spoken.frames);
        QCOMPARE(int(std::set<int>(joined.begin(), joined.end()).size()), expected);
        if (voices > 1)
            QCOMPARE(joined, renumbered(labels));
    }

    // A small group whose windows lie in short stretches among the voices'
    // turns holds no voice: its windows go back to the voices that fit them.
    // One that keeps together in longer stretches, or holds windows enough
    // to be tested as a voice, stays.
    void dissolvingScatteredGroups_data()
    {
        QTest::addColumn<int>("run"); // windows in a row of the small group, across a change of voice
        QTest::addColumn<int>("stretches"); // one every 20 windows
        QTest::addColumn<int>("expected"); // groups
        QTest::newRow("two windows at a time") << 2 << 6 << 2;
        QTest::newRow("one window at a time") << 1 << 8 << 2;
        QTest::newRow("three windows at a time") << 3 << 4 << 3;
        QTest::newRow("one stretch") << 12 << 1 << 3;
        QTest::newRow("windows enough to be tested") << 2 << 8 << 3;
    }
    void dissolvingScatteredGroups()
    {
        QFETCH(int, run);
        QFETCH(int, stretches);
        QFETCH(int, expected);
        const SpokenWindows spoken = spokenWindows(2, 2.0f, 6);
        std::vector<int> labels = spoken.voiceOf;
        for (int s = 0; s < stretches; ++s) {
            for (int i = 0; i < run; ++i)
                labels[size_t(s * 20 + 5 + i)] = 2;
        }
        const std::vector<int> out = dissolveScatteredGroups(labels, spoken.frames, 2.5);
        QCOMPARE(int(std::set<int>(out.begin(), out.end()).size()), expected);
        QCOMPARE(out, renumbered(expected == 2 ? spoken.voiceOf : labels));
    }

    // The Viterbi pass keeps a speaker through a short stretch that fits
    // another a little better, follows a long one, and leaves quiet frames be.
    void resegmenting_data()
    {
        QTest::addColumn<QString>("voiceOfFrames"); // per frame: 'a', 'b', '.' quiet, '-' unvoiced speech
        QTest::addColumn<QString>("expected"); // per frame: '0', '1' or '.'
        QTest::newRow("long turns") << QString(40, 'a') + QString(40, 'b') << QString(40, '0') + QString(40, '1');
        QTest::newRow("blip inside a turn")
            << QString(40, 'a') + QString(3, 'b') + QString(40, 'a') << QString(83, '0');
        QTest::newRow("unvoiced frames keep the speaker")
            << QString(30, 'a') + QString(20, '-') + QString(30, 'b') << QString(50, '0') + QString(30, '1');
        QTest::newRow("quiet left alone") << QString(30, 'a') + QString(10, '.') + QString(30, 'b')
                                          << QString(30, '0') + QString(10, '.') + QString(30, '1');
    }
    void resegmenting()
    {
        QFETCH(QString, voiceOfFrames);
        QFETCH(QString, expected);
        // Two one-dimensional voices at -1 and +1 with unit spread; frames
        // sit at ±0.6, where each frame favours its voice by 1.2.
        std::vector<std::optional<VoiceModel>> models;
        for (const float centre : {-1.0f, 1.0f}) {
            FrameStats stats(1);
            for (const float x : {centre - 1.0f, centre + 1.0f})
                stats.add(std::vector<float> {x});
            stats += stats;
            models.push_back(VoiceModel::fit(stats));
        }
        std::vector<float> frames;
        std::vector<bool> voiced;
        std::vector<int> initial;
        for (const QChar c : voiceOfFrames) {
            frames.push_back(c == u'a' ? -0.6f : c == u'b' ? 0.6f : 0.0f);
            voiced.push_back(c == u'a' || c == u'b');
            initial.push_back(c == u'.' ? -1 : 0);
        }
        const std::vector<int> speakers = resegmentFrames(initial, frames, 1, voiced, models, 10.0, 20);
        QString got;
        for (const int s : speakers)
            got.append(s < 0 ? QChar(u'.') : QChar(u'0' + s));
        QCOMPARE(got, expected);
    }

    void clustering_data()
    {
        QTest::addColumn<std::vector<int>>("expected");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<size_t>("minMembers");
        QTest::addColumn<size_t>("maxClustered");
        // Three directions, interleaved (4, 4 and 3 members), each member
        // turned a little towards the next axis.
        QTest::newRow("three groups") << std::vector<int> {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1} << 0.6 << size_t(1)
                                      << size_t(3'000);
        QTest::newRow("threshold above every pair")
            << std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 0.9999 << size_t(1) << size_t(3'000);
        QTest::newRow("threshold below every pair")
            << std::vector<int> {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << -1.0 << size_t(1) << size_t(3'000);
        // The third group has three members: too few, folded into the nearest.
        QTest::newRow("small group folded")
            << std::vector<int> {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1} << 0.6 << size_t(4) << size_t(3'000);
        // Six of the eleven clustered; the others join the nearest group.
        QTest::newRow("sample clustered")
            << std::vector<int> {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1} << 0.6 << size_t(1) << size_t(6);
    }
    void clustering()
    {
        QFETCH(std::vector<int>, expected);
        QFETCH(double, threshold);
        QFETCH(size_t, minMembers);
        QFETCH(size_t, maxClustered);
        const std::vector<Embedding> axes {{1, 0, 0}, {0, 1, 0}, {0, 0.6f, 1}};
        std::vector<Embedding> embeddings;
        for (int i = 0; i < 11; ++i) {
            Embedding e = axes[size_t(i % 3)];
            e[size_t((i + 1) % 3)] += 0.01f * float(i);
            embeddings.push_back(e);
        }
        std::vector<int> labels = clusterByCosine(embeddings, threshold, maxClustered);
        labels = foldSmallClusters(labels, embeddings, minMembers);
        QCOMPARE(labels, expected);
    }

    // Groups whose mean voices lie closer than the distance are one voice.
    void mergingCloseGroups()
    {
        // Means (0, 0), (0.5, 0.5) and (3, 3): RMS distances 0.5, 2.5 and 3.
        const std::vector<Embedding> embeddings {{0, 0}, {3, 3}, {0.5f, 0.5f}, {0, 0}, {3, 3}, {0.5f, 0.5f}};
        const std::vector<int> labels {0, 1, 2, 0, 1, 2};
        QCOMPARE(mergeCloseClusters(labels, embeddings, 0.4), labels);
        QCOMPARE(mergeCloseClusters(labels, embeddings, 0.85), (std::vector<int> {0, 1, 0, 0, 1, 0}));
        QCOMPARE(mergeCloseClusters(labels, embeddings, 2.8), (std::vector<int> {0, 0, 0, 0, 0, 0}));
    }

    void standardizing()
    {
        const auto z = standardized({{1, 10}, {3, 10}, {5, 10}});
        QCOMPARE(z[0][0], -float(std::sqrt(1.5)));
        QCOMPARE(z[1][0], 0.0f);
        QCOMPARE(z[2][1], 0.0f); // a constant dimension weighs nothing
        QCOMPARE(cosineSimilarity(Embedding {1, 0}, Embedding {0, 0}), 0.0);
    }

    void smoothing_data()
    {
        using Spans = std::vector<SpeakerSpan>;
        QTest::addColumn<Spans>("spans");
        QTest::addColumn<Spans>("turns");
        QTest::newRow("same speaker across a short gap")
            << Spans {{0, 0, 2000}, {0, 2400, 4000}} << Spans {{0, 0, 4000}};
        QTest::newRow("same speaker across a long gap")
            << Spans {{0, 0, 2000}, {0, 2600, 4000}} << Spans {{0, 0, 2000}, {0, 2600, 4000}};
        QTest::newRow("short turn inside another's")
            << Spans {{0, 0, 3000}, {1, 3000, 3600}, {0, 3600, 6000}} << Spans {{0, 0, 6000}};
        QTest::newRow("short turn goes to the longer neighbour")
            << Spans {{0, 0, 1500}, {2, 1500, 1900}, {1, 1900, 5000}} << Spans {{0, 0, 1500}, {1, 1500, 5000}};
        QTest::newRow("short turn on its own stays") << Spans {{0, 0, 3000}, {1, 4000, 4500}, {0, 5500, 8000}}
                                                     << Spans {{0, 0, 3000}, {1, 4000, 4500}, {0, 5500, 8000}};
        QTest::newRow("long turns kept") << Spans {{1, 0, 1200}, {0, 1200, 2400}}
                                         << Spans {{1, 0, 1200}, {0, 1200, 2400}};
        QTest::newRow("nothing") << Spans {} << Spans {};
    }
    void smoothing()
    {
        QFETCH(std::vector<SpeakerSpan>, spans);
        QFETCH(std::vector<SpeakerSpan>, turns);
        QCOMPARE(smoothTurns(spans), turns);
    }

    void spansOfFrames()
    {
        const std::vector<SpeakerSpan> spans = spansFromFrames({-1, 0, 0, 1, -1, -1, 1, 1}, 10, 5);
        QCOMPARE(spans, (std::vector<SpeakerSpan> {{0, 15, 35}, {1, 35, 45}, {1, 65, 85}}));
    }

    // The scorer the mixes are judged by.
    void errorRate()
    {
        using L = std::vector<test::TimedLabel>;
        const L reference {{"a", 0, 4000}, {"b", 5000, 9000}};
        QCOMPARE(test::diarizationErrorRate(reference, reference), 0.0);
        // Other names, same turns: no error.
        QCOMPARE(test::diarizationErrorRate(reference, L {{"x", 0, 4000}, {"y", 5000, 9000}}), 0.0);
        // Boundaries off by less than the collar: no error.
        QCOMPARE(test::diarizationErrorRate(reference, L {{"x", 200, 3800}, {"y", 5200, 9100}}), 0.0);
        // One speaker for both: half the speech is confused.
        QCOMPARE(test::diarizationErrorRate(reference, L {{"x", 0, 4000}, {"x", 5000, 9000}}), 0.5);
        // Nothing found: all missed.
        QCOMPARE(test::diarizationErrorRate(reference, L {}), 1.0);
    }

    // The diarizer on meetings of espeak-ng voices: the number of voices
    // and the error rate against the known turns. A conversation lasts three
    // minutes with turns of one to five sentences (about 2 to 20 s), a
    // quarter of them overlapping the one before by up to a second, over
    // white noise 20 dB under the speech.
    void mixes_data()
    {
        QTest::addColumn<QStringList>("voices"); // espeak-ng voices
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("maxErrorRate");
        QTest::addColumn<float>("hiss"); // deviation of white noise over the whole mix
        QTest::addColumn<bool>("conversation");
        QTest::addColumn<int>("seconds"); // at least
        const QStringList usual = test::mixVoiceNames();
        QTest::newRow("one voice") << usual.mid(0, 1) << 7u << 0.05 << 0.0f << false << 90;
        QTest::newRow("two voices") << usual.mid(0, 2) << 11u << 0.15 << 0.0f << false << 90;
        QTest::newRow("two voices, other order") << usual.mid(0, 2) << 12u << 0.15 << 0.0f << false << 90;
        QTest::newRow("three voices") << usual << 21u << 0.15 << 0.0f << false << 90;
        QTest::newRow("three voices, other order") << usual << 22u << 0.15 << 0.0f << false << 90;
        QTest::newRow("three voices over hiss") << usual << 23u << 0.15 << 0.004f << false << 90; // about -48 dBFS
        QTest::newRow("two voices over louder hiss")
            << usual.mid(0, 2) << 24u << 0.15 << 0.01f << false << 90; // -40 dBFS
        // Voices that sound alike: the same pitch range, or nearly, and
        // formants a few percent apart.
        QTest::newRow("two close male voices") << QStringList {"en+m6", "en"} << 31u << 0.15 << 0.0f << true << 180;
        QTest::newRow("two other close male voices")
            << QStringList {"en+m3", "en+m6"} << 32u << 0.15 << 0.0f << true << 180;
        QTest::newRow("two close female voices")
            << QStringList {"en+f2", "en+f5"} << 33u << 0.15 << 0.0f << true << 180;
        QTest::newRow("three voices overlapping")
            << QStringList {"en+m3", "en+m6", "en+f2"} << 34u << 0.15 << 0.0f << true << 180;
        // A rough, fluttering voice (m1) beside a close one.
        QTest::newRow("two close male voices, one rough")
            << QStringList {"en+m1", "en+m4"} << 55u << 0.15 << 0.0f << true << 180;
        // The benchmark's mix of the two: the rough voice's halves, split by
        // what it says, once stood further apart than two voices.
        QTest::newRow("two close male voices, one rough, as in the benchmark")
            << QStringList {"en+m1", "en+m4"} << 43u << 0.15 << 0.0f << true << 240;
        // Three close male voices.
        QTest::newRow("three close male voices")
            << QStringList {"en+m3", "en+m6", "en"} << 56u << 0.15 << 0.0f << true << 180;
        // The benchmark's seed: two of the three voices were once one speaker.
        QTest::newRow("three close male voices, as in the benchmark")
            << QStringList {"en+m3", "en+m6", "en"} << 47u << 0.15 << 0.0f << true << 240;
        // Two close voices for a minute and a half, each side of their split
        // too small to stand clear of what the best split of one voice finds
        // by chance: told apart by keeping together in turns.
        QTest::newRow("two close male voices for a minute and a half")
            << QStringList {"en+m6", "en"} << 1u << 0.15 << 0.0f << true << 90;
        // The same voices, once one speaker: their frames lie alike about
        // their sounds, and differ in how widely they spread (one holds its
        // pitch steadier).
        QTest::newRow("two close male voices that differ in how they vary")
            << QStringList {"en+m6", "en"} << 7u << 0.15 << 0.0f << true << 90;
        // Two of the three, the closest pair, once stayed one speaker for the same reason.
        QTest::newRow("three close male voices, the closest pair in turns")
            << QStringList {"en+m3", "en+m6", "en"} << 5u << 0.15 << 0.0f << true << 180;
        // The third voice speaks 25 windows: split off, it was once joined
        // again to a group that had kept a few of its windows.
        QTest::newRow("three close male voices, one speaking little")
            << QStringList {"en+m3", "en+m6", "en"} << 10u << 0.15 << 0.0f << true << 180;
        // The third voice's windows were left among the other two groups,
        // too few in either to be split off: gathered from both.
        QTest::newRow("three close male voices, one scattered between the others")
            << QStringList {"en+m3", "en+m6", "en"} << 3u << 0.15 << 0.0f << true << 180;
        // A few windows of both voices, each beside the other's turn, were
        // once a third speaker.
        QTest::newRow("two close male voices and a few windows of both")
            << QStringList {"en+m6", "en"} << 27u << 0.15 << 0.0f << true << 90;
        // Two close voices, one with broader formants (m6): once one speaker.
        QTest::newRow("two close male voices, one with broader formants")
            << QStringList {"en+m6", "en"} << 61u << 0.15 << 0.0f << true << 90;
        // Voices far apart say the same sounds in classes of their own,
        // where how their frames lie about them cannot tell them apart; the
        // first clustering once joined them and they stayed one speaker.
        QTest::newRow("two female voices far apart, joined at first")
            << QStringList {"en+f1", "en+f3"} << 9u << 0.15 << 0.0f << true << 90;
        // Over five minutes of speech in the first group: judged on a sample.
        QTest::newRow("three close male voices for five minutes")
            << QStringList {"en+m1", "en+m4", "en+m7"} << 68u << 0.15 << 0.0f << true << 300;
        // Over five minutes of each voice's speech: the group is judged on a
        // sample of its windows.
        QTest::newRow("two close male voices for fifteen minutes")
            << QStringList {"en+m6", "en"} << 53u << 0.15 << 0.0f << true << 900;
        // One voice is one speaker however long it talks and whatever it says.
        QTest::newRow("one male voice alone") << QStringList {"en+m6"} << 35u << 0.15 << 0.0f << true << 180;
        QTest::newRow("one female voice alone") << QStringList {"en+f5"} << 36u << 0.15 << 0.0f << true << 180;
        QTest::newRow("one other voice alone") << QStringList {"en"} << 37u << 0.15 << 0.0f << true << 180;
        // Three minutes of one voice whose sentences, each at its own pace,
        // came apart as two voices when they were far enough apart.
        QTest::newRow("one voice at several paces") << QStringList {"en+m3"} << 14u << 0.15 << 0.0f << true << 180;
        // A minute of one voice: a stretch of it the clustering held apart
        // was once a second speaker, too small to be tested as a voice.
        QTest::newRow("one female voice for a minute") << QStringList {"en+f4"} << 100u << 0.15 << 0.0f << true << 60;
        // The benchmark's half-hour meeting: ten minutes of each voice
        // saying the same sentences again and again, groups judged on a
        // sample of their windows.
        QTest::newRow("three voices for half an hour") << usual << 2026u << 0.15 << 0.0f << false << 1800;
        QTest::newRow("one rough voice for ten minutes") << QStringList {"en+m1"} << 52u << 0.15 << 0.0f << true << 600;
        // One voice in short turns without noise for five minutes: the first
        // clustering leaves it in two groups, joined as one voice.
        QTest::newRow("one male voice in short turns for five minutes")
            << QStringList {"en+m2"} << 72u << 0.15 << 0.0f << false << 300;
    }
    void mixes()
    {
        QFETCH(QStringList, voices);
        QFETCH(unsigned, seed);
        QFETCH(double, maxErrorRate);
        QFETCH(float, hiss);
        QFETCH(bool, conversation);
        QFETCH(int, seconds);
        const test::VoiceBank bank = bankOf(voices);
        QVERIFY2(!bank.empty(), "espeak-ng could not speak the voices");
        const int count = int(voices.size());
        test::VoiceMix mix = conversation
            ? test::mixVoices(bank, count, std::int64_t(seconds) * 1'000, seed, test::MixStyle {1, 5, 25, 1'000})
            : test::mixVoices(bank, count, std::int64_t(seconds) * 1'000, seed);
        if (conversation)
            test::addNoise(mix, 20.0, seed);
        std::mt19937 random(seed);
        std::normal_distribution<float> noise(0.0f, hiss);
        if (hiss > 0) {
            for (float &x : mix.samples)
                x += noise(random);
        }
        const QString path = m_dir.filePath(QStringLiteral("mix-%1.wav").arg(QTest::currentDataTag()));
        {
            auto writer = AudioFileWriter::create(path, AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(writer);
            QVERIFY(writer->write(mix.samples.data(), mix.samples.size()));
        }
        const Diarization result = Diarizer().diarizeFile(path);
        const double errorRate = test::diarizationErrorRate(test::referenceOf(mix), labelsOf(result));
        qInfo("%s: %d voices, %zu found, error rate %.3f", QTest::currentDataTag(), count, speakersOf(result).size(),
              errorRate);
        QCOMPARE(int(speakersOf(result).size()), count);
        QVERIFY2(errorRate < maxErrorRate, qPrintable(QString::number(errorRate)));
        // Labels in order of first turn, each with its voice.
        QCOMPARE(result.turns.front().speakerId, QStringLiteral("S1"));
        QCOMPARE(int(result.embeddings.size()), count);
        for (size_t i = 1; i < result.turns.size(); ++i)
            QVERIFY(result.turns[i - 1].endMs <= result.turns[i].startMs);
        // The same samples in memory give the same turns; a stopped run none.
        const auto written = readAudioFile(path, 16'000);
        QVERIFY(written);
        QCOMPARE(Diarizer().diarize(written->samples, 16'000).turns, result.turns);
        const std::atomic<bool> stop {true};
        QVERIFY(Diarizer().diarizeFile(path, &stop).isEmpty());
    }

    void nothingToDiarize_data()
    {
        QTest::addColumn<QString>("content"); // "silence", "missing", "text"
        QTest::newRow("silence") << QStringLiteral("silence");
        QTest::newRow("no such file") << QStringLiteral("missing");
        QTest::newRow("not audio") << QStringLiteral("text");
    }
    void nothingToDiarize()
    {
        QFETCH(QString, content);
        const QString path = m_dir.filePath(content + QStringLiteral(".wav"));
        if (content == u"silence") {
            auto writer = AudioFileWriter::create(path, AudioFileWriter::Format::Wav16, 16'000);
            const std::vector<float> quiet(size_t(160'000), 0.0f);
            writer->write(quiet.data(), quiet.size());
        } else if (content == u"text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a recording");
        }
        const Diarization result = Diarizer().diarizeFile(path);
        QVERIFY(result.isEmpty());
        QVERIFY(result.embeddings.empty());
    }

private:
    // The sentences of the voices, spoken once per voice (ten sentences for
    // a voice the first mixes do not use); empty when espeak-ng failed.
    test::VoiceBank bankOf(const QStringList &names)
    {
        QStringList missing;
        for (const QString &name : names) {
            if (!m_voices.contains(name))
                missing.append(name);
        }
        if (!missing.isEmpty()) {
            const test::VoiceBank spoken = test::makeVoiceBank(m_dir.filePath(QStringLiteral("voices")), missing, 10);
            if (spoken.empty())
                return {};
            for (qsizetype v = 0; v < missing.size(); ++v)
                m_voices.emplace(missing.at(v), spoken[size_t(v)]);
        }
        test::VoiceBank bank;
        for (const QString &name : names)
            bank.push_back(m_voices.at(name));
        return bank;
    }

    QTemporaryDir m_dir;
    std::map<QString, std::vector<std::vector<float>>> m_voices;
};

QTEST_GUILESS_MAIN(TestDiarizer)
#include "tst_diarizer.moc"
