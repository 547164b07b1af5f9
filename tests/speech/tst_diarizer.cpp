#include "speech/AudioFiles.h"
#include "speech/Diarizer.h"
#include "VoiceMixes.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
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

} // namespace

class TestDiarizer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bank = test::makeVoiceBank(m_dir.path(), 3, 8);
        QVERIFY2(!m_bank.empty(), "espeak-ng could not speak the fixtures");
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
    // and the error rate against the known turns.
    void mixes_data()
    {
        QTest::addColumn<int>("voices");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("maxErrorRate");
        QTest::addColumn<float>("hiss"); // deviation of white noise over the whole mix
        QTest::newRow("one voice") << 1 << 7u << 0.05 << 0.0f;
        QTest::newRow("two voices") << 2 << 11u << 0.15 << 0.0f;
        QTest::newRow("two voices, other order") << 2 << 12u << 0.15 << 0.0f;
        QTest::newRow("three voices") << 3 << 21u << 0.15 << 0.0f;
        QTest::newRow("three voices, other order") << 3 << 22u << 0.15 << 0.0f;
        QTest::newRow("three voices over hiss") << 3 << 23u << 0.15 << 0.004f; // about -48 dBFS
        QTest::newRow("two voices over louder hiss") << 2 << 24u << 0.15 << 0.01f; // -40 dBFS
    }
    void mixes()
    {
        QFETCH(int, voices);
        QFETCH(unsigned, seed);
        QFETCH(double, maxErrorRate);
        QFETCH(float, hiss);
        test::VoiceMix mix = test::mixVoices(m_bank, voices, 90'000, seed);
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
        qInfo("%s: %d voices, %zu found, error rate %.3f", QTest::currentDataTag(), voices, speakersOf(result).size(),
              errorRate);
        QCOMPARE(int(speakersOf(result).size()), voices);
        QVERIFY2(errorRate < maxErrorRate, qPrintable(QString::number(errorRate)));
        // Labels in order of first turn, each with its voice.
        QCOMPARE(result.turns.front().speakerId, QStringLiteral("S1"));
        QCOMPARE(int(result.embeddings.size()), voices);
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
    QTemporaryDir m_dir;
    test::VoiceBank m_bank;
};

QTEST_GUILESS_MAIN(TestDiarizer)
#include "tst_diarizer.moc"
