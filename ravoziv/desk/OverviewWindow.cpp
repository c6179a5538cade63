// The overview tiles; see OverviewWindow.h.
#include "desk/OverviewWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "desk/DeskPaint.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "desk/DeskBars.h"
#include "market/BarTime.h"
#include "market/NewYorkClock.h"
#include "market/PriceText.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"
#include "trading/panels/Freshness.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

} // namespace

// Draws a grid of symbol tiles and turns a left click on one into a symbol change on the bus. The
// gated recompute only marks the content dirty; paintContent then reads up to sixteen recent bars
// per symbol, reports their freshness, rebuilds m_cells and draws from them. tileFigures reduces a
// symbol's bars to the numbers on its tile, and gives zeros when there are no bars.
// mousePressEvent tests the click against the rectangles left by the last paint, so layout and hit
// test share one source.
TileFigures tileFigures(const QString& symbol, const std::vector<QuorvaneBar>& bars) {
    TileFigures t;
    if (bars.empty())
        return t;
    const QuorvaneBar& newest = bars.back();
    t.last = newest.close;
    t.volume = newest.volume;
    // The symbol's trading day, never the UTC date: ES's evening after the 18:00 reopen is tomorrow's.
    const SymbolTradingDays dayOf(symbol);
    const QuorvaneBar* prior =
        lastBarOfAnEarlierDay(bars, [&dayOf](const QuorvaneBar& bar) { return dayOf(barTimeSeconds(bar.time)); });
    // With an earlier day's close of 5000 and a newest close of 5050 the change is 50 and the
    // percent 1.00. When the bars hold no earlier day, the newest bar is measured against its own
    // open: open 100 and close 101 give a change of 1.
    t.reference = prior ? prior->close : newest.open;
    t.change = t.last - t.reference;
    // Over the size of the reference: crude up from -40 to -37.50 is +6.25%, not -6.25% or nothing.
    t.percent = t.reference > 0 || t.reference < 0 ? t.change / std::fabs(t.reference) * 100.0 : 0.0;
    return t;
}

// Below 310 px two columns are kept and the tiles get narrower than 155 px. Twenty tiles at 540 px
// give 540 / 155 = 3 columns, and at 4000 px they stop at 20. A single tile is laid out in two
// columns, so it fills half the width.
int overviewColumns(int tiles, int width) {
    if (width < 310)
        return 2;
    return std::max(1, std::min(tiles >= 3 ? tiles : 2, width / 155));
}

OverviewWindow::OverviewWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_bus(bus) {
    setWindowTitle(QStringLiteral("Overview"));
    setMinimumSize(540, 360);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_symbols = {QStringLiteral("ES"),  QStringLiteral("NQ"),       QStringLiteral("RTY"),  QStringLiteral("YM"),
                 QStringLiteral("VIX"), QStringLiteral("DXY"),      QStringLiteral("CL"),   QStringLiteral("NG"),
                 QStringLiteral("GC"),  QStringLiteral("SI"),       QStringLiteral("HG"),   QStringLiteral("ZN"),
                 QStringLiteral("BTC"), QStringLiteral("ETH-PERP"), QStringLiteral("AAPL"), QStringLiteral("NVDA"),
                 QStringLiteral("MSFT"), QStringLiteral("META"),    QStringLiteral("TSLA"), QStringLiteral("AMZN")};
    // No figures are cached between ticks: the bars are read again inside the paint.
    startGatedRecompute(500, [this] { markContentDirty(); });
}

void OverviewWindow::setSymbols(const QList<QString>& symbols) {
    m_symbols = symbols;
    markContentDirty();
}

void OverviewWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // These rectangles are already mirrored for a right-to-left desk, so the point is compared as
    // it comes. Without a bus a hit only asks for a repaint.
    for (const Cell& c : m_cells)
        if (c.rect.contains(at)) {
            if (m_bus)
                m_bus->setSymbol(c.symbol);
            markContentDirty();
            return;
        }
}

void OverviewWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect, kBg);
    const int n = int(m_symbols.size());
    // All bars are read before anything below is drawn, because the header's status needs the
    // count of symbols without data. The tiles then use the same bars, so header and grid agree.
    // With no engine each entry stays empty and counts as missing.
    std::vector<std::vector<QuorvaneBar>> tileBars(static_cast<std::size_t>(n));
    int missing = 0;
    for (int i = 0; i < n; ++i) {
        if (m_engine)
            tileBars[std::size_t(i)] = readRecentBars(*m_engine, 16, deskBarKey(m_symbols[i]));
        const auto& b = tileBars[std::size_t(i)];
        if (b.empty()) {
            ++missing;
            continue;
        }
        const std::int64_t last = barTimeMs(b.back().time);
        // The spacing of the two newest bars in milliseconds: 10:00 and 10:05 give 300000. A
        // single bar gives 0, and so do times that run backwards, so the registry never gets a
        // negative interval.
        const std::int64_t interval = b.size() >= 2 ? std::max<std::int64_t>(last - barTimeMs(b[b.size() - 2].time), 0) : 0;
        freshness::Registry::instance().record(m_symbols[i], freshness::Source::Bar, last, interval);
    }
    QString status = trCountArg("%1 SYMBOL", "%1 SYMBOLS", n);
    if (missing > 0)
        status += QStringLiteral(" \u00B7 ") + tr_("%1 NO DATA").arg(missing);
    const int h =
        dense::panelHeader(p, W, tr_("OVERVIEW"), status, missing > 0 ? kTextMuted : kTextDimmed, QString(), false);
    // Cleared ahead of the early return below, so a click cannot hit tiles that are no longer
    // drawn. That return also keeps an empty list from reaching the division by rows.
    m_cells.clear();
    const QRect body(0, h, W, H - h);
    if (n == 0 || H - h < 24) {
        dense::honestEmpty(p, body, tr_("NO SYMBOLS"));
        return;
    }
    const int columns = overviewColumns(n, W);
    // Rounded up so a part-filled last row gets its space: 20 symbols in 6 columns give 25 / 6 = 4
    // rows, the last with 2 tiles.
    const int rows = (n + columns - 1) / columns;
    const double cellW = double(W) / columns;
    const double cellH = double(H - h) / rows;
    // Placed left to right once; an Arabic desk reads the board from the right, the first symbol
    // at the top right, each tile from its right edge; a click finds the tile where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const int leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const int trailing = side.align(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < n; ++i) {
        const int col = i % columns;
        const int row = i / columns;
        // Each tile ends one pixel before the next one's truncated start, so the fractional widths
        // leave neither gap nor overlap: 1000 px in 6 columns puts the first tile at 0 to 165 and
        // the second at 166 to 332. The order must match m_symbols and tileBars, which the drawing
        // loop reads by the same index.
        m_cells.push_back({side.box(QRect(QPoint(int(cellW * col), h + int(cellH * row)),
                                          QPoint(int(cellW * (col + 1)) - 1, h + int(cellH * (row + 1)) - 1))),
                           m_symbols[i]});
    }
    const QString current = m_bus ? m_bus->symbol().toUpper() : QString();
    const QFont base = font();
    for (int i = 0; i < n; ++i) {
        const QRect& r = m_cells[std::size_t(i)].rect;
        const QString& symbol = m_symbols[i];
        const int x1 = r.left();
        const int y1 = r.top();
        const int x2 = r.right();
        const int y2 = r.bottom();
        const auto textBox = [&](int top, int bottom) { return QRect(QPoint(x1 + 8, top), QPoint(x2 - 8, bottom)); };
        p.fillRect(r, kBgCard);
        p.setPen(QPen(kBorder, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // Only the right and bottom edges are drawn here. A neighbour or the closing frame
        // supplies the other two, which avoids double lines between tiles.
        p.drawLine(x2, y1, x2, y2);
        p.drawLine(x1, y2, x2, y2);
        QFont symbolFont = deskFont(base, 10, QFont::Bold);
        quorvane::setTracking(symbolFont, QFont::PercentageSpacing, 106);
        p.setFont(symbolFont);
        p.setPen(kSpark);
        p.drawText(textBox(y1 + 3, y1 + 18), leading, symbol);
        const auto& b = tileBars[std::size_t(i)];
        if (b.empty()) {
            p.setFont(deskFont(base, 9.5, QFont::Normal));
            p.setPen(kTextDimmed);
            p.drawText(textBox(y1 + 22, y1 + 37), leading, QStringLiteral("\u2014"));
        } else {
            const TileFigures t = tileFigures(symbol, b);
            const QColor dir = t.change >= 0 ? kLong : kShort;
            // The triangle is built around a point, not a box passed through side.box, so its
            // mirrored position is chosen by hand. Y grows downwards, so the apex at -3 points up;
            // an unchanged price counts as up.
            const QPointF c(side.mirrored ? x1 + 9 : x2 - 9, y1 + 11);
            const QPolygonF tri = t.change >= 0
                                      ? QPolygonF({c + QPointF(-4, 3), c + QPointF(4, 3), c + QPointF(0, -3)})
                                      : QPolygonF({c + QPointF(-4, -3), c + QPointF(4, -3), c + QPointF(0, 3)});
            p.setPen(Qt::NoPen);
            p.setBrush(dir);
            p.drawPolygon(tri);
            p.setBrush(Qt::NoBrush);
            p.setFont(deskFont(base, 12, QFont::Bold));
            p.setPen(kTextPrimary);
            // Prices print as the symbol's tick writes them.
            p.drawText(textBox(y1 + 18, y1 + 36), leading, priceStrForSymbol(t.last, symbol));
            p.setFont(deskFont(base, 9, QFont::Normal));
            p.setPen(dir);
            p.drawText(textBox(y1 + 38, y1 + 50), leading, numtext::orMissing(t.change, [&] {
                           return numtext::leftToRight((t.change >= 0 ? QStringLiteral("+") : QString()) +
                                                       priceDifferenceStr(t.change, symbol, t.last));
                       }));
            p.setFont(deskFont(base, 9, QFont::Bold));
            p.drawText(textBox(y1 + 38, y1 + 50), trailing,
                       numtext::leftToRight(numtext::asprintfPlusOnZero("%+.2f%%", t.percent)));
            // The sparkline's box is 69 px shorter than y2 - y1, so the least passing value, 78,
            // leaves it 9 px. One close alone makes no line.
            if ((y2 - y1) - 68 > 9 && b.size() >= 2) {
                QList<double> closes;
                for (const QuorvaneBar& bar : b)
                    closes.append(bar.close);
                dense::sparkline(p, QRectF(QPointF(x1 + 8, y1 + 53), QPointF(x2 - 8, y2 - 16)), closes, dir,
                                 t.reference, true, QColor());
            }
            // The volume line starts at y2 - 14 and the change row ends at y1 + 50; in a shorter
            // tile the volume is left out so the two do not overprint.
            if (y1 + 51 <= y2 - 14) {
                p.setFont(deskFont(base, 8, QFont::Normal));
                p.setPen(kTextDimmed);
                p.drawText(textBox(y2 - 14, y2 - 3), leading, tr_("VOL %1").arg(dense::fmtCompactCount(t.volume)));
            }
        }
        // Drawn after the tile's content so nothing covers the outline. Both sides are compared in
        // upper case.
        if (!current.isEmpty() && current == symbol.toUpper()) {
            p.setPen(QPen(kAccentMag, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1, y2 - y1));
        }
    }
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offsets centre the 1 px line on whole pixels, which keeps it sharp under
    // antialiasing.
    p.drawRect(QRectF(0.5, h + 0.5, W - 1, H - 1 - h));
}

} // namespace quorvane
