// The statistics of the local analytics windows on the engine's bars, apart from any window:
// log returns, pairing coverage, a pair's spread z-score with its mean-reversion half-life, a
// symbol's regression on a benchmark, the RSI rule and its walk-forward test, and the
// inverse-volatility split of a basket. Plain C++ over closes; the windows read the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quorvane_engine.h"
#include "market/PairedSeries.h"

namespace quorvane::barstats {

inline constexpr double kSqrt252 = 15.874507866387544;

// A bar time in seconds: stored times above 1e12 are milliseconds.
std::int64_t barSeconds(std::int64_t stored);
// (time in seconds, close) of each bar, in order.
std::vector<TimedValue> closeSeries(const std::vector<QuorvaneBar>& bars);

// ln(p[i+1] / p[i]) for each step, 0 for a step touching a price at or below the floor.
std::vector<double> logReturns(const std::vector<double>& prices, double floor = 0.0);

// The means of two return lists of one length and their sums of squared and crossed
// deviations from them.
struct CoMoments {
    std::size_t n = 0;
    double meanA = 0.0;
    double meanB = 0.0;
    double sumAA = 0.0;
    double sumBB = 0.0;
    double sumAB = 0.0;
};
CoMoments coMoments(const std::vector<double>& a, const std::vector<double>& b);
// The log returns of the first `points` prices of each list, floored as logReturns.
CoMoments returnCoMoments(const std::vector<double>& a, const std::vector<double>& b, std::size_t points,
                          double floor = 0.0);

// matched / (matched + the smaller unmatched count); 0 when both are 0.
double coverage(const PairedSeries& series);

// ---- pairs ----

struct SpreadStats {
    double spread = 0.0; // the last A - B
    double mean = 0.0;
    double sd = 0.0; // population
    double z = 0.0;
    double halfLife = 0.0; // aligned points; 0 when the spread does not revert
    double corr = 0.0;     // of the legs' log returns
    // A spread that never moves has no z (0 above only sorts it last), and legs whose returns
    // never move have no correlation (0 above): neither is a measured 0.
    bool spreadMoves = false;
    bool legsMove = false;
    std::vector<double> series;
};
// The spread of two aligned close lists of one length (at least 1).
SpreadStats spreadStats(const std::vector<double>& a, const std::vector<double>& b);

// ---- a symbol against a benchmark ----

struct BetaFit {
    double beta = 0.0;
    double alpha = 0.0; // annualised intercept, percent
    double r2 = 0.0;
    double volRatio = 0.0;
    double hedge = 0.0;
    // A benchmark whose returns never move explains nothing: beta, R², the volatility ratio and
    // the hedge are then no figures at all (0 above), where 0 would read "no hedge needed".
    bool benchmarkMoves = false;
};
// Ordinary least squares of the symbol's daily log returns on the benchmark's, from aligned
// closes of one length (at least 2).
BetaFit regressOnBenchmark(const std::vector<double>& benchmark, const std::vector<double>& symbol);

// ---- the RSI rule and its walk-forward test ----

inline constexpr int kRsiPeriod = 14;
inline constexpr int kEntryLevels[] = {20, 25, 30, 35, 40};
inline constexpr int kExitLevels[] = {60, 65, 70, 75, 80};

// Wilder RSI of one slice: the first 14 values stay 50.
std::vector<double> rsi(const std::vector<double>& closes);

// The least daily returns a Sharpe ratio is read from. A ratio over a handful of days is noise
// that the square root of 252 blows up; a half with fewer days says so instead of a number.
inline constexpr int kMinSharpeDays = 20;

struct RuleRun {
    // Annualised (x sqrt 252) over the daily returns of the rule's equity, from the close of
    // the first bar the rule can act on (the 16th) to the last: flat days count as 0, a day in
    // the market as the close-to-close return held. None with fewer than kMinSharpeDays days.
    // The mean over the standard deviation of the trade returns, which this replaced, gave two
    // trades of nearly equal return an annualised Sharpe in the hundreds.
    std::optional<double> sharpe;
    double totalPct = 0.0; // the trade returns summed, in percent
    int trades = 0;
    int days = 0; // daily returns of the equity
};
// Long on an upward cross of the entry level, out on an upward cross of the exit level, a
// 2 % loss or the last bar. `dayOf` holds each bar's trading day (a day number) when bars are
// finer than a day; empty, every bar is a day of its own.
RuleRun runRule(const std::vector<double>& indicator, const std::vector<double>& closes, int entryLevel, int exitLevel,
                const std::vector<std::int64_t>& dayOf = {});

struct WalkWindow {
    int index = 0;
    int entryLevel = 0;
    int exitLevel = 0;
    std::optional<double> isSharpe; // none: too few trading days in that half
    std::optional<double> oosSharpe;
    double isReturnPct = 0.0;
    double oosReturnPct = 0.0;
    int isDays = 0;
    int oosDays = 0;
};

enum class Verdict : int { Robust = 0, Marginal = 1, Overfit = 2, TooFewDays = 3 };

struct WalkForward {
    std::vector<WalkWindow> windows; // oldest first
    // The averages and the efficiency are over the windows whose halves both have a Sharpe.
    int counted = 0;
    double avgIsSharpe = 0.0;
    double avgOosSharpe = 0.0;
    double efficiency = 0.0;
    Verdict verdict = Verdict::Overfit; // TooFewDays when no window counted
};
// The closes split into `windowCount` equal windows (the newest remainder unused), each tuned
// on its first half and run on its second; `dayOf` as for runRule.
WalkForward walkForward(const std::vector<double>& closes, int windowCount,
                        const std::vector<std::int64_t>& dayOf = {});
const char* verdictText(Verdict verdict);

// ---- the inverse-volatility basket ----

// Sample standard deviation of the log returns times sqrt(252); nothing with fewer than 10
// closes, fewer than 5 usable returns or a volatility below 1e-6.
std::optional<double> annualisedSigma(const std::vector<double>& closes);

// Why annualisedSigma gives nothing for these closes: too few closes or usable returns for it,
// or returns that never move. Read only where it gave nothing.
enum class NoSigma { TooFew, NoMove };
NoSigma whyNoSigma(const std::vector<double>& closes);

struct ParityAllocation {
    std::vector<double> weight; // in the order of the sigmas
    std::vector<double> alloc;
    std::vector<double> shares; // units of each leg: shares, contracts or coins
    double basketSigma = 0.0; // legs taken as uncorrelated
    double avgLegSigma = 0.0;
    double diversification = 0.0;
};
// `unitValues`: the dollars one unit of each leg is worth (a share at its price, a contract at its
// price times its point value), never a bare price: ES at 5000 sized by its price bought four
// contracts for 20 000 dollars. A leg at 0 or less (its worth unknown) gets no unit count.
ParityAllocation riskParity(const std::vector<double>& sigmas, const std::vector<double>& unitValues, double total);

} // namespace quorvane::barstats
