// How concentrated the open book is: each name's share of the total notional, the
// Herfindahl-Hirschman index and its effective number of names, the Gini coefficient, the top
// name's and top five's shares and a verdict. The names are the positions model's underlyings;
// a name's notional is the absolute dollar delta of its legs (a stock's market value, an
// option's delta-adjusted exposure).
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "render/PerfPanel.h"

namespace quorvane {

class BookFollow;
class PositionsModel;

class ConcentrationRiskWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Holding {
        QString symbol;
        QString sector; // empty until assigned from the sector table
        double notional = 0.0;
    };

    static constexpr int kPeriodMs = 3000;

    explicit ConcentrationRiskWindow(PositionsModel* model, QWidget* parent = nullptr);

    // Largest notional first.
    const QList<Holding>& holdings() const { return m_holdings; }
    // The book's legs of no known value, left out of the weights (the header names them).
    const QStringList& unknownLegs() const { return m_unknown; }
    double totalNotional() const { return m_total; }
    double gini() const { return m_gini; }
    // False while the book's total notional is too small to weigh (portfolio::kLeastWeighedNotional):
    // then no measure is shown and the verdict says so.
    bool weighed() const { return m_weighed; }
    double hhi() const { return m_hhi; }
    double topShare() const;
    double top5Share() const;
    double effectiveN() const;
    QString verdict() const;
    // The table's sector of a symbol: exact text, "Other" when unknown.
    static QString sectorOf(const QString& symbol);
    // Holdings handed in directly take the place of the model's (tests, a list from elsewhere).
    void setHoldings(const QList<Holding>& holdings);

public slots:
    void recompute();

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void loadHoldings();

    QPointer<PositionsModel> m_model;
    QList<Holding> m_holdings;
    QStringList m_unknown;
    bool m_handedIn = false;
    double m_total = 0.0;
    double m_gini = 0.0;
    bool m_weighed = false;
    double m_hhi = 0.0;
    BookFollow* m_follow = nullptr;
};

} // namespace quorvane
