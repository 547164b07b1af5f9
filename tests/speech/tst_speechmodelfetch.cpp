// The set-up's fetch of the small speech model (tools/fetch-speech-model):
// against a closed loopback port it prints one line naming the refusal and
// ends with status 0 (its time is bench_speech's); from the development backend the file lands in the user's
// data folder, where the model manager reads it, only when its digest is the
// expected one.

#include "devserver/DevServer.h"
#include "devserver/SpeechModelRoutes.h"
#include "speech/OrvoModelManager.h"
#include "SpeechTestTools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;

namespace {

struct Run
{
    int exitCode = -1;
    QStringList lines;
};

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

} // namespace

class TestSpeechModelFetch : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    // Runs the script with the data folder in m_home; the event loop runs
    // until it ends, so that an in-process server answers each read as it
    // comes (a loop that naps between turns feeds the script in trickles).
    Run fetch(const QString &url, const QByteArray &sha256)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("PH_SMALL_MODEL_URL"), url);
        env.insert(QStringLiteral("PH_SMALL_MODEL_SHA256"), QString::fromLatin1(sha256));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QSignalSpy ended(&process, &QProcess::finished);
        process.start(QStringLiteral(PH_FETCH_SPEECH_MODEL), {});
        Run run;
        if (!process.waitForStarted() || !ended.wait(120'000))
            return run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.lines = QString::fromUtf8(process.readAll()).split(u'\n', Qt::SkipEmptyParts);
        return run;
    }

    QString target() const { return m_home->filePath(QStringLiteral("data/Parleyhound/Models/ggml-tiny.en.bin")); }

private slots:
    void init() { m_home = std::make_unique<QTemporaryDir>(); }

    void unreachableHostIsOneLine()
    {
        const Run run = fetch(QStringLiteral("http://127.0.0.1:9/models/ggml-tiny.en.bin"), QByteArray(64, 'a'));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines.size(), 1);
        // It gave up on the refusal itself, not at its own deadline.
        QVERIFY2(run.lines.first().contains(QStringLiteral("cannot be reached ([Errno 111] Connection refused)")),
                 qPrintable(run.lines.first()));
        QVERIFY2(run.lines.first().contains(QStringLiteral("the first recording will fetch a model")),
                 qPrintable(run.lines.first()));
        QVERIFY(!QFile::exists(target()));
    }

    void fetchesFromTheModelHost_data()
    {
        QTest::addColumn<bool>("rightDigest");
        QTest::newRow("verified") << true;
        QTest::newRow("wrong digest") << false;
    }
    void fetchesFromTheModelHost()
    {
        QFETCH(bool, rightDigest);
        devserver::DevServer server;
        QVERIFY(server.listen());
        const QByteArray digest = devserver::serveSpeechModels(server, test::testModelPath());
        QCOMPARE(digest.size(), 64);
        const QString url = server.baseUrl().resolved(QUrl(QStringLiteral("models/ggml-tiny.en.bin"))).toString();
        const Run run = fetch(url, rightDigest ? digest : QByteArray(64, 'b'));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(QFile::exists(target()) == rightDigest, qPrintable(run.lines.join(u'\n')));
        if (rightDigest)
            QCOMPARE(fileDigest(target()), digest);
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(QFileInfo(target()).path()).entryList(QDir::Files),
                 rightDigest ? QStringList {QStringLiteral("ggml-tiny.en.bin")} : QStringList {});
        if (!rightDigest)
            return;

        // The model manager of that data folder finds it; a second run is
        // quiet and fetches nothing.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("data"))));
        QCOMPARE(speech::OrvoModelManager::buildSettings().resourceModelPath, target());
        const qsizetype served = server.requests().size();
        const Run again = fetch(url, digest);
        QCOMPARE(again.exitCode, 0);
        QVERIFY(again.lines.isEmpty());
        QCOMPARE(server.requests().size(), served);
    }
};

QTEST_GUILESS_MAIN(TestSpeechModelFetch)
#include "tst_speechmodelfetch.moc"
