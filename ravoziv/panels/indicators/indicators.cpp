// The indicator kernels; see indicators.h. Sums run oldest bar first so that an outside
// reference written the same plain way meets every figure to the last bits.
#include "panels/indicators/indicators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "market/PriceSpan.h"

namespace quorvane::indicators {

namespace {

// Turns a list of bars, oldest first, into indicator series, chart levels and short state words,
// without keeping anything between calls. The series functions fill the slots before the first
// full window with a neutral value, so a caller must know where real values begin. True range and
// window extremes are the shared building blocks. The state functions read the last bar together
// with a result computed earlier, so both must come from the same bars, and the list must not be
// empty.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double midOf(const Bars& bars, std::size_t first, std::size_t last) {
    const Extremes e = extremes(bars, first, last);
    return (e.high + e.low) / 2.0;
}

// Highest and lowest of values first..last (both included).
Extremes seriesExtremes(const Series& v, std::size_t first, std::size_t last) {
    // The start values lie far outside the data, so the first element replaces both.
    Extremes e;
    for (std::size_t i = first; i <= last; ++i) {
        e.high = std::max(e.high, v[i]);
        e.low = std::min(e.low, v[i]);
    }
    return e;
}

} // namespace

Series closesOf(const Bars& bars) {
    Series out(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i)
        out[i] = bars[i].close;
    return out;
}

// The close before matters when price gaps: after a close of 100, a bar from 103 to 105 has a true
// range of 5, not 2. Bar 0 has no such close, and i - 1 would wrap around, so callers start at 1.
double trueRange(const Bars& bars, std::size_t i) {
    const QuorvaneBar& b = bars[i];
    const double prev = bars[i - 1].close;
    return std::max({b.high - b.low, std::fabs(b.high - prev), std::fabs(b.low - prev)});
}

// An inverted range runs no step and returns the start values, a high of -1e30 and a low of 1e30.
Extremes extremes(const Bars& bars, std::size_t first, std::size_t last) {
    Extremes e;
    for (std::size_t i = first; i <= last; ++i) {
        e.high = std::max(e.high, bars[i].high);
        e.low = std::min(e.low, bars[i].low);
    }
    return e;
}

// ---- Donchian ----

Donchian donchian(const Bars& bars, int entry, int exit) {
    const std::size_t n = bars.size();
    Donchian d;
    for (Series* s : {&d.upper, &d.lower, &d.middle, &d.exitUpper, &d.exitLower})
        s->assign(n, 0.0);
    // With entry 20 the first filled bar is 20, over bars 1 to 20. The window includes bar i
    // itself, so its close can reach the channel's edge but not pass it.
    for (std::size_t i = std::size_t(std::max(entry, 1)); i < n; ++i) {
        const Extremes e = extremes(bars, i + 1 - std::size_t(entry), i);
        d.upper[i] = e.high;
        d.lower[i] = e.low;
        d.middle[i] = (e.high + e.low) * 0.5;
    }
    // Checking exit for at least 1 first keeps a negative value from becoming a huge unsigned
    // index. If the check fails, both exit lines stay zero.
    if (exit >= 1 && std::size_t(exit) < n)
        for (std::size_t i = std::size_t(exit); i < n; ++i) {
            const Extremes e = extremes(bars, i + 1 - std::size_t(exit), i);
            d.exitUpper[i] = e.high;
            d.exitLower[i] = e.low;
        }
    return d;
}

bool flatSpan(double lo, double hi) { return flatPriceSpan(lo, hi); }

DonchianState donchianState(const Bars& bars, const Donchian& d, int exit) {
    const double c = bars.back().close;
    const std::size_t last = bars.size() - 1;
    // A channel a plot would call flat has no edge to break.
    if (flatSpan(d.lower[last], d.upper[last]))
        return DonchianState::NoRange;
    // The last bar is part of its own channel, so a breakout means a close on the edge, within a
    // small tolerance. The entry edges are tested before the exit edges because a close may sit on
    // both, and the breakout has to win.
    const double eps = pricePoints(1e-9, d.lower[last], d.upper[last]);
    if (c >= d.upper[last] - eps)
        return DonchianState::LongBreakout;
    if (c <= d.lower[last] + eps)
        return DonchianState::ShortBreakout;
    // With no exit channel there is no trailing level to be on: comparing with its zeros
    // would call every positive close a ceiling.
    if (exit >= 1 && std::size_t(exit) < bars.size()) {
        if (c >= d.exitUpper[last] - eps)
            return DonchianState::TrailCeiling;
        if (c <= d.exitLower[last] + eps)
            return DonchianState::TrailFloor;
    }
    return DonchianState::Inside;
}

