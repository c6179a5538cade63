// The journal figures of the local analytics windows; see journalstats.h.
#include "analytics/journalstats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace quorvane::journalstats {

FillSlip slipOf(double price, int signedQty, double intentPrice, double tradeMultiplier) {
    FillSlip out;
    if (!(intentPrice > 0.0)) { // 0, negative or not a number
        out.noIntent = true;
        return out;
    }
    const double multiplier = tradeMultiplier > 0.0 ? tradeMultiplier : 1.0;
    // Selling 2 at 99.95 against an intent of 100 with multiplier 50 gives d = 0.05: 5 bps and 5
    // dollars worse.
    const double d = signedQty > 0 ? price - intentPrice : intentPrice - price;
    out.bps = d / intentPrice * 10000.0;
    out.dollars = d * std::abs(signedQty) * multiplier;
    return out;
}

SlipTable aggregateSlippage(const std::vector<SlipSample>& samples) {
    SlipTable out;
    std::unordered_map<std::string, std::size_t> at;
    std::vector<double> bpsSums;
    for (const SlipSample& s : samples) {
        // The map holds each symbol's index into rows, and bpsSums grows in step with rows, so one
        // index serves both.
        auto [it, fresh] = at.try_emplace(s.symbol, out.rows.size());
        if (fresh) {
            out.rows.emplace_back();
            out.rows.back().symbol = s.symbol;
            bpsSums.push_back(0.0);
        }
        SlipRow& row = out.rows[it->second];
        row.fills += 1;
        (s.slip.noIntent ? row.mktFills : row.lmtFills) += 1;
        // Fills without an intent add 0 here yet count in row.fills, so they pull the average bps
        // towards zero.
        bpsSums[it->second] += s.slip.bps;
        // A fill without an intent price has no slippage of its own to be the worst.
        if (!s.slip.noIntent)
            row.worstBps = std::isnan(row.worstBps) ? s.slip.bps : std::max(row.worstBps, s.slip.bps);
        row.totalDollars += s.slip.dollars;
        out.totalDrag += s.slip.dollars;
        out.fillCount += 1;
    }
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        SlipRow& row = out.rows[i];
        row.avgBps = bpsSums[i] / row.fills;
        row.avgDollars = row.totalDollars / row.fills;
    }
    // Sorting comes last: it breaks the match between rows, bpsSums and the map's indices that the
    // averages rely on.
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const SlipRow& a, const SlipRow& b) { return a.totalDollars > b.totalDollars; });
    return out;
}

bool TodGrid::anyTrade() const {
    // Counts are read, not P&L, because trades in a cell can net to zero.
    for (const auto& day : cellCount)
        for (int c : day)
            if (c > 0)
                return true;
    return false;
}

void addClosedTrade(TodGrid& grid, int weekday, int hour, double netPnl) {
    if (weekday < 0 || weekday > 6 || hour < 0 || hour > 23)
        return;
    grid.cellPnl[weekday][hour] += netPnl;
    grid.cellCount[weekday][hour] += 1;
    grid.dayPnl[weekday] += netPnl;
    grid.hourPnl[hour] += netPnl;
    // The scale only grows: a cell that reaches 500 and falls back to 100 leaves it at 500.
    grid.scaleMax = std::max(grid.scaleMax, std::fabs(grid.cellPnl[weekday][hour]));
}

} // namespace quorvane::journalstats
