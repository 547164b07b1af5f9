// The real services of the test run: PulseAudio with its two null sinks and
// fake microphone, a server of the test's own, the Secret Service, and an X
// server with the AT-SPI bus.
// Each fails (never skips) when its service is missing.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Shown when a service cannot be reached at all, where the likely cause is a run outside the
// wrapper.
constexpr auto kWrapperHint = "run the tests through tools/test-services (make test)";

// An exitCode of -1 stands for a program that did not start, ran out of time or crashed, so 0
// means that it ran to its end. In the first two cases err holds a reason in place of the
// program's own output.
struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and blocks meanwhile, so it does not suit a program that must run
// alongside another.
Result runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {},
               int timeoutMs = 15000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, {}, "could not start " + program.toUtf8()};
    if (!input.isEmpty())
        process.write(input);
    // Ends the program's standard input once the written bytes are through. A program that reads
    // to the end of its input would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // kill() does not wait for the process to end, so this second wait lets it finish before
        // the QProcess is destroyed.
        process.waitForFinished();
        return {-1, process.readAllStandardOutput(), "timed out"};
    }
    // After a crash exitCode() has no meaning, so it is replaced by -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Loudness of 16-bit samples in the machine's byte order; an odd last byte is ignored. The samples
// 3 and -4 give sqrt((9 + 16) / 2), about 3.5.
double rms(const QByteArray &pcm16)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm16.constData());
    const qsizetype count = pcm16.size() / 2;
    // No samples count as silence; dividing by zero would give NaN.
    if (count == 0)
        return 0;
    // Summed as double because two full-scale samples, at 2^30 each when squared, already overflow
    // a 32-bit int.
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

} // namespace

class TestServices : public QObject
{
    Q_OBJECT

private slots:
    // What is played into the sink must come out of the source: for the speaker that is the sink's
    // own monitor, for the microphone a separate source fed by it.
    void speechPlayedIntoASinkIsRecorded_data()
    {
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QString>("source");
        QTest::newRow("system output") << "ph_speaker"
                                       << "ph_speaker.monitor";
        QTest::newRow("fake microphone") << "ph_mic_feed"
                                         << "ph_mic";
    }

