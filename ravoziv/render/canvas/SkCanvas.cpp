#include "render/canvas/SkCanvas.h"

#include "render/canvas/DamageTiles.h"
#include "render/canvas/KeptDashRow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "render/canvas/OnePoolThread.h"
#include "ui/graph.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/TextCoverage.h"

namespace {

QColor qcolor(SkColor c) {
    return QColor(int(SkColorGetR(c)), int(SkColorGetG(c)), int(SkColorGetB(c)), int(SkColorGetA(c)));
}
QRectF qrect(const SkRect& r) { return QRectF(r.fLeft, r.fTop, r.width(), r.height()); }

QPainter::CompositionMode qtMode(SkBlendMode mode) {
    switch (mode) {
    case SkBlendMode::kClear:
        return QPainter::CompositionMode_Clear;
    case SkBlendMode::kSrc:
        return QPainter::CompositionMode_Source;
    case SkBlendMode::kDst:
        return QPainter::CompositionMode_Destination;
    case SkBlendMode::kDstOver:
        return QPainter::CompositionMode_DestinationOver;
    case SkBlendMode::kSrcIn:
        return QPainter::CompositionMode_SourceIn;
    case SkBlendMode::kDstIn:
        return QPainter::CompositionMode_DestinationIn;
    case SkBlendMode::kSrcOut:
        return QPainter::CompositionMode_SourceOut;
    case SkBlendMode::kDstOut:
        return QPainter::CompositionMode_DestinationOut;
    case SkBlendMode::kPlus:
        return QPainter::CompositionMode_Plus;
    case SkBlendMode::kMultiply:
        return QPainter::CompositionMode_Multiply;
    case SkBlendMode::kScreen:
        return QPainter::CompositionMode_Screen;
    case SkBlendMode::kSrcOver:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

bool nearInteger(qreal v) { return std::abs(v - std::round(v)) < 1.0 / 64.0; }

// Whether this thread is one of the global pool's, asked once per thread.
bool onPoolThread() {
    static thread_local const int pooled = QThreadPool::globalInstance()->contains(QThread::currentThread()) ? 1 : 0;
    return pooled != 0;
}

// Translucent fills blended here rather than by Qt: columns up to this many device pixels wide
// at any height, and anything up to this many pixels (a profile row); Qt's own blend of a large
// area uses the widest vector unit the machine has.
constexpr int kDirectBlendColumns = 8;
constexpr qsizetype kDirectBlendArea = 16384;

} // namespace

// A private drawing target: a clip of a curved shape with a smooth edge, or a saveLayer.
struct SkCanvas::Layer {
    QImage image;
    QPainter painter;
    QPoint origin;     // top-left in the parent painter's device pixels
    QPainterPath mask; // parent device coordinates; empty for a saveLayer
    bool hasMask = false;
    qreal opacity = 1;
    SkBlendMode mode = SkBlendMode::kSrcOver;
    int level = 0; // save count the layer belongs to
};

SkCanvas::SkCanvas(QPaintDevice* device) {
    if (device && device->width() > 0 && device->height() > 0) {
        m_ownedPainter = std::make_unique<QPainter>();
        if (m_ownedPainter->begin(device)) {
            init(m_ownedPainter.get());
            return;
        }
    }
    // An unusable device gives a canvas that draws nothing, never a crash.
    m_ownedPainter.reset();
}

SkCanvas::SkCanvas(QPainter* painter) {
    if (painter && painter->isActive())
        init(painter);
}

void SkCanvas::init(QPainter* painter) {
    m_base = m_p = painter;
    // A clip the painter came with may be a path's: nothing here knows its edge.
    m_roundedClip = painter->hasClipping();
    m_p->setRenderHint(QPainter::Antialiasing, false);
    m_p->setRenderHint(QPainter::TextAntialiasing, true);
    m_saves.reserve(16);
}

SkCanvas::~SkCanvas() {
    if (!m_p)
        return;
    restoreToCount(1);
    while (!m_layers.empty())
        popLayer();
    if (m_ownedPainter)
        m_ownedPainter->end();
}

// ---- save levels and layers ----

int SkCanvas::save() {
    const int count = getSaveCount();
    if (!m_p)
        return count;
    m_saves.push_back({m_p, false, m_softClip, m_roundedClip});
    m_p->save();
    return count;
}

int SkCanvas::saveLayer(const SkRect* bounds, const SkPaint* paint) {
    const int count = getSaveCount();
    if (!m_p)
        return count;
    m_saves.push_back({m_p, true, m_softClip, m_roundedClip});
    QRectF device = deviceRect();
    if (bounds)
        device &= m_p->worldTransform().mapRect(qrect(*bounds)).adjusted(-1, -1, 1, 1);
    pushLayer(device, nullptr, paint ? paint->getAlphaf() : 1.0, paint ? paint->blendMode() : SkBlendMode::kSrcOver);
    return count;
}

int SkCanvas::saveLayerAlpha(const SkRect* bounds, unsigned alpha) {
    SkPaint paint;
    paint.setAlpha(alpha);
    return saveLayer(bounds, &paint);
}

void SkCanvas::restore() {
    if (m_saves.empty() || !m_p)
        return;
    const int level = getSaveCount();
    while (!m_layers.empty() && m_layers.back()->level == level)
        popLayer();
    const SaveRec rec = m_saves.back();
    m_saves.pop_back();
    m_p = rec.painter;
    m_softClip = rec.softClip;
    m_roundedClip = rec.roundedClip;
    if (!rec.userLayer)
        m_p->restore();
    m_applied.valid = false;
    m_directFor = nullptr;
    m_textMode = false;
}

void SkCanvas::restoreToCount(int count) {
    while (getSaveCount() > std::max(1, count) && !m_saves.empty())
        restore();
}

bool SkCanvas::resetForFrame() {
    if (!m_p || !m_saves.empty() || !m_layers.empty() || m_p != m_base || m_p->hasClipping())
        return false;
    // Each change of the painter's state is handed to its engine: only what differs is set.
    if (!m_p->worldTransform().isIdentity())
        m_p->resetTransform();
    if (m_p->opacity() != 1.0)
        m_p->setOpacity(1.0);
    if (m_p->compositionMode() != QPainter::CompositionMode_SourceOver)
        m_p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPainter::RenderHints hints = QPainter::TextAntialiasing;
    const QPainter::RenderHints kept =
        QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing;
    if ((m_p->renderHints() & kept) != hints) {
        m_p->setRenderHints(kept, false);
        m_p->setRenderHints(hints, true);
    }
    m_applied.valid = false;
    m_textMode = false;
    m_textAliased = false;
    m_roundedClip = false;
    m_directFor = nullptr;
    m_damage = nullptr;
    m_damageHook = nullptr;
    return true;
}

void SkCanvas::pushLayer(const QRectF& deviceBounds, const QPainterPath* deviceMask, qreal opacity, SkBlendMode mode) {
    auto layer = std::make_unique<Layer>();
    const QRect bounds = deviceBounds.toAlignedRect() & deviceRect().toAlignedRect();
    layer->origin = bounds.topLeft();
    layer->image =
        QImage(std::max(1, bounds.width()), std::max(1, bounds.height()), QImage::Format_ARGB32_Premultiplied);
    layer->image.fill(Qt::transparent);
    layer->hasMask = deviceMask != nullptr;
    if (deviceMask)
        layer->mask = *deviceMask;
    layer->opacity = opacity;
    layer->mode = mode;
    layer->level = getSaveCount();
    layer->painter.begin(&layer->image);
    layer->painter.setRenderHints(m_p->renderHints());
    layer->painter.setWorldTransform(m_p->worldTransform() *
                                     QTransform::fromTranslate(-layer->origin.x(), -layer->origin.y()));
    if (bounds.isEmpty()) // everything is clipped out: draw into a layer that is never shown
        layer->painter.setClipRect(QRect(0, 0, 0, 0));
    m_p = &layer->painter;
    m_layers.push_back(std::move(layer));
    m_applied.valid = false;
    m_directFor = nullptr;
    m_textMode = false;
}

void SkCanvas::popLayer() {
    std::unique_ptr<Layer> layer = std::move(m_layers.back());
    m_layers.pop_back();
    layer->painter.end();
    if (layer->hasMask) {
        // Coverage of the shape as alpha, then multiplied into every pixel of the layer (a
        // DestinationIn fill of the path alone would leave the pixels outside it untouched).
        QImage coverage(layer->image.size(), QImage::Format_ARGB32_Premultiplied);
        coverage.fill(Qt::transparent);
        {
            QPainter mask(&coverage);
            mask.setRenderHint(QPainter::Antialiasing, true);
            mask.translate(-layer->origin.x(), -layer->origin.y());
            mask.fillPath(layer->mask, Qt::black);
        }
        QPainter apply(&layer->image);
        apply.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        apply.drawImage(0, 0, coverage);
    }
    // Layers stack: the painter below one is the previous layer's or the base painter.
    QPainter* parent = m_layers.empty() ? m_base : &m_layers.back()->painter;
    parent->save();
    parent->resetTransform();
    parent->setOpacity(parent->opacity() * layer->opacity);
    parent->setCompositionMode(qtMode(layer->mode));
    parent->drawImage(layer->origin, layer->image);
    parent->restore();
    m_p = parent;
    m_applied.valid = false;
    m_directFor = nullptr;
    m_textMode = false;
}

// ---- transform ----

void SkCanvas::translate(SkScalar dx, SkScalar dy) {
    if (m_p && (dx != 0 || dy != 0))
        m_p->translate(dx, dy);
}
void SkCanvas::scale(SkScalar sx, SkScalar sy) {
    if (m_p && (sx != 1 || sy != 1))
        m_p->scale(sx, sy);
}
void SkCanvas::rotate(SkScalar degrees) {
    if (m_p)
        m_p->rotate(degrees);
}
void SkCanvas::rotate(SkScalar degrees, SkScalar px, SkScalar py) {
    translate(px, py);
    rotate(degrees);
    translate(-px, -py);
}
void SkCanvas::skew(SkScalar sx, SkScalar sy) {
    if (m_p)
        m_p->shear(sx, sy);
}
void SkCanvas::concat(const SkMatrix& matrix) {
    if (m_p)
        m_p->setWorldTransform(matrix.qtransform(), true);
}
void SkCanvas::setMatrix(const SkMatrix& matrix) {
    if (!m_p)
        return;
    // A layer's painter is offset by the layer's origin; the matrix is in canvas terms.
    QTransform base;
    if (!m_layers.empty() && m_p == &m_layers.back()->painter)
        base = QTransform::fromTranslate(-m_layers.back()->origin.x(), -m_layers.back()->origin.y());
    m_p->setWorldTransform(matrix.qtransform() * base);
}
void SkCanvas::resetMatrix() { setMatrix(SkMatrix()); }

SkMatrix SkCanvas::getTotalMatrix() const {
    if (!m_p)
        return {};
    QTransform t = m_p->worldTransform();
    for (const auto& layer : m_layers)
        t *= QTransform::fromTranslate(layer->origin.x(), layer->origin.y());
    return SkMatrix(t);
}

// ---- clips ----

QRectF SkCanvas::deviceRect() const {
    if (!m_p || !m_p->device())
        return {};
    return QRectF(0, 0, m_p->device()->width(), m_p->device()->height());
}

void SkCanvas::clipShape(const QPainterPath& local, SkClipOp op, bool doAntiAlias, bool isRect) {
    if (!m_p)
        return;
    const QTransform& world = m_p->worldTransform();
    if (op == SkClipOp::kDifference) {
        QPainterPath all;
        all.addRect(world.inverted().mapRect(deviceRect()));
        m_p->setClipPath(all.subtracted(local), Qt::IntersectClip);
        m_softClip = true;
        return;
    }
    if (isRect && world.type() <= QTransform::TxScale) {
        const QRectF device = world.mapRect(local.boundingRect());
        const bool whole = device.left() == std::round(device.left()) && device.top() == std::round(device.top()) &&
                           device.right() == std::round(device.right()) &&
                           device.bottom() == std::round(device.bottom());
        if (!doAntiAlias || whole ||
            (nearInteger(device.left()) && nearInteger(device.top()) && nearInteger(device.right()) &&
             nearInteger(device.bottom()))) {
            m_p->setClipRect(local.boundingRect(), Qt::IntersectClip);
            m_roundedClip = m_roundedClip || !whole;
            return;
        }
    }
    if (!doAntiAlias) {
        m_p->setClipPath(local, Qt::IntersectClip);
        m_softClip = true;
        return;
    }
    const QPainterPath device = world.map(local);
    QRectF bounds = device.boundingRect().adjusted(-1, -1, 1, 1);
    if (m_p->hasClipping())
        bounds &= world.mapRect(m_p->clipBoundingRect()).adjusted(-1, -1, 1, 1);
    pushLayer(bounds, &device, 1.0, SkBlendMode::kSrcOver);
    // Hard clip as well, so the layer's pixels outside the shape are never touched twice.
    m_p->setClipRect(local.boundingRect().adjusted(-1, -1, 1, 1), Qt::IntersectClip);
}

void SkCanvas::clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias) {
    QPainterPath path;
    path.addRect(qrect(rect.makeSorted()));
    clipShape(path, op, doAntiAlias, true);
}

void SkCanvas::clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias) {
    if (rrect.isRect()) {
        clipRect(rrect.rect(), op, doAntiAlias);
        return;
    }
    clipShape(SkPath::RRect(rrect).qpath(), op, doAntiAlias, false);
}

