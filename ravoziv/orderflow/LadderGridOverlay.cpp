// The grid overlay: separators, dividers, the inside market, depth-flow marks, the stale veil.
#include "orderflow/LadderGridOverlay.h"

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <vector>

#include "orderflow/DomDrawKit.h"
#include "orderflow/DomFlowDetector.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/LadderFlowMarks.h"
#include "orderflow/LadderFrameKeep.h"
#include "render/canvas/DamageTiles.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

// A book that stopped changing dims over 25 s to a fixed veil, so old depth never reads as live:
// the veil's alpha, or -1 while there is none.
int veilAlpha(const LadderFrameView& f, bool hasBook) {
    // A stream known to be down needs no waiting on the book's age: its rows are old already.
    if (hasBook && f.bookFeedDown)
        return 140;
    if (!hasBook || f.lastBookChangeMs <= 0 || f.now - f.lastBookChangeMs <= 5000)
        return -1;
    const double age = double(f.now - f.lastBookChangeMs);
    return int(std::min((age - 5000) / 25000, 1.0) * 140);
}

// The depth-flow marks show on rows tall enough for them.
bool marksShow(const LadderFrameView& f) { return f.rowHeight >= 7 && flowMarksFresh(f); }

} // namespace

void LadderGridOverlay::paint(SkCanvas* c, const LadderFrameView& f, const LadderColumnList& columns, bool hasBook) {
    paintLines(c, f, columns);
    paintLive(c, f, columns, hasBook);
}

void LadderGridOverlay::paintLines(SkCanvas* c, const LadderFrameView& f, const LadderColumnList& columns,
                                   const LadderFrameKeep* keep) {
    const DamageTiles* cut = keep ? keep->keptPartCut() : nullptr;
    const float rowsTop = f.rowsTop;
    const float rh = f.rowHeight;
    const int rowCount = f.rowCount;
    const float ladderH = rh * float(rowCount);
    // Row separators over each run of columns that wants them, so the size bars read as one
    // profile.
    struct Run {
        float x0, x1;
    };
    Run runs[16];
    int runCount = 0;
    bool open = false;
    for (const auto& column : columns.columns()) {
        const DomCol& place = column->place();
        if (column->rowSeparators()) {
            if (!open && runCount < 16) {
                runs[runCount++] = {place.x, place.right()};
                open = true;
            } else if (open) {
                runs[runCount - 1].x1 = place.right();
            }
        } else if (place.w > 0) {
            open = false;
        }
    }
    const SkPaint sep(withAlpha(0xFF000000, 0x22));
    // Kept and cut, every line is laid in pieces within the cut's tiles: the clip is set aside
    // once for all of them.
    const CutClipAside aside(c, keep);
    // A cut frame asks the tiles once a row, not once a run: the rows it leaves are most of them.
    float runsLeft = 0, runsRight = 0;
    for (int k = 0; k < runCount; ++k) {
        runsLeft = k ? std::min(runsLeft, runs[k].x0) : runs[k].x0;
        runsRight = k ? std::max(runsRight, runs[k].x1) : runs[k].x1;
    }
    for (int i = 1; i < rowCount; ++i) {
        const float y = rowsTop + float(i) * rh - 0.5f;
        if (cut && runCount > 0 && !crossesRound(SkRect::MakeLTRB(runsLeft, y - 0.5f, runsRight, y + 0.5f), keep))
            continue;
        for (int k = 0; k < runCount; ++k)
            fillWithinCut(c, SkRect::MakeLTRB(runs[k].x0, y - 0.5f, runs[k].x1, y + 0.5f), sep, keep);
    }
    const SkPaint divider(withAlpha(pal(6), 0x88));
    const auto dividerAt = [&](float x) {
        fillWithinCut(c, SkRect::MakeLTRB(x - 1, rowsTop, x, rowsTop + ladderH), divider, keep);
    };
    for (const auto& column : columns.columns())
        if (column->hasDivider(f))
            dividerAt(column->place().x);
    dividerAt(f.coreEnd);
}

void LadderGridOverlay::paintLive(SkCanvas* c, const LadderFrameView& f, const LadderColumnList& columns,
                                  bool hasBook) {
    const float rowsTop = f.rowsTop;
    const float ladderH = f.rowHeight * float(f.rowCount);
    // The inside market and the flow marks stand over the order areas' outer edges.
    const QRectF bidArea = columns.areaRect(LadderClickArea::Bid, f);
    const QRectF askArea = columns.areaRect(LadderClickArea::Ask, f);
    if (!bidArea.isEmpty() && !askArea.isEmpty())
        paintMarket(c, f, float(bidArea.x()), float(askArea.right()), columns);
    if (const int alpha = veilAlpha(f, hasBook); alpha >= 0)
        c->drawRect(SkRect::MakeLTRB(0, rowsTop, float(f.W), rowsTop + ladderH), SkPaint(withAlpha(0xFF0A0A0C, alpha)));
}

