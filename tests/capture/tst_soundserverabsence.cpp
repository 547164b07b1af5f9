// The application's sound-server client while the server stays away, in real
// time: a manual clock cannot show a retry storm. The client runs in a child
// process (this same program, started with --client) so its log, its CPU time
// and its end on SIGTERM can be read from outside.

#include "capture/PulseTestTools.h"
#include "platform/audio/PulseAudioServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <signal.h>
#include <unistd.h>

using ph::platform::audio::AudioServer;
using ph::platform::audio::PulseAudioServer;

namespace {

int g_signalPipe[2] = {-1, -1};

// The child: a sound-server client that ends through the event loop on SIGTERM
// and tells each connection on standard output.
int runClient(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (::pipe(g_signalPipe) != 0)
        return 2;
    struct sigaction action = {};
    action.sa_handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
    };
    ::sigaction(SIGTERM, &action, nullptr);
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    {
        PulseAudioServer server;
        QObject::connect(&server, &AudioServer::connectionChanged, &app, [](bool connected) {
            std::fprintf(stdout, "%s\n", connected ? "connected" : "disconnected");
            std::fflush(stdout);
        });
        app.exec();
    }
    return 0;
}

// Seconds of processor time the process has used so far.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: utime and stime are the
    // 14th and 15th of the whole line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

class TestSoundServerAbsence : public QObject
{
    Q_OBJECT

private slots:
    // A minute without a server costs one log line, almost no processor time
    // and no growing retries; the return and a later loss are told once
    // each; SIGTERM while the server is away ends the client at once.
    void aServerThatStaysAwayIsRetriedCalmly()
    {
        ph::test::PrivatePulse daemon; // its socket's folder, no daemon yet
        QProcessEnvironment environment = daemon.environment();
        environment.remove(QStringLiteral("PULSE_SERVER"));
        // Nor may libpulse start a server of its own.
        QTemporaryDir config;
        QFile clientConf(config.filePath(QStringLiteral("client.conf")));
        QVERIFY(clientConf.open(QIODevice::WriteOnly));
        clientConf.write("autospawn = no\n");
        clientConf.close();
        environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"), clientConf.fileName());
        QProcess client;
        client.setProcessEnvironment(environment);
        client.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--client")});
        QVERIFY(client.waitForStarted());
        QByteArray log;
        auto readLog = [&] {
            log += client.readAllStandardError();
            return log;
        };

        QTest::qWait(60'000);
        QCOMPARE(client.state(), QProcess::Running);
        const double cpu = cpuSeconds(client.processId());
        QVERIFY2(cpu >= 0 && cpu < 1.0, qPrintable(QStringLiteral("%1 s of CPU in a minute").arg(cpu)));
        QCOMPARE(readLog().count("No sound server to connect to"), 1);
        QCOMPARE(log.count("pa_write() failed"), 0);
        QCOMPARE(log.count("com.Tarnwick.Mirel.platform.PulseAudio"), 1);

        // The server comes: the next attempt (at most half a minute away)
        // finds it.
        QVERIFY2(daemon.start(), ph::test::kServicesHint);
        QVERIFY(QTest::qWaitFor([&] { return client.readAllStandardOutput().contains("connected"); }, 45'000));
        QCOMPARE(readLog().count("The sound server is back"), 1);

        // It goes again: told once; then SIGTERM while it is away.
        daemon.kill();
        QVERIFY(QTest::qWaitFor([&] { return readLog().contains("Lost the sound server"); }, 10'000));
        QTest::qWait(5'000);
        QCOMPARE(readLog().count("Lost the sound server"), 1);
        QCOMPARE(log.count("No sound server to connect to"), 1);
        // It ends through its own handler (a normal exit, status 0), not by
        // the signal's default action.
        ::kill(pid_t(client.processId()), SIGTERM);
        QVERIFY(client.waitForFinished(10'000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--client") == 0)
        return runClient(argc, argv);
    QCoreApplication app(argc, argv);
    TestSoundServerAbsence test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soundserverabsence.moc"