const char* donchianWord(DonchianState s) {
    switch (s) {
    case DonchianState::LongBreakout:
        return "LONG BREAKOUT";
    case DonchianState::ShortBreakout:
        return "SHORT BREAKOUT";
    case DonchianState::TrailCeiling:
        return "TRAIL CEILING";
    case DonchianState::TrailFloor:
        return "TRAIL FLOOR";
    case DonchianState::NoRange:
        return "NO RANGE";
    // Leaves the switch so that the final return also covers a value outside the enum.
    case DonchianState::Inside:
        break;
    }
    return "INSIDE";
}

// ---- Squeeze ----

Squeeze squeeze(const Bars& bars, int p) {
    const std::size_t n = bars.size();
    Squeeze s;
    for (Series* v : {&s.ema, &s.atr, &s.bbUpper, &s.bbLower, &s.kcUpper, &s.kcLower, &s.momentum})
        v->assign(n, 0.0);
    s.on.assign(n, false);
    if (n == 0 || p < 1)
        return s;
    // For p = 20 the newest close weighs 2/21, about 0.095. The average is seeded with the first
    // close, so it has a value from bar 0 on, unlike the other series.
    const double alpha = 2.0 / (p + 1.0);
    s.ema[0] = bars[0].close;
    for (std::size_t i = 1; i < n; ++i)
        s.ema[i] = alpha * bars[i].close + (1.0 - alpha) * s.ema[i - 1];
    const std::size_t up = std::size_t(p);
    if (up < n) {
        double sum = 0;
        for (std::size_t i = 1; i <= up; ++i)
            sum += trueRange(bars, i);
        // The first average takes the true ranges of bars 1 to p, and each later one builds on the
        // value before it, so this slot must be filled before the loop.
        s.atr[up] = sum / p;
        for (std::size_t i = up + 1; i < n; ++i)
            s.atr[i] = (s.atr[i - 1] * (p - 1) + trueRange(bars, i)) / p;
    }
    for (std::size_t i = up; i < n; ++i) {
        // Summed as moves from the window's first close: a halted symbol's mean is then its
        // price to the last bit (twenty closes of 101.37 summed and divided are not 101.37, and
        // that hair read as momentum), and an index at 1e5 keeps its deviation's digits.
        const double base = bars[i + 1 - up].close;
        double sum = 0, sumSq = 0;
        for (std::size_t j = i + 1 - up; j <= i; ++j) {
            const double d = bars[j].close - base;
            sum += d;
            sumSq += d * d;
        }
        const double mean = base + sum / p;
        // Rounding can push the variance slightly below zero, and the square root would then be
        // NaN. It divides by p: closes 10 and 12 with p = 2 give sum 2 and sumSq 4, so 4/2 - 1 =
        // 1, a deviation of 1 and bands at 13 and 9.
        const double sd = std::sqrt(std::max(sumSq / p - (sum / p) * (sum / p), 0.0));
        s.bbUpper[i] = mean + 2.0 * sd;
        s.bbLower[i] = mean - 2.0 * sd;
        s.kcUpper[i] = s.ema[i] + 1.5 * s.atr[i];
        s.kcLower[i] = s.ema[i] - 1.5 * s.atr[i];
        // Both sides must lie strictly inside. When bands and channel have no width at all, this
        // cannot hold, so a motionless price is not a squeeze.
        s.on[i] = s.bbUpper[i] < s.kcUpper[i] && s.bbLower[i] > s.kcLower[i];
        const Extremes e = extremes(bars, i + 1 - up, i);
        // The distance of the close from the midpoint between the window's mid-range and its mean:
        // with a high of 110, a low of 90, a mean of 102 and a close of 105 it is 105 - 101 = 4.
        s.momentum[i] = bars[i].close - ((e.high + e.low) / 2.0 + mean) / 2.0;
    }
    return s;
}

