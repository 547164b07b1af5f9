// The capture against a PulseAudio daemon of the test's own, for the faults
// of a real sound server: the daemon killed mid-capture and started again
// (or not), the default output's module unloaded mid-capture (a headset
// unplugged), and the chosen microphone unplugged and plugged in again.

#include "capture/AudioCaptureService.h"
#include "capture/AudioDeviceManager.h"
#include "capture/InputDeviceSelection.h"
#include "capture/PulseTestTools.h"
#include "core/Clock.h"
#include "platform/audio/PulseAudioServer.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace ph::capture;
using ph::platform::UserDefaults;
using ph::platform::audio::PulseAudioServer;

namespace {

constexpr int kWait = 20'000;

AudioCaptureService::StartResult startAndWait(AudioCaptureService &capture)
{
    std::optional<AudioCaptureService::StartResult> result;
    capture.startCapture([&](const AudioCaptureService::StartResult &r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, kWait))
        return AudioCaptureError {AudioCaptureError::Code::micStreamFailed, QStringLiteral("no outcome")};
    return *result;
}

// Counts the float chunks of both sides.
struct SideCounter
{
    std::atomic<int> mic = 0;
    std::atomic<int> system = 0;

    void attach(AudioCaptureService &capture)
    {
        capture.setOnMicFloatChunk([this](const std::vector<float> &, float) { ++mic; });
        capture.setOnSystemFloatChunk([this](const std::vector<float> &, float) { ++system; });
    }
    // Both sides deliver from now on.
    bool bothDeliver()
    {
        const int micThen = mic;
        const int systemThen = system;
        return QTest::qWaitFor([&] { return mic > micThen + 5 && system > systemThen + 5; }, kWait);
    }
};

} // namespace

class TestSoundServer : public QObject
{
    Q_OBJECT

private:
    ph::test::PrivatePulse m_daemon;
    std::unique_ptr<PulseAudioServer> m_server;

    // The daemon runs and the client has its devices.
    bool serverReady() { return m_server && m_server->sync() && m_server->state().source(QStringLiteral("ph_mic")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_daemon.start(), "pulseaudio could not be started: install it or run through tools/test-services");
        m_daemon.useAsSessionServer();
        m_server = std::make_unique<PulseAudioServer>();
        QVERIFY(serverReady());
    }

    void init()
    {
        // A test that killed the daemon leaves it running again.
        if (!serverReady()) {
            QVERIFY(m_daemon.start());
            QTRY_VERIFY_WITH_TIMEOUT(serverReady(), kWait);
        }
    }

    void cleanupTestCase() { m_server.reset(); }

    // The daemon is killed mid-capture. Started again on the same runtime
    // folder, both sides reopen and deliver; left dead, the capture stops
    // after its bounded wait with the sound server's own sentence.
    void aKilledSoundServerIsWaitedFor_data()
    {
        QTest::addColumn<bool>("restarted");
        QTest::newRow("started again") << true;
        QTest::newRow("gone for good") << false;
    }

