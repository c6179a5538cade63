// The one road from the backtest window to the results views: the last run's outcome (a held
// result, a run in flight and its symbol, the last failure), announced by two signals. The bus
// judges nothing it carries and outlives every view.
#pragma once

#include <QObject>
#include <QString>

#include "panels/backtest/BacktestRunSnapshot.h"

namespace quorvane {

class BacktestResultBus : public QObject {
    Q_OBJECT
public:
    static BacktestResultBus& instance();

    // A result: held, not running, no error.
    void publishResult(const BacktestRunSnapshot& snapshot);
    // A failure: nothing held, not running, the text kept.
    void publishFailed(const QString& text);
    // A single run was sent for `symbol`: running, the error cleared, a held result kept.
    void markRunStarted(const QString& symbol);
    // The trader stopped the run: not running, a held result kept, no failure.
    void markRunStopped();

    BacktestRunSnapshot last;
    bool hasResult = false;
    bool running = false;
    QString runningSymbol;
    QString lastError;

signals:
    void runStarted();
    void resultChanged();

private:
    BacktestResultBus() = default;
};

} // namespace quorvane
