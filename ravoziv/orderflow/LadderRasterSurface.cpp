// The ladder's raster surface.
#include "orderflow/LadderRasterSurface.h"

#include "render/canvas/ImageSurface.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

namespace quorvane {

LadderRasterSurface::LadderRasterSurface() = default;
LadderRasterSurface::~LadderRasterSurface() = default;

void LadderRasterSurface::make(int w, int h) {
    makeImageSurface(m_image, m_surface, w, h, Qt::transparent);
    m_ready = false;
    ++m_serial;
}

void LadderRasterSurface::release() {
    releaseImageSurface(m_image, m_surface);
    m_ready = false;
    ++m_serial;
}

SkCanvas* LadderRasterSurface::canvas() {
    SkCanvas* c = m_surface->getCanvas();
    if (!m_ready) {
        if (!c->resetForFrame()) {
            m_surface->endPainting();
            c = m_surface->getCanvas();
        }
        m_ready = true;
    }
    // The frame's captions and figures come again frame after frame: each is laid from the
    // coverage Qt gave its glyphs once.
    c->setTextByCoverage(true);
    return c;
}

void LadderRasterSurface::endPainting() {
    // The painter stays on the pixels, which it writes straight into: what the paint shows of them
    // is already drawn.
    m_ready = false;
    m_painted = true;
}

} // namespace quorvane
