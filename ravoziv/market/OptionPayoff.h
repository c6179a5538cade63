// What a set of option legs (and shares) is worth at expiry, exactly: the payoff is a straight
// line between neighbouring strikes, so its extremes and its breakevens follow from its values
// at the strikes and its slope past the highest one, over every price from 0 up, wherever a
// window's price grid happens to stop. A side that grows without bound is said to, rather than
// read at the edge of a grid.
#pragma once

#include <vector>

namespace quorvane::payoff {

enum class LegKind { Call, Put, Underlying };

// One leg, per unit of the underlying: qty is signed (bought above zero, sold below), premium
// is what one unit of the option cost or brought in, and strike is the entry price of a share
// leg.
struct ExpiryLeg {
    LegKind kind = LegKind::Call;
    double strike = 0.0;
    double premium = 0.0;
    double qty = 1.0;
};

// The legs' profit or loss at expiry for an underlying price.
double valueAt(const std::vector<ExpiryLeg>& legs, double price);
// Profit or loss per unit of the underlying above the highest strike.
double slopeAbove(const std::vector<ExpiryLeg>& legs);

struct Summary {
    bool profitUnlimited = false;
    bool lossUnlimited = false;
    double maxProfit = 0.0; // meaningful when not unlimited
    double maxLoss = 0.0;
    std::vector<double> breakevens; // ascending
};
// A payoff that leaves a loss for zero or better (or a profit for zero or worse) breaks even
// there; one that runs along zero over a range breaks even where it reaches it.
Summary summarise(const std::vector<ExpiryLeg>& legs);

// Whether a payoff passes through zero between two values in turn (touching it counts): one rule
// for the exact summary and the sampled diagram.
inline bool crosses(double prev, double v) { return (prev < 0 && v >= 0) || (prev > 0 && v <= 0); }

} // namespace quorvane::payoff
