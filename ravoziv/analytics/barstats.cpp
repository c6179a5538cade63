// The bar statistics of the local analytics windows; see barstats.h.
#include "analytics/barstats.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>

#include "studies/BarTime.h"

namespace quorvane::barstats {

// Integer division drops the sub-second part, so 1700000000999 becomes 1700000000; a value exactly
// at the threshold stays as it is.
std::int64_t barSeconds(std::int64_t stored) { return stored > studies::kMsThreshold ? stored / 1000 : stored; }

std::vector<TimedValue> closeSeries(const std::vector<QuorvaneBar>& bars) {
    std::vector<TimedValue> out;
    out.reserve(bars.size());
    for (const QuorvaneBar& bar : bars)
        out.push_back({barSeconds(bar.time), bar.close});
    return out;
}

// A step with an unusable price gives 0 instead of being left out, so the result is one shorter
// than the prices and index i means the same step in two aligned lists. coMoments pairs by index
// and needs that; bsLogReturns below drops such steps instead.
std::vector<double> logReturns(const std::vector<double>& prices, double floor) {
    std::vector<double> out;
    if (prices.size() < 2)
        return out;
    out.reserve(prices.size() - 1);
    for (std::size_t i = 0; i + 1 < prices.size(); ++i)
        out.push_back(prices[i] > floor && prices[i + 1] > floor ? std::log(prices[i + 1] / prices[i]) : 0.0);
    return out;
}

// Two passes, means first and then deviations, over the shorter length. The sums are left
// undivided: callers divide by n for a variance, or use them as they are where n cancels, as in a
// correlation.
CoMoments coMoments(const std::vector<double>& a, const std::vector<double>& b) {
    CoMoments m;
    m.n = std::min(a.size(), b.size());
    if (m.n == 0)
        return m;
    for (std::size_t i = 0; i < m.n; ++i) {
        m.meanA += a[i];
        m.meanB += b[i];
    }
    m.meanA /= double(m.n);
    m.meanB /= double(m.n);
    for (std::size_t i = 0; i < m.n; ++i) {
        m.sumAA += (a[i] - m.meanA) * (a[i] - m.meanA);
        m.sumBB += (b[i] - m.meanB) * (b[i] - m.meanB);
        m.sumAB += (a[i] - m.meanA) * (b[i] - m.meanB);
    }
    return m;
}

CoMoments returnCoMoments(const std::vector<double>& a, const std::vector<double>& b, std::size_t points,
                          double floor) {
    const std::size_t n = std::min({points, a.size(), b.size()});
    // Both lists are cut to n prices before the returns are taken, which leaves n - 1 returns;
    // with fewer than two prices the moments come back with n = 0, so a caller that divides by n
    // must check first.
    return coMoments(logReturns(std::vector<double>(a.begin(), a.begin() + long(n)), floor),
                     logReturns(std::vector<double>(b.begin(), b.begin() + long(n)), floor));
}

double coverage(const PairedSeries& series) {
    const double m = double(series.times.size());
    // The smaller count is used so that one list merely being longer costs nothing: 90 matched
    // with 10 and 40 unmatched gives 90 / 100 = 0.9.
    const double u = double(std::min(series.unmatchedA, series.unmatchedB));
    return m + u > 0 ? m / (m + u) : 0.0;
}

namespace {

double meanOf(const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

} // namespace

SpreadStats spreadStats(const std::vector<double>& a, const std::vector<double>& b) {
    SpreadStats out;
    const std::size_t n = std::min(a.size(), b.size());
    if (n == 0)
        return out;
    out.series.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.series.push_back(a[i] - b[i]);
    const std::vector<double>& s = out.series;
    // The last point is the current spread, so the lists must run oldest first.
    out.spread = s.back();
    out.mean = meanOf(s);
    double ss = 0.0;
    for (double v : s)
        ss += (v - out.mean) * (v - out.mean);
    out.sd = std::sqrt(ss / double(n));
    // Below this limit the deviation is rounding noise, and dividing by it would give a huge,
    // meaningless z.
    out.spreadMoves = out.sd > 1e-9;
    out.z = out.spreadMoves ? (out.spread - out.mean) / out.sd : 0.0;

    // Least squares of each step's change on the deviation from the mean before it. The slope num
    // / den is negative when the spread is pulled back, and theta is its opposite. The last point
    // has no next step, so it enters neither sum.
    double num = 0.0;
    double den = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        num += (s[i] - out.mean) * (s[i + 1] - s[i]);
        den += (s[i] - out.mean) * (s[i] - out.mean);
    }
    const double theta = den > 1e-9 ? -num / den : 0.0;
    // A spread that closes a tenth of its gap per step has theta 0.1 and a half-life of ln 2 /
    // 0.1, about 6.9 points. A theta at or below zero means no pull to the mean and leaves 0.
    out.halfLife = theta > 1e-9 ? std::log(2.0) / theta : 0.0;

