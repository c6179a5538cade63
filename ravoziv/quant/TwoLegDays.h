// The start the two-leg quant windows share: both legs read through the engine's recent bars,
// paired by UTC day (millisecond stamps brought to seconds first), the coverage held to 90 %,
// days with a close at or below zero left out of both legs and counted, the last 250 kept.
// Each window then says in its own words which of these outcomes it met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/PairedLegs.h"

namespace quorvane {

enum class TwoLegState {
    EngineError, // a read was refused
    EmptyLeg,    // a leg has no bars at all
    NoOverlap,   // both have bars, no day in common
    LowCoverage, // the common days cover less than 90 % of the shorter history
    Paired,
};

struct TwoLegDays {
    TwoLegState state = TwoLegState::EmptyLeg;
    double coverage = 0.0;
    std::vector<double> closesA, closesB; // oldest first, at most 250
    std::size_t dropped = 0;              // days left out for a close at or below zero
    // A leg whose kept closes do not move (pairstats::isFlat): no hedge ratio, spread or
    // cointegration can be read against it, and each window says so instead of a number.
    bool flatA = false, flatB = false;
};

inline constexpr std::size_t kTwoLegBarsRead = 8192;
inline constexpr std::size_t kTwoLegDaysKept = 250;

TwoLegDays readTwoLegDays(const RecentBarsRead& read, std::uint64_t idA, std::uint64_t idB);

} // namespace quorvane
