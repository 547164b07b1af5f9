#pragma once

// Helpers for tests against the test services' private PulseAudio: speech
// made with espeak-ng, played into a sink, and the server's command-line
// tools. A missing service fails the test.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>

namespace ph::test {

inline constexpr auto kServicesHint = "PulseAudio missing: run the tests through tools/test-services (make test)";

inline bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(20000))
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool pulseAvailable()
{
    return runTool(QStringLiteral("pactl"), {QStringLiteral("info")});
}

// Writes `text` spoken by espeak-ng as a WAV file in `dir`.
inline QString speechFile(const QTemporaryDir &dir, const QString &text)
{
    const QString path = dir.filePath(QStringLiteral("speech.wav"));
    if (!QFile::exists(path))
        runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), path, text});
    return path;
}

// Plays a file into a sink in the background.
inline QProcess *play(const QString &file, const QString &sink, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->start(QStringLiteral("paplay"), {QStringLiteral("-d"), sink, file});
    return process;
}

// Plays a file into a sink and returns once the player has ended and a
// recorder of the sink's monitor has taken `tailBytes` more (`recordedBytes`
// counts what it holds): the file's last sound reaches the recorder through
// the server's buffers after the player ends, later still on a loaded
// machine, so what is waited for is sound, not time. False when the player
// fails or either wait hangs.
template<typename RecordedBytes>
bool playToTheEnd(const QString &file, const QString &sink, RecordedBytes recordedBytes, qint64 tailBytes)
{
    const std::unique_ptr<QProcess> player(play(file, sink, nullptr));
    if (!QTest::qWaitFor([&] { return player->state() == QProcess::NotRunning; }, 20'000)
        || player->exitStatus() != QProcess::NormalExit || player->exitCode() != 0)
        return false;
    const qint64 end = recordedBytes() + tailBytes;
    return QTest::qWaitFor([&] { return recordedBytes() >= end; }, 20'000);
}

// Loads a null sink and returns its module index, or -1.
inline int loadNullSink(const QString &name)
{
    QByteArray out;
    if (!runTool(
            QStringLiteral("pactl"),
            {QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name},
            &out))
        return -1;
    return out.trimmed().toInt();
}

inline bool unloadModule(int index)
{
    return runTool(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QString::number(index)});
}

inline bool setDefaultSink(const QString &sink)
{
    return runTool(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), sink});
}

// A PulseAudio daemon of the test's own, in a runtime folder of its own, that
// the test may kill by its process id and start again on the same folder:
// the speakers "ph_speaker", the microphone feed "ph_mic_feed" and the fake
// microphone "ph_mic" on its monitor, as in the test services. Clients find
// it through XDG_RUNTIME_DIR, which `useAsSessionServer` points at it.
class PrivatePulse
{
public:
    PrivatePulse()
    {
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // Nor does it announce itself on the session bus: clients must find
        // it again by its socket alone.
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_environment.remove(QStringLiteral("DISPLAY"));
    }
    ~PrivatePulse() { kill(); }

    // Starts the daemon and waits until it answers with its devices.
    bool start()
    {
        kill();
        m_daemon = std::make_unique<QProcess>();
        m_daemon->setProcessEnvironment(m_environment);
        m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon->setStandardOutputFile(QProcess::nullDevice());
        // A test that crashes takes its daemon with it.
        m_daemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon->start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--disallow-exit"), QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("--log-level=error"), QStringLiteral("--load=module-native-protocol-unix"),
                         QStringLiteral("--load=module-null-sink sink_name=ph_speaker "
                                        "sink_properties=device.description=Speakers"),
                         QStringLiteral("--load=module-null-sink sink_name=ph_mic_feed "
                                        "sink_properties=device.description=Microphone-feed"),
                         QStringLiteral("--load=module-remap-source master=ph_mic_feed.monitor source_name=ph_mic "
                                        "source_properties=device.description=Test-microphone")});
        if (!m_daemon->waitForStarted())
            return false;
        if (!QTest::qWaitFor([&] { return pactl({QStringLiteral("info")}); }, 10'000))
            return false;
        return pactl({QStringLiteral("set-default-sink"), QStringLiteral("ph_speaker")})
            && pactl({QStringLiteral("set-default-source"), QStringLiteral("ph_mic")});
    }

    // Kills the daemon by its process id, as a crash would end it.
    void kill()
    {
        if (!m_daemon || m_daemon->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_daemon->processId()), SIGKILL);
        m_daemon->waitForFinished(10'000);
    }

    bool pactl(const QStringList &arguments, QByteArray *output = nullptr) const
    {
        return runTool(QStringLiteral("pactl"), arguments, output, m_environment);
    }

    // Loads a module and returns its index, or -1.
    int loadModule(const QStringList &arguments) const
    {
        QByteArray out;
        if (!pactl(QStringList {QStringLiteral("load-module")} + arguments, &out))
            return -1;
        return out.trimmed().toInt();
    }

    // Makes this daemon the one libpulse clients of this process connect to.
    void useAsSessionServer() const
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qunsetenv("PULSE_SERVER");
    }

    // The runtime folder its socket lives in, and the environment that finds it.
    QString runtimePath() const { return m_runtime.path(); }
    QProcessEnvironment environment() const { return m_environment; }

private:
    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QProcess> m_daemon;
};

} // namespace ph::test
