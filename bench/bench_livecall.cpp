// The live-call state under recorded and streamed live-coach frames.
//
// BM_RouteRecordedFrames: 10,000 frames cycled from the devserver's frame
// scripts (a normal call, a cue storm, a canvas-heavy call), each read once as
// the socket reads it and applied through the frame router, into a fresh
// state for a running call. Budget: under 50 ms for the 10,000.
//
// BM_StreamedGuidanceWord: one streamed guidance word ("guidance_delta")
// while the insight lists hold 200 insights, with both newest-first orders
// attached: the draft's rows change in place. Budget: under 0.05 ms a word.

#include "core/Clock.h"
#include "devserver/FrameScript.h"
#include "livecall/FrameRouter.h"
#include "livecall/InsightModels.h"
#include "livecall/LiveCallState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>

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

void BM_RouteRecordedFrames(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.livecall*=false"));
    const QList<QByteArray> frames = recordedFrames(int(state.range(0)));
    for (auto _ : state) {
        ph::ManualClock clock;
        ph::livecall::LiveCallState live(&clock);
        live.setCallIds(QStringLiteral("812"), QStringLiteral("1"), QStringLiteral("2"));
        ph::livecall::FrameRouter router(&live);
        for (const QByteArray &bytes : frames) {
            if (const auto frame = ph::livecoach::ServerFrame::read(bytes))
                router.route(*frame);
        }
        benchmark::DoNotOptimize(live.latestInsights().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["budget_ms"] = 50;
}

// An insight frame of the legacy socket: objections and guidance, a second
// apart, so the newest-first orders have real work.
QByteArray insightFrame(int n)
{
    const QByteArray id = QByteArray::number(n);
    const QByteArray time = QStringLiteral("2025-01-06T08:%1:%2Z")
                                .arg(n / 60, 2, 10, QLatin1Char('0'))
                                .arg(n % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    if (n % 3 == 0)
        return R"({"type":"ai_objection","conversation_uuid":"o-)" + id + R"(","timestamp":")" + time
            + R"(","data":{"status":"ok","response":{"objection_type":"price","respond":"Ask what it costs today",)"
              R"("is_visited":false}}})";
    return R"({"type":"ai_response","conversation_uuid":"g-)" + id + R"(","timestamp":")" + time
        + R"(","data":{"status":"ok","response":{"term":"pain_point","respond":"Ask how long the report takes",)"
          R"("summary":"Manual reporting","strength":"medium","use_summary":true}}})";
}

void BM_StreamedGuidanceWord(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.livecall*=false"));
    const int insights = int(state.range(0));
    ph::ManualClock clock;
    ph::livecall::LiveCallState live(&clock);
    live.setCallIds(QStringLiteral("812"), QStringLiteral("1"), QStringLiteral("2"));
    for (int n = 0; n < insights; ++n)
        live.handleWebSocketMessage(insightFrame(n));
    // A call keeps its newest insights only.
    if (live.latestInsights().size() != std::min(insights, ph::livecall::InsightListModel::kMaxEntries))
        qFatal("the insights did not all arrive");

    const QString word = QStringLiteral("word ");
    // Then the draft is withdrawn (untimed) and the next word starts another.
    constexpr int kWordsPerDraft = 40;
    int words = 0;
    for (auto _ : state) {
        clock.advance(std::chrono::milliseconds(80));
        const auto start = std::chrono::steady_clock::now();
        live.applyLiveCoachDelta(word);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (++words == kWordsPerDraft) {
            words = 0;
            live.applyLiveCoachClear(std::nullopt);
        }
    }
    state.counters["insights"] = insights;
    state.counters["budget_ms"] = 0.05;
}

} // namespace

BENCHMARK(BM_RouteRecordedFrames)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedGuidanceWord)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
