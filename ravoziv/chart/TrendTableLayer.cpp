// The Trend Architect's table over the chrome, from a picture of its own redrawn when its rows or
// its place change.
#include "chart/TrendTableLayer.h"

#include "chart/FrameKey.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/SkTypeface.h"
#include "render/canvas/skia_text.h"

#include <QColor>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Lays the table over the chart as a bitmap at device scale and redraws that bitmap only when a
// key moves. The keys build on each other: the rows' key feeds the title key and the landing, and
// keptKey joins these with scale, theme and typeface to decide in paint whether the picture still
// stands. The const key queries fill mutable memos, so a query and a paint with unchanged inputs
// share one placement search. A stored key of 0 means nothing has been worked out yet. Each way
// through paint ends by telling the source which box is in use.
TrendTableLayer::TrendTableLayer(Source& source) : m_source(source) {}

TrendTableLayer::~TrendTableLayer() = default;

uint64_t TrendTableLayer::rowsKey(const ChartLayerView& view) const {
    const studies::TrendArchitectPanel* panel = m_source.panel();
    if (!panel || !view.theme)
        return 0;
    FrameKey gen;
    gen.add(m_source.panelGeneration()).add(view.themeSignature);
    // dropCache zeroes m_rowsKey but not m_rowsFor, so the zero test is what forces a fresh
    // reading after it.
    if (gen.h != m_rowsFor || m_rowsKey == 0) {
        m_rowsFor = gen.h;
        m_rowsKey = trendArchitectPanelKey(*view.theme, *panel);
    }
    return m_rowsKey;
}

uint64_t TrendTableLayer::shownRowsKey(const ChartLayerView& view, const TrendTablePlace& place) const {
    // Has to come first: it brings m_rowsFor up to date, and the title key below is judged current
    // against that value.
    const uint64_t rows = rowsKey(view);
    const studies::TrendArchitectPanel* panel = m_source.panel();
    if (!place.folded || rows == 0 || !panel)
        return rows;
    if (m_titleFor != m_rowsFor || m_titleKey == 0) {
        m_titleFor = m_rowsFor;
        m_titleKey = trendArchitectPanelKey(*view.theme, *panel, 1);
    }
    return m_titleKey;
}

const TrendTablePlace& TrendTableLayer::landing(const studies::TrendArchitectPanel& panel, uint64_t rows) const {
    FrameKey decided;
    decided.add(rows).add(m_source.placeKey());
    if (decided.h == m_landingFor && m_landingKey != 0)
        return m_landing;
    FrameKey room;
    room.add(rows).add(m_source.roomKey());
    // Only the plates moved, and the boxes the last search tried meet them as they did: the
    // table lands where it did (an easing range moves the plates on every frame).
    const bool stands = room.h == m_landingRoom && m_landingKey != 0 && m_source.pathHolds(m_landingPath);
    // Stored even when the old place stands, so the next call with the same inputs returns at the
    // first test without asking pathHolds again.
    m_landingFor = decided.h;
    m_landingRoom = room.h;
    if (!stands) {
        // The source adds to the path, so steps of an earlier search must go first, or pathHolds
        // would later test boxes this search never tried.
        m_landingPath.clear();
        m_landing = m_source.place(panel, m_landingPath);
        ++m_placements;
        const TrendTablePlace& p = m_landing;
        // The key is made from the place itself, not from what decided it: a new search that ends
        // on the same place leaves keptKey, and so the picture, as it was.
        FrameKey key;
        key.addD(p.x).addD(p.y).addD(p.w).addD(p.h).addD(p.share).flag(p.folded, 0x46);
        key.addD(p.box.fLeft).addD(p.box.fTop).addD(p.box.fRight).addD(p.box.fBottom);
        m_landingKey = key.h == 0 ? 1 : key.h;
    }
    return m_landing;
}

uint64_t TrendTableLayer::contentKey(const ChartLayerView& view) const {
    const uint64_t rows = rowsKey(view);
    const studies::TrendArchitectPanel* panel = m_source.panel();
    FrameKey key;
    // Takes the key of every row even when the table lands folded, so this moves with figures that
    // keptKey leaves out.
    key.add(rows);
    if (rows != 0 && panel) {
        // Called for its side effect: it refreshes m_landingKey, which is read next.
        landing(*panel, rows);
        key.add(m_landingKey);
    }
    return key.h;
}

uint64_t TrendTableLayer::keptKey(const ChartLayerView& view) const {
    const uint64_t rows = rowsKey(view);
    const studies::TrendArchitectPanel* panel = m_source.panel();
    if (rows == 0 || !panel)
        return 0;
    const TrendTablePlace& place = landing(*panel, rows);
    // The table is drawn in the chart's typeface, which the place's key does not name.
    FrameKey key;
    key.add(shownRowsKey(view, place)).add(m_landingKey).addD(view.deviceScale).add(view.themeSignature);
    key.add(uint64_t(reinterpret_cast<uintptr_t>(monoTypeface().get())));
    return key.h == 0 ? 1 : key.h;
}