int squeezeRun(const Squeeze& s) {
    int run = 0;
    // The index is tested before it is lowered, so an empty list or an unbroken run ends at 0
    // without reading out of bounds.
    for (std::size_t i = s.on.size(); i-- > 0 && s.on[i];)
        ++run;
    return run;
}

// ---- Ichimoku ----

Ichimoku ichimoku(const Bars& bars) {
    const std::size_t n = bars.size();
    const std::size_t shift = kIchimokuShift;
    Ichimoku k;
    // The extra 26 slots hold the part of the cloud drawn ahead of the last bar. NaN, unlike zero,
    // cannot be taken for a price.
    for (Series* s : {&k.tenkan, &k.kijun, &k.spanA, &k.spanB, &k.chikou})
        s->assign(n + shift, kNaN);
    for (std::size_t i = 8; i < n; ++i)
        k.tenkan[i] = midOf(bars, i - 8, i);
    for (std::size_t i = 25; i < n; ++i)
        k.kijun[i] = midOf(bars, i - 25, i);
    // The first value comes from bar 25 and lands at index 51; the last bar's value lands at n +
    // 25, the final slot.
    for (std::size_t i = 25; i < n; ++i)
        if (!std::isnan(k.tenkan[i]) && !std::isnan(k.kijun[i]))
            k.spanA[i + shift] = (k.tenkan[i] + k.kijun[i]) / 2.0;
    for (std::size_t i = 51; i < n; ++i)
        k.spanB[i + shift] = midOf(bars, i - 51, i);
    // Runs the other way: each close is stored 26 slots back, so the newest 26 bars have no value
    // of their own.
    for (std::size_t i = shift; i < n; ++i)
        k.chikou[i - shift] = bars[i].close;
    return k;
}

IchimokuState ichimokuState(const Bars& bars, const Ichimoku& k) {
    // The index is that of the last bar, not of the longer series, so the close meets the cloud
    // that was projected from 26 bars earlier.
    const std::size_t last = bars.size() - 1;
    const double c = bars[last].close, t = k.tenkan[last], kj = k.kijun[last];
    const double a = k.spanA[last], b = k.spanB[last];
    const double top = std::max(a, b), bottom = std::min(a, b);
    // The strong states need line order and cloud colour to agree and are tested before the plain
    // ones, which would otherwise catch them. A close of 110 over spans 105 and 100 is only ABOVE
    // CLOUD if tenkan is under kijun. Equal spans count on the bearish side.
    if (c > top && t > kj && a > b)
        return IchimokuState::StrongBull;
    if (c < bottom && t < kj && a <= b)
        return IchimokuState::StrongBear;
    if (c > top)
        return IchimokuState::AboveCloud;
    if (c < bottom)
        return IchimokuState::BelowCloud;
    return IchimokuState::InCloud;
}

const char* ichimokuWord(IchimokuState s) {
    switch (s) {
    case IchimokuState::StrongBull:
        return "STRONG BULL";
    case IchimokuState::StrongBear:
        return "STRONG BEAR";
    case IchimokuState::AboveCloud:
        return "ABOVE CLOUD";
    case IchimokuState::BelowCloud:
        return "BELOW CLOUD";
    case IchimokuState::InCloud:
        break;
    }
    return "IN CLOUD";
}

// ---- Choppiness ----

Series choppiness(const Bars& bars, int p) {
    const std::size_t n = bars.size();
    Series out(n, 50.0);
    if (p < 1)
        return out;
    Series tr(n, 0.0);
    for (std::size_t i = 1; i < n; ++i)
        tr[i] = trueRange(bars, i);
    const double logP = std::log10(double(p));
    for (std::size_t i = std::size_t(p); i < n; ++i) {
        double sum = 0;
        for (std::size_t j = i + 1 - std::size_t(p); j <= i; ++j)
            sum += tr[j];
        const Extremes e = extremes(bars, i + 1 - std::size_t(p), i);
        const double range = e.high - e.low, eps = pricePoints(1e-9, e.low, e.high);
        // A path as long as the range gives 0, and one p times as long gives 100; for p = 14, a
        // sum twice the range gives about 26.3. A flat window, or p = 1 with its zero logarithm,
        // would divide by zero and keeps 50.
        if (range > eps && sum > eps && logP > 1e-9)
            out[i] = 100.0 * std::log10(sum / range) / logP;
    }
    return out;
}

