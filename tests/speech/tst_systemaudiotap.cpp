// The system-audio tap on the test services' PulseAudio: speech played into
// the speakers arrives; a switch of the default output reopens the recording
// there; a suspended output that delivers nothing is rebuilt three times and
// then left alone; a stop during a rebuild leaves no stream on the server.

#include "capture/CaptureProcessor.h"
#include "capture/PulseTestTools.h"
#include "platform/audio/AudioServer.h"
#include "speech/OrvoSystemAudioTap.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <mutex>

using namespace ph::speech;
using ph::capture::OrvoTapHeartbeat;
using ph::platform::audio::AudioServer;

namespace {

// The tap's log lines, collected while a test runs.
QStringList g_lines;
std::mutex g_linesLock;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category).endsWith("OrvoSystemTap")) {
        std::lock_guard guard(g_linesLock);
        g_lines << message;
    }
    g_previous(type, context, message);
}

QStringList linesWith(const QString &text)
{
    std::lock_guard guard(g_linesLock);
    return g_lines.filter(text);
}

// The loudest block the tap delivered since the last reset.
struct Meter
{
    std::atomic<float> peak {0};
    OrvoTapHeartbeat heartbeat;
    void add(const float *samples, size_t count)
    {
        heartbeat.record(samples, count);
        float p = 0;
        for (size_t i = 0; i < count; ++i)
            p = std::max(p, std::abs(samples[i]));
        if (p > peak)
            peak = p;
    }
};

int ownStreams()
{
    const auto state = AudioServer::shared().state();
    int count = 0;
    for (const auto &client : state.recordings)
        count += client.pid == AudioServer::shared().ownPid() ? 1 : 0;
    return count;
}

} // namespace

class TestSystemAudioTap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(ph::test::pulseAvailable(), ph::test::kServicesHint);
        QVERIFY(QTest::qWaitFor([] { return AudioServer::shared().state().connected; }, 10'000));
        m_speech = ph::test::speechFile(m_dir, QStringLiteral("the far end says hello and asks about pricing"));
        QVERIFY(QFile::exists(m_speech));
        g_previous = qInstallMessageHandler(collect);
    }
    void cleanupTestCase() { qInstallMessageHandler(g_previous); }
    void init()
    {
        std::lock_guard guard(g_linesLock);
        g_lines.clear();
        QVERIFY(ph::test::setDefaultSink(QStringLiteral("ph_speaker")));
        QVERIFY(QTest::qWaitFor([] { return AudioServer::shared().state().defaultSink == "ph_speaker"; }, 10'000));
    }

    void speechArrives()
    {
        Meter meter;
        OrvoSystemAudioTap tap(true);
        tap.setOnSamples([&](const float *samples, size_t count, double rate) {
            Q_ASSERT(rate == 48'000);
            meter.add(samples, count);
        });
        QVERIFY(tap.begin());
        QCOMPARE(tap.currentOutputDevice(), QStringLiteral("ph_speaker"));
        QCOMPARE(linesWith("excludeSelfAudio unsupported").size(), 1);
        ph::test::play(m_speech, QStringLiteral("ph_speaker"), this);
        QVERIFY(QTest::qWaitFor([&] { return meter.peak > 0.05f; }, 20'000));
        QVERIFY(meter.heartbeat.summary().startsWith("tap delivered audio"));
        tap.stop();
        QCOMPARE(linesWith("ORVO system tap stopped").size(), 1);
        QVERIFY(QTest::qWaitFor([] { return ownStreams() == 0; }, 10'000));
    }

    void followsTheDefaultOutput()
    {
        const int module = ph::test::loadNullSink(QStringLiteral("ph_tap_headset"));
        QVERIFY(module >= 0);
        Meter meter;
        OrvoSystemAudioTap tap(false);
        tap.setOnSamples([&](const float *samples, size_t count, double) { meter.add(samples, count); });
        QVERIFY(tap.begin());
        QSignalSpy rebuilt(&tap, &OrvoSystemAudioTap::rebuilt);
        QVERIFY(ph::test::setDefaultSink(QStringLiteral("ph_tap_headset")));
        QVERIFY(rebuilt.wait(10'000));
        QCOMPARE(rebuilt.first().first().toBool(), true);
        QCOMPARE(tap.currentOutputDevice(), QStringLiteral("ph_tap_headset"));
        QCOMPARE(linesWith("ORVO output device changed — rebuilding tap").size(), 1);
        meter.peak = 0;
        ph::test::play(m_speech, QStringLiteral("ph_tap_headset"), this);
        QVERIFY(QTest::qWaitFor([&] { return meter.peak > 0.05f; }, 20'000));
        tap.stop();
        QVERIFY(ph::test::setDefaultSink(QStringLiteral("ph_speaker")));
        QVERIFY(ph::test::unloadModule(module));
    }

    void suspendedOutputIsRebuiltThreeTimes()
    {
        QVERIFY(ph::test::runTool("pactl", {"suspend-sink", "ph_speaker", "1"}));
        OrvoSystemAudioTap tap(false);
        tap.setWatchdogInterval(400);
        QSignalSpy rebuilt(&tap, &OrvoSystemAudioTap::rebuilt);
        QVERIFY(tap.begin());
        QVERIFY(QTest::qWaitFor([&] { return rebuilt.size() == 4; }, 30'000));
        QTest::qWait(1'000); // no further attempt
        QCOMPARE(rebuilt.size(), 4);
        QCOMPARE(rebuilt.last().first().toBool(), false);
        QCOMPARE(linesWith("rebuild attempt"),
                 QStringList({"ORVO tap not clocking — rebuild attempt 1", "ORVO tap not clocking — rebuild attempt 2",
                              "ORVO tap not clocking — rebuild attempt 3"}));
        QCOMPARE(linesWith("after retries"),
                 QStringList {"ORVO tap not clocking after retries — will retry on next device change"});
        tap.stop();
        QVERIFY(ph::test::runTool("pactl", {"suspend-sink", "ph_speaker", "0"}));
    }

    void stopDuringRebuildLeavesNoStream()
    {
        const int module = ph::test::loadNullSink(QStringLiteral("ph_tap_other"));
        QVERIFY(module >= 0);
        for (int round = 0; round < 5; ++round) {
            OrvoSystemAudioTap tap(false);
            QVERIFY(tap.begin());
            QVERIFY(QTest::qWaitFor([] { return ownStreams() == 1; }, 10'000));
            ph::test::setDefaultSink(round % 2 ? QStringLiteral("ph_speaker") : QStringLiteral("ph_tap_other"));
            QTest::qWait(round * 20);
            tap.stop();
            QTest::qWait(300);
            QVERIFY(QTest::qWaitFor([] { return ownStreams() == 0; }, 10'000));
        }
        QVERIFY(ph::test::setDefaultSink(QStringLiteral("ph_speaker")));
        QVERIFY(ph::test::unloadModule(module));
    }

private:
    QTemporaryDir m_dir;
    QString m_speech;
};

QTEST_MAIN(TestSystemAudioTap)
#include "tst_systemaudiotap.moc"
