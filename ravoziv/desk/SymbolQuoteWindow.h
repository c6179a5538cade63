// The quote card of one symbol: last price, change over the engine's history, best bid and ask
// with a freshness badge, the range of the history, a 20-point sparkline and a volume footer.
// Bars are read from the engine at each paint; bid and ask come from the depth stream.
#pragma once

#include "desk/RasterCard.h"

#include <QString>

#include <cstdint>
#include <vector>

#include "quorvane_engine.h"

class QTimer;

namespace quorvane {

class EngineHandle;

// The decimals a symbol's bid and ask print with: its tick's, by the rule every price is written
// with (market/PriceText.h).
int quotePriceDecimals(const QString& symbol);

// The card's figures for the symbol's trading day of the newest bar (symbolTradingDay: a future's
// trade day from the 18:00 New York reopen, a stock's New York date), from recent bars oldest first: the
// change runs from the previous day's last close (the watchlist's reference; the day's first open
// when the bars hold no earlier day), and the range is the day's high and low.
struct SessionQuote {
    double last = 0.0;
    double reference = 0.0;
    double high = 0.0;
    double low = 0.0;
};
SessionQuote sessionQuoteOf(const QString& symbol, const std::vector<QuorvaneBar>& recent);

class SymbolQuoteWindow : public RasterCard {
    Q_OBJECT
public:
    explicit SymbolQuoteWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // A slot, so that whatever hands panels a symbol by name (the panel shot) reaches the card.
    Q_INVOKABLE void setSymbol(const QString& symbol);
    // A book's best prices; ignored unless the book's symbol is this window's contract.
    void setBidAsk(const QString& symbol, double bid, double ask);

    QString symbol() const { return m_symbol; }
    std::uint64_t symbolKey() const { return m_symbolKey; }
    double bid() const { return m_bid; }
    double ask() const { return m_ask; }
    std::int64_t bidAskStampMs() const { return m_stampMs; }

    QSize sizeHint() const override { return {240, 240}; }

protected:
    void paintSurface(SkCanvas* canvas, int width, int height) override;

private:
    EngineHandle* m_engine = nullptr;
    QString m_symbol;
    std::uint64_t m_symbolKey = 0;
    double m_bid = 0.0;
    double m_ask = 0.0;
    std::int64_t m_stampMs = 0;
    QTimer* m_repaint = nullptr;
};

} // namespace quorvane
