// Prices by their own size: when a span is too narrow to scale a plot on, and the tolerances
// and moves that a share measures in points and a coin under a cent by itself.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

// Under a millionth of a point, and for prices under one under a millionth of their own size
// (or no span at all, or not a number): a share at 150 a millionth apart is flat, while SHIB's
// minute bars moving 0.0000001 and a coin at 0.00000008 are drawn as the moves they are, not
// laid on the plot's floor under a scale of one whole point.
inline bool flatPriceSpan(double lo, double hi) {
    const double size = std::min(1.0, std::max(std::fabs(lo), std::fabs(hi)));
    return !(hi - lo >= 1e-6 * size) || !(hi > lo);
}

// A tolerance of `points` for prices of one whole point or more, shrunk with prices under one:
// 0.000000001 is nothing to a share but a third of a range of a coin at 0.00000003, whose
// whole bar then reads as "no range" or every close as "on the edge".
inline double pricePoints(double points, double price, double other = 0.0) {
    return points * std::min(1.0, std::max(std::fabs(price), std::fabs(other)));
}

// How much a move is of its price, over the price's size: a still price below zero is still
// too, and a coin at 0.00000003 is measured by itself, not by a floor of 0.000001 that made
// its 3 % steps read as 0.1 %. From a price of exactly zero any move is past every share.
inline double moveOfPrice(double move, double price) {
    if (price == 0.0)
        return move == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    return std::fabs(move) / std::fabs(price);
}

} // namespace quorvane
