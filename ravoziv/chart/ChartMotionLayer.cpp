// The chart's moving-view picture: painting it with margins and placing it for a view.
#include "chart/ChartMotionLayer.h"

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

ChartMotionLayer::ChartMotionLayer() = default;
ChartMotionLayer::~ChartMotionLayer() = default;

SkRect ChartMotionLayer::paintArea(const CoordinateMapper& view, float plotWidth) {
    // Half a plot is added on each side, so an 800 by 400 plot gives a 1600 by 800 picture that
    // can be scrolled without a repaint.
    const float mx = std::ceil(plotWidth * 0.5f), my = std::ceil(view.plotHeight * 0.5f);
    return SkRect::MakeLTRB(view.plotLeft - mx, view.plotTop - my, view.plotLeft + plotWidth + mx,
                            view.plotTop + view.plotHeight + my);
}

CoordinateMapper ChartMotionLayer::widened(const CoordinateMapper& view, const SkRect& area) {
    CoordinateMapper m = view;
    // The floor keeps the division below finite for a plot without height.
    const float H = std::max(view.plotHeight, 1e-3f);
    const float above = view.plotTop - area.fTop, below = area.fBottom - (view.plotTop + view.plotHeight);
    // The mirror of an inverted scale turns the margins around: what lies above the plot shows the
    // prices the margin below the plot would show on an upright one.
    const float upper = view.inverted ? below : above;
    const float lower = view.inverted ? above : below;
    m.plotTop = area.fTop;
    m.plotHeight = area.height();
    if (view.logScale) {
        const double perPixel = view.logSpan / double(H);
        m.logHi = view.logHi + double(upper) * perPixel;
        m.logSpan = view.logSpan + double(upper + lower) * perPixel;
        // The linear pair is derived again from the widened logarithms, so both descriptions of
        // the range agree.
        m.priceHi = std::exp(m.logHi);
        m.priceSpan = std::exp(m.logHi) - std::exp(m.logHi - m.logSpan);
    } else {
        // Price per pixel stays the same. A span of 100 over 400 pixels is 0.25 each, so margins
        // of 200 raise the top by 50 and make the span 200.
        const double perPixel = view.priceSpan / double(H);
        m.priceHi = view.priceHi + double(upper) * perPixel;
        m.priceSpan = view.priceSpan + double(upper + lower) * perPixel;
    }
    return m;
}

// Finds the stretch and shift that carry painted coordinates to the view's: x becomes a * x + b,
// and y becomes c * y + d. False means there is no picture or no usable mapping, and `out` may
// then be half filled.
bool ChartMotionLayer::placementFor(const CoordinateMapper& view, Placement& out) const {
    const CoordinateMapper& p = m_painted;
    if (!m_image || !(p.barWidth > 0) || !(view.barWidth > 0) || !(p.plotHeight > 0))
        return false;
    out.a = view.barWidth / p.barWidth;
    const double row = p.firstPos;
    // Once the bar widths fix the stretch, one row placed by both mappers fixes the shift.
    out.b = view.xForRow(row) - out.a * p.xForRow(row);
    // Two prices, at the painted top and bottom, are placed by both mappers. If 0 and 400 land at
    // 50 and 250, c is 0.5 and d is 50.
    const double pa = p.yToPrice(p.plotTop), pb = p.yToPrice(p.plotTop + p.plotHeight);
    const float a0 = p.priceToY(pa), b0 = p.priceToY(pb), a1 = view.priceToY(pa), b1 = view.priceToY(pb);
    if (!(std::abs(b0 - a0) > 1e-3f))
        return false;
    out.c = (b1 - a1) / (b0 - a0);
    out.d = a1 - out.c * a0;
    return std::isfinite(out.a) && std::isfinite(out.b) && std::isfinite(out.c) && std::isfinite(out.d);
}

