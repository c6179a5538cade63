// The desk's series arithmetic: pairing two 8192-sample series by day (ordered maps, any input
// order) beside a sort-merge join of the same samples, the session statistics of 2000 bars
// beside one plain pass over them for the extremes, and the overview's twenty bar reads of one
// paint beside the same reads of the raw engine call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "desk/DeskBars.h"
#include "desk/OverviewWindow.h"
#include "desk/SessionLevels.h"
#include "engine_bridge/EngineHandle.h"
#include "market/PairedSeries.h"

using namespace quorvane;

namespace {

std::vector<TimedValue> deskBenchSeries(std::uint32_t seed, std::int64_t spacing) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::vector<TimedValue> out;
    double v = 100.0;
    for (int i = 0; i < 8192; ++i) {
        v += step(rng);
        out.push_back({1700000000 + std::int64_t(i) * spacing + std::int64_t(seed % 7) * 3600, v});
    }
    return out;
}

void BM_PairByTimeDay(benchmark::State& state) {
    const auto a = deskBenchSeries(1, 86400);
    const auto b = deskBenchSeries(2, 86400);
    for (auto _ : state)
        benchmark::DoNotOptimize(pairByTime(a, b, JoinGrid::Day));
}
BENCHMARK(BM_PairByTimeDay);

// The peer: sort both sides by day, keep the last sample of each day, walk them together.
void BM_SortMergeDayJoin(benchmark::State& state) {
    const auto a = deskBenchSeries(1, 86400);
    const auto b = deskBenchSeries(2, 86400);
    for (auto _ : state) {
        auto sa = a;
        auto sb = b;
        const auto byDay = [](const TimedValue& x, const TimedValue& y) { return x.time / 86400 < y.time / 86400; };
        std::stable_sort(sa.begin(), sa.end(), byDay);
        std::stable_sort(sb.begin(), sb.end(), byDay);
        std::vector<double> va;
        std::vector<double> vb;
        va.reserve(sa.size());
        vb.reserve(sb.size());
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < sa.size() && j < sb.size()) {
            const std::int64_t da = sa[i].time / 86400;
            const std::int64_t db = sb[j].time / 86400;
            if (da < db) {
                ++i;
            } else if (db < da) {
                ++j;
            } else {
                va.push_back(sa[i].value);
                vb.push_back(sb[j].value);
                ++i;
                ++j;
            }
        }
        benchmark::DoNotOptimize(va.data());
        benchmark::DoNotOptimize(vb.data());
    }
}
BENCHMARK(BM_SortMergeDayJoin);

std::vector<QuorvaneBar> deskBenchBars() {
    std::vector<QuorvaneBar> bars;
    std::mt19937 rng(20240817);
    std::normal_distribution<double> z(0.0, 1.0);
    double close = 5000;
    for (int i = 0; i < 2000; ++i) {
        QuorvaneBar b{};
        b.time = 1786406400 + std::int64_t(i) * 300;
        b.open = close;
        close += z(rng);
        b.close = close;
        b.high = std::max(b.open, b.close) + 0.25;
        b.low = std::min(b.open, b.close) - 0.25;
        b.volume = 1000 + 100 * std::abs(z(rng));
        bars.push_back(b);
    }
    return bars;
}

void BM_SessionLevels2000Bars(benchmark::State& state) {
    const auto bars = deskBenchBars();
    for (auto _ : state)
        benchmark::DoNotOptimize(sessionLevels(bars, 22, 1786406400 + 2000 * 300));
}
BENCHMARK(BM_SessionLevels2000Bars);

// The peer: one pass for the extremes and the volume-weighted price of all bars.
void BM_PlainPass2000Bars(benchmark::State& state) {
    const auto bars = deskBenchBars();
    for (auto _ : state) {
        double high = bars.front().high;
        double low = bars.front().low;
        double pv = 0;
        double v = 0;
        for (const QuorvaneBar& b : bars) {
            high = std::max(high, b.high);
            low = std::min(low, b.low);
            pv += (b.high + b.low + b.close) / 3 * b.volume;
            v += b.volume;
        }
        benchmark::DoNotOptimize(high + low + pv / v);
    }
}
BENCHMARK(BM_PlainPass2000Bars);

EngineHandle& deskBenchEngine(const std::vector<QString>& symbols) {
    static EngineHandle engine;
    static bool filled = false;
    if (!filled) {
        for (const QString& s : symbols)
            engine.ingestBars(deskBarKey(s), deskBenchBars());
        filled = true;
    }
    return engine;
}

const std::vector<QString>& deskBenchSymbols() {
    static const std::vector<QString> symbols = [] {
        std::vector<QString> out;
        for (int i = 0; i < 20; ++i)
            out.push_back(QStringLiteral("OVB%1").arg(i));
        return out;
    }();
    return symbols;
}

// The overview's reads of one paint: 16 recent bars of twenty symbols and each tile's figures.
void BM_OverviewReadsOfAPaint(benchmark::State& state) {
    EngineHandle& engine = deskBenchEngine(deskBenchSymbols());
    for (auto _ : state)
        for (const QString& s : deskBenchSymbols())
            benchmark::DoNotOptimize(tileFigures(s, readRecentBars(engine, 16, deskBarKey(s))).last);
}
BENCHMARK(BM_OverviewReadsOfAPaint);

// The peer: the same twenty engine calls with the keys computed beforehand and no figures.
void BM_TwentyRawRecentReads(benchmark::State& state) {
    EngineHandle& engine = deskBenchEngine(deskBenchSymbols());
    std::vector<std::uint64_t> keys;
    for (const QString& s : deskBenchSymbols())
        keys.push_back(deskBarKey(s));
    for (auto _ : state)
        for (std::uint64_t k : keys)
            benchmark::DoNotOptimize(engine.getRecentBars(16, k).size());
}
BENCHMARK(BM_TwentyRawRecentReads);

} // namespace
