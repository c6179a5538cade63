// The EWMA volatility of the volatility forecast window: per-bar volatility from an
// exponentially weighted average of squared log returns, seeded by the first twenty returns'
// variance, projected over a horizon by the square root of time.
#pragma once

#include <vector>

namespace quorvane::ewma {

struct Forecast {
    std::vector<double> history;  // after each return, oldest first (a fraction per bar)
    std::vector<double> forecast; // 1 .. h bars ahead
};
// Fewer than 30 closes give nothing; a step with a close not above zero is a zero return.
Forecast compute(const std::vector<double>& closes, double lambda, int horizon);
// The element at min(m - 1, trunc((m - 1) q)) of the sorted values; 0 when empty.
double percentile(const std::vector<double>& values, double q);

} // namespace quorvane::ewma