bool ChartMotionLayer::fits(uint64_t key, const CoordinateMapper& view, float plotWidth) const {
    Placement at;
    if (!m_image || key != m_key || view.logScale != m_painted.logScale || view.inverted != m_painted.inverted ||
        !placementFor(view, at))
        return false;
    // Beyond half or double size the picture is refused rather than stretched further.
    if (at.a < 0.5f || at.a > 2.0f || at.c < 0.5f || at.c > 2.0f)
        return false;
    // The view's plot, taken back into the painted picture, lies inside it.
    const float left = (view.plotLeft - at.b) / at.a, right = (view.plotLeft + plotWidth - at.b) / at.a;
    const float top = (view.plotTop - at.d) / at.c, bottom = (view.plotTop + view.plotHeight - at.d) / at.c;
    // Half a pixel of the picture, in logical units, forgives rounding: 0.25 at a scale of 2.
    const float slack = 0.5f / m_scale;
    return left >= m_area.fLeft - slack && right <= m_area.fRight + slack && top >= m_area.fTop - slack &&
           bottom <= m_area.fBottom + slack;
}

bool ChartMotionLayer::repaint(uint64_t key, const CoordinateMapper& map, const SkRect& area, float scale,
                               const std::function<void(SkCanvas*)>& paint) {
    const int w = std::max(1, int(std::ceil(area.width() * scale)));
    const int h = std::max(1, int(std::ceil(area.height() * scale)));
    // `m_sparse` was assigned from this image, so it lets go before the pixels are taken back for
    // reuse.
    m_sparse.release();
    QImage pixels = SkImage::reclaimPixels(std::move(m_image));
    // The spare buffer is used only when no other QImage shares it, because writing to a shared
    // one would copy it first.
    if (pixels.isNull() && !m_pixels.isNull() && m_pixels.isDetached())
        pixels = std::move(m_pixels);
    m_pixels = QImage();
    // A null image has width 0, so it lands here too.
    if (pixels.width() != w || pixels.height() != h)
        pixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    sk_sp<SkSurface> surface = pixels.isNull() ? nullptr
                                               : SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), pixels.bits(),
                                                                        size_t(pixels.bytesPerLine()));
    if (!surface) {
        drop();
        return false;
    }
    SkCanvas* c = surface->getCanvas();
    // A reused buffer still holds the last picture.
    c->clear(SK_ColorTRANSPARENT);
    c->scale(scale, scale);
    // The area's corner moves to pixel 0. With a left edge of -400 and a scale of 2, x = 0 is
    // painted at pixel 800.
    c->translate(-area.fLeft, -area.fTop);
    paint(c);
    surface->endPainting();
    // The surface writes into memory that `pixels` owns, so it has to be finished and gone before
    // the image takes the buffer over.
    surface.reset();
    m_image = SkImage::adopt(std::move(pixels));
    m_sparse.assign(m_image);
    // `placementFor` and `fits` measure against these values, so they change only together with a
    // finished picture.
    m_painted = map;
    m_area = area;
    m_scale = scale;
    m_key = key;
    ++m_repaints;
    return true;
}

void ChartMotionLayer::draw(SkCanvas* canvas, const CoordinateMapper& view) const {
    ++m_draws;
    Placement at;
    if (!canvas || !placementFor(view, at))
        return;
    const SkMatrix keep = canvas->getTotalMatrix();
    const float kx = keep.getScaleX(), ky = keep.getScaleY();
    // This is where the picture's top left corner, margins included, falls in the view.
    float tx = at.a * m_area.fLeft + at.b, ty = at.c * m_area.fTop + at.d;
    const bool unscaled = at.a == 1.0f && at.c == 1.0f && kx == m_scale && ky == m_scale;
    if (unscaled) {
        // Whole device pixels: the picture is copied as it was painted, as crisp.
        tx = std::round(tx * kx) / kx;
        ty = std::round(ty * ky) / ky;
    }
    canvas->save();
    canvas->translate(tx, ty);
    // The picture has `m_scale` pixels to a logical unit, so dividing by it brings them back to
    // logical size before the canvas applies its own scale.
    canvas->scale(at.a / m_scale, at.c / m_scale);
    m_sparse.draw(canvas, 0, 0);
    canvas->restore();
}

// Without an image `fits` answers false for any key, so the next use needs a `repaint`.
void ChartMotionLayer::drop() {
    m_sparse = SparseImage();
    m_image.reset();
    m_pixels = QImage();
    m_key = 0;
}

} // namespace quorvane
