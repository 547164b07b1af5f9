#include "app/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
