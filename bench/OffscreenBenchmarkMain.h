#pragma once

// The main of a benchmark that draws Qt Quick windows: offscreen with the
// software renderer unless the environment says otherwise, then every
// benchmark the command line selects.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace ph::bench {

inline int runOffscreenBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace ph::bench
