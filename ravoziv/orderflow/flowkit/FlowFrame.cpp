// See FlowFrame.h.
#include "orderflow/flowkit/FlowFrame.h"

#include <QPainter>
#include <QWidget>

#include "render/canvas/ImageSurface.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

namespace quorvane {

FlowFrame::FlowFrame() = default;

FlowFrame::~FlowFrame() { releaseImageSurface(m_image, m_surface); }

bool FlowFrame::resize(int w, int h) {
    if (m_surface && m_image.width() == w && m_image.height() == h)
        return true;
    makeImageSurface(m_image, m_surface, w, h, Qt::transparent);
    return ready();
}

bool FlowFrame::ready() const { return m_surface != nullptr; }

bool FlowFrame::paint(QWidget* widget, const Scene& scene, const QColor& background) {
    const int w = widget->width(), h = widget->height();
    QPainter painter(widget);
    if (!resize(w, h)) {
        painter.fillRect(widget->rect(), background);
        return false;
    }
    SkCanvas* canvas = m_surface->getCanvas();
    // Judged by where the frame goes: on screen or into a grab it is the raster engine, and the
    // scene goes to the paint thread; a recording or a printing painter gets it painted here.
    m_worker.run(&painter, [&] { scene(canvas, w, h); });
    m_surface->endPainting();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_image);
    return true;
}

QImage FlowFrame::shot() const { return m_image.copy(); }

} // namespace quorvane
