// The work memory pane over a store of 10,000 captures (a thousand a day for
// ten days), through the application's coordinator on the in-memory desktop:
// - Reloading (the ten newest decoded, every file counted and measured, the
//   index sizes): the main thread's longest gap between the ticks of a 1 ms
//   timer (budget 16 ms: no frame missed) and the time until the pane shows
//   the snapshot (budget 500 ms);
// - "Everything" confirmed: the time until the pane shows nothing kept
//   (budget 2 s), the store written again before each round.

#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/WorkMemoryCoordinator.h"
#include "workmemory/WorkMemoryDoubles.h"
#include "workmemoryui/WorkMemoryPane.h"

#include "TickGap.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace ph;
using namespace ph::workmemory;

constexpr int kCaptures = 10'000;
constexpr int kPerDay = 1'000;
constexpr double kStallBudgetMs = 16;
constexpr double kReloadBudgetMs = 500;
constexpr double kEverythingBudgetMs = 2000;

struct PaneRig
{
    QTemporaryDir dir;
    LocalWorkMemoryStore store {dir.filePath(QStringLiteral("WorkMemory"))};
    FakeWindowSource windows;
    MemoryFrontApplication front;
    std::unique_ptr<WorkMemoryCoordinator> coordinator;

    PaneRig()
    {
        WorkMemoryCoordinator::Services services;
        services.store = &store;
        services.windows = &windows;
        services.front = &front;
        coordinator = std::make_unique<WorkMemoryCoordinator>(services);
        WorkMemoryCoordinator::setShared(coordinator.get());
    }
    ~PaneRig() { WorkMemoryCoordinator::setShared(nullptr); }

    // Ten days of captures, a thousand a day, each with a window title and
    // a paragraph of text.
    bool fill()
    {
        const QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-60);
        const QString paragraph
            = QStringLiteral("Call notes for the renewal: pricing, timeline and next steps. ").repeated(8);
        for (int i = 0; i < kCaptures; ++i) {
            WorkMemoryRecord record;
            record.id = QUuid::createUuid();
            const QDateTime at = newest.addDays(-(i / kPerDay)).addSecs(-(i % kPerDay) * 60);
            record.capturedAt = QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC);
            record.bundleId = QStringLiteral("org.example.Editor");
            record.appName = QStringLiteral("Editor");
            record.windowTitle = QStringLiteral("Account plan %1").arg(i);
            record.text = paragraph + QString::number(i);
            record.trigger = QStringLiteral("quiet");
            record.contentHash = sha256Hex(record.text);
            if (!store.write(record))
                return false;
        }
        return true;
    }
};

// Runs the event loop until `done` holds.
template<typename Done> void waitFor(Done done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
}

void BM_WorkMemoryPaneReload(benchmark::State &state)
{
    PaneRig rig;
    if (!rig.fill()) {
        state.SkipWithError("the captures could not be written");
        return;
    }
    workmemoryui::WorkMemoryPane pane;
    QSignalSpy shown(&pane, &workmemoryui::WorkMemoryPane::snapshotChanged);
    // The first reload warms the file system's caches, as a pane shown
    // before would have.
    pane.reload();
    waitFor([&] { return !pane.busy(); });
    // The same timer with nothing to do, for about as long as the ten
    // reloads take: what the machine's load alone costs.
    const double idleStallMs = bench::longestTickGap([] {
        QEventLoop idle;
        QTimer::singleShot(1500, &idle, &QEventLoop::quit);
        idle.exec();
    });
    double longestStallMs = 0;
    double longestMs = 0;
    for (auto _ : state) {
        const qsizetype before = shown.size();
        QElapsedTimer clock;
        clock.start();
        const double stallMs = bench::longestTickGap([&] {
            pane.reload();
            waitFor([&] { return shown.size() > before && !pane.busy(); });
        });
        longestMs = std::max(longestMs, double(clock.nsecsElapsed()) / 1e6);
        longestStallMs = std::max(longestStallMs, stallMs);
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["budget_stall_ms"] = kStallBudgetMs;
    state.counters["idle_stall_ms"] = idleStallMs;
    state.counters["slowest_reload_ms"] = longestMs;
    state.counters["budget_reload_ms"] = kReloadBudgetMs;
    if (pane.onDisk() != kCaptures || pane.captures()->count() != workmemoryui::WorkMemoryPane::kListed)
        state.SkipWithError("the pane did not show the store");
    else if (longestStallMs > kStallBudgetMs)
        state.SkipWithError(("main thread stalled " + std::to_string(longestStallMs) + " ms").c_str());
    else if (longestMs > kReloadBudgetMs)
        state.SkipWithError(("a reload took " + std::to_string(longestMs) + " ms").c_str());
}
BENCHMARK(BM_WorkMemoryPaneReload)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkMemoryPaneDeleteEverything(benchmark::State &state)
{
    PaneRig rig;
    workmemoryui::WorkMemoryPane pane;
    double longestMs = 0;
    double longestStallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!rig.fill()) {
            state.SkipWithError("the captures could not be written");
            return;
        }
        pane.reload();
        waitFor([&] { return !pane.busy() && pane.onDisk() == kCaptures; });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const double stallMs = bench::longestTickGap([&] {
            pane.askDelete(QStringLiteral("everything"));
            pane.confirmDelete();
            waitFor([&] { return !pane.busy() && pane.onDisk() == 0; });
        });
        longestMs = std::max(longestMs, double(clock.nsecsElapsed()) / 1e6);
        longestStallMs = std::max(longestStallMs, stallMs);
    }
    state.counters["slowest_ms"] = longestMs;
    state.counters["budget_ms"] = kEverythingBudgetMs;
    state.counters["longest_stall_ms"] = longestStallMs;
    if (rig.store.recordCount() != 0)
        state.SkipWithError("captures were left");
    else if (longestMs > kEverythingBudgetMs)
        state.SkipWithError(("\"Everything\" took " + std::to_string(longestMs) + " ms").c_str());
}
BENCHMARK(BM_WorkMemoryPaneDeleteEverything)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