QRectF TrendTableLayer::keptReach(const ChartLayerView& view) const {
    const uint64_t rows = rowsKey(view);
    const studies::TrendArchitectPanel* panel = m_source.panel();
    if (rows == 0 || !panel)
        return {};
    const SkRect& box = landing(*panel, rows).box;
    if (box.isEmpty())
        return {};
    // A pixel around the box for its antialiased rim, as its picture is laid.
    return QRectF(QPointF(box.fLeft - 1, box.fTop - 1), QPointF(box.fRight + 1, box.fBottom + 1));
}

void TrendTableLayer::dropCache() {
    m_image.reset();
    m_imageKey = 0;
    m_rowsKey = 0;
    m_titleKey = 0;
    m_landingKey = 0;
    m_landingRoom = 0;
    m_landingPath.clear();
}

void TrendTableLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    const studies::TrendArchitectPanel* panel = m_source.panel();
    // A null canvas gets key 0 and so takes the same way out as a missing table: picture dropped,
    // empty box reported.
    const uint64_t key = canvas ? keptKey(view) : 0;
    if (!panel || key == 0) {
        m_image.reset();
        m_imageKey = 0;
        m_box = SkRect::MakeEmpty();
        m_source.placed(m_box);
        return;
    }
    // The picture is laid pixel for pixel: on a canvas that is more than a plain scale (none of
    // the chart's own), the table is drawn straight.
    const SkMatrix matrix = canvas->getTotalMatrix();
    const float scale = matrix.getScaleX();
    if (matrix.qtransform().type() > QTransform::TxScale || matrix.getTranslateX() != 0 ||
        matrix.getTranslateY() != 0 || scale != matrix.getScaleY() || !(scale > 0)) {
        // Uses a path of its own, so the remembered landing and the steps that vouch for it stay
        // untouched.
        std::vector<TrendTablePlaceStep> path;
        const TrendTablePlace place = m_source.place(*panel, path);
        m_source.draw(canvas, *panel, place);
        m_box = place.box;
        m_source.placed(m_box);
        return;
    }
    // An empty box or a buffer that could not be made leaves m_image null, so the next paint comes
    // in here again even with the same key.
    if (key != m_imageKey || !m_image) {
        const TrendTablePlace place = landing(*panel, rowsKey(view));
        m_box = place.box;
        m_image.reset();
        m_imageKey = key;
        ++m_redraws;
        if (!m_box.isEmpty()) {
            // A pixel around the box for its antialiased rim.
            const int x0 = int(std::floor((m_box.fLeft - 1) * scale)), y0 = int(std::floor((m_box.fTop - 1) * scale));
            const int x1 = int(std::ceil((m_box.fRight + 1) * scale)), y1 = int(std::ceil((m_box.fBottom + 1) * scale));
            // Floor and ceil round outward so a partly covered pixel is not cut off: at scale 1.5
            // a box from 10.3 to 50.2 gives x0 = 13, x1 = 77 and w = 64.
            const int w = std::max(1, x1 - x0), h = std::max(1, y1 - y0);
            // A buffer of the right size is reused only while no other QImage shares it, since
            // bits() on a shared one would first copy the old pixels.
            if (m_pixels.width() != w || m_pixels.height() != h || !m_pixels.isDetached())
                m_pixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            if (!m_pixels.isNull()) {
                // A reused buffer still holds the last picture and a new one is uninitialised, so
                // both need clearing.
                m_pixels.fill(Qt::transparent);
                if (sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), m_pixels.bits(),
                                                                      size_t(m_pixels.bytesPerLine()))) {
                    SkCanvas* c = surface->getCanvas();
                    // Translate before scale: a point p lands at p * scale - x0, with x0 already
                    // in device pixels. The other order would scale the offset too.
                    c->translate(float(-x0), float(-y0));
                    c->scale(scale, scale);
                    m_source.draw(c, *panel, place);
                    surface->endPainting();
                    surface.reset();
                    m_image = SkImage::adopt(m_pixels);
                    m_imageX = x0;
                    m_imageY = y0;
                }
            }
        }
    }
    if (m_image) {
        canvas->save();
        // The picture already carries the scale and its origin is in device pixels, so the canvas
        // matrix would apply the scale twice.
        canvas->resetMatrix();
        canvas->drawImage(m_image, float(m_imageX), float(m_imageY));
        canvas->restore();
    }
    m_source.placed(m_box);
}

} // namespace quorvane
