// The tray menu's window: from the click that builds it (a fresh window, its
// QML engine and the menu's content) to its first drawn frame, offscreen.
// Budget: 150 ms at the 95th percentile.

#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"

#include "design/Theme.h"
#include "recorderui/OrvoMenuPopup.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <memory>

#include <QtQml/qqmlextensionplugin.h>

// Builds and shows a new popup in each round, then judges the collected times together. The clock
// starts before the popup's constructor, so construction counts towards the sample, while teardown
// happens after the time is recorded. A popup that never draws ends the run with an error after
// ten seconds.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WorkMemoryUIPlugin)

static void BM_MenuPopupFirstFrame(benchmark::State &state)
{
    std::vector<double> milliseconds;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto popup = std::make_unique<ph::recorderui::OrvoMenuPopup>();
        // Negative means no frame yet; the handler writes only then, so later frames cannot
        // overwrite the first one's time.
        double drawnAfter = -1;
        QObject::connect(popup.get(), &QQuickWindow::frameSwapped, popup.get(), [&] {
            if (drawnAfter < 0)
                drawnAfter = double(clock.nsecsElapsed()) / 1e6;
        });
        popup->showAt(QPoint(960, 10));
        if (!QTest::qWaitFor([&] { return drawnAfter >= 0; }, 10000))
            return state.SkipWithError("the menu never drew");
        state.SetIterationTime(drawnAfter / 1000.0);
        milliseconds.push_back(drawnAfter);
        popup.reset();
        QCoreApplication::processEvents();
    }
    // The check below reads p95_ms back by name, and a missing counter would read as 0 and pass.
    ph::bench::reportPercentiles(state, milliseconds, 150);
    if (state.counters["p95_ms"] > 150)
        state.SkipWithError("over the 150 ms budget");
}
BENCHMARK(BM_MenuPopupFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = ph::design::registerBundledFonts});
}
