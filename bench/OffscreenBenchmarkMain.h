#pragma once

// The main of a benchmark that draws Qt Quick windows: offscreen with the
// software renderer unless the environment says otherwise, then every
// benchmark the command line selects.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <functional>

namespace ph::bench {

struct OffscreenRun
{
    std::function<void()> prepare = {}; // once the application exists (fonts, say)
    std::function<void()> finish = {}; // after the benchmarks, while it still exists
    bool softwareRenderer = true;
};

inline int runOffscreenBenchmarks(int argc, char **argv, const OffscreenRun &run = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (run.softwareRenderer && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    if (run.prepare)
        run.prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (run.finish)
        run.finish();
    return 0;
}

} // namespace ph::bench
