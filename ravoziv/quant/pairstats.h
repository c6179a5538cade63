// The statistics of the two-leg windows (pair spread, Engle-Granger cointegration, Kalman hedge
// ratio), as plain functions over the aligned closes, so the windows paint them and the tests
// hold them to figures worked apart from this code.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace quorvane::pairstats {

// Population mean and standard deviation (divisor n); both 0 for an empty series.
struct Moments {
    double mean = 0.0;
    double sd = 0.0;
};
Moments moments(const std::vector<double>& values);

// How far a determinant n·Σx² − (Σx)² must stand above zero, relative to n·Σx², before a slope
// is read from it. An absolute bound let the rounding noise of a regressor that never moves
// (a constant leg: n·Σx² and (Σx)² agree to the last bits) through as a slope of noise over
// noise; relative to the data's own scale that noise is some 1e-16 and a real series is far
// above it.
inline constexpr double kRelativeDeterminant = 1e-12;
// True when n·Σx² − (Σx)² is no more than kRelativeDeterminant of n·Σx² (0 when both are 0).
bool determinantVanishes(double n, double sx, double sxx);
// A series that does not move over its days: its spread about the mean vanishes against its
// size in the same relative sense. A window given such a leg says so instead of a fit.
bool isFlat(const std::vector<double>& values);

// Least-squares slope with intercept of ys on xs from the running sums; 0 when fewer than
// three points or the determinant vanishes against the xs' scale.
struct SlopeSums {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    void add(double x, double y);
    double slope() const;
};

struct PairSpread {
    std::vector<double> ratio; // long / short, 0 where the short close is at or below zero
    std::vector<double> z;     // rolling z of the ratio; the first `window` entries are 0
    double latestZ = 0.0;
    // Whether the ratio moved over the last window: a ratio that held still has no latest z (the
    // 0 above), where "0.00" would read as a spread measured at its mean.
    bool latestZMeasured = false;
    double beta = 0.0;      // slope of the long leg's daily log return on the short leg's
    double halfLife = -1.0; // days; -1 when the ratio's AR slope is not in (-1, 0)
};
// Needs at least window + 2 days to mean anything; the caller decides that.
PairSpread pairSpread(const std::vector<double>& longs, const std::vector<double>& shorts, int window);

struct EngleGranger {
    double alpha = 0.0;
    double beta = 0.0;
    double tStat = 0.0; // ADF t of the residuals with one lagged difference and a constant
    double gamma = 0.0; // the ADF coefficient on the lagged residual (0 when singular)
    double halfLife = std::numeric_limits<double>::infinity(); // days; infinite unless gamma < -1e-6
    std::vector<double> residuals;
};
// Closes at or below zero take ln = 0 on both legs; the windows leave such days out first.
EngleGranger engleGranger(const std::vector<double>& closesA, const std::vector<double>& closesB);

// The Engle-Granger critical values (two variables, constant): 1 %, 5 %, 10 %.
enum class Significance { OnePercent, FivePercent, TenPercent, None };
Significance classifyAdf(double tStat);

// The filter's first days, left out of the filtered spread's chart and of its z: the first
// innovation is the distance of log A from the prior (alpha 0, beta 1), not from a fitted
// spread, and is typically tens of times the later ones, so with it the chart is a flat line
// under one spike and z is measured against a spread the filter never had. Ten days take it
// and the few that follow, while beta is still learnt from the first moves.
inline constexpr std::size_t kKalmanBurnIn = 10;

struct KalmanHedge {
    std::vector<double> beta, betaSd, innovation; // one per day; a skipped update leaves 0
    double alpha = 0.0;
    double lastBeta = 0.0, lastSd = 0.0, tStat = 0.0;
    double drift = 0.0;     // population sd of the beta path
    std::size_t burnIn = 0; // the leading innovations left out of the spread (kKalmanBurnIn, fewer days: none)
    double spreadZ = 0.0;   // z of the last innovation against those after the burn-in
    double p22 = 0.0;       // the final beta variance, for the checks
};
// State (alpha, beta) of log A = alpha + beta log B as random walks of variance q each,
// observation noise r; starts at (0, 1) with unit covariance. The spread's z leaves out the
// burn-in when at least twice its days were filtered.
KalmanHedge kalmanHedge(const std::vector<double>& closesA, const std::vector<double>& closesB, double r, double q);

} // namespace quorvane::pairstats
