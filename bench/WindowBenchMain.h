#pragma once

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "app/TApplication.h"

// Benchmarks of the real window run inside the program's own application object, offscreen, with
// start-with-the-system entries kept in a folder of the run.
inline int runWindowBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    tarvonel::TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
