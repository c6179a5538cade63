// The session P&L strip: per account, today's realised result of the round trips closed since
// local midnight, the trade count, average win and loss, and the day's best run-up and worst
// drawdown. "SIM" practice trips are left out; round trips without an account show as "PAPER".
#pragma once

#include "desk/DeskMoney.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class TradeStore;

class PnlStripWindow : public PerfPanel {
    Q_OBJECT
public:
    // A null store reads the process-wide one.
    explicit PnlStripWindow(QWidget* parent = nullptr, TradeStore* store = nullptr);

    void recompute();
    const QList<AccountPnlRow>& rows() const { return m_rows; }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void refresh();

    TradeStore* m_store = nullptr;
    QList<AccountPnlRow> m_rows;
    QTimer* m_timer = nullptr;
    bool m_hasRows = false;
};

} // namespace quorvane
