// The speech model manager against the development backend: a good download
// is put in place only after its size and checksum match; a missing file, a
// wrong checksum and a transfer that breaks off leave nothing behind and say
// why; one download at a time; a partial file of an earlier run is started
// over; a larger model whisper refuses is moved aside for the small one.

#include "devserver/DevServer.h"
#include "speech/OrvoModelManager.h"
#include "SpeechTestTools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph::speech;
using ph::devserver::DevServer;
using ph::devserver::Reply;

Q_DECLARE_METATYPE(Reply)

namespace {

const QString kRoute = QStringLiteral("/models/ggml-base.en.bin");

QByteArray modelBytes(char seed)
{
    QByteArray bytes(300'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + seed) & 0xff);
    return bytes;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestModelManager : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<DevServer>();
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        m_server.reset();
        m_dir.reset();
    }

    void download_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("error"); // empty: success
        const QByteArray good = modelBytes(1);
        QTest::newRow("good file") << Reply::file(good) << QString();
        QTest::newRow("not found") << Reply::json(404, R"({"detail":"Not found."})")
                                   << "The server answered the model download with status 404.";
        QTest::newRow("wrong checksum") << Reply::file(modelBytes(2))
                                        << "The downloaded model did not match its checksum.";
        Reply truncated = Reply::file(good.left(good.size() / 2));
        truncated.announcedLength = good.size();
        QTest::newRow("truncated body") << truncated << QString("*");
    }
    void download()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, error);
        m_server->route("GET", kRoute, reply);
        OrvoModelManager manager(settings());
        QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Tiny);
        QCOMPARE(manager.activeModelPath(), ph::test::testModelPath());
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        if (!error.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(manager.isUpgrading());
        QVERIFY(finished.wait(30'000));
        QVERIFY(!manager.isUpgrading());

        if (error.isEmpty()) {
            QCOMPARE(manager.upgradeError(), std::nullopt);
            QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Base);
            QCOMPARE(manager.activeModelName(), QStringLiteral("base.en"));
            QCOMPARE(contents(manager.baseModelFilePath()), modelBytes(1));
            QCOMPARE(manager.activeModelPath(), manager.baseModelFilePath());
        } else {
            QVERIFY(manager.upgradeError().has_value());
            if (error != QLatin1String("*"))
                QCOMPARE(*manager.upgradeError(), error);
            QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Tiny);
            QCOMPARE(manager.activeModelPath(), ph::test::testModelPath());
        }
        // Nothing but the finished model is ever left in the folder.
        const QStringList files = QDir(modelsFolder()).entryList(QDir::Files);
        QCOMPARE(files, error.isEmpty() ? QStringList {"ggml-base.en.bin"} : QStringList {});
        QCOMPARE(m_server->requestsTo(kRoute).size(), 1);
    }

    void oneDownloadAtATime()
    {
        Reply slow = Reply::file(modelBytes(1));
        slow.delay = std::chrono::milliseconds(500);
        m_server->route("GET", kRoute, slow);
        OrvoModelManager manager(settings());
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        manager.upgradeToBase();
        manager.upgradeToBase();
        QVERIFY(finished.wait(30'000));
        QTest::qWait(200);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_server->requestsTo(kRoute).size(), 1);
        QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Base);

        // With the file in place, neither a new manager nor a new call fetches.
        OrvoModelManager again(settings());
        QCOMPARE(again.activeModel(), OrvoModelManager::ActiveModel::Base);
        again.upgradeToBase();
        QVERIFY(!again.isUpgrading());
        QCOMPARE(m_server->requestsTo(kRoute).size(), 1);
    }

    void stalePartialFileStartsOver()
    {
        m_server->route("GET", kRoute, Reply::file(modelBytes(1)));
        QVERIFY(QDir().mkpath(modelsFolder()));
        QFile stale(modelsFolder() + QStringLiteral("/ggml-base.en.bin.download"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(modelBytes(3).left(123'456));
        stale.close();
        OrvoModelManager manager(settings());
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        manager.upgradeToBase();
        QVERIFY(finished.wait(30'000));
        QCOMPARE(manager.upgradeError(), std::nullopt);
        QCOMPARE(contents(manager.baseModelFilePath()), modelBytes(1));
        QVERIFY(!stale.exists());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("withResource");
        QTest::addColumn<bool>("requireHttps");
        QTest::newRow("no small model") << false << false;
        QTest::newRow("plain http where https is required") << true << true;
    }
    void refusals()
    {
        QFETCH(bool, withResource);
        QFETCH(bool, requireHttps);
        m_server->route("GET", kRoute, Reply::file(modelBytes(1)));
        OrvoModelManager::Settings s = settings();
        if (!withResource)
            s.resourceModelPath = m_dir->filePath(QStringLiteral("absent.bin"));
        s.requireHttps = requireHttps;
        OrvoModelManager manager(s);
        if (requireHttps)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(!manager.isUpgrading());
        QCOMPARE(manager.upgradeError().has_value(), requireHttps);
        QCOMPARE(manager.activeModelPath(),
                 withResource ? std::optional(ph::test::testModelPath()) : std::optional<QString>());
        QTest::qWait(100);
        QCOMPARE(m_server->requestsTo(kRoute).size(), 0);
    }

    void refusedLargerModelIsMovedAside()
    {
        QVERIFY(QDir().mkpath(modelsFolder()));
        QFile damaged(modelsFolder() + QStringLiteral("/ggml-base.en.bin"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a model");
        damaged.close();
        OrvoModelManager manager(settings());
        QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Base);
        QSignalSpy changed(&manager, &OrvoModelManager::activeModelChanged);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^whisper_init failed for"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^base.en refused by whisper"));
        auto future = manager.loadActiveModel();
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 60'000));
        QVERIFY(future.result().ok());
        QVERIFY(!damaged.exists());
        QVERIFY(QFile::exists(damaged.fileName() + QStringLiteral(".rejected")));
        QCOMPARE(manager.activeModelPath(), ph::test::testModelPath());
        QVERIFY(changed.wait(5'000) || changed.size() == 1);
        QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Tiny);
    }

private:
    QString modelsFolder() const { return m_dir->filePath(QStringLiteral("Models")); }
    OrvoModelManager::Settings settings() const
    {
        return OrvoModelManager::Settings {
            ph::test::testModelPath(), modelsFolder(), m_server->baseUrl().resolved(QUrl(kRoute.mid(1))),
            QCryptographicHash::hash(modelBytes(1), QCryptographicHash::Sha256).toHex(), false};
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DevServer> m_server;
};

QTEST_GUILESS_MAIN(TestModelManager)
#include "tst_modelmanager.moc"
