// The world map's kept basemap and globe backdrop on the CPU raster, and the globe's backdrop
// itself: the ocean as rings darkening to its rim and, on the dark desk, a glow round it.
#include "panels/world_map/BasemapLayer.h"

#include <QRect>
#include <QSize>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/Theme.h"
#include "panels/world_map/FlatWheelPreview.h"
#include "panels/world_map/MapProjection.h"
#include "panels/world_map/WorldMapPaint.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkShader.h"

namespace quorvane::worldmap {

void BasemapLayer::paintGlobeBackdrop(SkCanvas* canvas, const MapView& view, float cx, float cy, float R, bool light) {
    // Zoomed in, an inner disc may cover the whole view: it is opaque, so what is drawn before it
    // (the glow, the outer rings) cannot show and is left out.
    const double left = cx, top = cy, right = view.viewWidth - double(cx), bottom = view.viewHeight - double(cy);
    const double farthest = std::max({std::hypot(left, top), std::hypot(right, top), std::hypot(left, bottom),
                                      std::hypot(right, bottom)});
    int outermost = 10;
    while (outermost > 0 && R * outermost / 11.0 >= farthest + 2)
        --outermost;
    const bool covered = R * (outermost + 1) / 11.0 >= farthest + 2;
    const auto annulus = [](float cx, float cy, float outer, float inner) {
        SkPath path;
        path.setFillType(SkPathFillType::kEvenOdd);
        path.addCircle(cx, cy, outer);
        path.addCircle(cx, cy, inner);
        return path;
    };
    if (!light && !covered) {
        const SkColor colors[] = {withAlpha(kLong, 0), 0x344A90FF, 0x00103060};
        const SkScalar stops[] = {0.84f, 0.94f, 1.0f};
        SkPaint glow;
        glow.setAntiAlias(true);
        glow.setShader(
            SkGradientShader::MakeRadial(SkPoint::Make(cx, cy), R * 1.06f, colors, stops, 3, SkTileMode::kClamp));
        glow.setBlendMode(SkBlendMode::kPlus);
        // Only its ring beyond the outermost disc can show (the opaque disc hides the rest, and
        // within 84 % of its radius it is clear): the gradient is worked out for those pixels.
        canvas->drawPath(annulus(cx, cy, R * 1.06f, R - 2), glow);
    }
    for (int i = covered ? outermost : 10; i >= 0; --i) {
        const double t = 1.0 - i / 10.0;
        const uint32_t color = light ? SkColorSetARGB(0xFF, 176 + int(26 * t), 190 + int(24 * t), 208 + int(20 * t))
                                     : SkColorSetARGB(0xFF, 6 + int(10 * t), 9 + int(13 * t), 16 + int(12 * t));
        canvas->drawCircle(cx, cy, R * (i + 1) / 11.0f, fillPaint(color));
    }
}

void BasemapLayer::drawGlobeBackdrop(SkCanvas* canvas, const MapView& view, bool light, uint32_t background) {
    const float cx = float(view.globeCenterX());
    const float cy = float(view.globeCenterY());
    const float R = float(view.globeRadius());
    Backdrop& g = m_backdrop;
    const int w = view.viewWidth, h = view.viewHeight;
    if (!g.pixels || g.width != w || g.height != h || g.cx != cx || g.cy != cy || g.radius != R ||
        g.light != light) {
        // A wheel step paints the backdrop again at the new radius into the last one's pixels:
        // a fresh buffer a step is faulted in anew and, freed on whichever pool thread
        // painted it, is kept by that thread's allocator.
        QImage image = SkImage::reclaimPixels(std::move(g.pixels));
        if (image.size() != QSize(std::max(w, 1), std::max(h, 1)) ||
            image.format() != QImage::Format_ARGB32_Premultiplied)
            image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromRgba(background));
        {
            SkCanvas layer(&image);
            paintGlobeBackdrop(&layer, view, cx, cy, R, light);
        }
        g.pixels = SkImage::adopt(std::move(image));
        g.width = w;
        g.height = h;
        g.cx = cx;
        g.cy = cy;
        g.radius = R;
        g.light = light;
    }
    SkPaint copy;
    copy.setBlendMode(SkBlendMode::kSrc);
    canvas->drawImage(g.pixels, 0, 0, SkSamplingOptions(), &copy);
}

void BasemapLayer::dropGlobeBackdrop() { m_backdrop = Backdrop{}; }

const QImage* BasemapLayer::globeBackdrop() const { return m_backdrop.pixels ? &m_backdrop.pixels->qimage() : nullptr; }

