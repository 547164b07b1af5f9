// The application as `make run` builds it, over a valid and busy calendar in
// the desktop's calendar place (45,000 meetings in a month, about 30 MB):
// asked to quit with SIGTERM while it reads that calendar, it ends, with
// status 0. Nothing here times the quit; the wait is for the process's end.

#include "../harness/HarnessChild.h"
#include "support/BusyCalendar.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace ph;

namespace {

constexpr int kWait = 60'000;

} // namespace

class TestBusyCalendarQuit : public QObject
{
    Q_OBJECT

private slots:
    void sigtermDuringTheReadEndsTheProcess()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString folder = home.filePath(QStringLiteral("XDG_DATA_HOME/evolution/calendar/system"));
        QVERIFY(QDir().mkpath(folder));
        const QDate today = QDate::currentDate();
        QVERIFY(test::writeBusyCalendar(folder + QStringLiteral("/calendar.ics"), today.addDays(-10), 30, 1'500));

        QProcess app;
        app.setProcessEnvironment(test::harnessEnvironment(QDir(home.path()), {}));
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QObject::connect(&app, &QProcess::readyRead, &app, [&] { output += app.readAll(); });
        app.start(QStringLiteral(PH_APP_BINARY), {});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return output.contains("Reading a calendar file") || app.state() != QProcess::Running; }, kWait),
            output.constData());
        QVERIFY2(app.state() == QProcess::Running, output.constData());

        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY2(QTest::qWaitFor([&] { return app.state() == QProcess::NotRunning; }, kWait), output.constData());
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("Signal 15 received, quitting"), output.constData());
    }
};

QTEST_GUILESS_MAIN(TestBusyCalendarQuit)
#include "tst_busycalendarquit.moc"