const char* choppinessRegime(double v) {
    // The limits themselves belong to the middle, as does the neutral 50.
    if (v < 38.2)
        return "STRONG TREND";
    if (v > 61.8)
        return "CHOPPY";
    return "TRANSITIONING";
}

// ---- Support and resistance ----

int srMinimumBars(int k) { return 4 * k + 14; }

double wilderAtrLast(const Bars& bars, int period) {
    const std::size_t n = bars.size();
    const std::size_t p = std::size_t(period);
    if (period < 1 || n <= p)
        return 0.0;
    double sum = 0;
    for (std::size_t i = 1; i <= p; ++i)
        sum += trueRange(bars, i);
    double atr = sum / period;
    // With period 14, an average of 2 followed by a true range of 16 becomes (2 * 13 + 16) / 14 =
    // 3.
    for (std::size_t i = p + 1; i < n; ++i)
        atr = (atr * (period - 1) + trueRange(bars, i)) / period;
    return atr;
}

std::vector<SrPivot> srPivots(const Bars& bars, int k) {
    std::vector<SrPivot> out;
    const int n = int(bars.size());
    // A pivot needs k bars on both sides, so the newest k bars cannot be one yet.
    for (int i = k; i < n - k; ++i) {
        bool high = true, low = true;
        // Strict on the left but not on the right, so a plateau yields one pivot, at its first
        // bar: with k = 1, highs 9, 10, 10, 9 mark only the first 10. One bar may pass both tests
        // and give two pivots.
        for (int j = 1; j <= k && (high || low); ++j) {
            if (high && !(bars[std::size_t(i - j)].high < bars[std::size_t(i)].high &&
                          bars[std::size_t(i + j)].high <= bars[std::size_t(i)].high))
                high = false;
            if (low && !(bars[std::size_t(i - j)].low > bars[std::size_t(i)].low &&
                         bars[std::size_t(i + j)].low >= bars[std::size_t(i)].low))
                low = false;
        }
        if (high)
            out.push_back({bars[std::size_t(i)].high, i, true});
        if (low)
            out.push_back({bars[std::size_t(i)].low, i, false});
    }
    return out;
}

std::vector<SrLevel> srLevels(std::vector<SrPivot> pivots, double band, double lastClose) {
    std::stable_sort(pivots.begin(), pivots.end(),
                     [](const SrPivot& a, const SrPivot& b) { return a.price < b.price; });
    std::vector<SrLevel> levels;
    for (std::size_t s = 0; s < pivots.size();) {
        std::size_t e = s + 1;
        // Distance is measured from the group's lowest pivot, not from the neighbour, so a chain
        // of close prices cannot grow past the band. With band 1, the prices 100, 100.6, 101 and
        // 101.4 split before 101.4.
        while (e < pivots.size() && pivots[e].price - pivots[s].price <= band)
            ++e;
        SrLevel level;
        // Takes the price of a real pivot instead of an average; of four pivots it is the second.
        level.price = pivots[(s + e - 1) / 2].price;
        level.touches = int(e - s);
        for (std::size_t j = s; j < e; ++j)
            level.lastTouch = std::max(level.lastTouch, pivots[j].bar);
        // A level exactly at the last close counts as resistance.
        level.support = level.price < lastClose;
        if (level.touches >= 2)
            levels.push_back(level);
        s = e;
    }
    // Ranking must come before the cut to ten, and the sort by price after it; otherwise the cut
    // would drop the lowest levels instead of the weakest.
    std::stable_sort(levels.begin(), levels.end(), [](const SrLevel& a, const SrLevel& b) {
        return a.touches != b.touches ? a.touches > b.touches : a.lastTouch > b.lastTouch;
    });
    if (levels.size() > 10)
        levels.resize(10);
    std::stable_sort(levels.begin(), levels.end(),
                     [](const SrLevel& a, const SrLevel& b) { return a.price > b.price; });
    return levels;
}