    const CoMoments r = returnCoMoments(a, b, n);
    const double root = std::sqrt(r.sumAA * r.sumBB);
    out.legsMove = root > 1e-12;
    out.corr = out.legsMove ? r.sumAB / root : 0.0;
    return out;
}

BetaFit regressOnBenchmark(const std::vector<double>& benchmark, const std::vector<double>& symbol) {
    BetaFit out;
    const std::size_t points = std::min(benchmark.size(), symbol.size());
    if (points < 2)
        return out;
    // At least two points give at least one return, so the divisions by n below are defined.
    const CoMoments r = returnCoMoments(benchmark, symbol, points);
    const double n = double(r.n);
    const double mb = r.meanA;
    const double ms = r.meanB;
    const double varB = r.sumAA / n;
    const double varS = r.sumBB / n;
    const double cov = r.sumAB / n;
    out.benchmarkMoves = varB > 1e-12;
    out.beta = out.benchmarkMoves ? cov / varB : 0.0;
    // Rounding can lift the ratio slightly above 1 for a near-perfect fit, hence the cap.
    out.r2 = varB > 1e-12 && varS > 1e-12 ? std::min(cov * cov / (varB * varS), 1.0) : 0.0;
    // The daily intercept times 252 days, in percent: means of 0.001 and 0.0005 with a beta of 1.2
    // leave 0.0004 a day, or 10.08. With a beta of 0 this is the symbol's own annualised mean
    // return.
    out.alpha = (ms - out.beta * mb) * 252.0 * 100.0;
    const double sdB = std::sqrt(varB);
    out.volRatio = sdB > 1e-12 ? std::sqrt(varS) / sdB : 0.0;
    out.hedge = out.beta;
    return out;
}

std::vector<double> rsi(const std::vector<double>& x) {
    std::vector<double> out(x.size(), 50.0);
    double avgGain = 0.0;
    double avgLoss = 0.0;
    for (std::size_t j = 1; j < x.size(); ++j) {
        const double d = x[j] - x[j - 1];
        const double gain = std::max(d, 0.0);
        const double loss = d < 0 ? -d : 0.0;
        // The first 14 changes build a plain average, a fourteenth at a time; from the 15th on
        // each change is blended in with weight 1/14. The two branches must meet at kRsiPeriod,
        // where the first value is written.
        if (j <= std::size_t(kRsiPeriod)) {
            avgGain += gain / kRsiPeriod;
            avgLoss += loss / kRsiPeriod;
        } else {
            avgGain = (avgGain * (kRsiPeriod - 1) + gain) / kRsiPeriod;
            avgLoss = (avgLoss * (kRsiPeriod - 1) + loss) / kRsiPeriod;
        }
        // Average gain 1.0 against loss 0.5 gives 100 - 100 / 3, about 66.7. With an average loss
        // at or below 1e-9 the ratio is not formed and the value is a fixed 99.
        if (j >= std::size_t(kRsiPeriod))
            out[j] = avgLoss > 1e-9 ? 100.0 - 100.0 / (avgGain / avgLoss + 1.0) : 100.0 - 100.0 / 100.0;
    }
    return out;
}

RuleRun runRule(const std::vector<double>& ind, const std::vector<double>& close, int entryLevel, int exitLevel,
                const std::vector<std::int64_t>& dayOf) {
    RuleRun out;
    const std::size_t n = close.size();
    // Mismatched lengths or fewer than 20 bars return the empty run, with no Sharpe and no trades.
    if (ind.size() != n || n < 20 || (!dayOf.empty() && dayOf.size() != n))
        return out;
    const auto dayAt = [&dayOf](std::size_t t) { return dayOf.empty() ? std::int64_t(t) : dayOf[t]; };
    std::vector<double> returns;
    std::vector<double> dayEnds; // the equity at the last bar of each day, from bar 15 on
    double equity = 1.0;
    bool open = false;
    double entry = 0.0;
    // ind[14] is the first real RSI value, so bar 15 is the first whose previous and current
    // readings are both real. Starting earlier would see crosses from the placeholder 50.
    for (std::size_t t = 15; t < n; ++t) {
        // A position held into this bar earns the bar's close-to-close move.
        if (open && close[t - 1] > 0)
            equity *= close[t] / close[t - 1];
        const double p = ind[t - 1];
        const double c = ind[t];
        if (!open) {
            // The previous reading must be strictly below the level: 28 to 31 crosses 30, 30 to 31
            // does not. Entry is at this bar's close, after the equity update above, so the
            // position earns from the next bar on.
            if (p < entryLevel && entryLevel <= c) {
                open = true;
                entry = close[t];
            }
        } else if ((p < exitLevel && exitLevel <= c) || close[t] / entry - 1.0 <= -0.02 || t == n - 1) {
            // The stop is judged on closes, so a loss can exceed 2 %: bought at 100, a close of 97
            // books -3 %. Because this is the else branch, a bar that opens a position cannot
            // close it; an entry on the last bar records no trade and leaves the equity unchanged.
            returns.push_back((close[t] - entry) / entry);
            open = false;
        }
        if (t == 15 || dayAt(t) != dayAt(t - 1))
            dayEnds.push_back(equity);
        else
            dayEnds.back() = equity;
    }
    out.trades = int(returns.size());
    // Summed, not compounded: +10 % and -10 % give 0 here, while the equity ends at 0.99.
    out.totalPct = std::accumulate(returns.begin(), returns.end(), 0.0) * 100.0;
    std::vector<double> daily;
    // The first day's end is only the base, so 21 distinct days give 20 returns.
    for (std::size_t k = 1; k < dayEnds.size(); ++k)
        daily.push_back(dayEnds[k] / dayEnds[k - 1] - 1.0);
    out.days = int(daily.size());
    // The trade count and total return are already set and remain valid without a Sharpe.
    if (out.days < kMinSharpeDays)
        return out;
    const double m = meanOf(daily);
    double ss = 0.0;
    for (double r : daily)
        ss += (r - m) * (r - m);
    const double sd = std::sqrt(ss / double(daily.size() - 1));
    // A rule that never traded has a flat equity: no return and no risk, a Sharpe of 0.
    out.sharpe = sd > 1e-12 ? m / sd * kSqrt252 : 0.0;
    return out;
}

WalkForward walkForward(const std::vector<double>& closes, int windowCount, const std::vector<std::int64_t>& dayOf) {
    WalkForward out;
    if (windowCount < 1)
        return out;
    const std::size_t n = closes.size();
    // Day numbers that do not match the closes in length are ignored, and every bar then counts as
    // its own day.
    const bool days = dayOf.size() == n;
    // Rounded down: 1000 closes in 6 windows give 166 each, and the newest 4 go unused. With an
    // odd width the second half gets the extra bar.
    const std::size_t w = n / std::size_t(windowCount);
    const std::size_t isLen = w / 2;
    const auto slice = [](const auto& v, std::size_t from, std::size_t to) {
        return std::decay_t<decltype(v)>(v.begin() + long(from), v.begin() + long(to));
    };
    for (int i = 0; i < windowCount; ++i) {
        const std::size_t start = std::size_t(i) * w;
        // The same minimum as in runRule. The width is equal for all windows, so either none is
        // skipped or all are, and then the verdict is TooFewDays.
        if (isLen < 20 || w - isLen < 20)
            continue;
        const std::vector<double> isCloses = slice(closes, start, start + isLen);
        const std::vector<double> oosCloses = slice(closes, start + isLen, start + w);
        const std::vector<std::int64_t> isDays =
            days ? slice(dayOf, start, start + isLen) : std::vector<std::int64_t>();
        const std::vector<std::int64_t> oosDays =
            days ? slice(dayOf, start + isLen, start + w) : std::vector<std::int64_t>();
        // Each half gets its own RSI from its own closes, so nothing from the tuning half reaches
        // the test half; the price is a fresh warm-up at the start of each.
        const std::vector<double> isRsi = rsi(isCloses);
        const std::vector<double> oosRsi = rsi(oosCloses);
        // A half too short for a Sharpe tunes nothing: the levels stay 30 / 70.
        double best = -1e9;
        int entry = 30;
        int exit = 70;
        for (int e : kEntryLevels)
            for (int x : kExitLevels) {
                const std::optional<double> sharpe = runRule(isRsi, isCloses, e, x, isDays).sharpe;
                // Strictly greater, so a tie keeps the earlier pair in the level lists. A half
                // with enough days but no trade at any pair scores 0 throughout and ends at 20 /
                // 60, not 30 / 70.
                if (sharpe && *sharpe > best) {
                    best = *sharpe;
                    entry = e;
                    exit = x;
                }
            }
        // The search kept only the levels, so the tuned half is run once more for its return and
        // day count.
        const RuleRun in = runRule(isRsi, isCloses, entry, exit, isDays);
        const RuleRun outOf = runRule(oosRsi, oosCloses, entry, exit, oosDays);
        out.windows.push_back(
            {i, entry, exit, in.sharpe, outOf.sharpe, in.totalPct, outOf.totalPct, in.days, outOf.days});
    }
    for (const WalkWindow& r : out.windows)
        if (r.isSharpe && r.oosSharpe) {
            // Both halves must have a Sharpe, so that the two averages cover the same windows and
            // their ratio compares like with like.
            out.avgIsSharpe += *r.isSharpe;
            out.avgOosSharpe += *r.oosSharpe;
            ++out.counted;
        }
    if (out.counted > 0) {
        out.avgIsSharpe /= double(out.counted);
        out.avgOosSharpe /= double(out.counted);
    }
    out.efficiency = std::fabs(out.avgIsSharpe) > 1e-9 ? out.avgOosSharpe / out.avgIsSharpe : 0.0;
    // Tested first, since with nothing counted the zero averages would fall through to Overfit.
    // Robust also asks for a positive second-half average because two negative averages give a
    // positive ratio. Averages of 1.2 and 0.6 give 0.5 and just reach Robust.
    if (out.counted == 0)
        out.verdict = Verdict::TooFewDays;
    else if (out.avgOosSharpe > 0 && out.efficiency >= 0.5)
        out.verdict = Verdict::Robust;
    else if (out.efficiency >= 0.3)
        out.verdict = Verdict::Marginal;
    else
        out.verdict = Verdict::Overfit;
    return out;
}

const char* verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Robust:
        return "ROBUST";
    case Verdict::Marginal:
        return "MARGINAL";
    case Verdict::TooFewDays:
        return "TOO FEW TRADING DAYS";
    case Verdict::Overfit:
        break;
    }
    // Overfit lands here, as would a value outside the enum, so the result is never null.
    return "OVERFIT";
}

