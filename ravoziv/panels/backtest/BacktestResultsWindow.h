// The docked backtest results view: it follows the global symbol, listens to the result bus and
// hands the bus's state to its painted summary. It talks to no service and computes nothing.
#pragma once

#include <QString>
#include <QWidget>

namespace quorvane {

class BacktestStatsPanel;
class EngineHandle;
class SymbolBus;

class BacktestResultsWindow : public QWidget {
    Q_OBJECT
public:
    BacktestResultsWindow(EngineHandle* engine, SymbolBus* symbolBus, QWidget* parent = nullptr);
    ~BacktestResultsWindow() override;

    BacktestStatsPanel* statsPanel() const { return stats; }
    QString currentSymbol() const { return symbol; }

private:
    void buildUi();
    void onSymbolChanged(const QString& s);
    void syncFromBus();

    EngineHandle* engine = nullptr;
    SymbolBus* symbolBus = nullptr;
    QString symbol;
    BacktestStatsPanel* stats = nullptr;
};

} // namespace quorvane
