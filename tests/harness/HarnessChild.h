#pragma once

// The developer application started by a harness test as a child process: an
// environment with none of the caller's own "PH_" switches, the child's home
// and XDG folders in a private place, the software renderer; then the test's
// switches ("NAME=value"). And what a finished child left: its status and
// lines.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace ph::test {

struct HarnessRun
{
    int status = -1;
    bool crashed = false;
    QStringList out;
    QStringList err;
};

inline QStringList linesOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

inline void applySwitches(QProcessEnvironment &env, const QStringList &switches)
{
    for (const QString &entry : switches) {
        const qsizetype equals = entry.indexOf(u'=');
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
}

// Whether the child gets a runtime folder of its own, or keeps the test
// services' one (with PulseAudio's socket).
enum class ChildRuntime { Private, Shared };

// `home` is the child's HOME and holds its TMPDIR and XDG data, state, cache
// and config folders.
inline QProcessEnvironment harnessEnvironment(const QDir &home, const QStringList &switches,
                                              ChildRuntime runtime = ChildRuntime::Private,
                                              const QString &platform = QStringLiteral("offscreen"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        if (name.startsWith(QLatin1String("PH_")))
            env.remove(name);
    }
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    home.mkpath(QStringLiteral("tmp"));
    for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    if (runtime == ChildRuntime::Private) {
        const QString folder = home.filePath(QStringLiteral("XDG_RUNTIME_DIR"));
        home.mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    applySwitches(env, switches);
    return env;
}

// The status and lines of a child that has ended.
inline HarnessRun finishedRun(QProcess &app)
{
    HarnessRun run;
    run.crashed = app.exitStatus() != QProcess::NormalExit;
    run.status = app.exitCode();
    run.out = linesOf(app.readAllStandardOutput());
    run.err = linesOf(app.readAllStandardError());
    return run;
}

} // namespace ph::test
