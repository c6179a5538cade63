// The index marquee; see IndexMarqueeWidget.h.
#include "desk/IndexMarqueeWidget.h"

#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "desk/DeskBars.h"
#include "market/Instruments.h"
#include "market/BarTime.h"
#include "market/NewYorkClock.h"
#include "market/NormalizedSymbol.h"
#include "market/PriceText.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/skia_text.h"
#include "core/numtext.h"

namespace quorvane {

IndexMarqueeWidget::IndexMarqueeWidget(EngineHandle* engine, QWidget* parent)
    : RasterCard(parent), m_engine(engine),
      m_symbols({QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("RTY"), QStringLiteral("YM"),
                 QStringLiteral("BTC"), QStringLiteral("VIX")}) {
    setFixedHeight(32);
    setMouseTracking(false);
    setAutoFillBackground(false);
    // The cells read the engine's bars as they paint, so the strip repaints on a half-second
    // timer while it is shown; put away (in its tool bar's overflow, or the bar hidden) it sleeps.
    m_repaint = new QTimer(this);
    m_repaint->setInterval(500);
    connect(m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void IndexMarqueeWidget::showEvent(QShowEvent* event) {
    RasterCard::showEvent(event);
    m_repaint->start();
}

void IndexMarqueeWidget::hideEvent(QHideEvent* event) {
    RasterCard::hideEvent(event);
    m_repaint->stop();
}

QSize IndexMarqueeWidget::sizeHint() const { return {kCellWidth * int(m_symbols.size()), 32}; }

QSize IndexMarqueeWidget::minimumSizeHint() const {
    return {kCompactCellWidth * std::max<int>(1, int(m_symbols.size())), 32};
}

int IndexMarqueeWidget::cellWidth() const {
    if (m_symbols.isEmpty())
        return kCellWidth;
    return std::clamp(width() / int(m_symbols.size()), kCompactCellWidth, kCellWidth);
}

void IndexMarqueeWidget::setSymbols(const QStringList& symbols) {
    // A currency pair kept in a quote page's form ("EURUSD=X", as earlier Welcomes stored the
    // tape) is the pair the feed prints and a click puts on the desk: its six letters.
    m_symbols.clear();
    for (const QString& s : symbols) {
        const QString pair = currencyPairCode(s);
        m_symbols.append(pair.isEmpty() ? s : pair);
    }
    // A symbol no cell shows any more takes its live price with it.
    for (auto it = m_livePrices.begin(); it != m_livePrices.end();) {
        if (!m_symbols.contains(it.key(), Qt::CaseInsensitive)) {
            m_liveTimes.remove(it.key());
            it = m_livePrices.erase(it);
        } else {
            ++it;
        }
    }
    updateGeometry();
    update();
}

void IndexMarqueeWidget::setLivePrice(const QString& symbol, double price) {
    if (!(price > 0 || price < 0) || symbol.isEmpty())
        return;
    // The cells' own symbols only: the feed hands over every symbol it prints, and a price kept
    // for each would grow the terminal with every new name a feed ever sends.
    if (!m_symbols.contains(symbol, Qt::CaseInsensitive))
        return;
    // Below zero only where the market trades there (crude, a calendar spread), asked only of
    // such a rare print.
    if (price < 0 && !canTradeBelowZero(symbol))
        return;
    const QString key = symbol.toUpper();
    m_livePrices[key] = price;
    m_liveTimes[key] = m_steady();
}

std::optional<MarqueeQuote> IndexMarqueeWidget::quoteOf(const QString& symbol) const {
    if (!m_engine)
        return std::nullopt;
    const std::vector<QuorvaneBar> bars = readRecentBars(*m_engine, 8, deskBarKey(symbol));
    if (bars.empty())
        return std::nullopt;
    MarqueeQuote q;
    q.last = bars.back().close;
    // The previous day's last close among the recent bars, else the oldest of them; the day is the
    // symbol's trading day, never the UTC date (ES's evening after the 18:00 reopen is tomorrow's).
    const SymbolTradingDays dayOf(symbol);
    const QuorvaneBar* prior =
        lastBarOfAnEarlierDay(bars, [&dayOf](const QuorvaneBar& bar) { return dayOf(barTimeSeconds(bar.time)); });
    q.reference = prior ? prior->close : bars.front().close;
    const QString key = symbol.toUpper();
    const auto at = m_liveTimes.constFind(key);
    // Only market prices are kept, so any held one stands for the cell.
    if (at != m_liveTimes.cend() && m_steady() - at.value() <= 14999 && m_livePrices.contains(key))
        q.last = m_livePrices.value(key);
    q.change = q.last - q.reference;
    // Over the size of the reference, so crude rising from -40 to -37.50 reads +6.25%.
    q.percent = q.reference > 0 || q.reference < 0 ? q.change / std::fabs(q.reference) * 100.0 : 0.0;
    return q;
}

void IndexMarqueeWidget::paintSurface(SkCanvas* c, int width, int height) {
    c->clear(deskSkColour(kBg));
    SkPaint line;
    line.setColor(deskSkColour(kBorder));
    line.setStrokeWidth(1);
    c->drawLine(0, 0.5f, float(width), 0.5f, line);
    c->drawLine(0, float(height) - 0.5f, float(width), float(height) - 0.5f, line);
    // One baseline that centres the bold 10 px price.
    SkFont priceFont(monoTypefaceBold(), 10);
    SkFontMetrics metrics;
    priceFont.getMetrics(&metrics);
    const float baseline = float(std::lround((height - (metrics.fAscent + metrics.fDescent)) * 0.5));
    const SkColor noData =
        currentThemeRef() == Theme::Light ? deskSkColour(kTextDimmed) : SkColorSetRGB(0x4A, 0x4F, 0x57);
    const int cell = cellWidth();
    const bool compact = cell < kCellWidth;
    for (int i = 0; i < int(m_symbols.size()); ++i) {
        const float x0 = float(cell * i);
        if (i > 0)
            c->drawLine(x0 + 0.5f, 7, x0 + 0.5f, float(height - 7), line);
        const QString& symbol = m_symbols[i];
        const std::optional<MarqueeQuote> q = quoteOf(symbol);
        c->save();
        c->clipRect(SkRect::MakeLTRB(x0, 0, x0 + float(cell), float(height)));
        deskText(c, symbol, x0 + 8, baseline, 8.5f, deskSkColour(kTextMuted));
        if (q) {
            // The symbol's own tick decides the decimals: a yen future at two decimals reads 0.01.
            const QString price = priceStrForSymbol(q->last, symbol);
            const float priceRight = compact ? x0 + float(cell) - 6 : x0 + 94;
            deskText(c, price, std::max(x0 + 38, priceRight - deskTextWidth(price, 10, true)), baseline, 10,
                     deskSkColour(kTextPrimary), true);
            if (compact) {
                c->restore();
                continue;
            }
            const QString change = numtext::orMissing(q->percent, [&] {
                return numtext::signedFixed(q->percent, 2) + QLatin1Char('%');
            });
            deskText(c, change, x0 + 140 - deskTextWidth(change, 8.5f), baseline, 8.5f,
                     deskSkColour(q->change >= 0 ? kLong : kShort));
        } else {
            const QString dash = QStringLiteral("\u2014");
            deskText(c, dash, (compact ? x0 + float(cell) - 6 : x0 + 94) - deskTextWidth(dash, 10, true), baseline, 10,
                     noData, true);
        }
        c->restore();
    }
}

void IndexMarqueeWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int cell = int(event->position().x() / cellWidth());
    if (event->position().x() >= 0 && cell < int(m_symbols.size()))
        emit symbolClicked(m_symbols[cell]);
}

} // namespace quorvane