void SkCanvas::clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias) {
    clipShape(path.qpath(), op, doAntiAlias, false);
}

SkRect SkCanvas::getLocalClipBounds() const {
    if (!m_p)
        return {};
    QRectF r = m_p->hasClipping() ? m_p->clipBoundingRect() : m_p->worldTransform().inverted().mapRect(deviceRect());
    r = r.adjusted(-1, -1, 1, 1);
    return SkRect::MakeXYWH(SkScalar(r.x()), SkScalar(r.y()), SkScalar(r.width()), SkScalar(r.height()));
}

SkIRect SkCanvas::getDeviceClipBounds() const {
    if (!m_p)
        return {};
    QRectF r = deviceRect();
    if (m_p->hasClipping())
        r &= m_p->worldTransform().mapRect(m_p->clipBoundingRect());
    QPoint offset;
    for (const auto& layer : m_layers)
        offset += layer->origin;
    const QRect ir = r.toAlignedRect().translated(offset);
    return SkIRect::MakeXYWH(ir.x(), ir.y(), ir.width(), ir.height());
}

bool SkCanvas::quickReject(const SkRect& rect) const {
    if (!m_p)
        return true;
    const QRectF device = m_p->worldTransform().mapRect(qrect(rect));
    QRectF clip = deviceRect();
    if (m_p->hasClipping())
        clip &= m_p->worldTransform().mapRect(m_p->clipBoundingRect());
    return !device.intersects(clip.adjusted(-1, -1, 1, 1));
}

