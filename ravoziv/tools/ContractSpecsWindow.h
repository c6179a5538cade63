// The contract card of the desk symbol: tick value and size, instrument kind, exchange, point
// value and currency, with a line on what one tick is worth per contract. Every value comes
// from the terminal's own instrument tables; a futures root they do not know is shown as not
// tabled, never with guessed values.
#pragma once

#include "render/PerfPanel.h"

#include <QString>

namespace quorvane {

class ContractSpecsWindow : public PerfPanel {
    Q_OBJECT
public:
    explicit ContractSpecsWindow(QWidget* parent = nullptr);

    // What the card shows for a symbol (trimmed and upper-cased already).
    struct Spec {
        double tick = 0;
        double multiplier = 0;
        bool futures = false;
        bool notTabled = false; // a futures root the tick and multiplier tables do not know
        QString kind;           // "Futures", "Crypto", "Equity"
        QString exchange;       // "—" for anything but futures
        QString currency;
        QString money; // "$" or "€"
    };
    static Spec specFor(const QString& symbol);
    // Fixed with 8 decimals, trailing zeros and a trailing point removed: 0.25, 1, 0.0000005.
    static QString fmtTick(double tick);

    QString symbol() const { return m_symbol; }

public slots:
    // Trimmed and upper-cased; an equal symbol changes nothing.
    void setSymbol(const QString& symbol);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    QString m_symbol;
};

} // namespace quorvane
