#include "app/SingleInstance.h"

#include <QLocalServer>

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

using ph::app::SingleInstance;

namespace {

// Reads a process's output until `text` shows up (or it ends / 10 s pass).
bool waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text)
{
    QDeadlineTimer deadline(10000);
    while (!seen.contains(text) && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(100) && process.state() != QProcess::Running) {
            seen += process.readAllStandardOutput();
            break;
        }
        seen += process.readAllStandardOutput();
    }
    return seen.contains(text);
}

std::unique_ptr<QProcess> startHelper(const QString &socket, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(PH_INSTANCE_HELPER), QStringList {socket} + arguments);
    return process;
}

// The primary among `copies` (each already started), with every line it printed.
QProcess *primaryOf(std::vector<std::unique_ptr<QProcess>> &copies, QByteArray &primaryOut, int &primaries)
{
    QProcess *primary = nullptr;
    primaries = 0;
    for (auto &copy : copies) {
        QByteArray out;
        if (!waitForOutput(*copy, out, "ary\n"))
            continue;
        if (out.startsWith("primary")) {
            ++primaries;
            primary = copy.get();
            primaryOut = out;
        }
    }
    return primary;
}

// An odd link of its own for each copy.
QString linkOf(int copy)
{
    return QStringLiteral("parleyhound://open?n=") + QString::number(copy) + QStringLiteral("&x=a%20b <\"'>");
}

