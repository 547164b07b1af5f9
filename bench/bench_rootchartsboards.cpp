// The root and charts preview boards offscreen: from opening the board by its
// name (the board table, its QML and its fixtures) to its first drawn frame.

#include "design/Theme.h"
#include "harness/preview/PreviewBoards.h"

#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickView>
#include <QTimer>

#include <vector>

using namespace ph;

namespace {

// Milliseconds from the open to the first swapped frame; -1 when none came.
double openToFirstFrame(const QString &name)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QQuickView> view = harness::PreviewBoards::open(name);
    if (!view)
        return -1;
    bool swapped = false;
    QEventLoop loop;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    view->show();
    loop.exec();
    return swapped ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

void firstFrame(benchmark::State &state, const QString &name, double budgetMs)
{
    // The first open also loads the modules' types (reported on its own);
    // the rounds time a board opened again in the same process.
    const double first = openToFirstFrame(name);
    if (first < 0)
        return state.SkipWithError("the board never drew");
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = openToFirstFrame(name);
        if (ms < 0)
            return state.SkipWithError("the board never drew");
        times.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    bench::reportPercentiles(state, times, budgetMs);
    state.counters["first_open_ms"] = first;
    if (first > budgetMs)
        state.SkipWithError("the first open is over budget");
}

} // namespace

static void BM_ChartsBoardFirstFrame(benchmark::State &state)
{
    firstFrame(state, QStringLiteral("charts"), 400);
}
BENCHMARK(BM_ChartsBoardFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_RootBoardFirstFrame(benchmark::State &state)
{
    firstFrame(state, QStringLiteral("1"), 800);
}
BENCHMARK(BM_RootBoardFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = ph::design::registerBundledFonts});
}
