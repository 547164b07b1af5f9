// A dictation end to end: espeak-ng speech played into the test services'
// fake microphone is recorded by the dictation recorder, transcribed by the
// on-device route (the generated whisper model: it recognises nothing, but
// its text reaches the inserter) or a cloud route on the devserver, and
// handed to the inserter double with the take's target. A take that begins
// with a trigger word of the action mode, for which no action can be taken,
// is inserted whole and kept in the history. Run through
// tools/test-services; a missing PulseAudio or espeak-ng fails.

#include "capture/PulseTestTools.h"
#include "devserver/DevServer.h"
#include "dictation/AudioRecorder.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/OnDeviceEngine.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptionRoutes.h"
#include "dictation/TranscriptionService.h"
#include "DictationDoubles.h"
#include "platform/audio/AudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "speech/OrvoModelManager.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ph::dictation;
using ph::platform::UserDefaults;
using ph::platform::audio::AudioServer;
using ph::test::LogRecorder;
using ph::test::MemoryInserter;
using ph::test::RecordingFeedback;

namespace {

// The recorder's 0.3 s (16 kHz, 16-bit mono) after the player ends: the last
// of the speech is in by then.
constexpr qint64 kTailBytes = AudioRecorder::kTargetRate * 2 * 3 / 10;

} // namespace

// Where a real take ends: the inserter, the display and the window the take
// was for.
struct TakeEnd
{
    MemoryInserter inserter;
    RecordingFeedback feedback;
    ph::test::FixedProbe probe;

    explicit TakeEnd(DictationTarget target) { probe.target = std::move(target); }

    QStringList history;

    DictationCoordinator::Dependencies dependencies(PreferencesStore &preferences, DictationTranscriber &transcriber)
    {
        DictationCoordinator::Dependencies deps;
        deps.preferences = &preferences;
        deps.transcriber = &transcriber;
        deps.inserter = &inserter;
        deps.probe = &probe;
        deps.feedback = [this] {
            return &feedback;
        };
        deps.history = [this](const QString &text, const DictationTarget &) {
            history << text;
        };
        return deps;
    }
};

// The Groq route against the devserver, answering every upload with `text`
// and noting what came up.
struct GroqRoute
{
    ph::devserver::DevServer server;
    UserDefaults defaults {UserDefaults::memoryStore()};
    PreferencesStore preferences {defaults};
    ModeController modes {defaults};
    std::unique_ptr<ph::platform::MemoryKeychain> keychain = std::make_unique<ph::platform::MemoryKeychain>();
    APIKeyStore keys {*keychain, defaults};
    std::unique_ptr<TranscriptionRoutes> routes;
    QByteArray uploaded;
    QByteArray authorization;

    explicit GroqRoute(const QByteArray &text)
    {
        QVERIFY(server.listen());
        server.route("POST", QStringLiteral("/openai/v1/audio/transcriptions"),
                     [this, text](const ph::devserver::Request &request) {
                         uploaded = request.body;
                         authorization = request.header("Authorization");
                         return ph::devserver::Reply::json(200, R"({"text": ")" + text + R"("})");
                     });
        preferences.setApiProvider(APIProvider::Groq);
        preferences.setLlmCleanupEnabled(false);
        keychain->setValue(QString::fromLatin1(APIKeyStore::kService), QString::fromLatin1(APIKeyStore::kGroqAccount),
                           "gsk_test_key");
        bool prefetched = false;
        keys.prefetch([&] { prefetched = true; });
        QTRY_VERIFY(prefetched);
        TranscriptionRoutes::Dependencies routeDeps;
        routeDeps.preferences = &preferences;
        routeDeps.keys = &keys;
        routeDeps.modes = &modes;
        routeDeps.groqHost = server.baseUrl();
        routes = std::make_unique<TranscriptionRoutes>(routeDeps);
    }
};

