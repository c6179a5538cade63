// The Granger causality test of the lead-lag window: whether one return series' lags improve
// a least-squares prediction of another's beyond its own lags, as an F statistic.
#pragma once

#include <vector>

namespace quorvane::granger {

// Residual sum of squares of the least-squares fit of y on the rows (k columns each), through
// the normal equations solved by Gauss-Jordan with partial pivoting; 0 with no rows, no
// columns, or a pivot below 1e-14 (a singular system).
double olsRss(const std::vector<std::vector<double>>& rows, const std::vector<double>& y);

struct FTest {
    double f = 0.0;
    int dfNum = 0;
    int dfDen = 0;
};
// x's lags 1..p added to y's own lags 1..p and a constant; F = 0 below 2p + 5 values, with no
// residual degrees of freedom, or with a residual sum under 1e-12.
FTest grangerF(const std::vector<double>& y, const std::vector<double>& x, int p);

// The 5 % critical value for lag order p (1..10); 3.84 below 1 and 1.83 above 10.
double criticalValue(int p);

// Daily log returns of two aligned close series: a step where any of the four closes is at or
// below zero gives 0 on both.
struct Returns {
    std::vector<double> x, y;
};
Returns pairedLogReturns(const std::vector<double>& closesX, const std::vector<double>& closesY);

} // namespace quorvane::granger
