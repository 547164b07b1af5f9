// The dictation recorder over the in-memory sound server: the pinned source
// or the default, 16 kHz 16-bit output, levels, the size limit's report on
// the main thread, repeated starts and stops; and the device lists.

#include "CoordinatorRig.h"
#include "dictation/AudioDevices.h"
#include "dictation/AudioRecorder.h"
#include "platform/audio/FakeAudioServer.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph::dictation;
using ph::platform::audio::Device;
using ph::platform::audio::FakeAudioServer;
using ph::platform::audio::ServerState;
using ph::test::LogRecorder;
using ph::test::tone;

namespace {

// Adds a second microphone and leaves the default source as it was, so binding to "usb-headset"
// can only come from the pin. The channel count is set because a source without channels is left
// out of the device lists, as deviceLists shows.
ServerState twoMicrophones()
{
    ServerState state = FakeAudioServer::desktopState();
    Device headset;
    headset.index = 7;
    headset.name = QStringLiteral("usb-headset");
    headset.description = QStringLiteral("USB headset");
    headset.channels = 1;
    state.sources.append(headset);
    return state;
}

} // namespace

// Levels are read straight after feed, so the recorder has to handle the samples within that call.
// Only capacityReached is waited for, because it arrives through the event loop.
class TestDictationRecorder : public QObject
{
    Q_OBJECT

private slots:
    void pinnedSourceOrDefault_data()
    {
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<bool>("fallbackLogged");
        QTest::newRow("nothing pinned") << ""
                                        << "mic" << false;
        QTest::newRow("pinned and present") << "usb-headset"
                                            << "usb-headset" << false;
        // A pin that cannot be used does not fail the start: the default is bound and the log
        // tells of it. With no pin the same default is bound silently.
        QTest::newRow("pinned and missing") << "bluetooth-mic"
                                            << "mic" << true;
        // A monitor source carries what a sink plays, not a microphone, so pinning one is handled
        // like a missing device.
        QTest::newRow("pinned a monitor") << "speakers.monitor"
                                          << "mic" << true;
    }
    void pinnedSourceOrDefault()
    {
        QFETCH(QString, pinned);
        QFETCH(QString, bound);
        QFETCH(bool, fallbackLogged);
        // Must exist before start(), which is when the fallback line is written.
        LogRecorder log;
        FakeAudioServer server;
        server.setState(twoMicrophones());
        AudioRecorder recorder(server);
        // The empty cell stands for no pin at all and is passed as nullopt, not as an empty device
        // name.
        recorder.setPreferredInputDeviceUID(pinned.isEmpty() ? std::nullopt : std::optional<QString>(pinned));
        QVERIFY(recorder.start());
        QCOMPARE(server.openSources(), QStringList {bound});
        QCOMPARE(recorder.boundSource(), bound);
        QCOMPARE(log.contains(QStringLiteral("Pinned input device missing — using current system default")),
                 fallbackLogged);
    }

