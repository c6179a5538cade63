// The profit and loss at expiry of a textbook option strategy: one of seven presets around a
// typed underlying price, its legs, the extremes and breakevens over every price, and the
// payoff diagram with a hover readout. No market data: every number follows from the preset
// and the price.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "analytics/portfolio.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QTableWidget;

namespace quorvane {

class OptionsPayoffWindow : public QWidget {
    Q_OBJECT
public:
    using Leg = portfolio::PayoffLeg;
    enum Preset : int {
        LongCall = 0,
        BullCallSpread = 1,
        IronCondor = 2,
        Butterfly = 3,
        Straddle = 4,
        Strangle = 5,
        CoveredCall = 6,
    };

    explicit OptionsPayoffWindow(QWidget* parent = nullptr);

    double payoffAt(double price) const;
    const std::vector<Leg>& legs() const { return m_legs; }
    double spot() const { return m_spot; }
    QComboBox* presetBox() const { return m_preset; }
    QDoubleSpinBox* spotBox() const { return m_spotBox; }
    QTableWidget* legsTable() const { return m_table; }
    QString maxProfitText() const;
    QString maxLossText() const;
    QString breakevenText() const;
    // The prices where the diagram marks a breakeven (interpolated on its grid).
    std::vector<double> diagramBreakevens() const;

public slots:
    void onPresetChanged(int index);
    void onSpotChanged(double price);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void buildUi();
    void rebuildLegsForPreset(int preset);
    void refreshSummary();

    QComboBox* m_preset = nullptr;
    QDoubleSpinBox* m_spotBox = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_maxProfit = nullptr;
    QLabel* m_maxLoss = nullptr;
    QLabel* m_breakevens = nullptr;
    std::vector<Leg> m_legs;
    double m_spot = 100.0;
    // The spot's strike grid: how many decimals strikes, premiums and breakevens are shown with.
    portfolio::StrikeGrid m_grid = portfolio::strikeGrid(100.0);
    int m_hoverX = -1;
};

} // namespace quorvane
