// The paper book's pass: the rows, lines and tags of the working orders, the bracket connectors,
// the position's line and chips, and the press, click and drag of an order row.
#include "chart/PaperTradingLayer.h"

#include "chart/FrameKey.h"
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "core/numtext.h"
#include "market/Instruments.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRRect.h"
#include "render/canvas/skia_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quorvane {

namespace {

// Paints the paper orders and position over the price pane and turns a press on an order row into
// a cancel or a new price. The setters bump a generation that feeds the content key, so a changed
// book gives a different key. Painting rebuilds the row rectangles that hit testing and presses
// read, so the pointer works against the last painted frame. A press stores the row's order id,
// moves turn it into a drag price that the next paint shows, and the release reports the outcome
// and clears the hold. The stored orders are not changed by a drag; a new price arrives through
// the setter.
constexpr float kPaperDragPx = 4.0f;

struct PaperCell {
    char text[24] = {};
    uint32_t bg = 0, ink = 0;
    bool bold = false;
    float width = 0;
};

struct PaperRowPainter {
    SkCanvas* canvas;
    SkFont regular, bold;

    // Stores each cell's width for draw, so it must run first on the same cells. Each cell gets 10
    // px of padding and neighbours are 1 px apart: text widths of 6, 12 and 18 give 2 + 16 + 22 +
    // 28 = 68.
    float widthOf(PaperCell* cells, int n) {
        float w = float(n - 1);
        for (int i = 0; i < n; ++i) {
            cells[i].width = measureAscii(cells[i].bold ? bold : regular, cells[i].text, std::strlen(cells[i].text));
            w += cells[i].width + 10;
        }
        return w;
    }
    void draw(const PaperCell* cells, int n, float x, float y, float W) {
        SkPaint back(0xe0020202);
        back.setAntiAlias(true);
        canvas->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(x - 1, y - 8.5f, x + W + 1, y + 8.5f), 3.5f, 3.5f),
                          back);
        float cx = x;
        for (int i = 0; i < n; ++i) {
            const PaperCell& c = cells[i];
            SkPaint bg(c.bg);
            bg.setAntiAlias(true);
            canvas->drawRRect(
                SkRRect::MakeRectXY(SkRect::MakeLTRB(cx, y - 7.5f, cx + c.width + 10, y + 7.5f), 2.5f, 2.5f), bg);
            SkPaint ink(c.ink);
            ink.setAntiAlias(true);
            drawCachedText(canvas, c.text, cx + 5, y + 3.5f, c.bold ? bold : regular, ink);
            // The text width plus 10 of padding and the 1 px gap, the same sums as in widthOf, so
            // the last cell ends exactly at x + W.
            cx += c.width + 11;
        }
    }
};

// Copies the text, so a caller may reuse its buffer for the next cell; anything beyond 23 bytes is
// cut. The width stays unset until widthOf.
void paperCell(PaperCell& c, const char* text, uint32_t bg, uint32_t ink, bool bold = false) {
    std::snprintf(c.text, sizeof c.text, "%s", text);
    c.bg = bg;
    c.ink = ink;
    c.bold = bold;
}

} // namespace

bool PaperTradingLayer::setOrders(const QList<PaperOrder>& orders) {
    // Compared position by position, so the same orders in another sequence count as a change. The
    // sequence matters to paint, which places the price tags in that order.
    const auto same = [](const PaperOrder& a, const PaperOrder& b) {
        return a.id == b.id && a.buy == b.buy && a.quantity == b.quantity && a.price == b.price && a.kind == b.kind &&
               a.bracketGroupId == b.bracketGroupId && a.bracketChild == b.bracketChild;
    };
    if (orders.size() == m_orders.size() && std::equal(orders.begin(), orders.end(), m_orders.begin(), same))
        return false;
    m_orders = orders;
    ++m_generation;
    changed(ChartLayerChange::Marks);
    return true;
}

