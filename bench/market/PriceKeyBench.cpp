// The per-price key every ladder row, depth-heat cell and film book level is looked up by: the
// thirteen-significant-digit key against the fixed hundred-millionths key it replaced (which
// put a coin's levels a trillionth apart on one key). Both key the same prices: an ES book of
// quarter ticks around 4500, crude through zero in cents, and a coin at 0.0000000015 in
// trillionths. The items per second are keys made.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "market/PriceKey.h"

namespace {

// The key before: the price in hundred-millionths.
int64_t eightDecimalKey(double price) { return std::llround(price * 1e8); }

enum Book : int { kEs = 0, kCrudeThroughZero = 1, kCoin = 2 };

std::vector<double> bookPrices(int book) {
    std::vector<double> prices(4096);
    for (std::size_t i = 0; i < prices.size(); ++i) {
        const double step = double(i % 800) - 400;
        prices[i] = book == kEs ? 4500.0 + 0.25 * step : book == kCrudeThroughZero ? 0.01 * step : 1.5e-9 + 1e-12 * step;
    }
    return prices;
}

const char* bookName(int book) {
    return book == kEs ? "ES quarter ticks" : book == kCrudeThroughZero ? "CL cents through zero" : "coin trillionths";
}

template <int64_t (*Key)(double)>
void keyEveryPrice(benchmark::State& state) {
    const std::vector<double> prices = bookPrices(int(state.range(0)));
    for (auto _ : state) {
        int64_t sum = 0;
        for (double p : prices)
            sum += Key(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(prices.size()));
    state.SetLabel(bookName(int(state.range(0))));
}

void BM_PriceKey_ThirteenDigits(benchmark::State& state) { keyEveryPrice<quorvane::priceKey>(state); }
void BM_PriceKey_EightDecimals(benchmark::State& state) { keyEveryPrice<eightDecimalKey>(state); }

} // namespace

BENCHMARK(BM_PriceKey_ThirteenDigits)->DenseRange(kEs, kCoin);
BENCHMARK(BM_PriceKey_EightDecimals)->DenseRange(kEs, kCoin);

BENCHMARK_MAIN();
