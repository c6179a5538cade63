// The two panels left of the ladder core: the footprint bars (delta per row with its point of
// control) and the value areas of the last 2, 5, 15 and 30 minutes with their composite.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/DomSceneFrame.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "render/canvas/SkCanvas.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

// One drawn footprint bar: its cells, regrouped into ladder rows when its tick is finer than a row.
struct DomFpDrawCandle {
    // Keyed by ladder row number, not by price, and filled just when regrouped is set; otherwise
    // the painters read the cells of source directly.
    QHash<qint64, DomV2Window::FpCell> rowCells;
    // Lives in the same key space as the cells being drawn: a row number when regrouped, a tick
    // multiple when not.
    int64_t pocKey = 0;
    double pocVolume = 0.0;
    bool regrouped = false;
    // Borrowed from the bar deque in use, so it must not outlast the paint call that set it.
    const DomV2Window::FpCandle* source = nullptr;
};

// The y of a price on the ladder rows (not snapped), from the middle row's price.
static double domPanelPriceY(const std::vector<DomV2Window::LadderRow>& rows, int rowCount, float rowsTop,
                             float rowHeight, double step, double p) {
    // Written as a negation so that a NaN step is caught along with zero and negative ones, before
    // the division below.
    if (rows.empty() || !(step > 0))
        return rowsTop;
    // With 40 rows of 10 px, a step of 0.25 and a middle price of 100, the price 100.50 lies two
    // rows above row 20, at rowsTop + 180.
    const int m = rowCount / 2;
    const double P = rows[size_t(std::min(m, int(rows.size()) - 1))].price;
    return rowsTop + rowHeight * (m + (P - p) / step);
}