bool SkCanvas::clipExcludes(const SkRect& rect) const {
    if (!m_p || !m_p->hasClipping())
        return false;
    const QTransform& world = m_p->worldTransform();
    return !world.mapRect(qrect(rect)).intersects(world.mapRect(m_p->clipBoundingRect()).adjusted(-1, -1, 1, 1));
}

// ---- paint state ----

void SkCanvas::applyHints(bool aa, SkBlendMode blend) {
    if (m_applied.aa != aa || !m_applied.valid)
        m_p->setRenderHint(QPainter::Antialiasing, aa);
    if (m_applied.blend != blend || !m_applied.valid)
        m_p->setCompositionMode(qtMode(blend));
}

bool SkCanvas::apply(const SkPaint& paint, Shape shape) {
    const uint8_t style = shape == Shape::Stroke ? uint8_t(SkPaint::kStroke_Style)
                          : shape == Shape::Fill ? uint8_t(SkPaint::kFill_Style)
                                                 : uint8_t(paint.getStyle());
    Applied& a = m_applied;
    if (a.valid && !m_textMode && a.color == paint.getColor() && a.style == style && a.aa == paint.isAntiAlias() &&
        a.blend == paint.blendMode() && a.shader == paint.getShader() &&
        (style == SkPaint::kFill_Style ||
         (a.width == paint.getStrokeWidth() && a.cap == paint.getStrokeCap() && a.join == paint.getStrokeJoin() &&
          a.miter == paint.getStrokeMiter() && a.effect == paint.getPathEffect())))
        return true;

    applyHints(paint.isAntiAlias(), paint.blendMode());
    const QBrush brush = paint.getShader() ? paint.getShader()->brush() : QBrush(qcolor(paint.getColor()));
    if (style == SkPaint::kFill_Style) {
        m_p->setPen(Qt::NoPen);
        m_p->setBrush(brush);
    } else {
        const SkScalar width = paint.getStrokeWidth();
        m_pen = QPen(brush, width, Qt::SolidLine,
                     paint.getStrokeCap() == SkPaint::kRound_Cap    ? Qt::RoundCap
                     : paint.getStrokeCap() == SkPaint::kSquare_Cap ? Qt::SquareCap
                                                                    : Qt::FlatCap,
                     paint.getStrokeJoin() == SkPaint::kRound_Join   ? Qt::RoundJoin
                     : paint.getStrokeJoin() == SkPaint::kBevel_Join ? Qt::BevelJoin
                                                                     : Qt::MiterJoin);
        m_pen.setMiterLimit(paint.getStrokeMiter());
        if (width == 0)
            m_pen.setCosmetic(true);
        if (const SkPathEffect* effect = paint.getPathEffect(); effect && !effect->dashIntervals().empty()) {
            // Qt measures dashes in stroke widths; the drawing code gives them in pixels.
            const qreal unit = width > 0 ? qreal(width) : 1.0;
            QList<qreal> pattern;
            pattern.reserve(qsizetype(effect->dashIntervals().size()));
            for (const SkScalar v : effect->dashIntervals())
                pattern.append(std::max(qreal(v) / unit, 1e-3));
            m_pen.setDashPattern(pattern);
            m_pen.setDashOffset(qreal(effect->dashPhase()) / unit);
        }
        m_p->setPen(m_pen);
        m_p->setBrush(style == SkPaint::kStrokeAndFill_Style ? brush : QBrush(Qt::NoBrush));
    }
    a.color = paint.getColor();
    a.style = style;
    a.aa = paint.isAntiAlias();
    a.blend = paint.blendMode();
    a.shader = paint.getShader();
    a.shaderRef = paint.refShader();
    a.width = paint.getStrokeWidth();
    a.cap = paint.getStrokeCap();
    a.join = paint.getStrokeJoin();
    a.miter = paint.getStrokeMiter();
    a.effect = paint.getPathEffect();
    a.effectRef = paint.refPathEffect();
    a.valid = true;
    m_textMode = false;
    return true;
}

