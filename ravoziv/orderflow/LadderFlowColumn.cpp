// Traded volume beside the price from the latched session profile: sells in the column left
// of the price, buys right of it, lit up where one side outweighs the other three to one.
#include "orderflow/LadderFlowColumn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Translation.h"
#include "core/Theme.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkPath.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

// A cell's volume is lit up where the other side's one row over is a third of it or less.
bool lit(const LadderLatchedCells::Cell& cell) { return cell.a >= 8 && cell.a >= 3 * std::max(cell.b, 1.0); }

// The shade a cell's volume takes at `scale`, the only part of it the scale changes (-1 lit,
// -2 nothing drawn).
int shadeOf(const LadderLatchedCells::Cell& cell, double scale) {
    if (cell.a <= 0)
        return -2;
    if (lit(cell))
        return -1;
    return 40 + int(std::min(cell.a / scale, 1.0) * 88);
}

} // namespace

float LadderFlowColumn::width(const LadderFrameView& view, float) const { return clampf(view.C * 0.08f, 32, 42); }

LadderLatchedCells::Cell LadderFlowColumn::cellAt(const LadderFrameView& f, double price) const {
    if (!f.latchedProfile || f.latchedProfile->isEmpty())
        return {};
    const QHash<qint64, DomLadderTypes::PriceVol>& profile = *f.latchedProfile;
    const DomLadderTypes::PriceVol pv = profile.value(domPriceKey(price));
    if (m_sells)
        return {pv.sell, profile.value(domPriceKey(price + f.rowStep)).buy};
    return {pv.buy, profile.value(domPriceKey(price - f.rowStep)).sell};
}

void LadderFlowColumn::markDirtyRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    m_painted.markChanged(f, dirty, count, [&](double price) { return cellAt(f, price); });
}

void LadderFlowColumn::markRescaledRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    m_painted.rescale(f.visibleVolumeMax, dirty, count, shadeOf);
}

void LadderFlowColumn::layerRebuilt(const LadderFrameView& f, bool) {
    m_painted.rebuilt(f, f.visibleVolumeMax, [&](double price) { return cellAt(f, price); });
}

void LadderFlowColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const LadderLatchedCells::Cell figures = cellAt(f, cell.row->price);
    m_painted.painted(cell.index, figures);
    const double v = figures.a;
    if (v <= 0)
        return;
    const uint32_t colour = m_sells ? pal(52) : pal(50);
    const bool highlighted = lit(figures);
    const DomCol& col = place();
    const float y = cell.y, rh = f.rowHeight;
    const int a = highlighted ? 255 : shadeOf(figures, f.visibleVolumeMax);
    c->drawRect(SkRect::MakeLTRB(col.x, y, col.right(), y + rh), SkPaint(highlighted ? colour : withAlpha(colour, a)));
    if (rh >= 9) {
        char buf[32];
        domCompactVolume(buf, 16, "", v, false);
        const SkFont& font = highlighted ? f.font8b : f.font8;
        SkPaint tp(highlighted ? pal(53) : domLerp(colour, 0xFFFFFFFF, 0.55));
        tp.setAntiAlias(true);
        const float tw = measureAscii(font, buf, std::strlen(buf));
        drawCachedText(c, buf, std::round(col.x + (col.w - tw) / 2), cell.baseline, font, tp);
    }
}

LadderColumnHeader LadderFlowColumn::header(const LadderFrameView&) const {
    // Traders write the flow columns by these codes in every language.
    return {m_sells ? QByteArray("\u0192b") : QByteArray("\u0192a"), 1, false};
}

} // namespace quorvane
