// The R/S and DFA estimates; see hurst.h.
#include "quant/hurst.h"

#include <algorithm>
#include <cmath>

#include "quant/logstep.h"

namespace quorvane::hurst {

// Estimates the Hurst exponent of a return series in two ways from one pass over the block
// lengths. logReturns makes the input; for each lag that fits, estimate cuts the series into
// blocks, measures them with rescaledRange on the raw returns and detrendedSquares on their
// running sum, and adds one log-log point per method. slope then turns each set of points into an
// exponent, and intercept completes the line for a given slope.
std::vector<double> logReturns(const std::vector<double>& c) {
    std::vector<double> r;
    for (std::size_t i = 1; i < c.size(); ++i)
        r.push_back(quantmath::logStep(c[i - 1], c[i]));
    return r;
}

double slope(const Points& pts) {
    const double n = double(pts.size());
    if (pts.size() < 2)
        return 0.0;
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (const auto& [x, y] : pts) {
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    const double d = n * sxx - sx * sx;
    return std::abs(d) < 1e-12 ? 0.0 : (n * sxy - sx * sy) / d;
}

double intercept(const Points& pts, double b) {
    if (pts.empty())
        return 0.0;
    double sx = 0, sy = 0;
    for (const auto& [x, y] : pts) {
        sx += x;
        sy += y;
    }
    return sy / double(pts.size()) - b * sx / double(pts.size());
}

namespace {

// The range of the running sum of deviations from the block's own mean, over the block's standard
// deviation. The variance floor makes a constant block come out near 0, which estimate then leaves
// out of the average.
double rescaledRange(const double* r, int L) {
    double mu = 0;
    for (int k = 0; k < L; ++k)
        mu += r[k];
    mu /= L;
    double y = 0, hi = -1e30, lo = 1e30, ss = 0;
    for (int k = 0; k < L; ++k) {
        y += r[k] - mu;
        hi = std::max(hi, y);
        lo = std::min(lo, y);
        ss += (r[k] - mu) * (r[k] - mu);
    }
    return (hi - lo) / std::sqrt(std::max(ss / L, 1e-12));
}

// Fits a line to the block against positions 0 to L - 1 and sums the squared distances from it.
double detrendedSquares(const double* y, int L) {
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int x = 0; x < L; ++x) {
        sx += x;
        sy += y[x];
        sxy += x * y[x];
        sxx += double(x) * x;
    }
    const double d = L * sxx - sx * sx;
    const double b = std::abs(d) <= 1e-12 ? 0.0 : (L * sxy - sx * sy) / d;
    const double a = (sy - b * sx) / L;
    double total = 0;
    for (int x = 0; x < L; ++x)
        total += (y[x] - (a + b * x)) * (y[x] - (a + b * x));
    return total;
}

} // namespace

Estimate estimate(const std::vector<double>& r) {
    Estimate e;
    const int m = int(r.size());
    e.returns = m;
    double mean = 0;
    for (double v : r)
        mean += v;
    mean = m > 0 ? mean / m : 0.0;
    std::vector<double> profile(r.size());
    double acc = 0;
    // The profile is the running sum of deviations from the mean of the whole series, unlike
    // rescaledRange, which centres each block separately.
    for (std::size_t k = 0; k < r.size(); ++k)
        profile[k] = acc += r[k] - mean;
    for (int L : kLags) {
        // 100 returns admit lags up to 24, since 4 x 24 = 96 fits and 4 x 32 = 128 does not.
        if (m < 4 * L)
            continue;
        if (e.minLag == 0 || L < e.minLag)
            e.minLag = L;
        e.maxLag = std::max(e.maxLag, L);
        // Whole blocks only: 100 returns at lag 24 give 4 blocks, and the last 4 returns go unused
        // for that lag.
        const int B = m / L;
        double sum = 0;
        int counted = 0;
        for (int b = 0; b < B; ++b) {
            const double v = rescaledRange(r.data() + b * L, L);
            if (std::isfinite(v) && v > 1e-9) {
                sum += v;
                ++counted;
            }
        }
        if (counted > 0)
            e.rs.push_back({std::log(double(L)), std::log(sum / counted)});
        double total = 0;
        for (int b = 0; b < B; ++b)
            total += detrendedSquares(profile.data() + b * L, L);
        // Root mean square over all B blocks together, not an average of the blocks' own roots.
        const double F = std::sqrt(total / (double(L) * B));
        if (F > 1e-9)
            e.dfa.push_back({std::log(double(L)), std::log(F)});
    }
    e.hRs = slope(e.rs);
    e.hDfa = slope(e.dfa);
    // slope also gives 0 for too few points, so this flag is what tells a missing estimate from a
    // measured 0.
    e.valid = e.rs.size() >= 2 && e.dfa.size() >= 2;
    return e;
}

} // namespace quorvane::hurst
