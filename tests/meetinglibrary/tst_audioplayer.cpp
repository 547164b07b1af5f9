// The meeting player on the test services' sound server: speech written as
// m4a by the speech layer reaches the speakers' monitor; 2× plays in half the
// time at the same pitch (zero crossings of what the monitor hears); seek,
// skip and play-from clamp; the rate steps; the end of the file; files that
// do not open, told as such and opened on a retry; an open and a start that
// take longer than a quick computer's (a disk that answers late) still play;
// the playhead is refreshed only while playing; a file cut off mid-recording
// learns its length as it plays.
// And the waveform peaks: silence, a file without sound, fewer samples than
// buckets, the loudest at 1.0, and the cache that skips decoding.

#include "core/Clock.h"
#include "HeldFileSource.h"

#include "meetinglibrary/OrvoAudioPlayer.h"
#include "speech/AudioFiles.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace ph;
using ph::meetinglibrary::OrvoAudioPlayer;

namespace {

constexpr int kRate = 16'000;
// However long an open may take on a busy computer: only the media
// framework's answer ends it.
constexpr int kOpenWait = 120'000;

// Loads the file and waits until the open is done; whether it loaded.
bool opened(OrvoAudioPlayer &player, const QString &path)
{
    player.load(path);
    return QTest::qWaitFor([&] { return !player.isOpening(); }, kOpenWait) && player.isLoaded();
}

QString writeM4a(const QString &path, const std::vector<float> &samples)
{
    auto writer = speech::AudioFileWriter::create(path, speech::AudioFileWriter::Format::Aac, kRate);
    if (!writer || !writer->write(samples.data(), samples.size()))
        return {};
    writer->close();
    return path;
}

std::vector<float> tone(double seconds, double frequency, float amplitude = 0.5f)
{
    std::vector<float> samples(size_t(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * float(std::sin(2 * M_PI * frequency * double(i) / kRate));
    return samples;
}

// What the speakers play, as 16 kHz mono, read as it comes. The samples are
// the sound server's own clock: how long something was heard, or how much
// silence came before it, is counted in them, never timed.
class Monitor
{
public:
    static constexpr size_t kBlock = kRate / 50; // 20 ms

    ~Monitor()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

    // Starts the recording; true once its first samples came (the monitor of
    // an idle null sink streams silence).
    bool start()
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("-d"), QStringLiteral("ph_speaker.monitor"), QStringLiteral("--rate=16000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                         QStringLiteral("--latency-msec=20")});
        return m_process.waitForStarted() && QTest::qWaitFor([this] { return !m_samples.empty(); }, 10'000);
    }

    // Where the recording stands: what comes after was played from now on.
    size_t mark()
    {
        read();
        return m_samples.size();
    }
    std::vector<float> samples(size_t from = 0) const
    {
        return {m_samples.begin() + qsizetype(std::min(from, m_samples.size())), m_samples.end()};
    }

    // The RMS of each 20 ms from `from` on.
    std::vector<double> blocks(size_t from) const
    {
        std::vector<double> levels;
        for (size_t at = from; at + kBlock <= m_samples.size(); at += kBlock) {
            double sum = 0;
            for (size_t i = at; i < at + kBlock; ++i)
                sum += double(m_samples[i]) * m_samples[i];
            levels.push_back(std::sqrt(sum / kBlock));
        }
        return levels;
    }
    // Seconds of sound (20 ms louder than `floor`) heard since `from`.
    double loudSeconds(size_t from, double floor = 0.05) const
    {
        const std::vector<double> levels = blocks(from);
        return double(std::count_if(levels.cbegin(), levels.cend(), [floor](double l) { return l > floor; })) / 50;
    }
    // Seconds of silence from `from` to the first sound; -1 before any sound.
    double silenceBeforeSound(size_t from, double floor = 0.05) const
    {
        const std::vector<double> levels = blocks(from);
        const auto first = std::find_if(levels.cbegin(), levels.cend(), [floor](double l) { return l > floor; });
        return first == levels.cend() ? -1 : double(first - levels.cbegin()) / 50;
    }
    // Sound came since `from` and has been followed by 300 ms of silence.
    bool soundEndedSince(size_t from, double floor = 0.05) const
    {
        const std::vector<double> levels = blocks(from);
        const auto last = std::find_if(levels.crbegin(), levels.crend(), [floor](double l) { return l > floor; });
        return last != levels.crend() && last - levels.crbegin() >= 15;
    }

private:
    void read()
    {
        m_pending += m_process.readAllStandardOutput();
        const qsizetype whole = m_pending.size() / 2 * 2;
        const auto *values = reinterpret_cast<const qint16 *>(m_pending.constData());
        for (qsizetype i = 0; i < whole / 2; ++i)
            m_samples.push_back(float(values[i]) / 32768.0f);
        m_pending.remove(0, whole);
    }

    QProcess m_process;
    QByteArray m_pending;
    std::vector<float> m_samples;
};

// Zero crossings per second over the samples louder than a floor.
double frequencyOf(const std::vector<float> &samples)
{
    size_t crossings = 0;
    size_t loud = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) < 0.02f && std::fabs(samples[i - 1]) < 0.02f)
            continue;
        ++loud;
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    }
    return loud == 0 ? 0 : double(crossings) / 2.0 / (double(loud) / kRate);
}

} // namespace

class TestAudioPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tone;

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("PH_SERVICES_WORK"), "run under tools/test-services");
        m_tone = writeM4a(m_dir.filePath(QStringLiteral("tone.m4a")), tone(4.0, 440));
        QVERIFY(!m_tone.isEmpty());
    }

    // Speech from espeak-ng, kept as the recorder keeps audio, is heard.
    void speechReachesTheSpeakers()
    {
        const QString wav = m_dir.filePath(QStringLiteral("speech.wav"));
        QCOMPARE(QProcess::execute(QStringLiteral("espeak-ng"),
                                   {QStringLiteral("-w"), wav, QStringLiteral("Send the deck by Friday, please.")}),
                 0);
        const auto speech = speech::readAudioFile(wav, kRate);
        QVERIFY(speech);
        const QString m4a = writeM4a(m_dir.filePath(QStringLiteral("speech.m4a")), speech->samples);
        QVERIFY(!m4a.isEmpty());

        OrvoAudioPlayer player;
        QVERIFY(opened(player, m4a));
        QVERIFY(std::fabs(player.duration() - double(speech->samples.size()) / kRate) < 0.2);
        Monitor monitor;
        QVERIFY(monitor.start());
        const size_t pressed = monitor.mark();
        player.togglePlayback();
        QVERIFY(player.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
        QCOMPARE(player.position(), player.duration());
        QTRY_VERIFY_WITH_TIMEOUT(monitor.soundEndedSince(pressed), 10000);
        QVERIFY2(monitor.loudSeconds(pressed) > 0.5, qPrintable(QString::number(monitor.loudSeconds(pressed))));
    }

    // A play that comes a while after the opening, as when a user reads the
    // summary first, is heard at once and the playhead moves; so is a resume
    // after a pause and a play from a place chosen at rest. Before: the
    // sound-server stream opened at load played silence for as long as the
    // wait had lasted, with the playhead at 0:00.
    void playsAfterAWait()
    {
        OrvoAudioPlayer player;
        QVERIFY(opened(player, m_tone));
        Monitor monitor;
        QVERIFY(monitor.start());
        // Each wait below is the user's (it is what the player must not
        // play as silence); what is heard after each press is counted in the
        // monitor's samples.
        const auto heardAtOnce = [&monitor](size_t pressed) {
            if (!QTest::qWaitFor([&] { return monitor.loudSeconds(pressed) >= 0.3; }, 10'000))
                return false;
            const double silence = monitor.silenceBeforeSound(pressed);
            qInfo("%.2f s of silence before the sound", silence);
            return silence < 1.5;
        };
        QTest::qWait(5000);
        player.togglePlayback();
        QVERIFY(heardAtOnce(monitor.mark()));
        QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 1.0, 10'000);

        player.togglePlayback();
        const double paused = player.position();
        QTest::qWait(3000);
        player.togglePlayback();
        QVERIFY(heardAtOnce(monitor.mark()));
        QTRY_VERIFY_WITH_TIMEOUT(player.position() >= paused + 0.5, 10'000);

        player.stop();
        player.load(m_tone);
        player.seek(1.5);
        QTest::qWait(3000);
        QCOMPARE(player.position(), 1.5);
        player.togglePlayback();
        QVERIFY(heardAtOnce(monitor.mark()));
        QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 2.3, 10'000);
        QVERIFY(player.isPlaying());
        player.stop();
    }

    // 2× takes half the time and keeps the pitch; 1× for comparison.
    void rateKeepsThePitch_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("rate");
        QTest::newRow("1x") << 0 << 1.0;
        QTest::newRow("2x") << 2 << 2.0;
    }
    void rateKeepsThePitch()
    {
        QFETCH(int, steps);
        QFETCH(double, rate);
        OrvoAudioPlayer player;
        for (int i = 0; i < steps; ++i)
            player.cycleRate(); // before the load: kept for it
        QVERIFY(opened(player, m_tone));
        QCOMPARE(player.rate(), rate);
        Monitor monitor;
        QVERIFY(monitor.start());
        const size_t pressed = monitor.mark();
        player.playFrom(0);
        // The four seconds of the recording last 4 / rate seconds of what the
        // speakers play (a busy machine's gaps are silence, not counted).
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.soundEndedSince(pressed), 10'000);
        const double heardFor = monitor.loudSeconds(pressed);
        QVERIFY2(std::fabs(heardFor - 4.0 / rate) < 0.2 * 4.0 / rate, qPrintable(QString::number(heardFor)));
        const double frequency = frequencyOf(monitor.samples(pressed));
        QVERIFY2(std::fabs(frequency - 440) < 40, qPrintable(QString::number(frequency)));
    }

    void transport()
    {
        OrvoAudioPlayer player;
        QVERIFY(opened(player, m_tone));
        QVERIFY(std::fabs(player.duration() - 4.0) < 0.1);
        player.seek(-3);
        QCOMPARE(player.position(), 0.0);
        QVERIFY(!player.isPlaying());
        player.seek(99);
        QCOMPARE(player.position(), player.duration());
        player.seek(10);
        player.seek(2.5);
        QCOMPARE(player.position(), 2.5);
        player.skipBack();
        QCOMPARE(player.position(), 0.0);
        player.playFrom(-1);
        QVERIFY(player.isPlaying());
        QCOMPARE(player.position(), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0.3, 5000);
        player.togglePlayback();
        QVERIFY(!player.isPlaying());
        const double paused = player.position();
        QTest::qWait(400);
        QVERIFY(std::fabs(player.position() - paused) < 0.05);

        // The rate steps, applied at once.
        QCOMPARE(player.rate(), 1.0);
        player.cycleRate();
        QCOMPARE(player.rate(), 1.5);
        player.cycleRate();
        QCOMPARE(player.rate(), 2.0);
        player.cycleRate();
        QCOMPARE(player.rate(), 1.0);

        // A load of the same file changes nothing while it plays.
        player.playFrom(1);
        player.load(m_tone);
        QVERIFY(player.isPlaying());
        player.stop();
        QVERIFY(!player.isPlaying());
        QVERIFY(player.isLoaded());
    }

    // A recording whose writer never closed it (a fragment a second, as a
    // killed recording leaves it, never made plain) reads at first as long
    // as what was parsed ahead of the first play: its length is learnt as it
    // plays, and the playhead goes past it.
    void aCutFileLearnsItsLengthAsItPlays()
    {
        const QString cut = m_dir.filePath(QStringLiteral("cut.m4a"));
        {
            auto writer = speech::AudioFileWriter::create(cut + QStringLiteral(".open"),
                                                          speech::AudioFileWriter::Format::Aac, kRate);
            QVERIFY(writer);
            const std::vector<float> samples = tone(8.0, 440);
            for (size_t at = 0; at < samples.size(); at += 1'600)
                QVERIFY(writer->write(samples.data() + at, std::min<size_t>(1'600, samples.size() - at)));
            QVERIFY(QFile::copy(cut + QStringLiteral(".open"), cut));
        }
        OrvoAudioPlayer player;
        QVERIFY(opened(player, cut));
        const double first = player.duration();
        QVERIFY2(first < 7.0, qPrintable(QString::number(first)));
        player.togglePlayback();
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > first + 0.5, 15'000);
        QVERIFY(player.duration() > first);
        player.stop();
    }

    // The playhead is refreshed while the recording plays, and at rest
    // (opened, paused, at the end, stopped) nothing is: a paused player on
    // screen wakes nothing. After a stop, back on the same file, a play moves
    // the playhead again.
    void ticksOnlyWhilePlaying()
    {
        OrvoAudioPlayer player;
        QVERIFY(opened(player, m_tone));
        QVERIFY(!player.isTicking());
        player.togglePlayback();
        QVERIFY(player.isTicking());
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0.3, 10'000);
        player.togglePlayback();
        QVERIFY(!player.isTicking());
        const double paused = player.position();
        player.seek(paused + 0.5);
        QVERIFY(!player.isTicking());
        player.playFrom(1);
        QVERIFY(player.isTicking());
        player.stop();
        QVERIFY(!player.isTicking());
        player.load(m_tone);
        QVERIFY(!player.isTicking());
        player.togglePlayback();
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 1.3, 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 20'000);
        QCOMPARE(player.position(), player.duration());
        QVERIFY(!player.isTicking());
    }

    // The media framework can stall on a file without a word (it has on a
    // damaged one): an open it says nothing of is made afresh once, and one
    // as silent again counts as failed; the user's retry then opens the file.
    void aSilentOpenIsMadeAfreshThenTold()
    {
        QVERIFY(test::HeldFileSource::use(true));
        const auto ownSource = qScopeGuard([] { test::HeldFileSource::use(false); });
        ManualClock clock;
        OrvoAudioPlayer player(clock);
        test::HeldFileSource::holdNextRead(std::chrono::seconds(2));
        player.load(m_tone);
        QVERIFY(player.isOpening());
        // Whichever open reads first, the second one's read is held too.
        test::HeldFileSource::holdNextRead(std::chrono::seconds(2));
        clock.advance(OrvoAudioPlayer::kOpenPatience);
        QVERIFY(player.isOpening());
        clock.advance(OrvoAudioPlayer::kOpenPatience);
        QVERIFY(!player.isOpening());
        QVERIFY(!player.isLoaded());
        player.retry();
        QVERIFY(QTest::qWaitFor([&] { return !player.isOpening(); }, kOpenWait));
        QVERIFY(player.isLoaded());
        QVERIFY(std::fabs(player.duration() - 4.0) < 0.1);
    }

    // A disk that answers a read only after longer than a quick computer
    // takes to open a recording (8 s, where the player once gave up after
    // 5 s and never tried again): the player says it is opening the whole
    // time, never that the file could not be opened, then loads it whole. A
    // play whose start meets such a read too plays the recording to its end.
    void aSlowOpenStillPlays()
    {
        QVERIFY(test::HeldFileSource::use(true));
        const auto ownSource = qScopeGuard([] { test::HeldFileSource::use(false); });
        const auto slowRead = [] {
            const int held = test::HeldFileSource::heldReads();
            test::HeldFileSource::holdNextRead(std::chrono::seconds(8));
            return held;
        };
        OrvoAudioPlayer player;
        int held = slowRead();
        player.load(m_tone);
        bool toldFailed = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                toldFailed = toldFailed || (!player.isLoaded() && !player.isOpening());
                return test::HeldFileSource::heldReads() > held;
            },
            kOpenWait));
        QVERIFY2(!toldFailed, "an open still under way was told as a failure");
        QVERIFY(QTest::qWaitFor([&] { return !player.isOpening(); }, kOpenWait));
        QVERIFY(player.isLoaded());
        QVERIFY(std::fabs(player.duration() - 4.0) < 0.1);

        Monitor monitor;
        QVERIFY(monitor.start());
        const size_t pressed = monitor.mark();
        held = slowRead();
        player.togglePlayback();
        QVERIFY(player.isPlaying());
        QVERIFY(QTest::qWaitFor([&] { return test::HeldFileSource::heldReads() > held; }, kOpenWait));
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), kOpenWait);
        QCOMPARE(player.position(), player.duration());
        QTRY_VERIFY_WITH_TIMEOUT(monitor.soundEndedSince(pressed), 10'000);
        QVERIFY2(monitor.loudSeconds(pressed) > 3.5, qPrintable(QString::number(monitor.loudSeconds(pressed))));
    }

    void filesThatDoNotOpen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        static const char damaged[] = "\x00\x00\x00\x18"
                                      "ftypM4A not really an mpeg-4 file";
        QTest::newRow("damaged") << QByteArray(damaged, sizeof damaged - 1);
    }
    void filesThatDoNotOpen()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".m4a"));
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        OrvoAudioPlayer player;
        QVERIFY(!opened(player, path));
        QCOMPARE(player.duration(), 0.0);
        player.togglePlayback();
        player.playFrom(2);
        player.seek(1);
        player.skipBack();
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.position(), 0.0);
        QVERIFY(OrvoAudioPlayer::computePeaks(path, 160).isEmpty());
        // Tried again once the file can be read, on the user's retry, and
        // on a later load.
        QFile::remove(path);
        QVERIFY(QFile::copy(m_tone, path));
        player.retry();
        QVERIFY(player.isOpening());
        QVERIFY(QTest::qWaitFor([&] { return !player.isOpening(); }, kOpenWait));
        QVERIFY(player.isLoaded());
        QVERIFY(std::fabs(player.duration() - 4.0) < 0.1);
        OrvoAudioPlayer later;
        QFile::remove(path);
        QVERIFY(!opened(later, path));
        QVERIFY(opened(later, m_tone));
    }

    void reduction_data()
    {
        QTest::addColumn<std::vector<float>>("magnitudes");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<QList<float>>("peaks");
        QTest::newRow("fewer than buckets")
            << std::vector<float> {0.1f, 0.4f, 0.2f} << 5 << QList<float> {0.25f, 1.0f, 0.5f};
        QTest::newRow("max per bucket") << std::vector<float> {0.1f, 0.2f, 0.8f, 0.4f, 0.3f} << 2
                                        << QList<float> {0.25f, 1.0f};
        QTest::newRow("silence") << std::vector<float>(10, 0.0f) << 4 << QList<float> {0, 0, 0, 0};
        QTest::newRow("nothing") << std::vector<float>() << 4 << QList<float>();
        QTest::newRow("no buckets") << std::vector<float> {0.5f} << 0 << QList<float>();
    }
    void reduction()
    {
        QFETCH(std::vector<float>, magnitudes);
        QFETCH(int, buckets);
        QFETCH(QList<float>, peaks);
        QCOMPARE(OrvoAudioPlayer::reducePeaks(magnitudes, buckets), peaks);
    }

    // The peaks of a recording of any length from a fixed amount of memory:
    // up to the collector's capacity exactly the reduction of every
    // magnitude; past it neighbours merge, and a loud moment still lands in
    // its bucket, the loudest 1.0. Samples come in chunks of any size.
    void peakCollector()
    {
        using Collector = OrvoAudioPlayer::PeakCollector;
        std::vector<float> samples(size_t(Collector::kPeakStride) * 1'000, 0.1f);
        samples[Collector::kPeakStride * 700 + 3] = -0.8f;
        std::vector<float> magnitudes(1'000, 0.1f);
        magnitudes[700] = 0.8f;
        Collector exact(1'024);
        exact.add(samples.data(), samples.size());
        QCOMPARE(exact.finish(10), OrvoAudioPlayer::reducePeaks(magnitudes, 10));

        std::vector<float> longer(size_t(Collector::kPeakStride) * 100'000, -0.25f);
        longer[size_t(Collector::kPeakStride) * 55'000 + 5] = 1.0f;
        Collector folded(1'024);
        for (size_t at = 0; at < longer.size(); at += 999)
            folded.add(longer.data() + at, std::min<size_t>(999, longer.size() - at));
        QVERIFY(folded.blockWidth() > 1);
        const QList<float> peaks = folded.finish(10);
        QCOMPARE(peaks.size(), 10);
        for (qsizetype i = 0; i < peaks.size(); ++i)
            QCOMPARE(peaks.at(i), i == 5 ? 1.0f : 0.25f);
    }

    void peaksOfFiles()
    {
        OrvoAudioPlayer::clearPeakCache();
        // The loudest bucket is exactly 1.0.
        const QList<float> toned = OrvoAudioPlayer::computePeaks(m_tone, 160);
        QCOMPARE(toned.size(), 160);
        QCOMPARE(*std::max_element(toned.cbegin(), toned.cend()), 1.0f);
        // Silence: all 0.
        const QString silent = writeM4a(m_dir.filePath(QStringLiteral("silent.m4a")), std::vector<float>(kRate, 0.0f));
        const QList<float> quiet = OrvoAudioPlayer::computePeaks(silent, 160);
        QVERIFY(!quiet.isEmpty());
        QVERIFY(std::all_of(quiet.cbegin(), quiet.cend(), [](float value) { return value == 0; }));
        // A few samples give one value per kept sample.
        const QString brief = writeM4a(m_dir.filePath(QStringLiteral("brief.m4a")), tone(0.05, 300));
        const QList<float> few = OrvoAudioPlayer::computePeaks(brief, 1000);
        QVERIFY(!few.isEmpty());
        QVERIFY(few.size() < 1000);

        // No sound to read: empty, cached, and not read again.
        const QString trackless = m_dir.filePath(QStringLiteral("trackless.m4a"));
        QFile file(trackless);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not audio at all");
        file.close();
        std::optional<QList<float>> result;
        QObject context;
        OrvoAudioPlayer::peaks(trackless, 160, &context, [&](const QList<float> &peaks) { result = peaks; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isEmpty());
        QCOMPARE(OrvoAudioPlayer::cachedPeaks(trackless), std::optional(QList<float>()));
        const int decodes = OrvoAudioPlayer::peakDecodeCount();
        result.reset();
        OrvoAudioPlayer::peaks(trackless, 160, &context, [&](const QList<float> &peaks) { result = peaks; });
        QVERIFY(result.has_value()); // at once, from the cache
        QCOMPARE(OrvoAudioPlayer::peakDecodeCount(), decodes);

        // A second opening of a recording draws from the cache.
        result.reset();
        OrvoAudioPlayer::peaks(m_tone, 160, &context, [&](const QList<float> &peaks) { result = peaks; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, toned);
        QCOMPARE(OrvoAudioPlayer::cachedPeaks(m_tone), std::optional(toned));
    }
};

QTEST_MAIN(TestAudioPlayer)
#include "tst_audioplayer.moc"
