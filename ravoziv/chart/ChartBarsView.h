// The bars a frame shows, as a value: the loaded rows, which of them are in view and which
// prices the candles are drawn from. A pass or layer that draws from the bars is handed one and
// needs nothing else of the chart.
#pragma once

#include <cstdint>

struct QuorvaneChartV2HaBar;

namespace quorvane {

// A price range of the plot, low to high (the range shown, or the one a cached layer was made
// over).
struct ChartPriceRange {
    double lo = 0, hi = 0;
};

struct ChartBarsView {
    const QuorvaneChartV2HaBar* rows = nullptr; // every loaded bar, oldest first; the newest may be forming
    uint64_t count = 0;
    uint64_t first = 0;      // the bar in the leftmost slot
    uint64_t visible = 0;    // how many bars from `first` are in view
    bool real = false;       // the candles show the real prices, not the Heikin-Ashi ones
    uint64_t generation = 0; // of the rows: a new value means they changed

    bool empty() const { return visible == 0 || rows == nullptr; }
    uint64_t end() const { return first + visible; }
    // Whether the newest loaded bar is the rightmost in view.
    bool newestInView() const { return !empty() && end() == count; }

    // A bar's start in milliseconds (stored times are seconds or milliseconds).
    int64_t timeMs(uint64_t bar) const;
    // A bar's prices as the candles show them: the real ones where the bar has them, else the
    // Heikin-Ashi ones.
    double open(uint64_t bar) const;
    double high(uint64_t bar) const;
    double low(uint64_t bar) const;
    double close(uint64_t bar) const;
    // The loaded bar holding a wall-clock time (the last one starting at or before it), -1 before
    // all of them.
    int64_t barAt(int64_t timeMs) const;
};

} // namespace quorvane
