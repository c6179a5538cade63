// The labelled price lines of one ladder frame, their labels on tags over the cells and
// stacked clear of each other.
#include "orderflow/LadderPriceLines.h"

#include <QPainter>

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
#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkSurface.h"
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
    // 0 marks no line (no VWAP yet); crude's lines may lie below zero.
    if (price == 0 || !std::isfinite(price)) {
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

const FittedCaption& LadderPriceLines::label(int slot, double price, const char* format, const char* suffix,
                                             float room) {
    static thread_local FittedCaption unkept;
    const char* const added = suffix ? suffix : "";
    const void* const face = monoTypeface().get();
    Kept* kept = nullptr;
    if (slot >= 0) {
        if (size_t(slot) >= m_kept.size())
            m_kept.resize(size_t(slot) + 1);
        kept = &m_kept[size_t(slot)];
        // A label is written from its price, its words and the lane's room alone: a frame that
        // lays the tag again with the same ones shows the same label.
        if (kept->known && kept->price == price && kept->room == room && kept->face == face && kept->format == format &&
            kept->suffix == added)
            return kept->label;
    }
    ++m_labelsWritten;
    char text[80];
    numtext::format(text, sizeof text, format, price);
    const size_t len = std::strlen(text);
    if (*added && len >= 1 && len <= 78)
        std::snprintf(text + len, sizeof text - len, "  %s", added);
    FittedCaption& out = kept ? kept->label : unkept;
    out = fitCaption(text, room, SkFont(monoTypeface(), 9));
    if (kept) {
        kept->known = true;
        kept->price = price;
        kept->room = room;
        kept->face = face;
        kept->format = format;
        kept->suffix = added;
    }
    return out;
}

void LadderPriceLines::drawTag(SkCanvas* c, const SkRect& tag, const FittedCaption& label, uint32_t colour, float x,
                               float baseline) {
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
    drawCachedText(c, label.text.c_str(), x, baseline, label.font, tp);
    c->restore();
}

bool LadderPriceLines::layPicture(SkCanvas* c, int slot, const SkRect& tag, const FittedCaption& label,
                                  uint32_t colour) {
    // A caption check sees the label only when it is drawn.
    if (slot < 0 || size_t(slot) >= m_kept.size() || SkDrawnTextWatched())
        return false;
    // The picture stands for the tag's pixels only where its backing covers them all, it is laid
    // on whole pixels, and the canvas is an image of the picture's own format.
    const uint32_t backing = pal(kTagBacking);
    QPainter* painter = c->qpainter();
    if ((backing >> 24) != 0xFF || !painter || !painter->device() || painter->device()->devType() != QInternal::Image ||
        static_cast<const QImage*>(painter->device())->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const SkMatrix matrix = c->getTotalMatrix();
    const QTransform& t = matrix.qtransform();
    const int w = int(tag.width()), h = int(tag.height());
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || w < 1 ||
        h < 1 || float(w) != tag.width() || float(h) != tag.height() || tag.left() != std::floor(tag.left()) ||
        tag.top() != std::floor(tag.top()))
        return false;
    Kept& kept = m_kept[size_t(slot)];
    const void* const face = label.font.getTypeface();
    if (kept.picture.width() != w || kept.picture.height() != h || kept.colour != colour || kept.backing != backing ||
        kept.fontSize != label.font.getSize() || kept.pictureFace != face || kept.pictureText != label.text) {
        ++m_picturesMade;
        QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), picture.bits(), size_t(picture.bytesPerLine()));
        if (!surface)
            return false;
        drawTag(surface->getCanvas(), SkRect::MakeWH(float(w), float(h)), label, colour, kTagPad, float(h) - 2);
        surface->endPainting();
        kept.picture = picture;
        kept.colour = colour;
        kept.backing = backing;
        kept.fontSize = label.font.getSize();
        kept.pictureFace = face;
        kept.pictureText = label.text;
    }
    c->drawImage(SkImage::adopt(kept.picture), tag.left(), tag.top());
    return true;
}

void LadderPriceLines::placeTag(SkCanvas* c, const LadderFrameView& view, double price, float yLine, uint32_t colour,
                                const char* format, const char* suffix, float labelOffset, int slot) {
    remember(slot, std::nullopt);
    // The label lies over the row next to the line, in the label lane where no order is clicked:
    // on a tag of the ladder's background, bordered in the line's colour, it reads clearly and no
    // figure shows through it. Tag and label stay within the lane; a label longer than the lane
    // is set smaller, then elided.
    const bool lane = view.labelX1 - view.labelX0 >= 8;
    if (!lane)
        return;
    const float left = std::round(view.labelX0) + 1;
    const float right = std::floor(view.labelX1) - 1;
    const FittedCaption& label = this->label(slot, price, format, suffix, right - left - 2 * kTagPad);
    if (label.text.empty())
        return;
    // The nearest place to the line, away from it, where the tag overlaps no tag placed before
    // it in the frame and stays over the rows; none, and the line goes without its label.
    const float height = std::ceil(label.font.getSize()) + 2;
    const float s = labelOffset < 0 ? -(height + 1) : height + 1;
    const float tagRight = std::min(right, left + 2 * kTagPad + std::ceil(label.width));
    const float lowest = view.rowsTop + float(view.rowCount) * view.rowHeight;
    // The inside market's rows keep their prices readable: no tag sits on them.
    SkRect inside[2];
    int insideCount = 0;
    for (const int row : {view.bestBidRow, view.bestAskRow})
        if (row >= 0)
            inside[insideCount++] = SkRect::MakeLTRB(left, view.rowsTop + float(row) * view.rowHeight, right,
                                                     view.rowsTop + float(row + 1) * view.rowHeight);
    const auto overlaps = [](const SkRect& a, const SkRect& o) {
        return a.left() < o.right() && o.left() < a.right() && a.top() < o.bottom() && o.top() < a.bottom();
    };
    std::optional<SkRect> placed;
    for (int i = 0; i <= 16 && !placed; ++i) {
        const float b = std::round(yLine + labelOffset + float(i) * s);
        const SkRect tag = SkRect::MakeLTRB(left, b - (height - 2), tagRight, b + 2);
        if (tag.top() < view.rowsTop || tag.bottom() > lowest)
            continue;
        bool clear = true;
        for (const SkRect& o : m_tags)
            clear = clear && !overlaps(tag, o);
        for (int k = 0; k < insideCount; ++k)
            clear = clear && !overlaps(tag, inside[k]);
        if (clear)
            placed = tag;
    }
    if (!placed)
        return;
    const SkRect tag = *placed;
    m_tags.push_back(tag);
    remember(slot, tag);
    if (!layPicture(c, slot, tag, label, colour))
        drawTag(c, tag, label, colour, left + kTagPad, tag.bottom() - 2);
}

} // namespace quorvane
