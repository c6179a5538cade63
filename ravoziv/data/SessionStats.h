// A symbol's session results for the ladder's stats box: the journal's closed round trips since
// the trade-day start, counted and summed, plus the open exposure the caller knows.
#pragma once

#include <QList>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvane {

struct SymbolSessionStats {
    bool valid = false;
    QString symbol;
    int64_t tradeDayStartMs = 0;
    int32_t trades = 0;
    int32_t contracts = 0;
    double grossPnl = 0.0;
    double fees = 0.0;
    double netPnl = 0.0;
    int32_t winners = 0;
    int32_t losers = 0;
    int32_t scratches = 0;
    double grossWin = 0.0;
    double grossLoss = 0.0;
    double avgWin = std::numeric_limits<double>::quiet_NaN();
    double avgLoss = std::numeric_limits<double>::quiet_NaN();
    double winRatePct = std::numeric_limits<double>::quiet_NaN();
    double profitFactor = std::numeric_limits<double>::quiet_NaN();
    int32_t profitFactorState = 0; // 0 no trades, 1 no losses, 2 profitFactor holds a value
    bool drawdownValid = false;
    double maxDrawdown = 0.0;
    double maxRunUp = 0.0;
    int32_t feeFlagCountA = 0; // fees estimated from the user's schedule
    int32_t feeFlagCountB = 0; // no fee data
    bool feesAllReported = true;
    QString feeLabel;
    bool hasOpenPosition = false;
    bool hasOpenPnl = false;
    double openPnl = 0.0;
    int32_t openQty = 0;
};

// The symbol's open live exposure as the window knows it.
struct OpenExposure {
    bool hasOpenPosition = false;
    bool hasOpenPnl = false;
    double openPnl = 0.0;
    int32_t openQty = 0;
};

struct SessionStatsRequest {
    QString symbol;             // matched exactly, ignoring case
    int64_t sessionStartMs = 0; // trades closed at or after it count
    QString excludeAccount;     // the window passes "SIM"
    QString excludeSource;      // the window passes "SIM_THEO"
    OpenExposure exposure;
};

class TradeJournalStore;
struct RoundTripTrade;

// The statistics of exactly these trades.
SymbolSessionStats computeSymbolSessionStats(const SessionStatsRequest& request, const QList<RoundTripTrade>& trades);
// The session's closed round trips of the symbol from the store; a null store is the process's
// journal (none linked: no trades).
SymbolSessionStats computeSymbolSessionStats(const SessionStatsRequest& request, const TradeJournalStore* store);

} // namespace quorvane
