// The Fed's dollar liquidity swaps to foreign central banks: the total outstanding, the
// service's regime word as a pill, a row per counterparty (outstanding with a bar, term and
// rate, last operation) and the weekly dollars provided with the peak weeks marked. Asks every
// hour, shown or not.
#pragma once

#include <QList>

#include "panels/rates/FreshnessPanel.h"

namespace quorvane {

class FxSwapLinesWindow : public FreshnessPanel {
    Q_OBJECT
public:
    struct Swap {
        QString shortName;
        double outstanding = 0; // dollars
        double lastAmount = 0;
        QString lastDate;
        double rate = 0; // percent
        bool ratePresent = false;
        int termDays = 0;
        bool termPresent = false;
        bool outstandingNow = false;
    };
    struct Unit {
        const char* name;
        double scale;
    };

    static constexpr const char* kPath = "/api/panels/fx-swap-lines";

    FxSwapLinesWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // "7d · 0.52%", either part alone, or empty.
    static QString termRateText(const Swap& swap);
    // The unit of the weekly chart for its largest amount: "$T", "$B", "$M", "$K" or "$".
    static Unit unitFor(double largest);

    double totalOutstanding() const { return m_total; }
    const QString& regime() const { return m_regime; }
    const QList<Swap>& counterparties() const { return m_swaps; }
    const QList<double>& history() const { return m_history; }

protected:
    bool readDocument(const QJsonObject& root) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    double m_total = 0;
    QString m_regime;
    QList<Swap> m_swaps;
    QList<double> m_history;
    QString m_asOf;
};

} // namespace quorvane
