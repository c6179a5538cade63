// The portfolio risk arithmetic; see portfolio.h.
#include "analytics/portfolio.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "analytics/barstats.h"
#include "market/PairedSeries.h"

namespace quorvane::portfolio {

// ---- option payoff ----

double StrikeGrid::strike(int steps) const {
    // From whole grid units, so 0.01 - 2 x 0.0005 is 0.009 and not 0.009000000000000001.
    return (std::round(atm * scale) + double(steps) * std::round(step * scale)) / scale;
}

// The step is about 5 % of the spot. From a rounded step of 1 up, strikes are whole numbers: a
// spot of 430 gives 21.5, so step 22 around 430. Smaller spots go to the decimal branch, which
// also sets the scale that strike() counts in. A spot of 0 takes the first branch, which keeps it
// away from the logarithm and gives a step of 1.
StrikeGrid strikeGrid(double spot) {
    StrikeGrid g;
    const double raw = 0.05 * spot;
    if (std::round(raw) >= 1.0 || !(raw > 0.0)) {
        g.atm = std::round(spot); // halves away from zero
        g.step = std::max(std::round(raw), 1.0);
        return g;
    }
    // raw = m x 10^e with m in [1, 10): the step is round(m) units of 10^e.
    const int e = int(std::floor(std::log10(raw)));
    // A spot of 0.012 gives raw 0.0006 and e = -4: scale 10000, step 0.0006, centre strike 0.012,
    // with 4 strike decimals and 5 fine ones.
    g.scale = std::pow(10.0, -e); // a whole power of ten, exact for the spin box's range
    g.step = std::max(std::round(raw * g.scale), 1.0) / g.scale;
    g.atm = std::round(spot * g.scale) / g.scale;
    g.strikeDecimals = std::max(2, -e);
    g.fineDecimals = std::max(2, -e + 1);
    return g;
}

// Premiums are fixed fractions of the spot, not model prices, and strikes come from the grid so
// that the legs line up on whole steps. An unknown preset gives no legs.
std::vector<PayoffLeg> presetLegs(int preset, double spot) {
    const double s = spot;
    const StrikeGrid g = strikeGrid(s);
    const double atm = g.strike(0);
    switch (preset) {
    case 0:
        return {{LongCall, atm, 0.025 * s, 1}};
    case 1:
        return {{LongCall, atm, 0.03 * s, 1}, {ShortCall, g.strike(1), 0.015 * s, 1}};
    case 2:
        // Ordered from the lowest strike to the highest. At a spot of 100 the step is 5 and the
        // net credit 2 a share, so the most it can lose is 3 a share.
        return {{LongPut, g.strike(-2), 0.008 * s, 1},
                {ShortPut, g.strike(-1), 0.018 * s, 1},
                {ShortCall, g.strike(1), 0.018 * s, 1},
                {LongCall, g.strike(2), 0.008 * s, 1}};
    case 3:
        // Two sold in the middle against one bought on each side: the quantities cancel, so the
        // payoff is flat beyond the outer strikes.
        return {{LongCall, g.strike(-1), 0.035 * s, 1},
                {ShortCall, atm, 0.02 * s, 2},
                {LongCall, g.strike(1), 0.01 * s, 1}};
    case 4:
        return {{LongCall, atm, 0.025 * s, 1}, {LongPut, atm, 0.022 * s, 1}};
    case 5:
        return {{LongCall, g.strike(1), 0.015 * s, 1}, {LongPut, g.strike(-1), 0.013 * s, 1}};
    case 6:
        // The call is covered: without the shares it is a naked short call.
        return {{ShortCall, atm, 0.02 * s, 1}, {LongStock, s, 0.0, 1}};
    default:
        return {};
    }
}

namespace {

// A preset leg per share, signed: what the exact payoff of market/ reads.
payoff::ExpiryLeg perShareLeg(const PayoffLeg& leg) {
    payoff::ExpiryLeg out;
    out.strike = leg.strike;
    out.premium = leg.premium;
    switch (leg.kind) {
    case LongCall:
    case ShortCall:
        out.kind = payoff::LegKind::Call;
        break;
    case LongPut:
    case ShortPut:
        out.kind = payoff::LegKind::Put;
        break;
    case LongStock:
        out.kind = payoff::LegKind::Underlying;
        break;
    default:
        out.qty = 0.0; // an unknown kind is worth nothing
        return out;
    }
    // Bought and sold options share one payoff kind, so the direction lives only in the sign of
    // the quantity.
    const bool sold = leg.kind == ShortCall || leg.kind == ShortPut;
    out.qty = sold ? -double(leg.qty) : double(leg.qty);
    return out;
}

std::vector<payoff::ExpiryLeg> perShareLegs(const std::vector<PayoffLeg>& legs) {
    std::vector<payoff::ExpiryLeg> out;
    out.reserve(legs.size());
    for (const PayoffLeg& leg : legs)
        out.push_back(perShareLeg(leg));
    return out;
}

} // namespace

double payoffAt(const std::vector<PayoffLeg>& legs, double price) {
    // The payoff functions work per share and the contract size is applied once, here. It scales
    // the stock leg as well, so one stock unit covers one sold call.
    return payoff::valueAt(perShareLegs(legs), price) * kSharesPerContract;
}

double payoffSlopeAbove(const std::vector<PayoffLeg>& legs) {
    return payoff::slopeAbove(perShareLegs(legs)) * kSharesPerContract;
}

PayoffSummary summarisePayoff(const std::vector<PayoffLeg>& legs) {
    PayoffSummary out = payoff::summarise(perShareLegs(legs));
    // Only the two money figures are scaled; everything else in the summary passes through as
    // computed per share.
    out.maxProfit *= kSharesPerContract;
    out.maxLoss *= kSharesPerContract;
    return out;
}

double payoffGridPrice(double spot, int i) {
    const double lo = 0.6 * spot;
    const double hi = 1.4 * spot;
    // Runs from 0.6 to 1.4 times the spot, both ends included, for i from 0 to kPayoffGridSteps.
    // The cast keeps the division from truncating to 0.
    return lo + (double(i) / kPayoffGridSteps) * (hi - lo);
}

std::vector<double> sampledCrossings(const std::vector<double>& prices, const std::vector<double>& values) {
    std::vector<double> out;
    const std::size_t n = std::min(prices.size(), values.size());
    for (std::size_t j = 0; j + 1 < n; ++j) {
        if (!payoff::crosses(values[j], values[j + 1]))
            continue;
        // Linear interpolation between the samples: -50 at 100 and 150 at 102 give t = 0.25 and a
        // crossing at 100.5. Equal values would divide by zero, so the left sample is taken.
        const double t = values[j] == values[j + 1] ? 0.0 : values[j] / (values[j] - values[j + 1]);
        out.push_back(prices[j] + t * (prices[j + 1] - prices[j]));
    }
    return out;
}

// ---- greeks slide ----

double slideShock(int i) { return double(i) * 0.2 / double(kSlidePoints - 1) - 0.1; }

double slidePnl(const std::vector<SlideLeg>& legs, double shock) {
    double sum = 0.0;
    for (const SlideLeg& leg : legs) {
        const double d = shock * leg.underlying;
        // Second-order estimate with the greeks held constant. Delta 0.5, gamma 0.02, underlying
        // 100, multiplier 100 and a shock of 0.05 give d = 5 and (2.5 + 0.25) x 100 = 275.
        sum += (leg.delta * d + 0.5 * leg.gamma * d * d) * leg.multiplier;
    }
    return sum;
}

// The slope of slidePnl's leg terms in the underlying's move, so the two must change together. The
// same leg gives (0.5 + 0.1) x 100 = 60.
double slideDollarDelta(const std::vector<SlideLeg>& legs, double shock) {
    double sum = 0.0;
    for (const SlideLeg& leg : legs)
        sum += (leg.delta + leg.gamma * shock * leg.underlying) * leg.multiplier;
    return sum;
}

// Takes no shock because gamma is held constant over the slide.
double slideDollarGamma(const std::vector<SlideLeg>& legs) {
    double sum = 0.0;
    for (const SlideLeg& leg : legs)
        sum += leg.gamma * leg.multiplier;
    return sum;
}

double slideReference(const std::vector<SlideLeg>& legs) {
    // Starting below zero lets a leg with zero delta still supply the reference. Ties keep the
    // earlier leg, and 0 is returned when no leg has a positive underlying.
    double best = -1.0;
    double ref = 0.0;
    for (const SlideLeg& leg : legs) {
        if (!(leg.underlying > 0.0))
            continue;
        const double size = std::fabs(leg.delta * leg.multiplier);
        if (size > best) {
            best = size;
            ref = leg.underlying;
        }
    }
    return ref;
}

SlideBreakevens slideBreakevens(const std::vector<SlideLeg>& legs, double range) {
    SlideBreakevens out;
    double a = 0.0;
    double b = 0.0;
    for (const SlideLeg& leg : legs) {
        // The slide P&L as a x shock + b x shock squared, with the same terms as slidePnl. Zero
        // shock is always a root, so only the other one, -a / b, is looked for.
        a += leg.delta * leg.underlying * leg.multiplier;
        b += 0.5 * leg.gamma * leg.underlying * leg.underlying * leg.multiplier;
    }
    if (b == 0.0 || a == 0.0)
        return out; // a line through 0, or a parabola touching 0 there: no other root
    // With a = -100 and b = 2000 the root is 0.05, a 5 % rise. A root exactly at the range still
    // counts.
    const double root = -a / b;
    if (std::fabs(root) > range)
        return out;
    if (root < 0) {
        out.hasBelow = true;
        out.below = root;
    } else {
        out.hasAbove = true;
        out.above = root;
    }
    return out;
}

// ---- per underlying ----

std::vector<AggRow> aggregateByUnderlying(const std::vector<AggLeg>& legs) {
    std::vector<AggRow> rows;
    std::unordered_map<std::string, std::size_t> at;
    for (const AggLeg& leg : legs) {
        auto [it, fresh] = at.try_emplace(leg.underlying, rows.size());
        if (fresh) {
            rows.emplace_back();
            rows.back().underlying = leg.underlying;
        }
        AggRow& row = rows[it->second];
        // Delta and gamma are expressed in units of the underlying: 0.5 on an option with
        // multiplier 100 over a share is 50 shares, while multiplier 50 over a future of 50 is
        // half a contract. The dollar figures below are not divided by it.
        const double unit = leg.underlyingMultiplier > 0.0 ? leg.underlyingMultiplier : 1.0;
        row.legs += 1;
        row.delta += leg.delta * leg.multiplier / unit;
        row.gamma += leg.gamma * leg.multiplier / unit;
        row.thetaDollars += leg.thetaPerDay * leg.multiplier;
        row.dollarDelta += leg.delta * leg.multiplier * leg.price;
    }
    // Ranked by size regardless of sign, so a large short stands beside a large long. The map's
    // indices no longer fit the rows after this.
    std::stable_sort(rows.begin(), rows.end(), [](const AggRow& x, const AggRow& y) {
        return std::fabs(x.dollarDelta) > std::fabs(y.dollarDelta);
    });
    return rows;
}

// ---- beta to the reference ----

BetaEstimate betaToReference(const std::vector<double>& reference, const std::vector<double>& leg) {
    BetaEstimate out;
    const std::size_t n = std::min(reference.size(), leg.size());
    // Six prices, hence five returns, are the least. Zero is tested first because n - 1 would wrap
    // around in unsigned arithmetic.
    if (n == 0 || n - 1 < 5)
        return out;
    const barstats::CoMoments r = barstats::returnCoMoments(reference, leg, n, 1e-6);
    const double var = r.sumAA / double(r.n);
    const double cov = r.sumAB / double(r.n);
    // The estimated flag is set only here, so a reference that does not move is told apart from a
    // measured beta.
    if (var > 1e-12) {
        out.beta = cov / var;
        out.estimated = true;
    }
    return out;
}

// The A side of the pairing is taken as the reference; pairing the other way round would give a
// different beta.
BetaEstimate betaToReference(const PairedSeries& aligned) { return betaToReference(aligned.valuesA, aligned.valuesB); }

std::int64_t neutralisingShares(double netBetaDollars, double referenceLast) {
    // Written as a negation so that a price that is not a number also gives 0.
    if (!(referenceLast > 1e-6))
        return 0;
    // Rounded to the nearest share and carrying the sign of the net beta dollars: 12600 at a price
    // of 500 is 25.2, so 25.
    return std::int64_t(std::round(netBetaDollars / referenceLast));
}

// ---- concentration ----

ConcentrationFigures concentrationOf(std::vector<double> notionals) {
    ConcentrationFigures out;
    const std::size_t n = notionals.size();
    if (n == 0)
        return out;
    // Largest first, for the top shares below; the list was passed by value, so the caller's order
    // is untouched.
    std::sort(notionals.begin(), notionals.end(), std::greater<>());
    out.total = std::accumulate(notionals.begin(), notionals.end(), 0.0);
    const double t = out.total;
    out.weighed = t > kLeastWeighedNotional;
    // The total stays filled in, but no share is formed from a sum too small to divide by.
    if (!out.weighed)
        return out;
    for (double v : notionals)
        out.hhi += (v / t) * (v / t);
    out.topShare = notionals.front() / t * 100.0;
    // With five legs or fewer this covers them all and reads 100.
    out.top5Share =
        std::accumulate(notionals.begin(), notionals.begin() + long(std::min<std::size_t>(5, n)), 0.0) / t * 100.0;
    std::vector<double> w;
    w.reserve(n);
    for (double v : notionals)
        w.push_back(v / t);
    // The Gini formula needs ranks from the smallest weight up, the reverse of the order above.
    std::sort(w.begin(), w.end());
    double weighted = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        weighted += double(i + 1) * w[i];
    // Weights 0.2, 0.3 and 0.5 give a ranked sum of 2.3 and 4.6 / 3 - 4 / 3 = 0.2; equal weights
    // give 0. Their squares sum to 0.38, an effective count of about 2.6 positions.
    out.gini = 2.0 * weighted / double(n) - double(n + 1) / double(n);
    out.effectiveN = out.hhi > 1e-9 ? 1.0 / out.hhi : 0.0;
    return out;
}

} // namespace quorvane::portfolio