SrResult supportResistance(const Bars& bars, int k, double bandMultiplier, double bandFloor) {
    SrResult r;
    r.needed = srMinimumBars(k);
    if (int(bars.size()) < r.needed) {
        r.outcome = SrOutcome::NotEnoughBars;
        return r;
    }
    const double lastClose = bars.back().close;
    const double atr = wilderAtrLast(bars, 14);
    // A zero ATR would give a band of zero, grouping only pivots of identical price; the floor
    // prevents that.
    const double band = std::max(atr * bandMultiplier, bandFloor);
    std::vector<SrPivot> pivots = srPivots(bars, k);
    if (pivots.empty()) {
        r.outcome = SrOutcome::NoPivots;
        return r;
    }
    std::vector<SrLevel> levels = srLevels(std::move(pivots), band, lastClose);
    r.levels = std::move(levels);
    r.atr = atr;
    r.band = band;
    r.lastClose = lastClose;
    // Unlike the two early returns, a result without levels still carries the ATR, band and last
    // close.
    r.outcome = r.levels.empty() ? SrOutcome::NoMultiTouch : SrOutcome::Levels;
    return r;
}

// ---- Pivot points ----

PivotResult pivotPoints(const Bars& bars, PivotMethod method) {
    PivotResult r;
    const std::size_t n = bars.size();
    if (n < 2)
        return r;
    // The range comes from up to 20 bars before the last one, while the close is the last bar's
    // own. With 100 bars it covers 79 to 98; with fewer than 22, all but the last.
    const std::size_t first = n > 21 ? n - 21 : 0;
    const Extremes e = extremes(bars, first, n - 2);
    const double h = e.high, l = e.low, c = bars[n - 1].close, range = h - l;
    if (method == PivotMethod::Floor) {
        // High 110, low 100 and close 108 give P = 106, R1 = 112, S1 = 102, R2 = 116 and S2 = 96.
        const double p = (h + l + c) / 3.0;
        r.levels = {{"R3", p + 2.0 * range}, {"R2", p + range}, {"R1", 2.0 * p - l},    {"P", p},
                    {"S1", 2.0 * p - h},     {"S2", p - range}, {"S3", p - 2.0 * range}};
        r.pivot = p;
    } else {
        // These levels are centred on the close, not on an average: a range of 10 makes w = 11, so
        // H4 is 5.5 and H3 2.75 above it.
        const double w = 1.1 * range;
        r.levels = {{"H4", c + w / 2.0},  {"H3", c + w / 4.0}, {"H2", c + w / 6.0}, {"H1", c + w / 12.0}, {"C", c},
                    {"L1", c - w / 12.0}, {"L2", c - w / 6.0}, {"L3", c - w / 4.0}, {"L4", c - w / 2.0}};
        r.pivot = c;
    }
    r.priorHigh = h;
    r.priorLow = l;
    r.close = c;
    return r;
}

// ---- Fibonacci ----

Fibonacci fibonacci(const Bars& bars, int lookback) {
    Fibonacci f;
    const std::size_t n = bars.size();
    const std::size_t start = n > std::size_t(lookback) ? n - std::size_t(lookback) : 0;
    f.swingHighIndex = f.swingLowIndex = int(start);
    for (std::size_t i = start; i < n; ++i) {
        // Strict comparison keeps the earliest bar when an extreme is repeated, which can decide
        // the swing's direction below.
        if (bars[i].high > f.swingHigh) {
            f.swingHigh = bars[i].high;
            f.swingHighIndex = int(i);
        }
        if (bars[i].low < f.swingLow) {
            f.swingLow = bars[i].low;
            f.swingLowIndex = int(i);
        }
    }
    const double range = f.swingHigh - f.swingLow;
    // A low before the high is an upswing, retraced downward: from 100 up to 120, ratio 0.236 is
    // 115.28; for the opposite swing it is 104.72. Both extremes on one bar count as a downswing.
    f.uptrend = f.swingLowIndex < f.swingHighIndex;
    for (double r : kFibRatios)
        f.prices.push_back(f.uptrend ? f.swingHigh - r * range : f.swingLow + r * range);
    return f;
}

// ---- Volume flow ----