bool PaperTradingLayer::setPosition(const PaperPosition& p) {
    // The mark is compared too, since a new mark alone changes the profit chip.
    const PaperPosition& q = m_position;
    if (p.quantity == q.quantity && p.averagePrice == q.averagePrice && p.markPrice == q.markPrice)
        return false;
    m_position = p;
    ++m_generation;
    changed(ChartLayerChange::Marks);
    return true;
}

uint64_t PaperTradingLayer::contentKey(const ChartLayerView&) const {
    FrameKey k;
    // The last trade is part of the key because the distance chips of working orders are measured
    // from it.
    k.add(m_generation).addD(m_in.shownLo).addD(m_in.shownHi).add(uint64_t(m_in.decimals)).addD(m_in.lastTradePrice);
    k.flag(m_dragActive, 0x44).flag(m_in.belowZero, 0x45).add(m_dragId).addD(m_dragPrice);
    return k.h;
}

void PaperTradingLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    // Cleared before the early return, so a frame that draws nothing leaves no rows of an earlier
    // frame to be hit.
    m_rowHits.clear();
    m_tagSpans.clear();
    const double lo = m_in.shownLo, hi = m_in.shownHi;
    const PaperPosition& pos = m_position;
    if ((m_orders.isEmpty() && pos.quantity == 0) || view.visibleCount == 0 || !(view.plotHeight > 0) || !(lo < hi) ||
        !view.mapper || !view.theme)
        return;
    const CoordinateMapper& m = *view.mapper;
    const ChartTheme& theme = *view.theme;
    // Centres a line on a pixel row, which keeps the strokes without antialiasing crisp: 100.3
    // becomes 100.5.
    const auto yOf = [&](double price) { return std::round(m.priceToY(price)) + 0.5f; };
    // Strict at both ends: a price exactly on the edge of the shown range is not drawn.
    const auto visible = [&](double price) { return lo < price && price < hi; };
    const int d = m_in.decimals;
    const float L = view.plotLeft, R = view.plotLeft + view.plotWidth;
    SkFont bold(monoTypeface(), 9.5f);
    bold.setEmbolden(true);
    PaperRowPainter rows{c, SkFont(monoTypeface(), 9.5f), bold};
    const SkFont tagFont(monoTypeface(), 8.5f);
    float tagLimit = -1e9f;
    const auto priceTag = [&](double price, float y, uint32_t color) {
        char text[24];
        numtext::format(text, sizeof text, "%.*f", d, price);
        const float tw = measureAscii(tagFont, text, std::strlen(text));
        // A tag starts no higher than 1 px below the one drawn before it. With lines at 100 and
        // 103, the first tag spans 93.5 to 106.5 and the second starts at 107.5 instead of 96.5.
        // Only the tag shifts; its line stays at the price.
        const float top = std::max(y - 6.5f, tagLimit);
        const float left = R - tw - 10;
        SkPaint fill(color);
        fill.setAntiAlias(false);
        c->drawRect(SkRect::MakeLTRB(left, top, R, top + 13), fill);
        SkPaint ink(theme.bgPanel);
        ink.setAntiAlias(true);
        drawCachedText(c, text, left + 5, top + 9.5f, tagFont, ink);
        tagLimit = top + 13 + 1;
        m_tagSpans.append({top, top + 13});
    };
    const auto hline = [&](float x0, float x1, float y, uint32_t color, float width) {
        SkPaint p(color);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(width);
        p.setAntiAlias(false);
        c->drawLine(x0, y, x1, y, p);
    };

    // A position priced outside the shown range counts as absent here, so it gets no line and no
    // bracket joins it.
    const bool hasPosition = pos.quantity != 0 && visible(pos.averagePrice);
    const float posY = hasPosition ? yOf(pos.averagePrice) : 0;

    // Bracket connectors at the stored prices, one per group, left of the plot edge.
    {
        SkPaint stroke(0x66ffffff);
        stroke.setStyle(SkPaint::kStroke_Style);
        stroke.setStrokeWidth(1);
        stroke.setAntiAlias(false);
        const float x = L - 2;
        for (qsizetype i = 0; i < m_orders.size(); ++i) {
            const uint64_t group = m_orders[i].bracketGroupId;
            if (group == 0)
                continue;
            // A group is handled at its first order; later members find it already seen. That is
            // also why the gathering loop below can start at i.
            bool seen = false;
            for (qsizetype k = 0; k < i && !seen; ++k)
                seen = m_orders[k].bracketGroupId == group;
            if (seen)
                continue;
            std::vector<float> ys;
            bool allChildren = true;
            for (qsizetype k = i; k < m_orders.size(); ++k) {
                const PaperOrder& o = m_orders[k];
                if (o.bracketGroupId != group)
                    continue;
                // Tested before visibility, so a member that is not a bracket child keeps the
                // group from joining the position even when it is out of view.
                allChildren = allChildren && o.bracketChild;
                if (visible(o.price))
                    ys.push_back(yOf(o.price));
            }
            // Counted before the position's y is appended, so the tick loop covers only orders and
            // the position's tick is drawn separately.
            const size_t members = ys.size();
            bool joined = false;
            // With only children left, one visible child is enough, as the position supplies the
            // other end. Otherwise two visible members are needed to have something to connect.
            if (allChildren && members >= 1 && hasPosition) {
                ys.push_back(posY);
                joined = true;
            } else if (members < 2) {
                continue;
            }
            const auto [minY, maxY] = std::minmax_element(ys.begin(), ys.end());
            if (*maxY - *minY < 1)
                continue;
            c->drawLine(x, *minY, x, *maxY, stroke);
            for (size_t k = 0; k < members; ++k)
                c->drawLine(L - 2, ys[k], L + 2, ys[k], stroke);
            if (joined)
                c->drawLine(L - 2, posY, L + 2, posY, stroke);
        }
    }

    // Working orders.
    for (const PaperOrder& o : m_orders) {
        const uint32_t side = o.buy ? theme.up : theme.down;
        double price = o.price;
        // While dragged, the row moves to the drag price and a faint line marks the stored one. A
        // drag price that isMarketPrice rejects leaves the row where it was.
        if (m_dragActive && m_dragId == o.id && isMarketPrice(m_dragPrice, m_in.belowZero)) {
            if (visible(o.price))
                hline(L, R, yOf(o.price), SkColorSetA(side, 0x40), 1);
            price = m_dragPrice;
        }
        if (!visible(price))
            continue;
        const float y = yOf(price);
        PaperCell cells[5];
        int n = 0;
        paperCell(cells[n++], o.buy ? "B" : "S", side, theme.fg, true);
        const bool stop = o.kind == QLatin1String("STP");
        const QByteArray kind = o.bracketChild ? QByteArray(stop ? "SL" : "TP") : o.kind.toUtf8();
        paperCell(cells[n++], kind.constData(), o.buy ? 0xf00c1c36 : 0xf0360c0c, side);
        double reference = 0;
        uint32_t refInk = 0xffb8c0cc;
        // A working order is measured from the last trade, a bracket child from the position's
        // average price, even if that is out of view. A child without a position keeps reference 0
        // and gets no distance chip.
        if (!o.bracketChild) {
            reference = m_in.lastTradePrice;
        } else if (pos.quantity != 0) {
            reference = pos.averagePrice;
            refInk = stop ? 0xffff7a9a : 0xff3b82f6;
        }
        if (reference > 0) {
            char text[24];
            // Padded to a minimum width so the chip keeps its size as the distance changes: with 2
            // decimals, 101.25 against 100 gives "+1.25" behind three spaces.
            numtext::format(text, sizeof text, "%+*.*f", d < 5 ? 8 : d + 4, d, price - reference);
            paperCell(cells[n++], text, 0xf0061418, refInk);
        }
        char qty[24];
        std::snprintf(qty, sizeof qty, "%d", o.quantity);
        paperCell(cells[n++], qty, 0xf0061418, 0xffb8c0cc);
        paperCell(cells[n++], "\xc3\x97", 0xf0061418, 0xffff7a9a);
        const float W = rows.widthOf(cells, n);
        const float x = L + 4;
        rows.draw(cells, n, x, y, W);
        hline(x + W + 1, R, y, SkColorSetA(side, 0x90), 1);
        priceTag(price, y, side);
        // The rectangle covers the whole row, so a click on any chip cancels, not just one on the
        // cross.
        m_rowHits.append({QRectF(x, y - 7.5f, W, 15), o.id});
    }

    // The position.
    if (hasPosition) {
        const uint32_t side = pos.quantity > 0 ? theme.up : theme.down;
        hline(L, R, posY, SkColorSetA(side, 0xd0), 1.5f);
        PaperCell cells[3];
        paperCell(cells[0], pos.quantity > 0 ? "L" : "S", side, theme.fg, true);
        char text[24];
        numtext::format(text, sizeof text, "%d @ %.*f", std::abs(pos.quantity), d, pos.averagePrice);
        paperCell(cells[1], text, 0xf0061418, 0xffb8c0cc);
        // The signed quantity makes shorts come out right: -2 from 100 marked at 98 is (98 - 100)
        // * -2 = +4 points. Without a mark it shows zero.
        const double pnl = pos.hasMark() ? (pos.markPrice - pos.averagePrice) * pos.quantity : 0.0;
        numtext::format(text, sizeof text, "%+.*fpt", d, pnl);
        paperCell(cells[2], text, 0xf0061418, pnl >= 0 ? 0xff3b82f6 : 0xffff7a9a);
        const float W = rows.widthOf(cells, 3);
        // Raised 9.5 px so the backing plate, which reaches 8.5 px below its centre, ends just
        // above the line. No hit rectangle is recorded, so these chips cannot be pressed.
        rows.draw(cells, 3, L + view.plotWidth / 2 - W / 2, posY - 9.5f, W);
        priceTag(pos.averagePrice, posY, side);
    }
}

