// The five trail methods over one Wilder ATR, the newest level and the bar timing.
#include "trading/planning/TrailLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ATR(j) for j >= n, Wilder's smoothing seeded with the mean of TR(1..n); earlier entries 0.
std::vector<double> wilderAtr(const TrailLevels& t, int n) {
    const std::size_t count = t.closes.size();
    std::vector<double> atr(count, 0.0);
    // With n bars or fewer there are not n true ranges to average, and index n below would lie
    // outside the list.
    if (int(count) <= n)
        return atr;
    // Reads the close before bar j, so j starts at 1. A gap counts: a bar from 11 to 12 after a
    // close of 9 has a true range of 3, not 1.
    auto tr = [&t](std::size_t j) {
        const double pc = t.closes[j - 1];
        return std::max({t.highs[j] - t.lows[j], std::abs(t.highs[j] - pc), std::abs(t.lows[j] - pc)});
    };
    double sum = 0;
    for (int j = 1; j <= n; ++j)
        sum += tr(std::size_t(j));
    atr[std::size_t(n)] = sum / n;
    // With n at 14, a previous ATR of 2 and a true range of 3.4, this gives (26 + 3.4) / 14 = 2.1.
    for (std::size_t j = std::size_t(n) + 1; j < count; ++j)
        atr[j] = (atr[j - 1] * (n - 1) + tr(j)) / n;
    return atr;
}

} // namespace

// Lookback 14 needs 20 bars, lookback 30 needs 35. At least n + 5 comes back, which keeps the
// start index n + 2 in computeTrailLevels inside the list.
int trailMinimumBars(int n) { return std::max(n, 15) + 5; }

// 1 700 000 000 000 is taken as milliseconds and becomes 1 700 000 000; a value at or below the
// limit passes unchanged.
int64_t trailBarSeconds(int64_t time) { return time > 1'000'000'000'000LL ? time / 1000 : time; }

TrailLevels computeTrailLevels(const std::vector<QuorvaneBar>& bars, int method, double k, int n, bool longSide) {
    TrailLevels t;
    const std::size_t count = bars.size();
    t.closes.reserve(count);
    t.highs.reserve(count);
    t.lows.reserve(count);
    for (const QuorvaneBar& b : bars) {
        t.closes.push_back(b.close);
        t.highs.push_back(b.high);
        t.lows.push_back(b.low);
    }
    t.trail.assign(count, kNaN);
    t.level = kNaN;
    if (count == 0)
        return t;
    t.lastClose = t.closes.back();
    t.lastBarMs = trailBarSeconds(bars.back().time) * 1000;
    // The mean of the last five gaps, hence six bars: one-minute bars span 300 000 ms and give 60
    // 000. Times that do not rise leave the interval at 0.
    if (count > 5) {
        const int64_t span = (trailBarSeconds(bars.back().time) - trailBarSeconds(bars[count - 6].time)) * 1000;
        t.barIntervalMs = span >= 1 ? span / 5 : 0;
    }
    if (n < 1 || int(count) < trailMinimumBars(n))
        return t;

    const std::vector<double> atr = wilderAtr(t, n);
    // At this first bar the ATR is already seeded and the n-bar windows begin at index 3; the
    // trail before it stays NaN.
    const std::size_t s = std::size_t(n) + 2;
    double ratchet = kNaN;
    double acceleration = 0.02;
    double extreme = longSide ? t.highs[s] : t.lows[s];
    double sar = longSide ? t.lows[s] : t.highs[s];
    double peak = longSide ? t.closes[s] : t.closes[s];
    const double r = k / 100.0;
    for (std::size_t i = s; i < count; ++i) {
        const std::size_t from = i + 1 - std::size_t(n);
        switch (TrailMethod(method)) {
        case TrailMethod::AtrK: {
            const double candidate = longSide ? t.closes[i] - k * atr[i] : t.closes[i] + k * atr[i];
            // The first bar must take the candidate as it is, since a NaN ratchet would survive
            // every max or min. After that a long's 94 stays 94 when the next candidate is 93.
            ratchet = i == s ? candidate : (longSide ? std::max(ratchet, candidate) : std::min(ratchet, candidate));
            t.trail[i] = ratchet;
            break;
        }
        case TrailMethod::Chandelier:
            t.trail[i] =
                longSide ? *std::max_element(t.highs.begin() + long(from), t.highs.begin() + long(i) + 1) - k * atr[i]
                         : *std::min_element(t.lows.begin() + long(from), t.lows.begin() + long(i) + 1) + k * atr[i];
            break;
        case TrailMethod::ParabolicSar:
            // Steps by the extreme known before this bar: from 90 towards 100 at 0.02 gives 90.2.
            // A new extreme counts from the next bar on.
            sar += acceleration * (extreme - sar);
            t.trail[i] = sar;
            if (longSide ? t.highs[i] > extreme : t.lows[i] < extreme) {
                extreme = longSide ? t.highs[i] : t.lows[i];
                acceleration = std::min(acceleration + 0.02, 0.2);
            }
            break;
        case TrailMethod::SwingLow:
            t.trail[i] = longSide ? *std::min_element(t.lows.begin() + long(from), t.lows.begin() + long(i) + 1)
                                  : *std::max_element(t.highs.begin() + long(from), t.highs.begin() + long(i) + 1);
            break;
        case TrailMethod::PercentRetrace:
            // The retrace is a share of the price's size, taken toward the protective side: below
            // zero (crude, a spread) peak × (1 − r) stood above the peak, a long's stop through
            // the market.
            peak = longSide ? std::max(peak, t.highs[i]) : std::min(peak, t.lows[i]);
            t.trail[i] = longSide ? peak - std::abs(peak) * r : peak + std::abs(peak) * r;
            break;
        }
    }
    // A method number outside the five matches no case, leaves the whole trail NaN and so ends
    // with no valid level.
    for (std::size_t i = count; i-- > 0;)
        if (std::isfinite(t.trail[i])) {
            t.level = t.trail[i];
            t.levelValid = true;
            break;
        }
    if (t.levelValid) {
        // Signed: negative once the close has passed the level on the losing side.
        t.distance = longSide ? t.lastClose - t.level : t.level - t.lastClose;
        t.distancePercent = std::abs(t.lastClose) > 0.000001 ? t.distance / std::abs(t.lastClose) * 100
                                                             : 0; // a stop's room, below zero too
    }
    return t;
}

} // namespace quorvane