Divergence divergence(const Series& price, const Series& flow) {
    const std::size_t n = price.size();
    if (n < 60)
        return Divergence::None;
    // With 60 values these windows are 40 to 59 and 20 to 39. The flow is read at the same
    // indices, so it must be as long as the price series. If both patterns appear, the bearish one
    // is returned.
    const Extremes recentP = seriesExtremes(price, n - 20, n - 1), priorP = seriesExtremes(price, n - 40, n - 21);
    const Extremes recentF = seriesExtremes(flow, n - 20, n - 1), priorF = seriesExtremes(flow, n - 40, n - 21);
    if (recentP.high > priorP.high && recentF.high < priorF.high)
        return Divergence::Bearish;
    if (recentP.low < priorP.low && recentF.low > priorF.low)
        return Divergence::Bullish;
    return Divergence::InLine;
}

Cvd cumulativeVolumeDelta(const Bars& bars) {
    Cvd c;
    c.delta.assign(bars.size(), 0.0);
    c.cumulative.assign(bars.size(), 0.0);
    double run = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double d = bars[i].buy_volume - bars[i].sell_volume;
        // Tells bars without any split from bars whose buying and selling cancel out, since both
        // give a delta of 0.
        if (bars[i].buy_volume != 0.0 || bars[i].sell_volume != 0.0)
            c.hasSplit = true;
        c.delta[i] = d;
        run += d;
        c.cumulative[i] = run;
    }
    return c;
}

Series onBalanceVolume(const Bars& bars) {
    Series out(bars.size(), 0.0);
    for (std::size_t i = 1; i < bars.size(); ++i) {
        const double change = bars[i].close - bars[i - 1].close;
        // Closes 10, 11, 11, 9 with a volume of 5 each give 0, 5, 5, 0: an unchanged close carries
        // the total on.
        out[i] = change > 0 ? out[i - 1] + bars[i].volume : change < 0 ? out[i - 1] - bars[i].volume : out[i - 1];
    }
    return out;
}

// ---- Williams %R ----

Series williamsR(const Bars& bars, int p) {
    const std::size_t n = bars.size();
    Series out(n, 0.0);
    if (p < 1)
        return out;
    for (std::size_t i = std::size_t(p); i < n; ++i) {
        const Extremes e = extremes(bars, i + 1 - std::size_t(p), i);
        // The negated comparison also treats a NaN range as flat, and the division below is then
        // not reached.
        const bool flat = !(e.high - e.low > pricePoints(1e-9, e.low, e.high));
        // High 110, low 100 and close 108 give 2 * -100 / 10 = -20, which williamsZone still calls
        // MID-ZONE.
        out[i] = flat ? -50.0 : (e.high - bars[i].close) * -100.0 / (e.high - e.low);
    }
    return out;
}

const char* williamsZone(double x) {
    if (x > -20.0)
        return "OVERBOUGHT";
    if (x < -80.0)
        return "OVERSOLD";
    return "MID-ZONE";
}

// ---- Anchored VWAP ----

Avwap anchoredVwap(const Bars& bars, int anchor) {
    Avwap a;
    const int n = int(bars.size());
    for (Series* s : {&a.vwap, &a.upper1, &a.lower1, &a.upper2, &a.lower2})
        s->assign(bars.size(), 0.0);
    // The anchor counts back from the last bar: 30 with 100 bars starts at bar 69, and a longer
    // one starts at bar 0. Earlier slots stay zero.
    a.anchorBar = std::max(n - 1 - anchor, 0);
    double pw = 0, p2w = 0, w = 0;
    for (int i = a.anchorBar; i < n; ++i) {
        const QuorvaneBar& b = bars[std::size_t(i)];
        const double p = (b.high + b.low + b.close) / 3.0;
        // A weight of at least 1 keeps w above zero, so bars without volume count equally instead
        // of dividing by zero.
        const double weight = std::max(b.volume, 1.0);
        pw += p * weight;
        p2w += p * p * weight;
        w += weight;
        const double v = pw / w;
        // The volume-weighted spread so far: typical prices 10 and 12 of equal weight give 122 -
        // 121 = 1. The clamp keeps rounding from producing NaN.
        const double sigma = std::sqrt(std::max(p2w / w - v * v, 0.0));
        const std::size_t k = std::size_t(i);
        a.vwap[k] = v;
        a.upper1[k] = v + sigma;
        a.lower1[k] = v - sigma;
        a.upper2[k] = v + 2.0 * sigma;
        a.lower2[k] = v - 2.0 * sigma;
    }
    return a;
}

