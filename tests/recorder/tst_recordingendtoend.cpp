// A recording on the test services' PulseAudio, end to end: espeak-ng
// voices played into the speakers, one voice on the left channel (heard by
// the far-end tap) and one on the right, which the test's microphone takes
// from the same speakers, so both sides carry one known timeline. The
// recording waits for speech, commits, cuts windows at quiet frames,
// transcribes them (a scripted recognizer, then whisper on the generated
// model), and at stop hands over lines with side and span and an analysis
// file in which both sides line up.

#include "../speech/SpeechTestTools.h"
#include "../support/ScriptedRecognizer.h"
#include "capture/PermissionService.h"
#include "capture/PulseTestTools.h"
#include "core/Clock.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "speech/AudioFiles.h"
#include "speech/LocalSTT.h"
#include "speech/OrvoModelManager.h"
#include "speech/STTResampler.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <mutex>

using namespace ph;
using namespace ph::recorder;
using platform::UserDefaults;
using platform::audio::AudioServer;
using Speaker = TranscriptLine::Speaker;

namespace {

constexpr int kWait = 60'000;
constexpr int kRate = 16'000;
// Where the voices start in the played file, in samples at 16 kHz: the
// right one shortly after the left, so that both sides carry speech at the
// same moments of one playback (a playback hiccup moves both alike).
constexpr qint64 kLeftAt = 8'000;
constexpr qint64 kRightDelay = 4'000;

// espeak-ng `text` in `voice`, at 16 kHz.
std::vector<float> voice(const QTemporaryDir &dir, const QString &name, const QString &voiceName, const QString &text)
{
    const QString raw = dir.filePath(name + QStringLiteral(".wav"));
    if (!test::runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voiceName, QStringLiteral("-w"), raw, text}))
        return {};
    auto decoded = speech::readAudioFile(raw, kRate);
    return decoded ? decoded->samples : std::vector<float>();
}

// A 16-bit stereo WAV at 16 kHz.
bool writeStereo(const QString &path, const std::vector<float> &left, const std::vector<float> &right)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 frames = quint32(std::max(left.size(), right.size()));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 4);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(2) << quint32(kRate) << quint32(kRate * 4) << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 4);
    const auto pcm = [](const std::vector<float> &side, size_t i) {
        const float s = i < side.size() ? side[i] : 0.0f;
        return qint16(std::clamp(s, -1.0f, 1.0f) * 32'767.0f);
    };
    for (size_t i = 0; i < frames; ++i)
        out << pcm(left, i) << pcm(right, i);
    return out.status() == QDataStream::Ok;
}

std::vector<float> placed(const std::vector<float> &speech, qint64 at, qint64 length)
{
    std::vector<float> out(size_t(length), 0.0f);
    for (size_t i = 0; i < speech.size() && qint64(i) + at < length; ++i)
        out[size_t(at) + i] = speech[i];
    return out;
}

std::vector<double> envelope(const std::vector<float> &samples, int frame)
{
    std::vector<double> out(samples.size() / size_t(frame));
    for (size_t f = 0; f < out.size(); ++f) {
        double sum = 0;
        for (int i = 0; i < frame; ++i)
            sum += double(samples[f * size_t(frame) + size_t(i)]) * samples[f * size_t(frame) + size_t(i)];
        out[f] = std::sqrt(sum / frame);
    }
    return out;
}

// Where `pattern` sits in `signal` (in samples): the best lag of the 10 ms
// energy envelopes, refined by sample cross-correlation within ±40 ms.
qint64 lagOf(const std::vector<float> &signal, const std::vector<float> &pattern)
{
    constexpr int kFrame = 160;
    const auto s = envelope(signal, kFrame);
    const auto p = envelope(pattern, kFrame);
    qint64 coarse = 0;
    double best = -1;
    for (size_t lag = 0; lag + p.size() <= s.size(); ++lag) {
        double sum = 0;
        double norm = 1e-12;
        for (size_t i = 0; i < p.size(); ++i) {
            sum += s[lag + i] * p[i];
            norm += s[lag + i] * s[lag + i];
        }
        if (sum / std::sqrt(norm) > best) {
            best = sum / std::sqrt(norm);
            coarse = qint64(lag) * kFrame;
        }
    }
    qint64 fine = coarse;
    best = -1e300;
    for (qint64 lag = std::max<qint64>(0, coarse - 640); lag <= coarse + 640; ++lag) {
        if (lag + qint64(pattern.size()) > qint64(signal.size()))
            break;
        double sum = 0;
        double norm = 1e-12;
        for (size_t i = 0; i < pattern.size(); ++i) {
            sum += double(signal[size_t(lag) + i]) * pattern[i];
            norm += double(signal[size_t(lag) + i]) * signal[size_t(lag) + i];
        }
        if (sum / std::sqrt(norm) > best) {
            best = sum / std::sqrt(norm);
            fine = lag;
        }
    }
    return fine;
}

