#pragma once

#include <benchmark/benchmark.h>

#include <QtGlobal>

// The main of a benchmark that draws: App is QGuiApplication or QApplication, offscreen unless
// a platform is named.
template <class App>
int RunQtBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
