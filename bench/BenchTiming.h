#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ph::bench {

// Runs `run` once to warm up (word lists, tables, heap pages), then times it
// over the benchmark's iterations; reports the mean as "mean_ms" and marks
// the benchmark failed when the mean is over the budget.
template<typename Run> void timedAgainstBudget(benchmark::State &state, Run run, double budgetMs)
{
    run();
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run());
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double meanMs = totalMs / double(state.iterations());
    state.counters["mean_ms"] = meanMs;
    if (meanMs > budgetMs)
        state.SkipWithError(("over budget: " + std::to_string(meanMs) + " ms").c_str());
}

// Reports the median and the 95th percentile of the timed rounds (in ms)
// beside the budget for the latter.
inline void reportPercentiles(benchmark::State &state, std::vector<double> milliseconds, double budgetP95Ms)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto percentile = [&](double p) {
        return milliseconds[std::min(milliseconds.size() - 1, size_t(p * double(milliseconds.size())))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
    state.counters["budget_p95_ms"] = budgetP95Ms;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when unreadable.
inline long statusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    }
    return 0;
}

// Starts the process's resident high-water mark (VmHWM) over from what it
// holds now.
inline void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace ph::bench
