// Decoding the two largest replies the calls history reads: a page of 1,000
// calls and a transcript page of 2,000 lines. Budgets for turning the parsed
// reply into records: 5 ms and 10 ms on the development machine; a run over
// budget is reported as an error. The same from the reply's bytes, JSON
// parsing included, is measured beside them.

#include "core/Json.h"
#include "records/CallList.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace ph::records;
using ph::Json;

namespace {

// The bodies are written as text, as they arrive from the network.
QByteArray callsPage(int count)
{
    QByteArray body = R"({"results":[)";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray id = QByteArray::number(10000 + i);
        const QByteArray score = i % 3 == 0 ? QByteArray(R"("7.5")") : QByteArray::number(60 + i % 40);
        if (i > 0)
            body += ',';
        body += R"({"id":)" + id + R"(,"call_title":"Discovery call with account )" + n
            + R"(","timestamp":"2025-03-04T15:00:00Z","account_name":"Account )" + n + R"(","account_website":"account)"
            + n + R"(.example","call_type":"outbound","call_score":)" + score
            + R"(,"call_health_rating":"healthy","call_stage":"discovery","started_at":"2025-03-04T15:00:00.250Z",)"
              R"("ended_at":"2025-03-04T15:31:40Z","call_summary":"The prospect wants reporting automated before )"
              R"(the third quarter; budget owner unknown.","call_preparation_status":"s3_preparation_complete",)"
              R"("prospect_pain_points":["Manual reporting","Slow onboarding"],"call_objectives":["Confirm budget )"
              R"(owner"],"call_opener":{"opener":["Thanks for making time."]},"follow_up":null,"call_participants":[)"
              R"({"id":)"
            + QByteArray::number(2 * i) + R"(,"call_id":)" + id
            + R"(,"contact":{"id":7,"name":"Rep","contact_type":"self_rep"}},{"id":)" + QByteArray::number(2 * i + 1)
            + R"(,"call_id":)" + id + R"(,"contact":{"id":8,"name":"Prospect","contact_type":"prospect"}}]})";
    }
    return body + "]}";
}

QByteArray transcriptPage(int count)
{
    QByteArray body
        = R"({"size":)" + QByteArray::number(count) + R"(,"count":)" + QByteArray::number(count) + R"(,"data":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body += ',';
        body += R"({"id":)" + QByteArray::number(i + 1) + R"(,"message":"Line )" + QByteArray::number(i)
            + R"(: so how long does the monthly report take today?","timestamp":"2025-03-04T15:00:05Z",)"
              R"("call_participant_id":)"
            + QByteArray::number(i % 2 + 1) + "}";
    }
    return body + "]}";
}

template<typename T> qsizetype sizeOf(const T &record)
{
    if constexpr (std::is_same_v<T, PaginatedCallResponse>)
        return record.calls.size();
    else
        return record.data.size();
}

// Times `decodeOnce` per iteration; with a budget, a mean above it is an error.
template<typename Decode>
void timeDecoding(benchmark::State &state, Decode decodeOnce, qsizetype expected, double budgetMs = 0)
{
    benchmark::DoNotOptimize(decodeOnce()); // warm up: the first run pays for fresh heap pages
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto record = decodeOnce();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        if (!record || sizeOf(*record) != expected) {
            state.SkipWithError("the reply did not decode");
            return;
        }
    }
    const double meanMs = totalMs / double(state.iterations());
    state.counters["mean_ms"] = meanMs;
    if (budgetMs > 0) {
        state.counters["budget_ms"] = budgetMs;
        if (meanMs > budgetMs)
            state.SkipWithError(("over budget: " + std::to_string(meanMs) + " ms").c_str());
    }
}

const QByteArray &callsBody()
{
    static const QByteArray body = callsPage(1000);
    return body;
}

const QByteArray &transcriptBody()
{
    static const QByteArray body = transcriptPage(2000);
    return body;
}

// Records from the parsed reply: the models' own work, under budget.
void BM_DecodeCallsPage1000(benchmark::State &state)
{
    const Json reply = *ph::json::parse(callsBody());
    timeDecoding(
        state, [&] { return decode<PaginatedCallResponse>(reply); }, 1000, 5.0);
}

void BM_DecodeTranscriptPage2000(benchmark::State &state)
{
    const Json reply = *ph::json::parse(transcriptBody());
    timeDecoding(
        state, [&] { return decode<CallTranscriptResponse>(reply); }, 2000, 10.0);
}

// Records from the reply's bytes, JSON parsing included.
void BM_ParseAndDecodeCallsPage1000(benchmark::State &state)
{
    state.counters["body_kB"] = double(callsBody().size()) / 1024;
    timeDecoding(
        state, [] { return decode<PaginatedCallResponse>(QByteArrayView(callsBody())); }, 1000);
}

void BM_ParseAndDecodeTranscriptPage2000(benchmark::State &state)
{
    state.counters["body_kB"] = double(transcriptBody().size()) / 1024;
    timeDecoding(
        state, [] { return decode<CallTranscriptResponse>(QByteArrayView(transcriptBody())); }, 2000);
}

} // namespace

BENCHMARK(BM_DecodeCallsPage1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTranscriptPage2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecodeCallsPage1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecodeTranscriptPage2000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
