// Start-up of the real application binary, offscreen: the time from starting
// the process to the main window's first drawn frame, and the resident memory
// of the idle application two seconds later.

#include "Resident.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Each iteration launches a fresh process and times it by hand up to the marker on its standard
// output, so the two idle seconds and the shutdown stay out of the figure.
void BM_StartupToFirstFrame(benchmark::State &state)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // One temporary home serves the whole run: the user's own data and settings stay out of it,
    // and later iterations find whatever earlier ones left there.
    for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));

    double idleMegabytes = 0;
    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        app.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QByteArray out;
        QDeadlineTimer deadline(15000);
        // The output is gathered across reads because the marker can arrive in pieces. Each wait
        // lasts at most 5 ms, which bounds the delay in noticing it.
        while (!out.contains("first-frame") && !deadline.hasExpired()) {
            app.waitForReadyRead(5);
            out += app.readAllStandardOutput();
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!out.contains("first-frame")) {
            state.SkipWithError("the application drew no frame");
            break;
        }
        state.SetIterationTime(seconds);
        QThread::msleep(2000);
        // Each iteration overwrites this, so the counter shows the last one.
        idleMegabytes = ph::bench::residentMegabytes(app.processId());
        app.terminate();
        app.waitForFinished(5000);
    }
    state.counters["idle_rss_MB"] = idleMegabytes;
}

} // namespace

BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
