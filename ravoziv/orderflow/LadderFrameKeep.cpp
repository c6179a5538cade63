// The ladder's kept frame: which parts a frame draws again, where it is cut, and the round that
// mends a part drawn beyond the cut.
#include "orderflow/LadderFrameKeep.h"

#include <QPainter>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"

namespace quorvane {

void LadderFrameKeep::begin(SkCanvas* canvas, const QSize& size, uint64_t sceneKey, const Keys& keys,
                            std::span<const QRect> changed, bool whole) {
    m_whole = whole || !m_known || size != m_size || sceneKey != m_sceneKey;
    if (size != m_size || m_cut.size() != size) {
        m_size = size;
        for (DamageTiles& t : m_tiles)
            t.reset(size);
        for (DamageTiles& t : m_newTiles)
            t.reset(size);
        m_cut.reset(size);
        m_over.reset(size);
        m_drawnTiles.reset(size);
    }
    m_round = 0;
    m_current = -1;
    m_item = -1;
    m_drawn.fill(false);
    m_itemsDrawn.fill(0);
    m_itemsLeft.fill(0);
    m_cut.clear();
    if (m_whole) {
        m_cut.markAll();
    } else {
        m_cut.mark(changed);
        // A part drawn from anything new (or from what is not known) takes its last pixels away.
        for (int p = 0; p < kParts; ++p)
            if (keys[size_t(p)] == 0 || keys[size_t(p)] != m_keys[size_t(p)])
                m_cut.add(m_tiles[size_t(p)]);
    }
    for (int p = 0; p < kParts; ++p) {
        const bool redrawn = m_whole || keys[size_t(p)] == 0 || keys[size_t(p)] != m_keys[size_t(p)];
        m_drawn[size_t(p)] = redrawn;
        // Only a part drawn again records where it drew; a kept part's new tiles are never read.
        if (redrawn)
            m_newTiles[size_t(p)].clear();
    }
    m_keys = keys;
    m_sceneKey = sceneKey;
    m_known = false; // until the frame ends
    if (!m_whole)
        clip(canvas, m_cut);
    if (canvas)
        canvas->setDamageSink(&m_sink);
    m_sink.clear();
}

void LadderFrameKeep::clip(SkCanvas* canvas, const DamageTiles& tiles) {
    m_clipped = canvas != nullptr;
    m_clipTiles = &tiles;
    m_roundBands.clear();
    m_roundSpans.clear();
    if (!canvas) {
        m_roundPixels = tiles.pixels();
        return;
    }
    canvas->save();
    m_roundBands = tiles.bands();
    joinBands();
    QRegion region;
    region.setRects(m_roundBands.data(), int(m_roundBands.size()));
    // The frame starts on the bare device (no matrix): the region is in its pixels.
    canvas->qpainter()->setClipRegion(region, Qt::IntersectClip);
    m_clipLevel = canvas->getSaveCount();
    canvas->setDamageCull(&tiles);
}

void LadderFrameKeep::joinBands() {
    // As DamageTiles::spans joins them: a tile row's runs go on down while the next row repeats
    // them exactly, and end together otherwise.
    const std::vector<QRect>& bands = m_roundBands;
    m_roundPixels = 0;
    m_openSpans.clear();
    int openBottom = -2;
    for (size_t i = 0; i < bands.size();) {
        size_t end = i;
        while (end < bands.size() && bands[end].top() == bands[i].top()) {
            m_roundPixels += qint64(bands[end].width()) * bands[end].height();
            ++end;
        }
        bool same = bands[i].top() == openBottom + 1 && end - i == m_openSpans.size();
        for (size_t k = 0; same && k < m_openSpans.size(); ++k)
            same = m_openSpans[k].left() == bands[i + k].left() && m_openSpans[k].right() == bands[i + k].right();
        if (same) {
            for (QRect& r : m_openSpans)
                r.setBottom(bands[i].bottom());
        } else {
            m_roundSpans.insert(m_roundSpans.end(), m_openSpans.begin(), m_openSpans.end());
            m_openSpans.assign(bands.begin() + std::ptrdiff_t(i), bands.begin() + std::ptrdiff_t(end));
        }
        openBottom = bands[i].bottom();
        i = end;
    }
    m_roundSpans.insert(m_roundSpans.end(), m_openSpans.begin(), m_openSpans.end());
}

void LadderFrameKeep::flush() {
    closeItem();
    m_item = -1;
    if (m_current >= 0 && m_round == 0 && m_drawn[size_t(m_current)])
        m_newTiles[size_t(m_current)].mark(m_sink);
    m_sink.clear();
}

void LadderFrameKeep::noteDrawn(const QRect& device) {
    const QRect r = device & QRect(QPoint(0, 0), m_size);
    if (!r.isEmpty())
        m_sink.push_back(r);
}

void LadderFrameKeep::closeItem() {
    if (m_current < 0 || m_item < 0 || !m_itemDrawn || m_round != 0)
        return;
    // An item drawn in the first round records where it drew; one left out keeps its extent.
    QRect extent;
    for (size_t i = m_itemStart; i < m_sink.size(); ++i)
        extent |= m_sink[i];
    std::vector<QRect>& items = m_items[size_t(m_current)];
    if (size_t(m_item) >= items.size())
        items.resize(size_t(m_item) + 1);
    items[size_t(m_item)] = extent;
}

bool LadderFrameKeep::item() {
    if (m_current < 0)
        return true;
    closeItem();
    ++m_item;
    m_itemStart = m_sink.size();
    const std::vector<QRect>& items = m_items[size_t(m_current)];
    // A part drawn anew in the first round draws every item; so does a whole frame.
    m_itemDrawn = !m_clipped || (m_round == 0 && m_drawn[size_t(m_current)]) || size_t(m_item) >= items.size() ||
                  m_clipTiles->touches(items[size_t(m_item)]);
    ++(m_itemDrawn ? m_itemsDrawn : m_itemsLeft)[size_t(m_current)];
    return m_itemDrawn;
}

bool LadderFrameKeep::draw(SkCanvas*, Part part) {
    flush();
    m_current = part;
    // A part drawn anew lists its items again.
    if (m_round == 0 && m_drawn[part])
        m_items[part].clear();
    if (m_round == 1)
        return m_tiles[part].intersects(m_over);
    // A kept part draws what it drew last frame, so only where the cut reaches it.
    return m_drawn[part] || m_tiles[part].intersects(m_cut);
}

bool LadderFrameKeep::end(SkCanvas* canvas) {
    flush();
    m_current = -1;
    // The round's pixels, as its clip found them.
    const qint64 roundPixels = m_roundPixels;
    // The first round's spans are the frame's drawn tiles unless a round mends it; whichever
    // follows, the spans are taken before the clip lets them go.
    m_drawnSpansKept = false;
    if (m_round == 0 && !m_whole && m_clipped)
        m_drawnSpans.swap(m_roundSpans);
    if (m_clipped) {
        canvas->setDamageCull(nullptr);
        canvas->restore();
        m_clipped = false;
        m_roundBands.clear();
        m_roundSpans.clear();
    }
    if (m_round == 1) {
        m_lastDrawnPixels += roundPixels;
        m_drawnTiles.add(m_over);
        m_round = 0;
        m_known = true;
        if (canvas)
            canvas->setDamageSink(nullptr);
        return false;
    }
    bool over = false;
    if (!m_whole) {
        // What a part drew again must lie within the cut: elsewhere the last frame still shows.
        m_over.clear();
        for (int p = 0; p < kParts; ++p)
            if (m_drawn[size_t(p)] && m_cut.missingFrom(m_newTiles[size_t(p)], m_beyond)) {
                m_over.add(m_beyond);
                over = true;
            }
    }
    for (int p = 0; p < kParts; ++p)
        if (m_drawn[size_t(p)])
            std::swap(m_tiles[size_t(p)], m_newTiles[size_t(p)]);
    m_lastWhole = m_whole;
    m_lastDrawnPixels = m_whole ? qint64(m_size.width()) * m_size.height() : roundPixels;
    m_drawnTiles.clear();
    if (m_whole)
        m_drawnTiles.markAll();
    else
        m_drawnTiles.add(m_cut);
    ++(m_whole ? m_wholeFrames : m_cutFrames);
    m_drawnSpansKept = !m_whole && !over && canvas;
    if (over) {
        ++m_repairRounds;
        m_round = 1;
        clip(canvas, m_over);
        return true;
    }
    m_known = true;
    if (canvas)
        canvas->setDamageSink(nullptr);
    return false;
}

void fillWithinCut(SkCanvas* canvas, const SkRect& rect, const SkPaint& paint, const LadderFrameKeep* keep) {
    const DamageTiles* cut = keep ? keep->keptPartCut() : nullptr;
    // Rows and columns cut apart on whole pixels give the same pixels only to a fill that covers
    // whole pixels, placed on the device as it is.
    if (!cut || paint.isAntiAlias() || paint.getStyle() != SkPaint::kFill_Style || paint.getShader() ||
        !canvas->getTotalMatrix().isIdentity()) {
        canvas->drawRect(rect, paint);
        return;
    }
    const SkRect r = rect.makeSorted();
    QPainter* painter = canvas->qpainter();
    const bool bare = painter && painter->hasClipping() && canvas->getSaveCount() == keep->clipLevel();
    if (bare)
        painter->setClipping(false);
    // The bands run in y-x order, one tile row each: a piece grows down over the bands below
    // it that span the same columns of the fill.
    SkRect piece = SkRect::MakeEmpty();
    const auto flush = [&] {
        if (!piece.isEmpty())
            canvas->drawRect(piece, paint);
        piece = SkRect::MakeEmpty();
    };
    // The bands stand in tile rows from the top: only those from the first that reaches the
    // fill's top down to the first below it can cross it.
    const std::vector<QRect>& bands = keep->roundBands();
    auto band = std::partition_point(bands.begin(), bands.end(),
                                     [&](const QRect& b) { return float(b.bottom() + 1) <= r.top(); });
    for (; band != bands.end() && float(band->top()) < r.bottom(); ++band) {
        const float left = std::max(r.left(), float(band->left())),
                    right = std::min(r.right(), float(band->right() + 1));
        const float top = std::max(r.top(), float(band->top())),
                    bottom = std::min(r.bottom(), float(band->bottom() + 1));
        if (!(left < right) || !(top < bottom))
            continue;
        if (!piece.isEmpty() && piece.left() == left && piece.right() == right && piece.bottom() == top) {
            piece.fBottom = bottom;
            continue;
        }
        flush();
        piece = SkRect::MakeLTRB(left, top, right, bottom);
    }
    flush();
    if (bare)
        painter->setClipping(true);
}

namespace {
// The pieces of a rect on whole pixels that the cut's bands leave, handed to draw: as fillWithinCut
// does, a piece grows down over the bands below it that span the same columns.
template <typename Draw>
void forEachCutPiece(const QRect& whole, const std::vector<QRect>& bands, const Draw& draw) {
    QRect piece;
    auto band =
        std::partition_point(bands.begin(), bands.end(), [&](const QRect& b) { return b.bottom() < whole.top(); });
    for (; band != bands.end() && band->top() <= whole.bottom(); ++band) {
        const QRect cross = whole & *band;
        if (cross.isEmpty())
            continue;
        if (!piece.isEmpty() && piece.left() == cross.left() && piece.right() == cross.right() &&
            piece.bottom() + 1 == cross.top()) {
            piece.setBottom(cross.bottom());
            continue;
        }
        if (!piece.isEmpty())
            draw(piece);
        piece = cross;
    }
    if (!piece.isEmpty())
        draw(piece);
}

SkRect skRect(const QRect& r) {
    return SkRect::MakeXYWH(SkScalar(r.x()), SkScalar(r.y()), SkScalar(r.width()), SkScalar(r.height()));
}

// Sets the cut's clip aside when the bare device is drawn on and nothing but the cut clips; the
// painter to set it back on, or null.
QPainter* setCutClipAside(SkCanvas* canvas, const LadderFrameKeep* keep) {
    if (!keep->roundTiles() || !canvas->getTotalMatrix().isIdentity())
        return nullptr;
    QPainter* painter = canvas->qpainter();
    if (!painter || !painter->hasClipping() || canvas->getSaveCount() != keep->clipLevel())
        return nullptr;
    painter->setClipping(false);
    return painter;
}

// The same for the draws of any part, while it stands.
struct ClipAside {
    ClipAside(SkCanvas* canvas, const LadderFrameKeep* keep) : painter(setCutClipAside(canvas, keep)) {}
    ~ClipAside() {
        if (painter)
            painter->setClipping(true);
    }
    ClipAside(const ClipAside&) = delete;
    ClipAside& operator=(const ClipAside&) = delete;
    QPainter* painter;
};
} // namespace

void drawImageWithinCut(SkCanvas* canvas, const SkImage* image, int x, int y, LadderFrameKeep* keep) {
    if (!image)
        return;
    // Drawn anew or kept, under the cut's clip the image changes only the cut's pixels, which the
    // pieces cover; the record keeps the whole image, so the part's tiles and the item's extent
    // stay what the one draw gives.
    const DamageTiles* cut = keep ? keep->roundTiles() : nullptr;
    if (!cut || !canvas->getTotalMatrix().isIdentity()) {
        canvas->drawImage(image, SkScalar(x), SkScalar(y));
        return;
    }
    const QRect r(x, y, image->width(), image->height());
    constexpr int pad = SkCanvas::kDamagePad;
    keep->noteDrawn(r.adjusted(-pad, -pad, pad, pad));
    const ClipAside aside(canvas, keep);
    forEachCutPiece(r, keep->roundBands(), [&](const QRect& piece) {
        canvas->drawImageRect(image, skRect(piece.translated(-x, -y)), skRect(piece), SkSamplingOptions(), nullptr,
                              SkCanvas::kFast_SrcRectConstraint);
    });
}

void fillPiecesWithinCut(SkCanvas* canvas, const SkRect& rect, const SkPaint& paint, LadderFrameKeep* keep) {
    const DamageTiles* cut = keep ? keep->roundTiles() : nullptr;
    const SkRect r = rect.makeSorted();
    // Only a fill on whole pixels covers, piece by piece, the pixels the one fill covers.
    if (!cut || paint.isAntiAlias() || paint.getStyle() != SkPaint::kFill_Style || paint.getShader() ||
        !canvas->getTotalMatrix().isIdentity() || r.left() != std::floor(r.left()) || r.top() != std::floor(r.top()) ||
        r.right() != std::floor(r.right()) || r.bottom() != std::floor(r.bottom())) {
        canvas->drawRect(rect, paint);
        return;
    }
    constexpr int pad = SkCanvas::kDamagePad;
    const QRect whole(int(r.left()), int(r.top()), int(r.width()), int(r.height()));
    keep->noteDrawn(whole.adjusted(-pad, -pad, pad, pad));
    const ClipAside aside(canvas, keep);
    forEachCutPiece(whole, keep->roundBands(), [&](const QRect& piece) { canvas->drawRect(skRect(piece), paint); });
}

bool crossesRound(const SkRect& rect, const LadderFrameKeep* keep) {
    if (!keep || !keep->roundTiles())
        return true;
    const SkRect r = rect.makeSorted();
    const std::vector<QRect>& bands = keep->roundBands();
    auto band = std::partition_point(bands.begin(), bands.end(),
                                     [&](const QRect& b) { return float(b.bottom() + 1) <= r.top(); });
    for (; band != bands.end() && float(band->top()) < r.bottom(); ++band)
        if (std::max(r.left(), float(band->left())) < std::min(r.right(), float(band->right() + 1)))
            return true;
    return false;
}

CutClipAside::CutClipAside(SkCanvas* canvas, const LadderFrameKeep* keep) {
    if (keep && keep->keptPartCut())
        m_painter = setCutClipAside(canvas, keep);
}

CutClipAside::~CutClipAside() {
    if (m_painter)
        m_painter->setClipping(true);
}

} // namespace quorvane
