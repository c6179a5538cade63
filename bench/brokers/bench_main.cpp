// Benchmarks of the engine's broker clients.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
