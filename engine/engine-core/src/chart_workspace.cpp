// Chart workspace computations. Comparisons are written so that a NaN never wins a minimum,
// maximum or test, because service data occasionally carries them.
#include "quorvane/engine/chart_workspace.h"

namespace quorvane_engine_core::chart_v2::algorithms {

// Derives chart overlays from candles and footprints: smoothed candles, exhaustion classes, swing
// points and volume clusters. classify feeds the running volume delta into the RSI and the RSI
// into the tier table; detect_at_swings takes the bars found by detect_swings and looks up the
// heaviest footprint level in each. Per-bar results have one entry per input bar, with an empty
// optional where no value applies, while swings and clusters are sparse lists that carry a bar
// index. Nothing is kept between calls.
std::vector<HaBar> heikin_ashi::to_heikin_ashi(const CandleBar* bars, std::size_t count) {
    std::vector<HaBar> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CandleBar& b = bars[i];
        HaBar& h = out[i];
        h.time = b.time;
        h.close = (b.open + b.high + b.low + b.close) * 0.25;
        // Each open is the midpoint of the previous output bar's body, so the loop must run
        // forward; the first bar has no predecessor and takes its raw open.
        h.open = i == 0 ? b.open : (out[i - 1].open + out[i - 1].close) * 0.5;
        // The new close needs no comparison here: as the mean of the four prices it cannot pass
        // the bar's own high or low. The open comes from earlier bars and can.
        h.high = max_ignoring_nan(b.high, h.open);
        h.low = min_ignoring_nan(b.low, h.open);
        h.volume = b.volume;
        h.buy_volume = b.buy_volume;
        h.sell_volume = b.sell_volume;
    }
    return out;
}

std::vector<double> climax::cumulative_delta_close(const CandleBar* bars, std::size_t count) {
    std::vector<double> out(count);
    double d = 0;
    for (std::size_t i = 0; i < count; ++i) {
        d += bars[i].buy_volume - bars[i].sell_volume;
        out[i] = d;
    }
    return out;
}

namespace {
// A zero average loss would divide by zero, so it is handled first: 50 when nothing moved, 100
// when there were only gains. Averages of 3 and 1 give 100 - 100 / 4 = 75.
double rsi_of(double ag, double al) noexcept {
    if (al == 0)
        return ag == 0 ? 50.0 : 100.0;
    return 100.0 - 100.0 / (ag / al + 1.0);
}
} // namespace

// The first p changes need p + 1 values, so entries before index p stay empty, and the whole
// result does when n <= p. With p = 14 the first value is at index 14.
std::vector<std::optional<double>> climax::compute_rsi_on_series(const double* x, std::size_t n, std::size_t p) {
    std::vector<std::optional<double>> out(n);
    if (p == 0 || n <= p)
        return out;
    auto gain = [&](std::size_t i) {
        const double d = x[i] - x[i - 1];
        return d > 0 ? d : 0.0;
    };
    auto loss = [&](std::size_t i) {
        const double d = x[i] - x[i - 1];
        return d < 0 ? -d : 0.0;
    };
    const double r = 1.0 / static_cast<double>(p);
    double sg = 0, sl = 0;
    for (std::size_t i = 1; i <= p; ++i) {
        sg += gain(i);
        sl += loss(i);
    }
    // The seed is the plain mean of the first p changes; after it each average moves 1/p of the
    // way to the newest change. With p = 14, an average gain of 1.4 followed by no gain becomes
    // 1.3.
    double ag = r * sg, al = r * sl;
    out[p] = rsi_of(ag, al);
    for (std::size_t i = p + 1; i < n; ++i) {
        ag = ag + r * (gain(i) - ag);
        al = al + r * (loss(i) - al);
        out[i] = rsi_of(ag, al);
    }
    return out;
}