void SkCanvas::applyText(const SkPaint& paint, bool aliased) {
    Applied& a = m_applied;
    if (!(a.valid && m_textMode && a.color == paint.getColor() && a.blend == paint.blendMode())) {
        applyHints(a.valid ? a.aa : false, paint.blendMode());
        m_p->setPen(qcolor(paint.getColor()));
        a.color = paint.getColor();
        a.blend = paint.blendMode();
        a.style = 0xFF; // shapes must set their pen again
        a.valid = true;
        m_textMode = true;
    }
    if (aliased != m_textAliased) {
        m_p->setRenderHint(QPainter::TextAntialiasing, !aliased);
        m_textAliased = aliased;
    }
}

// ---- direct writers ----

bool SkCanvas::rasterTarget(RasterTarget& out) const {
    // A damage sink must see every change, and a direct writer bypasses it.
    if (!m_p || m_damage)
        return false;
    QPaintDevice* device = m_p->device();
    if (!device || device->devType() != QInternal::Image || m_p->opacity() != 1.0 ||
        m_p->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto* image = static_cast<QImage*>(device);
    if ((image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32) ||
        image->devicePixelRatio() != 1.0 || !image->isDetached())
        return false;
    QRect clip = image->rect();
    if (m_p->hasClipping()) {
        // Only a rectangle, kept on whole device pixels as the engine rounds it.
        const QTransform t = m_p->combinedTransform();
        if (t.type() > QTransform::TxScale || m_p->clipRegion().rectCount() > 1)
            return false;
        const QRectF d = t.mapRect(m_p->clipBoundingRect());
        clip &= QRect(QPoint(qRound(d.left()), qRound(d.top())), QPoint(qRound(d.right()) - 1, qRound(d.bottom()) - 1));
    }
    out.image = image;
    out.clip = clip;
    out.toPixels = SkMatrix(m_p->combinedTransform());
    return true;
}

bool SkCanvas::rasterTargetNoting(const QRectF& local, RasterTarget& out, bool& culled) {
    culled = false;
    if (!m_p)
        return false;
    if (!m_damage)
        return rasterTarget(out);
    if (!m_layers.empty())
        return false;
    std::vector<QRect>* const sink = m_damage;
    m_damage = nullptr;
    const bool writable = rasterTarget(out);
    m_damage = sink;
    if (!writable)
        return false;
    if (!noteDamage(local, SkPaint(), false)) {
        culled = true;
        return false;
    }
    return true;
}

// ---- damage ----

// A draw's extent on the base device: its local rectangle through the transform, widened by half
// a stroke (a miter may reach further) and by two pixels for smoothing and rounding.
bool SkCanvas::noteDamage(const QRectF& local, const SkPaint& paint, bool stroked) {
    const QTransform& t = m_p->worldTransform();
    const qreal scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    qreal pad = kDamagePad;
    if (stroked) {
        const qreal width = std::max<qreal>(paint.getStrokeWidth(), 1) * (paint.getStrokeWidth() > 0 ? scale : 1);
        pad += width * std::max<qreal>(paint.getStrokeMiter(), 1) / 2;
    }
    return noteDeviceDamage(t.mapRect(local).adjusted(-pad, -pad, pad, pad));
}

void SkCanvas::noteClipDamage() {
    QRectF r = deviceRect();
    if (m_p->hasClipping())
        r &= m_p->worldTransform().mapRect(m_p->clipBoundingRect());
    noteDeviceDamage(r);
}

bool SkCanvas::noteDeviceDamage(const QRectF& device) {
    QRectF base = device;
    for (const auto& layer : m_layers)
        base.translate(layer->origin);
    const SkISize size = getBaseLayerSize();
    const QRect r = base.toAlignedRect() & QRect(0, 0, size.width(), size.height());
    if (r.isEmpty())
        return !m_damageCull;
    m_damage->push_back(r);
    if (m_damageHook)
        m_damageHook->beforeDraw(r);
    return !m_damageCull || m_damageCull->touches(r);
}

// ---- drawing ----

void SkCanvas::clear(SkColor color) { drawColor(color, SkBlendMode::kSrc); }

void SkCanvas::drawColor(SkColor color, SkBlendMode mode) {
    if (!m_p)
        return;
    if (m_damage)
        noteClipDamage();
    m_p->save();
    m_p->resetTransform();
    m_p->setCompositionMode(qtMode(mode));
    m_p->fillRect(deviceRect(), qcolor(color));
    m_p->restore();
}

void SkCanvas::drawPaint(const SkPaint& paint) {
    if (!m_p || !apply(paint, Shape::Fill))
        return;
    if (m_damage)
        noteClipDamage();
    m_p->drawRect(m_p->worldTransform().inverted().mapRect(deviceRect()));
}

void SkCanvas::drawPoint(SkScalar x, SkScalar y, const SkPaint& paint) {
    const SkPoint p{x, y};
    drawPoints(kPoints_PointMode, 1, &p, paint);
}

void SkCanvas::drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint) {
    if (!m_p || !pts || count == 0 || !apply(paint, Shape::Stroke))
        return;
    if (m_damage) {
        SkScalar l = pts[0].fX, t = pts[0].fY, r = l, b = t;
        for (size_t i = 1; i < count; ++i) {
            l = std::min(l, pts[i].fX);
            r = std::max(r, pts[i].fX);
            t = std::min(t, pts[i].fY);
            b = std::max(b, pts[i].fY);
        }
        noteDamage(QRectF(QPointF(l, t), QPointF(r, b)), paint, true);
    }
    switch (mode) {
    case kPoints_PointMode:
        for (size_t i = 0; i < count; ++i)
            m_p->drawPoint(QPointF(pts[i].fX, pts[i].fY));
        break;
    case kLines_PointMode:
        for (size_t i = 0; i + 1 < count; i += 2)
            m_p->drawLine(QLineF(pts[i].fX, pts[i].fY, pts[i + 1].fX, pts[i + 1].fY));
        break;
    case kPolygon_PointMode:
        for (size_t i = 0; i + 1 < count; ++i)
            m_p->drawLine(QLineF(pts[i].fX, pts[i].fY, pts[i + 1].fX, pts[i + 1].fY));
        break;
    }
}

