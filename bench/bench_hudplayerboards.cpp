// The dictation HUD and call player boards, offscreen with the software
// renderer: the time from opening a board's window from the board table to
// its first swapped frame.

#include "BenchTiming.h"
#include "design/Theme.h"
#include "harness/preview/PreviewBoards.h"
#include "OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins need these imports, at global scope, or the linker may drop them and the
// boards' QML imports fail.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_PreviewPlugin)

namespace {

// Every round opens a new window and destroys it at the end, so no round draws into an earlier
// one's window.
void firstFrame(benchmark::State &state, const QString &name)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QQuickView> view = ph::harness::PreviewBoards::open(name);
        if (!view)
            return state.SkipWithError("the board did not load");
        QEventLoop loop;
        bool swapped = false;
        // Connected before show(), so the first frame cannot be missed. With the loop as context,
        // the connection ends with the round.
        QObject::connect(view.get(), &QQuickWindow::frameSwapped, &loop, [&] {
            swapped = true;
            loop.quit();
        });
        // Ends the wait when no frame comes; the swapped flag tells the two exits apart.
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        view->show();
        loop.exec();
        if (!swapped)
            return state.SkipWithError("no frame");
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Manual time is given in seconds: a 250 ms frame is passed as 0.25.
        state.SetIterationTime(times.back() / 1e3);
    }
    ph::bench::reportPercentiles(state, times, 400);
}

} // namespace

static void BM_DictationBoardFirstFrame(benchmark::State &state)
{
    firstFrame(state, QStringLiteral("dictation"));
}
BENCHMARK(BM_DictationBoardFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_CallPlayerBoardFirstFrame(benchmark::State &state)
{
    firstFrame(state, QStringLiteral("callplayer"));
}
BENCHMARK(BM_CallPlayerBoardFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    // Font registration is passed as a callback because no application object exists yet here.
    return ph::bench::runOffscreenBenchmarks(argc, argv, {[] {
                                                 ph::design::registerBundledFonts();
                                             }});
}
