// The backtest results view; see BacktestResultsWindow.h.
#include "panels/backtest/BacktestResultsWindow.h"

#include <QVBoxLayout>

#include "panels/backtest/BacktestResultBus.h"
#include "panels/backtest/BacktestStatsPanel.h"
#include "shell/SymbolBus.h"

namespace quorvane {

BacktestResultsWindow::BacktestResultsWindow(EngineHandle* engine, SymbolBus* symbolBus, QWidget* parent)
    : QWidget(parent), engine(engine), symbolBus(symbolBus) {
    // Has to come first: the lines below and syncFromBus write through stats, which buildUi
    // creates.
    buildUi();
    if (symbolBus) {
        symbol = symbolBus->symbol();
        connect(symbolBus, &SymbolBus::symbolChanged, this, &BacktestResultsWindow::onSymbolChanged);
    }
    stats->symbol = symbol;
    stats->update();
    BacktestResultBus& bus = BacktestResultBus::instance();
    // The bus is a function-local static and can outlive this view; with the view as receiver, Qt
    // drops both connections when it is destroyed.
    connect(&bus, &BacktestResultBus::runStarted, this, &BacktestResultsWindow::syncFromBus);
    connect(&bus, &BacktestResultBus::resultChanged, this, &BacktestResultsWindow::syncFromBus);
    // A view opened after a run shows that run at once.
    syncFromBus();
}

BacktestResultsWindow::~BacktestResultsWindow() = default;

void BacktestResultsWindow::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    stats = new BacktestStatsPanel(this);
    layout->addWidget(stats, 1);
}

void BacktestResultsWindow::onSymbolChanged(const QString& s) {
    // An empty symbol leaves the last one on show, and a repeated one costs no repaint.
    if (s.isEmpty() || s == symbol)
        return;
    symbol = s;
    stats->symbol = s;
    stats->update();
}

void BacktestResultsWindow::syncFromBus() {
    if (!stats)
        return;
    const BacktestResultBus& bus = BacktestResultBus::instance();
    // A held result comes first: a later run leaves it on show until its own outcome lands.
    if (bus.hasResult) {
        stats->showResult(bus.last);
    } else if (bus.running) {
        // The panel's own hasResult is already false here: the bus lets go of a result in
        // publishFailed, whose signal made the panel clear its copy too.
        stats->running = true;
        stats->runningSymbol = bus.runningSymbol;
        stats->failure.clear();
        stats->update();
    } else if (!bus.lastError.isEmpty()) {
        stats->showFailure(bus.lastError);
    } else {
        // Reached before the first run, and when a run is stopped while no result is held.
        stats->showIdle();
    }
}

} // namespace quorvane
