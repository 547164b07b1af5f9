// The dictation recorder against the test services' PulseAudio: espeak-ng
// speech played into "ph_mic_feed" reaches the take through the fake
// microphone "ph_mic" at 32,000 bytes per second, and a pinned microphone
// that is not connected falls back to the default one. Run through
// tools/test-services; a missing PulseAudio or espeak-ng fails.

#include "capture/PulseTestTools.h"
#include "dictation/AudioRecorder.h"
#include "DictationDoubles.h"
#include "platform/audio/AudioServer.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <QTemporaryDir>
#include <QTest>

using namespace ph::dictation;
using ph::platform::audio::AudioServer;
using ph::test::LogRecorder;

namespace {

// The recorder's 0.3 s (16 kHz, 16-bit mono) after the player ends: the last
// of the speech is in by then.
constexpr qint64 kTailBytes = AudioRecorder::kTargetRate * 2 * 3 / 10;

// The shared sound server, counting the 48 kHz samples it delivers, so the
// take's size is measured against the audio's own clock (a loaded machine
// may deliver late, never at another rate).
class CountingServer : public AudioServer
{
public:
    std::shared_ptr<std::atomic<qint64>> samples = std::make_shared<std::atomic<qint64>>(0);

    ph::platform::audio::ServerState state() const override { return AudioServer::shared().state(); }
    Recording openRecording(const QString &source, int fragmentFrames, SamplesHandler onSamples,
                            FailureHandler onFailure) override
    {
        return AudioServer::shared().openRecording(
            source, fragmentFrames,
            [counter = samples, onSamples](const float *data, size_t count) {
                *counter += qint64(count);
                onSamples(data, count);
            },
            std::move(onFailure));
    }
    void play(const QString &sink, std::vector<float> data, QObject *context,
              std::function<void(const Played &)> done) override
    {
        AudioServer::shared().play(sink, std::move(data), context, std::move(done));
    }
};

} // namespace

class TestDictationMic : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_speech;

private slots:
    void initTestCase()
    {
        QVERIFY2(ph::test::pulseAvailable(), ph::test::kServicesHint);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty(),
                 "espeak-ng is missing: install it (tools/debian-packages.txt)");
        m_speech = ph::test::speechFile(m_dir, QStringLiteral("Please send the renewal quote to the finance team."));
        QVERIFY(QFile::exists(m_speech));
        QTRY_VERIFY_WITH_TIMEOUT(AudioServer::shared().state().connected, 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(AudioServer::shared().state().source(QStringLiteral("ph_mic")), 10'000);
    }

    void speechAtThirtyTwoThousandBytesPerSecond()
    {
        CountingServer server;
        AudioRecorder recorder(server);
        QVERIFY(recorder.start());
        QCOMPARE(recorder.boundSource(), QStringLiteral("ph_mic"));
        QVERIFY(ph::test::playToTheEnd(
            m_speech, QStringLiteral("ph_mic_feed"), [&] { return recorder.bytesRecorded(); }, kTailBytes));
        const QByteArray pcm = recorder.stop();
        const double seconds = double(server.samples->load()) / AudioServer::kSampleRate;
        QVERIFY(seconds > 1.0);
        const double rate = double(pcm.size()) / seconds;
        // 16 kHz mono 16-bit, give or take the resampler's filter delay.
        QVERIFY2(qAbs(rate - 32'000.0) < 100.0,
                 qPrintable(QStringLiteral("%1 bytes in %2 s of audio").arg(pcm.size()).arg(seconds)));
        QVERIFY2(recorder.sessionMaxPeak() > 0.05f, qPrintable(QString::number(recorder.sessionMaxPeak())));
    }

    void missingPinnedMicrophoneFallsBack()
    {
        LogRecorder log;
        AudioRecorder recorder(AudioServer::shared());
        recorder.setPreferredInputDeviceUID(QStringLiteral("alsa_input.usb-Unplugged_Headset-00.mono-fallback"));
        QVERIFY(recorder.start());
        QCOMPARE(recorder.boundSource(), AudioServer::shared().state().defaultSource);
        QVERIFY(log.contains(QStringLiteral("Pinned input device missing — using current system default")));
        QVERIFY(QTest::qWaitFor([&] { return recorder.bytesRecorded() > 0; }, 5'000));
        QVERIFY(recorder.stop().size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestDictationMic)
#include "tst_dictationmic.moc"