    void sixteenKilohertzSixteenBit()
    {
        FakeAudioServer server;
        server.setState(FakeAudioServer::desktopState());
        AudioRecorder recorder(server);
        QVERIFY(recorder.start());
        server.feed(QStringLiteral("mic"), tone(2.0, 0.5f));
        QVERIFY(qAbs(recorder.lastPeakLevel() - 0.5f) < 0.02f);
        const QByteArray pcm = recorder.stop();
        // 2 s at 32,000 bytes per second (the flushed filter tail included).
        QVERIFY2(qAbs(pcm.size() - 64'000) <= 400, qPrintable(QString::number(pcm.size())));
        // The session's peak outlives stop(), so a caller can still judge a finished take by it.
        QVERIFY(qAbs(recorder.sessionMaxPeak() - 0.5f) < 0.02f);
        QVERIFY(!recorder.isRecording());
    }

    void fullScaleNegativeIsLevelOne()
    {
        FakeAudioServer server;
        server.setState(FakeAudioServer::desktopState());
        AudioRecorder recorder(server);
        QVERIFY(recorder.start());
        std::vector<float> samples(4800, 0.0f);
        // Only negative samples are loud, so a peak taken without the absolute value would be 0.
        // In 16 bits -1.0 is -32,768, whose magnitude does not fit the type, and the level must
        // still come out as 1. The run of 800 samples gives the resampling filter room to reach
        // full scale.
        std::fill(samples.begin() + 2000, samples.begin() + 2800, -1.0f);
        server.feed(QStringLiteral("mic"), samples);
        QCOMPARE(recorder.sessionMaxPeak(), 1.0f);
        recorder.stop();
    }

    void startTwiceAndStopTwice()
    {
        FakeAudioServer server;
        server.setState(FakeAudioServer::desktopState());
        AudioRecorder recorder(server);
        QVERIFY(recorder.start());
        server.feed(QStringLiteral("mic"), tone(0.5, 0.2f));
        const auto second = recorder.start();
        // The refused start must leave the running take alone: one source stays open and the audio
        // already fed is kept. Half a second is 16,000 bytes; the bound of 15,000 leaves room for
        // the filter's delay.
        QVERIFY(!second);
        QCOMPARE(second.error().kind, AudioRecorderError::Kind::AlreadyRecording);
        QCOMPARE(server.openSources().size(), 1);
        QVERIFY(recorder.stop().size() >= 15'000);
        // Stopping with no take running is allowed and gives no data.
        QVERIFY(recorder.stop().isEmpty());
        // A new take starts empty.
        QVERIFY(recorder.start());
        // The first take peaked near 0.2, so start() has to reset the level. Nothing is fed to
        // this take, and the small bound below would catch the 16,000 bytes of the first one.
        QCOMPARE(recorder.sessionMaxPeak(), 0.0f);
        QVERIFY(recorder.stop().size() < 2000);
    }

    void noUsableInput()
    {
        LogRecorder log;
        FakeAudioServer server;
        ServerState state = FakeAudioServer::desktopState();
        // The microphone itself stays in the list; only the default is gone. The recorder does not
        // choose a source by itself and reports NoInputDevice.
        state.defaultSource.clear();
        server.setState(state);
        AudioRecorder recorder(server);
        const auto started = recorder.start();
        QVERIFY(!started);
        QCOMPARE(started.error().kind, AudioRecorderError::Kind::NoInputDevice);
        QVERIFY(log.contains(QStringLiteral("No pinned or default input device to bind")));

        server.setState(FakeAudioServer::desktopState());
        // Here the default exists but cannot be opened, which is a different error from having
        // none. The same recorder is used again, so a failed start must not leave it counting as
        // recording.
        server.refuseSource(QStringLiteral("mic"));
        const auto refused = recorder.start();
        QVERIFY(!refused);
        QCOMPARE(refused.error().kind, AudioRecorderError::Kind::EngineFailed);
        QVERIFY(log.contains(QStringLiteral("Audio engine failed to start: ")));
        QVERIFY(!recorder.isRecording());
    }

    // The limit is reported on the main thread after each chunk at or past
    // it; nothing is dropped.
    void sizeLimitReported()
    {
        FakeAudioServer server;
        server.setState(FakeAudioServer::desktopState());
        AudioRecorder recorder(server);
        recorder.setMaxBytes(10'000);
        QSignalSpy reached(&recorder, &AudioRecorder::capacityReached);
        QVERIFY(recorder.start());
        server.feed(QStringLiteral("mic"), tone(0.1, 0.2f)); // 3,200 bytes
        server.feed(QStringLiteral("mic"), tone(0.3, 0.2f)); // past the limit
        server.feed(QStringLiteral("mic"), tone(0.1, 0.2f));
        // The totals after the chunks are 3,200, 12,800 and 16,000 bytes, so two of them are past
        // 10,000 and each is reported. The reports need the event loop, hence the wait.
        QTRY_COMPARE(reached.size(), 2);
        // Recording goes on past the limit until stop() is called: the third chunk is in the take
        // too, 16,000 bytes less a small margin for the filter.
        QVERIFY(recorder.stop().size() >= 15'900);
    }

    void deviceLists()
    {
        ServerState state = twoMicrophones();
        state.sinks.first().description = QStringLiteral("Speakers");
        // Has a name and a description but no channel count, and must not show up in the input
        // list below.
        Device silent;
        silent.name = QStringLiteral("no-channels");
        silent.description = QStringLiteral("Broken");
        state.sources.append(silent);
        QCOMPARE(AudioDevices::devices(state, false),
                 (QList<AudioDevices::Device> {{"mic", "Built-in microphone"}, {"usb-headset", "USB headset"}}));
        QCOMPARE(AudioDevices::devices(state, true), (QList<AudioDevices::Device> {{"speakers", "Speakers"}}));
        QCOMPARE(AudioDevices::inputID(state, QStringLiteral("usb-headset")), std::optional<QString>("usb-headset"));
        // The lookup refuses a monitor even when named exactly, matching the recorder's fallback
        // for such a pin. An empty name finds no device rather than the default.
        QCOMPARE(AudioDevices::inputID(state, QStringLiteral("speakers.monitor")), std::nullopt);
        QCOMPARE(AudioDevices::inputID(state, QString()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDictationRecorder)
#include "tst_dictationrecorder.moc"
