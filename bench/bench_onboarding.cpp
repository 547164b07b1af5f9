// Decoding the onboarding report: the poll reads it every 5 s on the GUI
// thread while the analysis runs, so a large report must stay well under a
// frame budget's worth of work (budget: 1 MB in under 20 ms).

#include "records/OnboardingReport.h"
#include "records/Wire.h"

#include <benchmark/benchmark.h>

namespace {

// Builds one synthetic report as JSON text and times three ways through it: bytes to record, bytes
// to parsed JSON, and parsed JSON to record. The second and third split the first, so a slowdown
// can be placed in the parser or in the record reading. Input is prepared before each loop and
// stays out of the timings, and DoNotOptimize keeps the compiler from dropping the unused results.
QByteArray reportOfAbout(size_t bytes)
{
    using ph::Json;
    Json report = {{"status", "completed"},
                   {"product_or_service_url", "https://acme.example"},
                   {"company_name", "Acme"},
                   {"company_overview", std::string(400, 'o')}};
    Json mappings = Json::array();
    Json icp = Json::array();
    Json products = Json::array();
    // The size is measured again before each pass by dumping the report, mappings and icp. The
    // products are not counted, so the finished text is longer than the size asked for: a request
    // for 1,000,000 always gives more than that.
    for (int i = 0; report.dump().size() + mappings.dump().size() + icp.dump().size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        mappings.push_back({{"product_name", "Product " + n},
                            {"target_buyer", "Buyer " + n},
                            {"top_pain_points", {"Pain one of " + n, "Pain two of " + n, "Pain three"}},
                            {"outcomes", {"Outcome " + n, "Another outcome"}},
                            {"plain_summary", std::string(120, 's')}});
        icp.push_back({{"role", "Role " + n},
                       {"industry", "Industry " + n},
                       {"call_opener", std::string(100, 'c')},
                       {"pain_points", {"Pain " + n, "More pain"}}});
        products.push_back({{"id", n}, {"name", "P" + n}, {"evidence_urls", {"https://acme.example/" + n}}});
    }
    report["product_mappings"] = mappings;
    report["icp_matrix"] = icp;
    report["seller_knowledge"] = {{"products", products}};
    return QByteArray::fromStdString(report.dump());
}

void BM_DecodeOnboardingReport1MB(benchmark::State &state)
{
    const QByteArray body = reportOfAbout(1'000'000);
    for (auto _ : state) {
        auto report = ph::records::decode<ph::records::OnboardingReport>(QByteArrayView(body));
        benchmark::DoNotOptimize(report);
    }
    // Read after the loop, when iterations() is the final count; multiplied by the body size it
    // yields throughput. The bytes counter records the real length, since the builder only
    // approximates the request.
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_DecodeOnboardingReport1MB)->Unit(benchmark::kMillisecond);

// The two halves: parsing the bytes, and reading the parsed JSON into records.
void BM_ParseOnboardingReport1MB(benchmark::State &state)
{
    const QByteArray body = reportOfAbout(1'000'000);
    for (auto _ : state) {
        auto parsed = ph::json::parse(body);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseOnboardingReport1MB)->Unit(benchmark::kMillisecond);

void BM_ReadParsedOnboardingReport1MB(benchmark::State &state)
{
    // Parsing happens once, outside the loop, so the samples hold record reading alone. The
    // dereference relies on the generated text being valid JSON.
    const ph::Json parsed = *ph::json::parse(reportOfAbout(1'000'000));
    for (auto _ : state) {
        auto report = ph::records::decode<ph::records::OnboardingReport>(parsed);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_ReadParsedOnboardingReport1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