QByteArray runToEnd(const QString &socket, const QStringList &arguments)
{
    auto process = startHelper(socket, arguments);
    if (!process->waitForFinished(10000))
        return "did not end";
    return process->readAllStandardOutput().trimmed();
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void aSecondStartHandsItsUrlToTheFirst()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        auto first = startHelper(socket, {QStringLiteral("--first")});
        QByteArray firstOut;
        QVERIFY(waitForOutput(*first, firstOut, "primary\n"));

        QCOMPARE(runToEnd(socket, {QStringLiteral("parleyhound://reset-password?token=a b")}), QByteArray("secondary"));
        QVERIFY(waitForOutput(*first, firstOut, "got parleyhound://reset-password?token=a b\n"));
        QCOMPARE(runToEnd(socket, {}), QByteArray("secondary"));
        QVERIFY(waitForOutput(*first, firstOut, "got \n"));

        QCOMPARE(runToEnd(socket, {QStringLiteral("quit")}), QByteArray("secondary"));
        QVERIFY(first->waitForFinished(5000));
        QCOMPARE(first->exitCode(), 0);

        // With the first copy gone, the next start is the primary again.
        auto next = startHelper(socket, {});
        QByteArray nextOut;
        QVERIFY(waitForOutput(*next, nextOut, "primary\n"));
        next->kill();
        next->waitForFinished();
    }

    void copiesStartedTogetherElectOnePrimary()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < 4; ++i)
            copies.push_back(startHelper(socket, {QStringLiteral("copy%1").arg(i)}));
        int primaries = 0;
        int secondaries = 0;
        for (auto &copy : copies) {
            QByteArray out;
            QVERIFY(waitForOutput(*copy, out, "ary\n"));
            primaries += out.contains("primary");
            secondaries += out.contains("secondary");
        }
        QCOMPARE(primaries, 1);
        QCOMPARE(secondaries, 3);
        QCOMPARE(runToEnd(socket, {QStringLiteral("quit")}), QByteArray("secondary"));
        for (auto &copy : copies)
            QVERIFY(copy->state() == QProcess::NotRunning || copy->waitForFinished(5000));
    }

    void aLeftoverSocketFileIsTakenOver()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        QFile leftover(socket);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        SingleInstance instance(socket);
        QCOMPARE(instance.claim({}), SingleInstance::Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);
        auto second = startHelper(socket, {QStringLiteral("hello")});
        QVERIFY(received.wait(10000));
        QCOMPARE(received.first().first().toStringList(), QStringList {QStringLiteral("hello")});
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->readAllStandardOutput(), QByteArray("secondary\n"));
    }

    // Real processes started at once, each with a link of its own: one of
    // them runs, and every other one's link reaches it.
    void concurrentStartsDeliverEveryLink_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("two") << 2;
        QTest::newRow("eight") << 8;
        QTest::newRow("twenty-four") << 24;
    }

    void concurrentStartsDeliverEveryLink()
    {
        QFETCH(int, count);
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < count; ++i)
            copies.push_back(startHelper(socket, {linkOf(i)}));
        QByteArray primaryOut;
        int primaries = 0;
        QProcess *primary = primaryOf(copies, primaryOut, primaries);
        QCOMPARE(primaries, 1);
        for (int i = 0; i < count; ++i) {
            if (copies[i].get() == primary)
                continue;
            QVERIFY(copies[i]->waitForFinished(15000));
            QCOMPARE(copies[i]->exitCode(), 0);
            const QByteArray link = "got " + linkOf(i).toUtf8() + '\n';
            QVERIFY2(waitForOutput(*primary, primaryOut, link), link.constData());
        }
        QCOMPARE(runToEnd(socket, {QStringLiteral("quit")}), QByteArray("secondary"));
        QVERIFY(primary->waitForFinished(5000));
    }

    // The running copy stopped for a while (a busy machine): a later start
    // waits for it instead of running beside it or taking its socket, and
    // the copy takes the link once, although the start tried more than once.
    void aStalledRunningCopyStillGetsTheLink()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        auto first = startHelper(socket, {});
        QByteArray firstOut;
        QVERIFY(waitForOutput(*first, firstOut, "primary\n"));
        ::kill(pid_t(first->processId()), SIGSTOP);
        auto second = startHelper(socket, {QStringLiteral("parleyhound://late")});
        QTest::qWait(2500); // longer than one try: the second start tries again
        ::kill(pid_t(first->processId()), SIGCONT);
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->readAllStandardOutput(), QByteArray("secondary\n"));
        QVERIFY(waitForOutput(*first, firstOut, "got parleyhound://late\n"));
        // The running copy still owns its socket.
        QCOMPARE(runToEnd(socket, {QStringLiteral("quit")}), QByteArray("secondary"));
        QVERIFY(first->waitForFinished(5000));
        firstOut += first->readAllStandardOutput();
        QCOMPARE(firstOut.count("got parleyhound://late\n"), 1);
    }

    // The lock is taken but nobody listens yet (the running copy is coming
    // up): a start waits for the socket and never listens itself.
    void aStartWaitsForTheRunningCopyToListen()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        QLockFile lock(socket + QStringLiteral(".lock"));
        QVERIFY(lock.tryLock(0));
        auto second = startHelper(socket, {QStringLiteral("parleyhound://early")});
        QTest::qWait(500);
        QLocalServer server;
        QVERIFY(server.listen(socket));
        QVERIFY(server.waitForNewConnection(15000));
        QLocalSocket *connection = server.nextPendingConnection();
        connection->write("ready\n");
        QByteArray message;
        while (!message.contains('\n') && connection->waitForReadyRead(5000))
            message += connection->readAll();
        QCOMPARE(message, QByteArray("[\"parleyhound://early\"]\n"));
        connection->write("ok\n");
        connection->flush();
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->readAllStandardOutput(), QByteArray("secondary\n"));
        QVERIFY(server.isListening());
        QVERIFY(QFile::exists(socket));
    }

    // A copy that was killed leaves its lock and its socket behind: the next
    // start runs and takes both over.
    void aKilledCopysLockAndSocketAreTakenOver()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        auto first = startHelper(socket, {});
        QByteArray firstOut;
        QVERIFY(waitForOutput(*first, firstOut, "primary\n"));
        first->kill();
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(QFile::exists(socket));
        QVERIFY(QFile::exists(socket + QStringLiteral(".lock")));

        auto next = startHelper(socket, {});
        QByteArray nextOut;
        QVERIFY(waitForOutput(*next, nextOut, "primary\n"));
        QCOMPARE(runToEnd(socket, {QStringLiteral("parleyhound://after")}), QByteArray("secondary"));
        QVERIFY(waitForOutput(*next, nextOut, "got parleyhound://after\n"));
        QCOMPARE(runToEnd(socket, {QStringLiteral("quit")}), QByteArray("secondary"));
        QVERIFY(next->waitForFinished(5000));
    }

    // A link longer than the hand-over takes is answered "error" at once:
    // the start ends on that refusal, not at its deadline, and knows its link
    // was not handed over; the running copy goes on taking the next one.
    void anOverlongLinkIsRefusedAtOnce()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        SingleInstance instance(socket);
        QCOMPARE(instance.claim({}), SingleInstance::Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);

        const QString overlong = QStringLiteral("parleyhound://open?x=") + QString(70 * 1024, u'a');
        QTest::ignoreMessage(QtWarningMsg, "Refused a hand-over over 65536 bytes");
        auto start = startHelper(socket, {overlong});
        QTRY_VERIFY_WITH_TIMEOUT(start->state() == QProcess::NotRunning, 20000);
        QCOMPARE(start->readAllStandardOutput(), QByteArray("secondary, hand-over failed\n"));
        // Refused, rather than given up on when the connection was dropped.
        const QByteArray log = start->readAllStandardError();
        QVERIFY2(log.contains("The running copy refused the hand-over"), log.constData());
        QVERIFY2(!log.contains("did not answer"), log.constData());
        QVERIFY(received.isEmpty());

        auto next = startHelper(socket, {QStringLiteral("parleyhound://after")});
        QVERIFY(received.wait(10000));
        QCOMPARE(received.first().first().toStringList(), QStringList {QStringLiteral("parleyhound://after")});
        QVERIFY(next->waitForFinished(5000));
        QCOMPARE(next->readAllStandardOutput(), QByteArray("secondary\n"));
    }

    // Connections that send nothing are held up to a cap and then dropped;
    // a real start's link gets through meanwhile.
    void idleConnectionsAreCappedAndDropped()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("parleyhound.socket"));
        SingleInstance instance(socket);
        QCOMPARE(instance.claim({}), SingleInstance::Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);

        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 4 * SingleInstance::kMaxConnections; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(socket);
        }
        QTRY_COMPARE_WITH_TIMEOUT(instance.connectionCount(), SingleInstance::kMaxConnections, 10000);

        auto start = startHelper(socket, {QStringLiteral("parleyhound://through")});
        QVERIFY(received.wait(20000));
        QCOMPARE(received.first().first().toStringList(), QStringList {QStringLiteral("parleyhound://through")});
        QVERIFY(start->waitForFinished(5000));
        QCOMPARE(start->readAllStandardOutput(), QByteArray("secondary\n"));

        QTRY_COMPARE_WITH_TIMEOUT(instance.connectionCount(), 0, 20000);
        for (const auto &client : idle)
            QTRY_COMPARE_WITH_TIMEOUT(client->state(), QLocalSocket::UnconnectedState, 5000);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
