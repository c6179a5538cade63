// The two-leg statistics; see pairstats.h.
#include "quant/pairstats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quant/logstep.h"

namespace quorvane::pairstats {

// Computes the figures for a pair of price series: a rolling z of their ratio, a cointegration
// test and a hedge ratio that moves from day to day. pairSpread, engleGranger and kalmanHedge are
// independent entry points that keep nothing between calls, and each cuts its two inputs to the
// shorter length. They lean on moments, SlopeSums and determinantVanishes, so a regressor that
// does not move gives a slope of 0 instead of amplified rounding noise. classifyAdf turns the t
// value of engleGranger into a significance level.
Moments moments(const std::vector<double>& values) {
    Moments m;
    if (values.empty())
        return m;
    const double n = double(values.size());
    double sum = 0;
    for (double v : values)
        sum += v;
    m.mean = sum / n;
    double sq = 0;
    for (double v : values)
        sq += (v - m.mean) * (v - m.mean);
    m.sd = std::sqrt(sq / n);
    return m;
}

bool determinantVanishes(double n, double sx, double sxx) {
    return std::abs(n * sxx - sx * sx) <= kRelativeDeterminant * n * sxx;
}

// Because the bound is relative, a series near 100 counts as flat up to a standard deviation of
// about 1e-4: 1e-8 against 1e-12 x 10000.
bool isFlat(const std::vector<double>& values) {
    if (values.empty())
        return true;
    const Moments m = moments(values);
    double square = 0;
    for (double v : values)
        square += v * v;
    // The centred spread, which is exactly 0 for equal values, against the mean square.
    return m.sd * m.sd <= kRelativeDeterminant * (square / double(values.size()));
}

void SlopeSums::add(double x, double y) {
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
}

double SlopeSums::slope() const {
    if (n < 3 || determinantVanishes(n, sx, sxx))
        return 0.0;
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// Fills the ratio first, since the z and the half-life are both read from it; beta comes from the
// closes themselves.
PairSpread pairSpread(const std::vector<double>& longs, const std::vector<double>& shorts, int window) {
    PairSpread out;
    const std::size_t n = std::min(longs.size(), shorts.size());
    out.ratio.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out.ratio[i] = shorts[i] > 0 ? longs[i] / shorts[i] : 0.0;
    const std::vector<double>& r = out.ratio;

    out.z.assign(n, 0.0);
    const std::size_t w = std::size_t(std::max(window, 1));
    // Day i belongs to its own window, which runs from i + 1 - w to i.
    for (std::size_t i = w; i < n; ++i) {
        double sum = 0, sq = 0;
        for (std::size_t k = i + 1 - w; k <= i; ++k) {
            sum += r[k];
            sq += r[k] * r[k];
        }
        const double mu = sum / double(w);
        // Rounding can push the difference slightly below zero when the ratio barely moves, and
        // the root would then be NaN.
        const double sd = std::sqrt(std::max(sq / double(w) - mu * mu, 0.0));
        if (sd > 1e-9)
            out.z[i] = (r[i] - mu) / sd;
        // Overwritten on each pass, so the value left is that of the last day; it stays false when
        // there are no more than w days.
        out.latestZMeasured = sd > 1e-9;
    }
    out.latestZ = n ? out.z.back() : 0.0;

    SlopeSums returns;
    // Written as j + 1 < n because n - 1 would wrap around for an empty series. Steps with an
    // unusable close are left out, not counted as zero returns.
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (longs[j] > 0 && shorts[j] > 0 && longs[j + 1] > 0 && shorts[j + 1] > 0)
            returns.add(quantmath::logStep(shorts[j], shorts[j + 1]), quantmath::logStep(longs[j], longs[j + 1]));
    out.beta = returns.slope();

    SlopeSums ar;
    // Regresses each daily change of the ratio on the previous level; a negative slope means the
    // ratio tends back to its mean.
    for (std::size_t k = 1; k < n; ++k) {
        const double p = r[k - 1];
        const double d = r[k] - r[k - 1];
        // Days on which the ratio stays at 0 say nothing about reversion and would pull the fit
        // towards the origin.
        if (std::abs(p) < 1e-9 && std::abs(d) < 1e-9)
            continue;
        ar.add(p, d);
    }
    const double b = ar.slope();
    // A share 1 + b of a deviation survives each day, so b = -0.1 gives ln 2 / -ln 0.9, about 6.6
    // days. Outside this range the logarithm or the half-life has no use.
    if (b > -1 && b < 0)
        out.halfLife = -std::log(2.0) / std::log(1 + b);
    return out;
}

namespace {

double adfDet3(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

} // namespace

// Two stages: a regression of ln A on ln B gives the residuals, then their daily change is
// regressed on the lagged residual, the lagged change and a constant. An early return in the
// second stage keeps alpha, beta and the residuals of the first.
EngleGranger engleGranger(const std::vector<double>& closesA, const std::vector<double>& closesB) {
    EngleGranger out;
    const std::size_t n = std::min(closesA.size(), closesB.size());
    if (n == 0)
        return out;
    std::vector<double> y(n), x(n);
    for (std::size_t t = 0; t < n; ++t) {
        const bool priced = closesA[t] > 0 && closesB[t] > 0;
        y[t] = priced ? std::log(closesA[t]) : 0.0;
        x[t] = priced ? std::log(closesB[t]) : 0.0;
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t t = 0; t < n; ++t) {
        sx += x[t];
        sy += y[t];
        sxx += x[t] * x[t];
        sxy += x[t] * y[t];
    }
    const double dn = double(n);
    const double d = dn * sxx - sx * sx;
    out.beta = determinantVanishes(dn, sx, sxx) ? 0.0 : (dn * sxy - sx * sy) / d;
    out.alpha = (sy - out.beta * sx) / dn;
    out.residuals.resize(n);
    for (std::size_t t = 0; t < n; ++t)
        out.residuals[t] = y[t] - out.alpha - out.beta * x[t];

    const std::vector<double>& e = out.residuals;
    double suu = 0, suv = 0, svv = 0, su = 0, sv = 0, sud = 0, svd = 0, sd = 0, sdd = 0, count = 0;
    // Starts at 2 because the lagged change reaches back to e[t - 2].
    for (std::size_t t = 2; t < n; ++t) {
        const double dd = e[t] - e[t - 1];
        const double u = e[t - 1];
        const double v = e[t - 1] - e[t - 2];
        suu += u * u;
        suv += u * v;
        svv += v * v;
        su += u;
        sv += v;
        sud += u * dd;
        svd += v * dd;
        sd += dd;
        sdd += dd * dd;
        count += 1;
    }
    // The order lagged residual, lagged change, constant fixes the meaning of coef and inv: index
    // 0 belongs to gamma.
    const double m[3][3] = {{suu, suv, su}, {suv, svv, sv}, {su, sv, count}};
    const double det = adfDet3(m);
    // Written as a negated comparison so that a NaN determinant also ends here.
    if (!(std::abs(det) > 1e-18))
        return out;
    // The inverse from the adjugate: each cofactor over the determinant.
    double inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the indices cyclically gives each cofactor its sign without a separate
            // factor; storing it at [c][r] makes the transpose that the adjugate needs.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            inv[c][r] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    const double rhs[3] = {sud, svd, sd};
    double coef[3];
    for (int r = 0; r < 3; ++r)
        coef[r] = inv[r][0] * rhs[0] + inv[r][1] * rhs[1] + inv[r][2] * rhs[2];
    out.gamma = coef[0];
    // This short form of the residual sum holds because coef solves the normal equations, so the
    // residuals need not be formed again.
    const double ssr = sdd - (coef[0] * sud + coef[1] * svd + coef[2] * sd);
    // n - 2 rows less three coefficients leaves n - 5 degrees of freedom.
    const double s2 = std::max(ssr / (dn - 5), 1e-12);
    const double se = std::sqrt(s2 * inv[0][0]);
    out.tStat = se > 1e-12 ? out.gamma / se : 0.0;
    if (out.gamma < -1e-6)
        out.halfLife = std::log(2.0) / std::abs(out.gamma);
    return out;
}

// The bounds run from strictest to loosest, so the first match is the strongest level: -3.5 fails
// -3.9 and gives FivePercent. A value equal to a bound falls to the next weaker level, and NaN
// gives None.
Significance classifyAdf(double t) {
    if (t < -3.9)
        return Significance::OnePercent;
    if (t < -3.34)
        return Significance::FivePercent;
    if (t < -3.04)
        return Significance::TenPercent;
    return Significance::None;
}

KalmanHedge kalmanHedge(const std::vector<double>& closesA, const std::vector<double>& closesB, double r, double q) {
    KalmanHedge out;
    const std::size_t n = std::min(closesA.size(), closesB.size());
    out.beta.assign(n, 0.0);
    out.betaSd.assign(n, 0.0);
    out.innovation.assign(n, 0.0);
    double alpha = 0, beta = 1;
    double p11 = 1, p12 = 0, p21 = 0, p22 = 1;
    for (std::size_t t = 0; t < n; ++t) {
        // A close at or below zero is read at a millionth, as before; a coin quoted under a
        // millionth is read at its own price, not as one that never moved.
        const double y = std::log(closesA[t] > 0 ? closesA[t] : 1e-6);
        const double x = std::log(closesB[t] > 0 ? closesB[t] : 1e-6);
        // Prediction step: both states are independent random walks, so their values stay and only
        // the diagonal variances grow by q.
        p11 += q;
        p22 += q;
        // g1 and g2 are the covariance times the observation vector (1, x); s is the variance
        // expected of the innovation.
        const double g1 = p11 + p12 * x;
        const double g2 = p21 + p22 * x;
        const double s = g1 + x * g2 + r;
        // A skipped day keeps the grown variances and leaves 0 in its three outputs.
        if (s < 1e-15)
            continue;
        const double e = y - (alpha + beta * x);
        const double k1 = g1 / s;
        const double k2 = g2 / s;
        alpha += k1 * e;
        beta += k2 * e;
        // All four entries are worked out from the old covariance before any is replaced; updating
        // in place would mix old and new values.
        const double n11 = (1 - k1) * p11 - k1 * x * p21;
        const double n12 = (1 - k1) * p12 - k1 * x * p22;
        const double n21 = (1 - k2 * x) * p21 - k2 * p11;
        const double n22 = (1 - k2 * x) * p22 - k2 * p12;
        p11 = n11;
        p12 = n12;
        p21 = n21;
        p22 = n22;
        out.beta[t] = beta;
        out.betaSd[t] = std::sqrt(std::max(n22, 0.0));
        out.innovation[t] = e;
    }
    out.p22 = p22;
    out.alpha = alpha;
    out.lastBeta = n ? out.beta.back() : 0.0;
    out.lastSd = n ? out.betaSd.back() : 0.0;
    out.tStat = out.lastSd > 1e-9 ? out.lastBeta / out.lastSd : 0.0;
    // Covers the whole beta path, including the days that the burn-in removes from the spread's z.
    out.drift = moments(out.beta).sd;
    // 20 days or more drop the first 10; 19 days drop none, so that z still rests on a usable
    // number of innovations.
    out.burnIn = n >= 2 * kKalmanBurnIn ? kKalmanBurnIn : 0;
    const Moments innov = moments(std::vector<double>(out.innovation.begin() + long(out.burnIn), out.innovation.end()));
    out.spreadZ = innov.sd > 1e-12 && n ? (out.innovation.back() - innov.mean) / innov.sd : 0.0;
    return out;
}

} // namespace quorvane::pairstats
