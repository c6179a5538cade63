// The strategy builder's payoff at expiry: the P&L curve over a price grid, profit and loss
// shaded against the zero line, the spot, the breakevens and the axis values. The builder
// writes the numbers and calls update(); the widget only scales and paints.
#pragma once

#include <QWidget>

#include <vector>

namespace quorvane {

class PnlCurveWidget : public QWidget {
public:
    explicit PnlCurveWidget(QWidget* parent = nullptr);
    ~PnlCurveWidget() override;

    std::vector<double> prices; // ascending
    std::vector<double> pnl;    // one per price
    std::vector<double> breakevens;
    double spot = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