void SkCanvas::drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint) {
    if (!m_p || !apply(paint, Shape::Stroke))
        return;
    if (m_damage && !noteDamage(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized(), paint, true))
        return;
    if (y0 == y1 && x0 != x1 && paint.isAntiAlias() && !paint.getPathEffect() && drawHairlineRow(x0, x1, y0))
        return;
    if (y0 == y1 && x0 != x1 && paint.isAntiAlias() && paint.getPathEffect() &&
        quorvane::layKeptDashRow(*m_p, m_pen, QLineF(x0, y0, x1, y1), !m_softClip))
        return;
    m_p->drawLine(QLineF(x0, y0, x1, y1));
}

void SkCanvas::drawDashRowKept(SkScalar x0, SkScalar x1, SkScalar y, const SkPaint& paint) {
    if (paint.isAntiAlias() || !paint.getPathEffect() || x0 == x1) {
        drawLine(x0, y, x1, y, paint);
        return;
    }
    if (!m_p || !apply(paint, Shape::Stroke))
        return;
    if (m_damage && !noteDamage(QRectF(QPointF(x0, y), QPointF(x1, y)).normalized(), paint, true))
        return;
    if (quorvane::layKeptAliasedDashRow(*m_p, m_pen, QLineF(x0, y, x1, y), !m_softClip))
        return;
    m_p->drawLine(QLineF(x0, y, x1, y));
}

// Qt strokes a pen of one device pixel or less with its cosmetic stroker, point by point: about
// 60 us for an anti-aliased line across a chart. A level line is that case. Filled as a band a
// hair over one pixel tall, the same rows get the same coverage (nothing visible spills into
// the rows beside them) in under a microsecond.
bool SkCanvas::drawHairlineRow(SkScalar x0, SkScalar x1, SkScalar y) {
    const QTransform& t = m_p->worldTransform();
    if (t.type() > QTransform::TxScale || t.m22() == 0)
        return false;
    const qreal scaleY = std::abs(t.m22());
    const qreal deviceWidth = m_pen.isCosmetic() ? std::max(m_pen.widthF(), 1.0) : m_pen.widthF() * scaleY;
    if (deviceWidth > 1.0)
        return false;
    QPen band = m_pen;
    band.setCosmetic(false);
    band.setWidthF(1.001 / scaleY);
    // Qt covers a row with a thinner stroke that much more lightly.
    if (!m_pen.isCosmetic() && deviceWidth < 1.0) {
        QColor thinner = m_pen.color();
        thinner.setAlphaF(thinner.alphaF() * float(deviceWidth));
        band.setColor(thinner);
    }
    m_p->setPen(band);
    m_p->drawLine(QLineF(x0, y, x1, y));
    m_p->setPen(m_pen);
    return true;
}

void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint) {
    if (!m_p)
        return;
    const SkRect r = rect.makeSorted();
    if (m_damage && !noteDamage(qrect(r), paint, paint.getStyle() != SkPaint::kFill_Style))
        return;
    tellFillWatch(qrect(r), paint);
    if (paint.getStyle() == SkPaint::kFill_Style && !paint.getShader()) {
        // A solid fill needs no brush: hints and composition only.
        applyHints(paint.isAntiAlias(), paint.blendMode());
        m_applied.aa = paint.isAntiAlias();
        m_applied.blend = paint.blendMode();
        if (!m_applied.valid) {
            m_applied.style = 0xFF;
            m_applied.valid = true;
        }
        const bool direct = !paint.isAntiAlias() && SkColorGetA(paint.getColor()) == 255 &&
                            (paint.blendMode() == SkBlendMode::kSrcOver || paint.blendMode() == SkBlendMode::kSrc);
        if (direct && fillOpaqueDirect(qrect(r), paint.getColor()))
            return;
        const uint8_t alpha = uint8_t(SkColorGetA(paint.getColor()));
        if (!direct && !paint.isAntiAlias() && paint.blendMode() == SkBlendMode::kSrcOver && alpha > 0 && alpha < 255 &&
            blendSolidDirect(qrect(r), paint.getColor()))
            return;
        const QColor color = qcolor(paint.getColor());
        if (direct || !fillInBands(qrect(r), color))
            m_p->fillRect(qrect(r), color);
        return;
    }
    if (!apply(paint, Shape::AsPaint))
        return;
    m_p->drawRect(qrect(r));
}

QImage* SkCanvas::directImage() {
    if (m_directFor == m_p)
        return m_directImage;
    m_directFor = m_p;
    m_directImage = nullptr;
    QPaintDevice* device = m_p->device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if ((format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32 ||
         format == QImage::Format_ARGB32) &&
        image->devicePixelRatio() == 1.0)
        m_directImage = image;
    return m_directImage;
}

bool SkCanvas::directFillRect(const QRectF& rect, QImage*& image, QRect& pixels) {
    image = directImage();
    // A shared image would be copied by the first write, away from the pixels the painter holds.
    if (!image || m_p->hasClipping() || m_p->opacity() != 1.0 || !image->isDetached())
        return false;
    // The painter's own map from local to device pixels, kept by it (combinedTransform would
    // multiply it out on every call).
    const QTransform& t = m_p->deviceTransform();
    QRectF mapped;
    switch (t.type()) {
    case QTransform::TxNone:
        mapped = rect;
        break;
    case QTransform::TxTranslate:
        mapped = rect.translated(t.dx(), t.dy());
        break;
    case QTransform::TxScale:
        mapped = t.mapRect(rect);
        break;
    default:
        return false;
    }
    int x1 = qRound(mapped.x()), y1 = qRound(mapped.y()), x2 = qRound(mapped.right()), y2 = qRound(mapped.bottom());
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image->width());
    y2 = std::min(y2, image->height());
    pixels = x2 > x1 && y2 > y1 ? QRect(x1, y1, x2 - x1, y2 - y1) : QRect();
    return true;
}

// An opaque rectangle on an image without a clip is written straight into its pixels: the same
// rows and columns Qt's raster engine fills (its rounding of the mapped edges, clamped to the
// image), without the painter's dispatch, which costs several times the pixels of a bar's wick.
bool SkCanvas::fillOpaqueDirect(const QRectF& rect, SkColor color) {
    QImage* image = nullptr;
    QRect px;
    if (!directFillRect(rect, image, px))
        return false;
    if (px.isEmpty())
        return true;
    const uint32_t value = 0xFF000000u | (color & 0x00FFFFFFu);
    const qsizetype stride = image->bytesPerLine() / 4;
    uint32_t* p = reinterpret_cast<uint32_t*>(image->bits()) + px.top() * stride + px.left();
    const int w = px.width(), y1 = px.top(), y2 = px.top() + px.height();
    // Most of these are a bar's wick or tick, a pixel or two wide: a store a row, no call.
    if (w == 1) {
        for (int y = y1; y < y2; ++y, p += stride)
            *p = value;
    } else if (w <= 8) {
        for (int y = y1; y < y2; ++y, p += stride)
            for (int x = 0; x < w; ++x)
                p[x] = value;
    } else {
        // A wide fill (a session's shading over the plot, a ground): the first row is stored
        // pixel by pixel and copied to the rest, which the library copies many bytes at a time.
        std::fill_n(p, w, value);
        const uint32_t* first = p;
        p += stride;
        for (int y = y1 + 1; y < y2; ++y, p += stride)
            std::memcpy(p, first, size_t(w) * sizeof(uint32_t));
    }
    return true;
}

