// The surface preview's picture from the real developer binary, offscreen:
// the time from starting the process with "PH_SURFACE_PREVIEW=<board>",
// "PH_SURFACE_SHOT" and a delay of 0 to the "wrote" line on standard error.
// The board is the root board ("1"), the tallest of them.

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The board pictured.
constexpr const char *kBoard = "1";

void BM_PreviewLaunchToWrote(benchmark::State &state)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        if (name.startsWith(QLatin1String("PH_")))
            env.remove(name);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    env.insert(QStringLiteral("PH_SURFACE_PREVIEW"), QString::fromLatin1(kBoard));
    env.insert(QStringLiteral("PH_SURFACE_SHOT"), home.filePath(QStringLiteral("board.png")));
    env.insert(QStringLiteral("PH_SURFACE_SHOT_DELAY"), QStringLiteral("0"));

    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        app.start(QStringLiteral(PH_APP_BINARY), {});
        QByteArray err;
        QDeadlineTimer deadline(30000);
        while (!err.contains("PH_SURFACE_SHOT: wrote ") && !deadline.hasExpired()
               && app.state() != QProcess::NotRunning) {
            app.waitForReadyRead(2);
            err += app.readAllStandardError();
        }
        err += app.readAllStandardError();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        app.waitForFinished(10000);
        if (!err.contains("PH_SURFACE_SHOT: wrote ")) {
            state.SkipWithError("the preview wrote no picture");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel(kBoard);
}

} // namespace

BENCHMARK(BM_PreviewLaunchToWrote)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
