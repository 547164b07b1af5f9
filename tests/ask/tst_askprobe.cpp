// The overlay's self-test in the application on the test services' X
// server: "PH_ASK_PROBE=1" prints its checks and ends the process with 0 when
// all passed; any other value starts the application as usual.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QProcessEnvironment isolatedEnvironment(const QTemporaryDir &home, const QString &probe)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    QDir().mkpath(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")));
    QFile::setPermissions(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("PH_ASK_PROBE"), probe);
    return env;
}

} // namespace

class AskProbeTest : public QObject
{
    Q_OBJECT

private slots:
    void probePasses()
    {
        QTemporaryDir home;
        QProcess app;
        app.setProcessEnvironment(isolatedEnvironment(home, QStringLiteral("1")));
        app.start(QStringLiteral(PH_APP_BINARY), {});
        QVERIFY(app.waitForStarted());
        QVERIFY(app.waitForFinished(60000));
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, qPrintable(out + QString::fromUtf8(app.readAllStandardError())));
        for (const char *line : {"\u2705 armed only when Accessibility is trusted",
                                 "\u2705 the visible panel is EXACTLY the declared constant",
                                 "\u2705 the overlay does not dismiss itself just for having been opened",
                                 "\u2705 floating level (above other windows)", "\u2705 joins all desktops",
                                 "unsupported on X11", "   \u2190 the ask panel", "ASK PROBE PASS"})
            QVERIFY2(out.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + u'\n' + out));
        QVERIFY(!out.contains(QStringLiteral("\u274C")));
    }

    // Any other value: the usual start, and not a word of the probe.
    void otherValuesStartAsUsual()
    {
        QTemporaryDir home;
        QProcess app;
        app.setProcessEnvironment(isolatedEnvironment(home, QStringLiteral("yes")));
        app.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QVERIFY(app.waitForStarted());
        QByteArray out;
        QDeadlineTimer deadline(20000);
        while (!out.contains("first-frame") && !deadline.hasExpired() && app.state() == QProcess::Running) {
            app.waitForReadyRead(100);
            out += app.readAllStandardOutput();
        }
        QVERIFY(out.contains("first-frame"));
        QTest::qWait(2500);
        QCOMPARE(app.state(), QProcess::Running);
        out += app.readAllStandardOutput();
        QVERIFY(!out.contains("PROBE"));
        app.terminate();
        QVERIFY(app.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(AskProbeTest)
#include "tst_askprobe.moc"