    void speechPlayedIntoASinkIsRecorded()
    {
        QFETCH(QString, sink);
        QFETCH(QString, source);
        const Result info = runTool(QStringLiteral("pactl"), {QStringLiteral("info")});
        QVERIFY2(info.exitCode == 0, kWrapperHint);

        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("speech.wav"));
        QCOMPARE(
            runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wav, QStringLiteral("hello from the far end")})
                .exitCode,
            0);

        // Runs beside the playback and records until it is terminated, so runTool cannot be used
        // for it.
        QProcess recorder;
        // At 16000 mono samples of two bytes a second is 32000 bytes, so the 16000 bytes asked for
        // below are half a second.
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("-d"), source, QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                        QStringLiteral("--format=s16le")});
        QVERIFY(recorder.waitForStarted());
        // Play only once the recording stream runs.
        QVERIFY2(recorder.waitForReadyRead(5000), "parec recorded nothing");
        const Result play = runTool(QStringLiteral("paplay"), {QStringLiteral("-d"), sink, wav});
        QVERIFY2(play.exitCode == 0, play.err.constData());
        // The speech reaches the recording a fragment later.
        const auto heard = [&recorder] {
            // Peeking leaves the bytes in the buffer, so each try measures the whole recording so
            // far and the final read still gets all of it.
            const QByteArray pcm = recorder.peek(recorder.bytesAvailable());
            return pcm.size() > 16000 && rms(pcm) > 100.0;
        };
        // The macro runs the event loop between tries, which is what brings more of the recorder's
        // output into its buffer.
        QTRY_VERIFY_WITH_TIMEOUT(heard(), 10'000);
        recorder.terminate();
        // Waiting for the end also collects the last output before it is read.
        QVERIFY(recorder.waitForFinished(5000));
        const QByteArray pcm = recorder.readAllStandardOutput();
        QVERIFY2(pcm.size() > 16000, "recorded less than half a second");
        QVERIFY2(rms(pcm) > 100.0, "the recording is silent");
    }

    // Each test has a sound server of its own (tools/test-sound-server): a
    // meeting client ("zoom", recording from the microphone) that another
    // test starts is on that test's server, never on this one's.
    void anotherTestsMeetingClientIsNotHeard()
    {
        const Result info = runTool(QStringLiteral("pactl"), {QStringLiteral("info")});
        QVERIFY2(info.exitCode == 0, kWrapperHint);
        const QByteArray socket = qgetenv("XDG_RUNTIME_DIR") + "/pulse/native";
        // The commands below name this socket outright, so it must be the one that this test's own
        // pactl talks to.
        QVERIFY2(info.out.contains("Server String: " + socket), info.out.constData());
        // PULSE_SERVER is set for this one command, so it asks this test's server even from a
        // shell that runs under another.
        const auto clientsHere = [&socket](const QString &where) {
            return QStringLiteral("PULSE_SERVER=unix:%1 pactl list clients").arg(QString::fromUtf8(socket)) + where;
        };
        // Waits until the client is listed on the shell's own server before running the given
        // command; otherwise its absence could mean that it had not connected yet. The script ends
        // with wait, so its exit code says nothing of that command and the tests look at the
        // output.
        const auto withMeetingClient = [](const QString &then) {
            return QStringLiteral(
                       "parec --client-name=zoom -d ph_mic >/dev/null & "
                       "until pactl list clients | grep -q 'application.name = \"zoom\"'; do sleep 0.05; done; ")
                + then + QStringLiteral("; kill $!; wait");
        };
        // A server of its own starts within a second on an idle machine; this
        // bound is only for a machine far busier than that.
        constexpr int kBound = 120'000;
        // Here, the client is heard.
        const Result here = runTool(QStringLiteral("bash"),
                                    {QStringLiteral("-c"), withMeetingClient(clientsHere(QString()))}, {}, kBound);
        // Shows that the listing does reveal such a client, without which its absence below would
        // prove nothing.
        QVERIFY2(here.out.contains("application.name = \"zoom\""), here.err.constData());
        // Another test's, run through the wrapper as CTest runs it, is not.
        const Result other = runTool(QStringLiteral(PH_TEST_SOUND_SERVER),
                                     {QStringLiteral("bash"), QStringLiteral("-c"),
                                      withMeetingClient(clientsHere(QStringLiteral(" && echo listed")))},
                                     {}, kBound);
        // The word is printed only if the listing succeeded. A server that could not be reached
        // would show no client either.
        QVERIFY2(other.out.contains("listed"), other.err.constData());
        QVERIFY2(!other.out.contains("\"zoom\""), other.out.constData());
    }

    void secretStoredThroughTheSecretServiceReadsBack()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), kWrapperHint);
        // The same attributes store, find and clear the item.
        const QStringList attributes {QStringLiteral("service"), QStringLiteral("parleyhound-test"),
                                      QStringLiteral("account"), QStringLiteral("probe")};
        // secret-tool reads the secret from its standard input, which runTool closes after
        // writing.
        const Result store
            = runTool(QStringLiteral("secret-tool"),
                      QStringList {QStringLiteral("store"), QStringLiteral("--label=probe")} + attributes, "s3cr3t");
        QVERIFY2(store.exitCode == 0, store.err.constData());
        const Result lookup
            = runTool(QStringLiteral("secret-tool"), QStringList {QStringLiteral("lookup")} + attributes);
        // An exact comparison, so an added newline would fail it.
        QCOMPARE(lookup.out, QByteArray("s3cr3t"));
        // Removes the item, so that a later run does not find this one's secret.
        QCOMPARE(runTool(QStringLiteral("secret-tool"), QStringList {QStringLiteral("clear")} + attributes).exitCode,
                 0);
    }

    void xServerWithAccessibilityBus()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), kWrapperHint);
        const Result geometry = runTool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
        QCOMPARE(geometry.out.trimmed(), QByteArray("1920 1080"));
        const Result bus = runTool(QStringLiteral("dbus-send"),
                                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                    QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                    QStringLiteral("org.a11y.Bus.GetAddress")});
        // A reply alone is not enough: it must carry the address of a bus on a unix socket.
        QVERIFY2(bus.exitCode == 0 && bus.out.contains("unix:"), bus.err.constData());
    }
};

// The display is reached through xdotool, so the test process needs no GUI application of its own.
QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