namespace {

// Shared by annualisedSigma and whyNoSigma, so that the reason given matches the test that failed.
constexpr std::size_t kSigmaLeastCloses = 10;
constexpr std::size_t kSigmaLeastReturns = 5;

// The log returns between closes that are both prices.
std::vector<double> bsLogReturns(const std::vector<double>& closes) {
    // Unusable steps are dropped, not zeroed, so they do not pull the volatility down; one zero
    // close inside the list removes two returns.
    std::vector<double> r;
    for (std::size_t i = 1; i < closes.size(); ++i)
        if (closes[i] > 0 && closes[i - 1] > 0)
            r.push_back(std::log(closes[i] / closes[i - 1]));
    return r;
}

} // namespace

NoSigma whyNoSigma(const std::vector<double>& closes) {
    return closes.size() < kSigmaLeastCloses || bsLogReturns(closes).size() < kSigmaLeastReturns ? NoSigma::TooFew
                                                                                                 : NoSigma::NoMove;
}

std::optional<double> annualisedSigma(const std::vector<double>& closes) {
    if (closes.size() < kSigmaLeastCloses)
        return std::nullopt;
    const std::vector<double> r = bsLogReturns(closes);
    if (r.size() < kSigmaLeastReturns)
        return std::nullopt;
    const double m = meanOf(r);
    double ss = 0.0;
    for (double v : r)
        ss += (v - m) * (v - m);
    // A sample deviation of 0.01 a day becomes about 0.159 a year.
    const double sigma = std::sqrt(ss / double(r.size() - 1)) * kSqrt252;
    // riskParity divides by each sigma, so a volatility of practically zero is withheld here; it
    // would otherwise take the whole basket.
    if (sigma < 1e-6)
        return std::nullopt;
    return sigma;
}

