// The bars a return-based quant window reads: those that closed at a price above zero.
#pragma once

#include <cstddef>
#include <vector>

#include "engine_bridge/QuorvaneBar.h"

namespace quorvane::quantmath {

// A close at or below zero (crude through zero, a bad print) has no log return. Read as a return
// of 0, a series mostly below zero was the calmest market there is (both HMM states of no width,
// a vol of nothing), so such bars are left out: the return runs from the close before them to the
// close after, and the window names how many it left out.
struct PositiveBars {
    std::vector<double> closes;  // the kept bars' closes, oldest first
    std::vector<double> volumes; // their volumes
    std::vector<int> at;         // each kept bar's place among the bars read, 0 the oldest
    int read = 0;                // bars read

    std::size_t dropped() const { return std::size_t(read) - closes.size(); }
    // Bars read after kept bar `kept`, the bars left out among them: a bar's age as the trader
    // counts it on the chart.
    int barsAgo(int kept) const { return read - 1 - at[std::size_t(kept)]; }
    // The kept bar's place among the bars read.
    int readIndex(int kept) const { return at[std::size_t(kept)]; }
};

PositiveBars positiveBars(const std::vector<QuorvaneBar>& bars);

} // namespace quorvane::quantmath
