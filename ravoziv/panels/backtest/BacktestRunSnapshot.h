// One finished backtest run as the results views show it: a plain copyable value. A default
// snapshot has empty texts, zeros, both flags false and no points.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace quorvane {

struct BacktestRunSnapshot {
    QString symbol;
    QString timeframe;
    int64_t ranAtMs = 0; // when the result was taken, ms since the epoch
    // The same moment on the steady clock, for "RAN … AGO": its age is a duration, whatever the
    // machine's clock does after the run. A reading of this process only, never stored.
    int64_t ranAtSteadyMs = 0;
    double initialEquity = 0;
    double finalEquity = 0; // NaN when the runner sent none
    double totalReturnPct = 0;
    double sharpe = 0;
    double sortino = 0;
    double maxDrawdownPct = 0; // never negative
    double winRatePct = 0;     // 0 to 100
    double profitFactor = 0;
    int32_t trades = 0;
    bool hasCagr = false;
    double cagr = 0;
    bool hasTradeStats = false;
    double avgWin = 0;  // NaN when no trade won
    double avgLoss = 0; // 0 or negative; NaN when no trade lost
    double avgBarsHeld = 0;
    std::vector<double> equity; // profit and loss against the initial equity, one per point
};

} // namespace quorvane
