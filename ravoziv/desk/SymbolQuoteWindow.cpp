// The quote card; see SymbolQuoteWindow.h.
#include "desk/SymbolQuoteWindow.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "desk/DeskBars.h"
#include "desk/FreshnessBadge.h"
#include "engine_bridge/EngineHandle.h"
#include "market/FuturesSymbols.h"
#include "market/NewYorkClock.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "selftest/FixedClock.h"
#include "trading/panels/Freshness.h"
#include "core/numtext.h"

namespace quorvane {

// Turns one symbol's engine bars and its pushed bid and ask into a painted quote card. Bars are
// pulled afresh at each paint and reduced by sessionQuoteOf to the day's last, reference, high and
// low; a second, shorter read supplies the sparkline and the volume. Bid and ask arrive through
// setBidAsk and are held with their time stamp until the next paint judges their age. Changing the
// symbol drops them, and a 500 ms timer keeps both the prices and the badge current.
int quotePriceDecimals(const QString& symbol) { return decimalsForTick(tickSizeForSymbol(symbol)); }

namespace {
// A trading day of minute bars, and a little more to reach the previous day's close.
constexpr std::size_t kSessionBars = 1500;
} // namespace

// Walks back from the newest bar, so the input must run oldest first. With a close of 99
// yesterday, then bars opening at 100 and 101 today, the reference moves 101, 100, 99 and ends on
// the previous close. An empty input gives all zeros.
SessionQuote sessionQuoteOf(const QString& symbol, const std::vector<QuorvaneBar>& recent) {
    SessionQuote q;
    if (recent.empty())
        return q;
    const QuorvaneBar& newest = recent.back();
    // The symbol's trading day, never the UTC date (a stock's bars after 20:00 New York are today's).
    const SymbolTradingDays dayOf(symbol);
    const auto quoteDay = [&dayOf](const QuorvaneBar& bar) { return dayOf(barTimeSeconds(bar.time)); };
    const std::int64_t today = quoteDay(newest);
    q.last = newest.close;
    q.high = newest.high;
    q.low = newest.low;
    q.reference = newest.open;
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
        // The first bar of an earlier day ends the walk, which keeps that day's high and low out
        // of today's range. Its close replaces the reference only when above zero; otherwise the
        // day's first open, left by the preceding pass, stands.
        if (quoteDay(*it) < today) {
            if (it->close > 0)
                q.reference = it->close;
            break;
        }
        q.high = std::max(q.high, it->high);
        q.low = std::min(q.low, it->low);
        q.reference = it->open;
    }
    return q;
}

SymbolQuoteWindow::SymbolQuoteWindow(EngineHandle* engine, QWidget* parent)
    : RasterCard(parent), m_engine(engine), m_symbol(QStringLiteral("ES")), m_symbolKey(deskBarKey(m_symbol)) {
    setWindowTitle(QStringLiteral("Quote"));
    setMinimumSize(180, 200);
    m_repaint = new QTimer(this);
    m_repaint->setInterval(500);
    connect(m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_repaint->start();
}

void SymbolQuoteWindow::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_symbolKey = deskBarKey(symbol);
    // The stored prices belong to the previous symbol and would otherwise be shown under the new
    // name until its first book arrived. Setting the same symbol again returns earlier and keeps
    // them.
    m_bid = m_ask = 0.0;
    m_stampMs = 0;
    update();
}

// Stores the prices without asking for a repaint: the timer's next update shows them, so a fast
// book does not force a paint per change.
void SymbolQuoteWindow::setBidAsk(const QString& symbol, double bid, double ask) {
    if (!tradeSymbolMatches(m_symbol, symbol))
        return;
    // Zero stands for a missing side, which the paint writes as a dash.
    m_bid = bid > 0 ? bid : 0.0;
    m_ask = ask > 0 ? ask : 0.0;
    if (m_bid > 0 || m_ask > 0) {
        // One side is enough to stamp the quote. The freshness record goes under the card's own
        // symbol, not the spelling the book came with.
        m_stampMs = fixedOrWallNowMs();
        freshness::Registry::instance().record(m_symbol, freshness::Source::Book, m_stampMs, 0);
    } else {
        m_stampMs = 0;
    }
}

