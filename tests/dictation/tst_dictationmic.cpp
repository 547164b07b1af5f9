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
#include <QTemporaryDir>
#include <QTest>

using namespace ph::dictation;
using ph::platform::audio::AudioServer;
using ph::test::LogLines;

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
        AudioRecorder recorder(AudioServer::shared());
        QVERIFY(recorder.start());
        QCOMPARE(recorder.boundSource(), QStringLiteral("ph_mic"));
        QElapsedTimer elapsed;
        elapsed.start();
        QProcess *player = ph::test::play(m_speech, QStringLiteral("ph_mic_feed"), this);
        QVERIFY(QTest::qWaitFor([&] { return player->state() == QProcess::NotRunning; }, 20'000));
        QTest::qWait(300);
        const double seconds = double(elapsed.elapsed()) / 1000.0;
        const QByteArray pcm = recorder.stop();
        delete player;
        const double rate = double(pcm.size()) / seconds;
        // The server delivers in fragments of about 85 ms: allow a few.
        QVERIFY2(qAbs(rate - 32'000.0) < 32'000.0 * 0.1,
                 qPrintable(QStringLiteral("%1 bytes in %2 s").arg(pcm.size()).arg(seconds)));
        QVERIFY2(recorder.sessionMaxPeak() > 0.05f, qPrintable(QString::number(recorder.sessionMaxPeak())));
    }

    void missingPinnedMicrophoneFallsBack()
    {
        LogLines log;
        AudioRecorder recorder(AudioServer::shared());
        recorder.setPreferredInputDeviceUID(QStringLiteral("alsa_input.usb-Unplugged_Headset-00.mono-fallback"));
        QVERIFY(recorder.start());
        QCOMPARE(recorder.boundSource(), AudioServer::shared().state().defaultSource);
        QVERIFY(log.contains(QStringLiteral("Pinned input device missing — using current system default")));
        QTest::qWait(300);
        QVERIFY(recorder.stop().size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestDictationMic)
#include "tst_dictationmic.moc"
