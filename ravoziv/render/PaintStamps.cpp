// Kept drawing operations; see PaintStamps.h. A stamp is placed with the painter's transform set
// so that one stamp pixel is one device pixel: the raster engine then blends it source-over, the
// same arithmetic a solid stroke or fill uses for each of its pixels.
#include "render/PaintStamps.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

#include <cstring>

namespace quorvane {

namespace {

// A raster painter (an image or a pixmap, not a printer or a recording device) under a scale and
// a translation, blending normally: a stamp shifted by whole device pixels rasterizes the same.
bool stampable(QPainter& p, const QTransform& t) {
    return p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster && t.type() <= QTransform::TxScale &&
           p.opacity() == 1.0 && p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Tiles of a stamp: fine enough that a thin line across a wide box keeps little empty space.
constexpr int kStampTile = 32;

bool sameTransform(const QTransform& a, const QTransform& b) {
    return a.m11() == b.m11() && a.m22() == b.m22() && a.dx() == b.dx() && a.dy() == b.dy() && a.m12() == b.m12() &&
           a.m21() == b.m21();
}

} // namespace

PaintStamps::Signature& PaintStamps::Signature::add(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return add(int64_t(bits));
}

PaintStamps::Signature& PaintStamps::Signature::add(int64_t value) {
    for (int i = 0; i < 8; ++i) {
        m_hash ^= uint64_t(value >> (8 * i)) & 0xff;
        m_hash *= 1099511628211ULL;
    }
    return *this;
}

PaintStamps::Signature& PaintStamps::Signature::add(const QString& text) {
    for (const QChar c : text)
        add(int64_t(c.unicode()));
    return add(int64_t(text.size()));
}

qint64 PaintStamps::bytes() const {
    qint64 total = 0;
    for (const Stamp& stamp : m_stamps)
        for (const QImage& piece : stamp.pieces)
            total += piece.sizeInBytes();
    return total;
}

bool& PaintStamps::bypassedRef() {
    static bool bypassed = false;
    return bypassed;
}

PaintStamps::Stamp* PaintStamps::find(const QString& name, uint64_t signature, const QTransform& transform) {
    const auto it = m_stamps.find(name);
    if (it == m_stamps.end() || it->signature != signature || !sameTransform(it->transform, transform))
        return nullptr;
    return &*it;
}

void PaintStamps::place(QPainter& p, const Stamp& stamp, int before) {
    p.save();
    // Undo whatever maps the painter's coordinates to the device (its scale for the pixel ratio),
    // so the stamp lands pixel for pixel.
    const QTransform base = p.worldTransform().inverted() * p.deviceTransform();
    p.setWorldTransform(base.inverted());
    p.setOpacity(1.0);
    // An opaque base replaces what is under it: copied, it is what blending it would leave.
    p.setCompositionMode(stamp.opaque ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
    for (qsizetype i = 0; i < stamp.tiles.size(); ++i) {
        const QRect& tile = stamp.tiles[i];
        if (tile.left() >= before)
            continue;
        p.drawImage(stamp.devicePos + tile.topLeft(), stamp.pieces[i],
                    QRect(0, 0, std::min(tile.width(), before - tile.left()), tile.height()));
    }
    p.restore();
}

void PaintStamps::render(QPainter& p, Stamp& stamp, const QRect& device, const std::function<void(QPainter&)>& op) {
    stamp.devicePos = device.topLeft();
    stamp.size = device.size();
    QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter sp(&image);
        sp.setRenderHints(p.renderHints());
        sp.setFont(p.font());
        sp.setTransform(stamp.transform * QTransform::fromTranslate(-device.x(), -device.y()));
        op(sp);
    }
    ++m_renders;
    stamp.tiles.clear();
    stamp.pieces.clear();
    // A base copies over what is under it only when it covers it whole; one that does not is
    // blended as any stamp.
    if (stamp.opaque) {
        for (int y = 0; y < image.height() && stamp.opaque; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) != 255) {
                    stamp.opaque = false;
                    break;
                }
        }
        if (stamp.opaque) {
            stamp.tiles.append(image.rect());
            stamp.pieces.append(image);
            return;
        }
    }
    // Inked tiles next to each other in a row of tiles are drawn as one piece: fewer, larger
    // draws cost less than many small ones.
    const auto keep = [&](const QRect& run) {
        stamp.tiles.append(run);
        stamp.pieces.append(image.copy(run));
    };
    for (int ty = 0; ty < image.height(); ty += kStampTile) {
        QRect run;
        for (int tx = 0; tx < image.width(); tx += kStampTile) {
            const QRect tile = QRect(tx, ty, kStampTile, kStampTile) & image.rect();
            bool ink = false;
            for (int y = tile.top(); y <= tile.bottom() && !ink; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = tile.left(); x <= tile.right(); ++x)
                    if (qAlpha(line[x]) != 0) {
                        ink = true;
                        break;
                    }
            }
            if (ink) {
                run = run.isNull() ? tile : run.united(tile);
            } else if (!run.isNull()) {
                keep(run);
                run = QRect();
            }
        }
        if (!run.isNull())
            keep(run);
    }
}

