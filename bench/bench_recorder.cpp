// The meeting recorder's stores and rules at the sizes a heavy user reaches:
// loading 500 meeting files of 400 lines each (1.0 s), saving one meeting
// (20 ms), commitment extraction over a 2,000-line meeting (20 ms) and the
// account rollup over 1,000 meetings (50 ms). A mean over budget is reported
// as an error.

#include "recorder/MeetingIntelligence.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoThread.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace ph::recorder;

namespace {

// A fixed UTC start keeps the fixture dates the same on each run and in each time zone.
const QDateTime kStart(QDate(2025, 3, 3), QTime(9, 0), Qt::UTC);

const QStringList kSentences {
    QStringLiteral("So how long does the monthly report take your team today?"),
    QStringLiteral("I'll send you the pricing sheet after this call."),
    QStringLiteral("We export everything to spreadsheets and clean it by hand."),
    QStringLiteral("Can you share the security questionnaire with our IT lead?"),
    QStringLiteral("That takes about three days at the end of every month."),
    QStringLiteral("Let's schedule a review with finance next week."),
};

QList<TranscriptLine> lines(int count)
{
    QList<TranscriptLine> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const bool me = i % 2 == 0;
        list.append(TranscriptLine::make(me ? TranscriptLine::Speaker::Me : TranscriptLine::Speaker::Them,
                                         kSentences.at(i % kSentences.size()) + u' ' + QString::number(i),
                                         kStart.addMSecs(i * 4'500), i * 4'500, i * 4'500 + 4'000,
                                         me ? std::nullopt : std::optional<QString>(QStringLiteral("S1"))));
    }
    return list;
}

// Each higher index starts an hour earlier, and the domains repeat after 120, so meetings 0 and
// 120 share an account. The 1,800 s length fits 400 lines at 4.5 s each; a line count of 0 gives
// an empty transcript.
OrvoMeeting meeting(int index, int lineCount)
{
    const QDateTime start = kStart.addSecs(-3600LL * index);
    const QString domain = QStringLiteral("account%1.example").arg(index % 120);
    OrvoSummary summary {
        QStringLiteral("Reporting automation"),
        {QStringLiteral("Pricing: they want a discount"), QStringLiteral("Reports take three days")},
        {OrvoSummary::ActionItem::make(QStringLiteral("Send pricing"), QStringLiteral("Ana"),
                                       QStringLiteral("Friday"))},
        QStringList {QStringLiteral("Who owns the budget?")},
        QStringLiteral("on-device AI"),
        std::nullopt,
        QList<OrvoSummary::Person> {
            {QStringLiteral("Dana Lee"), QStringLiteral("CFO"), OrvoSummary::Person::Side::Theirs, std::nullopt},
            {QStringLiteral("Ana"), std::nullopt, OrvoSummary::Person::Side::Ours, std::nullopt}},
        QStringList {QStringLiteral("Salesforce")}};
    return OrvoMeeting::make(QUuid::createUuid(), start, start.addSecs(1800), 1800, QStringLiteral("Zoom"),
                             lines(lineCount), summary, 2, std::nullopt,
                             OrvoCompany {domain, OrvoCompany::displayName(domain)});
}

// Runs once untimed, then times each run by the steady clock and compares the mean, not the
// slowest run, with the budget. Checks made inside run are part of the measured time.
template<typename Run> void timeRuns(benchmark::State &state, Run run, double budgetMs)
{
    run(); // warm up
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
    }
    const double meanMs = totalMs / double(state.iterations());
    state.counters["mean_ms"] = meanMs;
    state.counters["budget_ms"] = budgetMs;
    if (meanMs > budgetMs)
        state.SkipWithError(("over budget: " + std::to_string(meanMs) + " ms").c_str());
}

void BM_LoadMeetings500x400(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        // The writer's scope ends before timing starts, and each run builds a new store on the
        // same directory, so the meetings have to come from the files.
        OrvoHistoryStore writer(dir.path());
        for (int i = 0; i < 500; ++i)
            writer.save(meeting(i, 400));
    }
    timeRuns(
        state,
        [&] {
            OrvoHistoryStore store(dir.path());
            if (store.meetings().size() != 500)
                state.SkipWithError("the meetings did not load");
        },
        1000.0);
}

void BM_SaveMeeting(benchmark::State &state)
{
    QTemporaryDir dir;
    OrvoHistoryStore store(dir.path());
    // The meeting is built once, so its random id stays the same: the warm-up saves it first and
    // each timed run saves that id again.
    const OrvoMeeting saved = meeting(0, 400);
    timeRuns(
        state,
        [&] {
            if (!store.save(saved))
                state.SkipWithError("the meeting was not saved");
        },
        20.0);
}

void BM_ExtractThreads2000(benchmark::State &state)
{
    // Built outside the clock, so only the extraction is timed. The promise at index 1 occurs 334
    // times in 2,000 lines.
    const QList<TranscriptLine> transcript = lines(2000);
    timeRuns(
        state,
        [&] {
            benchmark::DoNotOptimize(OrvoThread::extract(transcript, QStringLiteral("acme.example"), QUuid(), kStart));
        },
        20.0);
}

void BM_DealRollup1000(benchmark::State &state)
{
    QList<OrvoMeeting> meetings;
    for (int i = 0; i < 1000; ++i)
        meetings.append(meeting(i, 0));
    QList<OrvoThread> threads;
    for (int i = 0; i < 2000; ++i) {
        // The key has the same form as the domain in meeting(), so threads and meetings fall on
        // the same 120 accounts, with 16 or 17 threads each. As 120 is a multiple of both 3 and 4,
        // all threads of one account share one owner and one state.
        const QString key = QStringLiteral("account%1.example").arg(i % 120);
        threads.append({QString::number(i), key, QStringLiteral("Send it."), OrvoThread::Owner(i % 3), QUuid(),
                        OrvoThread::State(i % 4 == 0), kStart});
    }
    timeRuns(
        state, [&] { benchmark::DoNotOptimize(OrvoDeal::buildAll(meetings, threads)); }, 50.0);
}

} // namespace

// The fixed count makes the library call the function once, so the 500 files are written once. For
// the three below it picks the count itself and may call the function again, setup included.
BENCHMARK(BM_LoadMeetings500x400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveMeeting)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractThreads2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DealRollup1000)->UseManualTime()->Unit(benchmark::kMillisecond);
