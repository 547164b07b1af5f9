// The Ask overlay from the second Alt release to its panel's next frame,
// offscreen: a summon that has to make the panel and its view (the
// controller makes them 2 s after arming, so only a tap within those 2 s
// does), and a summon of the panel made already. Budget: 100 ms at p95.

#include "ask/AskOverlayRig.h"
#include "BenchTiming.h"
#include "design/Theme.h"
#include "OffscreenBenchmarkMain.h"

#include <QElapsedTimer>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

// The answer views of the chat module, which the overlay draws with.
Q_IMPORT_QML_PLUGIN(Parleyhound_ChatPlugin)

using namespace ph;

namespace {

constexpr quint32 kAlt = ask::test::kAltL;

// The controller armed in front of an editor, the real cursor's position
// placing the panel.
struct Desktop : ask::test::AskOverlayRig
{
    quint32 clock = 1000;

    Desktop()
        : AskOverlayRig(true, {7, QStringLiteral("Report"), QStringLiteral("editor"), QStringLiteral("Editor"), 4242})
    {
        pointer.reset();
        controller->arm(&auth);
    }

    // Two taps of Alt; the clock of the key events moves on by a second.
    void doubleTap()
    {
        clock += 1000;
        keys->press(kAlt, clock);
        keys->release(kAlt, clock + 50);
        keys->press(kAlt, clock + 100);
        keys->release(kAlt, clock + 150);
    }
};

// Milliseconds from the double tap to the panel's next swapped frame.
std::optional<double> summon(Desktop &desktop)
{
    bool swapped = false;
    QMetaObject::Connection frame;
    const auto watch = [&](QQuickView *panel) {
        frame = QObject::connect(panel, &QQuickWindow::frameSwapped, panel, [&] { swapped = true; });
    };
    // A panel made already is watched before the tap, so no frame is missed.
    if (QQuickView *panel = desktop.controller->panel())
        watch(panel);
    QElapsedTimer timer;
    timer.start();
    desktop.doubleTap();
    QQuickView *panel = desktop.controller->panel();
    if (!panel || !desktop.controller->isVisible())
        return std::nullopt;
    if (!frame)
        watch(panel);
    while (!swapped && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(frame);
    if (!swapped)
        return std::nullopt;
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_DoubleTapToOverlayShown(benchmark::State &state)
{
    const bool first = state.range(0) == 1;
    std::vector<double> rounds;
    std::unique_ptr<Desktop> kept = first ? nullptr : std::make_unique<Desktop>();
    if (kept) {
        summon(*kept);
        kept->controller->hide();
    }
    for (auto _ : state) {
        std::unique_ptr<Desktop> fresh = first ? std::make_unique<Desktop>() : nullptr;
        Desktop &desktop = first ? *fresh : *kept;
        const std::optional<double> ms = summon(desktop);
        if (!ms) {
            state.SkipWithError("the overlay did not show");
            return;
        }
        rounds.push_back(*ms);
        desktop.controller->hide();
    }
    bench::reportPercentiles(state, rounds, 100);
}
BENCHMARK(BM_DoubleTapToOverlayShown)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleTapToOverlayShown)->Arg(0)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runOffscreenBenchmarks(argc, argv, {[] {
                                             design::registerBundledFonts();
                                         }});
}
