// The cumulative delta at each price: buy minus sell volume of the latched session profile
// as a bar growing from the column's right edge, with its value.
#include "orderflow/LadderCumDeltaColumn.h"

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

// Looks up each row's delta in the latched profile through cellAt, and uses that one lookup for
// painting and for finding changes, so both work from the same figure. m_painted is handed the
// figures and the scale as they are drawn: layerRebuilt covers a whole layer, paintCell a single
// row. markDirtyRows and markRescaledRows then go through it to pick the rows to redraw.
float LadderCumDeltaColumn::width(const LadderFrameView& view, float) const { return clampf(view.C * 0.15f, 62, 85); }

bool LadderCumDeltaColumn::cacheValid(const LadderFrameView& view) const {
    return m_painted.sameScale(view.deltaScale);
}

LadderLatchedCells::Cell LadderCumDeltaColumn::cellAt(const LadderFrameView& f, double price) {
    if (!f.latchedProfile || f.latchedProfile->isEmpty())
        return {};
    const DomLadderTypes::PriceVol pv = f.latchedProfile->value(domPriceKey(price));
    // With 120 bought and 150 sold the figure is -30: its sign picks the colour in paintCell, its
    // size alone the bar.
    return {pv.buy - pv.sell, 0};
}

void LadderCumDeltaColumn::markDirtyRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    m_painted.markChanged(f, dirty, count, [&](double price) { return cellAt(f, price); });
}

float LadderCumDeltaColumn::barWidth(double delta, double scale, float room) {
    // The share is capped at 1, so a delta beyond the scale fills the room, and the floor keeps a
    // tiny one visible. In a room of 70 at scale 100, a delta of 30 gives 21 pixels and a delta of
    // 1 gives 2, not 0.7.
    return std::max(std::min(room * float(std::min(std::fabs(delta) / scale, 1.0)), room), 2.0f);
}

void LadderCumDeltaColumn::markRescaledRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    const float room = place().w;
    m_painted.rescale(f.deltaScale, dirty, count, [room](const LadderLatchedCells::Cell& cell, double scale) {
        // A drawn bar is at least 2 wide, so -1 cannot be mistaken for one.
        return cell.a == 0 ? -1.0f : barWidth(cell.a, scale, room);
    });
}

void LadderCumDeltaColumn::layerRebuilt(const LadderFrameView& f, bool) {
    m_painted.rebuilt(f, f.deltaScale, [&](double price) { return cellAt(f, price); });
}

void LadderCumDeltaColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const LadderLatchedCells::Cell figures = cellAt(f, cell.row->price);
    // Noted before the early return, so a row whose delta went back to zero is recorded as well.
    m_painted.painted(cell.index, figures);
    const double d = figures.a;
    if (d == 0)
        return;
    const DomCol& col = place();
    const float y = cell.y, rh = f.rowHeight, mid = y + rh / 2;
    const float w = barWidth(d, f.deltaScale, col.w);
    const uint32_t colour = d > 0 ? pal(50) : pal(52);
    // The bar leaves the top 40% of the row free: at a height of 20 it runs from y + 8 to y + 20.
    c->drawRect(SkRect::MakeLTRB(col.right() - w, y + 0.4f * rh, col.right(), y + rh),
                SkPaint(withAlpha(colour, 0x55)));
    if (rh >= 8) {
        char buf[32];
        domCompactVolume(buf, 24, "", d, false);
        SkPaint tp(domLerp(colour, 0xFFFFFFFF, 0.45));
        tp.setAntiAlias(true);
        drawCachedText(c, buf, std::round(col.right() - measureAscii(f.font95, buf, std::strlen(buf)) - 3),
                       std::round(mid + 3.5f), f.font95, tp);
    }
}

LadderColumnHeader LadderCumDeltaColumn::header(const LadderFrameView&) const {
    return {translatedName("CUM \u0394"), 3, true};
}

} // namespace quorvane