void BasemapLayer::draw(SkCanvas* canvas, const MapView& view, const Look& look, FlatWheelPreview* wheel,
                        const std::function<void(SkCanvas*)>& paintFresh) {
    const int w = view.viewWidth, h = view.viewHeight;
    const bool light = look.light;
    const double scale = view.flatScale();
    Kept& b = m_base;
    bool reuse = b.valid && b.globe == view.globeMode && b.viewWidth == w && b.viewHeight == h && b.light == light &&
                 b.generation == look.generation;
    int dx = 0, dy = 0;
    if (reuse && view.globeMode) {
        reuse = b.centerLat == view.globeCenterLat && b.centerLon == view.globeCenterLon &&
                b.zoom == view.globeZoom && b.detail == look.detail;
    } else if (reuse) {
        // The same picture moved by whole pixels, as long as it still covers the view.
        const double mx = view.flatPanX - b.panX, my = view.flatPanY - b.panY;
        dx = int(std::lround(mx));
        dy = int(std::lround(my));
        reuse = b.scale == scale && std::fabs(mx - dx) < 1e-6 && std::fabs(my - dy) < 1e-6 && b.originX + dx <= 0 &&
                b.originY + dy <= 0 && b.originX + dx + b.image.width() >= w && b.originY + dy + b.image.height() >= h;
    }
    const auto pictureOf = [](const Kept& layer) {
        FlatWheelPreview::Picture p;
        p.pixels = layer.pixels;
        p.scale = layer.scale;
        p.panX = layer.panX;
        p.panY = layer.panY;
        p.originX = layer.originX;
        p.originY = layer.originY;
        p.spanWidth = layer.image.width();
        p.spanHeight = layer.image.height();
        p.viewWidth = layer.viewWidth;
        p.viewHeight = layer.viewHeight;
        p.light = layer.light;
        p.generation = layer.generation;
        return p;
    };
    // While the wheel turns the last basemap is scaled to the step; the wheel at rest paints it.
    if (!reuse && !view.globeMode && wheel->turning() &&
        wheel->paint(canvas, b.valid && !b.globe ? pictureOf(b) : FlatWheelPreview::Picture{}, scale,
                              view.flatPanX, view.flatPanY, w, h, light, look.generation,
                              look.background))
        return;
    if (!reuse) {
        int left = 0, top = 0, right = w, bottom = h;
        if (!view.globeMode) {
            // A margin around the view, where the map reaches, so a drag repaints the basemap
            // only now and then; bounded, so a large screen does not hold a huge layer.
            const int margin = std::min(std::max(w, h) / 4, 192);
            const double mapW = view.flatZoom * w;
            const double mapL = view.flatPanX, mapT = view.flatPanY;
            left = std::min(0, std::max(-margin, int(std::floor(mapL)) - 2));
            top = std::min(0, std::max(-margin, int(std::floor(mapT)) - 2));
            right = std::max(w, std::min(w + margin, int(std::ceil(mapL + mapW)) + 2));
            bottom = std::max(h, std::min(h + margin, int(std::ceil(mapT + mapW / 2.0)) + 2));
        }
        // The last picture's buffer is painted over when the size holds (a spin or a zoom step
        // would otherwise take and fault in a new one every frame).
        b.pixels.reset();
        if (b.image.size() == QSize(right - left, bottom - top) && !b.image.isDetached())
            b.image = QImage();
        if (b.image.size() == QSize(right - left, bottom - top))
            b.image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        else
            b.image = QImage(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
        if (b.image.isNull()) {
            b.valid = false;
            paintFresh(canvas);
            return;
        }
        {
            // Long thin borders fan out over Qt's pool thread by thread; painted on one pool
            // thread they are drawn in one go.
            SkCanvas layer(&b.image);
            layer.translate(float(-left), float(-top));
            runOnOnePoolThread(layer.qpainter(), [&paintFresh, &layer] { paintFresh(&layer); });
        }
        // Every pixel is opaque: blitted as such, the copy needs no blending.
        b.image.reinterpretAsFormat(QImage::Format_RGB32);
        b.pixels = SkImage::adopt(b.image);
        b.globe = view.globeMode;
        b.scale = scale;
        b.panX = view.flatPanX;
        b.panY = view.flatPanY;
        b.centerLat = view.globeCenterLat;
        b.centerLon = view.globeCenterLon;
        b.zoom = view.globeZoom;
        b.detail = look.detail;
        b.originX = left;
        b.originY = top;
        b.viewWidth = w;
        b.viewHeight = h;
        b.light = light;
        b.generation = look.generation;
        b.valid = true;
        dx = dy = 0;
        ++m_renders;
        // The whole map at its fitted zoom lies under a later wheel step that zooms out.
        if (!b.globe && view.flatZoom <= 1.0)
            wheel->keepOverview(pictureOf(b));
    }
    // Only the part in view is copied: straight into the target's rows when the canvas paints a
    // plain raster image, else through one blit of that part.
    const int left = b.originX + dx, top = b.originY + dy;
    SkCanvas::RasterTarget target;
    if (canvas->rasterTarget(target) && target.toPixels.qtransform().type() <= QTransform::TxTranslate &&
        target.image->format() == QImage::Format_ARGB32_Premultiplied) {
        const int ox = int(std::lround(target.toPixels.getTranslateX()));
        const int oy = int(std::lround(target.toPixels.getTranslateY()));
        const QRect want = QRect(ox, oy, w, h) & target.clip & target.image->rect();
        for (int y = want.top(); y <= want.bottom(); ++y)
            std::memcpy(target.image->scanLine(y) + size_t(want.left()) * 4,
                        b.image.constScanLine(y - oy - top) + size_t(want.left() - ox - left) * 4,
                        size_t(want.width()) * 4);
        return;
    }
    SkPaint copy;
    copy.setBlendMode(SkBlendMode::kSrc);
    canvas->drawImageRect(b.pixels.get(), SkRect::MakeXYWH(float(-left), float(-top), float(w), float(h)),
                          SkRect::MakeWH(float(w), float(h)), SkSamplingOptions(), &copy,
                          SkCanvas::kFast_SrcRectConstraint);
}

} // namespace quorvane::worldmap
