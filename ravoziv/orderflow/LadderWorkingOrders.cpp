// The working orders, their chips and drag, the fills and cancels fading out, the hover box
// and the position, painted over the rows.
#include "orderflow/LadderWorkingOrders.h"

#include <QByteArray>
#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderColumn.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

// At most this many moves and ends are kept fading.
constexpr size_t kKeptMarks = 16;

} // namespace

// Compares each incoming order with the list still held, so it must run before m_orders is
// replaced below. Orders are matched by id, and a price difference of more than 1e-9 counts as a
// move, which keeps rounding noise from flashing. An id found in just one of the two lists leaves
// no move mark.
void LadderWorkingOrders::setOrders(const QList<PaperOrder>& orders, int64_t now) {
    for (const PaperOrder& in : orders)
        for (const PaperOrder& old : m_orders)
            if (old.id == in.id && std::fabs(old.price - in.price) > 1e-9) {
                // New marks go to the back, so the front is the oldest. The cap here, the expiry
                // loops in paint() and the use of back() in animateUntilMs() rely on that order.
                m_moveFlashes.push_back({old.price, in.price, in.buy, now});
                while (m_moveFlashes.size() > kKeptMarks)
                    m_moveFlashes.pop_front();
                m_flashMs = now;
            }
    m_orders = orders;
    // A tag in the hand whose order is gone (filled, cancelled elsewhere) is let go: its
    // release must not modify or cancel an id the router no longer knows.
    if (m_dragId != 0) {
        // Id 0 stands for an empty hand, so this search runs only while a tag is held. It looks in
        // the new list, which is why m_orders is assigned first.
        bool known = false;
        for (const PaperOrder& o : m_orders)
            known = known || o.id == m_dragId;
        if (!known)
            drop();
    }
}

// The limits here mirror those in paint(): the sent flash is drawn up to an age of 1499 ms and the
// marks are removed at 651 ms. Change them together, or the ladder stops repainting with a mark
// half faded or keeps repainting for nothing. The newest mark, at the back, decides for its whole
// queue.
int64_t LadderWorkingOrders::animateUntilMs() const {
    int64_t until = m_flashMs >= 1 && m_sentPrice != 0 ? m_flashMs + 1500 : 0;
    if (!m_moveFlashes.empty())
        until = std::max(until, m_moveFlashes.back().atMs + 651);
    if (!m_endMarks.empty())
        until = std::max(until, m_endMarks.back().atMs + 651);
    return until;
}

void LadderWorkingOrders::noteEnded(double price, bool buy, bool filled, int64_t now) {
    m_endMarks.push_back({price, buy, filled, now});
    while (m_endMarks.size() > kKeptMarks)
        m_endMarks.pop_front();
    m_flashMs = now;
}

// A price of 0 means that no order was sent, and both paint() and animateUntilMs() then ignore the
// flash.
void LadderWorkingOrders::flashSent(double price, bool buy, int qty, int64_t now) {
    m_sentBuy = buy;
    m_sentQty = qty;
    m_sentPrice = price;
    m_flashMs = now;
}

void LadderWorkingOrders::reset() {
    m_sentPrice = 0;
    m_sentQty = 0;
    m_flashMs = 0;
    m_orders.clear();
    // The rectangles of the last paint go together with the orders, so a press before the next
    // paint cannot pick up a chip of the cleared list.
    m_chipRects.clear();
    m_position = PaperPosition{};
}

// Hit-tests the rectangles stored by the last paint() and leaves the hand as it was when none
// contains the point.
bool LadderWorkingOrders::press(const QPointF& pos) {
    // Chips painted later lie on top, so walking from the end picks the one the user sees where
    // two overlap.
    for (qsizetype i = m_chipRects.size() - 1; i >= 0; --i) {
        if (!m_chipRects[i].first.contains(pos))
            continue;
        m_dragId = m_chipRects[i].second;
        m_dragMoved = false;
        m_dragPressPos = pos;
        // The order may have left m_orders since the frame was painted. Both prices then stay 0,
        // and release() still reports the id.
        m_dragPrice = m_dragOrigPrice = 0.0;
        for (const PaperOrder& o : m_orders)
            if (o.id == m_dragId)
                m_dragPrice = m_dragOrigPrice = o.price;
        return true;
    }
    return false;
}

