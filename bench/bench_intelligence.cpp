// Meeting summaries. Budgets on the development machine, a mean over budget
// is reported as an error:
// - the extractive summary of a 2,000-line transcript: 20 ms;
// - the whole on-device pipeline over a three-hour transcript with a model
//   that answers at once (chunking, prompts, parsing, clean-up and assembly:
//   our own work around the model): 30 ms;
// - one generation over the local model server, our own part (building the
//   request with its schema, decoding the reply, checking it against the
//   schema, reading the generated type): 2 ms at the 95th percentile;
// - the three-hour pipeline with every generation going through that same
//   request building and decoding, the server answering at once: 100 ms.

#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/OnDeviceSummarizer.h"
#include "intelligence/ScriptedLanguageModel.h"
#include "intelligence/SummaryPrompts.h"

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
    // A fixed start in UTC keeps the timestamps independent of the day and time zone of the run.
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    QList<TranscriptLine> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto speaker = i % 3 == 0 ? TranscriptLine::Speaker::Me : TranscriptLine::Speaker::Them;
        std::optional<QString> speakerId;
        // Lines by Me keep an empty speaker id; S1 and S2 tell the voices on the other side apart.
        if (speaker == TranscriptLine::Speaker::Them)
            speakerId = QStringLiteral("S%1").arg(i % 2 + 1);
        // The running number makes each text unique although only six phrases exist, so no two
        // lines are exact duplicates. The cast widens the product to 64 bits before it is added in
        // seconds.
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
    // The transcript and the summarizer are made outside the callable, so building them does not
    // count towards the 20 ms.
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
    // The responder set below holds both answers by reference, so they have to stay alive for as
    // long as summarize can call the model.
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
    // The label alone decides the answer: one that starts with "systems" gets the list of tools,
    // and any other gets the summary, whatever the prompt says. Parsing and assembly therefore see
    // the same input for each chunk.
    model.setResponder([&](const ScriptedLanguageModel::Call &call) -> ScriptedLanguageModel::Answer {
        if (call.label.startsWith(u"systems"))
            return systemsAnswer;
        return mapAnswer;
    });
    LocalExtractiveSummarizer extractive;
    OnDeviceSummarizer summarizer(model, extractive);
    // S1 is given a name while S2 has none, so the request covers both a known and an unknown
    // voice. The duration of 10,800 s agrees with the transcript, whose last of 2,160 lines starts
    // at 10,795 s.
    const SummaryRequest request {
        lines, 3 * 3600, {{QStringLiteral("S1"), QStringLiteral("Robin Hale")}}, {QStringLiteral("Robin Hale")}};
    ph::bench::timedAgainstBudget(
        state, [&] { return summarizer.summarize(request); }, 30.0);
    // The model's call log covers every run of summarize, and the divisor takes one run more than
    // the counted iterations. With 10 iterations and 12 calls a run, that is 132 / 11 = 12. If the
    // number of extra runs changes, the divisor has to follow.
    state.counters["model_calls"] = double(model.calls().size()) / double(state.iterations() + 1);
}
BENCHMARK(BM_ModelPipelineThreeHours)->Unit(benchmark::kMillisecond);

// Going through the type's own toJson keeps the reply's keys in step with what fromJson reads back
// in the benchmark.
ph::Json mapAnswerJson()
{
    return GeneratedOrvoSummary {
        QStringLiteral("Pilot budget and security review"),
        {QStringLiteral("Pilot: budget of $1.5 million agreed"),
         QStringLiteral("Security review: two weeks, launch may slip"),
         QStringLiteral("Trackly: tickets for the support team")},
        {{QStringLiteral("Send the contract"), QStringLiteral("Robin"), QStringLiteral("Friday")}},
        {},
        QStringLiteral("Pilot Budget"),
        {{QStringLiteral("Robin Hale"), QStringLiteral("CFO"), QStringLiteral("theirs"), QString()}}}
        .toJson();
}

// What a chat completions server sends back around the generated object.
QByteArray completionBody(const ph::Json &object)
{
    // The generated object travels as text inside "content", not as nested JSON. A decoder has to
    // parse the envelope first and then the string, and both passes belong to the cost being
    // measured.
    const ph::Json body = {{"id", "chatcmpl-1"},
                           {"object", "chat.completion"},
                           {"model", "qwen2.5-3b-instruct-q4_k_m.gguf"},
                           {"choices",
                            ph::Json::array({{{"index", 0},
                                              {"message", {{"role", "assistant"}, {"content", object.dump()}}},
                                              {"finish_reason", "stop"}}})},
                           {"usage", {{"prompt_tokens", 1400}, {"completion_tokens", 320}, {"total_tokens", 1720}}},
                           {"timings", {{"prompt_ms", 812.4}, {"predicted_ms", 9120.7}}}};
    return QByteArray::fromStdString(body.dump());
}