namespace {

// The pixel Qt's raster engine blends for a translucent solid fill: its solid fills premultiply
// a colour as its pens do.
uint32_t qtSolidFillPixel(SkColor c) { return quorvane::canvas_detail::qtPen(uint32_t(c)); }

// Qt's byte multiply of the four channels of a pixel by an alpha, with its rounding.
inline uint32_t qtByteMul(uint32_t x, uint32_t a) {
    uint64_t t = ((uint64_t(x) | (uint64_t(x) << 24)) & 0x00ff00ff00ff00ffull) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    return uint32_t(t) | uint32_t(t >> 24);
}

// One row of source-over of a premultiplied `src` whose alpha's complement is `inverse`. No
// channel can carry into the next: each is at most its share of the source's alpha plus the
// rest, so adding bytes adds the pixels.
inline void blendSolidRow(uint32_t* p, int w, uint32_t src, uint32_t inverse) {
    int x = 0;
#ifdef __SSE2__
    if (w >= 4) {
        const __m128i source = _mm_set1_epi32(int(src));
        const __m128i alpha = _mm_set1_epi16(short(inverse));
        const __m128i low = _mm_set1_epi32(0x00ff00ff);
        const __m128i half = _mm_set1_epi16(0x80);
        for (; x + 4 <= w; x += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), alpha);
            __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, low), alpha);
            ag = _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half);
            rb = _mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half);
            const __m128i scaled = _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_andnot_si128(low, ag));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), _mm_add_epi8(scaled, source));
        }
    }
#endif
    for (; x < w; ++x)
        p[x] = src + qtByteMul(p[x], inverse);
}

} // namespace

// A translucent rectangle of a few columns (a grid line) or a small one (a profile row) blended
// straight into a premultiplied image, pixel for pixel as Qt's source-over solid fill blends
// it: Qt fills such a rectangle a span per row, after setting up its span machinery for the
// call, and that costs far more than the pixels.
bool SkCanvas::blendSolidDirect(const QRectF& rect, SkColor color) {
    QImage* image = nullptr;
    QRect px;
    if (!directFillRect(rect, image, px) || image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (px.isEmpty())
        return true;
    if (px.width() > kDirectBlendColumns && qsizetype(px.width()) * px.height() > kDirectBlendArea)
        return false;
    const uint32_t src = qtSolidFillPixel(color);
    const uint32_t inverse = 255u - (src >> 24);
    const qsizetype stride = image->bytesPerLine() / 4;
    uint32_t* p = reinterpret_cast<uint32_t*>(image->bits()) + px.top() * stride + px.left();
    const int w = px.width(), rows = px.height();
    for (int y = 0; y < rows; ++y, p += stride)
        blendSolidRow(p, w, src, inverse);
    return true;
}

// A tall fill that Qt would blend on its worker pool (a hand-over that costs far more than the
// pixels on a busy machine) is filled on this thread in bands of whole device rows, as every
// painter of the desk fills one (`graph::fillTall`). A painter that is not Qt's raster engine,
// or that already paints on a pool thread, fills it at once.
bool SkCanvas::fillInBands(const QRectF& rect, const QColor& color) {
    if (!quorvane::paintsOnRaster(m_p) || onPoolThread())
        return false;
    quorvane::graph::fillTall(*m_p, rect, color);
    return true;
}

void SkCanvas::drawRRect(const SkRRect& rrect, const SkPaint& paint) {
    if (rrect.isRect()) {
        drawRect(rrect.rect(), paint);
        return;
    }
    if (!m_p || !apply(paint, Shape::AsPaint))
        return;
    if (m_damage && !noteDamage(qrect(rrect.rect().makeSorted()), paint, paint.getStyle() != SkPaint::kFill_Style))
        return;
    tellFillWatch(qrect(rrect.rect().makeSorted()), paint);
    if (rrect.isSimple()) {
        const SkVector v = rrect.radii(SkRRect::kUpperLeft_Corner);
        m_p->drawRoundedRect(qrect(rrect.rect()), v.fX, v.fY);
    } else {
        m_p->drawPath(SkPath::RRect(rrect).qpath());
    }
}

void SkCanvas::drawDRRect(const SkRRect& outer, const SkRRect& inner, const SkPaint& paint) {
    if (!m_p || !apply(paint, Shape::AsPaint))
        return;
    if (m_damage && !noteDamage(qrect(outer.rect().makeSorted()), paint, paint.getStyle() != SkPaint::kFill_Style))
        return;
    SkPath path = SkPath::RRect(outer);
    path.addRRect(inner);
    path.setFillType(SkPathFillType::kEvenOdd);
    m_p->drawPath(path.qpath());
}

void SkCanvas::drawRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, const SkPaint& paint) {
    drawRRect(SkRRect::MakeRectXY(rect, rx, ry), paint);
}

void SkCanvas::drawOval(const SkRect& oval, const SkPaint& paint) {
    if (!m_p || !apply(paint, Shape::AsPaint))
        return;
    if (m_damage && !noteDamage(qrect(oval.makeSorted()), paint, paint.getStyle() != SkPaint::kFill_Style))
        return;
    m_p->drawEllipse(qrect(oval.makeSorted()));
}

void SkCanvas::drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint) {
    if (!m_p || radius <= 0 || !apply(paint, Shape::AsPaint))
        return;
    if (m_damage && !noteDamage(QRectF(cx - radius, cy - radius, 2 * radius, 2 * radius), paint,
                                paint.getStyle() != SkPaint::kFill_Style))
        return;
    m_p->drawEllipse(QPointF(cx, cy), radius, radius);
}

