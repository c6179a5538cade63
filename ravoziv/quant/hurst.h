// The Hurst exponent of log returns two ways: the rescaled range (R/S) and detrended fluctuation
// analysis, each the least-squares slope of its log-log points over the lags 8 to 96 that fit
// four times into the returns.
#pragma once

#include <utility>
#include <vector>

namespace quorvane::hurst {

using Points = std::vector<std::pair<double, double>>; // (ln lag, ln value)

inline constexpr int kLags[] = {8, 12, 16, 24, 32, 48, 64, 96};
inline constexpr int kMinBars = 60;

struct Estimate {
    Points rs;
    Points dfa;
    double hRs = 0.0;
    double hDfa = 0.0;
    bool valid = false; // both slopes rest on at least two points
    int returns = 0;
    int minLag = 0; // 0 while no lag takes part
    int maxLag = 0;
};

// Returns of closes at or below zero count as 0 (on both sides of such a close).
std::vector<double> logReturns(const std::vector<double>& closes);
Estimate estimate(const std::vector<double>& returns);
// Least-squares slope; 0 for fewer than two points or a degenerate spread.
double slope(const Points& points);
double intercept(const Points& points, double slope);

} // namespace quorvane::hurst