void BM_LocalServerGenerationOwnTime(benchmark::State &state)
{
    // Sixty lines in the "name: text" form, one per row, stand for one chunk. All carry the same
    // name, since only the size and shape of the prompt matter here.
    const QString chunk = [] {
        QStringList rendered;
        for (const TranscriptLine &line : transcript(60, 5))
            rendered << QStringLiteral("Robin Hale: ") + line.text;
        return rendered.join(u'\n');
    }();
    const QString prompt = mapPrompt(1800, chunk);
    const QString instructions = mapInstructions();
    // The prompt, the instructions and the server's reply are prepared once, outside the timed
    // part, because a server's work is not our own.
    const QByteArray reply = completionBody(mapAnswerJson());
    std::vector<double> rounds;
    const auto once = [&] {
        const QByteArray request
            = LocalModelServer::chatRequestBody(QStringLiteral("model"), instructions, prompt, summarySchema(), 900);
        // The request is never sent, so its size is handed to the library to keep the compiler
        // from dropping the work of building it.
        benchmark::DoNotOptimize(request.size());
        const auto answer = LocalModelServer::decodeChatReply(200, reply);
        if (!answer || !matchesSchema(*answer, summarySchema()))
            state.SkipWithError("the reply did not decode");
        return GeneratedOrvoSummary::fromJson(*answer);
    };
    // One untimed round first, so that costs paid only on first use stay out of the percentiles.
    once();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(once());
        // Each round's time is kept in milliseconds because a percentile needs the single values,
        // which the library's own mean does not give. The clock is read before push_back runs, so
        // growing the vector is not counted.
        rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    ph::bench::reportPercentiles(state, rounds, 2.0);
    // This has to come after reportPercentiles, which is relied on to fill "p95_ms". Looking up a
    // missing counter creates it as zero, so a renamed counter would switch the check off
    // silently. The limit is the same 2.0 ms as in the call above.
    if (state.counters["p95_ms"] > 2.0)
        state.SkipWithError("over budget");
}
// The unit affects only the library's printed times; the budget above stays in milliseconds.
BENCHMARK(BM_LocalServerGenerationOwnTime)->Unit(benchmark::kMicrosecond);

// A local model server that answers at once: every generation builds its
// request and decodes a server's reply, as over the network.
class InstantServerModel : public LanguageModel
{
    class Session : public LanguageModelSession
    {
    public:
        explicit Session(QString instructions)
            : m_instructions(std::move(instructions))
        { }

    protected:
        ph::Expected<ph::Json, GenerationError> generate(const QString &prompt, const GenerationSchema &schema,
                                                         int maximumResponseTokens, const QString &) override
        {
            const QByteArray request = LocalModelServer::chatRequestBody(QStringLiteral("model"), m_instructions,
                                                                         prompt, schema, maximumResponseTokens);
            benchmark::DoNotOptimize(request.size());
            // Both replies are built on the first generation and shared by all sessions
            // afterwards, so later generations pay for decoding but not for making the server's
            // side.
            static const QByteArray summary = completionBody(mapAnswerJson());
            static const QByteArray systems = completionBody({{"systems", {"Trackly", "Nimbly CRM"}}});
            // The schema's name picks the reply, as the label is ignored here. A schema other than
            // the summary one gets the systems list, so a new kind of generation needs a branch of
            // its own.
            return LocalModelServer::decodeChatReply(200, schema.name == summarySchema().name ? summary : systems);
        }

    private:
        QString m_instructions;
    };

public:
    ModelAvailability availability() const override { return ModelAvailability::ready(QStringLiteral("model")); }
    // The guardrails are ignored, so sessions differ only in their instructions, of which each
    // keeps its own copy.
    std::unique_ptr<LanguageModelSession> openSession(Guardrails, const QString &instructions) override
    {
        return std::make_unique<Session>(instructions);
    }
    std::optional<int> contextSize() const override { return 8192; }
    ph::Expected<int, GenerationError> instructionTokens(const QString &text) override { return count(text); }
    ph::Expected<int, GenerationError> schemaTokens(const GenerationSchema &schema) override
    {
        // A schema is counted by the text of its note, with the same estimate as prompts and
        // instructions.
        return count(LocalModelServer::schemaNote(schema));
    }
    ph::Expected<int, GenerationError> promptTokens(const QString &text) override { return count(text); }

private:
    // An estimate from the length, with no server asked, so it cannot fail. The fraction is cut
    // off and one added, so empty text counts as 1; at 4 characters per token, 10 characters would
    // give 2 + 1 = 3.
    static int count(const QString &text)
    {
        return int(double(text.size()) / LocalModelServer::kEstimatedCharactersPerToken) + 1;
    }
};

void BM_LocalServerPipelineThreeHours(benchmark::State &state)
{
    // The filter is set again because benchmarks can be run singly; it applies to the whole
    // process.
    QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.intelligence.*=false"));
    const QList<TranscriptLine> lines = transcript(3 * 3600 / 5, 5);
    InstantServerModel model;
    LocalExtractiveSummarizer extractive;
    OnDeviceSummarizer summarizer(model, extractive);
    // The same transcript and request as in BM_ModelPipelineThreeHours, so the two results can be
    // set side by side to see what request building and decoding add.
    const SummaryRequest request {
        lines, 3 * 3600, {{QStringLiteral("S1"), QStringLiteral("Robin Hale")}}, {QStringLiteral("Robin Hale")}};
    ph::bench::timedAgainstBudget(
        state, [&] { return summarizer.summarize(request); }, 100.0);
}
BENCHMARK(BM_LocalServerPipelineThreeHours)->Unit(benchmark::kMillisecond);

} // namespace

// The generated main creates no Qt application object, so a benchmark added here cannot count on
// an event loop.
BENCHMARK_MAIN();
