// The CUSUM scan; see cusum.h.
#include "quant/cusum.h"

#include <algorithm>
#include <cmath>

#include "quant/logstep.h"

namespace quorvane::cusum {

namespace {

// Runs an upward and a downward sum over log returns and marks a bar when either exceeds h sigma.
// run() takes its first mean and sigma from referenceOf(), starts summing after that window and
// zeroes both sums at each mark; classify() then grades the last sums of a finished Run.
void referenceOf(const std::vector<double>& r, std::size_t from, std::size_t count, double& mu, double& sigma) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += r[i];
    mu = count > 0 ? sum / double(count) : 0.0;
    double ss = 0;
    for (std::size_t i = from; i < from + count; ++i)
        ss += (r[i] - mu) * (r[i] - mu);
    sigma = std::sqrt(std::max(ss / double(count < 2 ? 1 : count), 1e-12));
}

} // namespace

Run run(const std::vector<double>& closes, double k, double h, int window) {
    Run out;
    if (window < 1 || closes.size() < std::size_t(window) + 5)
        return out;
    const std::size_t n = closes.size();
    const std::size_t w = std::size_t(window);
    std::vector<double> r(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        r[i] = quantmath::logStep(closes[i], closes[i + 1]);
    double mu = 0, sigma = 0;
    referenceOf(r, 0, w, mu, sigma);
    out.plus.assign(n - 1, 0.0);
    out.minus.assign(n - 1, 0.0);
    double sp = 0, sm = 0;
    for (std::size_t i = w; i + 1 < n; ++i) {
        const double d = r[i] - mu;
        // With sigma 0.01, k 0.5 and d 0.02, sp gains 0.015 while sm loses 0.025, stopping at 0.
        sp = std::max(0.0, sp + d - k * sigma);
        sm = std::max(0.0, sm - d - k * sigma);
        // Stored before the reset, so the series keep the value that crossed the threshold.
        out.plus[i] = sp;
        out.minus[i] = sm;
        if (sp > h * sigma || sm > h * sigma) {
            out.points.push_back(int(i + 1));
            sp = sm = 0;
            if (i + 1 + w < n - 1)
                referenceOf(r, i + 1, w, mu, sigma);
        }
    }
    out.sigma = sigma;
    out.threshold = h * sigma;
    out.lastPlus = out.plus.back();
    out.lastMinus = out.minus.back();
    return out;
}

// At a threshold of 0.04, a larger sum of 0.03 is a shift (above 0.028), 0.02 is Drift (above
// 0.012) and 0.01 is Stable.
State classify(const Run& r) {
    const double m = std::max(r.lastPlus, r.lastMinus);
    if (m > 0.7 * r.threshold)
        return r.lastPlus >= r.lastMinus ? State::UpShift : State::DownShift;
    if (m > 0.3 * r.threshold)
        return State::Drift;
    return State::Stable;
}

} // namespace quorvane::cusum