// Picks the bar source, brings up to six bars onto the ladder's row grid, finds one delta scale
// for them all, then draws cells and finally bubbles. The scale has to be known before the first
// cell is drawn, hence the two passes over the bars.
void DomV2Window::State::paintFootprintPanel(SkCanvas* c, Frame& f) {
    const float A = f.footprint.w;
    if (!footprintEnabled || A <= 8 || rows.empty())
        return;
    const float ladderH = rowHeight * float(rowCount);
    const SkRect panel = SkRect::MakeLTRB(6, rowsTop, A + 6, rowsTop + ladderH);
    // The notice is skipped when brick bars are chosen and bricks exist, since those can be drawn
    // even while the tape has produced no candles.
    if (footprintCandles.empty() && !(footprintBrick > 0 && !renkoBricks.empty())) {
        c->drawRect(panel, SkPaint(pal(8)));
        SkPaint tp(0xFF666670);
        tp.setAntiAlias(true);
        const SkFont font = makeMonoFontCrisp(8.5f, false);
        drawCachedText(c, tr_("FOOTPRINT").toUtf8().constData(), 11, std::round(rowsTop + 13), font, tp);
        const QByteArray waiting = tr_("waiting for tape").toUtf8();
        c->drawSimpleText(waiting.constData(), size_t(waiting.size()), SkTextEncoding::kUTF8, 11, rowsTop + 25, font,
                          tp);
        return;
    }
    c->drawRect(panel, SkPaint(pal(8)));

    // Declared at function level because bars and each source pointer refer into it until the
    // bubbles are painted.
    std::deque<FpCandle> owned;
    const std::deque<FpCandle>* bars = &footprintCandles;
    // A brick size takes precedence over the minute setting; below two minutes the kept candles
    // are used as they are, without a copy.
    if (footprintBrick > 0) {
        owned = owner->renkoBandCandles();
        bars = &owned;
    } else if (footprintTfMinutes >= 2) {
        owned = owner->footprintBars(footprintTfMinutes);
        bars = &owned;
    }
    // The zero check that follows also protects the division by n when the bar width is worked
    // out.
    const size_t n = std::min<size_t>(bars->size(), 6);
    if (n == 0)
        return;
    const double s = rowStep();
    std::vector<DomFpDrawCandle> drawn(n);
    // Starting at 1 keeps the later division valid when every delta is zero. One scale serves all
    // bars, so their delta lengths can be compared with each other.
    double D = 1;
    for (size_t i = 0; i < n; ++i) {
        DomFpDrawCandle& d = drawn[i];
        // Takes the newest n bars in order, oldest on the left: of ten bars, indexes 4 to 9.
        d.source = &(*bars)[bars->size() - n + i];
        const double q = d.source->tick > 0 ? d.source->tick : 0.25;
        // The small margin keeps a tick equal to the row step from being regrouped through
        // rounding noise. A 0.25 tick on a 1.00 step is regrouped; on a 0.25 step it is not.
        d.regrouped = q * 1.0001 < s && centerPrice > 0;
        if (d.regrouped) {
            for (auto it = d.source->cells.cbegin(); it != d.source->cells.cend(); ++it) {
                // Row numbers grow as price falls. With 40 rows, no scroll, centre 100, step 1 and
                // tick 0.25, key 404 is price 101 and gives 20 - 1 = row 19. Prices outside the
                // ladder get numbers outside 0 to 39 and are dropped when drawn.
                const int64_t row =
                    std::llround(rowCount * 0.5 + scrollTicks - (double(it.key()) * q - centerPrice) / s);
                FpCell& cell = d.rowCells[row];
                cell.buy += it->buy;
                cell.sell += it->sell;
            }
            // The point of control is found anew because summing ticks into rows can make a
            // different level the heaviest. On equal volume the first one met in hash order stays.
            for (auto it = d.rowCells.cbegin(); it != d.rowCells.cend(); ++it) {
                if (it->buy + it->sell > d.pocVolume) {
                    d.pocVolume = it->buy + it->sell;
                    d.pocKey = it.key();
                }
                D = std::max(D, std::fabs(it->buy - it->sell));
            }
        } else {
            d.pocKey = d.source->pocKey;
            d.pocVolume = d.source->pocVolume;
            for (const FpCell& cell : d.source->cells)
                D = std::max(D, std::fabs(cell.buy - cell.sell));
        }
    }

    // The n + 1 gaps of 2 px match the x0 step used below. A width of 200 with four bars gives
    // (200 - 10) / 4 = 47.5 px each.
    const float w = std::max((A - 2.0f * float(n + 1)) / float(n), 34.0f);
    // Rounded up so that cells on fractional row heights leave no gap between neighbours.
    const float h = std::max(std::ceil(rowHeight), 1.0f);
    const bool numbers = h >= 7.5f && w >= 40;
    const float fontSize = std::min(h - 1.5f, 8.0f);
    // A row 1 px high would give a negative size, so the font is kept at 1 or more even when no
    // numbers are drawn.
    const SkFont font = makeMonoFontCrisp(std::max(fontSize, 1.0f), true);
    const float baseline = std::min(h - 1.5f, (h + fontSize) * 0.5f - 1);
    const bool light = currentThemeRef() == Theme::Light;
    SkPaint primary(light ? toSk(kTextPrimary, 255) : 0xFFFFFFFFu);
    SkPaint muted(light ? toSk(kTextMuted, 255) : 0xFFCACAD4u);
    primary.setAntiAlias(true);
    muted.setAntiAlias(true);
    char dt[16], vt[16];
    for (size_t i = 0; i < n; ++i) {
        const DomFpDrawCandle& d = drawn[i];
        const float x0 = 8 + float(i) * (w + 2), x1 = x0 + w, cx = x0 + w / 2;
        const double q = d.source->tick > 0 ? d.source->tick : 0.25;
        // Takes both key and price because the key's meaning depends on regrouping: the key is
        // compared with pocKey, the price alone sets the position.
        const auto cell = [&](int64_t key, const FpCell& v, double price) {
            const float y = rows.empty()
                                ? std::floor(rowsTop)
                                : float(std::floor(domPanelPriceY(rows, rowCount, rowsTop, rowHeight, s, price)));
            if (y < rowsTop - 1 || y > rowsTop + ladderH)
                return;
            const double delta = v.buy - v.sell;
            const QColor& side = delta >= 0 ? kLong : kShort;
            c->drawRect(SkRect::MakeLTRB(x0, y, x1, y + h), SkPaint(toSk(side, 42)));
            // The bar grows from the middle of the cell, right for buying and left for selling, up
            // to 28% of the width. In a 50 px cell, half the largest delta gives 7 px.
            const float bw = w * 0.28f * float(std::fabs(delta) / D);
            if (bw >= 0.5f)
                c->drawRect(delta >= 0 ? SkRect::MakeLTRB(cx, y + 0.5f, cx + bw, y + 0.5f + (h - 1))
                                       : SkRect::MakeLTRB(cx - bw, y + 0.5f, cx, y + 0.5f + (h - 1)),
                            SkPaint(toSk(side, 204)));
            // The volume test stops a bar without a point of control from outlining key 0, the
            // default.
            if (key == d.pocKey && d.pocVolume > 0) {
                SkPaint poc(0xFFF7F600);
                poc.setStroke(true);
                poc.setStrokeWidth(1);
                c->drawRect(SkRect::MakeXYWH(x0 + 0.5f, y + 0.5f, w - 1, h - 1), poc);
            }
            if (!numbers)
                return;
            // The conversion to int drops fractions, so a delta of 12.7 reads +12.
            std::snprintf(dt, sizeof dt, "%+d", int(delta));
            std::snprintf(vt, sizeof vt, "%d", int(v.buy + v.sell));
            const float dw = measureAscii(font, dt, std::strlen(dt));
            const float vw = measureAscii(font, vt, std::strlen(vt));
            // The delta has priority: the total is added just when both texts fit with 2 px at
            // each edge and between them.
            if (dw + 4 <= w) {
                drawCachedText(c, dt, std::round(x0 + 2), std::round(y + baseline), font, primary);
                if (dw + vw + 6 <= w)
                    drawCachedText(c, vt, std::round(x1 - vw - 2), std::round(y + baseline), font, muted);
            }
        };
        if (d.regrouped) {
            // Reverses the row formula used when regrouping, so scroll and centre must be the same
            // in both: row 19 in the example there gives price 101 again.
            for (auto it = d.rowCells.cbegin(); it != d.rowCells.cend(); ++it)
                cell(it.key(), *it, centerPrice + (rowCount * 0.5 + scrollTicks - double(it.key())) * s);
        } else {
            for (auto it = d.source->cells.cbegin(); it != d.source->cells.cend(); ++it)
                cell(it.key(), *it, double(it.key()) * q);
        }
    }
    // Runs after the last bar so that no later cell covers a bubble.
    if (clusterBubblesEnabled)
        paintFootprintBubbles(c, drawn, w, h, s);
}

