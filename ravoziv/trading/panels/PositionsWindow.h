// The docked positions panel: the open positions of its PositionsModel, four buttons that ask
// for the selected position to be scaled out or reversed, and the portfolio's open P&L. It
// sends no orders itself; the main window's handler sizes and routes them.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QTableView;

namespace quorvane {

class EngineHandle;
class PositionsModel;

class PositionsWindow : public QWidget {
    Q_OBJECT
public:
    explicit PositionsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    PositionsModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLabel* portfolioLabel() const { return m_portfolio; }
    QLabel* tickLabel() const { return m_tickLabel; }
    QLabel* emptyLabel() const { return m_empty; }
    int tickCount() const { return m_ticks; }

    bool applyTick(const QString& symbol, double price);

signals:
    void scaleRequested(const QString& symbol, int percent, bool reverse);

public slots:
    void onPositionsIngested();
    void onClose25();
    void onClose50();
    void onClose100();
    void onReverse();

private:
    void rebuildWorkspace();
    void updatePortfolioTotal();
    void syncEmptyState();
    void requestScale(int percent, bool reverse);

    EngineHandle* m_engine = nullptr;
    PositionsModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_portfolio = nullptr;
    QLabel* m_tickLabel = nullptr;
    QLabel* m_empty = nullptr;
    QStackedLayout* m_stack = nullptr;
    int m_ticks = 0;
    bool m_inTick = false; // applyTick is revaluing a row; it updates the total itself
    // The colour the portfolio label was last given.
    QColor m_portfolioColour;
};

} // namespace quorvane
