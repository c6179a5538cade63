// The study engine's costs: a full computation of a chart's studies against a live update
// of the forming bar or one appended bar on the same manager (the ratio is the point; the
// chart-drawn studies and the trend architect alone among them),
// the cost per bar as histories grow with the worker path as its peer, and graph
// preparation as the number of studies grows.
#include "studies/StudyManager.h"
#include "studies/StudyTypes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace quorvane::studies;

namespace {

// The generator is seeded with a fixed value, so every call with the same n and seed gives the
// same bars and rows stay comparable between runs. Each bar takes five draws in a fixed order, so
// a longer walk begins with exactly the bars of a shorter one.
std::vector<Bar> randomWalk(size_t n, uint64_t seed = 1) {
    std::mt19937_64 rng(seed);
    std::vector<Bar> bars(n);
    double price = 4000;
    for (size_t i = 0; i < n; ++i) {
        Bar& b = bars[i];
        // The step of 60 has to agree with the intervalSec that seriesOf sets.
        b.time = 1767571200 + int64_t(i) * 60;
        b.open = price;
        // A draw of 0 to 999 becomes a move from -1.0 to +0.998; a draw of 750, for example, adds
        // 0.5. The next bar opens at this close, so the walk has no gaps.
        price += (double(rng() % 1000) / 1000.0 - 0.5) * 2.0;
        b.close = b.rawClose = price;
        // The wicks add 0 to 0.75 beyond the body, so high is never below open or close, and low
        // never above them.
        b.high = std::max(b.open, b.close) + double(rng() % 4) * 0.25;
        b.low = std::min(b.open, b.close) - double(rng() % 4) * 0.25;
        b.volume = double(50 + rng() % 500);
        // Rounding down keeps buy volume whole, and the sell side takes the remainder so that the
        // two always add up to volume: 333 at 40 percent gives 133 bought and 200 sold.
        b.buyVolume = std::floor(b.volume * double(rng() % 100) / 100.0);
        b.sellVolume = b.volume - b.buyVolume;
    }
    return bars;
}

// The series only points at the vector's storage. It must be built again after the vector grows or
// shrinks, which is why the loops below call this on every pass, and the vector must outlive its
// use.
BarSeries seriesOf(const std::vector<Bar>& bars, bool closed) {
    BarSeries s;
    s.bars = bars.data();
    s.count = bars.size();
    s.tickSize = 0.25;
    s.lastBarClosed = closed;
    s.sessionHourUtc = 22;
    s.intervalSec = 60;
    return s;
}

void set(StudyManager& m, uint64_t id, const char* key, InputValue v) { m.setInput(id, key, v); }

// The twenty studies of a busy chart: one of each of ten earlier types and the ten
// volatility, channel, VWAP and trailing-stop studies.
void twentyStudies(StudyManager& m) {
    set(m, m.add("sma"), "period", InputValue::ofInt(50));
    set(m, m.add("ema"), "period", InputValue::ofInt(21));
    // The order of adds matters: rsi comes third, and the studyma below picks its source with the
    // choice 3.
    m.add("rsi");
    m.add("cvd");
    for (const char* t : {"macd", "stoch", "cci", "mfi"})
        m.add(t);
    set(m, m.add("htfma"), "mult", InputValue::ofInt(5));
    set(m, m.add("studyma"), "src", InputValue::ofChoice(3)); // rsi
    for (const char* t : {"atr", "adx", "bb", "keltner", "donchian", "vwap", "vwapbands", "obv", "supertrend", "psar"})
        m.add(t);
}

// One of each of the fourteen built types.
void fourteenStudies(StudyManager& m) {
    // The two settings below depend on this order: index 11 is htfma and index 12 is studyma,
    // whose choice 5 is the fifth entry, cvd. A type inserted earlier in the list shifts all three
    // numbers.
    for (const char* t : {"sma", "ema", "rsi", "delta", "cvd", "climaxrsi", "macd", "stoch", "cci", "willr", "mfi",
                          "htfma", "studyma", "sessions"})
        m.add(t);
    set(m, m.instances[11].id, "mult", InputValue::ofInt(5));
    set(m, m.instances[12].id, "src", InputValue::ofChoice(5));
}

// The chart-drawn studies whose members the chart paints: the trend architect, swings, S/R
// zones and session levels.
void chartDrawnStudies(StudyManager& m) {
    for (const char* t : {"trendarchitect", "swings", "srzones", "sessions"})
        m.add(t);
}

void trendArchitect(StudyManager& m) { m.add("trendarchitect"); }

using Setup = void (*)(StudyManager&);

// Bars and studies are made once, outside the timed loop. The setup must add at least one study,
// because the loop reads the first instance.
void fullPass(benchmark::State& state, Setup setup) {
    const auto bars = randomWalk(size_t(state.range(0)));
    StudyManager m;
    setup(m);
    for (auto _ : state) {
        m.computeAll(seriesOf(bars, false), true);
        benchmark::DoNotOptimize(m.instances.front().output.subgraphs.data());
    }
    // An item is one bar, however many studies run over it, so the reported rate is bars per
    // second for the whole set.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void formingRevision(benchmark::State& state, Setup setup) {
    auto bars = randomWalk(size_t(state.range(0)));
    StudyManager m;
    setup(m);
    // The untimed full pass gives the manager complete results for the live updates to build on.
    m.computeAll(seriesOf(bars, false), true);
    double tick = 0.25;
    for (auto _ : state) {
        Bar& last = bars.back();
        // The close swings up by 0.25 and back again, so the price doesn't drift however many
        // iterations run. Volume and buy volume rise together, which leaves sell volume correct
        // without touching it.
        last.close += tick;
        tick = -tick;
        last.volume += 1;
        last.buyVolume += 1;
        m.computeLive(seriesOf(bars, false), bars.size() - 1);
        benchmark::DoNotOptimize(m.instances.front().output.subgraphs.data());
    }
}

void appendedBar(benchmark::State& state, Setup setup) {
    const size_t n = size_t(state.range(0));
    const auto all = randomWalk(n + 20000);
    std::vector<Bar> bars(all.begin(), all.begin() + ptrdiff_t(n));
    // Room for all the spare bars is reserved up front, so no push in the timed loop reallocates
    // and copies the history.
    bars.reserve(all.size());
    StudyManager m;
    setup(m);
    m.computeAll(seriesOf(bars, false), true);
    for (auto _ : state) {
        // Once the 20,000 spare bars are used up, the history is cut back to n and recomputed with
        // the clock stopped. This also keeps the measured length between n and n + 20,000.
        if (bars.size() == all.size()) {
            state.PauseTiming();
            bars.resize(n);
            m.computeAll(seriesOf(bars, false), true);
            state.ResumeTiming();
        }
        // The index is read before the push, so a history of 5,000 bars takes all[5000], the next
        // bar of the same walk.
        bars.push_back(all[bars.size()]);
        // This is the bar that was last before the push, one earlier than formingRevision passes:
        // with 5,001 bars it is 4,999. That bar was still forming when it was last computed.
        m.computeLive(seriesOf(bars, false), bars.size() - 2);
        benchmark::DoNotOptimize(m.instances.front().output.subgraphs.data());
    }
}

// A row is named after its function, so each pairing of a loop with a set of studies needs its own
// small wrapper.
void BM_TwentyStudies_Full(benchmark::State& s) { fullPass(s, twentyStudies); }
void BM_TwentyStudies_FormingRevision(benchmark::State& s) { formingRevision(s, twentyStudies); }
void BM_TwentyStudies_AppendedBar(benchmark::State& s) { appendedBar(s, twentyStudies); }
void BM_FourteenStudies_Full(benchmark::State& s) { fullPass(s, fourteenStudies); }
void BM_FourteenStudies_FormingRevision(benchmark::State& s) { formingRevision(s, fourteenStudies); }
void BM_FourteenStudies_AppendedBar(benchmark::State& s) { appendedBar(s, fourteenStudies); }

void BM_ChartDrawn_Full(benchmark::State& s) { fullPass(s, chartDrawnStudies); }
void BM_ChartDrawn_FormingRevision(benchmark::State& s) { formingRevision(s, chartDrawnStudies); }
void BM_ChartDrawn_AppendedBar(benchmark::State& s) { appendedBar(s, chartDrawnStudies); }
void BM_TrendArchitect_Full(benchmark::State& s) { fullPass(s, trendArchitect); }
void BM_TrendArchitect_FormingRevision(benchmark::State& s) { formingRevision(s, trendArchitect); }

BENCHMARK(BM_ChartDrawn_Full)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartDrawn_FormingRevision)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartDrawn_AppendedBar)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrendArchitect_Full)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrendArchitect_FormingRevision)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyStudies_Full)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyStudies_FormingRevision)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyStudies_AppendedBar)->Arg(5000)->Unit(benchmark::kMicrosecond);
// These rows run on ten times the bars of the twenty-study rows, so their times can't be compared
// directly.
BENCHMARK(BM_FourteenStudies_Full)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourteenStudies_FormingRevision)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourteenStudies_AppendedBar)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Cost per bar as the history grows; the worker path computing a snapshot is the peer.
void BM_PerBar_ComputeAll(benchmark::State& state) { fullPass(state, twentyStudies); }
void BM_PerBar_ComputeStudyOutputs(benchmark::State& state) {
    const auto bars = randomWalk(size_t(state.range(0)));
    StudyManager m;
    twentyStudies(m);
    // The configuration is taken once before the loop, so the cost of making it isn't part of the
    // row.
    const auto config = m.snapshotConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(computeStudyOutputs(config, seriesOf(bars, false)));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
// If cost grows in line with the history, items per second stays level across the three sizes; a
// falling rate means each bar is getting dearer.
BENCHMARK(BM_PerBar_ComputeAll)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerBar_ComputeStudyOutputs)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

