// The calibration recorder with a scripted recognizer and the fake sound
// server's microphone: passes over the growing recording, the final pass at
// stop, what counts as heard text, failed starts, a stop while the model
// loads and a second start while it loads.

#include "capture/AudioCaptureService.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoEnrollmentRecorder.h"
#include "speech/LocalSTT.h"

#include <QPromise>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace ph::recorder;
using ph::capture::AudioCaptureService;
using ph::platform::UserDefaults;
using ph::platform::audio::FakeAudioServer;
using ph::speech::LocalSTTError;
using ph::speech::RecognizerLoadResult;
using ph::speech::SpeechRecognizer;
using ph::speech::TranscriptionResult;
using ph::speech::TranscriptSegment;

Q_DECLARE_METATYPE(QList<TranscriptSegment>)

namespace {

QList<TranscriptSegment> segments(const QStringList &texts)
{
    QList<TranscriptSegment> list;
    qint64 at = 0;
    for (const QString &text : texts) {
        list.append({QUuid::createUuid(), text, at, at + 500});
        at += 500;
    }
    return list;
}

// Answers each call with the next text of its script (an empty list once the
// script is used up), at once or when the test releases it.
class ScriptedRecognizer final : public SpeechRecognizer
{
public:
    QList<QStringList> script;
    QList<size_t> calls; // samples per call
    bool hold = false;
    QList<std::shared_ptr<QPromise<TranscriptionResult>>> held;
    int failFrom = -1; // calls from this one on fail

    QFuture<TranscriptionResult> transcribe(std::vector<float> samples, const QString &language,
                                            const std::optional<QString> &prompt) override
    {
        Q_ASSERT(language == QStringLiteral("en") && !prompt);
        calls.append(samples.size());
        auto promise = std::make_shared<QPromise<TranscriptionResult>>();
        promise->start();
        QFuture<TranscriptionResult> future = promise->future();
        if (hold)
            held.append(promise);
        else
            answer(*promise);
        return future;
    }

    void releaseNext()
    {
        auto promise = held.takeFirst();
        answer(*promise);
    }

private:
    void answer(QPromise<TranscriptionResult> &promise)
    {
        if (failFrom >= 0 && calls.size() > failFrom)
            promise.addResult(TranscriptionResult(ph::speech::TranscriptionError::DecodeFailed));
        else
            promise.addResult(segments(script.isEmpty() ? QStringList() : script.takeFirst()));
        promise.finish();
    }
};

// The recorder over the fake microphone, loading `recognizer` (or failing).
struct Rig
{
    FakeAudioServer server;
    UserDefaults defaults {UserDefaults::memoryStore()};
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    std::optional<QString> modelPath = QStringLiteral("/models/test.bin");
    bool loadFails = false;
    bool holdLoad = false;
    std::shared_ptr<QPromise<RecognizerLoadResult>> pendingLoad;
    int loads = 0;
    int capturesMade = 0;
    std::unique_ptr<OrvoEnrollmentRecorder> recorder;

    Rig()
    {
        server.setState(FakeAudioServer::desktopState());
        OrvoEnrollmentRecorder::Services services;
        services.modelPath = [this] {
            return modelPath;
        };
        services.loader = [this](const QString &) {
            ++loads;
            auto promise = std::make_shared<QPromise<RecognizerLoadResult>>();
            promise->start();
            QFuture<RecognizerLoadResult> future = promise->future();
            if (holdLoad)
                pendingLoad = promise;
            else
                finishLoad(*promise);
            return future;
        };
        services.makeCapture = [this] {
            ++capturesMade;
            return std::make_unique<AudioCaptureService>(false, false, server, defaults);
        };
        recorder = std::make_unique<OrvoEnrollmentRecorder>(std::move(services));
    }

    void finishLoad(QPromise<RecognizerLoadResult> &promise)
    {
        if (loadFails)
            promise.addResult(RecognizerLoadResult(LocalSTTError::CouldNotInitializeContext));
        else
            promise.addResult(RecognizerLoadResult(std::shared_ptr<SpeechRecognizer>(recognizer)));
        promise.finish();
    }
    void releaseLoad()
    {
        auto promise = std::move(pendingLoad);
        finishLoad(*promise);
    }

