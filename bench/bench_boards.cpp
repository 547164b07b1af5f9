// Every preview board of the board table to its first drawn frame, offscreen
// with the software renderer: the board's window built by name (the QML loaded
// and the fixtures made) at the table's size, shown, until the first frame is
// swapped. Budget: 400 ms a board; 800 ms for the guidance review board (some
// thirty real views over four fixture calls) and the 3050-point root board.

#include "BenchTiming.h"
#include "design/Theme.h"
#include "harness/preview/PreviewBoards.h"
#include "OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <QEventLoop>
#include <QQuickView>
#include <QTimer>

#include <memory>

using namespace ph;

namespace {

bool firstFrame(const QString &name)
{
    std::unique_ptr<QQuickView> view = harness::PreviewBoards::open(name);
    if (!view)
        return false;
    bool drawn = false;
    QEventLoop loop;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    view->show();
    loop.exec();
    return drawn;
}

void BM_BoardFirstFrame(benchmark::State &state, const char *name, double budgetMs)
{
    const QString board = QString::fromLatin1(name);
    if (!firstFrame(board)) {
        state.SkipWithError("the board did not draw");
        return;
    }
    bench::timedAgainstBudget(
        state, [&] { return firstFrame(board); }, budgetMs);
}

#define PH_BOARD(label, name, budget)                                                                                  \
    BENCHMARK_CAPTURE(BM_BoardFirstFrame, label, name, budget)->Unit(benchmark::kMillisecond)->Iterations(10)

PH_BOARD(orvo, "orvo", 400.0);
PH_BOARD(motion, "motion", 400.0);
PH_BOARD(dictation, "dictation", 400.0);
PH_BOARD(callplayer, "callplayer", 400.0);
PH_BOARD(charts, "charts", 400.0);
PH_BOARD(grounds, "grounds", 400.0);
PH_BOARD(paperc, "paperc", 800.0);
PH_BOARD(root, "1", 800.0);

} // namespace

int main(int argc, char **argv)
{
    return bench::runOffscreenBenchmarks(argc, argv, {.prepare = [] {
                                             design::registerBundledFonts();
                                         }});
}