class TestDictationEndToEnd : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_speech;

    // Records the speech through a real coordinator and returns once the
    // take has ended.
    void dictate(DictationCoordinator &coordinator)
    {
        coordinator.start();
        // The first start asks the sound server for the microphone.
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.isInFlight(), 10'000);
        QVERIFY(QTest::qWaitFor([&] { return coordinator.recorder().bytesRecorded() > 0; }, 5'000));
        QVERIFY(ph::test::playToTheEnd(
            m_speech, QStringLiteral("ph_mic_feed"), [&] { return coordinator.recorder().bytesRecorded(); },
            kTailBytes));
        coordinator.stop();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(ph::test::pulseAvailable(), ph::test::kServicesHint);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty(),
                 "espeak-ng is missing: install it (tools/debian-packages.txt)");
        QVERIFY2(QFile::exists(qEnvironmentVariable("PH_WHISPER_TEST_MODEL")), "the generated test model is missing");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
        m_speech = ph::test::speechFile(m_dir, QStringLiteral("Please book the follow up call with the buyer."));
        QVERIFY(QFile::exists(m_speech));
        QTRY_VERIFY_WITH_TIMEOUT(AudioServer::shared().state().connected, 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(AudioServer::shared().state().source(QStringLiteral("ph_mic")), 10'000);
    }

    void speechReachesTheInserterOnTheDevice()
    {
        LogRecorder log;
        UserDefaults defaults(UserDefaults::memoryStore());
        PreferencesStore preferences(defaults);
        preferences.setApiProvider(APIProvider::Local);
        ModeController modes(defaults);
        ph::speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = qEnvironmentVariable("PH_WHISPER_TEST_MODEL");
        settings.modelsFolder = m_dir.filePath(QStringLiteral("Models"));
        ph::speech::OrvoModelManager models(settings);
        OnDeviceEngine engine(models);
        auto keychain = std::make_unique<ph::platform::MemoryKeychain>();
        APIKeyStore keys(*keychain, defaults);
        TranscriptionRoutes::Dependencies routeDeps;
        routeDeps.preferences = &preferences;
        routeDeps.keys = &keys;
        routeDeps.onDevice = &engine;
        routeDeps.modes = &modes;
        TranscriptionRoutes routes(routeDeps);

        TakeEnd end(
            {QStringLiteral("0x4c00003"), QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")});
        auto &[inserter, feedback, probe, kept] = end;
        DictationCoordinator coordinator(end.dependencies(preferences, routes));
        dictate(coordinator);
        QTRY_VERIFY_WITH_TIMEOUT(!inserter.inserted.empty() || !feedback.lastError.isEmpty(), 300'000);
        QVERIFY2(feedback.lastError.isEmpty(), qPrintable(feedback.lastError));
        QCOMPARE(inserter.inserted.size(), size_t(1));
        QVERIFY(!inserter.inserted[0].text.trimmed().isEmpty());
        QCOMPARE(inserter.inserted[0].target, probe.target);
        QCOMPARE(feedback.calls.last(), QStringLiteral("hide"));
        QVERIFY(log.contains(QStringLiteral("Transcribed ")));
        const QString text = inserter.inserted[0].text;
        if (text.size() >= 8)
            QVERIFY(!log.contains(text));
    }

    // The Groq route against the devserver: the recording goes up as a WAV
    // in the multipart form with the bias prompt, and the reply's text is
    // inserted with the take's target.
    void speechReachesTheInserterThroughTheCloud()
    {
        LogRecorder log;
        GroqRoute groq("book the follow-up call with Ilse");
        TakeEnd end({QStringLiteral("0x2200001"), QStringLiteral("thunderbird"), QStringLiteral("Thunderbird")});
        auto &[inserter, feedback, probe, kept] = end;
        DictationCoordinator coordinator(end.dependencies(groq.preferences, *groq.routes));
        dictate(coordinator);
        QTRY_VERIFY_WITH_TIMEOUT(!inserter.inserted.empty() || !feedback.lastError.isEmpty(), 30'000);
        QVERIFY2(feedback.lastError.isEmpty(), qPrintable(feedback.lastError));
        QCOMPARE(inserter.inserted[0].text, QStringLiteral("Book the follow-up call with Ilse"));
        QCOMPARE(inserter.inserted[0].target, probe.target);
        QCOMPARE(groq.authorization, QByteArray("Bearer gsk_test_key"));
        QVERIFY(groq.uploaded.contains("whisper-large-v3"));
        QVERIFY(groq.uploaded.contains("Terms that may be used: "));
        // About 32,000 bytes per second of speech in the file.
        const qsizetype riff = groq.uploaded.indexOf("RIFF");
        QVERIFY(riff > 0);
        QVERIFY(groq.uploaded.size() - riff > 32'000);
        QVERIFY(!log.contains(QStringLiteral("Ilse")));
    }

    // "Task" selects the action mode; no action can be taken, so the whole
    // take, trigger word included, is inserted and kept.
    void aTriggerWordTakeIsKeptAsText()
    {
        LogRecorder log;
        GroqRoute groq("task list for tomorrow: call Ana about the renewal.");
        TakeEnd end({QStringLiteral("0x2200002"), QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Notes")});
        DictationCoordinator coordinator(end.dependencies(groq.preferences, *groq.routes));
        dictate(coordinator);
        QTRY_VERIFY_WITH_TIMEOUT(!end.inserter.inserted.empty() || !end.feedback.lastError.isEmpty(), 30'000);
        QVERIFY2(end.feedback.lastError.isEmpty(), qPrintable(end.feedback.lastError));
        const QString whole = QStringLiteral("Task list for tomorrow: call Ana about the renewal.");
        QCOMPARE(end.inserter.inserted[0].text, whole);
        QCOMPARE(end.history, QStringList {whole});
        QVERIFY(log.contains(QStringLiteral("No action taken")));
    }
};

QTEST_GUILESS_MAIN(TestDictationEndToEnd)
#include "tst_dictationendtoend.moc"