double avwapZ(const Bars& bars, const Avwap& a) {
    const std::size_t last = bars.size() - 1;
    // One sigma is recovered from the stored band. With sigma 2, a close 3 above the average gives
    // 1.5.
    const double sigma = a.upper1[last] - a.vwap[last];
    const double d = bars[last].close - a.vwap[last];
    return sigma > pricePoints(1e-9, a.vwap[last]) ? d / sigma : 0.0;
}

// ---- Swing structure ----

Structure swingStructure(const Bars& bars, int p, double proxPct, int windowBars) {
    Structure s;
    const int n = int(bars.size());
    for (int i = p; i < n - p; ++i) {
        bool high = true, low = true;
        for (int j = 1; j <= p; ++j) {
            const QuorvaneBar& b = bars[std::size_t(i)];
            const QuorvaneBar& left = bars[std::size_t(i - j)];
            const QuorvaneBar& right = bars[std::size_t(i + j)];
            // The same rule as in srPivots: the first bar of a plateau wins.
            high = high && b.high > left.high && b.high >= right.high;
            low = low && b.low < left.low && b.low <= right.low;
        }
        // The label is provisional until the next pass. Pivots are added in bar order, on which
        // both passes below rely.
        if (high)
            s.pivots.push_back({i, bars[std::size_t(i)].high, true, HH});
        if (low)
            s.pivots.push_back({i, bars[std::size_t(i)].low, false, LL});
    }
    // The first high and the first low have no swing before them. A price of 0 or below (crude
    // in a glut, a spread) is a swing like any other, not the lack of one.
    std::optional<double> lastHigh, lastLow;
    for (SwingPivot& pv : s.pivots) {
        // Highs are compared only with highs and lows with lows. An equal price is not higher, so
        // highs of 10, 12, 12 end as HH, HH, LH.
        std::optional<double>& last = pv.isHigh ? lastHigh : lastLow;
        if (last)
            pv.label = pv.isHigh ? (pv.price > *last ? HH : LH) : (pv.price > *last ? HL : LL);
        last = pv.price;
    }
    for (std::size_t b = 1; b < s.pivots.size(); ++b) {
        const SwingPivot& pb = s.pivots[b];
        for (std::size_t a = b; a-- > 0;) {
            const SwingPivot& pa = s.pivots[a];
            if (pa.isHigh != pb.isHigh)
                continue;
            // Earlier pivots lie even further back, so the search can stop here. Until then each
            // match is kept, and one pivot may belong to several pairs.
            if (pb.bar - pa.bar > windowBars)
                break;
            // Near by the price's size, so two crude lows below zero pair as a double bottom too.
            if (moveOfPrice(pa.price - pb.price, pa.price) * 100.0 <= proxPct)
                s.patterns.push_back({pa.bar, pb.bar, pa.price, pb.price, pb.isHigh});
        }
    }
    std::stable_sort(s.patterns.begin(), s.patterns.end(),
                     [](const DoublePattern& x, const DoublePattern& y) { return x.barB < y.barB; });
    return s;
}

Trend structureTrend(const std::vector<SwingPivot>& pivots) {
    int counts[4] = {0, 0, 0, 0};
    for (const SwingPivot& p : pivots)
        if (p.label >= 0 && p.label < 4)
            ++counts[p.label];
    // The first high and first low keep their provisional HH and LL and cancel out here. A trend
    // needs a lead of at least 3: 6 against 3 is up, 5 against 3 is ranging.
    const int up = counts[HH] + counts[HL], down = counts[LH] + counts[LL];
    if (up > down + 2)
        return Trend::Up;
    if (down > up + 2)
        return Trend::Down;
    return Trend::Ranging;
}

const char* swingLabelText(int label) {
    switch (label) {
    case HH:
        return "HH";
    case HL:
        return "HL";
    case LH:
        return "LH";
    case LL:
        return "LL";
    default:
        return "?";
    }
}

} // namespace quorvane::indicators