ParityAllocation riskParity(const std::vector<double>& sigmas, const std::vector<double>& unitValues, double total) {
    ParityAllocation out;
    const std::size_t n = sigmas.size();
    if (n == 0)
        return out;
    double sumInv = 0.0;
    // Every sigma must be above 0, as those from annualisedSigma are.
    for (double s : sigmas)
        sumInv += 1.0 / s;
    double var = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Sigmas of 0.10 and 0.20 have inverses 10 and 5, so a total of 30000 splits into 20000
        // and 10000. Each leg then carries the same weight times sigma.
        const double w = sumInv > 0 ? (1.0 / sigmas[i]) / sumInv : 0.0;
        const double alloc = total * w;
        // A missing unit value counts as unknown, like 0. Unit counts are left fractional.
        const double unitValue = i < unitValues.size() ? unitValues[i] : 0.0;
        out.weight.push_back(w);
        out.alloc.push_back(alloc);
        out.shares.push_back(unitValue > 0 ? alloc / unitValue : 0.0);
        var += w * w * sigmas[i] * sigmas[i];
    }
    out.avgLegSigma = meanOf(sigmas);
    out.basketSigma = std::sqrt(var);
    // In that example the average sigma is 0.15 and the basket's about 0.094, a ratio near 1.59.
    out.diversification = out.basketSigma > 1e-9 ? out.avgLegSigma / out.basketSigma : 0.0;
    return out;
}

} // namespace quorvane::barstats
