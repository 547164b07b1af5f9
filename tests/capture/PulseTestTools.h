#pragma once

// Helpers for tests against the test services' private PulseAudio: speech
// made with espeak-ng, played into a sink, and the server's command-line
// tools. A missing service fails the test.

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace ph::test {

inline constexpr auto kServicesHint = "PulseAudio missing: run the tests through tools/test-services (make test)";

inline bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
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

} // namespace ph::test
