#include "app/Application.h"
#include "app/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using ph::app::Application;

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheMainWindowAtItsSize()
    {
        Application app(Application::Options {});
        QSignalSpy drawn(&app, &Application::firstFrameDrawn);
        QVERIFY(app.start());
        QQuickWindow *window = app.mainWindow();
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->size(), QSize(1100, 740));
        QCOMPARE(window->minimumSize(), QSize(900, 620));
        QVERIFY(drawn.wait(5000));

        const QImage image = window->grabWindow();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(1100, 740));
        // It drew: not one flat colour.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 2, "the window is blank");

        const QString out = qEnvironmentVariable("PH_SCREENSHOT_DIR");
        if (!out.isEmpty())
            QVERIFY(image.save(out + QStringLiteral("/main-window.png")));
    }

    void quitFromTheTrayMenuEndsTheLoop()
    {
        Application app(Application::Options {});
        QVERIFY(app.start());
        QVERIFY(!qApp->quitOnLastWindowClosed());
        app.mainWindow()->close();
        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        QAction *quit = app.trayIcon()->menu()->findChild<QAction *>(QStringLiteral("quitAction"));
        QVERIFY(quit);
        QTimer::singleShot(0, quit, &QAction::trigger);
        QCOMPARE(qApp->exec(), 0);
        QCOMPARE(aboutToQuit.size(), 1);
    }

    void endsCleanlyOnSigterm()
    {
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        QDeadlineTimer deadline(10000);
        while (!out.contains("first-frame") && !deadline.hasExpired() && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        QVERIFY2(out.contains("first-frame"), process.readAllStandardError().constData());
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    QApplication qtApp(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
