// The strip of index quotes in the top tool bar: per symbol a fixed 148 px cell with its last
// price and its change against the previous day's last close among its recent bars. A live
// trade price at most 15 s old overrides the bars' last. A click makes the cell's symbol current.
#pragma once

#include "desk/RasterCard.h"
#include "market/SteadyClock.h"

#include <QHash>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QTimer;

namespace quorvane {

class EngineHandle;

struct MarqueeQuote {
    double last = 0.0;
    double reference = 0.0;
    double change = 0.0;
    double percent = 0.0;
};

class IndexMarqueeWidget : public RasterCard {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 148;
    // A narrow window's cell: the symbol and its price, the change given up. Every cell keeps its
    // place down to this width, so the strip's last name (VIX) is never cut at the window's edge.
    static constexpr int kCompactCellWidth = 84;

    explicit IndexMarqueeWidget(EngineHandle* engine, QWidget* parent = nullptr);

    void setSymbols(const QStringList& symbols);
    QStringList symbols() const { return m_symbols; }
    // Kept for the cells' own symbols only.
    void setLivePrice(const QString& symbol, double price);
    qsizetype livePriceEntries() const { return m_livePrices.size(); }
    // The clock a live price's 15 s are counted on (unset: the machine's steady clock).
    void setSteadyClockForTest(std::function<std::int64_t()> clock) { m_steady.set(std::move(clock)); }
    // The cell's quote now; none without bars.
    std::optional<MarqueeQuote> quoteOf(const QString& symbol) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The width of one cell at the strip's current width.
    int cellWidth() const;

signals:
    void symbolClicked(const QString& symbol);

protected:
    void paintSurface(SkCanvas* canvas, int width, int height) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    EngineHandle* m_engine = nullptr;
    QStringList m_symbols;
    QHash<QString, double> m_livePrices;
    // When each live price came, on the steady clock: its 15 s are a duration, which a step of
    // the machine's clock (set back an hour, a stopped feed's last print would read live for the
    // hour) must not stretch or cut.
    QHash<QString, std::int64_t> m_liveTimes;
    SteadyClockSeam m_steady;
    QTimer* m_repaint = nullptr;
};

} // namespace quorvane
