// The last five seconds at each price ("B2"): the volume traded there as a bar, red when
// sells dominate, otherwise blue. It runs out with the clock, so the column remembers what
// each cached row shows and repaints the rows whose five seconds changed.
#include "orderflow/LadderRecentColumn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkPath.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

float LadderRecentColumn::width(const LadderFrameView& view, float) const { return clampf(view.C * 0.06f, 22, 28); }

void LadderRecentColumn::markDirtyRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    // A new scale redraws every cell that shows (or showed) a bar.
    const bool rescaled = f.recentVolumeScale != m_shownScale;
    m_shownScale = f.recentVolumeScale;
    const std::vector<DomLadderTypes::LadderRow>& rows = *f.layerRows;
    m_shown.resize(rows.size());
    for (size_t i = 0; i < rows.size() && i < dirty.size(); ++i) {
        const DomLadderTypes::PriceVol recent = f.recentVolume.value(domPriceKey(rows[i].price));
        DomLadderTypes::PriceVol& shown = m_shown[i];
        const bool d = recent.buy != shown.buy || recent.sell != shown.sell ||
                       (rescaled && (shown.buy + shown.sell > 0 || recent.buy + recent.sell > 0));
        shown = recent;
        if (d && !dirty[i]) {
            dirty[i] = 1;
            ++count;
        }
    }
}

void LadderRecentColumn::layerRebuilt(const LadderFrameView& f, bool centred) {
    m_shownScale = f.recentVolumeScale;
    m_shown.assign(centred ? f.layerRows->size() : 0, DomLadderTypes::PriceVol{});
    if (centred)
        for (size_t i = 0; i < m_shown.size(); ++i)
            m_shown[i] = f.recentVolume.value(domPriceKey((*f.layerRows)[i].price));
}

void LadderRecentColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const DomCol& col = place();
    if (!(col.w > 1))
        return;
    const auto it = f.recentVolume.constFind(cell.key);
    if (it == f.recentVolume.cend() || !(it->buy + it->sell > 0))
        return;
    const float y = cell.y, rh = f.rowHeight;
    const double total = it->buy + it->sell;
    const bool sells = it->buy - it->sell < 0;
    c->drawRect(SkRect::MakeLTRB(col.x, y, col.right(), y + rh), SkPaint(pal(sells ? 51 : 49)));
    const float w =
        std::max(std::min((col.w - 1) * float(std::min(total / f.recentVolumeScale, 1.0)), col.w - 1), 2.0f);
    c->drawRect(SkRect::MakeLTRB(col.x, y, col.x + w, y + rh), SkPaint(pal(sells ? 52 : 50)));
    if (rh >= 9) {
        char buf[32];
        domCompactVolume(buf, 16, "", total, false);
        SkPaint tp(0xFFFFFFFF);
        tp.setAntiAlias(true);
        drawCachedText(c, buf, std::round(col.right() - measureAscii(f.font85, buf, std::strlen(buf)) - 2),
                       cell.baseline, f.font85, tp);
    }
}

} // namespace quorvane
