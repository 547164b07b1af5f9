// The preview's fixtures: the work-memory fixture (three captures through the
// rules, redactor, store and embedding, the refusals and the state) into a
// new folder, and the live canvas over the load fixture (28 cue cards): from
// building its store to its first drawn frame, and one card's toggle to the
// frame that shows it.

#include "canvas/CanvasMotion.h"
#include "core/Clock.h"
#include "design/Theme.h"
#include "harness/preview/CanvasFixtures.h"
#include "harness/preview/LiveCanvasPreview.h"
#include "harness/preview/WorkMemoryFixture.h"
#include "livecall/CanvasStore.h"
#include "OffscreenBenchmarkMain.h"
#include "platform/UserDefaults.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemoryCoordinator.h"
#include "workmemory/WorkMemoryDoubles.h"
#include "workmemory/WorkMemoryExclusion.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using namespace ph;

namespace {

// Waits for the next swapped frame of `window` after `change` ran; its time
// in milliseconds from before `change`, or a negative value when none came.
double msToNextFrame(QQuickWindow &window, const std::function<void()> &change)
{
    QElapsedTimer clock;
    QEventLoop loop;
    double elapsed = -1;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        elapsed = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    clock.start();
    change();
    loop.exec();
    QObject::disconnect(connection);
    return elapsed;
}

} // namespace

static void BM_WorkMemoryFixture(benchmark::State &state)
{
    qputenv("PH_SURFACE_PREVIEW", "1");
    workmemory::FakeWindowSource windows;
    workmemory::MemoryFrontApplication front;
    platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
    // The first use of the shipped lists and embedder is part of the launch's cost.
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        workmemory::LocalWorkMemoryStore store(dir.filePath(QStringLiteral("WorkMemory")));
        workmemory::WorkMemoryCoordinator::Services services;
        services.store = &store;
        services.windows = &windows;
        services.front = &front;
        services.defaults = &defaults;
        auto coordinator = std::make_unique<workmemory::WorkMemoryCoordinator>(services);
        harness::WorkMemoryFixture::Target target;
        target.store = &store;
        target.coordinator = coordinator.get();
        target.defaults = &defaults;
        state.ResumeTiming();
        const auto stored = harness::WorkMemoryFixture::fill(target, QStringLiteral("paused"));
        benchmark::DoNotOptimize(stored);
        state.PauseTiming();
        if (stored.size() != 2)
            state.SkipWithError("the fixture did not store its two captures");
        coordinator.reset();
        state.ResumeTiming();
    }
    qunsetenv("PH_SURFACE_PREVIEW");
}
BENCHMARK(BM_WorkMemoryFixture)->Unit(benchmark::kMillisecond)->Iterations(20);

// From nothing to the first frame of the perf40 canvas (its store built,
// every listed card open, the view loaded and drawn), then one cue card's
// toggle to the frame that shows it, several toggles per window.
static void BM_Perf40Canvas(benchmark::State &state)
{
    qputenv("PH_SURFACE_PREVIEW", "1");
    qputenv("PH_SURFACE_PREVIEW_FIXTURE", "perf40");
    qputenv("PH_SURFACE_PREVIEW_EXPANDED", "1");
    std::vector<double> firstFrame;
    std::vector<double> toggles;
    for (auto _ : state) {
        std::unique_ptr<livecall::CanvasStore> store;
        std::unique_ptr<QQuickView> window;
        QElapsedTimer clock;
        clock.start();
        store = harness::LiveCanvasPreview::makeStore();
        window = harness::LiveCanvasPreview::makeWindow(store.get(), harness::LiveCanvasPreview::title());
        if (!window)
            return state.SkipWithError("the canvas view did not load");
        const double loaded = double(clock.nsecsElapsed()) / 1e6;
        const double drawn = msToNextFrame(*window, [&] { window->show(); });
        if (drawn < 0)
            return state.SkipWithError("the canvas never drew");
        firstFrame.push_back(loaded + drawn);
        for (int i = 0; i < 6; ++i) {
            const QString tile = store->cues().at(4 + i * 4).tileId;
            const double toggled = msToNextFrame(*window, [&] { store->toggleExpanded(tile); });
            if (toggled < 0)
                return state.SkipWithError("a toggle drew nothing");
            toggles.push_back(toggled);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["first_frame_ms"] = median(firstFrame);
    state.counters["first_frame_max_ms"] = *std::max_element(firstFrame.begin(), firstFrame.end());
    state.counters["toggle_ms"] = median(toggles);
    state.counters["toggle_max_ms"] = *std::max_element(toggles.begin(), toggles.end());
    qunsetenv("PH_SURFACE_PREVIEW");
    qunsetenv("PH_SURFACE_PREVIEW_FIXTURE");
    qunsetenv("PH_SURFACE_PREVIEW_EXPANDED");
}
BENCHMARK(BM_Perf40Canvas)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = [] {
                                                 ph::design::registerBundledFonts();
                                             }});
}
