// The speech model manager against the development backend: a good download
// is put in place only after its size and checksum match, with its progress
// published; a missing file, a wrong checksum, a transfer that breaks off and
// a server that stalls, and one that sends more than any model without
// announcing a length, leave nothing behind and say why; a slow server within
// the deadline succeeds; one download at a time; a partial file of an earlier
// run is started over; without a small model the first need fetches the
// larger one; a model file whose digest differs, or that whisper refuses, is
// moved aside with a sentence and never loaded.

#include "devserver/DevServer.h"
#include "devserver/SpeechModelRoutes.h"
#include "speech/OrvoModelManager.h"
#include "SpeechTestTools.h"
#include "support/StalledModelHost.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

using namespace ph::speech;
using ph::devserver::DevServer;
using ph::devserver::Reply;

Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(ph::speech::LocalSTTError)

namespace {

const QString kRoute = QStringLiteral("/models/ggml-base.en.bin");
constexpr char kTooLarge[] = "The speech model download was stopped: it was larger than any speech model. Recordings "
                             "are kept and transcribed once the model is in place. Retry in a while.";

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

// A model host that announces no length and does not stop: it sends the file
// chunked, or bare until it closes the connection, in pieces as fast as the
// download takes them, up to kEnd bytes. Listens on 127.0.0.1.
class UnannouncedModelHost : public QObject
{
public:
    static constexpr qint64 kPiece = 64 * 1024;
    static constexpr qint64 kEnd = qint64(64) << 20;

    explicit UnannouncedModelHost(bool chunked)
        : m_chunked(chunked)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_head += socket->readAll();
                    if (m_answered || !m_head.contains("\r\n\r\n"))
                        return;
                    m_answered = true;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                  + QByteArray(m_chunked ? "Transfer-Encoding: chunked" : "Connection: close")
                                  + "\r\n\r\n");
                    sendMore(socket);
                });
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                    if (socket->bytesToWrite() == 0)
                        sendMore(socket);
                });
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/model.bin").arg(m_server.serverPort())); }
    qint64 sent() const { return m_sent; }

