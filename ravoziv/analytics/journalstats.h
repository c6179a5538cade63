// The figures the local analytics windows draw from the trader's own journal, apart from any
// window: what a fill's distance from its submitted price cost, summed per symbol, and the
// closed P&L of the week bucketed by weekday and hour. Plain C++; the windows read TradeStore.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace quorvane::journalstats {

// Positive is worse than submitted: a buy above its intent price, a sell below it.
struct FillSlip {
    double bps = 0.0;
    double dollars = 0.0;
    bool noIntent = false; // no intent price above 0: counted with zero slippage
};
// A fill's slippage; a trade multiplier of 0 or less counts as 1. Quantity is signed, not 0.
FillSlip slipOf(double price, int signedQty, double intentPrice, double tradeMultiplier);

struct SlipSample {
    std::string symbol;
    FillSlip slip;
};

struct SlipRow {
    std::string symbol;
    int fills = 0;
    int mktFills = 0; // without an intent price
    int lmtFills = 0;
    double avgBps = 0.0;
    // The largest bps of the fills with an intent price, from the first of them on: a symbol
    // whose fills all beat their intent has a negative worst (starting from 0 read 0.00 for a
    // symbol whose only fill was 5 bps better). NaN when no fill had an intent price.
    double worstBps = std::numeric_limits<double>::quiet_NaN();
    double avgDollars = 0.0;
    double totalDollars = 0.0;
};

struct SlipTable {
    std::vector<SlipRow> rows; // largest total first; equal totals in first-seen order
    double totalDrag = 0.0;
    int fillCount = 0;
};
SlipTable aggregateSlippage(const std::vector<SlipSample>& samples);

// Closed P&L by local weekday (0 Monday .. 6 Sunday) and hour.
struct TodGrid {
    std::array<std::array<double, 24>, 7> cellPnl{};
    std::array<std::array<int, 24>, 7> cellCount{};
    std::array<double, 7> dayPnl{};
    std::array<double, 24> hourPnl{};
    double scaleMax = 1.0; // the largest size a cell's running sum reached, at least 1
    bool anyTrade() const;
};
// Out-of-range buckets are ignored.
void addClosedTrade(TodGrid& grid, int weekday, int hour, double netPnl);

} // namespace quorvane::journalstats
