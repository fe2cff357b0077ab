// The one entry of the benchmark program; every bench/*.cpp registers its
// benchmarks with it.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
