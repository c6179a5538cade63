// Where Qt's raster engine fills a rectangle's outline drawn as an aliased path, and fills of it.
#include "render/canvas/AliasedPathRect.h"

#include "render/canvas/OnePoolThread.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvane {

namespace {

// Far beyond any device; the engine's outline mapper clips paths only much further out, and
// within this an edge in 1/64 of a pixel is exact in a double and in the engine's fixed point.
constexpr double kEdgeLimit = 16384;

int64_t floorDiv64(int64_t v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }

// An edge in the engine's fixed point, 1/64 of a pixel, the nearest with halves up.
int64_t toSixtyFourths(double v) { return int64_t(std::floor(v * 64 + 0.5)); }

} // namespace

bool aliasedPathRectPixels(const QRectF& rect, const QTransform& toDevice, QRect& pixels) {
    if (toDevice.type() > QTransform::TxScale)
        return false;
    // The corners as the path holds them (the far ones as x + width, y + height), mapped by the
    // transform's own arithmetic, which the engine's outline mapper repeats point for point.
    const QPointF a = toDevice.map(QPointF(rect.x(), rect.y()));
    const QPointF b = toDevice.map(QPointF(rect.x() + rect.width(), rect.y() + rect.height()));
    const double x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
    const double y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
    // Written so that a NaN fails too.
    if (!(x0 >= -kEdgeLimit && x1 <= kEdgeLimit && y0 >= -kEdgeLimit && y1 <= kEdgeLimit))
        return false;
    // A column's centre at c + 1/2: filled where left < c + 1/2 <= right, in 64ths.
    const int64_t c0 = floorDiv64(toSixtyFourths(x0) + 32), c1 = floorDiv64(toSixtyFourths(x1) - 32);
    const int64_t r0 = floorDiv64(toSixtyFourths(y0) + 32), r1 = floorDiv64(toSixtyFourths(y1) - 32);
    pixels = c1 >= c0 && r1 >= r0 ? QRect(QPoint(int(c0), int(r0)), QPoint(int(c1), int(r1))) : QRect();
    return true;
}

AliasedPathRects::AliasedPathRects(QPainter& painter) : m_p(painter), m_world(painter.worldTransform()) {
    // With a device pixel ratio, a window or a redirection the world transform is not the whole
    // map, and none would not put a fill on device pixels.
    m_usable = paintsOnRaster(&painter) && !painter.testRenderHint(QPainter::Antialiasing) &&
               painter.device() && painter.device()->devicePixelRatio() == 1.0 &&
               painter.deviceTransform() == m_world && m_world.type() <= QTransform::TxScale;
}

AliasedPathRects::~AliasedPathRects() { local(); }

bool AliasedPathRects::fill(const QRectF& rect, const QColor& color) {
    QRect pixels;
    if (!m_usable || !aliasedPathRectPixels(rect, m_world, pixels))
        return false;
    if (pixels.isEmpty())
        return true;
    if (!m_atDevice) {
        m_p.setWorldTransform(QTransform());
        m_atDevice = true;
    }
    m_p.fillRect(pixels, color);
    return true;
}

void AliasedPathRects::local() {
    if (!m_atDevice)
        return;
    m_p.setWorldTransform(m_world);
    m_atDevice = false;
}

} // namespace quorvane
