// Every test and benchmark refuses to look up hosts off this computer, and a
// program that tried fails: this one runs itself as such a program.

#include <QHostInfo>
#include <QProcess>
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
};

int main(int argc, char **argv)
{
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
