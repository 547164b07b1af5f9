// Parsing and dispatching recorded live-coach server frames into the live-call
// state: 10,000 frames cycled from the devserver's frame scripts (a normal
// call, a cue storm, a canvas-heavy call), each into a fresh state for a
// running call. Budget: under 50 ms for the 10,000.

#include "core/Clock.h"
#include "devserver/FrameScript.h"
#include "livecall/FrameDispatcher.h"
#include "livecall/LiveCallState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

QList<QByteArray> recordedFrames(int count)
{
    QList<QByteArray> scripted;
    for (const char *name : {"normal-call", "cue-storm", "canvas-heavy"}) {
        const auto script = ph::devserver::FrameScript::named(QString::fromLatin1(name));
        if (!script)
            qFatal("%s", qPrintable(script.error()));
        for (const auto &frame : script->frames())
            scripted.append(frame.json);
    }
    QList<QByteArray> frames;
    frames.reserve(count);
    while (frames.size() < count)
        frames.append(scripted.at(frames.size() % scripted.size()));
    return frames;
}

void BM_DispatchRecordedFrames(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.livecall*=false"));
    const QList<QByteArray> frames = recordedFrames(int(state.range(0)));
    for (auto _ : state) {
        ph::ManualClock clock;
        ph::livecall::LiveCallState live(&clock);
        live.setCallIds(QStringLiteral("812"), QStringLiteral("1"), QStringLiteral("2"));
        ph::livecall::FrameDispatcher dispatcher(live);
        for (const QByteArray &frame : frames)
            dispatcher.dispatch(frame);
        benchmark::DoNotOptimize(live.latestInsights().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["budget_ms"] = 50;
}

} // namespace

BENCHMARK(BM_DispatchRecordedFrames)->Arg(10'000)->Unit(benchmark::kMillisecond);
