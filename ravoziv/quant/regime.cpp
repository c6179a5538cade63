// Wilder's indicators and the regime labels; see regime.h.
#include "quant/regime.h"

#include <algorithm>
#include <cmath>

namespace quorvane::regime {

// Smooths each bar's range and directional movement, ranks its ATR against the recent past and
// labels the bar from ADX and rank. The passes in compute run forward because each smoothed value
// builds on the one before: true range from bar 1, ATR from 14, DX from 15, ADX from 28, labels
// from 88. classify judges one bar at a time and keeps no state.
Regime classify(double adx, double p) {
    if (adx > 25 && p >= 40 && p <= 95)
        return Regime::StrongTrend;
    if (adx > 15 && adx <= 25)
        return Regime::WeakTrend;
    if (adx <= 15 && p > 80)
        return Regime::VolatileRange;
    // A high ADX also lands here when the percentile is outside 40..95, such as ADX 30 at 97.
    return Regime::Range;
}

Classification compute(const std::vector<Bar>& b) {
    Classification c;
    const int n = int(b.size());
    c.regimes.assign(std::size_t(n), Regime::NotClassified);
    if (n < 29)
        return c;
    const auto at = [](std::vector<double>& v, int i) -> double& { return v[std::size_t(i)]; };
    std::vector<double> tr(std::size_t(n), 0.0), pdm(std::size_t(n), 0.0), mdm(std::size_t(n), 0.0),
        dx(std::size_t(n), 0.0);
    c.atr.assign(std::size_t(n), 0.0);
    c.plusDI.assign(std::size_t(n), 0.0);
    c.minusDI.assign(std::size_t(n), 0.0);
    c.adx.assign(std::size_t(n), 0.0);
    c.percentile.assign(std::size_t(n), 0.0);
    for (int i = 1; i < n; ++i) {
        const Bar& x = b[std::size_t(i)];
        const Bar& prev = b[std::size_t(i - 1)];
        at(tr, i) = std::max({x.high - x.low, std::abs(x.high - prev.close), std::abs(x.low - prev.close)});
        const double up = x.high - prev.high;
        const double down = prev.low - x.low;
        // Only the larger move counts: up 2 and down 3 give 0 and 3, equal moves give 0 for both.
        at(pdm, i) = up > 0 && up > down ? up : 0.0;
        at(mdm, i) = down > up && down > 0 ? down : 0.0;
    }
    double sum = 0, sp = 0, sm = 0;
    for (int i = 1; i <= 14; ++i) {
        sum += at(tr, i);
        sp += at(pdm, i);
        sm += at(mdm, i);
    }
    at(c.atr, 14) = sum / 14;
    for (int i = 15; i < n; ++i) {
        at(c.atr, i) = (13 * at(c.atr, i - 1) + at(tr, i)) / 14;
        // sp and sm remain running sums while the ATR is a mean, hence the division by 14 below.
        sp = sp - sp / 14 + at(pdm, i);
        sm = sm - sm / 14 + at(mdm, i);
        const double atr = at(c.atr, i);
        if (atr > 0) {
            const double pdi = 100 * (sp / 14) / atr;
            const double mdi = 100 * (sm / 14) / atr;
            at(c.plusDI, i) = pdi;
            at(c.minusDI, i) = mdi;
            at(dx, i) = pdi + mdi > 1e-9 ? 100 * std::abs(pdi - mdi) / (pdi + mdi) : 0.0;
        }
    }
    double first = 0;
    for (int i = 15; i <= 28; ++i)
        first += at(dx, i);
    at(c.adx, 28) = first / 14;
    for (int i = 29; i < n; ++i)
        at(c.adx, i) = (13 * at(c.adx, i - 1) + at(dx, i)) / 14;
    for (int i = kMinBars - 1; i < n; ++i) {
        int below = 0;
        // The bar counts itself, so the rank is never 0, and an unchanging ATR ranks 100.
        for (int j = i - 59; j <= i; ++j)
            below += at(c.atr, j) <= at(c.atr, i) ? 1 : 0;
        const double p = 100.0 * below / 60;
        at(c.percentile, i) = p;
        const Regime r = classify(at(c.adx, i), p);
        c.regimes[std::size_t(i)] = r;
        // classify never returns NotClassified, whose value 4 would index past the four counts.
        ++c.counts[std::size_t(r)];
    }
    c.classified = c.counts[0] + c.counts[1] + c.counts[2] + c.counts[3];
    return c;
}

} // namespace quorvane::regime
