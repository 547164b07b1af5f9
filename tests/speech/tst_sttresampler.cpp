// The streaming resampler to 16 kHz: chunk sizes, empty input, source-rate
// changes, pass-through, and a sine that crosses many chunk joins without a
// click.

#include "speech/STTResampler.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace ph::speech;

namespace {

std::vector<float> sine(double frequency, double rate, size_t count, size_t offset = 0)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * frequency * double(i + offset) / rate));
    return samples;
}

} // namespace

class TestSTTResampler : public QObject
{
    Q_OBJECT

private slots:
    void chunkLength()
    {
        STTResampler resampler(16'000);
        const auto first = resampler.convert(sine(440, 48'000, 4'800));
        QVERIFY(first);
        // At most the output room of floor(1/3 * 4800) + 1; the filter may
        // hold some back on the first call.
        QVERIFY(first->size() <= 1'601);
        QVERIFY(first->size() > 1'000);
        size_t total = first->size();
        for (int i = 1; i < 10; ++i)
            total += resampler.convert(sine(440, 48'000, 4'800, size_t(i) * 4'800))->size();
        // The filter's delay (some 35 ms) stays inside; it does not grow.
        QVERIFY(total > 15'000 && total <= 16'000);
    }

    void emptyInput()
    {
        STTResampler resampler(16'000);
        const auto out = resampler.convert(nullptr, 0);
        QVERIFY(out && out->empty());
        QVERIFY(!resampler.hasConverter());
    }

    void sourceRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("expectedRate");
        QTest::addColumn<bool>("newConverter");
        QTest::addColumn<bool>("logs");
        QTest::newRow("zero") << 0.0 << 48'000.0 << false << false;
        QTest::newRow("negative") << -44'100.0 << 48'000.0 << false << false;
        QTest::newRow("not a number") << std::nan("") << 48'000.0 << false << false;
        QTest::newRow("same") << 48'000.0 << 48'000.0 << false << false;
        QTest::newRow("44.1 kHz") << 44'100.0 << 44'100.0 << true << true;
    }
    void sourceRate()
    {
        QFETCH(double, rate);
        QFETCH(double, expectedRate);
        QFETCH(bool, newConverter);
        QFETCH(bool, logs);
        STTResampler resampler(16'000);
        QVERIFY(resampler.convert(sine(440, 48'000, 4'800)));
        QVERIFY(resampler.hasConverter());
        if (logs)
            QTest::ignoreMessage(QtInfoMsg, "STT resampler source rate → 44100.000000Hz");
        else
            QTest::failOnWarning(QRegularExpression("source rate"));
        resampler.setSourceRate(rate);
        QCOMPARE(resampler.sourceRate(), expectedRate);
        QCOMPARE(resampler.hasConverter(), !newConverter);
        const auto out = resampler.convert(sine(440, expectedRate, 4'410));
        QVERIFY(out);
        QVERIFY(out->size() <= size_t(16'000.0 / expectedRate * 4'410) + 1);
    }

    void passThrough()
    {
        STTResampler resampler(48'000);
        const std::vector<float> in = sine(440, 48'000, 1'000);
        QCOMPARE(*resampler.convert(in), in);
    }

    // A 440 Hz sine cut into 100 odd-sized chunks comes out as one smooth
    // sine: no sample-to-sample step beyond what the sine itself makes.
    void noClicksAtJoins()
    {
        STTResampler resampler(16'000);
        std::vector<float> out;
        size_t offset = 0;
        for (int i = 0; i < 100; ++i) {
            const size_t count = 480 + size_t(i % 7) * 37;
            const auto part = resampler.convert(sine(440, 48'000, count, offset));
            QVERIFY(part);
            out.insert(out.end(), part->begin(), part->end());
            offset += count;
        }
        QVERIFY(out.size() > offset / 3 - 1'000);
        // Largest step of a 0.5-amplitude 440 Hz sine at 16 kHz: 0.5 * 2π * 440 / 16000.
        const double maxStep = 0.5 * 2 * std::numbers::pi * 440 / 16'000;
        // Past the filter's start-up.
        for (size_t i = 200; i + 1 < out.size(); ++i)
            QVERIFY2(std::abs(out[i + 1] - out[i]) <= maxStep * 1.05, qPrintable(QString::number(i)));
        // And the level holds: RMS of a 0.5 sine is about 0.354.
        double sum = 0;
        for (size_t i = 200; i < out.size(); ++i)
            sum += double(out[i]) * out[i];
        QVERIFY(std::abs(std::sqrt(sum / double(out.size() - 200)) - 0.3536) < 0.01);
    }

    // Ending the stream gives back what the filter held: every input sample
    // reaches the output (a third of them at 16 kHz), the tail carries the
    // sine's level rather than silence, and the next chunk starts afresh.
    void flushGivesTheTail_data()
    {
        QTest::addColumn<double>("sourceRate");
        QTest::newRow("48 kHz") << 48'000.0;
        QTest::newRow("44.1 kHz") << 44'100.0;
    }
    void flushGivesTheTail()
    {
        QFETCH(double, sourceRate);
        STTResampler resampler(16'000);
        resampler.setSourceRate(sourceRate);
        const size_t chunk = size_t(sourceRate / 10);
        size_t total = 0;
        for (size_t i = 0; i < 10; ++i)
            total += resampler.convert(sine(440, sourceRate, chunk, i * chunk))->size();
        const auto tail = resampler.flush();
        QVERIFY(tail);
        QVERIFY2(tail->size() >= 160, qPrintable(QString::number(tail->size()))); // at least 10 ms held back
        QVERIFY(std::abs(double(total + tail->size()) - 16'000.0) <= 2);
        double sum = 0;
        for (size_t i = 0; i + 40 < tail->size(); ++i) // the very end rings out
            sum += double((*tail)[i]) * (*tail)[i];
        QVERIFY(std::abs(std::sqrt(sum / double(tail->size() - 40)) - 0.3536) < 0.03);
        QVERIFY(!resampler.hasConverter());
        QVERIFY(resampler.flush()->empty());
        QVERIFY(resampler.convert(sine(440, sourceRate, chunk)));
        QVERIFY(resampler.hasConverter());
    }

    void dropConverterStartsFresh()
    {
        STTResampler resampler(16'000);
        QVERIFY(resampler.convert(sine(440, 48'000, 4'800)));
        resampler.dropConverter();
        QVERIFY(!resampler.hasConverter());
        QVERIFY(resampler.convert(sine(440, 48'000, 4'800)));
        QVERIFY(resampler.hasConverter());
    }
};

QTEST_GUILESS_MAIN(TestSTTResampler)
#include "tst_sttresampler.moc"
