// The contract card of the desk symbol: tick value and size, instrument kind, exchange, point
// value, currency and session, with a line on what one tick is worth per contract. Every value of
// a futures contract comes from the terminal's one contract table; a futures root it does not
// hold shows "unknown", never a guessed value.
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
        double tickValue = 0;
        bool futures = false;
        bool notTabled = false; // a futures root the contract table does not hold
        // A coin: its step follows its price (a cent from 1 up, SHIB's 0.00000001), which the
        // card does not know, so it states no single tick.
        // An option's too: its step follows its premium.
        bool tickByPrice = false;
        // A spread of two months of one tabled root: its tick is the exchange's own for the
        // spread (an ES calendar's 0.05 against the outright's 0.25), which the table does not
        // hold; its point value, exchange and session are the root's.
        bool spreadTick = false;
        // A spot currency pair: priced by the unit of its base currency ("EUR" of EURUSD).
        QString perUnitOf;
        QString kind;           // "Futures", "Spread", "Option", "Crypto", "Forex", "Equity"
        QString exchange;       // "—" but for futures and options on them, "unknown" when not tabled
        QString currency;       // "unknown" when not tabled; a pair's quote currency
        QString money;          // "$", "€", or the currency's code and a blank ("JPY ")
        QString session;        // "—" for anything but futures, "unknown" when the table has none
    };
    static Spec specFor(const QString& symbol);
    // Fixed with 8 decimals, trailing zeros and a trailing point removed: 0.25, 1, 0.0000005.
    static QString fmtTick(double tick);
    // Money to the cent, and to the fraction of a cent a Treasury tick is worth: 12.50, 15.625,
    // 7.8125, 1000000.00.
    static QString fmtMoney(double value);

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
