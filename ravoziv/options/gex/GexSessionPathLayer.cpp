// The session path's stroke images: kept while their inputs hold and laid back where the window
// slid them, stroked anew when not.
#include "options/gex/GexSessionPathLayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "render/WholePixels.h"

namespace quorvane {

namespace {

void strokeRun(QPainter& p, const GexSessionPathLayer::Run& run, const QPen& pen) {
    p.setPen(pen);
    p.drawPolyline(run.constData(), int(run.size()));
}

} // namespace

// Laying an image back is exact only where the stroke would blend source-over on a raster
// device, mapped by a whole-pixel scale and offset (the images then sit on the same pixel grid).
bool GexSessionPathLayer::keepable(const QPainter& p) {
    const QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
        return false;
    const QTransform t = p.deviceTransform();
    return mapsToWholePixels(t) && t.m11() == t.m22() && t.m11() >= 1;
}

void GexSessionPathLayer::paint(QPainter& p, const QRect& clip, const QList<Run>& runs, const Pens& pens,
                                QPoint offset) {
    p.save();
    // Within the painter's own clip: a part of the panel drawn again (its header band) must not
    // get the path laid over the path already there.
    p.setClipRect(clip, Qt::IntersectClip);
    if (!keepable(p)) {
        m_kept.clear();
        ++m_strokes;
        p.translate(offset);
        for (const Run& run : runs)
            for (const QPen& pen : pens)
                strokeRun(p, run, pen);
        p.restore();
        return;
    }
    // What the clip shows, in the runs' own coordinates.
    const QRect seen = clip.translated(-offset);
    const double scale = p.deviceTransform().m11();
    const auto found = std::find_if(m_kept.begin(), m_kept.end(), [&](const Strokes& s) {
        return s.scale == scale && s.cover.contains(seen) && s.pens == pens && s.runs == runs;
    });
    if (found == m_kept.end()) {
        m_kept.prepend(restroke(p, seen, runs, pens));
        qsizetype bytes = 0;
        qsizetype keep = 1;
        while (keep < m_kept.size() && keep < kKeptStrokings && bytes + m_kept.at(keep).bytes <= kEarlierBytes)
            bytes += m_kept.at(keep++).bytes;
        m_kept.resize(keep);
    } else if (found != m_kept.begin()) {
        std::rotate(m_kept.begin(), found, found + 1);
    }
    for (const Image& image : m_kept.constFirst().images)
        p.drawImage(image.at + offset, image.image);
    p.restore();
}

qsizetype GexSessionPathLayer::keptBytes() const {
    qsizetype bytes = 0;
    for (const Strokes& s : m_kept)
        bytes += s.bytes;
    return bytes;
}

GexSessionPathLayer::Strokes GexSessionPathLayer::restroke(const QPainter& p, const QRect& seen,
                                                           const QList<Run>& runs, const Pens& pens) {
    ++m_strokes;
    Strokes s;
    s.runs = runs;
    // A quarter of the view kept on each side: a price that wanders lays the strokes back moved
    // until it has moved that far.
    s.cover = seen.adjusted(-seen.width() / 4, -seen.height() / 4, seen.width() / 4, seen.height() / 4);
    s.pens = pens;
    s.scale = p.deviceTransform().m11();
    const double reach = std::max(pens[0].widthF(), pens[1].widthF()) + 2;
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    for (const Run& run : runs) {
        const QRect bounds =
            QPolygonF(run).boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect().intersected(s.cover);
        if (bounds.isEmpty())
            continue;
        for (const QPen& pen : pens) {
            Image kept{QImage(bounds.size() * s.scale, QImage::Format_ARGB32_Premultiplied), bounds.topLeft()};
            kept.image.setDevicePixelRatio(s.scale);
            kept.image.fill(Qt::transparent);
            QPainter q(&kept.image);
            q.setRenderHint(QPainter::Antialiasing, antialiased);
            q.translate(-bounds.topLeft());
            strokeRun(q, run, pen);
            q.end();
            // An image keeps the raster engine that painted it, and with it the stroker's and
            // the rasterizer's buffers grown to the whole path, for as long as the image lives:
            // the kept picture is a copy without one.
            kept.image = kept.image.copy();
            s.bytes += kept.image.sizeInBytes();
            s.images.append(std::move(kept));
        }
    }
    return s;
}

} // namespace quorvane