bool LadderWorkingOrders::dragTo(const QPointF& pos, double rowPrice, bool& changed) {
    changed = false;
    if (!m_dragMoved) {
        const QPointF d = pos - m_dragPressPos;
        // The slop is the sum of both distances: 2 right and 1 down is 3 and still a click, 2 and
        // 2 is 4 and starts the drag. Once m_dragMoved is set the test is skipped, so coming back
        // to the press point does not turn the drag into a click again.
        if (std::fabs(d.x()) + std::fabs(d.y()) < 4)
            return false;
    }
    m_dragMoved = true;
    // Off the rows the price is 0, and the tag then keeps the last row it was over.
    if (rowPrice != 0 && rowPrice != m_dragPrice) {
        m_dragPrice = rowPrice;
        changed = true;
    }
    return true;
}

// Call this while holding() is true: with an empty hand the result would be a cancel for id 0. A
// click gives a cancel, a drag to another price a modify, and a known order dragged back to its
// own price gives neither. An order at 100.25 released over 100.50 asks for 100.50; released over
// 100.25 it asks for nothing.
LadderWorkingOrders::Release LadderWorkingOrders::release() {
    Release out;
    out.id = m_dragId;
    // Taken before drop(), which clears the moved flag and the id. The two drag prices survive
    // drop() and are still read below.
    const bool moved = m_dragMoved;
    drop();
    bool known = false;
    for (const PaperOrder& o : m_orders)
        if (o.id == out.id) {
            known = true;
            out.buy = o.buy;
            out.kind = o.kind;
        }
    // A tag drawn for an order the ladder no longer holds (it filled after the frame) still asks:
    // the router says that nothing moved, where a silent release read as a move done.
    if (!moved) {
        out.cancel = true;
    } else if (m_dragPrice != 0 && (!known || m_dragPrice != m_dragOrigPrice)) {
        out.modify = true;
        out.price = m_dragPrice;
    }
    return out;
}

void LadderWorkingOrders::drop() {
    m_dragId = 0;
    m_dragMoved = false;
}