uint64_t LadderGridOverlay::liveKey(const LadderFrameView& f, bool hasBook) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const auto& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof v; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(int64_t(f.bestAskRow));
    mix(int64_t(f.bestBidRow));
    mix(int64_t(veilAlpha(f, hasBook)));
    const bool shown = marksShow(f);
    mix(shown);
    if (shown)
        mixFlowMarksInSight(f, mix);
    return h ? h : 1;
}

int64_t LadderGridOverlay::nextChangeMs(const LadderFrameView& f, bool hasBook) {
    int64_t next = INT64_MAX;
    const auto due = [&](int64_t at) {
        if (at > f.now)
            next = std::min(next, at);
    };
    if (!hasBook || f.lastBookChangeMs <= 0)
        return next;
    const int64_t age = f.now - f.lastBookChangeMs;
    if (f.bookFeedDown) {
        // The veil is already full: nothing of its own is due, but the flow marks still fade.
    } else if (age <= 5000) {
        due(f.lastBookChangeMs + 5001);
    } else {
        // The veil's alpha steps every 25 000 / 140 ms up to its cap.
        const int alpha = int(std::min(double(age - 5000) / 25000, 1.0) * 140);
        if (alpha < 140)
            due(f.lastBookChangeMs + 5000 + int64_t(std::ceil(double(alpha + 1) * 25000 / 140)) + 1);
    }
    if (f.flowMarks && !f.flowMarks->empty() && f.flowMarksMs > 0) {
        // The marks' moments are on the age clock: the frame's clock reads them as far off.
        const auto dueOnAge = [&](int64_t ageMs) { due(f.now + (ageMs - f.ageNow)); };
        dueOnAge(f.flowMarksMs + 5001);
        for (const DomFlowMark& m : *f.flowMarks)
            if (m.stage == 2 && m.fadeFromMs > 0)
                dueOnAge(m.fadeFromMs + f.flowFadeMs);
    }
    return next;
}

void LadderGridOverlay::paintMarket(SkCanvas* c, const LadderFrameView& f, float bidX, float askRight,
                                    const LadderColumnList& columns) {
    const float rowsTop = f.rowsTop;
    const float rh = f.rowHeight;
    const int rowCount = f.rowCount;
    const double step = f.rowStep;
    const double centerPrice = f.centerPrice;
    const auto rowOf = [&](double p, int& row) {
        if (!f.centred || step <= 0)
            return false;
        const long long r = std::llround(rowCount / 2 + f.scrollTicks - (p - centerPrice) / step);
        if (r < 0 || r >= rowCount)
            return false;
        row = int(r);
        return true;
    };
    if (f.bestAskRow >= 0 && f.bestBidRow >= 0 && f.bestAskRow <= f.bestBidRow) {
        const SkPaint inside(withAlpha(pal(13), 0x80));
        const float ya = rowsTop + float(f.bestAskRow) * rh - 0.5f;
        const float yb = rowsTop + float(f.bestBidRow + 1) * rh - 0.5f;
        c->drawRect(SkRect::MakeLTRB(bidX, ya - 0.5f, askRight, ya + 0.5f), inside);
        c->drawRect(SkRect::MakeLTRB(bidX, yb - 0.5f, askRight, yb + 0.5f), inside);
    }
    static const std::vector<DomFlowMark> noMarks;
    const std::vector<DomFlowMark>& marks = f.flowMarks ? *f.flowMarks : noMarks;
    const LadderColumn* bidSizes = columns.firstOfArea(LadderClickArea::Bid);
    const float bidSizeW = bidSizes ? bidSizes->place().w : 0.0f;
    if (marksShow(f)) {
        const SkFont markFont = makeMonoFontCrisp(8, true);
        for (const DomFlowMark& m : marks) {
            if (!flowMarkShows(f, m))
                continue;
            int row = 0;
            if (m.price == 0 || !rowOf(m.price, row))
                continue;
            int first = row, last = row;
            int end = 0;
            if (m.kind == 1 && m.price2 != 0 && rowOf(m.price2, end)) {
                first = std::min(row, end);
                last = std::max(row, end);
            }
            const uint32_t colour = m.bidSide ? pal(43) : pal(46);
            const int alpha = m.stage == 1 ? 0xFF : m.stage == 0 ? 0xB0 : 0x70;
            const float x = m.bidSide ? bidX : askRight - 2;
            c->drawRect(SkRect::MakeLTRB(x, rowsTop + float(first) * rh, x + 2, rowsTop + float(last + 1) * rh),
                        SkPaint(withAlpha(colour, alpha)));
            if (m.stage == 2 || rh < 9)
                continue;
            const char* label = m.kind == 0 ? "IB" : "SR";
            const float w = measureAscii(markFont, label, 2) + 4;
            if (w + 2 > bidSizeW / 2)
                continue;
            const float bx = m.bidSide ? bidX + 3 : askRight - 3 - w;
            const float top = rowsTop + float(row) * rh;
            if (m.stage == 1)
                c->drawRect(SkRect::MakeLTRB(bx, top + 1, bx + w, top + rh - 1), SkPaint(pal(3)));
            SkPaint tp(withAlpha(colour, alpha));
            tp.setAntiAlias(true);
            drawCachedText(c, label, bx + 2, std::round(top + f.gridFontPx), markFont, tp);
        }
    }
}

} // namespace quorvane