// Graph preparation dominates on a tiny series: a chain of averages over one RSI.
void BM_GraphPreparation(benchmark::State& state) {
    const auto bars = randomWalk(2);
    StudyManager m;
    m.add("rsi");
    // Each average takes the study added just before it as its source: choice 1 is the rsi, choice
    // 2 the first average. An argument of 5 therefore gives the rsi and a chain of four averages.
    for (int64_t i = 1; i < state.range(0); ++i)
        set(m, m.add("studyma"), "src", InputValue::ofChoice(i));
    for (auto _ : state)
        m.computeAll(seriesOf(bars, true), true);
}
BENCHMARK(BM_GraphPreparation)->Arg(5)->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond);

// The windowed studies rescan their window per bar (O(N * p)); the peers keep a running
// window instead, which is what a faster form would cost.
void windowedStudy(benchmark::State& state, const char* type) {
    const auto bars = randomWalk(size_t(state.range(0)));
    StudyManager m;
    set(m, m.add(type), "period", InputValue::ofInt(int64_t(state.range(1))));
    for (auto _ : state) {
        m.computeAll(seriesOf(bars, true), true);
        benchmark::DoNotOptimize(m.instances.front().output.subgraphs.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
void BM_Windowed_Bollinger(benchmark::State& s) { windowedStudy(s, "bb"); }
void BM_Windowed_Donchian(benchmark::State& s) { windowedStudy(s, "donchian"); }

// Bollinger with running sums of x and x^2.
void BM_Windowed_BollingerRunningPeer(benchmark::State& state) {
    // The window p must be at least 1, since the sums are divided by it.
    const auto bars = randomWalk(size_t(state.range(0)));
    const size_t p = size_t(state.range(1));
    std::vector<double> basis(bars.size()), upper(bars.size()), lower(bars.size());
    for (auto _ : state) {
        double sum = 0, sq = 0;
        for (size_t i = 0; i < bars.size(); ++i) {
            const double x = bars[i].close;
            sum += x;
            sq += x * x;
            // The bar that falls out of the window is taken off again: with p = 20, bar 20 comes
            // in and bar 0 goes out.
            if (i >= p) {
                sum -= bars[i - p].close;
                sq -= bars[i - p].close * bars[i - p].close;
            }
            if (i + 1 >= p) {
                const double m = sum / double(p);
                // The variance is the mean of the squares less the square of the mean: closes 1
                // and 3 give 5 - 4 = 1. Rounding can push a nearly flat window slightly below
                // zero, and the clamp stops the square root from returning NaN.
                const double sd = std::sqrt(std::max(sq / double(p) - m * m, 0.0));
                basis[i] = m;
                upper[i] = m + 2 * sd;
                lower[i] = m - 2 * sd;
            }
        }
        benchmark::DoNotOptimize(upper.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// Donchian with monotonic queues of window highs and lows.
void BM_Windowed_DonchianRunningPeer(benchmark::State& state) {
    const auto bars = randomWalk(size_t(state.range(0)));
    const size_t w = size_t(state.range(1));
    std::vector<double> upper(bars.size()), lower(bars.size());
    // The queues hold bar indices, not prices, so an entry's age can be checked. Each bar is
    // pushed once per pass, so one slot per bar is enough.
    std::vector<size_t> hi(bars.size()), lo(bars.size());
    for (auto _ : state) {
        size_t hb = 0, he = 0, lb = 0, le = 0;
        for (size_t i = 0; i < bars.size(); ++i) {
            // An earlier high that is no greater than the new one can't be the maximum again, as
            // the new bar stays in the window longer. Highs of 5, 3, 4 leave 5, 4, with the
            // window's maximum at the front.
            while (he > hb && bars[hi[he - 1]].high <= bars[i].high)
                --he;
            hi[he++] = i;
            while (le > lb && bars[lo[le - 1]].low >= bars[i].low)
                --le;
            lo[le++] = i;
            // The window moves one bar at a time, so at most one entry expires per step and an if
            // is enough. The bar just pushed keeps the queue from running empty as long as w is at
            // least 1.
            if (hi[hb] + w <= i)
                ++hb;
            if (lo[lb] + w <= i)
                ++lb;
            if (i + 1 >= w) {
                upper[i] = bars[hi[hb]].high;
                lower[i] = bars[lo[lb]].low;
            }
        }
        benchmark::DoNotOptimize(upper.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
// The pairs are bar count and window. Each study and its peer get the same pairs, so their rows
// can be read against each other.
BENCHMARK(BM_Windowed_Bollinger)->Args({50000, 20})->Args({50000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Windowed_BollingerRunningPeer)->Args({50000, 20})->Args({50000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Windowed_Donchian)->Args({50000, 20})->Args({50000, 400})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Windowed_DonchianRunningPeer)->Args({50000, 20})->Args({50000, 400})->Unit(benchmark::kMillisecond);

// The bespoke studies recompute their members from bar 0 on every pass.
void bespokeStudy(benchmark::State& state, const char* type) {
    const auto bars = randomWalk(size_t(state.range(0)));
    StudyManager m;
    m.add(type);
    for (auto _ : state) {
        m.computeAll(seriesOf(bars, true), true);
        // The study object is handed over here instead of the output arrays, because these studies
        // keep their results in their own members.
        benchmark::DoNotOptimize(m.instances.front().study.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
void BM_Bespoke_TrendArchitect(benchmark::State& s) { bespokeStudy(s, "trendarchitect"); }
void BM_Bespoke_Swings(benchmark::State& s) { bespokeStudy(s, "swings"); }
void BM_Bespoke_SrZones(benchmark::State& s) { bespokeStudy(s, "srzones"); }
BENCHMARK(BM_Bespoke_TrendArchitect)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bespoke_Swings)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bespoke_SrZones)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

// This expands to the program's main, so it must stand outside the unnamed namespace and appear
// only once in a program.
BENCHMARK_MAIN();
