// The risk dashboard: what is held (exposure of the open positions, in dollars through each
// contract's multiplier), today's realised result against the daily loss limit with its
// severity, the session drawdown and the R multiples of the last 20 closed trades.
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

#include "desk/DeskMoney.h"

class QTimer;

namespace quorvane {

class PositionsModel;
class TradeStore;

struct ExposureFigures {
    double gross = 0.0;
    double openPnl = 0.0;
    int count = 0;
    double largest = 0.0;
    QString largestSymbol;
    // Positions whose value is unknown (a future of no known point value), left out above.
    QStringList unpriced;
};

// Exposure from the model's raw numbers (quantity, average price, P&L), never its texts: a
// price shown in 32nds is still a number, and 2 ES at 5000 hold $500,000, not $10,000.
ExposureFigures exposureOf(const PositionsModel* model);

class RiskDashboardWindow : public QWidget {
    Q_OBJECT
public:
    // A null store reads the process-wide one.
    explicit RiskDashboardWindow(PositionsModel* model, QWidget* parent = nullptr, TradeStore* store = nullptr);

    void recompute();

    const ExposureFigures& exposure() const { return m_exposure; }
    double realisedToday() const { return m_day.realised; }
    double sessionDrawdown() const { return m_day.drawdown; }
    double dailyLossLimit() const { return m_limit; }
    const RDistribution& rBins() const { return m_r; }
    bool hasData() const { return m_hasData; }
    RiskSeverity severity() const { return riskSeverity(m_hasData, m_limit, m_day.realised); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PositionsModel* m_model = nullptr;
    TradeStore* m_store = nullptr;
    ExposureFigures m_exposure;
    DayRealised m_day;
    double m_limit = 500.0;
    RDistribution m_r;
    bool m_hasData = false;
    QTimer* m_timer = nullptr;
};

} // namespace quorvane
