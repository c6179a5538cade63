// The order-flow gauge window: live aggressor flow of one symbol from the trade tape, sampled
// every 250 ms whether shown or not; who leads over a chosen window, the window's delta and
// imbalance, the cumulative delta, absorption and a price trace.
#pragma once

#include "panels/indicators/OrderflowGauge.h"

#include <QRect>
#include <QWidget>

class QSpinBox;
class QTimer;

namespace quorvane {

class OrderflowGaugeWindow : public QWidget {
    Q_OBJECT
public:
    explicit OrderflowGaugeWindow(QWidget* parent = nullptr);
    ~OrderflowGaugeWindow() override;

    const OrderflowGauge& gauge() const { return m_gauge; }
    int windowSec() const { return m_windowSec; }
    QSpinBox* windowSpin() const { return m_windowSpin; }
    QTimer* tickTimer() const { return m_tickTimer; }
    // The status word and its colour as painted.
    QString statusWord() const;
    // Where the last paint put the buy / sell pressure bar (empty before a live paint).
    QRect pressureBar() const { return m_pressureBar; }

public slots:
    void setSymbol(const QString& symbol);
    void ingestTrade(const QString& symbol, double price, double size, bool buy);
    void onTick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildUi();

    OrderflowGauge m_gauge;
    int m_windowSec = 30;
    QTimer* m_tickTimer = nullptr;
    QSpinBox* m_windowSpin = nullptr;
    QRect m_pressureBar;
};

} // namespace quorvane