void PaintStamps::draw(QPainter& p, const QString& name, const Signature& signature, const QRectF& bounds,
                       const QRectF& target, const std::function<void(QPainter&)>& op) {
    const QTransform t = p.deviceTransform();
    if (bypassedRef() || !stampable(p, t)) {
        op(p);
        return;
    }
    // One device pixel of margin: antialiasing reaches into the pixel a bound only touches.
    const QRect device = t.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1) & t.mapRect(target).toAlignedRect();
    if (device.isEmpty()) {
        op(p);
        return;
    }
    Stamp* stamp = find(name, signature.value(), t);
    if (!stamp || stamp->devicePos != device.topLeft() || stamp->size != device.size()) {
        Stamp fresh;
        fresh.signature = signature.value();
        fresh.transform = t;
        render(p, fresh, device, op);
        stamp = &(m_stamps[name] = std::move(fresh));
    }
    place(p, *stamp);
}

void PaintStamps::drawLineUpTo(QPainter& p, const QString& name, const Signature& signature,
                               const QList<QPointF>& whole, const QList<QPointF>& part,
                               const std::function<QPainterPath(const QList<QPointF>&)>& line, const QPen& pen,
                               const QRectF& target) {
    const auto stroke = [&pen](QPainter& q, const QPainterPath& path) {
        q.setBrush(Qt::NoBrush);
        q.setPen(pen);
        q.drawPath(path);
    };
    const QTransform t = p.deviceTransform();
    if (bypassedRef() || !stampable(p, t) || p.hasClipping() || part.size() < 3) {
        stroke(p, line(part));
        return;
    }
    const QPainterPath wholePath = line(whole);
    const double reach = pen.widthF();
    const QRect device = t.mapRect(wholePath.boundingRect().adjusted(-reach, -reach, reach, reach))
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1) &
                         t.mapRect(target).toAlignedRect();
    if (device.isEmpty()) {
        stroke(p, line(part));
        return;
    }
    Stamp* stamp = find(name, signature.value(), t);
    if (!stamp || stamp->devicePos != device.topLeft() || stamp->size != device.size()) {
        Stamp fresh;
        fresh.signature = signature.value();
        fresh.transform = t;
        render(p, fresh, device, [&](QPainter& q) { stroke(q, wholePath); });
        stamp = &(m_stamps[name] = std::move(fresh));
    }
    // Whole tiles left of the last shared vertex's join, with its antialiasing and a pixel to spare.
    const auto deviceX = [&t](const QPointF& at) { return t.map(at).x(); };
    const double reachDevice = reach * std::max(std::abs(t.m11()), 1.0) + 3.0;
    const qsizetype shared = part.size() - 2;
    const int columns = int(std::floor((deviceX(part[shared]) - reachDevice - stamp->devicePos.x()) / kStampTile));
    // The tail starts at the last vertex whose end, cap or join, stays left of the split.
    qsizetype first = shared;
    while (first > 0 && deviceX(part[first]) + reachDevice >= stamp->devicePos.x() + columns * kStampTile)
        --first;
    if (columns <= 0 || deviceX(part[first]) + reachDevice >= stamp->devicePos.x() + columns * kStampTile) {
        stroke(p, line(part));
        return;
    }
    const int split = stamp->devicePos.x() + columns * kStampTile;
    place(p, *stamp, split - stamp->devicePos.x());
    p.save();
    const QRectF rest = t.inverted().mapRect(
        QRectF(split, device.top() - 1, double(device.right()) + 2 - split, double(device.height()) + 2));
    p.setClipRect(rest, Qt::IntersectClip);
    stroke(p, line(part.mid(first)));
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
}

