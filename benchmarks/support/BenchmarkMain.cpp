// The main of the benchmark folders' programs: Google Benchmark's own, with
// the layers that the player installs first installed before the benchmarks
// run.

#include "benchmarks/support/BenchmarkLayers.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    MirelBench::InstallLinkedLayers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
