// The whole book's P&L for a uniform move of every underlying between -10 % and +10 %, from the
// position deltas and gammas the positions model keeps (a second-order estimate: nothing is
// repriced), with the dollar delta and gamma overlaid, the breakevens marked and the P&L at a
// shock the trader picks.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "analytics/portfolio.h"

class QDoubleSpinBox;
class QLabel;

namespace quorvane {

class BookFollow;
class PositionsModel;

class GreeksSlideWindow : public QWidget {
    Q_OBJECT
public:
    struct Leg {
        QString label;
        bool isOption = false;
        double qty = 0;
        double delta = 0.0;
        double gamma = 0.0;
        double underlying = 0.0;
        double multiplier = 1.0;
    };

    static constexpr int kPeriodMs = 3000;

    GreeksSlideWindow(PositionsModel* model, QWidget* parent = nullptr);

    const QList<Leg>& legs() const { return m_legs; }
    // The book's legs of no known value (a future of no known point value), left out and named.
    const QStringList& unknownLegs() const { return m_unknown; }
    const QList<double>& pnlSeries() const { return m_pnl; }
    const QList<double>& shockGrid() const { return m_shocks; }
    const QList<double>& deltaSeries() const { return m_delta; }
    const QList<double>& gammaSeries() const { return m_gamma; }
    double refSpot() const { return m_refSpot; }
    const portfolio::SlideBreakevens& breakevens() const { return m_breakevens; }
    QDoubleSpinBox* shockBox() const { return m_shock; }
    QString pnlText() const;
    QString pnlStyle() const;
    QString maxGainText() const;
    QString maxLossText() const;
    QString breakevenText() const;
    BookFollow* follow() const { return m_follow; }

public slots:
    void recompute();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildUi();
    void rebuildBook();
    void renderEmpty();
    void clearCurves();
    std::vector<portfolio::SlideLeg> slideLegs() const;

    QPointer<PositionsModel> m_model;
    QDoubleSpinBox* m_shock = nullptr;
    QLabel* m_maxLoss = nullptr;
    QLabel* m_maxGain = nullptr;
    QLabel* m_pnlAt = nullptr;
    QLabel* m_breakeven = nullptr;
    QList<Leg> m_legs;
    QStringList m_unknown;
    QList<double> m_pnl;
    QList<double> m_shocks;
    QList<double> m_delta;
    QList<double> m_gamma;
    double m_refSpot = 0.0;
    portfolio::SlideBreakevens m_breakevens;
    BookFollow* m_follow = nullptr;
};

} // namespace quorvane
