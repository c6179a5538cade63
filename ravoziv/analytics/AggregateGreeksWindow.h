// The open positions netted per underlying: the number of legs and the summed delta and gamma
// in units of the underlying (shares of a stock, contracts of a future) and theta in dollars a
// day, from the positions model's unrounded leg snapshot times each leg's multiplier. Greeks of
// different underlyings are never added together; only dollars are summed in the header. A
// row flashes briefly when its underlying's net delta changes.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "panels/kit/FlashTable.h"
#include "render/dense.h"

namespace quorvane {

class BookFollow;
class PositionsModel;

class AggregateGreeksWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString underlying;
        int legs = 0;
        double delta = 0.0; // shares or contracts
        double gamma = 0.0;
        double theta = 0.0; // dollars a day
        double dollarDelta = 0.0;
    };

    static constexpr int kPeriodMs = 1500;
    static constexpr double kFlashThreshold = 1e-9;

    AggregateGreeksWindow(PositionsModel* model, QWidget* parent = nullptr);

    // Largest |dollar delta| first.
    const QList<Row>& rows() const { return m_rows; }
    double netDollarDelta() const { return m_netDollarDelta; }
    // The legs of no known value, left out of every figure (the header names them).
    const QStringList& unknownLegs() const { return m_unknown; }
    double netThetaDollars() const { return m_netTheta; }
    const FlashTable<QString>& flashes() const { return m_flashes; }
    // The header's figures: dollars only, never greeks of different underlyings added up.
    QList<dense::HeaderField> headerFields() const;
    BookFollow* follow() const { return m_follow; }

public slots:
    void recompute();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<PositionsModel> m_model;
    QList<Row> m_rows;
    QStringList m_unknown;
    double m_netDollarDelta = 0.0;
    double m_netTheta = 0.0;
    FlashTable<QString> m_flashes;
    BookFollow* m_follow = nullptr;
};

} // namespace quorvane