    void aKilledSoundServerIsWaitedFor()
    {
        QFETCH(bool, restarted);
        ph::ManualClock clock;
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(true, false, *m_server, defaults, &clock);
        SideCounter counter;
        counter.attach(capture);
        QVERIFY(startAndWait(capture));
        QVERIFY(counter.bothDeliver());
        QSignalSpy failed(&capture, &AudioCaptureService::captureFailed);

        m_daemon.kill();
        QTRY_VERIFY_WITH_TIMEOUT(capture.isWaitingForSoundServer(), kWait);
        QVERIFY(capture.isCapturing());
        QCOMPARE(failed.count(), 0);

        if (restarted) {
            QVERIFY(m_daemon.start());
            QTRY_VERIFY_WITH_TIMEOUT(!capture.isWaitingForSoundServer(), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(capture.micSource(), QStringLiteral("ph_mic"), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(capture.systemSource(), QStringLiteral("ph_speaker.monitor"), kWait);
            QVERIFY(counter.bothDeliver());
            QVERIFY(!capture.isMicLost() && !capture.isSystemLost());
            QVERIFY(capture.isCapturing());
            QCOMPARE(failed.count(), 0);
            capture.stopCapture();
            return;
        }
        clock.advance(AudioCaptureService::kSoundServerWait);
        QTRY_COMPARE(failed.count(), 1);
        const auto error = failed.first().first().value<AudioCaptureError>();
        QCOMPARE(error.code, AudioCaptureError::Code::soundServerGone);
        QCOMPARE(error.localizedDescription(),
                 QStringLiteral("The sound server went away and did not come back. Check that sound works on this "
                                "computer and try again."));
        QVERIFY(!capture.isCapturing());
        QVERIFY(!capture.isWaitingForSoundServer());
    }

    // The default output's module is unloaded mid-capture, as a headset
    // unplug looks: the system side follows the new default and the
    // microphone never stops.
    void unloadingTheDefaultOutputFollowsTheNewDefault_data()
    {
        QTest::addColumn<bool>("defaultBeforeStart");
        QTest::newRow("headset was the default at the start") << true;
        QTest::newRow("headset became the default mid-capture") << false;
    }

    void unloadingTheDefaultOutputFollowsTheNewDefault()
    {
        QFETCH(bool, defaultBeforeStart);
        const int module
            = m_daemon.loadModule({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=ph_headset")});
        QVERIFY(module >= 0);
        QVERIFY(QTest::qWaitFor([&] { return m_server->sync() && m_server->state().sink("ph_headset"); }, kWait));
        if (defaultBeforeStart) {
            QVERIFY(m_daemon.pactl({QStringLiteral("set-default-sink"), QStringLiteral("ph_headset")}));
            QTRY_COMPARE_WITH_TIMEOUT(m_server->state().defaultSink, QStringLiteral("ph_headset"), kWait);
        }
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioCaptureService capture(true, false, *m_server, defaults);
        SideCounter counter;
        counter.attach(capture);
        QSignalSpy failed(&capture, &AudioCaptureService::captureFailed);
        QVERIFY(startAndWait(capture));
        if (!defaultBeforeStart)
            QVERIFY(m_daemon.pactl({QStringLiteral("set-default-sink"), QStringLiteral("ph_headset")}));
        QTRY_COMPARE_WITH_TIMEOUT(capture.systemSource(), QStringLiteral("ph_headset.monitor"), kWait);
        QVERIFY(counter.bothDeliver());

        QVERIFY(m_daemon.pactl({QStringLiteral("unload-module"), QString::number(module)}));
        QTRY_COMPARE_WITH_TIMEOUT(capture.systemSource(), QStringLiteral("ph_speaker.monitor"), kWait);
        QVERIFY(counter.bothDeliver());
        QVERIFY(capture.isCapturing());
        QVERIFY(!capture.isSystemLost());
        QCOMPARE(failed.count(), 0);
        capture.stopCapture();
    }

    // The chosen microphone is unplugged and plugged in again: the settings
    // show the stand-in meanwhile without saving it, the capture records
    // from it, and both return to the chosen one when it is back.
    void theChosenMicrophoneSurvivesAnUnplug()
    {
        const QStringList headsetArguments
            = {QStringLiteral("module-remap-source"), QStringLiteral("master=ph_mic_feed.monitor"),
               QStringLiteral("source_name=ph_headset_mic"), QStringLiteral("source_properties=device.bus=usb")};
        int module = m_daemon.loadModule(headsetArguments);
        QVERIFY(module >= 0);
        QVERIFY(QTest::qWaitFor([&] { return m_server->sync() && m_server->state().source("ph_headset_mic"); }, kWait));
        const QString key = QString::fromLatin1(InputDeviceSelection::kSelectedInputKey);
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioDeviceManager manager(*m_server, defaults);
        manager.refreshDevices();
        manager.setSelectedInputUID(QStringLiteral("ph_headset_mic")); // the user's pick
        QCOMPARE(defaults.string(key), QStringLiteral("ph_headset_mic"));
        AudioCaptureService capture(false, false, *m_server, defaults);
        QVERIFY(startAndWait(capture));
        QCOMPARE(capture.micSource(), QStringLiteral("ph_headset_mic"));

        QVERIFY(m_daemon.pactl({QStringLiteral("unload-module"), QString::number(module)}));
        QTRY_COMPARE_WITH_TIMEOUT(manager.selectedInputUID(), QStringLiteral("ph_mic"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(capture.micSource(), QStringLiteral("ph_mic"), kWait);
        QCOMPARE(defaults.string(key), QStringLiteral("ph_headset_mic"));

        module = m_daemon.loadModule(headsetArguments);
        QVERIFY(module >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(manager.selectedInputUID(), QStringLiteral("ph_headset_mic"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(capture.micSource(), QStringLiteral("ph_headset_mic"), kWait);
        QCOMPARE(defaults.string(key), QStringLiteral("ph_headset_mic"));
        QVERIFY(capture.isCapturing());
        capture.stopCapture();
        QVERIFY(m_daemon.pactl({QStringLiteral("unload-module"), QString::number(module)}));
    }
};

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
