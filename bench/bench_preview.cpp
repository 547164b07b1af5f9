// The preview boards' first frame offscreen: the board's window made by type
// from the preview module, shown, until its first swapped frame. The guidance
// review board draws some thirty real views over four fixture calls; the
// backgrounds board the recorder widget's forms three times.

#include "BenchTiming.h"
#include "design/Theme.h"
#include "harness/preview/boards/BoardWindow.h"
#include "OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <vector>

Q_IMPORT_QML_PLUGIN(Parleyhound_PreviewPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_CanvasPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_MeetingLibraryPlugin)

namespace {

struct Board
{
    const char *type;
    QSize size;
    double budgetMs;
};

const Board kBoards[] = {
    {"PaperCReviewBoard", {1580, 1500}, 800},
    {"PaperCGroundsBoard", {1140, 660}, 400},
};

// Made, shown and first drawn; -1 when the board does not load or draw.
double firstFrameMs(const Board &board)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QQuickView> view = ph::harness::BoardWindow::make(QString::fromLatin1(board.type));
    if (!view)
        return -1;
    view->resize(board.size);
    bool drawn = false;
    QEventLoop loop;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    view->show();
    loop.exec();
    return drawn ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

void BM_BoardFirstFrame(benchmark::State &state)
{
    const Board &board = kBoards[state.range(0)];
    state.SetLabel(board.type);
    // The first load also reads the QML files and types: reported apart.
    const double cold = firstFrameMs(board);
    if (cold < 0) {
        state.SkipWithError("the board did not draw");
        return;
    }
    state.counters["cold_ms"] = cold;
    std::vector<double> rounds;
    for (auto _ : state) {
        const double ms = firstFrameMs(board);
        if (ms < 0) {
            state.SkipWithError("the board did not draw");
            return;
        }
        state.SetIterationTime(ms / 1000);
        rounds.push_back(ms);
    }
    ph::bench::reportPercentiles(state, rounds, board.budgetMs);
    if (state.counters["p95_ms"] > board.budgetMs)
        state.SkipWithError("first frame over budget");
}

} // namespace

BENCHMARK(BM_BoardFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = [] {
                                                 ph::design::registerBundledFonts();
                                             }});
}
