// A first recording on a computer without a speech model: the start fetches
// the model from the model host (the development backend serving the
// generated model with its digest) and records meanwhile; the windows cut
// while the model downloads are held and transcribed, in order, once it is in
// place. A download that fails leaves them waiting for the retry, for as
// long as it takes.

#include "devserver/DevServer.h"
#include "devserver/SpeechModelRoutes.h"
#include "recorder/OrvoRecording.h"
#include "support/RecordingRig.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace ph;
using namespace ph::recorder;
using Speaker = TranscriptLine::Speaker;

namespace {

constexpr int kWait = 60'000;

} // namespace

class TestFirstRecordingModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { QVERIFY(test::useTemporaryHome(m_home)); }

    void recordingWaitsForTheDownloadedModel_data()
    {
        QTest::addColumn<bool>("firstAttemptFails");
        QTest::newRow("download succeeds") << false;
        QTest::newRow("first download refused, retried") << true;
    }
    void recordingWaitsForTheDownloadedModel()
    {
        QFETCH(bool, firstAttemptFails);
        devserver::DevServer server;
        QVERIFY(server.listen());
        const QByteArray digest = devserver::serveSpeechModels(server, qEnvironmentVariable("PH_WHISPER_TEST_MODEL"));
        QCOMPARE(digest.size(), 64);
        const QString route = QStringLiteral("/models/ggml-base.en.bin");
        if (firstAttemptFails) {
            // Late enough that the recording runs before it fails.
            devserver::Reply refused = devserver::Reply::json(404, R"({"detail":"Not found."})");
            refused.delay = std::chrono::milliseconds(1500);
            server.enqueue("GET", route, refused);
        }

        test::RecordingRigOptions options;
        options.script = {QStringLiteral("first words"), QStringLiteral("far end")};
        options.fixedCaptureTime = true;
        options.makeCoordinator = false;
        test::RecordingRig rig(std::move(options));
        speech::OrvoModelManager::Settings settings = rig.modelSettings();
        settings.resourceModelPath = rig.dir.filePath(QStringLiteral("absent.bin")); // no small model
        settings.baseModelUrl = server.baseUrl().resolved(QUrl(route.mid(1)));
        settings.baseModelSha256 = digest;
        settings.requireHttps = false;
        rig.models = std::make_unique<speech::OrvoModelManager>(settings);
        rig.coordinator = std::make_unique<OrvoTranscriptionCoordinator>(*rig.models, rig.dependencies());
        speech::OrvoModelManager &models = *rig.models;
        QSignalSpy finished(&models, &speech::OrvoModelManager::upgradeFinished);

        if (firstAttemptFails)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: .*404"));
        QVERIFY(rig.startAndWait(false));
        QCOMPARE(rig.coordinator->status(), QStringLiteral("Listening - you + others"));
        QVERIFY(models.isUpgrading() || finished.size() == 1);
        if (firstAttemptFails) {
            // While it records, the download failed: a recording of an
            // earlier run finished now is told at once that there is no
            // model (it is listed as waiting), not held unseen.
            QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, kWait);
            QObject context;
            QList<OrvoTranscriptionCoordinator::LaterText> later;
            rig.coordinator->transcribeLater(
                test::voicedTone(16'000), &context,
                [&later](const OrvoTranscriptionCoordinator::LaterText &text) { later << text; });
            QTRY_COMPARE(later.size(), 1);
            QVERIFY(!later.first());
            QCOMPARE(later.first().error(), speech::TranscriptionError::NoModel);
        }

        rig.coordinator->ingest(Speaker::Me, test::voicedTone(80'000), rig.at(0.0));
        rig.coordinator->ingest(Speaker::Them, test::voicedTone(40'000), rig.at(1.0));
        QSignalSpy ended(rig.coordinator.get(), &OrvoTranscriptionCoordinator::recordingFinished);
        rig.coordinator->stop();
        QCOMPARE(ended.size(), 1);
        const auto recording = ended.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        bool drained = false;
        recording->drainPendingTranscriptions([&] { drained = true; });

        if (firstAttemptFails) {
            QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, kWait);
            QVERIFY(models.upgradeError().has_value());
            QTest::qWait(200);
            QVERIFY(!drained); // held, not lost
            QVERIFY(rig.stt->windows.empty());
            // A window held for the model is not a slow one: however long
            // the user takes to retry, none is given up meanwhile.
            rig.clock.advance(std::chrono::minutes(10));
            QVERIFY(recording->untranscribedWindows().isEmpty());
            QVERIFY(!drained);
            models.retry();
        }
        QTRY_VERIFY_WITH_TIMEOUT(drained, kWait);
        QVERIFY(models.hasModel());
        QCOMPARE(models.upgradeError(), std::nullopt);
        QCOMPARE(rig.stt->windows.size(), size_t(2));
        QCOMPARE(recording->lines().size(), 2);
        QCOMPARE(recording->lines().at(0).text, QStringLiteral("first words"));
        QCOMPARE(recording->lines().at(1).text, QStringLiteral("far end"));
        QCOMPARE(server.requestsTo(route).size(), firstAttemptFails ? 2 : 1);
    }

    // No model and no download possible (an address that is not allowed):
    // the start is refused with the sentence, nothing records.
    void noModelAndNoDownload()
    {
        test::RecordingRigOptions options;
        options.makeCoordinator = false;
        test::RecordingRig rig(std::move(options));
        speech::OrvoModelManager::Settings settings = rig.modelSettings();
        settings.resourceModelPath = rig.dir.filePath(QStringLiteral("absent.bin"));
        settings.baseModelUrl = QUrl(QStringLiteral("http://127.0.0.1:9/ggml-base.en.bin"));
        settings.baseModelSha256 = QByteArray(64, 'a');
        settings.requireHttps = true;
        rig.models = std::make_unique<speech::OrvoModelManager>(settings);
        rig.coordinator = std::make_unique<OrvoTranscriptionCoordinator>(*rig.models, rig.dependencies());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        QTest::ignoreMessage(QtCriticalMsg, "ORVO no model path available");
        rig.coordinator->start(false);
        QVERIFY(!rig.coordinator->isRunning());
        QCOMPARE(rig.coordinator->status(), QStringLiteral("No transcription model available"));
        QVERIFY(rig.models->upgradeError().has_value());
    }
};

QTEST_MAIN(TestFirstRecordingModel)
#include "tst_firstrecordingmodel.moc"
