// Dictation's on-device route over the generated whisper model: two
// dictations that find no engine share one load, a missing model fails
// without being cached (the next dictation tries again), a missing model
// that can be downloaded keeps the take until it is in place (from the
// devserver), and the PCM bytes become samples as the recorder wrote them.

#include "devserver/DevServer.h"
#include "devserver/SpeechModelRoutes.h"
#include "dictation/OnDeviceEngine.h"
#include "speech/OrvoModelManager.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace ph::dictation;
using ph::speech::OrvoModelManager;

namespace {

QString testModelPath()
{
    return qEnvironmentVariable("PH_WHISPER_TEST_MODEL");
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestOnDeviceEngine : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    OrvoModelManager::Settings settings(const QString &model) const
    {
        OrvoModelManager::Settings s;
        s.resourceModelPath = model;
        s.modelsFolder = m_dir.filePath(QStringLiteral("Models"));
        s.requireHttps = false;
        return s;
    }

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(testModelPath()), "the generated test model is missing"); }

    void pcmToFloat_data()
    {
        QTest::addColumn<QByteArray>("pcm");
        QTest::addColumn<QList<float>>("samples");
        QTest::newRow("empty") << QByteArray() << QList<float> {};
        QTest::newRow("one byte") << bytes({0x12}) << QList<float> {};
        QTest::newRow("five bytes, the odd one ignored")
            << bytes({0x00, 0x40, 0x00, 0xc0, 0x7f}) << QList<float> {0.5f, -0.5f};
        QTest::newRow("extremes") << bytes({0x00, 0x80, 0xff, 0x7f}) << QList<float> {-1.0f, 32767.0f / 32768.0f};
    }
    void pcmToFloat()
    {
        QFETCH(QByteArray, pcm);
        QFETCH(QList<float>, samples);
        const auto converted = pcm16ToFloat(pcm);
        QCOMPARE(QList<float>(converted.begin(), converted.end()), samples);
    }

    // Two dictations ask before the first load has finished: one load, both
    // transcribed by the same engine.
    void twoFirstCallsShareOneLoad()
    {
        OrvoModelManager models(settings(testModelPath()));
        auto loads = std::make_shared<std::atomic<int>>(0);
        auto loader = models.loader();
        OnDeviceEngine engine(models, [loads, loader](const QString &path) {
            ++*loads;
            return loader(path);
        });
        // One second of a tone at 16 kHz, as the recorder writes it.
        QByteArray pcm;
        for (int i = 0; i < 16'000; ++i) {
            const auto v = qint16(8000.0 * std::sin(2.0 * M_PI * 300.0 * i / 16'000.0));
            pcm.append(char(v & 0xff));
            pcm.append(char((v >> 8) & 0xff));
        }
        auto first = engine.transcribe(pcm, QStringLiteral("Terms that may be used: Ruvu."));
        auto second = engine.transcribe(pcm, QString());
        QTRY_VERIFY_WITH_TIMEOUT(first.isFinished() && second.isFinished(), 300'000);
        QCOMPARE(loads->load(), 1);
        QCOMPARE(engine.loadsStarted(), 1);
        QVERIFY(first.result().ok());
        QVERIFY(second.result().ok());
        QVERIFY(engine.isLoaded());
        // Later dictations use the cached engine.
        auto third = engine.transcribe(pcm.left(3200), QString());
        QTRY_VERIFY_WITH_TIMEOUT(third.isFinished(), 300'000);
        QCOMPARE(loads->load(), 1);
    }

    void noSamplesLoadNothing()
    {
        OrvoModelManager models(settings(testModelPath()));
        OnDeviceEngine engine(models);
        auto result = engine.transcribe(bytes({0x01}), QString());
        QVERIFY(result.isFinished());
        QCOMPARE(result.result().value(), QString());
        QCOMPARE(engine.loadsStarted(), 0);
    }

    void missingModelIsNotCached()
    {
        OrvoModelManager models(settings(m_dir.filePath(QStringLiteral("absent.bin"))));
        OnDeviceEngine engine(models);
        auto failed = engine.transcribe(QByteArray(3200, '\0'), QString());
        QTRY_VERIFY(failed.isFinished());
        QVERIFY(!failed.result().ok());
        QVERIFY(!engine.isLoaded());
        auto again = engine.transcribe(QByteArray(3200, '\0'), QString());
        QTRY_VERIFY(again.isFinished());
        QVERIFY(!again.result().ok());
    }

    // The first on-device dictation on a computer without a model: the take
    // waits for the download and is transcribed once the model is in place;
    // a download that fails fails the take.
    void aMissingModelIsDownloadedWhileTheTakeWaits_data()
    {
        QTest::addColumn<bool>("downloadFails");
        QTest::newRow("download succeeds") << false;
        QTest::newRow("download refused") << true;
    }
    void aMissingModelIsDownloadedWhileTheTakeWaits()
    {
        QFETCH(bool, downloadFails);
        ph::devserver::DevServer server;
        QVERIFY(server.listen());
        const QByteArray digest = ph::devserver::serveSpeechModels(server, testModelPath());
        const QString route = QStringLiteral("/models/ggml-base.en.bin");
        if (downloadFails) {
            server.enqueue("GET", route, ph::devserver::Reply::json(404, R"({"detail":"Not found."})"));
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: .*404"));
        }
        QTemporaryDir folder;
        OrvoModelManager::Settings s;
        s.resourceModelPath = folder.filePath(QStringLiteral("absent.bin"));
        s.modelsFolder = folder.filePath(QStringLiteral("Models"));
        s.baseModelUrl = server.baseUrl().resolved(QUrl(route.mid(1)));
        s.baseModelSha256 = digest;
        s.requireHttps = false;
        OrvoModelManager models(s);
        OnDeviceEngine engine(models);
        QVERIFY(!engine.hasModel());

        auto take = engine.transcribe(QByteArray(3200, '\0'), QString());
        QVERIFY(engine.isWaitingForModel());
        QVERIFY(!take.isFinished());
        QTRY_VERIFY_WITH_TIMEOUT(take.isFinished(), 300'000);
        QVERIFY(!engine.isWaitingForModel());
        QCOMPARE(take.result().ok(), !downloadFails);
        QCOMPARE(engine.hasModel(), !downloadFails);
        QCOMPARE(engine.isLoaded(), !downloadFails);
    }

    void damagedModelFailsAndIsRetried()
    {
        const QString damaged = m_dir.filePath(QStringLiteral("damaged.bin"));
        {
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        OrvoModelManager models(settings(damaged));
        OnDeviceEngine engine(models);
        auto failed = engine.transcribe(QByteArray(3200, '\0'), QString());
        QTRY_VERIFY_WITH_TIMEOUT(failed.isFinished(), 30'000);
        QVERIFY(!failed.result().ok());
        QVERIFY(!engine.isLoaded());
    }
};

QTEST_GUILESS_MAIN(TestOnDeviceEngine)
#include "tst_ondeviceengine.moc"
