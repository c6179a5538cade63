// Session results of a symbol; see SessionStats.h.
#include "data/SessionStats.h"

#include "data/JournalLabels.h"
#include "data/TradeJournalStore.h"
#include "market/JournalRecords.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

// Turns a symbol's closed round trips into its session figures: totals, win and loss averages,
// profit factor, drawdown and fee flags. The store overload below selects the trades and hands
// them to this one, which does the arithmetic and copies the caller's open exposure through
// untouched. The trades are first put in closing order, because drawdown and run-up depend on the
// path of the running net. Ratios without a denominator keep the NaN their struct starts with, and
// the result is marked valid even with no trades.
SymbolSessionStats computeSymbolSessionStats(const SessionStatsRequest& request, const QList<RoundTripTrade>& in) {
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = request.symbol;
    s.tradeDayStartMs = request.sessionStartMs;
    s.hasOpenPosition = request.exposure.hasOpenPosition;
    s.hasOpenPnl = request.exposure.hasOpenPnl;
    s.openPnl = s.hasOpenPnl ? request.exposure.openPnl : 0.0;
    s.openQty = request.exposure.openQty;
    QList<RoundTripTrade> trades = in;
    std::stable_sort(trades.begin(), trades.end(),
                     [](const RoundTripTrade& a, const RoundTripTrade& b) { return a.closeMs < b.closeMs; });
    double run = 0;
    double peak = 0;
    double trough = 0;
    for (const RoundTripTrade& t : trades) {
        // A trade with both flags counts once, as unverified.
        if (t.feesUnverified)
            ++s.feeFlagCountB;
        else if (t.feesEstimated)
            ++s.feeFlagCountA;
        if (t.netPnl > 0) {
            ++s.winners;
            s.grossWin += t.netPnl;
        } else if (t.netPnl < 0) {
            ++s.losers;
            // The loss is kept as a positive sum: nets of -30 and -50 give 80 here and an average
            // loss of -40 below.
            s.grossLoss -= t.netPnl;
        } else {
            ++s.scratches;
        }
        s.contracts += static_cast<int32_t>(std::llround(std::fabs(t.qtyMax)));
        s.grossPnl = journalMoney(s.grossPnl + t.grossPnl);
        s.fees = journalMoney(s.fees + t.fees);
        s.netPnl = journalMoney(s.netPnl + t.netPnl);
        ++s.trades;
        // A NaN added to the running net would stay in it for the trades that follow, so such a
        // trade leaves the curve where it was.
        if (!std::isnan(t.netPnl))
            run = journalMoney(run + t.netPnl);
        // Peak and trough start at zero, so an opening loss is already a drawdown. Nets of 100,
        // -150 and 80 run 100, -50, 30, giving a drawdown of 150 and a run-up of 100.
        peak = std::max(peak, run);
        trough = std::min(trough, run);
        s.maxDrawdown = std::max(s.maxDrawdown, journalMoney(peak - run));
        s.maxRunUp = std::max(s.maxRunUp, journalMoney(run - trough));
    }
    s.drawdownValid = s.trades > 1;
    if (!s.drawdownValid) {
        s.maxDrawdown = 0;
        s.maxRunUp = 0;
    }
    if (s.winners >= 1)
        s.avgWin = s.grossWin / s.winners;
    if (s.losers >= 1)
        s.avgLoss = -s.grossLoss / s.losers;
    // Scratches stay out of the rate: 3 winners, 1 loser and 2 scratches give 75.
    if (s.winners + s.losers >= 1)
        s.winRatePct = s.winners * 100.0 / (s.winners + s.losers);
    if (s.trades == 0) {
        s.profitFactorState = 0;
    } else if (s.grossLoss > 1e-9) {
        s.profitFactorState = 2;
        s.profitFactor = s.grossWin / s.grossLoss;
    } else {
        s.profitFactorState = 1;
    }
    s.feesAllReported = s.feeFlagCountA == 0 && s.feeFlagCountB == 0;
    s.feeLabel = feeHonestyLabel(trades);
    return s;
}

// An empty symbol or no journal leaves the list empty, and the result still carries the request's
// symbol, start and exposure.
SymbolSessionStats computeSymbolSessionStats(const SessionStatsRequest& request, const TradeJournalStore* store) {
    if (!store)
        store = TradeJournalStore::process();
    QList<RoundTripTrade> session;
    if (store && !request.symbol.isEmpty()) {
        TradeFilter f;
        f.symbol = request.symbol;
        f.excludeAccount = request.excludeAccount;
        f.excludeSource = request.excludeSource;
        // The ladder's session is the trader's own: no drill of any kind counts in it.
        f.excludeDrills = true;
        f.includeOpen = false;
        // The session's trips only: each has its last fill in the session.
        if (request.sessionStartMs > 0)
            f.fillsSinceMs = request.sessionStartMs;
        // A trip whose money is unknown (a contract the table cannot price) is no result here.
        for (const RoundTripTrade& t : store->trades(f))
            if (t.closeMs >= request.sessionStartMs && tripMoneyKnown(t))
                session << t;
    }
    return computeSymbolSessionStats(request, session);
}

} // namespace quorvane
