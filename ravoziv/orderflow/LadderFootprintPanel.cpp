// The footprint panel left of the ladder core: the last six bars (or Renko bricks) as cells
// of delta and volume at their rows, each bar's point of control boxed, and the clusters where
// size cleared as bubbles.
#include "orderflow/LadderFootprintPanel.h"

#include <QByteArray>
#include <QColor>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderColumn.h"
#include "orderflow/LadderFootprintBars.h"
#include "orderflow/LadderRenkoFeed.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

// One drawn footprint bar: its cells, regrouped into ladder rows when its tick is finer than a row.
struct LadderFootprintPanel::DrawnBar {
    // Keyed by ladder row number, which grows downward. Filled only for a regrouped bar; otherwise
    // it stays empty and source->cells is read instead.
    QHash<qint64, DomLadderTypes::FpCell> rowCells;
    // In the units of whichever map is drawn: a row number when regrouped, a count of ticks
    // otherwise.
    int64_t pocKey = 0;
    double pocVolume = 0.0;
    bool regrouped = false;
    // Points into the deque handed to paint, which may be a local of paintChosen, so it must not
    // be followed once that paint has returned.
    const DomLadderTypes::FpCandle* source = nullptr;
};

// The y of a price on the ladder rows (not snapped), from the middle row's price.
namespace {

// Rows above the middle have higher prices, so y falls as p rises: with a step of 0.25 and middle
// row 10 at 100, a price of 100.50 gives 10 - 2 = 8 row heights below rowsTop.
double panelPriceY(const std::vector<DomLadderTypes::LadderRow>& rows, int rowCount, float rowsTop,
                             float rowHeight, double step, double p) {
    // Written as a negation so that a NaN step is turned away too, not only zero and negative
    // ones.
    if (rows.empty() || !(step > 0))
        return rowsTop;
    const int m = rowCount / 2;
    const double P = rows[size_t(std::min(m, int(rows.size()) - 1))].price;
    return rowsTop + rowHeight * (m + (P - p) / step);
}

} // namespace

