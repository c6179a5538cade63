// The Granger F-test; see granger.h.
#include "quant/granger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "quant/logstep.h"

namespace quorvane::granger {

// Tests whether lags of x improve a least-squares prediction of y. grangerF builds two nested
// designs over the same targets, olsRss reduces each to its residual sum, and the F ratio weighs
// the drop between the two against what the larger fit leaves over. pairedLogReturns turns closes
// into two equally long series, and criticalValue gives the bound an F can be held against.
// Nothing is shared between calls; olsRss takes its column count from the first row, so later rows
// must be at least that long.
double olsRss(const std::vector<std::vector<double>>& rows, const std::vector<double>& y) {
    if (rows.empty() || y.empty() || rows.front().empty())
        return 0.0;
    const std::size_t k = rows.front().size();
    const std::size_t n = std::min(rows.size(), y.size());
    // Augmented matrix: X'X in the first k columns and X'y in column k, so one elimination solves
    // the system without forming an inverse.
    std::vector<std::vector<double>> a(k, std::vector<double>(k + 1, 0.0));
    for (std::size_t o = 0; o < n; ++o) {
        const std::vector<double>& r = rows[o];
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j < k; ++j)
                a[i][j] += r[i] * r[j];
            a[i][k] += r[i] * y[o];
        }
    }
    for (std::size_t c = 0; c < k; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < k; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c]))
                pivot = r;
        // A 0 for a singular system reaches grangerF as a residual sum under its 1e-12 bound,
        // which leaves F at 0.
        if (std::abs(a[pivot][c]) < 1e-14)
            return 0.0;
        std::swap(a[c], a[pivot]);
        for (std::size_t r = 0; r < k; ++r) {
            if (r == c)
                continue;
            const double factor = a[r][c] / a[c][c];
            if (factor == 0.0)
                continue;
            // Starts at c because the earlier columns of the pivot row have already been
            // eliminated to zero.
            for (std::size_t j = c; j <= k; ++j)
                a[r][j] -= factor * a[c][j];
        }
    }
    std::vector<double> beta(k);
    for (std::size_t c = 0; c < k; ++c)
        beta[c] = a[c][k] / a[c][c];
    double rss = 0.0;
    for (std::size_t o = 0; o < n; ++o) {
        double fit = 0.0;
        for (std::size_t c = 0; c < k; ++c)
            fit += rows[o][c] * beta[c];
        rss += (y[o] - fit) * (y[o] - fit);
    }
    return rss;
}

FTest grangerF(const std::vector<double>& y, const std::vector<double>& x, int p) {
    const int m = int(std::min(y.size(), x.size()));
    FTest out;
    out.dfNum = p;
    if (p < 1 || m < 2 * p + 5) {
        out.dfDen = m - 2 * p - 1;
        return out;
    }
    std::vector<std::vector<double>> restricted, unrestricted;
    std::vector<double> targets;
    // Starts at p so that the longest lag, t - p, never falls below index 0.
    for (int t = p; t < m; ++t) {
        std::vector<double> row{1.0};
        for (int l = 1; l <= p; ++l)
            row.push_back(y[std::size_t(t - l)]);
        // Copied before x's lags are appended, which keeps the restricted columns a subset of the
        // unrestricted ones.
        restricted.push_back(row);
        for (int l = 1; l <= p; ++l)
            row.push_back(x[std::size_t(t - l)]);
        unrestricted.push_back(std::move(row));
        targets.push_back(y[std::size_t(t)]);
    }
    const double rssR = olsRss(restricted, targets);
    const double rssU = olsRss(unrestricted, targets);
    const int T = m - p;
    out.dfDen = T - 2 * p - 1;
    // The length check above does not cover this: p = 4 with 13 values passes it, yet T = 9 leaves
    // 9 - 8 - 1 = 0 degrees of freedom.
    if (out.dfDen < 1 || rssU < 1e-12)
        return out;
    out.f = ((rssR - rssU) / p) / (rssU / out.dfDen);
    return out;
}

double criticalValue(int p) {
    static const double table[] = {3.84, 3.00, 2.61, 2.37, 2.21, 2.10, 2.01, 1.94, 1.89, 1.84};
    if (p < 1)
        return 3.84;
    if (p > 10)
        return 1.83;
    return table[p - 1];
}

Returns pairedLogReturns(const std::vector<double>& cx, const std::vector<double>& cy) {
    Returns out;
    const std::size_t n = std::min(cx.size(), cy.size());
    if (n < 2)
        return out;
    out.x.assign(n - 1, 0.0);
    out.y.assign(n - 1, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        // A skipped step keeps its 0 in both series instead of being dropped, so index i stays the
        // same day in x and y.
        if (cx[i - 1] > 0 && cx[i] > 0 && cy[i - 1] > 0 && cy[i] > 0) {
            out.x[i - 1] = quantmath::logStep(cx[i - 1], cx[i]);
            out.y[i - 1] = quantmath::logStep(cy[i - 1], cy[i]);
        }
    }
    return out;
}

} // namespace quorvane::granger
