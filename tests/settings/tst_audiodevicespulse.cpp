// The audio devices pane's model against the test services' PulseAudio: a
// chosen microphone unplugged and plugged in again (its module unloaded and
// loaded), speech on the fake microphone moving the test meter, and the test
// tone heard on the chosen speaker only.

#include "capture/InputDeviceSelection.h"
#include "capture/PulseTestTools.h"
#include "platform/audio/PulseAudioServer.h"
#include "platform/UserDefaults.h"
#include "settings/AudioDevicesPane.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace ph;
using namespace ph::settings;
using platform::UserDefaults;

namespace {

platform::audio::PulseAudioServer &pulse()
{
    return static_cast<platform::audio::PulseAudioServer &>(platform::audio::AudioServer::shared());
}

bool listed(const AudioDeviceListModel &model, const QString &uid)
{
    const auto &devices = model.devices();
    return std::any_of(devices.begin(), devices.end(), [&](const capture::AudioDevice &d) { return d.uid == uid; });
}

// A second microphone on the fake microphone's feed; its module index, or -1.
int loadHeadsetMicrophone()
{
    QByteArray out;
    if (!test::runTool(QStringLiteral("pactl"),
                       {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                        QStringLiteral("master=ph_mic_feed.monitor"), QStringLiteral("source_name=ph_headset_mic"),
                        QStringLiteral("source_properties=device.description=Headset-microphone")},
                       &out))
        return -1;
    return out.trimmed().toInt();
}

// Records a sink's monitor with parec, as 16 kHz mono 16-bit samples.
class MonitorRecording
{
public:
    explicit MonitorRecording(const QString &sink)
    {
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--rate=16000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                         QStringLiteral("--latency-msec=20")});
    }
    ~MonitorRecording()
    {
        m_process.terminate();
        m_process.waitForFinished(5'000);
    }

    // The recording runs: its first samples came (a null sink's monitor
    // streams silence).
    bool started()
    {
        return m_process.waitForStarted() && QTest::qWaitFor([this] { return mark() > 0; }, 10'000);
    }
    // Bytes heard so far.
    qsizetype mark()
    {
        m_data += m_process.readAllStandardOutput();
        return m_data.size();
    }
    // The root mean square of the loudest 20 ms heard since `from`.
    double loudest(qsizetype from)
    {
        mark();
        constexpr qsizetype kBlock = 320;
        const auto *samples = reinterpret_cast<const qint16 *>(m_data.constData() + from / 2 * 2);
        const qsizetype count = (m_data.size() - from / 2 * 2) / 2;
        double most = 0;
        for (qsizetype at = 0; at + kBlock <= count; at += kBlock) {
            double sum = 0;
            for (qsizetype i = at; i < at + kBlock; ++i)
                sum += double(samples[i]) * samples[i];
            most = std::max(most, std::sqrt(sum / kBlock));
        }
        return most;
    }

private:
    QProcess m_process;
    QByteArray m_data;
};

} // namespace

class TestAudioDevicesPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(test::pulseAvailable() && pulse().sync(), test::kServicesHint); }

    // The chosen headset microphone is unplugged (its module unloaded): the
    // default stands in; plugged in again (loaded), the choice is back, and
    // no key was written meanwhile.
    void theChosenMicrophoneComesBack()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioDevicesPane pane(pulse(), defaults);
        int module = loadHeadsetMicrophone();
        QVERIFY(module >= 0);
        pane.show();
        QTRY_VERIFY(listed(*pane.microphones(), QStringLiteral("ph_headset_mic")));
        pane.pickInput(QStringLiteral("ph_headset_mic"));
        QCOMPARE(pane.micName(), QStringLiteral("Headset-microphone"));
        const QString inputKey = QString::fromLatin1(capture::InputDeviceSelection::kSelectedInputKey);
        QCOMPARE(defaults.string(inputKey), QStringLiteral("ph_headset_mic"));

        QSignalSpy writes(&defaults, &UserDefaults::changed);
        QVERIFY(test::unloadModule(module));
        QTRY_COMPARE(pane.selectedInputUID(), QStringLiteral("ph_mic"));
        QVERIFY(!listed(*pane.microphones(), QStringLiteral("ph_headset_mic")));
        module = loadHeadsetMicrophone();
        QVERIFY(module >= 0);
        QTRY_COMPARE(pane.selectedInputUID(), QStringLiteral("ph_headset_mic"));
        QCOMPARE(pane.micName(), QStringLiteral("Headset-microphone"));
        QCOMPARE(writes.count(), 0);
        QCOMPARE(defaults.string(inputKey), QStringLiteral("ph_headset_mic"));
        QVERIFY(test::unloadModule(module));
        QTRY_COMPARE(pane.selectedInputUID(), QStringLiteral("ph_mic"));
    }

    // Speech played into the fake microphone's feed moves the test's meter.
    void speechMovesTheMeter()
    {
        QTemporaryDir dir;
        const QString speech = test::speechFile(dir, QStringLiteral("Testing the microphone, one two three."));
        QVERIFY(QFile::exists(speech));
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioDevicesPane pane(pulse(), defaults);
        pane.show();
        QCOMPARE(pane.selectedInputUID(), QStringLiteral("ph_mic"));
        double loudest = 0;
        connect(&pane, &AudioDevicesPane::testLevelChanged, this,
                [&] { loudest = std::max(loudest, pane.testLevel()); });
        pane.toggleMicTest();
        QTRY_VERIFY(pane.isTestingMic());
        QTest::qWait(300);
        QVERIFY2(loudest < 0.02, qPrintable(QString::number(loudest))); // silence first

        QProcess *player = test::play(speech, QStringLiteral("ph_mic_feed"), this);
        QVERIFY(player->waitForFinished(20'000));
        QTRY_VERIFY2(loudest > 0.1, qPrintable(QString::number(loudest)));
        pane.toggleMicTest();
        QVERIFY(!pane.isTestingMic());
        QCOMPARE(pane.testLevel(), 0.0);
    }

    // The tone plays on the chosen speaker: its monitor hears it, the other
    // speaker's and the default speaker's hear nothing.
    void theToneReachesOnlyTheChosenSpeaker()
    {
        const int first = test::loadNullSink(QStringLiteral("ph_tone_a"));
        const int second = test::loadNullSink(QStringLiteral("ph_tone_b"));
        QVERIFY(first >= 0 && second >= 0);
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioDevicesPane pane(pulse(), defaults);
        pane.show();
        QTRY_VERIFY(listed(*pane.speakers(), QStringLiteral("ph_tone_b")));
        pane.pickOutput(QStringLiteral("ph_tone_b"));
        QCOMPARE(defaults.string(QString::fromLatin1(AudioDevicesPane::kSavedSpeakerKey)), QStringLiteral("ph_tone_b"));

        MonitorRecording chosen(QStringLiteral("ph_tone_b"));
        MonitorRecording other(QStringLiteral("ph_tone_a"));
        MonitorRecording speakers(QStringLiteral("ph_speaker"));
        QVERIFY(chosen.started() && other.started() && speakers.started());
        const qsizetype chosenFrom = chosen.mark();
        const qsizetype otherFrom = other.mark();
        const qsizetype speakersFrom = speakers.mark();
        QSignalSpy played(&pane, &AudioDevicesPane::tonePlayed);
        pane.playTestTone();
        QTRY_COMPARE_WITH_TIMEOUT(played.count(), 1, 10'000);
        QVERIFY(played.first().first().toBool());
        QTRY_VERIFY2_WITH_TIMEOUT(chosen.loudest(chosenFrom) > 300,
                                  qPrintable(QStringLiteral("chosen %1").arg(chosen.loudest(chosenFrom))), 10'000);
        // Heard there by now, had it gone elsewhere too.
        const double elsewhere = std::max(other.loudest(otherFrom), speakers.loudest(speakersFrom));
        QVERIFY2(elsewhere < 20, qPrintable(QStringLiteral("elsewhere %1").arg(elsewhere)));
        QVERIFY(test::unloadModule(second));
        QVERIFY(test::unloadModule(first));
        QVERIFY(test::setDefaultSink(QStringLiteral("ph_speaker")));
    }
};

QTEST_GUILESS_MAIN(TestAudioDevicesPulse)
#include "tst_audiodevicespulse.moc"