// A bubble marks a cell that traded close to its bar's point of control and at least as much
// as each neighbour: where size actually cleared, not just the heaviest row.
void DomV2Window::State::paintFootprintBubbles(SkCanvas* c, const std::vector<DomFpDrawCandle>& drawn, float w, float h,
                                               double s) {
    // The heaviest point of control among the drawn bars sets the size scale, with 1 as the
    // minimum to keep the division valid.
    double E = 1;
    for (const DomFpDrawCandle& d : drawn)
        E = std::max(E, d.pocVolume);
    const float R = std::min(w * 0.6f, 26.0f);
    const float ladderBottom = rowsTop + rowHeight * float(rowCount);
    SkPaint fill(0), ring(0);
    fill.setAntiAlias(true);
    ring.setAntiAlias(true);
    ring.setStroke(true);
    ring.setStrokeWidth(1);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const DomFpDrawCandle& d = drawn[i];
        const QHash<qint64, FpCell>& cells = d.regrouped ? d.rowCells : d.source->cells;
        const double q = d.source->tick > 0 ? d.source->tick : 0.25;
        const float cx = 8 + float(i) * (w + 2) + w / 2;
        // A bar whose point of control holds 100 needs 72 in a cell; the minimum of 2 keeps
        // single-lot cells in thin bars from qualifying.
        const double floor = std::max(d.pocVolume * 0.72, 2.0);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            const double total = it->buy + it->sell;
            if (total < floor)
                continue;
            // Keys are consecutive rows or ticks, so one either side is the adjacent price; a
            // price without trades counts as zero.
            const auto neighbour = [&](int64_t key) {
                const auto n = cells.constFind(key);
                return n == cells.cend() ? 0.0 : n->buy + n->sell;
            };
            // Equal neighbours both pass, so two adjacent cells of the same size each get a
            // bubble.
            if (total < neighbour(it.key() + 1) || total < neighbour(it.key() - 1))
                continue;
            const double price = d.regrouped ? centerPrice + (rowCount * 0.5 + scrollTicks - double(it.key())) * s
                                             : double(it.key()) * q;
            const float cy = float(std::floor(domPanelPriceY(rows, rowCount, rowsTop, rowHeight, s, price))) + h / 2;
            // Tests against the largest radius, so a bubble centred just outside the ladder is
            // still drawn.
            if (cy < rowsTop - R || cy > ladderBottom + R)
                continue;
            // The square root keeps middling cells visible beside the largest: with R 24, a
            // quarter of the largest volume gives 6 + 0.5 * 18 = 15 px. Raising the upper bound to
            // at least 6 keeps the clamp's limits in order.
            const float r = std::clamp(6.0f + float(std::sqrt(total / E)) * (R - 6.0f), 6.0f, std::max(R, 6.0f));
            const QColor& side = it->sell <= it->buy ? kLong : kShort;
            fill.setColor(toSk(side, 0x46));
            ring.setColor(toSk(side, 0x96));
            c->drawCircle(cx, cy, r, fill);
            c->drawCircle(cx, cy, r, ring);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Value areas over four rolling windows and their composite.

void DomV2Window::State::paintMtfValueAreas(SkCanvas* c, Frame& f) {
    const float A = f.footprint.w, B = f.va.w;
    if (!mtfVaEnabled || B <= 8 || rows.empty())
        return;
    const float ladderH = rowHeight * float(rowCount);
    const int n = std::max(int(ladderH / rowHeight), 3);
    const double s = rowStep();
    // Rebuilding walks every kept trade, so the sums are reused for up to 300 ms. A changed row
    // step forces it at once, because the keys are multiples of that step.
    if (f.now - mtfBuiltMs >= 301 || std::fabs(s - mtfBuiltStep) > 1e-9) {
        for (auto& window : mtfWindowVolume)
            window.clear();
        static constexpr int64_t kAges[4] = {120000, 300000, 900000, 1800000};
        // The windows overlap: a trade 200 seconds old counts in the 5, 15 and 30 minute sums but
        // not in the 2 minute one.
        for (const MtfTrade& t : mtfTrades) {
            const qint64 key = std::llround(t.price / s);
            const int64_t age = f.now - t.atMs;
            for (int w = 0; w < 4; ++w)
                if (age <= kAges[w])
                    mtfWindowVolume[size_t(w)][key] += t.size;
        }
        mtfBuiltMs = f.now;
        mtfBuiltStep = s;
    }
    const int m = rowCount / 2;
    const double P = rows[size_t(std::min(m, int(rows.size()) - 1))].price;
    // Must round as the trade keys do, or the lookups miss. With P 100, step 0.25 and m 20, row 18
    // is 100.50 and key 402.
    const auto keyOf = [&](int r) { return qint64(std::llround((P + double(m - r) * s) / s)); };
    const float x0 = A + 6;
    c->drawRect(SkRect::MakeLTRB(x0, rowsTop, x0 + B, rowsTop + ladderH), SkPaint(pal(1)));
    // A width of 171 leaves 100 for four windows of 25 px; with the 5 px gaps the composite then
    // starts 125 px in.
    const float L = std::max((B - 46 - 25) * 0.25f, 8.0f);
    const float rowH = std::ceil(rowHeight);
    // Borrows a buffer held in the state to avoid allocating each frame; assign clears what the
    // last user left there.
    std::vector<double>& composite = scratchA;
    composite.assign(size_t(n), 0.0);
    for (int w = 0; w < 4; ++w) {
        const QHash<qint64, double>& vol = mtfWindowVolume[size_t(w)];
        double V = 0;
        qint64 vKey = 0;
        for (auto it = vol.cbegin(); it != vol.cend(); ++it)
            if (it.value() > V) {
                V = it.value();
                vKey = it.key();
            }
        int pocRow = -1;
        for (int r = 0; r < n; ++r)
            if (V > 0 && keyOf(r) == vKey)
                pocRow = r;
        // A busiest price off screen: every visible row lies on one side of it.
        if (pocRow < 0 && V > 0)
            pocRow = double(vKey) * s > P ? -1 : n;
        const float x = x0 + 5 + float(w) * (L + 5);
        for (int r = 0; r < n; ++r) {
            const float y = std::floor(rowsTop + float(r) * rowHeight);
            if (y > rowsTop + ladderH)
                break;
            // Each window is scaled to its own busiest price, so a quiet 2 minutes weighs as much
            // as a busy 30.
            const double v = V > 0 ? vol.value(keyOf(r)) / V : 0.0;
            // Added before the length test, so bars too short to draw still count. Shares of 1,
            // 0.5, 0 and 0 make 0.375.
            composite[size_t(r)] += v * 0.25;
            const float len = L * float(v);
            if (len < 0.6f)
                continue;
            const uint32_t colour = r == pocRow ? 0xFF7EFAF9 : r < pocRow ? 0xFF017DFA : 0xFFFA7DFA;
            c->drawRect(SkRect::MakeXYWH(x, y, len, rowH), SkPaint(colour));
        }
    }
    double C = 0;
    int cRow = -1;
    // The strict comparison leaves the topmost row as the peak when several are equal.
    for (int r = 0; r < n; ++r)
        if (composite[size_t(r)] > C) {
            C = composite[size_t(r)];
            cRow = r;
        }
    // Leaves before the division by C and before cRow, still -1, could be used as a row.
    if (!(C > 0))
        return;
    const float xc = x0 + 5 + 4 * (L + 5);
    for (int r = 0; r < n; ++r) {
        const float y = std::floor(rowsTop + float(r) * rowHeight);
        if (y > rowsTop + ladderH)
            break;
        const float len = float(composite[size_t(r)] / C) * 43;
        if (len >= 0.6f)
            c->drawRect(SkRect::MakeXYWH(xc, y, len, rowH), SkPaint(0xFF5A5A5A));
    }
    const float y = std::floor(rowsTop + float(cRow) * rowHeight);
    if (y <= rowsTop + ladderH) {
        c->drawRect(SkRect::MakeXYWH(xc, y, 10, rowH), SkPaint(0xFFFFFF00));
        // The label goes above the peak row if 14 px are free there, otherwise just beneath it.
        const float boxTop = y - 14 >= rowsTop ? y - 14 : y + rowH + 1;
        c->drawRect(SkRect::MakeXYWH(std::round(xc), std::round(boxTop), 45, 13), SkPaint(0xFFFFA500));
        SkPaint tp(0xFF000000);
        tp.setAntiAlias(true);
        const QByteArray apoc = tr_("A-POC").toUtf8();
        c->drawSimpleText(apoc.constData(), size_t(apoc.size()), SkTextEncoding::kUTF8, std::round(xc + 3),
                          std::round(boxTop + 10), SkFont(defaultTypeface(), 9), tp);
    }
}

} // namespace quorvane
