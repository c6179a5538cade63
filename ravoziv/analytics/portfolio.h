// The arithmetic of the portfolio risk views, apart from any window: textbook option payoffs at
// expiry, the book's P&L under a uniform move of every underlying, greeks netted per
// underlying in share or contract equivalents, a leg's beta to the reference symbol and the
// concentration of a book. Plain C++; the windows hand in numbers and paint what comes back.
#pragma once

#include "market/OptionPayoff.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {
struct PairedSeries;
}

namespace quorvane::portfolio {

// ---- option payoff at expiry ----

enum LegKind : int { LongCall = 0, ShortCall = 1, LongPut = 2, ShortPut = 3, LongStock = 4 };

// One leg: strike (the entry price of a stock leg), premium per share, contracts of 100 shares.
struct PayoffLeg {
    int kind = LongCall;
    double strike = 0.0;
    double premium = 0.0;
    int qty = 1;
};

inline constexpr int kPresetCount = 7;
inline constexpr int kPayoffGridSteps = 200; // 201 prices from 0.6 S to 1.4 S
inline constexpr double kSharesPerContract = 100.0;

// Where a spot's strikes lie: at-the-money and the step between strikes, both whole multiples
// of 1 / scale, and the decimals a strike and a premium or breakeven need to be read. From a
// spot of 10 up (where 5 % of it rounds to a dollar or more) strikes are whole dollars 5 % of
// spot apart, at least 1; below, the step is 5 % of spot to one significant figure and the
// strikes lie on a tenth of its decade. Whole dollars there put the wings of a spot of 0.01 at
// -2 and -1: every strike now stays above zero, the far wings about 10 % away.
struct StrikeGrid {
    double atm = 0.0;
    double step = 1.0;
    double scale = 1.0; // strikes are k / scale for whole k
    int strikeDecimals = 2;
    int fineDecimals = 2; // premiums and breakevens, a few thousandths of spot
    // atm + steps x step, as exactly as the grid allows.
    double strike(int steps) const;
};
StrikeGrid strikeGrid(double spot);

// The preset's legs at the underlying price; no legs for a preset outside 0 .. 6. A covered
// call holds its 100 shares bought at the price.
std::vector<PayoffLeg> presetLegs(int preset, double spot);
// Dollars at expiry for an underlying price.
double payoffAt(const std::vector<PayoffLeg>& legs, double price);
// Dollars per dollar of the underlying above the highest strike.
double payoffSlopeAbove(const std::vector<PayoffLeg>& legs);

// The extremes (in dollars) and breakevens over every price from 0 up, exact for the
// piecewise-linear payoff: a side that grows without bound is flagged rather than read at a
// grid edge.
using PayoffSummary = payoff::Summary;
PayoffSummary summarisePayoff(const std::vector<PayoffLeg>& legs);

// The diagram's price grid of the spot: lo = 0.6 S, hi = 1.4 S.
double payoffGridPrice(double spot, int i);

// Zero crossings of sampled values, interpolated between neighbours: a pair counts when it
// leaves a negative value for one at or above zero, or a positive one for one at or below.
std::vector<double> sampledCrossings(const std::vector<double>& prices, const std::vector<double>& values);

// ---- the greeks slide: P&L under a uniform move of every underlying ----

struct SlideLeg {
    double delta = 0.0;      // position delta (per-unit delta times quantity)
    double gamma = 0.0;      // position gamma
    double underlying = 0.0; // the underlying's price
    double multiplier = 1.0; // dollars per point per unit
};

inline constexpr int kSlidePoints = 41;
// Point i of the grid: -10 % .. +10 % in steps of 0.5 %, point 20 exactly 0.
double slideShock(int i);
double slidePnl(const std::vector<SlideLeg>& legs, double shock);
double slideDollarDelta(const std::vector<SlideLeg>& legs, double shock);
double slideDollarGamma(const std::vector<SlideLeg>& legs);
// The underlying of the leg with the largest |delta x multiplier| among those with a positive
// underlying (the earlier leg on a tie); 0 when none has one.
double slideReference(const std::vector<SlideLeg>& legs);

// The book's P&L is A s + B s^2, zero at s = 0 by construction. The breakevens a trader acts
// on are its other roots: the nearest below and above 0 within the range.
struct SlideBreakevens {
    bool hasBelow = false;
    bool hasAbove = false;
    double below = 0.0; // shocks as fractions
    double above = 0.0;
};
SlideBreakevens slideBreakevens(const std::vector<SlideLeg>& legs, double range = 0.1);

// ---- greeks netted per underlying ----

struct AggLeg {
    std::string underlying;
    double delta = 0.0; // position delta, not times the multiplier
    double gamma = 0.0;
    double thetaPerDay = 0.0;
    double multiplier = 1.0;           // the leg's point value per unit
    double price = 0.0;                // the underlying's price
    double underlyingMultiplier = 1.0; // the point value of one unit of the underlying itself
};

// Delta and gamma in units of the underlying (shares of a stock, contracts of a future),
// theta and the dollar delta in dollars.
struct AggRow {
    std::string underlying;
    int legs = 0;
    double delta = 0.0;
    double gamma = 0.0;
    double thetaDollars = 0.0;
    double dollarDelta = 0.0;
};

// One row per underlying, largest |dollar delta| first; equal ones keep their first-seen order.
std::vector<AggRow> aggregateByUnderlying(const std::vector<AggLeg>& legs);

// ---- beta-weighted delta ----

inline constexpr std::size_t kBetaTail = 90;

struct BetaEstimate {
    double beta = 1.0;
    bool estimated = false; // false: too little common history or a flat reference; beta is 1
};
// Beta of the second series' daily log returns to the first's over the aligned points: at
// least 6 points; a close at or below 1e-6 gives its returns 0.
BetaEstimate betaToReference(const std::vector<double>& reference, const std::vector<double>& leg);
BetaEstimate betaToReference(const PairedSeries& aligned);

// Reference shares that neutralise a beta-weighted dollar delta, rounded half away from zero;
// positive means sell. 0 without a usable reference price.
std::int64_t neutralisingShares(double netBetaDollars, double referenceLast);

// ---- concentration of a book ----

// A book whose total notional is at most this has no weights to speak of: the measures are 0
// and the windows show none.
inline constexpr double kLeastWeighedNotional = 1e-6;

struct ConcentrationFigures {
    double total = 0.0;
    bool weighed = false; // the total is above kLeastWeighedNotional
    double hhi = 0.0;     // sum of squared weights, 0 .. 1
    // Of the weights; 0 for a book too small to weigh, whose "weights" (each notional over the
    // 1e-6 floor) would not sum to 1 and would give a Gini below 0 (-0.30 for two names of
    // 4e-7), which no set of weights has.
    double gini = 0.0;
    double topShare = 0.0;  // percent
    double top5Share = 0.0; // percent
    double effectiveN = 0.0;
};
// Notionals in any order (non-negative).
ConcentrationFigures concentrationOf(std::vector<double> notionals);

} // namespace quorvane::portfolio