void SymbolQuoteWindow::paintSurface(SkCanvas* c, int width, int height) {
    const bool light = currentThemeRef() == Theme::Light;
    c->clear(light ? SkColorSetRGB(0xFF, 0xFF, 0xFF) : SkColorSetRGB(0x0A, 0x0A, 0x0E));
    const float w = float(width);
    const float h = float(height);

    // These bars, requested as 20, feed only the sparkline, the volume and the fallback below. A
    // null engine gives an empty list and leaves at the next test, which is what allows the engine
    // to be dereferenced after it.
    std::vector<QuorvaneBar> history = m_engine ? readDecimatedBars(*m_engine, 20, m_symbolKey) : std::vector<QuorvaneBar>{};
    if (history.empty()) {
        deskText(c, tr_("Waiting\u2026"), 10, h * 0.5f, 12, deskSkColour(kTextDimmed));
        return;
    }
    const std::vector<QuorvaneBar> recent = readRecentBars(*m_engine, kSessionBars, m_symbolKey);
    if (recent.size() >= 2) {
        const std::int64_t latestMs = barTimeMs(recent.back().time);
        // The spacing of the last two bars is passed on as the expected interval, held at zero
        // should their times run backwards. A lone bar has no spacing and records 0.
        const std::int64_t interval =
            std::max<std::int64_t>(latestMs - barTimeMs(recent[recent.size() - 2].time), 0);
        freshness::Registry::instance().record(m_symbol, freshness::Source::Bar, latestMs, interval);
    } else if (!recent.empty()) {
        freshness::Registry::instance().record(m_symbol, freshness::Source::Bar, barTimeMs(recent.back().time), 0);
    }
    // Without recent bars the last history bar stands in alone, so the change is then that bar's
    // close less its own open.
    const SessionQuote session = sessionQuoteOf(m_symbol, recent.empty() ? std::vector<QuorvaneBar>{history.back()} : recent);
    const double last = session.last;
    const double reference = session.reference;
    const double change = last - reference;
    // The percentage is worked out only against a positive reference, which also avoids a division
    // by zero; otherwise it stays 0 while the absolute change is still shown.
    const double percent = reference > 0 ? change / reference * 100.0 : 0.0;
    const double high = session.high;
    const double low = session.low;
    double volume = 0.0;
    // The sum covers the sparkline's bars, not the trading day used for the change and range.
    for (const QuorvaneBar& b : history)
        volume += b.volume;
    const SkColor trend = deskSkColour(change >= 0 ? kLong : kShort);
    const SkColor primary = deskSkColour(kTextPrimary);
    const SkColor muted = deskSkColour(kTextMuted);

    float y = 14;
    deskText(c, m_symbol, 10, y + 18, 18, primary, true);
    y += 26;
    // Prices print as the symbol's tick writes them: a yen future at two decimals reads 0.01.
    deskText(c, priceStrForSymbol(last, m_symbol), 10, y + 26, 28, primary);
    y += 34;
    deskText(c,
             numtext::finite(change, percent)
                 ? QStringLiteral("%1  (%2%)")
                       .arg(numtext::signedFigure(change, priceDifferenceStr(std::fabs(change), m_symbol, last)),
                            numtext::signedFixed(percent, 2))
                 : numtext::missing(),
             10, y + 13, 13, trend);
    y += 22;

    // Bid and ask with their freshness.
    const float rowBase = y + 10;
    deskText(c, tr_("Bid"), 10, rowBase, 10, muted);
    deskText(c, tr_("Ask"), 100, rowBase, 10, muted);
    const freshness::QuoteJudgement judged = freshness::judgeBookQuote(m_stampMs, fixedOrWallNowMs());
    // Adding 0.5 rounds to the nearest step: an alpha of 0.5 gives 128.
    const int alpha = int(judged.alpha * 255 + 0.5);
    const int decimals = quotePriceDecimals(m_symbol);
    const auto valueText = [decimals](double v) {
        return v > 0 ? numtext::number(v, 'f', decimals) : QStringLiteral("\u2014");
    };
    deskText(c, valueText(m_bid), 34, rowBase, 13, m_bid > 0 ? deskSkColour(kLong, alpha) : muted);
    const QString askText = valueText(m_ask);
    deskText(c, askText, 124, rowBase, 13, m_ask > 0 ? deskSkColour(kShort, alpha) : muted);
    if (judged.showBadge) {
        // Space between the end of the ask and the right margin, less a gap of 8. On a card 240
        // wide with an ask 50 wide, 230 - 174 - 8 leaves 48. The full badge gives way to the short
        // one, and if that does not fit either, none is drawn.
        const float room = (w - 10) - (deskTextWidth(askText, 13) + 124) - 8;
        QString text = freshness::badge(judged.verdict);
        float textWidth = deskTextWidth(text, 9);
        if (textWidth > room) {
            text = freshness::shortBadge(judged.verdict);
            textWidth = deskTextWidth(text, 9);
        }
        if (textWidth > 0 && textWidth <= room)
            deskText(c, text, w - 10 - textWidth, rowBase, 9, deskSkColour(freshness::stateColour(judged.verdict.state)));
    }
    y += 18;

    // The day's range with the last price on it.
    deskText(c, tr_("Day"), 10, y + 10, 9, muted);
    SkPaint fill;
    fill.setColor(deskSkColour(kBorderStrong));
    c->drawRect(SkRect::MakeLTRB(38, y + 4, w - 10, y + 10), fill);
    // The 0.01 floor prevents division by zero on a day without range. With low 100, high 104 and
    // last 103, f is 0.75, and on a 240 wide card the marker starts at 38 + 144 - 1 = 181.
    const double f = std::clamp((last - low) / std::max(high - low, 0.01), 0.0, 1.0);
    const float markerX = float(38 + f * (w - 48) - 1);
    fill.setColor(trend);
    c->drawRect(SkRect::MakeLTRB(markerX, y + 2, markerX + 3, y + 12), fill);
    deskText(c, priceStrForSymbol(low, m_symbol), 38, y + 22, 9, muted);
    const QString highText = priceStrForSymbol(high, m_symbol);
    deskText(c, highText, w - 10 - deskTextWidth(highText, 9), y + 22, 9, muted);
    y += 30;

    // Sparkline of the closes, with the last price as a dot on the same scale.
    const float top = y + 4;
    // The 24 keeps room for the footer; the minimum of 20 stops the plot collapsing or inverting
    // on a short card.
    const float plotHeight = std::max(h - 24 - top, 20.0f);
    SkPaint frame;
    frame.setStyle(SkPaint::kStroke_Style);
    frame.setStrokeWidth(1);
    frame.setColor(deskSkColour(kBorder));
    c->drawRect(SkRect::MakeLTRB(10, top, w - 10, top + plotHeight), frame);
    double minClose = history.front().close;
    double maxClose = minClose;
    for (const QuorvaneBar& b : history) {
        minClose = std::min(minClose, b.close);
        maxClose = std::max(maxClose, b.close);
    }
    // Equal closes would otherwise divide by zero; with the floor they draw as a flat line along
    // the bottom of the frame.
    const double range = std::max(maxClose - minClose, 0.01);
    const auto yOf = [&](double v) { return float(top + (1.0 - (v - minClose) / range) * plotHeight); };
    const std::size_t n = history.size();
    // A single bar has no line, and n - 1 would be a zero divisor. With 20 bars on a 240 wide
    // card, x runs from 10 to 230, the frame's own edges.
    if (n > 1) {
        SkPath path;
        for (std::size_t i = 0; i < n; ++i) {
            const float x = float(10 + double(i) / double(n - 1) * (w - 20));
            if (i == 0)
                path.moveTo(x, yOf(history[i].close));
            else
                path.lineTo(x, yOf(history[i].close));
        }
        SkPaint line;
        line.setAntiAlias(true);
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1.6f);
        line.setColor(trend);
        c->drawPath(path, line);
    }
    SkPaint dot;
    dot.setAntiAlias(true);
    dot.setColor(trend);
    c->drawCircle(w - 12, yOf(last), 2.5f, dot);
    deskText(
        c,
        trCount("Vol %1  -  %2 bar", "Vol %1  -  %2 bars", qint64(n)).arg(numtext::number(volume, 'f', 0)).arg(int(n)),
        10, h - 8, 9, deskSkColour(kTextDimmed));
}

} // namespace quorvane
