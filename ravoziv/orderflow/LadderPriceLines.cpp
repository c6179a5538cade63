// The labelled price lines of one ladder frame, their labels on tags over the cells and
// stacked clear of each other.
#include "orderflow/LadderPriceLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/numtext.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderFrameKeep.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {
constexpr int kTagBacking = 7; // the ladder's background
constexpr float kTagPad = 2;   // between the tag's edge and its label
} // namespace

float LadderPriceLines::lineY(const LadderFrameView& view, double price) {
    const double step = view.rowStep;
    const double snapped = step > 0 ? step * std::round(price / step) : price;
    double y = view.rowsTop;
    if (view.rows && !view.rows->empty() && step > 0) {
        const int m = view.rowCount / 2;
        const double midPrice = (*view.rows)[size_t(std::min(m, int(view.rows->size()) - 1))].price;
        y = view.rowsTop + ((midPrice - snapped) / step + m) * view.rowHeight;
    }
    return float(std::floor(y)) + 0.5f;
}

void LadderPriceLines::draw(SkCanvas* c, const LadderFrameView& view, double price, uint32_t colour, const char* format,
                            const char* suffix, float labelOffset, int slot) {
    if (!(price > 0)) {
        remember(slot, std::nullopt);
        return;
    }
    const float yLine = lineY(view, price);
    const float availH = float(view.H - 86);
    if (yLine < view.rowsTop || yLine > view.rowsTop + availH) {
        remember(slot, std::nullopt);
        return;
    }
    // The tag and the line are items of the frame: a cut that reaches only the line (a cell that
    // changes under it) draws the line again and leaves the tag as it is, with its place taken.
    // A line without a slot has no tag to take back, so it is always laid out.
    if (slot < 0 || drawsItem(view.keep))
        placeTag(c, view, price, yLine, colour, format, suffix, labelOffset, slot);
    else
        keep(slot);
    // The line last, so a tag next to it never covers it.
    if (slot < 0 || drawsItem(view.keep))
        c->drawRect(SkRect::MakeLTRB(view.coreX0, yLine - 0.5f, view.coreEnd, yLine + 0.5f), SkPaint(colour));
}

void LadderPriceLines::placeTag(SkCanvas* c, const LadderFrameView& view, double price, float yLine, uint32_t colour,
                                const char* format, const char* suffix, float labelOffset, int slot) {
    remember(slot, std::nullopt);
    char text[80];
    numtext::format(text, sizeof text, format, price);
    const size_t len = std::strlen(text);
    if (suffix && *suffix && len >= 1 && len <= 78)
        std::snprintf(text + len, sizeof text - len, "  %s", suffix);
    // The label lies over the row next to the line, in the label lane where no order is clicked:
    // on a tag of the ladder's background, bordered in the line's colour, it reads clearly and no
    // figure shows through it. Tag and label stay within the lane; a label longer than the lane
    // is set smaller, then elided.
    const bool lane = view.labelX1 - view.labelX0 >= 8;
    const float left = std::round(lane ? view.labelX0 : view.coreX0) + 1;
    const float right = std::floor(lane ? view.labelX1 : view.coreEnd) - 1;
    const FittedCaption label =
        lane ? fitCaption(text, right - left - 2 * kTagPad, SkFont(monoTypeface(), 9)) : FittedCaption{};
    if (!label.text.empty()) {
        // The nearest place to the line, away from it, where the tag overlaps no tag placed before
        // it in the frame and stays over the rows; none, and the line goes without its label.
        const float height = std::ceil(label.font.getSize()) + 2;
        const float s = labelOffset < 0 ? -(height + 1) : height + 1;
        const float tagRight = std::min(right, left + 2 * kTagPad + std::ceil(label.width));
        const float lowest = view.rowsTop + float(view.rowCount) * view.rowHeight;
        // The inside market's rows keep their prices readable: no tag sits on them.
        std::vector<SkRect> taken = m_tags;
        for (const int row : {view.bestBidRow, view.bestAskRow})
            if (row >= 0)
                taken.push_back(SkRect::MakeLTRB(left, view.rowsTop + float(row) * view.rowHeight, right,
                                                 view.rowsTop + float(row + 1) * view.rowHeight));
        std::optional<SkRect> placed;
        for (int i = 0; i <= 16 && !placed; ++i) {
            const float b = std::round(yLine + labelOffset + float(i) * s);
            const SkRect tag = SkRect::MakeLTRB(left, b - (height - 2), tagRight, b + 2);
            if (tag.top() < view.rowsTop || tag.bottom() > lowest)
                continue;
            bool clear = true;
            for (const SkRect& o : taken)
                clear = clear && !(tag.left() < o.right() && o.left() < tag.right() && tag.top() < o.bottom() &&
                                   o.top() < tag.bottom());
            if (clear)
                placed = tag;
        }
        if (!placed)
            return;
        const SkRect tag = *placed;
        const float b = tag.bottom() - 2;
        m_tags.push_back(tag);
        remember(slot, tag);
        c->drawRect(tag, SkPaint(pal(kTagBacking)));
        SkPaint border(colour);
        border.setStyle(SkPaint::kStroke_Style);
        border.setStrokeWidth(1);
        c->drawRect(tag.makeInset(0.5f, 0.5f), border);
        SkPaint tp(colour);
        tp.setAntiAlias(true);
        // A script the label's face lacks is drawn in a fallback face wider than it was measured
        // in: the tag holds what shows of it, and no price beside the tag is written over.
        c->save();
        c->clipRect(tag);
        drawCachedText(c, label.text.c_str(), left + kTagPad, b, label.font, tp);
        c->restore();
    }
}

} // namespace quorvane