void LadderWorkingOrders::paint(SkCanvas* c, const LadderFrameView& f, const Inputs& in) {
    // Cleared ahead of the early return, so a ladder that is not centred has no chips to press.
    // The step test also protects the division in rowValue.
    m_chipRects.clear();
    const double step = f.rowStep;
    const double centerPrice = f.centerPrice;
    if (!f.centred || step <= 0)
        return;
    const float rh = f.rowHeight;
    const float rowsTop = f.rowsTop;
    const int rowCount = f.rowCount;
    const int scrollTicks = f.scrollTicks;
    const double scrollFrac = f.scrollFrac;
    const PaperPosition& paperPosition = m_position;
    const QList<PaperOrder>& workingOrders = m_orders;
    // The lines run across both order areas.
    const float lineX0 = float(in.bidArea.x());
    const float lineX1 = float(in.askArea.right());
    // The part of a row left over from smooth scrolling, in pixels; below a hundredth of a pixel
    // it is taken as 0.
    const float fracOff = std::fabs(scrollFrac * rh) > 0.01f ? float(scrollFrac) * rh : 0.0f;
    // Gives a fractional row, counted from the top, so higher prices have smaller rows. With 40
    // rows, no scroll, a centre of 100.00 and a step of 0.25, a price of 101.00 gives 20 - 4 = row
    // 16.
    const auto rowValue = [&](double p) { return rowCount / 2 + scrollTicks - (p - centerPrice) / step; };
    // Writes `row` only when the price falls on a visible row, so callers must test the result
    // before using it.
    const auto roundedRow = [&](double p, int& row) {
        const long long r = std::llround(rowValue(p));
        if (r < 0 || r >= rowCount)
            return false;
        row = int(r);
        return true;
    };
    const auto rowTop = [&](int row) { return rowsTop + float(row) * rh; };
    const QRectF& bidRect = in.bidArea;
    const QRectF& askRect = in.askArea;

    c->save();
    // The clip is set before the translation, so it stays on the rows while their content slides
    // beneath it.
    c->clipRect(SkRect::MakeLTRB(0, rowsTop, float(f.W), rowsTop + rh * float(rowCount)));
    // From here on rowTop() leaves out the scroll offset, because the canvas adds it. Coordinates
    // that leave this method must add fracOff themselves, as the chip rectangles do.
    c->translate(0, fracOff);

    // The flash of a just-sent order.
    int row = 0;
    if (m_flashMs >= 1 && f.ageNow - m_flashMs <= 1499 && m_sentPrice != 0 && roundedRow(m_sentPrice, row)) {
        // The byte array is a named local because `text` points into it until the drawing is done.
        const QByteArray flashText = (m_sentBuy ? tr_("BUY %1") : tr_("SELL %1")).arg(m_sentQty).toUtf8();
        const char* text = flashText.constData();
        const SkFont font = makeMonoFontCrisp(std::min(rh - 3, 10.0f), true);
        const float tw = measureAscii(font, text, size_t(flashText.size()));
        // Fades in a straight line from 230: at 750 ms the text has an alpha of 115 and the dark
        // plate behind it 35% of that, 40.
        const int a = int((1.0 - double(f.ageNow - m_flashMs) / 1500.0) * 230);
        const float x = m_sentBuy ? float(bidRect.x()) + 4 : float(askRect.right()) - tw - 12;
        const float top = rowTop(row);
        c->drawRect(SkRect::MakeLTRB(x - 3, top + 1, x + tw + 3, top + rh - 1),
                    SkPaint(withAlpha(0xFF000000, int(a * 0.35))));
        SkPaint tp(withAlpha(m_sentBuy ? 0xFF3B82F6 : 0xFFEF4444, a));
        tp.setAntiAlias(true);
        drawCachedText(c, text, x, std::round(top + f.gridFontPx), font, tp);
    }

    // Order lines.
    const auto sideColour = [&](bool buy) { return toSk(buy ? kLong : kShort, 255); };
    // Stops get short even dashes, 3 on and 3 off, and other kinds 9 on and 4 off, so the kind can
    // be told from the line alone.
    const auto dashedLine = [&](float y, float width, uint32_t colour, bool stop) {
        const float on = stop ? 3.0f : 9.0f;
        const float off = stop ? 3.0f : 4.0f;
        const SkScalar intervals[2] = {on, off};
        SkPaint p(colour);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(width);
        p.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
        c->drawLine(lineX0, y, lineX1 - 1, y, p);
    };
    const auto solidLine = [&](float y, float width, uint32_t colour) {
        SkPaint p(colour);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(width);
        c->drawLine(lineX0, y, lineX1 - 1, y, p);
    };
    for (const PaperOrder& o : workingOrders) {
        // A price of 0 or one that is not finite has no row, and rounding a non-finite value to an
        // integer has no defined result.
        if (o.price == 0 || !std::isfinite(o.price))
            continue;
        const double r = rowValue(o.price);
        if (r < 0 || r > rowCount - 1)
            continue;
        const float y = rowTop(int(std::llround(r)));
        const bool stop = o.kind == QLatin1String("STP");
        // The wider line in pal(40) goes down first so that the side colour stands out on whatever
        // the rows painted there.
        dashedLine(y, 3, pal(40), stop);
        dashedLine(y, 1, sideColour(o.buy), stop);
        // While a tag is dragged its order keeps the dashed line at the working price, and a solid
        // line shows the price a release would ask for.
        if (m_dragMoved && m_dragId == o.id && m_dragPrice != 0) {
            const double dr = rowValue(m_dragPrice);
            if (dr >= 0 && dr <= rowCount - 1) {
                const float dy = rowTop(int(std::llround(dr)));
                solidLine(dy, 4, pal(40));
                solidLine(dy, 2, sideColour(o.buy));
            }
        }
    }

    // Order chips: pinned to the edge rows when their price is out of view, moved off a row
    // another chip of the same side already holds.
    const SkFont chipFont = makeMonoFontCrisp(std::min(rh - 3, 9.5f), true);
    // One row of flags per side, buys first, so a buy chip never pushes a sell chip aside. Rows
    // from 200 on are not tracked and their chips may overlap.
    std::array<std::array<bool, 200>, 2> taken{};
    // Shared by both sides and read again for the position chip, which is placed after the pinned
    // orders.
    int pinnedAbove = 0, pinnedBelow = 0;
    struct BracketChip {
        uint64_t group;
        float centre, x, right;
    };
    std::array<BracketChip, 64> bracketChips{};
    int bracketCount = 0;
    // The distance on a chip is measured from the average price of an open position, else from the
    // last trade, else from the book's middle. If all are 0 the chip shows dashes.
    const double refPrice = (paperPosition.quantity != 0 && paperPosition.averagePrice != 0)
                                ? paperPosition.averagePrice
                                : (f.lastTradePrice != 0 ? f.lastTradePrice : f.bookMid);
    // Draws one cell and returns its width, which the caller adds up to place the next. The 6
    // pixels of padding must match the sum that computes `total`, or right-aligned sell chips miss
    // the edge.
    const auto segment = [&](float x, float top, const char* text, uint32_t bg, uint32_t fg) {
        const float w = measureAscii(chipFont, text, std::strlen(text)) + 6;
        SkPaint bp(bg);
        bp.setAntiAlias(true);
        c->drawRoundRect(SkRect::MakeLTRB(x, top + 1, x + w, top + 1 + rh - 2), 2, 2, bp);
        SkPaint tp(fg);
        tp.setAntiAlias(true);
        drawCachedText(c, text, std::round(x + 3), std::round(top + f.gridFontPx), chipFont, tp);
        return w;
    };
    for (const PaperOrder& o : workingOrders) {
        if (o.price == 0 || !std::isfinite(o.price))
            continue;
        const double r = rowValue(o.price);
        int chipRow = 0;
        int distance = 0;
        char pin = 0;
        if (r < 0) {
            // The first order above the view takes row 0, the next row 1, and so on. The clamp
            // piles up on the last row what no longer fits. An order 3 rows above the top reads
            // "LMT^3".
            chipRow = std::min(pinnedAbove++, rowCount - 1);
            distance = int(std::llround(-r));
            pin = '^';
        } else if (r > rowCount - 1) {
            chipRow = std::max(rowCount - 1 - pinnedBelow++, 0);
            // Counted from the last row: with 40 rows, a value of 45 is 45 - 39 = 6 rows below and
            // gets "v6".
            distance = int(std::llround(r - (rowCount - 1)));
            pin = 'v';
        } else {
            chipRow = int(std::llround(r));
        }
        // Kept so that a chip moved aside below can be tied back to the row of its price.
        const int ownRow = chipRow;
        auto& flags = taken[o.buy ? 0 : 1];
        if (chipRow >= 0 && chipRow < 200) {
            if (flags[size_t(chipRow)] && rowCount > 1) {
                // The search runs away from the middle: with 40 rows, a chip on a taken row 5
                // tries 4, 3 and so on, one on row 30 tries 31. The order earlier in the list
                // keeps its row. When nothing is free up to the edge the chip stays and overlaps.
                const int dir = chipRow < rowCount / 2 ? -1 : 1;
                for (int rr = chipRow + dir; rr >= 0 && rr < rowCount && rr < 200; rr += dir)
                    if (!flags[size_t(rr)]) {
                        chipRow = rr;
                        break;
                    }
            }
            flags[size_t(chipRow)] = true;
        }
        const char* kind = o.bracketChild                   ? (o.kind == QLatin1String("STP") ? "SL" : "TP")
                           : o.kind == QLatin1String("STP") ? "STP"
                           : o.kind == QLatin1String("MKT") ? "MKT"
                                                            : "LMT";
        char label[20];
        if (pin)
            std::snprintf(label, sizeof label, "%s%c%d", kind, pin, distance);
        else
            std::snprintf(label, sizeof label, "%s", kind);
        char dist[24];
        uint32_t distColour = pal(21);
        if (refPrice != 0) {
            numtext::format(dist, sizeof dist, "%+.2f", o.price - refPrice);
            // A buy at or below the reference and a sell at or above it get the good colour. With
            // a reference of 100.00, a buy at 99.50 shows -0.50 in pal(36).
            const bool good = o.buy ? o.price <= refPrice : o.price >= refPrice;
            distColour = good ? pal(36) : pal(37);
        } else {
            std::snprintf(dist, sizeof dist, "  --  ");
        }
        char qty[12];
        std::snprintf(qty, sizeof qty, "%d", o.quantity);
        const char* segs[5] = {o.buy ? "B" : "S", label, dist, qty, "\u00d7"};
        float total = 0;
        for (const char* s : segs)
            total += measureAscii(chipFont, s, std::strlen(s)) + 6;
        // Five cells have four one-pixel gaps between them.
        total += 4;
        const float x = o.buy ? float(bidRect.x()) + 2 : float(askRect.right()) - 2 - total;
        const float top = rowTop(chipRow);
        const uint32_t bg = withAlpha(o.buy ? pal(27) : pal(28), 0xE6);
        const uint32_t side = sideColour(o.buy);
        float cx = x;
        cx += segment(cx, top, segs[0], side, 0xFFF0F4FA) + 1;
        cx += segment(cx, top, segs[1], bg, side) + 1;
        cx += segment(cx, top, segs[2], bg, distColour) + 1;
        cx += segment(cx, top, segs[3], bg, pal(21)) + 1;
        segment(cx, top, segs[4], bg, pal(37));
        // The translation is added back because press() compares against unshifted positions. The
        // chip is one rectangle, so the cross has no hit area of its own: a click anywhere on the
        // chip cancels. Rectangles are appended in painting order, which press() depends on.
        m_chipRects.append({QRectF(x, top + fracOff + 1, total, rh - 2), o.id});
        // Group 0 means that the order belongs to no bracket. Past 64 entries a chip is still
        // drawn but gets no connector.
        if (o.bracketGroupId != 0 && bracketCount < 64)
            bracketChips[size_t(bracketCount++)] = {o.bracketGroupId, top + rh / 2, x, x + total};
        // A chip moved off its row gets a thin leader back to it. Pinned chips have no visible row
        // to point at.
        if (!pin && chipRow != ownRow) {
            SkPaint lp(withAlpha(side, 0xA0));
            const float y0 = rowTop(ownRow) + rh / 2;
            const float y1 = top + rh / 2;
            c->drawRect(
                SkRect::MakeLTRB(x - 3, std::min(y0, y1), x - 2, std::max(std::max(y0, y1), std::min(y0, y1) + 1)), lp);
            c->drawRect(SkRect::MakeLTRB(x - 3, y0, x + 1, y0 + 1), lp);
        }
    }

    // Bracket connectors: one vertical line per group through its chips (and the position row
    // when it is in view), with a short tick to each chip.
    int positionRow = -1;
    if (paperPosition.quantity != 0 && paperPosition.averagePrice != 0) {
        const double pr = rowValue(paperPosition.averagePrice);
        if (pr >= 0 && pr <= rowCount - 1)
            positionRow = int(std::llround(pr));
    }
    const float positionCentre = positionRow >= 0 ? rowTop(positionRow) + rh / 2 : 0.0f;
    const SkPaint connector(0x8CFFFFFF);
    for (int i = 0; i < bracketCount; ++i) {
        const uint64_t group = bracketChips[size_t(i)].group;
        bool seen = false;
        // A group is drawn when its first chip comes up; later members find that earlier entry and
        // are skipped.
        for (int j = 0; j < i && !seen; ++j)
            seen = bracketChips[size_t(j)].group == group;
        if (seen)
            continue;
        int members = 0;
        float lo = 1e9f, hi = -1e9f, minX = 1e9f;
        for (int j = i; j < bracketCount; ++j)
            if (bracketChips[size_t(j)].group == group) {
                ++members;
                lo = std::min(lo, bracketChips[size_t(j)].centre);
                hi = std::max(hi, bracketChips[size_t(j)].centre);
                minX = std::min(minX, bracketChips[size_t(j)].x);
            }
        // A line needs two ends. A position in view is one of them, so a single stop or target is
        // then enough.
        if (members < (positionRow >= 0 ? 1 : 2))
            continue;
        if (positionRow >= 0) {
            lo = std::min(lo, positionCentre);
            hi = std::max(hi, positionCentre);
        }
        float cx = minX - 5;
        // A wide chip can push the line into the space between the two order areas; it is then
        // moved just inside the ask area.
        if (cx > float(bidRect.right()) && cx < float(askRect.x()))
            cx = float(askRect.x()) + 1;
        c->drawRect(SkRect::MakeLTRB(cx, lo, cx + 1, std::max(hi, lo + 1)), connector);
        for (int j = i; j < bracketCount; ++j) {
            const BracketChip& b = bracketChips[size_t(j)];
            if (b.group != group)
                continue;
            // The tick is cut to the room before the chip, and it vanishes when the line was moved
            // to or past the chip's left edge.
            const float w = std::min(b.x - cx - 1, 4.0f);
            if (w > 0)
                c->drawRect(SkRect::MakeLTRB(cx + 1, b.centre, cx + 1 + w, b.centre + 1), connector);
        }
        if (positionRow >= 0)
            c->drawRect(SkRect::MakeLTRB(cx + 1, positionCentre, cx + 5, positionCentre + 1), connector);
    }

    // Hover box of the armed ladder.
    if (in.armed && in.hoverRow >= 0 && in.hoverRow < rowCount) {
        const QRectF col = in.hoverBid ? bidRect : askRect;
        const float top = rowTop(in.hoverRow);
        // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it
        // sharp.
        SkPaint p(toSk(in.hoverBid ? kLong : kShort, 0x8C));
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(1);
        c->drawRect(SkRect::MakeLTRB(float(col.x()) + 0.5f, top + 0.5f, float(col.right()) - 0.5f, top + rh - 0.5f), p);
    }

    // Moved, filled and cancelled orders fade out within 650 ms.
    while (!m_moveFlashes.empty() && f.ageNow - m_moveFlashes.front().atMs >= 651)
        m_moveFlashes.pop_front();
    for (const DomLadderTypes::OrderMoveFlash& m : m_moveFlashes) {
        const double age = double(f.ageNow - m.atMs);
        // A mark stamped later than the frame's time has a negative age and is shown at full
        // strength. At 325 ms the alpha is 112; once it has sunk to 8 the mark is skipped, shortly
        // before the queue drops it.
        const int a = age < 0 ? 224 : int((1 - std::min(age / 650.0, 1.0)) * 224);
        if (a <= 8)
            continue;
        SkPaint p(toSk(m.buy ? kLong : kShort, a));
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(1);
        if (m.toPrice != 0 && roundedRow(m.toPrice, row)) {
            const float top = rowTop(row);
            c->drawRect(SkRect::MakeLTRB(f.coreX0 + 1, top + 0.5f, f.coreX0 + 1 + f.C - 2, top + rh - 0.5f), p);
        }
        if (m.fromPrice != 0 && roundedRow(m.fromPrice, row)) {
            const float midY = rowTop(row) + rh / 2;
            // The old row gets a thin band at a third of the strength. This recolours the shared
            // paint, so the box on the new row has to be drawn first.
            p.setColor(toSk(m.buy ? kLong : kShort, a / 3));
            c->drawRect(SkRect::MakeLTRB(f.coreX0 + 1, midY - 0.5f, f.coreX0 + 1 + f.C - 2, midY + 0.5f), p);
        }
    }
    // Stops at the first mark young enough, which is enough because marks are queued in the order
    // they were noted.
    while (!m_endMarks.empty() && f.ageNow - m_endMarks.front().atMs >= 651)
        m_endMarks.pop_front();
    for (const DomLadderTypes::OrderEndMark& m : m_endMarks) {
        const double age = double(f.ageNow - m.atMs);
        const int a = int((1 - std::min(std::max(age, 0.0) / 650.0, 1.0)) * 208);
        if (a <= 8 || m.price == 0 || !roundedRow(m.price, row))
            continue;
        const float top = rowTop(row);
        const SkRect r = SkRect::MakeLTRB(f.coreX0 + 1, top + 1, f.coreX0 + 1 + f.C - 2, top + rh - 1);
        const QColor& side = m.buy ? kLong : kShort;
        // A fill is tinted and gets the thicker outline; a cancel is left with a thin outline.
        if (m.filled)
            c->drawRect(r, SkPaint(toSk(side, a / 3)));
        SkPaint p(toSk(side, a));
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(m.filled ? 2 : 1);
        c->drawRect(r, p);
    }

    // Position line and chip.
    const int q = paperPosition.quantity;
    if (q != 0 && paperPosition.averagePrice != 0) {
        const double r = rowValue(paperPosition.averagePrice);
        int posRow = 0;
        char pin = 0;
        int distance = 0;
        if (r < 0) {
            // The count of pinned orders is now final, so the position chip takes the next row:
            // with two orders pinned above it lands on row 2.
            posRow = std::min(pinnedAbove, rowCount - 1);
            pin = '^';
            distance = int(std::llround(-r));
        } else if (r > rowCount - 1) {
            posRow = std::max(rowCount - 1 - pinnedBelow, 0);
            pin = 'v';
            distance = int(std::llround(r - (rowCount - 1)));
        } else {
            posRow = int(std::llround(r));
            const float y = rowTop(posRow);
            const uint32_t side = sideColour(q >= 1);
            solidLine(y, 4, pal(40));
            solidLine(y, 2, side);
            // The position line has just covered the order lines on this row, so their dashes are
            // drawn again on top. An order of the position's own colour would vanish into it and
            // is dashed in pal(40).
            for (const PaperOrder& o : workingOrders) {
                if (o.price == 0 || !std::isfinite(o.price))
                    continue;
                const double orow = rowValue(o.price);
                if (orow < 0 || orow > rowCount - 1 || std::llround(orow) != posRow)
                    continue;
                const uint32_t oc = sideColour(o.buy);
                dashedLine(y, 1, oc == side ? pal(40) : oc, o.kind == QLatin1String("STP"));
            }
        }
        // The quantity is signed, so a short gains when the mark falls: -2 from 100.00 with a mark
        // of 99.50 gives -0.50 * -2 = +1.00. Without a mark the chip shows zero.
        const double points =
            paperPosition.hasMark() ? (paperPosition.markPrice - paperPosition.averagePrice) * double(q) : 0.0;
        char letter[12];
        if (pin)
            std::snprintf(letter, sizeof letter, "%s%c%d", q > 0 ? "L" : "S", pin, distance);
        else
            std::snprintf(letter, sizeof letter, "%s", q > 0 ? "L" : "S");
        char at[48];
        numtext::format(at, sizeof at, "%+d @ %.2f", q, paperPosition.averagePrice);
        char pts[24];
        numtext::format(pts, sizeof pts, "%+.2fpt", points);
        const float top = rowTop(posRow);
        float cx = f.coreX0 + 2;
        const uint32_t bg = withAlpha(pal(29), 0xF0);
        cx += segment(cx, top, letter, sideColour(q > 0), 0xFFF0F4FA) + 1;
        cx += segment(cx, top, at, bg, pal(21)) + 1;
        segment(cx, top, pts, bg, points >= 0 ? pal(36) : pal(37));
    }
    // Undoes the clip and the scroll translation for whoever paints next; the early return above
    // happens before the save.
    c->restore();
}

} // namespace quorvane