// One source recorded as the server delivers it, with the monotonic time of
// its first sample: the earliest of (arrival - samples delivered so far).
struct RawRecording
{
    std::mutex lock;
    std::vector<float> samples;
    std::optional<std::chrono::steady_clock::time_point> start;
    std::unique_ptr<platform::audio::RecordStream> stream;

    bool open(const QString &source)
    {
        auto opened = AudioServer::shared().openRecording(
            source, 960,
            [this](const float *data, size_t count) {
                const auto now = std::chrono::steady_clock::now();
                std::lock_guard guard(lock);
                samples.insert(samples.end(), data, data + count);
                const auto implied = now
                    - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(double(samples.size()) / 48'000.0));
                if (!start || implied < *start)
                    start = implied;
            },
            {});
        if (!opened)
            return false;
        stream = std::move(opened.value());
        return true;
    }
    size_t size()
    {
        std::lock_guard guard(lock);
        return samples.size();
    }
    std::vector<float> at16k()
    {
        std::lock_guard guard(lock);
        speech::STTResampler resampler(kRate);
        return resampler.convert(samples).value_or(std::vector<float>());
    }
};

// A coordinator on the test services' sound server over a folder of its own
// (audio kept): whisper on the generated model, or a scripted recognizer
// over a stand-in model file; `loader`, when set, in place of either's.
struct Recorder
{
    QTemporaryDir dir;
    UserDefaults defaults {UserDefaults::memoryStore()};
    OrvoDictionaryStore dictionary {dir.path()};
    std::shared_ptr<test::ScriptedRecognizer> scripted = std::make_shared<test::ScriptedRecognizer>(
        QStringList {QStringLiteral("window one"), QStringLiteral("window two"), QStringLiteral("window three"),
                     QStringLiteral("window four"), QStringLiteral("window five"), QStringLiteral("window six")});
    std::unique_ptr<speech::OrvoModelManager> models;
    std::unique_ptr<OrvoTranscriptionCoordinator> coordinator;

    bool make(bool whisper, speech::RecognizerLoader loader = {})
    {
        defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        defaults.set(QString::fromLatin1(kKeepAudioKey), true);
        speech::OrvoModelManager::Settings settings;
        if (whisper) {
            settings.resourceModelPath = test::testModelPath();
            if (!QFile::exists(settings.resourceModelPath))
                return false;
        } else {
            settings.resourceModelPath = dir.filePath(QStringLiteral("model.bin"));
            QFile model(settings.resourceModelPath);
            if (!model.open(QIODevice::WriteOnly) || model.write("model") != 5)
                return false;
        }
        settings.modelsFolder = dir.filePath(QStringLiteral("Models"));
        models = std::make_unique<speech::OrvoModelManager>(settings);
        OrvoTranscriptionCoordinator::Dependencies deps;
        deps.loader = loader ? std::move(loader)
            : whisper        ? speech::LocalSTT::loader()
                             : test::ScriptedRecognizer::loader(scripted);
        deps.defaults = &defaults;
        deps.dictionary = &dictionary;
        deps.temporaryFolder = dir.path();
        deps.switches = OrvoDeveloperSwitches();
        coordinator = std::make_unique<OrvoTranscriptionCoordinator>(*models, std::move(deps));
        return true;
    }
};

double rms(const std::vector<float> &samples, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(std::max<size_t>(count, 1)));
}

} // namespace

class TestRecordingEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::vector<float> m_left;
    std::vector<float> m_right;
    QString m_file;
    int m_remap = -1;
    qint64 m_rightAt = 0;
    qint64 m_fileLength = 0; // at kRate
    // How much later the test microphone's path delivers than the speakers'
    // monitor, as the server delivers them (its remapping source has a
    // latency of its own).
    double m_fixtureOffsetMs = 0;

private slots:
    void initTestCase()
    {
        QVERIFY2(test::pulseAvailable(), test::kServicesHint);
        QVERIFY(QTest::qWaitFor([] { return AudioServer::shared().state().connected; }, 10'000));
        m_left = voice(m_dir, QStringLiteral("left"), QStringLiteral("en+m3"),
                       QStringLiteral("Thanks for joining. Our team reviewed the proposal and the pricing last week, "
                                      "and we have three questions about the rollout."));
        m_right = voice(m_dir, QStringLiteral("right"), QStringLiteral("en+f2"),
                        QStringLiteral("Happy to help. The rollout takes four weeks, and the first step is the "
                                       "data import from your current system."));
        QVERIFY2(!m_left.empty() && !m_right.empty(), "espeak-ng made no speech");
        m_rightAt = kLeftAt + kRightDelay;
        const qint64 length = std::max(kLeftAt + qint64(m_left.size()), m_rightAt + qint64(m_right.size())) + kRate;
        m_fileLength = length;
        m_file = m_dir.filePath(QStringLiteral("call.wav"));
        QVERIFY(writeStereo(m_file, placed(m_left, kLeftAt, length), placed(m_right, m_rightAt, length)));

        // The microphone hears the speakers' right channel only.
        QByteArray out;
        QVERIFY(test::runTool(QStringLiteral("pactl"),
                              {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                               QStringLiteral("master=ph_speaker.monitor"), QStringLiteral("source_name=ph_mic_right"),
                               QStringLiteral("master_channel_map=front-right"), QStringLiteral("channel_map=mono")},
                              &out));
        m_remap = out.trimmed().toInt();
        QVERIFY(test::setDefaultSink(QStringLiteral("ph_speaker")));
        QVERIFY(test::runTool(QStringLiteral("pactl"),
                              {QStringLiteral("set-default-source"), QStringLiteral("ph_mic_right")}));
        QVERIFY(QTest::qWaitFor(
            [] {
                const auto state = AudioServer::shared().state();
                return state.defaultSource == QLatin1String("ph_mic_right")
                    && state.defaultSink == QLatin1String("ph_speaker");
            },
            10'000));
        qRegisterMetaType<std::shared_ptr<OrvoRecording>>();

        RawRecording monitor;
        RawRecording mic;
        QVERIFY(monitor.open(QStringLiteral("ph_speaker.monitor")));
        QVERIFY(mic.open(QStringLiteral("ph_mic_right")));
        // Both have heard the whole file (its last second is silence) once
        // each holds its length at 48 kHz past where it stood at the start.
        const size_t fileLength = size_t(m_fileLength) * 3;
        const size_t monitorFrom = monitor.size();
        const size_t micFrom = mic.size();
        QProcess player;
        player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("ph_speaker"), m_file});
        QVERIFY(player.waitForStarted());
        QVERIFY(player.waitForFinished(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(monitor.size() >= monitorFrom + fileLength && mic.size() >= micFrom + fileLength,
                                 kWait);
        monitor.stream.reset();
        mic.stream.reset();
        const auto monitorSamples = monitor.at16k();
        const auto micSamples = mic.at16k();
        QVERIFY(monitor.start && mic.start);
        const double leftAt = std::chrono::duration<double, std::milli>(monitor.start->time_since_epoch()).count()
            + double(lagOf(monitorSamples, m_left)) * 1000.0 / kRate;
        const double rightAt = std::chrono::duration<double, std::milli>(mic.start->time_since_epoch()).count()
            + double(lagOf(micSamples, m_right)) * 1000.0 / kRate;
        m_fixtureOffsetMs = rightAt - leftAt - double(m_rightAt - kLeftAt) * 1000.0 / kRate;
        qInfo("the test microphone delivers %.1f ms after the monitor", m_fixtureOffsetMs);
        QVERIFY(std::fabs(m_fixtureOffsetMs) < 100);
    }

    void cleanupTestCase()
    {
        test::runTool(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("ph_mic")});
        if (m_remap >= 0)
            test::unloadModule(m_remap);
    }

    void recordsBothSidesInLine_data()
    {
        QTest::addColumn<bool>("whisper");
        QTest::newRow("scripted recognizer") << false;
        QTest::newRow("whisper, generated model") << true;
    }
    void recordsBothSidesInLine()
    {
        QFETCH(bool, whisper);
        Recorder recorder;
        QVERIFY2(recorder.make(whisper), "the generated test model is missing");
        OrvoTranscriptionCoordinator &coordinator = *recorder.coordinator;
        const std::shared_ptr<test::ScriptedRecognizer> &scripted = recorder.scripted;
        QSignalSpy finished(&coordinator, &OrvoTranscriptionCoordinator::recordingFinished);

        coordinator.start(true);
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.isRunning() && !coordinator.isStarting(), kWait);
        QVERIFY(coordinator.awaitingSpeech());
        QCOMPARE(coordinator.inputDeviceName().isEmpty(), false);
        QTest::qWait(1'000); // nothing heard: held, not recorded
        QVERIFY(coordinator.awaitingSpeech());

        QProcess player;
        player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("ph_speaker"), m_file});
        QVERIFY(player.waitForStarted());
        // The gate opens on the first voice, long before it ends.
        QTRY_VERIFY_WITH_TIMEOUT(!coordinator.awaitingSpeech(), kWait);
        QCOMPARE(coordinator.status(), QStringLiteral("Listening - you + others"));
        QVERIFY(coordinator.speechGate().committed);
        QVERIFY(player.waitForFinished(kWait));
        QCOMPARE(player.exitCode(), 0);
        QTest::qWait(1'000);
        coordinator.stop();

        QCOMPARE(finished.size(), 1);
        const auto recording = finished.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        bool drained = false;
        recording->drainPendingTranscriptions([&] { drained = true; });
        QTRY_VERIFY_WITH_TIMEOUT(drained, 600'000);
        QVERIFY(!coordinator.holdsCapture());

        // Lines carry their side and span, inside the recording.
        const auto wav = speech::readAudioFile(recording->analysisAudioPath().value_or(QString()));
        QVERIFY(wav);
        const qint64 fileMs = qint64(wav->samples.size()) * 1000 / kRate;
        bool me = false;
        bool them = false;
        for (const TranscriptLine &line : recording->lines()) {
            QVERIFY(line.startMs && line.endMs);
            QVERIFY(*line.startMs >= 0 && *line.startMs < *line.endMs && *line.endMs <= fileMs + 50);
            me |= line.speaker == Speaker::Me;
            them |= line.speaker == Speaker::Them;
        }
        if (!whisper) {
            QVERIFY(me && them);
            // Windows are at most 5 s; one cut before that ends on a quiet frame.
            QVERIFY(!scripted->windows.empty());
            for (const auto &window : scripted->windows) {
                QVERIFY(window.size() <= 80'000);
                QVERIFY(audibleSampleCount(window) >= 4'000);
            }
            const auto &first = scripted->windows.front();
            if (first.size() < 80'000 && first.size() > 8'001) {
                const std::vector<float> tail(first.end() - 480, first.end());
                QCOMPARE(audibleSampleCount(tail), 0);
            }
        }

        // Both sides line up with what was played: the right voice (mostly
        // the microphone's) sits as far after the left voice (the tap's only)
        // as the file has it.
        const qint64 left = lagOf(wav->samples, m_left);
        const qint64 right = lagOf(wav->samples, m_right);
        const double offsetMs = double(right - left - (m_rightAt - kLeftAt)) * 1000.0 / kRate - m_fixtureOffsetMs;
        qInfo("sides %.1f ms apart beyond what the server delivered", offsetMs);
        QVERIFY2(std::fabs(offsetMs) < 20.0, qPrintable(QStringLiteral("sides %1 ms apart").arg(offsetMs)));
        // The pre-roll kept what came before the first voice.
        QVERIFY2(left >= kLeftAt * 3 / 4, qPrintable(QStringLiteral("first voice at %1 samples").arg(left)));
    }

    // The fault: a start loaded and warmed its speech model before it opened
    // the microphone and the far end, so the first seconds of the call (2.5 s
    // on a quiet machine, 12 s on a busy one) were never recorded. With the
    // model's load held until the call's speech has played, the recording
    // runs from the start: it began before the speech, its audio holds both
    // voices from their first words, the kept audio plays as long, and the
    // windows, held meanwhile, are transcribed once the model is there.
    void aSlowModelLoadKeepsTheSpeechFromTheStart()
    {
        auto load = std::make_shared<QPromise<speech::RecognizerLoadResult>>();
        int loads = 0;
        Recorder recorder;
        QVERIFY(recorder.make(false, [&](const QString &) {
            ++loads;
            load->start();
            return load->future();
        }));
        OrvoTranscriptionCoordinator &coordinator = *recorder.coordinator;
        QSignalSpy finished(&coordinator, &OrvoTranscriptionCoordinator::recordingFinished);

        const QDateTime clicked = QDateTime::currentDateTimeUtc();
        coordinator.start(false);
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.isRunning() && !coordinator.isStarting(), kWait);
        QCOMPARE(loads, 1); // still loading
        const QDateTime spoken = QDateTime::currentDateTimeUtc();
        QProcess player;
        player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("ph_speaker"), m_file});
        QVERIFY(player.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, kWait);
        QCOMPARE(player.exitCode(), 0);
        QVERIFY(recorder.scripted->windows.empty());

        load->addResult(
            speech::RecognizerLoadResult(std::static_pointer_cast<speech::SpeechRecognizer>(recorder.scripted)));
        load->finish();
        coordinator.stop();
        QCOMPARE(finished.size(), 1);
        const auto recording = finished.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        bool drained = false;
        recording->drainPendingTranscriptions([&] { drained = true; });
        QTRY_VERIFY_WITH_TIMEOUT(drained, kWait);

        // It counts from the start, before the speech.
        QVERIFY(recording->startedAt());
        qInfo("the recording began %lld ms after the start, %lld ms before the speech was played",
              clicked.msecsTo(*recording->startedAt()), recording->startedAt()->msecsTo(spoken));
        QVERIFY(*recording->startedAt() >= clicked.addMSecs(-1));
        QVERIFY(*recording->startedAt() <= spoken);

        // Both voices are there from their first words: where each sits in
        // the analysis audio, its first second is as loud as played.
        const auto wav = speech::readAudioFile(recording->analysisAudioPath().value_or(QString()));
        QVERIFY(wav);
        for (const std::vector<float> *voiceSamples : {&m_left, &m_right}) {
            const qint64 at = lagOf(wav->samples, *voiceSamples);
            const double heard = rms(wav->samples, size_t(at), kRate);
            const double played = rms(*voiceSamples, 0, kRate);
            qInfo("a voice at %lld ms of the recording, its first second at %.3f of %.3f", at * 1000 / kRate, heard,
                  played);
            QVERIFY(at + qint64(voiceSamples->size()) <= qint64(wav->samples.size()));
            QVERIFY2(heard >= played * 0.5, qPrintable(QStringLiteral("%1 of %2").arg(heard).arg(played)));
        }
        const auto kept = speech::readAudioFile(recording->keptAudioPath().value_or(QString()));
        QVERIFY(kept);
        QVERIFY2(qint64(kept->samples.size()) >= qint64(wav->samples.size()) - kRate / 5,
                 qPrintable(QStringLiteral("%1 of %2 samples").arg(kept->samples.size()).arg(wav->samples.size())));

        // The windows held while the model loaded are transcribed, both sides.
        QCOMPARE(recorder.scripted->warmUps, 1);
        QVERIFY(!recorder.scripted->windows.empty());
        bool me = false;
        bool them = false;
        for (const TranscriptLine &line : recording->lines()) {
            me |= line.speaker == Speaker::Me;
            them |= line.speaker == Speaker::Them;
        }
        QVERIFY(me && them);
        QCOMPARE(loads, 1);
        recording->discardKeptAudio();
        recording->discardAnalysisAudio();
    }
};

QTEST_MAIN(TestRecordingEndToEnd)
#include "tst_recordingendtoend.moc"
