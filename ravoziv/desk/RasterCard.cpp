// The raster surface of the small desk widgets; see RasterCard.h.
#include "desk/RasterCard.h"

#include <QPainter>

#include <algorithm>
#include <QResizeEvent>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

namespace {

// Both deskText and deskTextWidth build their font here, so a measured width belongs to the same
// face and size that is drawn.
SkFont skDeskFont(float size, bool bold) {
    SkFont font(bold ? monoTypefaceBold() : monoTypeface(), size);
    font.setEdging(SkFont::Edging::kAntiAlias);
    return font;
}

} // namespace

// The clamp comes before the cast: an alpha of -1 turned straight into unsigned would be a huge
// number, not 0.
SkColor deskSkColour(const QColor& colour, int alpha) {
    return SkColorSetARGB(unsigned(std::clamp(alpha, 0, 255)), unsigned(colour.red()), unsigned(colour.green()),
                          unsigned(colour.blue()));
}

void deskText(SkCanvas* canvas, const QString& text, float x, float y, float size, SkColor colour, bool bold) {
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(colour);
    // The bytes are held in a local because constData() points into them; they must outlive the
    // draw call.
    const QByteArray utf8 = text.toUtf8();
    drawCachedText(canvas, utf8.constData(), x, y, skDeskFont(size, bold), paint);
}

float deskTextWidth(const QString& text, float size, bool bold) {
    const QByteArray utf8 = text.toUtf8();
    return measureAscii(skDeskFont(size, bold), utf8.constData(), std::size_t(utf8.size()));
}

RasterCard::RasterCard(QWidget* parent) : QWidget(parent) {}

RasterCard::~RasterCard() = default;

bool RasterCard::hasSurface() const { return m_surface != nullptr; }

// The size is recorded even when no surface is made: after a call with 0 by 40, surfaceSize() says
// 0 x 40 and hasSurface() is false.
void RasterCard::makeSurface(int width, int height) {
    m_surfaceWidth = width;
    m_surfaceHeight = height;
    if (width < 1 || height < 1)
        m_surface.reset();
    else
        m_surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(width, height));
}

// The new surface replaces the old one and its pixels, which costs nothing, since paintEvent
// redraws the whole picture each time.
void RasterCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    makeSurface(event->size().width(), event->size().height());
}

void RasterCard::paintEvent(QPaintEvent*) {
    if (!m_surface || m_surfaceWidth < 1 || m_surfaceHeight < 1)
        return;
    SkCanvas* canvas = m_surface->getCanvas();
    // The surface outlives a single paint, so without this clear the previous frame would show
    // through wherever paintSurface leaves pixels transparent.
    canvas->clear(SK_ColorTRANSPARENT);
    paintSurface(canvas, m_surfaceWidth, m_surfaceHeight);
    m_surface->endPainting();
    sk_sp<SkImage> snap = m_surface->makeImageSnapshot();
    if (!snap)
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), snap->qimage());
}

} // namespace quorvane