bool PaperTradingLayer::hitTest(const ChartLayerView&, float x, float y) const {
    for (const auto& [rect, id] : m_rowHits)
        if (rect.contains(QPointF(x, y)))
            return true;
    return false;
}

// ---------------------------------------------------------------- pointer

bool PaperTradingLayer::press(const QPoint& at) {
    for (const auto& [rect, id] : m_rowHits)
        if (rect.contains(at)) {
            m_pressed = true;
            m_dragActive = false;
            m_dragId = id;
            m_dragPrice = 0;
            m_pressPoint = at;
            return true;
        }
    return false;
}

bool PaperTradingLayer::move(const QPoint& at, const CoordinateMapper& mapper, double tickSize, bool& moved) {
    moved = false;
    if (!m_pressed)
        return false;
    // Either axis can start the drag. Once active this test is skipped, so returning to the press
    // point does not turn the drag back into a click.
    if (!m_dragActive && std::abs(at.y() - m_pressPoint.y()) < kPaperDragPx &&
        std::abs(at.x() - m_pressPoint.x()) < kPaperDragPx)
        return true;
    m_dragActive = true;
    double price = mapper.yToPrice(float(at.y()));
    if (tickSize > 0)
        price = std::round(price / tickSize) * tickSize;
    m_dragPrice = price;
    moved = true;
    return true;
}

PaperTradingLayer::Release PaperTradingLayer::release(const QPoint& at, const CoordinateMapper& mapper,
                                                      double tickSize) {
    Release r;
    if (!m_pressed)
        return r;
    bool moved = false;
    // Runs the release point through move first, so a release 4 px or more away counts as a drag
    // even if no move came before it.
    move(at, mapper, tickSize, moved);
    r.handled = true;
    r.id = m_dragId;
    r.cancel = !m_dragActive;
    r.price = m_dragActive ? m_dragPrice : 0;
    // Cleared only after the result has been filled from these fields.
    m_pressed = m_dragActive = false;
    m_dragId = 0;
    m_dragPrice = 0;
    return r;
}

} // namespace quorvane
