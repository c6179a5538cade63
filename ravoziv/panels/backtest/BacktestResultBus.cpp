// The backtest result bus; see BacktestResultBus.h.
#include "panels/backtest/BacktestResultBus.h"

namespace quorvane {

BacktestResultBus& BacktestResultBus::instance() {
    static BacktestResultBus bus;
    return bus;
}

// All fields are set before the signal goes out, since a directly connected view reads them back
// from the bus inside that emit.
void BacktestResultBus::publishResult(const BacktestRunSnapshot& snapshot) {
    last = snapshot;
    hasResult = true;
    running = false;
    runningSymbol.clear();
    lastError.clear();
    emit resultChanged();
}

void BacktestResultBus::publishFailed(const QString& text) {
    running = false;
    runningSymbol.clear();
    // The results view tests hasResult before lastError, so a result still held here would hide
    // the failure text.
    hasResult = false;
    last = BacktestRunSnapshot{};
    lastError = text;
    emit resultChanged();
}

void BacktestResultBus::markRunStarted(const QString& symbol) {
    running = true;
    runningSymbol = symbol;
    lastError.clear();
    emit runStarted();
}

void BacktestResultBus::markRunStopped() {
    // Without a run in flight nothing changes, so no view is told to reread.
    if (!running)
        return;
    running = false;
    runningSymbol.clear();
    emit resultChanged();
}

} // namespace quorvane
