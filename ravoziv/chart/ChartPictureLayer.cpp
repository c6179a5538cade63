// The chart layer's row; see ChartPictureLayer.h.
#include "chart/ChartPictureLayer.h"

#include "chart/FrameKey.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"

#include <cmath>

namespace quorvane {

bool ChartPictureLayer::cacheValid(const ChartLayerView& view) const {
    return m_in.recorded && m_in.recordedKey != 0 && ChartLayer::cacheValid(view);
}

uint64_t ChartPictureLayer::contentKey(const ChartLayerView&) const {
    FrameKey k;
    k.flag(m_in.recorded, 0x52)
        .add(m_in.recordedKey)
        .addD(m_in.shiftY)
        .addD(m_in.scaleY)
        .flag(m_in.motion, 0x4D)
        .flag(m_in.useImage, 0x49);
    return k.h;
}

void ChartPictureLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    if (m_in.motion) {
        m_source.drawMoving(canvas);
        return;
    }
    if (m_in.useImage && m_in.recorded && !m_source.image())
        m_source.rasterize();
    canvas->save();
    if (view.scrollShiftPx != 0)
        canvas->translate(float(view.scrollShiftPx), 0);
    canvas->save();
    canvas->translate(0, float(m_in.shiftY));
    canvas->scale(1, float(m_in.scaleY));
    // A raster only stands in for a modest stretch: a range that jumps by orders of magnitude
    // (a hostile print, a first answer after a flat tape) would have the painter magnify the
    // image past what it can address, so the recording is replayed instead.
    const bool unstretched = m_in.scaleY == 1 && m_in.shiftY == 0;
    const bool stretchable = std::isfinite(m_in.scaleY) && std::isfinite(m_in.shiftY) && m_in.scaleY > 1.0 / 8 &&
                             m_in.scaleY < 8 && std::abs(m_in.shiftY) < 1e5;
    const SkImage* image = m_in.useImage && (unstretched || stretchable) ? m_source.image() : nullptr;
    if (image) {
        const SkMatrix keep = canvas->getTotalMatrix();
        canvas->resetMatrix();
        if (unstretched) {
            canvas->drawImage(image, float(view.scrollShiftPx) * m_in.rasterScale, 0);
        } else {
            // The shown range settles towards the fit: every bar moves, but only by the stretch
            // from the range the layer was recorded at, which the raster shows as well as a
            // replay of the recording would for a frame, at a fraction of its cost. The range
            // at rest is recorded again.
            canvas->translate(float(view.scrollShiftPx) * m_in.rasterScale, float(m_in.shiftY) * m_in.rasterScale);
            canvas->scale(1, float(m_in.scaleY));
            m_source.drawImageStretched(canvas);
        }
        canvas->setMatrix(keep);
    } else if (m_in.recorded) {
        canvas->drawPicture(m_source.picture());
    }
    canvas->restore();
    canvas->restore();
}

std::vector<ChartLayerMenuEntry> ChartPictureLayer::menuEntries(const ChartLayerView&, float, float) const {
    ChartLayerMenuEntry fill{tr_("Area Fill"), [this] { m_source.setAreaFill(!m_source.areaFillOn()); }};
    fill.place = ChartMenuPlace::Display;
    fill.checkable = true;
    fill.checked = m_source.areaFillOn();
    return {fill};
}

} // namespace quorvane
