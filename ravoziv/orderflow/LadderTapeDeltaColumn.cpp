// The traded volume at each price split by aggressor, sells left and buys right, marked at the
// busiest visible price; it takes what the core leaves after the columns left of it.
#include "orderflow/LadderTapeDeltaColumn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkPath.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

// The remainder is at least 50, so a capped column is 50 to 88 pixels wide. A remainder of 200
// gives 88 with the depth profile on or in minimal mode, and the full 200 otherwise.
float LadderTapeDeltaColumn::width(const LadderFrameView& view, float used) const {
    const float r = remainder(view, used);
    if (!view.depthProfileEnabled)
        return view.minimalMode ? std::min(r, 88.0f) : r;
    return std::min(r, 88.0f);
}

// Sells go in a and buys in b, the order paintCell unpacks them in. Dirty marking, rebuilding and
// painting all read through here, so they work from the same figures for a price.
LadderLatchedCells::Cell LadderTapeDeltaColumn::cellAt(const LadderFrameView& f, double price) {
    if (!f.latchedProfile || f.latchedProfile->isEmpty())
        return {};
    const DomLadderTypes::PriceVol pv = f.latchedProfile->value(domPriceKey(price));
    return {pv.sell, pv.buy};
}

void LadderTapeDeltaColumn::markDirtyRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    m_painted.markChanged(f, dirty, count, [&](double price) { return cellAt(f, price); });
}

void LadderTapeDeltaColumn::markRescaledRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    // The scale marks the busiest price alone.
    m_painted.rescale(f.visibleVolumeMax, dirty, count, [](const LadderLatchedCells::Cell& cell, double scale) {
        // The same threshold as the marker in paintCell: the two must change together. At a scale
        // of 100 a row of 99.5 passes and one of 99 does not; the test above zero keeps empty rows
        // out when the scale is zero too.
        return cell.a + cell.b > 0 && cell.a + cell.b >= scale - 0.5;
    });
}

void LadderTapeDeltaColumn::layerRebuilt(const LadderFrameView& f, bool) {
    m_painted.rebuilt(f, f.visibleVolumeMax, [&](double price) { return cellAt(f, price); });
}

void LadderTapeDeltaColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const DomCol& col = place();
    const LadderLatchedCells::Cell figures = cellAt(f, cell.row->price);
    // Recorded before the early returns, so a row that draws nothing is noted as well.
    m_painted.painted(cell.index, figures);
    if (!(col.w > 1) || !f.latchedProfile || f.latchedProfile->isEmpty())
        return;
    DomLadderTypes::PriceVol pv;
    pv.sell = figures.a;
    pv.buy = figures.b;
    if (!(pv.buy + pv.sell > 0))
        return;
    const float y = cell.y, rh = f.rowHeight;
    const float x0 = col.x;
    const float T = col.w;
    // Each half stops half a pixel short on its right: at a width of 88 the sells fill 0 to 43.5
    // and the buys 44 to 87.5.
    if (pv.sell > 0)
        c->drawRect(SkRect::MakeLTRB(x0, y + 0.5f, x0 + T / 2 - 0.5f, y + rh - 0.5f), SkPaint(toSk(kShort, 0xEC)));
    if (pv.buy > 0)
        c->drawRect(SkRect::MakeLTRB(x0 + T / 2, y + 0.5f, x0 + T - 0.5f, y + rh - 0.5f), SkPaint(toSk(kLong, 0xEC)));
    // Drawn after the sell bar, since it covers that bar's left three pixels.
    if (pv.buy + pv.sell >= f.visibleVolumeMax - 0.5)
        c->drawRect(SkRect::MakeLTRB(x0, y + 0.5f, x0 + 3, y + rh - 0.5f), SkPaint(withAlpha(pal(20), 0xCC)));
    if (rh >= 9.5f) {
        const SkFont& font = f.font95;
        SkPaint tp(0xFFF0F0F4);
        tp.setAntiAlias(true);
        char buf[32];
        const auto centred = [&](double v, float cx) {
            domCompactVolume(buf, 24, "", v, false);
            drawCachedText(c, buf, std::round(cx - measureAscii(font, buf, std::strlen(buf)) / 2), cell.baseline, font,
                           tp);
        };
        // The quarter points are the middles of the two halves: 22 and 66 at a width of 88.
        centred(pv.sell, x0 + T / 4);
        centred(pv.buy, x0 + 3 * T / 4);
    }
}

LadderColumnHeader LadderTapeDeltaColumn::header(const LadderFrameView&) const {
    return {translatedName("SELL  BUY"), 3, false};
}

} // namespace quorvane