    bool startAndWait()
    {
        bool finished = false;
        recorder->start([&finished] { finished = true; });
        return QTest::qWaitFor([&] { return finished; }, 20'000);
    }
    // `seconds` of sound from the microphone, in 120 ms chunks, all appended.
    bool speak(double seconds)
    {
        const qsizetype before = recorder->recordedSampleCount();
        const int chunks = int(std::lround(seconds / 0.12));
        for (int i = 0; i < chunks; ++i)
            server.feed(QStringLiteral("mic"), std::vector<float>(5'760, 0.1f));
        // The resampler's filter keeps a few hundred samples back.
        const qsizetype expected = before + qsizetype(chunks) * 1'920 - 1'000;
        return QTest::qWaitFor([&] { return recorder->recordedSampleCount() >= expected; }, 20'000);
    }
    // The text stop hands over; none when it failed or never came.
    std::optional<QString> stopAndWait()
    {
        std::optional<OrvoEnrollmentRecorder::StopResult> result;
        recorder->stop([&result](const OrvoEnrollmentRecorder::StopResult &r) { result = r; });
        static_cast<void>(QTest::qWaitFor([&] { return result.has_value(); }, 20'000));
        return result && *result ? std::optional<QString>(result->value()) : std::nullopt;
    }
};

} // namespace

class TestEnrollmentRecorder : public QObject
{
    Q_OBJECT

private slots:
    // A warm-up of one silent second, a pass over everything once 1.5 s has
    // come in (never two at once), and a final pass at stop that is
    // published last, after a pass still running when stop came.
    void theRecordingIsTranscribedAsItGrows()
    {
        Rig rig;
        rig.recognizer->script = {{}, {"Hello,", "I'm Ana"}, {"Hello, I'm Ana", "from Acme"}};
        QVERIFY(rig.startAndWait());
        QVERIFY(rig.recorder->isRecording());
        QCOMPARE(rig.recognizer->calls, QList<size_t>({16'000}));
        QCOMPARE(rig.server.openSources(), QStringList({"mic"}));

        rig.recognizer->hold = true;
        QVERIFY(rig.speak(1.2));
        QCOMPARE(rig.recognizer->calls.size(), 1);
        QVERIFY(rig.speak(1.2));
        QCOMPARE(rig.recognizer->calls.size(), 2);
        QVERIFY(rig.recognizer->calls.at(1) >= size_t(OrvoEnrollmentRecorder::kIncrementalStep));
        // Another 1.5 s while the pass runs starts no second one.
        QVERIFY(rig.speak(1.8));
        QCOMPARE(rig.recognizer->calls.size(), 2);

        std::optional<QString> heard;
        rig.recorder->stop([&heard](const OrvoEnrollmentRecorder::StopResult &text) { heard = text.value(); });
        QVERIFY(!rig.recorder->isRecording());
        QVERIFY(rig.server.openSources().isEmpty());
        QCOMPARE(rig.recognizer->calls.size(), 3);
        QVERIFY(rig.recognizer->calls.at(2) > rig.recognizer->calls.at(1));

        rig.recognizer->releaseNext();
        QCOMPARE(rig.recorder->heardText(), QStringLiteral("Hello, I'm Ana"));
        QVERIFY(rig.recorder->heardSpeech());
        QVERIFY(!heard);
        rig.recognizer->releaseNext();
        QCOMPARE(heard, std::optional<QString>("Hello, I'm Ana from Acme"));
        QCOMPARE(rig.recorder->heardText(), *heard);
    }

    // 1.4 s never reaches a pass of its own: stop transcribes it once.
    void aShortRecordingIsTranscribedOnceAtStop()
    {
        Rig rig;
        rig.recognizer->script = {{}, {"Parleyhound"}};
        QVERIFY(rig.startAndWait());
        QVERIFY(rig.speak(1.4));
        QVERIFY(rig.recorder->recordedSampleCount() < OrvoEnrollmentRecorder::kIncrementalStep);
        QCOMPARE(rig.recognizer->calls.size(), 1);
        QCOMPARE(rig.stopAndWait(), std::optional<QString>("Parleyhound"));
        QCOMPARE(rig.recognizer->calls.size(), 2);
        QVERIFY(rig.recognizer->calls.at(1) > 20'000);
    }

    // The final pass covers every sample spoken: the chunks still queued at
    // stop and the tail the resampler's filter held back.
    void theFinalPassHasTheWholeRecording()
    {
        Rig rig;
        rig.recognizer->script = {{}, {"Acme"}};
        QVERIFY(rig.startAndWait());
        QVERIFY(rig.speak(1.2));
        QCOMPARE(rig.stopAndWait(), std::optional<QString>("Acme"));
        QCOMPARE(rig.recognizer->calls.size(), 2);
        const qint64 spoken = 10 * 1'920;
        QVERIFY2(std::abs(qint64(rig.recognizer->calls.at(1)) - spoken) <= 16,
                 qPrintable(QString::number(rig.recognizer->calls.at(1))));
    }

    // A failed pass is no text: the earlier text stays; a failed final pass
    // is an error that stop hands over and the recorder shows until the next
    // start.
    void aFailedPassIsAnError()
    {
        Rig rig;
        rig.recognizer->script = {{}, {"Hello, I'm Ana"}};
        QVERIFY(rig.startAndWait());
        QVERIFY(rig.speak(1.8));
        QTRY_COMPARE(rig.recorder->heardText(), QStringLiteral("Hello, I'm Ana"));
        rig.recognizer->failFrom = 2;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("final pass failed")));
        std::optional<OrvoEnrollmentRecorder::StopResult> result;
        rig.recorder->stop([&result](const OrvoEnrollmentRecorder::StopResult &r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!*result);
        QCOMPARE(result->error(), ph::speech::TranscriptionError::DecodeFailed);
        QCOMPARE(rig.recorder->heardText(), QStringLiteral("Hello, I'm Ana"));
        QVERIFY(!rig.recorder->transcriptionErrorText().isEmpty());

        rig.recognizer->failFrom = -1;
        QVERIFY(rig.startAndWait());
        QCOMPARE(rig.recorder->transcriptionError(), std::nullopt);
    }

    // The recognizer's annotations of non-speech are no heard text: the
    // earlier text stays and speech counts as not heard.
    void annotationsAreNotSpeech()
    {
        Rig rig;
        rig.recognizer->script = {{}, {"[BLANK_AUDIO]", " (keyboard clicking) "}};
        QSignalSpy textChanged(rig.recorder.get(), &OrvoEnrollmentRecorder::heardTextChanged);
        QVERIFY(rig.startAndWait());
        QVERIFY(rig.speak(0.6));
        QCOMPARE(rig.stopAndWait(), std::optional<QString>(QString()));
        QVERIFY(!rig.recorder->heardSpeech());
        QCOMPARE(textChanged.count(), 0);
    }

    void joinedText_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("joined");
        QTest::newRow("trimmed, single spaces") << QStringList {" Hello\t", "Acme  "} << "Hello Acme";
        QTest::newRow("annotations dropped") << QStringList {"[MUSIC]", "yes", "(laughs)", "[ Silence ]"} << "yes";
        QTest::newRow("half bracketed stays") << QStringList {"(laughs) sure", "[a"} << "(laughs) sure [a";
        QTest::newRow("mixed brackets stay") << QStringList {"[note)"} << "[note)";
        QTest::newRow("blank only") << QStringList {"\t", " "} << "";
        QTest::newRow("newlines are not trimmed") << QStringList {"one\n", "two"} << "one\n two";
    }
    void joinedText()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, joined);
        QCOMPARE(joinedSegmentText(segments(texts)), joined);
    }

    // Each failed start says why, leaves the microphone closed and the
    // recorder idle; once the cause is gone the next start records.
    void failedStarts_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("error");
        QTest::newRow("no model") << "model"
                                  << "No transcription model available.";
        QTest::newRow("model does not load") << "load"
                                             << "Couldn't load the transcription model.";
        QTest::newRow("microphone refused") << "microphone"
                                            << "Couldn't start the microphone.";
    }
    void failedStarts()
    {
        QFETCH(QString, cause);
        QFETCH(QString, error);
        Rig rig;
        if (cause == "model")
            rig.modelPath.reset();
        rig.loadFails = cause == "load";
        if (cause == "microphone") {
            auto noMicrophone = FakeAudioServer::desktopState();
            noMicrophone.sources.removeIf([](const auto &source) { return !source.isMonitor; });
            noMicrophone.defaultSource.clear();
            rig.server.setState(noMicrophone);
        }
        if (cause != "model")
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^enrollment .* failed: .+")));
        QVERIFY(rig.startAndWait());
        QCOMPARE(rig.recorder->startError(), std::optional(error));
        QVERIFY(!rig.recorder->isRecording());
        QVERIFY(!rig.recorder->isLoading());
        QVERIFY(rig.server.openSources().isEmpty());

        rig.modelPath = QStringLiteral("/models/test.bin");
        rig.loadFails = false;
        rig.server.setState(FakeAudioServer::desktopState());
        QVERIFY(rig.startAndWait());
        QCOMPARE(rig.recorder->startError(), std::nullopt);
        QVERIFY(rig.recorder->isRecording());
        QCOMPARE(rig.server.openSources(), QStringList({"mic"}));
    }

    // Stop before the model has loaded returns the text so far; the start
    // then gives up without opening the microphone and without an error.
    void stopWhileTheModelLoads()
    {
        Rig rig;
        rig.holdLoad = true;
        bool startFinished = false;
        rig.recorder->start([&startFinished] { startFinished = true; });
        QVERIFY(rig.recorder->isLoading());
        QCOMPARE(rig.stopAndWait(), std::optional<QString>(QString()));

        rig.releaseLoad();
        QTRY_VERIFY(startFinished);
        QVERIFY(!rig.recorder->isLoading());
        QVERIFY(!rig.recorder->isRecording());
        QCOMPARE(rig.capturesMade, 0);
        QCOMPARE(rig.recorder->startError(), std::nullopt);
        QVERIFY(rig.server.openSources().isEmpty());
    }

    // A second start while the first loads the model is refused: one model,
    // one microphone, and stop closes it.
    void aSecondStartWhileLoadingIsRefused()
    {
        Rig rig;
        rig.holdLoad = true;
        bool firstFinished = false;
        bool secondFinished = false;
        rig.recorder->start([&firstFinished] { firstFinished = true; });
        rig.recorder->start([&secondFinished] { secondFinished = true; });
        QVERIFY(secondFinished);
        QCOMPARE(rig.loads, 1);

        rig.releaseLoad();
        QTRY_VERIFY(firstFinished);
        QVERIFY(rig.recorder->isRecording());
        QCOMPARE(rig.capturesMade, 1);
        QCOMPARE(rig.server.openSources(), QStringList({"mic"}));
        QVERIFY(rig.stopAndWait());
        QVERIFY(rig.server.openSources().isEmpty());
    }

    // Start while recording changes nothing; a second stop hands over the
    // same text without another pass.
    void repeatedStartAndStop()
    {
        Rig rig;
        rig.recognizer->script = {{}, {"Acme"}};
        QVERIFY(rig.startAndWait());
        QVERIFY(rig.startAndWait());
        QCOMPARE(rig.loads, 1);
        QCOMPARE(rig.capturesMade, 1);
        QVERIFY(rig.speak(0.6));
        QCOMPARE(rig.stopAndWait(), std::optional<QString>("Acme"));
        QCOMPARE(rig.stopAndWait(), std::optional<QString>("Acme"));
        QCOMPARE(rig.recognizer->calls.size(), 2);

        // The text carries over into the next recording until new text comes.
        rig.recognizer->script = {{}, {"Acme Labs"}};
        QVERIFY(rig.startAndWait());
        QCOMPARE(rig.recorder->heardText(), QStringLiteral("Acme"));
        QVERIFY(rig.speak(0.6));
        QCOMPARE(rig.stopAndWait(), std::optional<QString>("Acme Labs"));
    }
};

QTEST_GUILESS_MAIN(TestEnrollmentRecorder)
#include "tst_enrollmentrecorder.moc"
