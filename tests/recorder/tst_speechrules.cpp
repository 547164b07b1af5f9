// The per-chunk rules of the recording: speech gate, cut point, audible
// count, meters, pre-roll, capture stamps and the clock text.

#include "recorder/OrvoSpeechRules.h"

#include <QTest>

#include <cmath>

using namespace ph::recorder;
using Speaker = TranscriptLine::Speaker;
using namespace std::chrono_literals;

// Lets addColumn and QFETCH carry the vector inside a QVariant. The macro belongs at global scope.
Q_DECLARE_METATYPE(std::vector<float>)

namespace {

// `count` samples whose mean square is exactly `meanSquare` (a constant level).
std::vector<float> level(qint64 count, double meanSquare)
{
    // A constant signal x has mean square x², hence the root: a meanSquare of 1e-2 gives samples
    // of 0.1.
    return std::vector<float>(size_t(count), float(std::sqrt(meanSquare)));
}

// A chunk of the gate: samples and rms.
struct Feed
{
    // Signed, so that a row can feed a negative length and check that it is ignored.
    qint64 count;
    float rms;
};

} // namespace

// Placed after the unnamed namespace closes, because the macro needs global scope and the complete
// Feed.
Q_DECLARE_METATYPE(QList<Feed>)

class TestSpeechRules : public QObject
{
    Q_OBJECT

private slots:
    // Voiced chunks add their length to the credit and quiet ones take away half of theirs. The
    // gate commits once the credit reaches 12 800 samples, which is 0.8 s at 16 kHz.
    void gate_data()
    {
        QTest::addColumn<QList<Feed>>("feeds");
        QTest::addColumn<int>("commitsAt"); // index of the committing chunk, -1: none
        // The credit left after the last chunk of the row, not at the moment of the commit.
        QTest::addColumn<qint64>("credit");

        QTest::newRow("12 800 voiced commit at once") << QList<Feed> {{12'800, 0.02f}} << 0 << qint64(12'800);
        QTest::newRow("12 799 voiced do not") << QList<Feed> {{12'799, 0.02f}} << -1 << qint64(12'799);
        QTest::newRow("rms exactly 0.012 is quiet") << QList<Feed> {{20'000, 0.012f}} << -1 << qint64(0);
        // 10 000 - 20 000 / 2 = 0, so the last chunk starts from nothing and ends one sample short
        // of the commit.
        QTest::newRow("quiet drains half its length, floor 0")
            << QList<Feed> {{10'000, 0.02f}, {20'000, 0.0f}, {12'799, 0.02f}} << -1 << qint64(12'799);
        QTest::newRow("after draining, 12 800 again")
            << QList<Feed> {{10'000, 0.02f}, {20'000, 0.0f}, {12'800, 0.02f}} << 2 << qint64(12'800);
        // 3 / 2 is taken as 1: 10 000 - 1 + 2 800 = 12 799. Any fix of the rounding direction
        // shows up in this credit.
        QTest::newRow("quiet takes half, rounded down")
            << QList<Feed> {{10'000, 0.02f}, {3, 0.0f}, {2'800, 0.02f}} << -1 << qint64(12'799);
        // The credit freezes at the commit: the second chunk neither raises it to 26 000 nor
        // reports another commit.
        QTest::newRow("commits once, then stays")
            << QList<Feed> {{13'000, 0.02f}, {13'000, 0.02f}} << 0 << qint64(13'000);
        // The rms is loud on purpose, so only the length can make the gate skip these chunks.
        QTest::newRow("empty and negative chunks change nothing")
            << QList<Feed> {{0, 0.5f}, {-5, 0.5f}} << -1 << qint64(0);
    }
    void gate()
    {
        QFETCH(QList<Feed>, feeds);
        QFETCH(int, commitsAt);
        QFETCH(qint64, credit);
        OrvoSpeechGate gate;
        int committed = -1;
        for (int i = 0; i < feeds.size(); ++i) {
            if (gate.feed(feeds.at(i).count, feeds.at(i).rms)) {
                QCOMPARE(committed, -1); // true exactly once
                committed = i;
            }
        }
        QCOMPARE(committed, commitsAt);
        QCOMPARE(gate.committed, commitsAt >= 0);
        QCOMPARE(gate.credit, credit);
        // A reset must also clear the committed flag, or the next recording could never wait for
        // speech; comparing whole gates covers both fields.
        gate.reset();
        QCOMPARE(gate, OrvoSpeechGate());
    }

    // The cut is the end of the last quiet 480-sample frame (30 ms at 16 kHz) that starts in the
    // second half of the limit. Without such a frame it is the limit itself, or the end of shorter
    // input.
    void cutPoint_data()
    {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("cut");

        const double loud = 1e-2;
        const double quiet = 1.5e-5; // just under the threshold
        QTest::newRow("nothing") << std::vector<float>() << qint64(80'000) << qint64(0);
        // 10 000 samples lie beyond the limit; they must not push the cut past 80 000.
        QTest::newRow("no quiet frame: the limit") << level(90'000, loud) << qint64(80'000) << qint64(80'000);
        {
            auto samples = level(80'000, loud);
            // 60 000 is 125 × 480, so the silence fills one grid frame. The cut falls behind it,
            // which leaves the pause in the earlier window.
            std::fill(samples.begin() + 60'000, samples.begin() + 60'480, 0.0f);
            QTest::newRow("quiet frame 60 000-60 480") << samples << qint64(80'000) << qint64(60'480);
        }
        {
            // Quiet, but off the 480 grid: the frames it straddles stay loud.
            auto samples = level(80'000, loud);
            // The frame from 60 000 keeps 100 loud samples: 1e-2 × 100 / 480 is about 2.1e-3, far
            // above the threshold. The next frame keeps 380.
            std::fill(samples.begin() + 60'100, samples.begin() + 60'580, 0.0f);
            QTest::newRow("quiet off the grid") << samples << qint64(80'000) << qint64(80'000);
        }
        {
            auto samples = level(80'000, loud);
            // The frame ends at 40 320, past the middle, but starts at 39 840, before it. The
            // start decides, so it is not used.
            std::fill(samples.begin() + 39'840, samples.begin() + 40'320, 0.0f);
            QTest::newRow("quiet only in the first half") << samples << qint64(80'000) << qint64(80'000);
        }
        {
            auto samples = level(80'000, loud);
            // 40 320 is the first grid position past the middle, so this frame would qualify
            // alone; the later one gives the longer window.
            std::fill(samples.begin() + 40'320, samples.begin() + 40'800, 0.0f);
            std::fill(samples.begin() + 50'400, samples.begin() + 50'880, 0.0f);
            QTest::newRow("the last quiet frame wins") << samples << qint64(80'000) << qint64(50'880);
        }
        {
            auto samples = level(80'000, loud);
            auto frame = level(480, quiet);
            // 79 200 is 165 × 480, the last frame that fits whole below 80 000.
            std::copy(frame.begin(), frame.end(), samples.begin() + 79'200);
            QTest::newRow("just under the threshold is quiet") << samples << qint64(80'000) << qint64(79'680);
        }
        // 166 whole frames make 79 680; the remaining 320 samples are no frame and stay behind the
        // cut.
        QTest::newRow("all quiet: the last whole frame") << level(80'000, 0.0) << qint64(80'000) << qint64(79'680);
        // The only whole frame below 800 starts at 0, which is too early to cut after, so the
        // limit stands although everything is quiet.
        QTest::newRow("short input, small limit: at least frame 480")
            << level(1'000, 0.0) << qint64(800) << qint64(800);
        // Frames are bounded by the data here: 104 × 480 = 49 920, with 80 samples left over.
        QTest::newRow("fewer samples than the limit") << level(50'000, 0.0) << qint64(80'000) << qint64(49'920);
        QTest::newRow("zero limit") << level(1'000, 0.0) << qint64(0) << qint64(0);
    }
    void cutPoint()
    {
        QFETCH(std::vector<float>, samples);
        QFETCH(qint64, limit);
        QFETCH(qint64, cut);
        QCOMPARE(windowCutPoint(samples, limit), cut);
    }

    // Each 480-sample frame counts with its full length or not at all, by its mean square. The
    // rows at 1.5e-5 and 2e-5 bracket the threshold.
    void audibleCount_data()
    {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<qint64>("audible");

        QTest::newRow("empty") << std::vector<float>() << qint64(0);
        QTest::newRow("silence") << level(16'000, 0.0) << qint64(0);
        QTest::newRow("just under the threshold") << level(4'800, 1.5e-5) << qint64(0);
        QTest::newRow("above the threshold") << level(4'800, 2e-5) << qint64(4'800);
        {
            auto samples = level(1'000, 1e-2); // frames 0-480, 480-960 and a short 40
            QTest::newRow("short last frame counts its length") << samples << qint64(1'000);
        }
        {
            auto samples = level(4'800, 0.0);
            std::fill(samples.begin() + 960, samples.begin() + 1'440, 0.5f);
            // Sample 3 000 lies in the frame from 2 880, whose mean square becomes 1 / 480, about
            // 2.1e-3. With the frame from 960 that makes 2 × 480 = 960.
            samples[3'000] = 1.0f; // one loud sample lifts its frame
            QTest::newRow("frames counted whole") << samples << qint64(960);
        }
    }
    void audibleCount()
    {
        QFETCH(std::vector<float>, samples);
        QFETCH(qint64, audible);
        QCOMPARE(audibleSampleCount(samples), audible);
    }

    void rmsAndPeakOfChunks()
    {
        // Empty input yields the default value instead of a division by a zero count.
        QCOMPARE(rmsAndPeak(std::vector<float>()), RmsPeak());
        const RmsPeak stats = rmsAndPeak(std::vector<float> {0.5f, -0.5f, 0.5f, -1.0f});
        // The peak is a magnitude: the largest positive sample is only 0.5, and -1.0 gives the
        // 1.0.
        QCOMPARE(stats.peak, 1.0f);
        QCOMPARE(stats.rms, float(std::sqrt((0.25 * 3 + 1.0) / 4.0)));
    }

    // youPct is the microphone's share of all voiced samples, and quiet chunks count for neither
    // side. With nothing voiced it rests at 50.
    void meters_data()
    {
        QTest::addColumn<QList<Feed>>("mic");
        QTest::addColumn<QList<Feed>>("them");
        QTest::addColumn<int>("youPct");
        QTest::addColumn<bool>("talk");
        QTest::addColumn<bool>("dead");

        QTest::newRow("nothing voiced: 50") << QList<Feed> {{16'000, 0.001f}} << QList<Feed> {} << 50 << false << false;
        QTest::newRow("only the microphone: 100")
            << QList<Feed> {{16'000, 0.05f}} << QList<Feed> {} << 100 << false << false;
        QTest::newRow("a third from the microphone")
            << QList<Feed> {{10'000, 0.05f}} << QList<Feed> {{20'000, 0.05f}} << 33 << false << false;
        // 1 / 8 is 12.5 %, which must become 13; rounding halves to even would give 12.
        QTest::newRow("halves round away from zero")
            << QList<Feed> {{1, 0.05f}} << QList<Feed> {{7, 0.05f}} << 13 << false << false;
        // The two sides are added up: 64 000 + 64 000 = 128 000 samples, 8 s at 16 kHz.
        QTest::newRow("more than 127 999 voiced: talk")
            << QList<Feed> {{64'000, 0.05f}} << QList<Feed> {{64'000, 0.05f}} << 50 << true << false;
        QTest::newRow("127 999 is not yet talk")
            << QList<Feed> {{63'999, 0.05f}} << QList<Feed> {{64'000, 0.05f}} << 50 << false << false;
        // The microphone did deliver chunks, but none voiced, so its share is 0 / 128 000 while
        // the far end alone reaches the talk signal.
        QTest::newRow("far end talks, microphone silent: dead")
            << QList<Feed> {{16'000, 0.001f}} << QList<Feed> {{128'000, 0.05f}} << 0 << true << true;
        QTest::newRow("empty chunk changes nothing")
            << QList<Feed> {{0, 0.5f}} << QList<Feed> {} << 50 << false << false;
    }
    void meters()
    {
        QFETCH(QList<Feed>, mic);
        QFETCH(QList<Feed>, them);
        QFETCH(int, youPct);
        QFETCH(bool, talk);
        QFETCH(bool, dead);
        TalkMeters meters;
        // The microphone goes first, so that its voiced count is already in place when far-end
        // chunks recompute the dead hint.
        for (const Feed &feed : mic)
            meters.update(feed.count, Speaker::Me, feed.rms);
        for (const Feed &feed : them)
            meters.update(feed.count, Speaker::Them, feed.rms);
        QCOMPARE(meters.youPct, youPct);
        QCOMPARE(meters.hasTalkSignal, talk);
        QCOMPARE(meters.micLikelyDead, dead);
    }

    void levelSmoothsAndClips()
    {
        TalkMeters meters;
        meters.update(100, Speaker::Me, 0.07f);
        // An rms of 0.07 maps to 0.5, half of full scale, and a new chunk weighs 0.4 against 0.6
        // for the old level: 0.4 × 0.5 = 0.2.
        QVERIFY(qAbs(meters.level - 0.4 * 0.5) < 1e-6);
        meters.update(100, Speaker::Them, 1.0f); // clipped at full scale
        // Both speakers move the same level: 0.6 × 0.2 + 0.4 × 1 = 0.52.
        QVERIFY(qAbs(meters.level - (0.6 * 0.2 + 0.4)) < 1e-6);
        // An empty chunk must not even smooth; otherwise the level would rise to 0.6 × 0.52 + 0.4
        // = 0.712.
        meters.update(0, Speaker::Them, 1.0f); // nothing
        QVERIFY(qAbs(meters.level - 0.52) < 1e-6);
    }

    // The clock sets the dead-microphone hint after 9 s; the next voiced
    // far-end chunk recomputes it from the counters.
    void deadMicrophoneAfterNineSeconds()
    {
        TalkMeters meters;
        // Exactly 9 s is not enough; the hint needs more.
        meters.tick(9);
        QVERIFY(!meters.micLikelyDead);
        meters.tick(10);
        QVERIFY(meters.micLikelyDead);
        // 16 000 voiced far-end samples are well short of the talk signal, so the recomputed hint
        // goes off until the next tick.
        meters.update(16'000, Speaker::Them, 0.05f);
        QVERIFY(!meters.micLikelyDead);
        meters.tick(11);
        QVERIFY(meters.micLikelyDead);
        // A single short voiced chunk proves the microphone alive, and later ticks then leave the
        // hint off.
        meters.update(100, Speaker::Me, 0.05f);
        meters.tick(12);
        QVERIFY(!meters.micLikelyDead);
    }

    void preroll_data()
    {
        QTest::addColumn<QList<int>>("ages"); // seconds before now, oldest first
        QTest::addColumn<int>("kept");

        QTest::newRow("empty") << QList<int> {} << 0;
        QTest::newRow("all within 15 s") << QList<int> {14, 10, 0} << 3;
        QTest::newRow("exactly 15 s is kept") << QList<int> {15, 3} << 2;
        QTest::newRow("older falls out") << QList<int> {20, 16, 15, 1} << 2;
        // Trimming only takes entries off the front and stops at the first recent one: 30 goes, 5
        // stays, and 29 behind it stays too.
        QTest::newRow("kept from the first recent one on") << QList<int> {30, 5, 29, 1} << 3;
    }
    void preroll()
    {
        QFETCH(QList<int>, ages);
        QFETCH(int, kept);
        const CaptureTime now = CaptureTime(100s);
        std::deque<PrerollEntry> entries;
        for (int age : ages)
            entries.push_back({std::vector<float>(10), Speaker::Me, now - std::chrono::seconds(age)});
        trimPreroll(entries, now);
        QCOMPARE(int(entries.size()), kept);
        // The newest entry must survive, which shows that the old end was trimmed.
        if (kept > 0)
            QCOMPARE(entries.back().at, now - std::chrono::seconds(ages.last()));
    }

    // Stamps follow the stream's sample count, whenever the chunks arrive: a
    // chunk that arrives late keeps its place, an early arrival shows the
    // first one was late, and a gap moves the timeline on.
    void captureStamps_data()
    {
        // An arrival marks the end of its chunk, so a 100 ms chunk arriving at 100 is stamped 0.
        QTest::addColumn<QList<int>>("arrivalsMs"); // chunks of 1600 samples (100 ms)
        QTest::addColumn<QList<int>>("stampsMs");

        QTest::newRow("steady") << QList<int> {100, 200, 300} << QList<int> {0, 100, 200};
        // The fifth chunk ends at sample 8 000, 500 ms, exactly when it arrives, so the delay
        // before it has left no shift.
        QTest::newRow("bunched late arrivals keep their place")
            << QList<int> {100, 450, 450, 450, 500} << QList<int> {0, 100, 200, 300, 400};
        // The first stamp is 150 - 100 = 50. The second arrival puts the stream's start at 200 -
        // 200 = 0, so later stamps follow that start; the 50 already handed out stays.
        QTest::newRow("the first arrived late") << QList<int> {150, 200, 300} << QList<int> {50, 0 + 100, 200};
        // The third chunk was due at 300 and comes 800 ms late, so it keeps its counted place at
        // 200.
        QTest::newRow("a late chunk within a second is no gap")
            << QList<int> {100, 200, 1100, 1100} << QList<int> {0, 100, 200, 300};
        // Here the third chunk is 1 200 ms late, so the timeline restarts from its arrival: 1 500
        // - 100 = 1 400.
        QTest::newRow("a gap moves on") << QList<int> {100, 200, 1500, 1600} << QList<int> {0, 100, 1400, 1500};
    }
    void captureStamps()
    {
        QFETCH(QList<int>, arrivalsMs);
        QFETCH(QList<int>, stampsMs);
        // One stamper serves the whole row, since each stamp depends on the chunks before it.
        CaptureStamper stamper(16'000);
        const CaptureTime origin = CaptureTime(10s);
        for (int i = 0; i < arrivalsMs.size(); ++i) {
            const CaptureTime at = stamper.stamp(1'600, origin + std::chrono::milliseconds(arrivalsMs.at(i)));
            QCOMPARE(std::chrono::duration_cast<std::chrono::milliseconds>(at - origin).count(), stampsMs.at(i));
        }
    }

    void elapsedText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0:00");
        QTest::newRow("9") << qint64(9) << QStringLiteral("0:09");
        QTest::newRow("59") << qint64(59) << QStringLiteral("0:59");
        QTest::newRow("60") << qint64(60) << QStringLiteral("1:00");
        QTest::newRow("3599") << qint64(3599) << QStringLiteral("59:59");
        // The hour field appears only from here on, and the minutes are then padded to two digits.
        QTest::newRow("3600") << qint64(3600) << QStringLiteral("1:00:00");
        QTest::newRow("3661") << qint64(3661) << QStringLiteral("1:01:01");
        // A negative time, as after a clock set back, shows as zero rather than with a minus sign.
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("0:00");
    }
    void elapsedText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatElapsed(seconds), text);
    }
};

// Runs without an application object, which suffices as the rules are plain calculations; a test
// needing an event loop would need another main macro.
QTEST_APPLESS_MAIN(TestSpeechRules)
#include "tst_speechrules.moc"