// Works in two passes: the first gathers the bars and the largest delta among them, the second
// draws, since no cell's delta bar can be scaled before all bars are known.
void LadderFootprintPanel::paint(SkCanvas* c, const LadderFrameView& f, const std::deque<FpCandle>* bars, float A,
                                 bool bubbles) {
    const std::vector<LadderRow>& rows = *f.rows;
    if (A <= 8 || rows.empty())
        return;
    const float rowsTop = f.rowsTop, rowHeight = f.rowHeight;
    const int rowCount = f.rowCount, scrollTicks = f.scrollTicks;
    const double centerPrice = f.centerPrice;
    const float ladderH = rowHeight * float(rowCount);
    const SkRect panel = SkRect::MakeLTRB(6, rowsTop, A + 6, rowsTop + ladderH);
    // Null and empty differ: null draws the waiting text, an empty deque leaves just the
    // background.
    if (!bars) {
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

    const size_t n = std::min<size_t>(bars->size(), 6);
    if (n == 0)
        return;
    const double s = f.rowStep;
    std::vector<DrawnBar>& drawn = m_drawn;
    // Fresh elements each frame, because regrouping adds to the cells and compares against
    // pocVolume from zero; the vector's own storage is reused.
    drawn.assign(n, DrawnBar{});
    // Starts at 1 so that the division by it below holds when every cell is balanced.
    double D = 1;
    for (size_t i = 0; i < n; ++i) {
        DrawnBar& d = drawn[i];
        d.source = &(*bars)[bars->size() - n + i];
        const double q = d.source->tick > 0 ? d.source->tick : 0.25;
        // The small margin keeps a tick equal to the row step, but for rounding, from being
        // regrouped. Row numbers are counted from centerPrice, so an uncentred view keeps the
        // cells at their own prices.
        d.regrouped = q * 1.0001 < s && f.centred;
        if (d.regrouped) {
            for (auto it = d.source->cells.cbegin(); it != d.source->cells.cend(); ++it) {
                // With 40 rows, no scroll, centre 100, a step of 1 and a tick of 0.25, keys 403 to
                // 406 (100.75 to 101.50) all round to row 19. Rows outside the view are gathered
                // too and dropped when drawn.
                const int64_t row =
                    std::llround(rowCount * 0.5 + scrollTicks - (double(it.key()) * q - centerPrice) / s);
                FpCell& cell = d.rowCells[row];
                cell.buy += it->buy;
                cell.sell += it->sell;
            }
            for (auto it = d.rowCells.cbegin(); it != d.rowCells.cend(); ++it) {
                // Found again from the sums, as the heaviest row need not hold the heaviest tick:
                // two ticks of 20 in one row outweigh a lone 30.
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

    // The bars share the width with gaps of 2: A = 302 and six bars give (302 - 14) / 6 = 48.
    const float w = std::max((A - 2.0f * float(n + 1)) / float(n), 34.0f);
    // Rounded up because cell tops are floored: at a row height of 12.4 tops lie 12 or 13 pixels
    // apart, and a height of 13 leaves no gap between neighbouring rows.
    const float h = std::max(std::ceil(rowHeight), 1.0f);
    const bool numbers = h >= 7.5f && w >= 40;
    const float fontSize = std::min(h - 1.5f, 8.0f);
    // fontSize drops below zero for rows one pixel high; the font is still made, so its size is
    // held at 1 or more.
    const SkFont font = makeMonoFontCrisp(std::max(fontSize, 1.0f), true);
    const float baseline = std::min(h - 1.5f, (h + fontSize) * 0.5f - 1);
    const bool light = currentThemeRef() == Theme::Light;
    SkPaint primary(light ? toSk(kTextPrimary, 255) : 0xFFFFFFFFu);
    SkPaint muted(light ? toSk(kTextMuted, 255) : 0xFFCACAD4u);
    primary.setAntiAlias(true);
    muted.setAntiAlias(true);
    char dt[16], vt[16];
    for (size_t i = 0; i < n; ++i) {
        const DrawnBar& d = drawn[i];
        const float x0 = 8 + float(i) * (w + 2), x1 = x0 + w, cx = x0 + w / 2;
        const double q = d.source->tick > 0 ? d.source->tick : 0.25;
        const auto cell = [&](int64_t key, const FpCell& v, double price) {
            const float y = rows.empty()
                                ? std::floor(rowsTop)
                                : float(std::floor(panelPriceY(rows, rowCount, rowsTop, rowHeight, s, price)));
            // The pixel of slack keeps the first row when flooring puts its top just above a
            // fractional rowsTop.
            if (y < rowsTop - 1 || y > rowsTop + ladderH)
                return;
            const double delta = v.buy - v.sell;
            const QColor& side = delta >= 0 ? kLong : kShort;
            c->drawRect(SkRect::MakeLTRB(x0, y, x1, y + h), SkPaint(toSk(side, 42)));
            // Grows from the cell's centre to at most 28% of its width on either side: w = 48, a
            // delta of 50 and D = 100 give 6.72 pixels.
            const float bw = w * 0.28f * float(std::fabs(delta) / D);
            if (bw >= 0.5f)
                c->drawRect(delta >= 0 ? SkRect::MakeLTRB(cx, y + 0.5f, cx + bw, y + 0.5f + (h - 1))
                                       : SkRect::MakeLTRB(cx - bw, y + 0.5f, cx, y + 0.5f + (h - 1)),
                            SkPaint(toSk(side, 204)));
            // The volume test keeps a bar without a point of control from boxing the cell whose
            // key happens to be 0.
            if (key == d.pocKey && d.pocVolume > 0) {
                SkPaint poc(0xFFF7F600);
                poc.setStroke(true);
                poc.setStrokeWidth(1);
                c->drawRect(SkRect::MakeXYWH(x0 + 0.5f, y + 0.5f, w - 1, h - 1), poc);
            }
            if (!numbers)
                return;
            // The cast cuts toward zero, so a delta of -0.6 reads +0 while its tint still follows
            // the sign.
            std::snprintf(dt, sizeof dt, "%+d", int(delta));
            std::snprintf(vt, sizeof vt, "%d", int(v.buy + v.sell));
            const float dw = measureAscii(font, dt, std::strlen(dt));
            const float vw = measureAscii(font, vt, std::strlen(vt));
            // The delta has precedence: at w = 48, widths of 18 and 22 both fit, while 18 and 26
            // leave the delta alone.
            if (dw + 4 <= w) {
                drawCachedText(c, dt, std::round(x0 + 2), std::round(y + baseline), font, primary);
                if (dw + vw + 6 <= w)
                    drawCachedText(c, vt, std::round(x1 - vw - 2), std::round(y + baseline), font, muted);
            }
        };
        if (d.regrouped) {
            // Inverts the row formula of the first pass: row 19 in its example comes back as price
            // 101.
            for (auto it = d.rowCells.cbegin(); it != d.rowCells.cend(); ++it)
                cell(it.key(), *it, centerPrice + (rowCount * 0.5 + scrollTicks - double(it.key())) * s);
        } else {
            for (auto it = d.source->cells.cbegin(); it != d.source->cells.cend(); ++it)
                cell(it.key(), *it, double(it.key()) * q);
        }
    }
    // Comes after all the cells so the circles lie on top, and relies on m_drawn as just filled
    // and on the same w and h to centre them.
    if (bubbles)
        paintBubbles(c, f, w, h, s);
}

// A bubble marks a cell that traded close to its bar's point of control and at least as much
// as each neighbour: where size actually cleared, not just the heaviest row.
void LadderFootprintPanel::paintBubbles(SkCanvas* c, const LadderFrameView& f, float w, float h, double s) const {
    const std::vector<DrawnBar>& drawn = m_drawn;
    const std::vector<LadderRow>& rows = *f.rows;
    const float rowsTop = f.rowsTop, rowHeight = f.rowHeight;
    const int rowCount = f.rowCount, scrollTicks = f.scrollTicks;
    const double centerPrice = f.centerPrice;
    double E = 1;
    for (const DrawnBar& d : drawn)
        E = std::max(E, d.pocVolume);
    const float R = std::min(w * 0.6f, 26.0f);
    const float ladderBottom = rowsTop + rowHeight * float(rowCount);
    SkPaint fill(0), ring(0);
    fill.setAntiAlias(true);
    ring.setAntiAlias(true);
    ring.setStroke(true);
    ring.setStrokeWidth(1);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const DrawnBar& d = drawn[i];
        const QHash<qint64, FpCell>& cells = d.regrouped ? d.rowCells : d.source->cells;
        const double q = d.source->tick > 0 ? d.source->tick : 0.25;
        const float cx = 8 + float(i) * (w + 2) + w / 2;
        // A point of control of 100 asks for 72; the minimum of 2 keeps bars of tiny volume free
        // of bubbles.
        const double floor = std::max(d.pocVolume * 0.72, 2.0);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            const double total = it->buy + it->sell;
            if (total < floor)
                continue;
            // A missing key counts as zero volume. Equal neighbours both pass the test, so each
            // gets its bubble.
            const auto neighbour = [&](int64_t key) {
                const auto n = cells.constFind(key);
                return n == cells.cend() ? 0.0 : n->buy + n->sell;
            };
            if (total < neighbour(it.key() + 1) || total < neighbour(it.key() - 1))
                continue;
            const double price = d.regrouped ? centerPrice + (rowCount * 0.5 + scrollTicks - double(it.key())) * s
                                             : double(it.key()) * q;
            const float cy = float(std::floor(panelPriceY(rows, rowCount, rowsTop, rowHeight, s, price))) + h / 2;
            // The margin of R keeps a bubble whose centre is outside the rows but whose edge may
            // still reach in.
            if (cy < rowsTop - R || cy > ladderBottom + R)
                continue;
            // The square root makes the radius grow more slowly than volume: R = 26, total 81 and
            // E = 100 give 6 + 0.9 * 20 = 24. std::clamp needs an upper bound no lower than its
            // lower one, hence the max.
            const float r = std::clamp(6.0f + float(std::sqrt(total / E)) * (R - 6.0f), 6.0f, std::max(R, 6.0f));
            const QColor& side = it->sell <= it->buy ? kLong : kShort;
            fill.setColor(toSk(side, 0x46));
            ring.setColor(toSk(side, 0x96));
            c->drawCircle(cx, cy, r, fill);
            c->drawCircle(cx, cy, r, ring);
        }
    }
}

// Defined here, where DrawnBar is complete, because the vector member needs the full type to be
// destroyed.
LadderFootprintPanel::LadderFootprintPanel() = default;
LadderFootprintPanel::~LadderFootprintPanel() = default;

void LadderFootprintPanel::paintChosen(SkCanvas* canvas, const LadderFrameView& view,
                                       const LadderFootprintBars& candles, const LadderRenkoFeed& renko, float width) {
    // Bricks count as tape only while a brick size is chosen; with one-minute candles present the
    // panel does not wait, even if no brick has formed.
    if (candles.candles().empty() && !(m_brick > 0 && !renko.bricks().empty())) {
        paint(canvas, view, nullptr, width, m_bubbles);
        return;
    }
    // Declared outside the branches because bars may point at it until paint returns; plain
    // one-minute candles are drawn without a copy.
    std::deque<FpCandle> owned;
    const std::deque<FpCandle>* bars = &candles.candles();
    // A chosen brick takes precedence over the timeframe, whatever m_minutes holds.
    if (m_brick > 0) {
        owned = renko.bandCandles();
        bars = &owned;
    } else if (m_minutes >= 2) {
        owned = candles.bars(m_minutes);
        bars = &owned;
    }
    paint(canvas, view, bars, width, m_bubbles);
}

} // namespace quorvane
