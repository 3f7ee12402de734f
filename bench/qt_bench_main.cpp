// The main of the window benchmarks: widgets need an application object, and the
// offscreen platform unless another is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/deferred_icons.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    vantile::DeferStandardIcons();  // as the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
