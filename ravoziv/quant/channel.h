// The least-squares line of closes against the bar index, for the regression channel window:
// intercept and slope, the residual standard deviation that sets the channel, R squared, the
// slope in basis points per bar and the last close's distance from the line in sigmas.
#pragma once

#include <vector>

namespace quorvane::channel {

struct Fit {
    double a = 0.0;     // fitted close at index 0 (the oldest)
    double b = 0.0;     // per bar
    double sigma = 0.0; // sqrt(SSres / n)
    double r2 = 0.0;    // 0 for constant closes
    double bps = 0.0;   // b / mean close x 10 000; 0 when the mean is not above zero
    double z = 0.0;     // (last close - fitted last) / sigma, floored at 1e-9 of min(1, |mean|)
};
Fit fit(const std::vector<double>& closes);

} // namespace quorvane::channel