private:
    void sendMore(QTcpSocket *socket)
    {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (m_sent >= kEnd) {
            if (m_chunked)
                socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const QByteArray piece(kPiece, 'm');
        socket->write(m_chunked ? QByteArray::number(kPiece, 16) + "\r\n" + piece + "\r\n" : piece);
        m_sent += kPiece;
    }

    QTcpServer m_server;
    const bool m_chunked;
    QByteArray m_head;
    bool m_answered = false;
    qint64 m_sent = 0;
};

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
                                   << "The download server did not provide the speech model. Recordings are kept "
                                      "and transcribed once the model is in place. Retry in a while.";
        QTest::newRow("wrong checksum")
            << Reply::file(modelBytes(2))
            << "The downloaded speech model was damaged on the way and is not used. Recordings are kept and "
               "transcribed once the model is in place. Check the internet connection, then retry.";
        Reply truncated = Reply::file(good.left(good.size() / 2));
        truncated.announcedLength = good.size();
        QTest::newRow("truncated body") << truncated << QString("*");
        // A reply longer than any model stops at its announced length.
        QTest::newRow("too large") << Reply::file(QByteArray(3 << 20, 'x')) << QString(kTooLarge);
    }
    void download()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, error);
        m_server->route("GET", kRoute, reply);
        OrvoModelManager::Settings s = settings();
        s.maxModelBytes = 1 << 20; // the good file is 300 kB
        OrvoModelManager manager(s);
        QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Tiny);
        QCOMPARE(manager.activeModelPath(), ph::test::testModelPath());
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        QList<int> percents;
        connect(&manager, &OrvoModelManager::progressChanged, this, [&] {
            if (manager.isUpgrading())
                percents.append(manager.percent());
        });
        if (!error.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(manager.isUpgrading());
        QCOMPARE(manager.progressText(), QStringLiteral("Downloading the speech model — 0 %"));
        QVERIFY(finished.wait(30'000));
        QVERIFY(!manager.isUpgrading());
        QCOMPARE(manager.progressText(), QString());

        if (error.isEmpty()) {
            QCOMPARE(manager.upgradeError(), std::nullopt);
            QCOMPARE(manager.bytesReceived(), modelBytes(1).size());
            QCOMPARE(manager.bytesExpected(), modelBytes(1).size());
            QVERIFY(!percents.isEmpty());
            QCOMPARE(percents.last(), 100);
            QVERIFY(std::is_sorted(percents.begin(), percents.end()));
            QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Base);
            QCOMPARE(manager.activeModelName(), QStringLiteral("base.en"));
            QCOMPARE(contents(manager.baseModelFilePath()), modelBytes(1));
            QCOMPARE(manager.activeModelPath(), manager.baseModelFilePath());
        } else {
            QVERIFY(manager.upgradeError().has_value());
            if (error != QLatin1String("*"))
                QCOMPARE(*manager.upgradeError(), error);
            // The way by hand is one click away, in the details.
            QVERIFY(manager.upgradeErrorDetails().endsWith(manager.placeByHandText()));
            QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Tiny);
            QCOMPARE(manager.activeModelPath(), ph::test::testModelPath());
        }
        // Nothing but the finished model is ever left in the folder.
        const QStringList files = QDir(modelsFolder()).entryList(QDir::Files);
        QCOMPARE(files, error.isEmpty() ? QStringList {"ggml-base.en.bin"} : QStringList {});
        QCOMPARE(m_server->requestsTo(kRoute).size(), 1);
    }

    // A reply without a length (chunked, or read until the server closes)
    // that goes on past the bound is stopped while it arrives: long before
    // the host's end, with no byte past the bound taken, and nothing of it
    // kept as the model or beside it.
    void anUnannouncedLengthStopsAtTheBound_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("chunked") << true;
        QTest::newRow("until the server closes") << false;
    }
    void anUnannouncedLengthStopsAtTheBound()
    {
        QFETCH(bool, chunked);
        UnannouncedModelHost host(chunked);
        OrvoModelManager::Settings s = settings();
        s.baseModelUrl = host.url();
        s.maxModelBytes = 1 << 20;
        OrvoModelManager manager(s);
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(finished.wait(30'000));
        QCOMPARE(manager.upgradeErrorText(), QString(kTooLarge));
        QVERIFY(manager.upgradeErrorDetails().startsWith(QStringLiteral("The download passed 1 MB.")));
        QCOMPARE(manager.bytesExpected(), 0);
        QVERIFY(manager.bytesReceived() <= s.maxModelBytes);
        QVERIFY2(host.sent() < UnannouncedModelHost::kEnd, qPrintable(QString::number(host.sent())));
        QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Tiny);
        QCOMPARE(manager.activeModelPath(), ph::test::testModelPath());
        QCOMPARE(QDir(modelsFolder()).entryList(QDir::Files), QStringList());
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

    // Plain http is refused where https is required, and from any host off
    // this computer in every build: nothing is asked of anyone.
    void plainHttpRefusedWhereHttpsIsRequired_data()
    {
        QTest::addColumn<bool>("requireHttps");
        QTest::addColumn<QString>("host");
        QTest::newRow("https required, loopback") << true << QString();
        QTest::newRow("outside address") << false << QStringLiteral("192.0.2.7");
        QTest::newRow("outside name") << false << QStringLiteral("models.example.org");
    }

    void plainHttpRefusedWhereHttpsIsRequired()
    {
        QFETCH(bool, requireHttps);
        QFETCH(QString, host);
        m_server->route("GET", kRoute, Reply::file(modelBytes(1)));
        OrvoModelManager::Settings s = settings();
        s.requireHttps = requireHttps;
        if (!host.isEmpty())
            s.baseModelUrl.setHost(host);
        OrvoModelManager manager(s);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(!manager.isUpgrading());
        QVERIFY(manager.upgradeError().has_value());
        QCOMPARE(manager.activeModelPath(), std::optional(ph::test::testModelPath()));
        QTest::qWait(100);
        QCOMPARE(m_server->requestsTo(kRoute).size(), 0);
    }

    // Where no small model is in place (no model ships inside the
    // application here), the first need fetches the larger one: the
    // generated model from the development backend, checked by its digest.
    // Two needs at once make one download; a failed one is tried again.
    void noSmallModelFetchesTheLarger()
    {
        const QByteArray digest = ph::devserver::serveSpeechModels(*m_server, ph::test::testModelPath());
        QCOMPARE(digest.size(), 64);
        OrvoModelManager::Settings s = settings();
        s.resourceModelPath = m_dir->filePath(QStringLiteral("absent.bin"));
        s.baseModelSha256 = digest;
        s.resourceModelSha256 = digest;
        m_server->enqueue("GET", kRoute, Reply::json(404, R"({"detail":"Not found."})"));
        OrvoModelManager manager(s);
        QVERIFY(!manager.hasModel());
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: .*404"));
        QVERIFY(manager.ensureModel());
        QVERIFY(finished.wait(30'000));
        QVERIFY(!manager.hasModel());
        QVERIFY(manager.upgradeError().has_value());

        QSignalSpy hasModel(&manager, &OrvoModelManager::hasModelChanged);
        QVERIFY(manager.ensureModel()); // the later need tries again
        QVERIFY(manager.ensureModel()); // a second need meanwhile: the same download
        QVERIFY(manager.upgradeError() == std::nullopt);
        QVERIFY(finished.wait(60'000));
        QCOMPARE(finished.size(), 2);
        QCOMPARE(m_server->requestsTo(kRoute).size(), 2);
        QCOMPARE(manager.upgradeError(), std::nullopt);
        QVERIFY(manager.hasModel());
        QCOMPARE(hasModel.size(), 1);
        QCOMPARE(manager.activeModelPath(), manager.baseModelFilePath());
        QVERIFY(manager.ensureModel());
        QVERIFY(!manager.isUpgrading());

        // And it loads through the manager's loader (digest checked first).
        auto future = manager.loader()(*manager.activeModelPath());
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 120'000));
        QVERIFY(future.result().ok());
    }

    // A server that answers late but within the deadline is waited for; one
    // that sends nothing for longer ends the download with a sentence.
    void slowAndStalledServers_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("slow, within the deadline") << 600 << true;
        QTest::newRow("stalled past the deadline") << 3000 << false;
    }
    void slowAndStalledServers()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, succeeds);
        Reply slow = Reply::file(modelBytes(1));
        slow.delay = std::chrono::milliseconds(delayMs);
        m_server->route("GET", kRoute, slow);
        OrvoModelManager::Settings s = settings();
        s.stallTimeoutMs = 1500;
        OrvoModelManager manager(s);
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        if (!succeeds)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(finished.wait(30'000));
        QCOMPARE(manager.upgradeError().has_value(), !succeeds);
        QCOMPARE(QFile::exists(manager.baseModelFilePath()), succeeds);
        QCOMPARE(QDir(modelsFolder()).entryList(QDir::Files).size(), succeeds ? 1 : 0);
    }

    // The share shows as soon as bytes arrive, counted against the announced
    // size: a host that sends a third of the file at once and then pauses
    // shows that third during the pause, not 0 % until the stall deadline.
    // A connection cut then leaves no file and says why.
    void shareShowsWhileTheHostPauses()
    {
        ph::test::StalledModelHost host(10'000'000, 3'700'000);
        const std::unique_ptr<OrvoModelManager> manager = host.manager(*m_dir);
        qint64 expectedAtFirstBytes = -1;
        connect(manager.get(), &OrvoModelManager::progressChanged, this, [&] {
            if (manager->bytesReceived() > 0 && expectedAtFirstBytes < 0)
                expectedAtFirstBytes = manager->bytesExpected();
        });
        manager->upgradeToBase();
        QTRY_COMPARE_WITH_TIMEOUT(manager->percent(), 37, 10'000);
        // What has arrived so far is the user's alone.
        struct stat partial
        { };
        QCOMPARE(
            ::stat(QFile::encodeName(manager->baseModelFilePath() + QStringLiteral(".download")).constData(), &partial),
            0);
        QCOMPARE(partial.st_mode & 0777, 0600u);
        QCOMPARE(expectedAtFirstBytes, 10'000'000);
        QCOMPARE(manager->bytesReceived(), 3'700'000);
        QCOMPARE(manager->progressText(), QStringLiteral("Downloading the speech model — 37 %"));

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        host.cut();
        QTRY_VERIFY_WITH_TIMEOUT(manager->upgradeError().has_value(), 10'000);
        QVERIFY(!manager->isUpgrading());
        QVERIFY2(manager->upgradeErrorText().startsWith(QStringLiteral("The speech model download broke off. ")),
                 qPrintable(manager->upgradeErrorText()));
        // Offline, the way by hand, in the details: which file, which folder.
        QVERIFY2(manager->upgradeErrorDetails().endsWith(manager->placeByHandText()),
                 qPrintable(manager->upgradeErrorDetails()));
        QVERIFY(!QFile::exists(manager->baseModelFilePath()));
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("Models"))).entryList(QDir::Files), QStringList());
    }

    // No host answers (offline): the sentence says so plainly (no download
    // began, so nothing "broke off"), with no address, checksum or folder in
    // it; the details name the server's reason and which file to put into
    // which folder by hand.
    void anOfflineDownloadNamesTheWayByHand()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        OrvoModelManager::Settings s = settings();
        s.baseModelUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/model.bin").arg(closed.serverPort()));
        closed.close();
        OrvoModelManager manager(s);
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(finished.wait(30'000));
        const QString text = manager.upgradeErrorText();
        QCOMPARE(text,
                 QStringLiteral("The speech model could not be downloaded: the download server could not be "
                                "reached. Recordings are kept and transcribed once the model is in place. "
                                "Check the internet connection, then retry."));
        const QString details = manager.upgradeErrorDetails();
        QVERIFY2(details.startsWith(QStringLiteral("Connection refused")), qPrintable(details)); // the reason
        QVERIFY2(details.endsWith(QStringLiteral("To set the model up without the download, put ggml-base.en.bin "
                                                 "into %1. The README gives its checksum; a file that does not "
                                                 "match it is set aside.")
                                      .arg(QDir::toNativeSeparators(modelsFolder()))),
                 qPrintable(details));
        QVERIFY(!details.contains(QString::fromLatin1(s.baseModelSha256.toLower())));
        // A download without a pinned checksum has no way by hand to name.
        s.baseModelSha256.clear();
        QCOMPARE(OrvoModelManager(s).placeByHandText(), QString());
    }

    // A model file that is truncated, empty, of another format or of another
    // digest is set aside with a sentence that says what it is (damaged: not
    // even a model file; not the expected one) and what to do, and never
    // reaches whisper; the loader goes on with the other model, and without
    // one its load fails saying why (it once said the file was missing).
    void mismatchingFilesAreSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<LocalSTTError>("why");
        QTest::addColumn<QString>("details");
        QFile model(ph::test::testModelPath());
        QVERIFY(model.open(QIODevice::ReadOnly));
        const QString notAModel = QStringLiteral("is not a speech model file: its checksum differs from the "
                                                 "published model's, and it does not begin as a model file does "
                                                 "(it may have been overwritten).");
        const QString another = QStringLiteral("is not the published model (its checksum differs): it may be cut "
                                               "short or another version of the model.");
        QTest::newRow("truncated") << model.read(1'000'000) << LocalSTTError::NotTheExpectedModel << another;
        QTest::newRow("empty") << QByteArray() << LocalSTTError::Damaged << notAModel;
        QTest::newRow("another format") << QByteArray("RIFF....WAVEfmt ") << LocalSTTError::Damaged << notAModel;
        QTest::newRow("another digest") << modelBytes(2) << LocalSTTError::Damaged << notAModel;
        QTest::newRow("another model") << QByteArray("lmgg") + modelBytes(2) << LocalSTTError::NotTheExpectedModel
                                       << another;
    }
    void mismatchingFilesAreSetAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(LocalSTTError, why);
        QFETCH(QString, details);
        for (const bool otherModel : {true, false}) {
            QVERIFY(QDir().mkpath(modelsFolder()));
            QFile bad(modelsFolder() + QStringLiteral("/ggml-base.en.bin"));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(bytes);
            bad.close();
            OrvoModelManager::Settings s = settings();
            if (!otherModel)
                s.resourceModelPath = m_dir->filePath(QStringLiteral("absent.bin"));
            OrvoModelManager manager(s);
            QCOMPARE(manager.activeModelPath(), bad.fileName());
            QStringList loaded;
            const RecognizerLoader recordLoads = [&loaded](const QString &path) {
                loaded.append(path);
                return QtFuture::makeReadyFuture(RecognizerLoadResult(LocalSTTError::CouldNotInitializeContext));
            };
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^base.en set aside"));
            auto future = manager.loader(recordLoads)(bad.fileName());
            QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 30'000));
            // Never the bad file.
            QCOMPARE(loaded, otherModel ? QStringList {ph::test::testModelPath()} : QStringList());
            if (!otherModel)
                QCOMPARE(future.result().error(), why);
            QVERIFY(!bad.exists());
            QVERIFY(QFile::exists(bad.fileName() + QStringLiteral(".rejected")));
            QTRY_COMPARE(manager.upgradeErrorText(), OrvoModelManager::setAsideText(why));
            QVERIFY(manager.upgradeErrorText().contains(why == LocalSTTError::Damaged
                                                            ? QStringLiteral(" is damaged and has been set aside. ")
                                                            : QStringLiteral(" is not the expected one ")));
            QVERIFY(manager.upgradeErrorText().endsWith(QStringLiteral(" Retry to download it again.")));
            QVERIFY(!manager.upgradeErrorText().contains(modelsFolder()));
            // The details name it as what it is, set aside.
            const QString where
                = QStringLiteral("ggml-base.en.bin in %1 ").arg(QDir::toNativeSeparators(modelsFolder()));
            QVERIFY2(manager.upgradeErrorDetails().startsWith(
                         where + details + QStringLiteral(" It has been set aside as ggml-base.en.bin.rejected")),
                     qPrintable(manager.upgradeErrorDetails()));
            QCOMPARE(manager.activeModelPath(),
                     otherModel ? std::optional(ph::test::testModelPath()) : std::optional<QString>());
            QFile::remove(bad.fileName() + QStringLiteral(".rejected"));
        }
    }

    // The larger model put in place by hand after its download failed: the
    // first load of it (a kept recording run again, say) clears the failure
    // the menus still showed, and tells whoever waits for a model.
    void aLoadedModelClearsTheFailure()
    {
        OrvoModelManager::Settings s = settings();
        s.resourceModelPath = m_dir->filePath(QStringLiteral("absent.bin"));
        s.baseModelUrl = QUrl(QStringLiteral("http://127.0.0.1:9/model.bin"));
        OrvoModelManager manager(s);
        QSignalSpy finished(&manager, &OrvoModelManager::upgradeFinished);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(finished.wait(30'000));
        QVERIFY(manager.upgradeError());
        // The download's partial file went with the failure.
        QCOMPARE(QDir(modelsFolder()).entryList(QDir::Files), QStringList());

        QFile model(manager.baseModelFilePath());
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write(modelBytes(1));
        model.close();
        QSignalSpy arrived(&manager, &OrvoModelManager::hasModelChanged);
        const RecognizerLoader loads = [](const QString &) {
            return QtFuture::makeReadyFuture(RecognizerLoadResult(std::shared_ptr<SpeechRecognizer>()));
        };
        auto future = manager.loader(loads)(manager.baseModelFilePath());
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 30'000));
        QVERIFY(future.result().ok());
        QTRY_VERIFY(!manager.upgradeError());
        QCOMPARE(manager.upgradeErrorText(), QString());
        QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Base);
        QCOMPARE(arrived.size(), 1);
    }

    void refusedLargerModelIsMovedAside()
    {
        QVERIFY(QDir().mkpath(modelsFolder()));
        QFile damaged(modelsFolder() + QStringLiteral("/ggml-base.en.bin"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a model");
        damaged.close();
        OrvoModelManager::Settings s = settings();
        s.baseModelSha256.clear(); // unchecked: whisper itself refuses it
        OrvoModelManager manager(s);
        QCOMPARE(manager.activeModel(), OrvoModelManager::ActiveModel::Base);
        QSignalSpy changed(&manager, &OrvoModelManager::activeModelChanged);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^whisper_init failed for"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^base.en set aside"));
        auto future = manager.loader()(*manager.activeModelPath());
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
        OrvoModelManager::Settings s;
        s.resourceModelPath = ph::test::testModelPath();
        s.modelsFolder = modelsFolder();
        s.baseModelUrl = m_server->baseUrl().resolved(QUrl(kRoute.mid(1)));
        s.baseModelSha256 = QCryptographicHash::hash(modelBytes(1), QCryptographicHash::Sha256).toHex();
        s.requireHttps = false;
        return s;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DevServer> m_server;
};

QTEST_GUILESS_MAIN(TestModelManager)
#include "tst_modelmanager.moc"