void SkCanvas::drawArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool useCenter,
                       const SkPaint& paint) {
    if (!m_p || !apply(paint, Shape::AsPaint))
        return;
    if (m_damage && !noteDamage(qrect(oval.makeSorted()), paint, paint.getStyle() != SkPaint::kFill_Style))
        return;
    // Qt: sixteenths of a degree, counter-clockwise; here degrees clockwise.
    const int start = int(std::lround(-startAngle * 16.0f));
    const int span = int(std::lround(-sweepAngle * 16.0f));
    if (useCenter)
        m_p->drawPie(qrect(oval), start, span);
    else
        m_p->drawArc(qrect(oval), start, span);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint) {
    if (!m_p || path.isEmpty() || !apply(paint, Shape::AsPaint))
        return;
    if (m_damage && !noteDamage(path.qpath().controlPointRect(), paint, paint.getStyle() != SkPaint::kFill_Style))
        return;
    m_p->drawPath(path.qpath());
}

void SkCanvas::drawImage(const SkImage* image, SkScalar left, SkScalar top, const SkSamplingOptions& sampling,
                         const SkPaint* paint) {
    if (!image)
        return;
    drawImageRect(image, SkRect::MakeWH(SkScalar(image->width()), SkScalar(image->height())),
                  SkRect::MakeXYWH(left, top, SkScalar(image->width()), SkScalar(image->height())), sampling, paint,
                  kFast_SrcRectConstraint);
}

void SkCanvas::drawImageRect(const SkImage* image, const SkRect& dst, const SkSamplingOptions& sampling,
                             const SkPaint* paint) {
    if (!image)
        return;
    drawImageRect(image, SkRect::MakeWH(SkScalar(image->width()), SkScalar(image->height())), dst, sampling, paint,
                  kFast_SrcRectConstraint);
}

void SkCanvas::drawImageRect(const SkImage* image, const SkRect& src, const SkRect& dst,
                             const SkSamplingOptions& sampling, const SkPaint* paint, SrcRectConstraint) {
    if (!m_p || !image)
        return;
    if (m_damage && !noteDamage(qrect(dst.makeSorted()), SkPaint(), false))
        return;
    tellImageWatch(*image, src, dst);
    const bool smooth = sampling.filter == SkFilterMode::kLinear;
    const qreal opacity = paint ? paint->getAlphaf() : 1.0;
    // The painter keeps the mode the last fill was drawn in (a fill that replaces or clears
    // leaves it behind): an image without a paint, or with a plain one, still blends over.
    const QPainter::CompositionMode mode = qtMode(paint ? paint->blendMode() : SkBlendMode::kSrcOver);
    const bool changed = smooth || opacity < 1.0 || m_p->compositionMode() != mode;
    if (changed) {
        m_p->save();
        m_p->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        m_p->setOpacity(m_p->opacity() * opacity);
        m_p->setCompositionMode(mode);
    }
    if (src.fLeft == 0 && src.fTop == 0 && src.width() == dst.width() && src.height() == dst.height() &&
        src.width() == SkScalar(image->width()) && src.height() == SkScalar(image->height()))
        m_p->drawImage(QPointF(dst.fLeft, dst.fTop), image->qimage());
    else
        m_p->drawImage(qrect(dst), image->qimage(), qrect(src));
    if (changed)
        m_p->restore();
}

namespace {
std::atomic<SkDrawnTextWatch> g_drawnTextWatch{nullptr};
std::atomic<SkDrawnFillWatch> g_drawnFillWatch{nullptr};
std::atomic<SkDrawnImageWatch> g_drawnImageWatch{nullptr};
} // namespace

void SkSetDrawnTextWatch(SkDrawnTextWatch watch) { g_drawnTextWatch.store(watch, std::memory_order_release); }
void SkSetDrawnFillWatch(SkDrawnFillWatch watch) { g_drawnFillWatch.store(watch, std::memory_order_release); }
void SkSetDrawnImageWatch(SkDrawnImageWatch watch) { g_drawnImageWatch.store(watch, std::memory_order_release); }
bool SkDrawnTextWatched() { return g_drawnTextWatch.load(std::memory_order_acquire) != nullptr; }

QTransform SkCanvas::watchedDeviceMap(QRectF& room) const {
    // The painter's own device transform holds what the canvas's matrix does not see (a widget
    // painted through QWidget::render sits at an offset of the painter it was handed).
    QPoint layerOffset;
    for (const auto& layer : m_layers)
        layerOffset += layer->origin;
    const QTransform toDevice = m_p->deviceTransform() * QTransform::fromTranslate(layerOffset.x(), layerOffset.y());
    room = QRectF(0, 0, m_p->device()->width(), m_p->device()->height()).translated(layerOffset);
    if (m_p->hasClipping())
        room &= toDevice.mapRect(m_p->clipBoundingRect());
    if (m_base && m_base->device())
        room &= QRectF(0, 0, m_base->device()->width(), m_base->device()->height());
    return toDevice;
}

void SkCanvas::tellFillWatch(const QRectF& local, const SkPaint& paint) const {
    const SkDrawnFillWatch watch = g_drawnFillWatch.load(std::memory_order_acquire);
    if (!watch || !m_p->device() || paint.getStyle() != SkPaint::kFill_Style || paint.getShader())
        return;
    QRectF room;
    const QTransform toDevice = watchedDeviceMap(room);
    const QPainter* base = m_base ? m_base : m_p;
    watch({this, base, base->device(), toDevice.mapRect(local) & room, paint.getAlphaf() * float(m_p->opacity())});
}

void SkCanvas::tellImageWatch(const SkImage& image, const SkRect& src, const SkRect& dst) const {
    const SkDrawnImageWatch watch = g_drawnImageWatch.load(std::memory_order_acquire);
    if (!watch || !m_p->device() || src.isEmpty())
        return;
    QRectF room;
    const QTransform toDevice = watchedDeviceMap(room);
    const QRectF target = toDevice.mapRect(qrect(dst.makeSorted()));
    const QPainter* base = m_base ? m_base : m_p;
    watch({this, base, base->device(), image.qimage().constBits(), qrect(src), target, target & room});
}

