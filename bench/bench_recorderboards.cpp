// The recorder widget's preview boards to their first drawn frame, offscreen
// with the software renderer: the board's window built (the QML loaded and the
// fixtures made) at the board's size, shown, until the first frame is swapped.
// Budget: 400 ms a board.

#include "BenchTiming.h"
#include "design/Theme.h"
#include "harness/preview/boards/BoardWindow.h"
#include "OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <memory>

using namespace ph;

namespace {

bool firstFrame(const char *name)
{
    std::unique_ptr<QQuickView> view = harness::BoardWindow::make(QString::fromLatin1(name));
    if (!view)
        return false;
    const QQuickItem *board = view->rootObject();
    view->resize(int(board->implicitWidth()), int(board->implicitHeight()));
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

void BM_BoardFirstFrame(benchmark::State &state, const char *name)
{
    if (!firstFrame(name)) {
        state.SkipWithError("the board did not draw");
        return;
    }
    bench::timedAgainstBudget(
        state, [&] { return firstFrame(name); }, 400.0);
}

BENCHMARK_CAPTURE(BM_BoardFirstFrame, orvo, "OrvoWidgetPreviewBoard")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_BoardFirstFrame, motion, "OrvoMotionBoard")->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return bench::runOffscreenBenchmarks(argc, argv, {.prepare = [] {
                                             design::registerBundledFonts();
                                         }});
}
