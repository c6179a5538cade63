// The dense summary of one backtest run inside the results view: a header with the net result
// and a status, eight performance tiles, the trade-quality rows, the equity sparkline with its
// range and a footer; without a result, a note saying what is going on instead. It paints
// straight from its snapshot and repeats once a second while a result or a run is on show, so
// the elapsed time stays current.
#pragma once

#include <QString>
#include <QWidget>

#include "market/SteadyClock.h"
#include "panels/backtest/BacktestRunSnapshot.h"

class QPainter;
class QTimer;

namespace quorvane {

class BacktestStatsPanel : public QWidget {
public:
    explicit BacktestStatsPanel(QWidget* parent = nullptr);
    ~BacktestStatsPanel() override;

    void showResult(const BacktestRunSnapshot& snapshot);
    void showFailure(const QString& text);
    void showIdle();

    // The whole picture for a panel of W × H pixels; paintEvent paints this.
    void paintStats(QPainter& p, int width, int height) const;

    // Set by the results view directly.
    QString symbol;
    QString runningSymbol;
    QString failure;
    BacktestRunSnapshot result;
    bool hasResult = false;
    bool running = false;
    QTimer* ticker = nullptr;
    // What "RAN … AGO" reads the run's age on: the machine's steady clock unless a test sets one.
    SteadyClockSeam steady;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
