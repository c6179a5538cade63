// Benchmarks of the service data layer. Entry point of bench_data.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
