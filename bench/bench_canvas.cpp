// The live canvas: placing 500 cards in three masonry columns, and the
// canvas window (offscreen) while 200 cue frames arrive within one second:
// the time each frame takes to draw and how long a cue takes to show in the
// latest-cue bar after its frame arrived.

#include "canvas/MasonryPlacementCore.h"
#include "core/Clock.h"
#include "design/Theme.h"
#include "livecall/CanvasStore.h"
#include "livecall/FrameRouter.h"
#include "livecall/LiveCallState.h"
#include "livecoach/WireMessages.h"
#include "OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <algorithm>

using ph::canvas::MasonryPlacementCore;

static void BM_MasonryPlace500Cards(benchmark::State &state)
{
    const MasonryPlacementCore core(340, 16);
    QList<MasonryPlacementCore::Item> items;
    QSet<QString> pinned;
    for (int i = 0; i < 500; ++i) {
        // The second number runs from 60 to 299 in a fixed, uneven order: 60, 97, 134 and so on,
        // with card 7 at 60 + 259 % 240 = 79. As 37 and 240 share no factor, a value comes back
        // only after 240 cards. Each run thus places the same cards.
        items << MasonryPlacementCore::Item {QStringLiteral("card-%1").arg(i), 60.0 + (i * 37) % 240};
        // Pins ten cards: 0, 50 and so on up to 450.
        if (i % 50 == 0)
            pinned << items.last().id;
    }
    MasonryPlacementCore::Assignment assignment;
    core.place(items, pinned, assignment, 1088); // the columns remembered, as on a live board
    for (auto _ : state) {
        auto result = core.place(items, pinned, assignment, 1088);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MasonryPlace500Cards)->Unit(benchmark::kMillisecond);

// Cue frames of the kinds the cue-storm script sends: repeated ids, no id,
// blank ids, urgent ones, research without its finding.
static QByteArray stormFrame(int i)
{
    // The id goes by i % 4, the kind by i % 7 and the urgency by i % 9, which together repeat only
    // after 252 frames, more than the 200 sent. Frame 9 has the id "a", is a "question" and is
    // urgent.
    static const char *kinds[] = {"signal", "competitor", "question", "research", "champion", "roi", "next_step"};
    QString id;
    switch (i % 4) {
    case 0: id = QStringLiteral(R"("id":"c%1",)").arg(i); break;
    case 1: id = QStringLiteral(R"("id":"a",)"); break; // repeated
    case 2: id = QStringLiteral(R"("id":"   ",)"); break; // blank
    default: break; // none
    }
    const QString severity = i % 9 == 0 ? QStringLiteral(R"(,"severity":"urgent")") : QString();
    // The id brings its own trailing comma and the severity its leading one, so the JSON stays
    // valid when either is empty. The number in the pill makes each text unique, which the latency
    // measurement relies on.
    return QStringLiteral(R"({"type":"guidance_done",%1"cue_type":"%2","pill":"Cue %3 of the storm"%4})")
        .arg(id, QLatin1String(kinds[i % 7]), QString::number(i), severity)
        .toUtf8();
}

static void BM_CanvasWindowCueStorm(benchmark::State &state)
{
    // Both vectors are outside the loop and pool the samples of all iterations, while the call
    // state, router and window are new each time.
    std::vector<double> frameMs;
    std::vector<double> latencyMs;
    for (auto _ : state) {
        // Declared before the router and the view, which are given pointers into it, and so
        // destroyed after them.
        ph::livecall::LiveCallState live;
        live.setCallIds(QStringLiteral("1"), std::nullopt, std::nullopt);
        ph::livecall::FrameRouter router(&live);
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Parleyhound.Canvas\nCanvasView { contentWidth: 1120 }\n",
                          QUrl(QStringLiteral("file:bench.qml")));
        // The canvas is set as an initial property, so it is there before the bindings are first
        // evaluated.
        QObject *root = component.createWithInitialProperties({{"canvas", QVariant::fromValue(live.canvas())}});
        if (!root)
            return state.SkipWithError(qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, root);
        view.resize(1180, 860);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return state.SkipWithError("the canvas never showed");
        auto *headline = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("latestCueHeadline"));

        QElapsedTimer clock;
        clock.start();
        // -1 means that no frame is open, so a swap without a start is not counted. The start is
        // stamped through a direct connection, because a queued one would run late and shorten the
        // time.
        qint64 frameStart = -1;
        // A frame: the scene's polish and synchronisation through the swap.
        QObject::connect(
            &view, &QQuickWindow::beforeSynchronizing, &view, [&] { frameStart = clock.nsecsElapsed(); },
            Qt::DirectConnection);
        QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
            if (frameStart >= 0)
                frameMs.push_back(double(clock.nsecsElapsed() - frameStart) / 1e6);
            frameStart = -1;
        });
        // Each cue's arrival, and the first drawn frame whose bar shows it.
        QHash<QString, qint64> arrivals;
        // Matches the bar's text with the cue's pill and removes the entry, so later frames with
        // the same text add nothing. A cue replaced before any frame showed it is never matched,
        // so "cues_seen" can be lower than the number sent.
        QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
            const auto found = arrivals.find(headline->property("text").toString());
            if (found != arrivals.end()) {
                latencyMs.push_back(double(clock.nsecsElapsed() - *found) / 1e6);
                arrivals.erase(found);
            }
        });
        int sent = 0;
        QTimer feed;
        feed.setInterval(5);
        QObject::connect(&feed, &QTimer::timeout, [&] {
            // 200 cues at 5 ms make the one second. The timer stops on the timeout after the last
            // cue, which is why the wait below tests both conditions.
            if (sent == 200) {
                feed.stop();
                return;
            }
            const QByteArray frame = stormFrame(sent);
            // Stamped before the frame is read and routed, so that work is part of the latency,
            // and the entry exists before the bar can show the cue.
            arrivals.insert(QStringLiteral("Cue %1 of the storm").arg(sent), clock.nsecsElapsed());
            if (const auto read = ph::livecoach::ServerFrame::read(frame))
                router.route(*read);
            ++sent;
        });
        feed.start();
        (void)QTest::qWaitFor([&] { return sent == 200 && !feed.isActive(); }, 20'000);
        // Gives the last cues time to be drawn before the window is destroyed.
        QTest::qWait(200);
    }
    // Works on a copy and returns 0 without samples. 600 samples give index 594, so the five
    // slowest lie above it.
    const auto p99 = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * 99 / 100)];
    };
    state.counters["frames"] = double(frameMs.size());
    state.counters["p99_frame_ms"] = p99(frameMs);
    state.counters["cues_seen"] = double(latencyMs.size());
    state.counters["p99_cue_to_bar_ms"] = p99(latencyMs);
    state.counters["max_cue_to_bar_ms"]
        = latencyMs.empty() ? 0.0 : *std::max_element(latencyMs.begin(), latencyMs.end());
}
BENCHMARK(BM_CanvasWindowCueStorm)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // No finishing step is needed here, as each benchmark's objects are locals that end with it.
    // The software renderer is switched off for the canvas window.
    return ph::bench::runOffscreenBenchmarks(argc, argv,
                                             {.prepare = ph::design::registerBundledFonts, .softwareRenderer = false});
}
