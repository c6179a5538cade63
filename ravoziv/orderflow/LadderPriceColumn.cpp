// The price of each row, bold on the anchor row (the last print's, else the middle of the
// inside market), with a triangle at the last print in the aggressor's colour. The texts are
// formatted and measured once per price and kept between frames.
#include "orderflow/LadderPriceColumn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "core/numtext.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkPath.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

float LadderPriceColumn::width(const LadderFrameView& view, float) const { return clampf(view.C * 0.17f, 60, 80); }

// The anchor and the last print mark their rows: a move repaints the rows they left and reach,
// and a print on the other side at the same price turns the last print's mark.
void LadderPriceColumn::markDirtyRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    if (f.anchorKey != m_paintedAnchorKey || f.lastKey != m_paintedLastKey || f.lastTradeBuy != m_paintedLastBuy) {
        const std::vector<DomLadderTypes::LadderRow>& rows = *f.layerRows;
        for (size_t i = 0; i < rows.size() && i < dirty.size(); ++i) {
            if (dirty[i])
                continue;
            const int64_t k = domPriceKey(rows[i].price);
            if (k == f.anchorKey || k == m_paintedAnchorKey || k == f.lastKey || k == m_paintedLastKey) {
                dirty[i] = 1;
                ++count;
            }
        }
    }
    m_paintedAnchorKey = f.anchorKey;
    m_paintedLastKey = f.lastKey;
    m_paintedLastBuy = f.lastTradeBuy;
}

void LadderPriceColumn::layerRebuilt(const LadderFrameView& f, bool) {
    m_paintedAnchorKey = f.anchorKey;
    m_paintedLastKey = f.lastKey;
    m_paintedLastBuy = f.lastTradeBuy;
}

void LadderPriceColumn::beginPaint(const LadderFrameView& f, size_t rows) {
    if (m_textKey.sync(int(rows), f.rowHeight, f.priceDecimals, f.priceStyle == 1, f.baseTick))
        m_texts.assign(rows, DomPriceCellText{});
}

void LadderPriceColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const DomCol& col = place();
    const float y = cell.y, rh = f.rowHeight, mid = y + rh / 2;
    const double price = cell.row->price;
    if (cell.anchor)
        c->drawRect(SkRect::MakeLTRB(col.x, y, col.right(), y + rh), SkPaint(pal(55)));
    if (rh >= 9 && cell.index < m_texts.size()) {
        DomPriceCellText& pt = m_texts[cell.index];
        if (!(pt.price == price)) {
            if (f.priceStyle == 1) {
                const QByteArray t = priceStr32nds(price, f.baseTick).toUtf8();
                std::snprintf(pt.text, sizeof pt.text, "%s", t.constData());
            } else {
                numtext::format(pt.text, sizeof pt.text, "%.*f", f.priceDecimals, price);
            }
            pt.price = price;
            pt.length = uint8_t(std::strlen(pt.text));
            pt.width = pt.width2 = -1;
        }
        const SkFont& font = cell.anchor ? f.font95b : f.font95;
        float& width = cell.anchor ? pt.width2 : pt.width;
        if (width < 0)
            width = measureAscii(font, pt.text, pt.length);
        SkPaint tp(cell.anchor ? pal(56) : withAlpha(pal(54), cell.textAlpha));
        tp.setAntiAlias(true);
        drawCachedText(c, pt.text, std::round(col.right() - width - 3), cell.baseline, font, tp);
    }
    if (cell.key == f.lastKey) {
        SkPath tri;
        tri.moveTo(col.x + 1.5f, mid - 3.5f);
        tri.lineTo(col.x + 1.5f, mid + 3.5f);
        tri.lineTo(col.x + 7.5f, mid);
        tri.close();
        SkPaint tp(toSk(f.lastTradeBuy ? kLong : kShort, 255));
        tp.setAntiAlias(true);
        c->drawPath(tri, tp);
    }
}

LadderColumnHeader LadderPriceColumn::header(const LadderFrameView&) const {
    return {translatedName("PRICE"), 3, true};
}

} // namespace quorvane
