// Entry point of the trading-table and order-entry benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
