// The flat map's wheel preview; see FlatWheelPreview.h.
#include "panels/world_map/FlatWheelPreview.h"

#include <QImage>
#include <QTimer>

#include <algorithm>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"

namespace quorvane::worldmap {

namespace {

// Where a picture lands in the view at the new scale and pan.
SkRect placed(const FlatWheelPreview::Picture& p, double scale, double panX, double panY) {
    const double k = scale / p.scale;
    const double x = panX + (p.originX - p.panX) * k;
    const double y = panY + (p.originY - p.panY) * k;
    return SkRect::MakeXYWH(float(x), float(y), float(p.spanWidth * k), float(p.spanHeight * k));
}

// Only the part of the picture that lands in the view is scaled, by its nearest pixels: a step's
// picture is seen for a frame while the map moves, and the smooth filter cost a full-HD frame
// about 4 ms at the 95th percentile.
void drawPlaced(SkCanvas* canvas, const FlatWheelPreview::Picture& p, const SkRect& at, int width, int height) {
    SkRect seen = at;
    if (!seen.intersect(SkRect::MakeWH(float(width), float(height))))
        return;
    const float kx = float(p.pixels->width()) / at.width();
    const float ky = float(p.pixels->height()) / at.height();
    const SkRect src = SkRect::MakeLTRB((seen.fLeft - at.fLeft) * kx, (seen.fTop - at.fTop) * ky,
                                        (seen.fRight - at.fLeft) * kx, (seen.fBottom - at.fTop) * ky);
    SkPaint copy;
    copy.setBlendMode(SkBlendMode::kSrc);
    canvas->drawImageRect(p.pixels.get(), src, seen, SkSamplingOptions(), &copy,
                          SkCanvas::kFast_SrcRectConstraint);
}

bool covers(const SkRect& r, int width, int height) {
    return r.fLeft <= 0 && r.fTop <= 0 && r.fRight >= float(width) && r.fBottom >= float(height);
}

} // namespace

FlatWheelPreview::FlatWheelPreview(QObject* parent) : QObject(parent), m_rest(new QTimer(this)) {
    m_rest->setSingleShot(true);
    m_rest->setInterval(kRestMs);
    connect(m_rest, &QTimer::timeout, this, [this] {
        m_turning = false;
        emit rested();
    });
}

void FlatWheelPreview::keepOverview(const Picture& fitted) {
    m_overview = fitted;
    if (!fitted.pixels)
        return;
    const QImage& full = fitted.pixels->qimage();
    m_overview.pixels = SkImage::adopt(full.scaled(std::max(1, full.width() / 2), std::max(1, full.height() / 2),
                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void FlatWheelPreview::noteWheelStep() {
    m_turning = true;
    m_rest->start();
}

bool FlatWheelPreview::paint(SkCanvas* canvas, const Picture& last, double scale, double panX, double panY, int width,
                             int height, bool lightTheme, quint64 fills, uint32_t background) const {
    const bool haveLast = last.paintedFor(width, height, lightTheme, fills);
    const bool haveOverview = m_overview.paintedFor(width, height, lightTheme, fills);
    if (!haveLast && !haveOverview)
        return false;
    const SkRect lastAt = haveLast ? placed(last, scale, panX, panY) : SkRect::MakeEmpty();
    if (!haveLast || !covers(lastAt, width, height)) {
        // Zoomed out past the last picture: the whole map as last fitted lies under it, and what
        // neither reaches is the map's background.
        canvas->clear(background);
        if (haveOverview)
            drawPlaced(canvas, m_overview, placed(m_overview, scale, panX, panY), width, height);
    }
    if (haveLast)
        drawPlaced(canvas, last, lastAt, width, height);
    return true;
}

} // namespace quorvane::worldmap
