// The application as `make run` builds it, on the test services' X server,
// quit the way a user quits it: Ctrl+Q in its main window, again and again.
// Every quit ends the process with status 0 and nothing said about Qt being
// used after its application object has gone (a late-destroyed window, a
// static or a thread touching the GUI during the teardown).

#include "../harness/HarnessChild.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;

namespace {

constexpr int kQuits = 5;
constexpr int kWait = 60'000;

// What Qt says when something outlives the application object or a thread
// it belonged to.
const QStringList kTeardownWarnings {
    QStringLiteral("Must construct a QGuiApplication"),
    QStringLiteral("Must construct a QApplication"),
    QStringLiteral("QBasicTimer::"),
    QStringLiteral("Timers cannot be stopped from another thread"),
    QStringLiteral("QSocketNotifier: Can only be used with threads started with QThread"),
    QStringLiteral("QObject::~QObject"),
    QStringLiteral("QThread: Destroyed while thread is still running"),
};

// Runs xdotool with `arguments`; its standard output.
QByteArray xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(kWait) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    return tool.readAllStandardOutput();
}

} // namespace

class TestQuitCleanly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QVERIFY2(!xdotool({QStringLiteral("version")}).isEmpty(), "xdotool is missing (tools/setup test)");
    }

    void ctrlQEndsTheProcessCleanly()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment env
            = test::harnessEnvironment(QDir(home.path()), {}, test::ChildRuntime::Private, QStringLiteral("xcb"));
        for (int quit = 0; quit < kQuits; ++quit) {
            QProcess app;
            app.setProcessEnvironment(env);
            app.setProcessChannelMode(QProcess::MergedChannels);
            QByteArray output;
            QObject::connect(&app, &QProcess::readyRead, &app, [&] { output += app.readAll(); });
            app.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
            QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
            QVERIFY2(QTest::qWaitFor([&] { return output.contains("first-frame") || app.state() != QProcess::Running; },
                                     kWait),
                     output.constData());
            QVERIFY2(output.contains("first-frame"), output.constData());

            // Its main window, given the keyboard, gets the keys.
            const QString pid = QString::number(app.processId());
            const QByteArray windows
                = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral("^Parleyhound$")});
            const QString window = QString::fromLatin1(windows).split(u'\n', Qt::SkipEmptyParts).value(0);
            QVERIFY2(!window.isEmpty(), output.constData());
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")});

            QVERIFY2(QTest::qWaitFor([&] { return app.state() == QProcess::NotRunning; }, kWait),
                     qPrintable(QStringLiteral("quit %1: still running after Ctrl+Q\n").arg(quit + 1)
                                + QString::fromUtf8(output)));
            output += app.readAll();
            QCOMPARE(app.exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.exitCode(), 0);
            for (const QString &warning : kTeardownWarnings) {
                QVERIFY2(!QString::fromUtf8(output).contains(warning),
                         qPrintable(QStringLiteral("quit %1:\n").arg(quit + 1) + QString::fromUtf8(output)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestQuitCleanly)
#include "tst_quitcleanly.moc"
