// Whether a fixed RSI mean-reversion rule keeps its edge out of sample: the desk symbol's bars
// split into equal windows, each tuned on its first half by the best annualised Sharpe and run
// on its second; per-window Sharpe ratios, their averages, the walk-forward efficiency and a
// verdict, painted by the statistics panel below a strip of controls. Runs at construction, on
// a symbol change and on the run button; never on a timer.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "analytics/AnalyticsBars.h"
#include "analytics/barstats.h"
#include "market/SteadyClock.h"

class QPainter;
class QPushButton;
class QSpinBox;
class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class WalkForwardStatsPanel : public QWidget {
    Q_OBJECT
public:
    struct Agg {
        bool hasResults = false;
        QString symbol;  // whose bars the results are
        int counted = 0; // windows whose halves both had enough trading days for a Sharpe
        double efficiency = 0.0;
        double avgIsSharpe = 0.0;
        double avgOosSharpe = 0.0;
        QString verdict;
        QColor verdictColor;
        std::vector<barstats::WalkWindow> windows;
    };

    explicit WalkForwardStatsPanel(QWidget* parent = nullptr);

    QString symbol;
    Agg agg;
    int64_t ranAtMs = 0;
    // When the shown run ended, on the panel's steady clock: "LIVE · Ns" is its age, whatever the
    // machine's clock does after it.
    std::optional<int64_t> ranAtSteadyMs;
    SteadyClockSeam steady;

    void drawPairedSharpe(QPainter& p, const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct LedgerColumns {
        QRect window, levels, is, oos, delta;
    };
    LedgerColumns ledgerColumns(const QPainter& p, int width, int rows) const;

    QTimer* m_repaintTimer;
};

class WalkForwardWindow : public QWidget {
    Q_OBJECT
public:
    WalkForwardWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    WalkForwardStatsPanel* statsPanel() const { return m_panel; }
    QSpinBox* windowsSpin() const { return m_windows; }
    QSpinBox* totalBarsSpin() const { return m_totalBars; }
    QPushButton* runButton() const { return m_run; }
    void setBarReaderForTest(BarRead read) { m_read = std::move(read); }

public slots:
    void onSymbolChanged(const QString& symbol);
    void onRunClicked();
    void recompute();

private:
    void buildUi();
    // A run that stopped early: the panel keeps results only of the symbol it now heads.
    void stopped();

    BarRead m_read;
    QPointer<SymbolBus> m_bus;
    QString m_symbol;
    std::uint64_t m_symbolKey = 0;
    QSpinBox* m_windows = nullptr;
    QSpinBox* m_totalBars = nullptr;
    QPushButton* m_run = nullptr;
    WalkForwardStatsPanel* m_panel = nullptr;
};

} // namespace quorvane
