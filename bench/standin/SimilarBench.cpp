// The stand-in's pattern search: one question over 120 earlier sessions of one-minute closes
// (the k = 30 window slid ±45 minutes in 5-minute steps in each), as sessions searched a second.
#include <benchmark/benchmark.h>

#include <QDateTime>

#include <cmath>
#include <cstdint>

#include "StandinSimilar.h"

using namespace quorvane::standin;

namespace {

MinuteCloses similarBenchTape(int64_t asOf) {
    MinuteCloses tape;
    tape.firstSec = (asOf - 180LL * 86400) / 60 * 60;
    const size_t minutes = size_t((asOf + 86400 - tape.firstSec) / 60);
    tape.closes.resize(minutes);
    uint64_t seed = 88172645463325252ULL;
    double price = 6000;
    for (size_t i = 0; i < minutes; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        price *= 1 + (double(seed % 2001) - 1000) * 1e-6;
        tape.closes[i] = std::round(price * 4) / 4;
    }
    return tape;
}

void BM_StandinSimilarSearch(benchmark::State& state) {
    const int64_t asOf = QDateTime(QDate(2026, 9, 22), QTime(15, 0), Qt::UTC).toSecsSinceEpoch();
    const MinuteCloses tape = similarBenchTape(asOf);
    SimilarQuery q;
    q.symbol = "ES";
    q.root = "ES";
    q.asOfSec = asOf;
    int searched = 0;
    for (auto _ : state) {
        const QByteArray body = similarAnswer(tape, q, &searched);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * searched);
    state.counters["sessions"] = searched;
}

} // namespace

BENCHMARK(BM_StandinSimilarSearch)->Unit(benchmark::kMillisecond);
