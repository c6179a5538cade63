// The stand-in's backtest runner: a pure function from a request and its bars to the reply the
// backtest window reads. The same request over the same bars gives the same trades, fills,
// figures and bytes every time; nothing here reads a clock, a file or the network.
//
// Conventions, defined here once:
// - Position: one unit long while the signal is true, flat otherwise; a signal decided on bar
//   i's close trades at bar i + 1's open ("next_open"), moved `slippageBps` against the trade.
//   A signal on the last bar has no next open and does not trade. A position still open after
//   the last bar closes at that bar's close, with the same slippage and fee, and counts as a
//   trade.
// - Money: a price move of 1 is worth `multiplier` (the instrument's contract multiplier); every
//   fill pays `feesPerUnit` once (one unit).
// - Equity is marked at every bar's close: the initial equity, plus closed trades' net results,
//   plus the open position's move since its fill less its entry fee. The last point is the final
//   equity after the closing fill.
// - A trade's "bars_held" counts the bars from its entry bar up to, not including, its exit bar;
//   a trade closed at the last close holds through that bar.
// - A trade with a net result of exactly 0 is a win.
// - "max_drawdown_pct" is the deepest fall of the equity below its running peak (the initial
//   equity included), in percent of that peak, and is 0 or negative.
// - Returns are per bar (each close against the previous one, the first against the initial
//   equity). Ratios are annualised by the square root of the bars per year this run shows:
//   (bars − 1) over the years between the first and the last bar's time. Sharpe divides the
//   mean by the sample standard deviation; Sortino by the root mean square of the negative
//   returns over all returns. A ratio without a defined value (no spread, no losses) is null.
// - "cagr" is in percent over the same span and is left out when it is not a finite number.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BacktestScript.h"

namespace quorvane::standin::backtest {

// At most this many bars go into one run, whatever the script's count or the date range.
inline constexpr size_t kMaxRunBars = 250000;

struct RunBar {
    int64_t time = 0; // bucket start, epoch seconds
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
};

// The request's terms. A term the request did not carry is taken from the script's
// bt::backtest_with_bars arguments (initial equity, fee per unit, fill model).
struct RunTerms {
    bool hasInitialEquity = false;
    double initialEquity = 0;
    bool hasFeesPerUnit = false;
    double feesPerUnit = 0;
    double slippageBps = 0;
    bool hasFillModel = false;
    std::string fillModel;
};

struct RunRequest {
    std::string source;
    std::vector<std::pair<std::string, double>> params; // bound as names, in request order
    std::string symbol;
    std::string timeframe;
    std::string start; // "yyyy-MM-dd", for the texts only; the bars are already cut
    std::string end;
    double multiplier = 1;
    RunTerms terms;
};

struct RunTrade {
    int64_t entryTime = 0;
    int64_t exitTime = 0;
    double entryPrice = 0;
    double exitPrice = 0;
    double fees = 0;
    double pnl = 0; // net of both fees
    int barsHeld = 0;
};

struct RunFill {
    int64_t time = 0; // the bar's time; an open fill at its open, the closing fill at its close
    bool buy = false;
    double price = 0;
    double fee = 0;
};

// A ratio that has no value (no spread, no losses) is not a number and is written as null.
struct RunSummary {
    double initialEquity = 0;
    double finalEquity = 0;
    double totalReturnPct = 0;
    int trades = 0;
    double winRate = 0; // fraction
    double maxDrawdownPct = 0;
    double sharpe = 0;
    double sortino = 0;
    double profitFactor = 0;
    double expectancy = 0;
    bool hasCagr = false;
    double cagr = 0;
    double barsPerYear = 0;
};

struct RunOutcome {
    bool ok = false;
    ScriptError error; // when not ok
    // The terms in force after the request and the script were merged.
    double initialEquity = 0;
    double feesPerUnit = 0;
    double slippageBps = 0;
    std::string fillModel;
    RunSummary summary;
    std::vector<int64_t> times; // one per bar of the run
    std::vector<double> equity; // marked at each close
    std::vector<RunTrade> trades;
    std::vector<RunFill> fills;
};

// Reads and runs the request's script over the bars (oldest first, closed bars of the window).
RunOutcome runBacktest(const RunRequest& request, std::span<const RunBar> bars);

// The next-open fill model alone, for one unit: positions from `signal` (one flag per bar)
// filled as described above, trades and fills appended, equity marked per bar.
void simulateNextOpen(std::span<const RunBar> bars, std::span<const uint8_t> signal, double initialEquity,
                      double feesPerUnit, double slippageBps, double multiplier, RunOutcome* out);
// The statistics of a marked curve and its trades, by the conventions above.
RunSummary summarise(double initialEquity, std::span<const int64_t> times, std::span<const double> equity,
                     std::span<const RunTrade> trades);

// The reply body: {"errors":[{"message","line"}]} for a script that could not run, otherwise
// the run's terms, "summary", "equity_curve" {"times","values"}, "trades" and "fills".
std::string backtestReplyJson(const RunRequest& request, const RunOutcome& outcome);

// Shortest decimal text that reads back to the same double; "null" for NaN and infinities.
std::string jsonNumber(double value);

} // namespace quorvane::standin::backtest