// Rows run from the most extreme bound inward on each side, because 82 also passes the 75 and 70
// tests and must give 2. Bounds are strict, so exactly 70 or 30 has no class.
std::optional<std::uint8_t> climax::class_of_rsi(double r) noexcept {
    // First matching row wins; NaN matches none.
    static constexpr struct {
        bool above;
        double bound;
        std::uint8_t cls;
    } kTiers[] = {{true, 80, 2}, {true, 75, 1}, {true, 70, 0}, {false, 20, 5}, {false, 25, 4}, {false, 30, 3}};
    for (const auto& t : kTiers)
        if (t.above ? r > t.bound : r < t.bound)
            return t.cls;
    return std::nullopt;
}

// The RSI here measures order flow, not price: its input is the running sum of buy minus sell
// volume.
std::vector<std::optional<std::uint8_t>> climax::classify(const CandleBar* bars, std::size_t count) {
    const std::vector<double> d = cumulative_delta_close(bars, count);
    const auto rsi = compute_rsi_on_series(d.data(), count, kRsiPeriod);
    std::vector<std::optional<std::uint8_t>> out(count);
    for (std::size_t i = 0; i < count; ++i)
        if (rsi[i])
            out[i] = class_of_rsi(*rsi[i]);
    return out;
}

// A swing must be strictly beyond all k neighbours on both sides, so two equal highs within k bars
// cancel each other. One bar can yield both a high and a low, in that order.
std::vector<SwingPoint> swing::detect_swings(const double* highs, std::size_t high_count, const double* lows,
                                             std::size_t low_count, std::size_t k) {
    std::vector<SwingPoint> out;
    const std::size_t m = high_count < low_count ? high_count : low_count;
    // Requires m > 2k, with the subtraction guarded because unsigned values would wrap. For k = 2,
    // five bars are the minimum and only index 2 is tested.
    if (m == 0 || k == 0 || (m < k ? 0 : m - k) <= k)
        return out;
    for (std::size_t i = k; i < m - k; ++i) {
        bool high = true;
        for (std::size_t j = 1; j <= k && high; ++j)
            if (highs[i - j] >= highs[i] || highs[i + j] >= highs[i])
                high = false;
        if (high)
            out.push_back({i, highs[i], SwingKind::High});
        bool low = true;
        for (std::size_t j = 1; j <= k && low; ++j)
            if (lows[i - j] <= lows[i] || lows[i + j] <= lows[i])
                low = false;
        if (low)
            out.push_back({i, lows[i], SwingKind::Low});
    }
    return out;
}

// The result points into the caller's levels, so it is valid only while they are unchanged.
const LevelVolume* clusters::heaviest_level(const BarLevels& levels) {
    if (levels.empty())
        return nullptr;
    const LevelVolume* best = &levels.front();
    double best_total = best->buy_volume + best->sell_volume;
    for (std::size_t j = 1; j < levels.size(); ++j) {
        const double t = levels[j].buy_volume + levels[j].sell_volume;
        // The last of equal totals wins; a NaN total never replaces.
        if (t >= best_total) {
            best = &levels[j];
            best_total = t;
        }
    }
    return best;
}

// The threshold applies to the larger side of the heaviest level, not to its total: buy 60 and
// sell 50 do not reach a minimum of 100. A bar that is both swing high and swing low is reported
// twice.
std::vector<Cluster> clusters::detect_at_swings(const FootprintData& fp, const double* highs, std::size_t high_count,
                                                const double* lows, std::size_t low_count, std::size_t k,
                                                double min_volume) {
    std::vector<Cluster> out;
    if (high_count == 0 || low_count == 0 || fp.bars.empty())
        return out;
    for (const SwingPoint& s : swing::detect_swings(highs, high_count, lows, low_count, k)) {
        // The footprint may cover fewer bars than the price arrays, or hold bars without levels.
        if (s.bar_index >= fp.bars.size() || fp.bars[s.bar_index].empty())
            continue;
        const LevelVolume* best = heaviest_level(fp.bars[s.bar_index]);
        const double larger = max_ignoring_nan(best->buy_volume, best->sell_volume);
        if (larger >= min_volume)
            out.push_back({s.bar_index, best->tick, best->buy_volume, best->sell_volume});
    }
    return out;
}

} // namespace quorvane_engine_core::chart_v2::algorithms