void SkCanvas::tellWatch(SkDrawnTextWatch watch, const SkTextBlob& blob, SkScalar x, SkScalar y) const {
    if (blob.text().empty() || !m_p->device())
        return;
    QRectF room;
    const QTransform toDevice = watchedDeviceMap(room);
    const SkRect& b = blob.bounds();
    const QTransform local(blob.scaleX(), 0, blob.skewX(), 1, x, y);
    const QRectF box = toDevice.mapRect(local.mapRect(QRectF(b.fLeft, b.fTop, blob.advance(), b.height())));
    const QPainter* base = m_base ? m_base : m_p;
    const QList<quint32> glyphs = blob.glyphRun().glyphIndexes();
    const int missing = int(std::count(glyphs.cbegin(), glyphs.cend(), quint32(0)));
    watch({this, base, base->device(), blob.text(), box, room, missing});
}

void SkCanvas::drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint) {
    if (!m_p || !blob)
        return;
    if (const SkDrawnTextWatch watch = g_drawnTextWatch.load(std::memory_order_acquire))
        tellWatch(watch, *blob, x, y);
    const bool clipped = m_p->hasClipping();
    if (m_damage || clipped) {
        const SkRect& b = blob->bounds();
        const QTransform local(blob->scaleX(), 0, blob->skewX(), 1, x, y);
        const QRectF extent = local.mapRect(QRectF(b.fLeft, b.fTop, b.width() + blob->emboldenOffset(), b.height()));
        if (m_damage && !noteDamage(extent, SkPaint(), false))
            return;
        // Text the clip leaves out draws nothing, yet Qt would lay out every glyph of it: a frame
        // redrawn within a few tiles skips it.
        const QRectF padded = extent.adjusted(-kDamagePad, -kDamagePad, kDamagePad, kDamagePad);
        if (clipped && clipExcludes(SkRect::MakeLTRB(SkScalar(padded.left()), SkScalar(padded.top()),
                                                     SkScalar(padded.right()), SkScalar(padded.bottom()))))
            return;
    }
    if (m_textByCoverage && drawTextByCoverage(*blob, x, y, paint))
        return;
    applyText(paint, blob->aliased());
    const QGlyphRun& run = blob->glyphRun();
    if (blob->scaleX() != 1 || blob->skewX() != 0) {
        m_p->save();
        m_p->translate(x, y);
        m_p->setWorldTransform(QTransform(blob->scaleX(), 0, blob->skewX(), 1, 0, 0), true);
        m_p->drawGlyphRun(QPointF(0, 0), run);
        if (blob->emboldenOffset() > 0)
            m_p->drawGlyphRun(QPointF(blob->emboldenOffset(), 0), run);
        m_p->restore();
        return;
    }
    m_p->drawGlyphRun(QPointF(x, y), run);
    if (blob->emboldenOffset() > 0)
        m_p->drawGlyphRun(QPointF(x + blob->emboldenOffset(), y), run);
}

bool SkCanvas::drawTextByCoverage(const SkTextBlob& blob, SkScalar x, SkScalar y, const SkPaint& paint) {
    if (blob.aliased() || blob.scaleX() != 1 || blob.skewX() != 0 || blob.emboldenOffset() > 0 || !m_layers.empty() ||
        m_softClip || m_roundedClip || paint.getShader() || paint.blendMode() != SkBlendMode::kSrcOver ||
        quorvane::canvas_detail::textCoverageSuspended())
        return false;
    QPaintDevice* device = m_p->device();
    if (!device || device->devType() != QInternal::Image || m_p->opacity() != 1.0 ||
        !m_p->testRenderHint(QPainter::TextAntialiasing))
        return false;
    auto* image = static_cast<QImage*>(device);
    if ((image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32) ||
        !image->isDetached())
        return false;
    // A whole-number scale at most (a device pixel ratio), so whole pixels stay whole.
    const QTransform& t = m_p->deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() < 1 || t.m22() < 1 || t.m11() != std::round(t.m11()) ||
        t.m22() != std::round(t.m22()))
        return false;
    QRect clip = image->rect();
    if (!m_p->hasClipping())
        return quorvane::canvas_detail::layTextByCoverage(*image, &clip, 1, blob, t, QPointF(x, y), *m_p,
                                                          qtSolidFillPixel(paint.getColor()));
    // Every clip in force takes or leaves whole pixels (no soft or rounded edge): its region is the
    // engine's, a rectangle or a kept frame's tiles. It maps exactly only on a whole-pixel offset.
    if (t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
        return false;
    const QRegion region = m_p->clipRegion();
    const int sx = int(t.m11()), sy = int(t.m22()), dx = int(t.dx()), dy = int(t.dy());
    const auto toDevice = [&](const QRect& r) {
        return QRect(r.x() * sx + dx, r.y() * sy + dy, r.width() * sx, r.height() * sy);
    };
    if (region.rectCount() <= 1) {
        clip &= region.isEmpty() ? QRect() : toDevice(*region.begin());
        return clip.isEmpty() || quorvane::canvas_detail::layTextByCoverage(*image, &clip, 1, blob, t, QPointF(x, y),
                                                                            *m_p, qtSolidFillPixel(paint.getColor()));
    }
    m_textClips.resize(size_t(region.rectCount()));
    QRect* out = m_textClips.data();
    for (const QRect& r : region)
        *out++ = toDevice(r);
    return quorvane::canvas_detail::layTextByCoverage(*image, m_textClips.data(), int(m_textClips.size()), blob, t,
                                                      QPointF(x, y), *m_p, qtSolidFillPixel(paint.getColor()));
}

void SkCanvas::drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                              const SkFont& font, const SkPaint& paint) {
    if (!m_p || !text || byteLength == 0)
        return;
    if (const sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromText(text, byteLength, font, encoding))
        drawTextBlob(blob.get(), x, y, paint);
}

void SkCanvas::drawString(const char* text, SkScalar x, SkScalar y, const SkFont& font, const SkPaint& paint) {
    if (text)
        drawSimpleText(text, std::strlen(text), SkTextEncoding::kUTF8, x, y, font, paint);
}

void SkCanvas::drawPicture(const SkPicture* picture) {
    if (!m_p || !picture)
        return;
    if (m_damage)
        noteDamage(qrect(picture->cullRect()), SkPaint(), false);
    m_p->save();
    m_p->drawPicture(QPointF(0, 0), picture->qpicture());
    m_p->restore();
}

SkISize SkCanvas::getBaseLayerSize() const {
    if (!m_base || !m_base->device())
        return {};
    return {m_base->device()->width(), m_base->device()->height()};
}

SkImageInfo SkCanvas::imageInfo() const { return SkImageInfo::MakeN32Premul(getBaseLayerSize()); }
