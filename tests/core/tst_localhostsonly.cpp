// Every test and benchmark refuses to look up or reach hosts off this
// computer, and a program that tried fails: this one runs itself as such a
// program. Other programs a test starts (here through the harness tests'
// environment helper) are refused the same hosts and carry on.

#include "harness/HarnessChild.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

class TestLocalHostsOnly : public QObject
{
    Q_OBJECT

private slots:
    void lookups_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("named");
        QTest::newRow("outside name") << "img.logo.dev" << 3 << true;
        QTest::newRow("outside name, another case") << "WWW.Example.org." << 3 << true;
        QTest::newRow("localhost") << "localhost" << 0 << false;
        QTest::newRow("loopback address") << "127.0.0.1" << 0 << false;
        QTest::newRow("own name") << QHostInfo::localHostName() << 0 << false;
    }

    void lookups()
    {
        QFETCH(QString, host);
        QFETCH(int, exitCode);
        QFETCH(bool, named);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--look-up"), host});
        QVERIFY(child.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == exitCode, qPrintable(errors));
        QCOMPARE(errors.contains(QStringLiteral("a host off this computer")), named);
        // The refused name was never asked of the network: it reads as unknown.
        if (named)
            QVERIFY2(child.readAllStandardOutput().contains("HostNotFound"), qPrintable(errors));
    }

    // A numeric address is reached without any lookup: the connection itself
    // is refused unless it stays on this computer.
    void connections_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("outside address") << "192.0.2.1" << 3;
        QTest::newRow("outside IPv6 address") << "2001:db8::1" << 3;
        QTest::newRow("outside, written as IPv6") << "::ffff:192.0.2.1" << 3;
        QTest::newRow("loopback") << "127.0.0.1" << 0;
        QTest::newRow("another loopback") << "127.0.0.2" << 0;
        QTest::newRow("IPv6 loopback") << "::1" << 0;
    }

    void connections()
    {
        QFETCH(QString, address);
        QFETCH(int, exitCode);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--connect"), address});
        QVERIFY(child.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == exitCode, qPrintable(errors));
        QCOMPARE(errors.contains(QStringLiteral("a host off this computer")), exitCode != 0);
        if (exitCode != 0)
            QVERIFY2(child.readAllStandardOutput().contains("refused"), qPrintable(errors));
    }

    // A program that is no test, started with the environment the harness
    // tests give their children, carries the guard all the same: an outside
    // host is refused and named, and the program carries on (getent tells
    // a name it could not find by its status 2).
    void childrenInheritTheGuard_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("refused");
        QTest::newRow("outside address") << "192.0.2.1" << true;
        QTest::newRow("outside name") << "img.logo.dev" << true;
        QTest::newRow("loopback address") << "127.0.0.1" << false;
        QTest::newRow("localhost") << "localhost" << false;
    }

    void childrenInheritTheGuard()
    {
        QFETCH(QString, host);
        QFETCH(bool, refused);
        const QString getent = QStandardPaths::findExecutable(QStringLiteral("getent"));
        QVERIFY2(!getent.isEmpty(), "getent (libc-bin) is missing");
        QTemporaryDir home;
        QProcess child;
        child.setProcessEnvironment(ph::test::harnessEnvironment(QDir(home.path()), {}));
        child.start(getent, {QStringLiteral("ahosts"), host});
        QVERIFY(child.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == (refused ? 2 : 0), qPrintable(errors));
        QCOMPARE(errors.contains(QStringLiteral("refused: this program asked to resolve \"%1\"").arg(host)), refused);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--connect") == 0) {
        QCoreApplication app(argc, argv);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QString::fromLatin1(argv[2])), 9);
        socket.waitForConnected(10000);
        const bool reachedNothing = socket.error() == QAbstractSocket::NetworkError;
        std::printf("%s\n", reachedNothing ? "refused" : "answered");
        std::fflush(stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--look-up") == 0) {
        QCoreApplication app(argc, argv);
        const QHostInfo info = QHostInfo::fromName(QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n", info.error() == QHostInfo::HostNotFound ? "HostNotFound" : "answered");
        std::fflush(stdout); // a refused lookup ends the program without flushing
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestLocalHostsOnly test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localhostsonly.moc"