namespace {

// x times a / 255 per channel, rounded, as the raster engine weighs a colour by its coverage.
inline uint coverageOf(uint x, uint a) {
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// The premultiplied pixel the raster engine blends for a solid colour: read back from one
// pixel it filled.
uint solidPixelOf(const QColor& colour) {
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    QPainter q(&probe);
    q.fillRect(QRect(0, 0, 1, 1), colour);
    q.end();
    return reinterpret_cast<const uint*>(probe.constScanLine(0))[0];
}

} // namespace

void PaintStamps::drawStrokeTinted(QPainter& p, const QString& name, const Signature& signature,
                                   const QPainterPath& path, const QPen& pen, const QRectF& target) {
    const auto stroke = [](QPainter& q, const QPainterPath& shape, const QPen& with) {
        q.setBrush(Qt::NoBrush);
        q.setPen(with);
        q.drawPath(shape);
    };
    const QTransform t = p.deviceTransform();
    if (bypassedRef() || !stampable(p, t) || pen.brush().style() != Qt::SolidPattern) {
        stroke(p, path, pen);
        return;
    }
    const double reach = pen.widthF();
    const QRect device =
        t.mapRect(path.boundingRect().adjusted(-reach, -reach, reach, reach)).toAlignedRect().adjusted(-1, -1, 1, 1) &
        t.mapRect(target).toAlignedRect();
    if (device.isEmpty()) {
        stroke(p, path, pen);
        return;
    }
    // The coverage: the same stroke in opaque white leaves the coverage in every channel.
    Stamp* mask = find(name, signature.value(), t);
    if (!mask || mask->devicePos != device.topLeft() || mask->size != device.size()) {
        Stamp fresh;
        fresh.signature = signature.value();
        fresh.transform = t;
        QPen white = pen;
        white.setColor(Qt::white);
        render(p, fresh, device, [&](QPainter& q) { stroke(q, path, white); });
        mask = &(m_stamps[name] = std::move(fresh));
    }
    const uint colour = solidPixelOf(pen.color());
    Stamp tinted = *mask;
    for (QImage& piece : tinted.pieces) {
        QImage tint(piece.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < piece.height(); ++y) {
            const auto* from = reinterpret_cast<const uint*>(piece.constScanLine(y));
            auto* to = reinterpret_cast<uint*>(tint.scanLine(y));
            for (int x = 0; x < piece.width(); ++x) {
                const uint coverage = qAlpha(from[x]);
                to[x] = coverage == 255 ? colour : coverage == 0 ? 0u : coverageOf(colour, coverage);
            }
        }
        piece = tint;
    }
    place(p, tinted);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
}

void PaintStamps::drawOpaqueBase(QPainter& p, const QString& name, const Signature& signature, const QRectF& target,
                                 const std::function<void(QPainter&)>& ops) {
    const QTransform t = p.deviceTransform();
    if (bypassedRef() || !stampable(p, t)) {
        ops(p);
        return;
    }
    const QRect device = t.mapRect(target).toAlignedRect();
    Stamp* stamp = find(name, signature.value(), t);
    if (!stamp || stamp->devicePos != device.topLeft() || stamp->size != device.size()) {
        Stamp fresh;
        fresh.signature = signature.value();
        fresh.transform = t;
        fresh.opaque = true;
        render(p, fresh, device, ops);
        stamp = &(m_stamps[name] = std::move(fresh));
    }
    place(p, *stamp);
}

} // namespace quorvane
