// The tape strip beside the side column: the last prints as ticks at their rows, long in the
// buy colour and short in the sell colour, the newest brightest and longer for bigger prints.
#include "orderflow/LadderTapeStrip.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;
using TapeTrade = DomLadderTypes::TapeTrade;

namespace {
constexpr size_t kTapeTradeCap = 128;
} // namespace

// The newest print stands at the back and the oldest leaves from the front, so the painting loop
// runs from old to new and a later tick covers an earlier one in the same row.
void LadderTapeStrip::addPrint(double price, int32_t signedSize) {
    m_trades.push_back({price, signedSize});
    while (m_trades.size() > kTapeTradeCap)
        m_trades.pop_front();
}

void LadderTapeStrip::paintOverlay(SkCanvas* c, const LadderFrameView& f) {
    const DomCol& col = place();
    const float availH = float(f.H - 86);
    const double step = f.rowStep;
    const std::vector<DomLadderTypes::LadderRow>& rows = *f.rows;
    const std::deque<TapeTrade>& trades = m_trades;
    const float x = col.x;
    c->drawRect(SkRect::MakeXYWH(x, f.rowsTop, 14, availH), SkPaint(pal(12)));
    c->drawRect(SkRect::MakeLTRB(x - 0.5f, f.rowsTop, x + 0.5f, f.rowsTop + availH), SkPaint(pal(32)));
    c->drawRect(SkRect::MakeLTRB(x + 13.5f, f.rowsTop, x + 14.5f, f.rowsTop + availH), SkPaint(pal(32)));
    const double centre = rows.empty() ? f.bookMid : rows[size_t(f.rowCount / 2)].price;
    const size_t n = trades.size();
    // A step of zero or less draws the bare strip and keeps the division below from a zero
    // divisor.
    for (size_t i = 0; i < n && step > 0; ++i) {
        const TapeTrade& t = trades[i];
        const double rel = std::trunc((centre - t.price) / step);
        // Tested before the cast, because a double beyond int's range has no defined conversion;
        // written negated so that NaN is skipped too.
        if (!(std::fabs(rel) < 1e8))
            continue;
        // Higher prices lie further up: with 40 rows, a centre of 100 and a step of 0.25, a print
        // at 100.5 gives -2 and lands in row 18.
        const int row = f.rowCount / 2 + int(rel);
        if (row < 0 || row >= f.rowCount)
            continue;
        const int alpha = int((double(n - i) / double(n) * 0.65 + 0.35) * 255);
        const uint32_t colour = toSk(t.signedSize > 0 ? kLong : kShort, alpha);
        // Size 9 gives 5 pixels and 99 gives 8; the cap of 10 ends the tick at x + 12, inside the
        // 14 pixel strip. The size becomes a double before abs, so the lowest int32 cannot
        // overflow.
        const float len = std::min(2.0f + 3.0f * float(std::log10(std::abs(double(t.signedSize)) + 1)), 10.0f);
        const float top = f.rowsTop + float(row) * f.rowHeight + 0.25f * f.rowHeight;
        c->drawRect(SkRect::MakeXYWH(x + 2, top, len, std::max(0.5f * f.rowHeight, 2.0f)), SkPaint(colour));
    }
}

} // namespace quorvane
