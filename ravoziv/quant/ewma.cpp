// The EWMA volatility forecast; see ewma.h.
#include "quant/ewma.h"

#include <algorithm>
#include <cmath>

#include "quant/logstep.h"

namespace quorvane::ewma {

// Turns closes into log returns, takes a starting variance from the first 20 and rolls it through
// every return, with lambda as the weight of the past. The last volatility is then scaled for each
// step ahead, while percentile() ranks a sorted copy and leaves the caller's order alone.
Forecast compute(const std::vector<double>& closes, double lambda, int horizon) {
    Forecast out;
    const std::size_t n = closes.size();
    if (n < 30)
        return out;
    std::vector<double> r(n - 1, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i)
        r[i] = quantmath::logStep(closes[i], closes[i + 1]);
    const std::size_t w = std::min<std::size_t>(r.size(), 20);
    double mean = 0;
    for (std::size_t i = 0; i < w; ++i)
        mean += r[i];
    mean /= double(w);
    double v = 0;
    for (std::size_t i = 0; i < w; ++i)
        v += (r[i] - mean) * (r[i] - mean);
    v /= double(w);
    out.history.reserve(r.size());
    for (double x : r) {
        v = lambda * v + (1 - lambda) * x * x;
        out.history.push_back(std::sqrt(v));
    }
    const double sigma = out.history.back();
    // A last σ of 0.01 gives 0.01 at k = 1 and 0.02 at k = 4.
    for (int k = 1; k <= horizon; ++k)
        out.forecast.push_back(sigma * std::sqrt(double(k)));
    return out;
}

double percentile(const std::vector<double>& values, double q) {
    if (values.empty())
        return 0.0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t m = sorted.size();
    // Nothing is interpolated: 249 values at q = 0.95 give 248 × 0.95 = 235.6, hence element 235.
    return sorted[std::min(m - 1, std::size_t(double(m - 1) * q))];
}

} // namespace quorvane::ewma
