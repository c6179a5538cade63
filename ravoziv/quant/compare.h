// The symbol compare window's figures: up to three symbols' closes rebased to 100 over the bar
// times the shown ones share, the leader and laggard by change, and the least correlated pair.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane::compare {

using TimedCloses = std::vector<std::pair<std::int64_t, double>>;

// What became of a slot. A leg that cannot join the others is left out on its own so the rest
// are still compared: one symbol with two stray bars must not blank the whole overlay.
enum class Fate {
    Absent,        // fewer than two bars read: takes no part
    Shown,         // has a curve
    TooFewBars,    // two bars or more, but fewer than two with a close above zero
    NoCommonTimes, // enough bars, none at the times the shown legs share
};

struct Rebased {
    std::array<std::vector<double>, 3> curves; // empty unless Shown
    std::array<Fate, 3> fates{Fate::Absent, Fate::Absent, Fate::Absent};
    // Shared times left out of every curve because a shown leg closed at or below zero there
    // (a bad print, not a price), counted before the last n are kept.
    std::size_t dropped = 0;
};

// The legs with at least two bars are compared over the largest group of them that shares at
// least two times with every close above zero; between groups of one size the one sharing more
// times wins, then the earlier slots. Its curves run over the last n such times, 100 at the first.
Rebased rebase(const std::array<TimedCloses, 3>& legs, int n);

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
