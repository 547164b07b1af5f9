// Meeting summaries. Budgets on the development machine, a mean over budget
// is reported as an error:
// - the extractive summary of a 2,000-line transcript: 20 ms;
// - the whole on-device pipeline over a three-hour transcript with a model
//   that answers at once (chunking, prompts, parsing, clean-up and assembly:
//   our own work around the model): 30 ms.

#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/OnDeviceSummarizer.h"
#include "intelligence/ScriptedLanguageModel.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>

#include <chrono>

using namespace ph::intelligence;
using ph::recorder::TranscriptLine;

namespace {

QList<TranscriptLine> transcript(int count, int secondsApart)
{
    static const QStringList phrases {
        QStringLiteral("We agreed the budget for the pilot is $1.5 million and I'll send the contract by Friday."),
        QStringLiteral("Our security review usually takes two weeks, so the launch could slip into next month."),
        QStringLiteral("Right now we run Trackly for tickets and Nimbly CRM for the sales team."),
        QStringLiteral("Can you share the pricing for version 2.0 before our planning meeting?"),
        QStringLiteral("Yeah, that makes sense, let me check with the team and circle back."),
        QStringLiteral("Thank you."),
    };
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    QList<TranscriptLine> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto speaker = i % 3 == 0 ? TranscriptLine::Speaker::Me : TranscriptLine::Speaker::Them;
        std::optional<QString> speakerId;
        if (speaker == TranscriptLine::Speaker::Them)
            speakerId = QStringLiteral("S%1").arg(i % 2 + 1);
        lines.append(TranscriptLine::make(speaker, phrases[i % phrases.size()] + QStringLiteral(" (%1)").arg(i),
                                          start.addSecs(qint64(i) * secondsApart), std::nullopt, std::nullopt,
                                          speakerId));
    }
    return lines;
}

void BM_ExtractiveSummary2000Lines(benchmark::State &state)
{
    const QList<TranscriptLine> lines = transcript(2000, 3);
    LocalExtractiveSummarizer summarizer;
    ph::bench::timedAgainstBudget(
        state, [&] { return summarizer.summarize(lines, 6000); }, 20.0);
}
BENCHMARK(BM_ExtractiveSummary2000Lines)->Unit(benchmark::kMillisecond);

void BM_ModelPipelineThreeHours(benchmark::State &state)
{
    // The pipeline's log lines (partial, systems) are not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.intelligence.*=false"));
    // A line every 5 seconds for three hours.
    const QList<TranscriptLine> lines = transcript(3 * 3600 / 5, 5);
    ScriptedLanguageModel model;
    const ph::Json mapAnswer = GeneratedOrvoSummary {
        QStringLiteral("Pilot budget and security review"),
        {QStringLiteral("Pilot: budget of $1.5 million agreed"),
         QStringLiteral("Security review: two weeks, launch may slip")},
        {{QStringLiteral("Send the contract"), QStringLiteral("Robin"), QStringLiteral("Friday")}},
        {},
        QStringLiteral("Pilot Budget"),
        {{QStringLiteral("Robin Hale"), QStringLiteral("CFO"), QStringLiteral("theirs"),
          QString()}}}.toJson();
    const ph::Json systemsAnswer = {{"systems", {"Trackly", "Nimbly CRM"}}};
    model.setResponder([&](const ScriptedLanguageModel::Call &call) -> ScriptedLanguageModel::Answer {
        if (call.label.startsWith(u"systems"))
            return systemsAnswer;
        return mapAnswer;
    });
    LocalExtractiveSummarizer extractive;
    OnDeviceSummarizer summarizer(model, extractive);
    const SummaryRequest request {
        lines, 3 * 3600, {{QStringLiteral("S1"), QStringLiteral("Robin Hale")}}, {QStringLiteral("Robin Hale")}};
    ph::bench::timedAgainstBudget(
        state, [&] { return summarizer.summarize(request); }, 30.0);
    state.counters["model_calls"] = double(model.calls().size()) / double(state.iterations() + 1);
}
BENCHMARK(BM_ModelPipelineThreeHours)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
