#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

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

} // namespace ph::bench
