// The resting size at each price as a depth bar growing away from the price column, bids left
// of it and asks right, with the size; the formatted sizes are kept between frames.
#include "orderflow/LadderSizeColumn.h"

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

// Paints one side of the resting book, one cell per row, with m_bids choosing the side, its
// colours and its text alignment. beginPaint prepares a text slot per row; paintCell then fills
// the cell, lays the bar and draws the number from its slot. Bar lengths depend on one scale per
// side, so when it moves markRescaledRows picks out the rows whose bar really changes. The width
// is 14% of view.C held to 55..70: a C of 450 gives 63.
float LadderSizeColumn::width(const LadderFrameView& view, float) const { return clampf(view.C * 0.14f, 55, 70); }

void LadderSizeColumn::beginPaint(const LadderFrameView& f, size_t rows) {
    // When sync returns true each slot is replaced by an empty one, which also fits m_texts to the
    // new row count.
    if (m_textKey.sync(int(rows), f.rowHeight, f.priceDecimals, f.priceStyle == 1, f.baseTick))
        m_texts.assign(rows, DomSizeCellText{});
}

void LadderSizeColumn::markRescaledRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    // The layer's rows are the sizes each row was painted with (the changed ones are marked).
    const double scale = scaleOf(f);
    const std::vector<DomLadderTypes::LadderRow>& rows = *f.layerRows;
    for (size_t i = 0; i < rows.size() && i < dirty.size(); ++i) {
        const uint32_t size = m_bids ? rows[i].bidSize : rows[i].askSize;
        // Rows already marked are skipped so that count rises once per row. A size of 500 fills
        // the column at scale 200 and at 300 and stays unmarked; a size of 100 goes from 0.5 to
        // 0.33 and is marked.
        if (!dirty[i] && !(reach(size, m_paintedScale) == reach(size, scale))) {
            dirty[i] = 1;
            ++count;
        }
    }
    // Stored after the loop, which still needs the old scale; cacheValid compares against this
    // value.
    m_paintedScale = scale;
}

void LadderSizeColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const DomCol& col = place();
    const float y = cell.y, rh = f.rowHeight;
    c->drawRect(SkRect::MakeLTRB(col.x, y, col.right(), y + rh), SkPaint(pal(m_bids ? 4 : 5)));
    const uint32_t size = m_bids ? cell.row->bidSize : cell.row->askSize;
    if (size == 0)
        return;
    const double fr = reach(size, scaleOf(f));
    const float w = std::max(std::min(col.w * float(fr), col.w), 2.0f);
    const double t = std::clamp(f.light ? 0.7 * fr + 0.3 : 0.7 * fr * fr + 0.3, 0.0, 1.0);
    const uint32_t base = m_bids ? domLerp(pal(47), pal(42), t) : domLerp(pal(48), pal(45), t);
    const SkRect r = m_bids ? SkRect::MakeLTRB(col.right() - w, y, col.right(), y + rh)
                            : SkRect::MakeLTRB(col.x, y, col.x + w, y + rh);
    drawMatteDepthBar(c, r, base, m_bids ? pal(43) : pal(46), cell.barAlpha);
    if (rh < 9 || cell.index >= m_texts.size())
        return;
    DomSizeCellText& st = m_texts[cell.index];
    // A length of 0 means an empty slot. New text resets the width to -1, so the bid side measures
    // it again before aligning it right.
    if (st.size != size || st.length == 0) {
        std::snprintf(st.text, sizeof st.text, "%u", size);
        st.size = size;
        st.length = uint8_t(std::strlen(st.text));
        st.width = -1;
    }
    SkPaint tp(withAlpha(0xFFFFFFFF, cell.textAlpha));
    tp.setAntiAlias(true);
    if (m_bids) {
        if (st.width < 0)
            st.width = measureAscii(f.font95b, st.text, st.length);
        drawCachedText(c, st.text, std::round(col.right() - st.width - 3), cell.baseline, f.font95b, tp);
    } else {
        drawCachedText(c, st.text, std::round(col.x + 3), cell.baseline, f.font95b, tp);
    }
}

LadderColumnHeader LadderSizeColumn::header(const LadderFrameView&) const {
    return m_bids ? LadderColumnHeader{translatedName("BID"), 3, true}
                  : LadderColumnHeader{translatedName("ASK"), 3, false};
}

} // namespace quorvane
