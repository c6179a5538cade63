// The symbol compare window's figures: up to three symbols' closes rebased to 100 over the bar
// times all of them share, the leader and laggard by change, and the least correlated pair.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane::compare {

using TimedCloses = std::vector<std::pair<std::int64_t, double>>;

// Curves of the legs with at least two bars over their last n common times, 100 at the first;
// a slot that takes no part, or whose base close is not above zero, keeps an empty curve.
std::array<std::vector<double>, 3> rebase(const std::array<TimedCloses, 3>& legs, int n);

// Pearson r of the last m values of each, m the shorter length; none when either spread is zero,
// fewer than two values are shared or r is not a number.
std::optional<double> pearson(const std::vector<double>& a, const std::vector<double>& b);

struct Summary {
    int shown = 0;
    int leader = -1;  // the earliest slot on ties
    int laggard = -1; // the earliest slot on ties
    std::optional<double> minCorr;
    std::pair<int, int> pair{-1, -1}; // the earlier pair on ties
};
// Over the curves with at least two values; changes are last value - 100.
Summary summarise(const std::array<std::vector<double>, 3>& curves);

} // namespace quorvane::compare
