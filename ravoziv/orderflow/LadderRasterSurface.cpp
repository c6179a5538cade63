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
    ++m_serial;
}

void LadderRasterSurface::release() {
    releaseImageSurface(m_image, m_surface);
    ++m_serial;
}

SkCanvas* LadderRasterSurface::canvas() const { return m_surface->getCanvas(); }

void LadderRasterSurface::endPainting() {
    m_surface->endPainting();
    m_painted = true;
}

} // namespace quorvane
