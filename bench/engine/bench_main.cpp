// Benchmarks of the analytics engine: JSON reading, bar registry, option formulas.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
