// The labelled price lines of one ladder frame, their labels on tags over the cells and
// stacked clear of each other.
#include "orderflow/LadderPriceLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/numtext.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomPalette.h"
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

void LadderPriceLines::draw(SkCanvas* c, const LadderFrameView& view, double price, uint32_t colour,
                            const char* format, const char* suffix, float labelOffset) {
    if (!(price > 0))
        return;
    const float yLine = lineY(view, price);
    const float availH = float(view.H - 86);
    if (yLine < view.rowsTop || yLine > view.rowsTop + availH)
        return;
    char text[80];
    numtext::format(text, sizeof text, format, price);
    const size_t len = std::strlen(text);
    if (suffix && *suffix && len >= 1 && len <= 78)
        std::snprintf(text + len, sizeof text - len, "  %s", suffix);
    const float s = labelOffset < 0 ? -10.0f : 10.0f;
    float baseline = yLine + labelOffset;
    for (int i = 0; i <= 16; ++i) {
        const float candidate = yLine + labelOffset + float(i) * s;
        bool clear = true;
        for (float b : m_baselines)
            clear = clear && std::fabs(b - candidate) >= 10;
        baseline = candidate;
        if (clear || i == 16)
            break;
    }
    m_baselines.push_back(baseline);
    // The label lies over the row next to the line, where the columns paint their figures: on
    // a tag of the ladder's background, bordered in the line's colour, it reads clearly and no
    // figure shows through it. Tag and label stay within the core; a label longer than the core
    // is set smaller, then elided.
    const float left = std::round(view.coreX0) + 1;
    const float right = std::floor(view.coreEnd) - 1;
    const FittedCaption label = fitCaption(text, right - left - 2 * kTagPad, SkFont(monoTypeface(), 9));
    if (!label.text.empty()) {
        const float b = std::round(baseline);
        const SkRect tag = SkRect::MakeLTRB(left, b - std::ceil(label.font.getSize()),
                                            std::min(right, left + 2 * kTagPad + std::ceil(label.width)), b + 2);
        c->drawRect(tag, SkPaint(pal(kTagBacking)));
        SkPaint border(colour);
        border.setStyle(SkPaint::kStroke_Style);
        border.setStrokeWidth(1);
        c->drawRect(tag.makeInset(0.5f, 0.5f), border);
        SkPaint tp(colour);
        tp.setAntiAlias(true);
        drawCachedText(c, label.text.c_str(), left + kTagPad, b, label.font, tp);
    }
    // The line last, so a tag next to it never covers it.
    c->drawRect(SkRect::MakeLTRB(view.coreX0, yLine - 0.5f, view.coreEnd, yLine + 0.5f), SkPaint(colour));
}

} // namespace quorvane
