// The cumulative depth from the inside market outwards: asks summed upwards from the inside
// ask, bids downwards from the inside bid, as a bar over the deepest total with its value.
#include "orderflow/LadderCumDepthColumn.h"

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

// Turns the book's sizes into running totals per row and draws them as bars. beginPaint has to run
// before paintCell: it fills the totals, their maximum and the first bid row, which paintCell only
// reads by row index. markDirtyRows works the totals out afresh and compares them with those of
// the last paint, storing nothing itself. Marking and painting both need a place wider than 3
// pixels, so a column of width 0 does neither.
float LadderCumDepthColumn::width(const LadderFrameView& view, float) const {
    return (m_shown && !view.minimalMode) ? clampf(view.C * 0.10f, 42, 52) : 0.0f;
}

void LadderCumDepthColumn::markDirtyRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    if (!m_shown || !f.layerRows || !(place().w > 3))
        return;
    int firstBid = -1, lastAsk = -1;
    const std::vector<double> now = cumulativeDepth(*f.layerRows, firstBid, lastAsk);
    // Rows before the first bid are the ask side; without a bid, first is -1 and every row counts
    // as ask.
    const auto askSide = [](int first, size_t i) { return first < 0 || int(i) < first; };
    for (size_t i = 0; i < now.size() && i < dirty.size(); ++i) {
        const double shown = i < m_values.size() ? m_values[i] : 0.0;
        // The side sets the bar's colour, so a row is redrawn when the first bid moves past it
        // even if its total stays the same. Rows already dirty are passed over, which keeps count
        // at one per row.
        if (!dirty[i] && (now[i] != shown || askSide(firstBid, i) != askSide(m_firstBidRow, i))) {
            dirty[i] = 1;
            ++count;
        }
    }
}

void LadderCumDepthColumn::beginPaint(const LadderFrameView& f, size_t) {
    // Cleared ahead of the early return, so paintCell finds no total for any row and draws
    // nothing.
    m_values.clear();
    m_max = 0;
    m_firstBidRow = -1;
    if (!m_shown || !f.layerRows)
        return;
    int lastAsk = -1;
    m_values = cumulativeDepth(*f.layerRows, m_firstBidRow, lastAsk);
    // One maximum serves both sides, so ask and bid bars can be compared: a total of 300 against a
    // deepest 1200 fills a quarter of the column.
    for (double v : m_values)
        m_max = std::max(m_max, v);
}

void LadderCumDepthColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const DomCol& col = place();
    const size_t i = cell.index;
    if (!(col.w > 3 && i < m_values.size() && m_values[i] > 0))
        return;
    const float y = cell.y, rh = f.rowHeight;
    const double v = m_values[i];
    const double m = m_max > 0 ? m_max : v;
    const bool askSide = m_firstBidRow < 0 || int(i) < m_firstBidRow;
    c->drawRect(SkRect::MakeLTRB(col.x, y, col.x + col.w * float(std::min(v / m, 1.0)), y + rh),
                SkPaint(askSide ? 0x306F140Du : 0x302559ADu));
    if (rh >= 8) {
        char buf[32];
        domCompactVolume(buf, 24, "", v, false);
        const SkFont font = makeMonoFontCrisp(8.5f, false);
        SkPaint tp(withAlpha(pal(21), 0xCC));
        tp.setAntiAlias(true);
        drawCachedText(c, buf, std::round(col.right() - measureAscii(font, buf, std::strlen(buf)) - 3), cell.baseline,
                       font, tp);
    }
}

std::vector<double> LadderCumDepthColumn::cumulativeDepth(const std::vector<DomLadderTypes::LadderRow>& rows,
                                                          int& firstBidRow, int& lastAskRow) {
    const int n = int(rows.size());
    std::vector<double> values(size_t(n), 0.0);
    firstBidRow = -1;
    lastAskRow = -1;
    for (int i = 0; i < n; ++i) {
        if (firstBidRow < 0 && rows[size_t(i)].bidSize)
            firstBidRow = i;
        if (rows[size_t(i)].askSize)
            lastAskRow = i;
    }
    double sum = 0;
    // Ask sizes of 5, 3 and 2 in rows 0 to 2, the last being the inside ask, give totals of 10, 5
    // and 2. Without an ask the loop does not run.
    for (int i = lastAskRow; i >= 0; --i)
        values[size_t(i)] = (sum += rows[size_t(i)].askSize);
    sum = 0;
    // Runs after the asks, so where the sides overlap the bid total overwrites the ask total. That
    // agrees with paintCell, which colours every row from the first bid on as bid.
    if (firstBidRow >= 0)
        for (int i = firstBidRow; i < n; ++i)
            values[size_t(i)] = (sum += rows[size_t(i)].bidSize);
    return values;
}

} // namespace quorvane
