// The drawing surface every Skia-style view paints through, implemented on a QPainter: over
// a QImage for CPU raster, over a GL paint device for the GPU path, or over a QPicture when
// recording. Painter state is set only when a draw's paint differs from the one applied
// last; an anti-aliased clip of a curved shape draws into a private layer that is masked
// with the shape's smooth edge when the clip's save level ends.
#pragma once

#include <QPen>
#include <QRect>
#include <QRectF>

#include <memory>
#include <string_view>
#include <vector>

#include "render/canvas/SkFont.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkRRect.h"

class QColor;
class QPainter;
class QRect;
class QRectF;
class QPaintDevice;
class QTransform;
class SkCanvas;
class SkTextBlob;
namespace quorvane {
class DamageTiles;
}
class SkPicture;

enum class SkClipOp { kDifference, kIntersect };

// A text run a canvas drew, for a check of the captions a view paints: the text, the run's
// advance and line height, and the room the canvas's clip left it, both in pixels of the device
// the canvas paints on (its base device, also while an anti-aliased clip draws into a layer).
struct SkDrawnText {
    const SkCanvas* canvas = nullptr;
    const QPainter* painter = nullptr; // the painter the canvas was made on or for
    QPaintDevice* device = nullptr;
    std::string_view text; // UTF-8, as drawn (Arabic already shaped and in visual order)
    QRectF box;
    QRectF room;
    int missingGlyphs = 0; // characters the font has no glyph for, drawn as empty boxes
};
// While set, every text run a canvas draws is handed to the watch, on the drawing thread; null
// stops it. Drawing costs one load of an atomic while none is set (the fill watch below alike).
using SkDrawnTextWatch = void (*)(const SkDrawnText& drawn);
void SkSetDrawnTextWatch(SkDrawnTextWatch watch);

// A rectangle a canvas filled in one colour (a caption's backing, a price pill), for the same
// check: where it is opaque it hides the captions drawn before it. The rectangle is within the
// clip, in the same pixels as a drawn text's.
struct SkDrawnFill {
    const SkCanvas* canvas = nullptr;
    const QPainter* painter = nullptr;
    QPaintDevice* device = nullptr;
    QRectF rect;
    float alpha = 1;
};
using SkDrawnFillWatch = void (*)(const SkDrawnFill& drawn);
void SkSetDrawnFillWatch(SkDrawnFillWatch watch);

// An image a canvas laid down, for the same check: the captions and fills drawn into the
// image's pixels show where it lands. `pixels` is the image's buffer (the device a canvas drew
// into it through), `source` the part of it drawn, `target` where that part lands and `room`
// what the clip leaves of it, in pixels of the device the canvas paints on.
struct SkDrawnImage {
    const SkCanvas* canvas = nullptr;
    const QPainter* painter = nullptr;
    QPaintDevice* device = nullptr;
    const void* pixels = nullptr;
    QRectF source;
    QRectF target;
    QRectF room;
};
using SkDrawnImageWatch = void (*)(const SkDrawnImage& drawn);
void SkSetDrawnImageWatch(SkDrawnImageWatch watch);
// Whether a text watch is set. A view that keeps captions in an image between frames paints
// that image afresh while one is, so the watch sees its captions where the image lands.
bool SkDrawnTextWatched();

class SkCanvas {
public:
    enum PointMode { kPoints_PointMode, kLines_PointMode, kPolygon_PointMode };
    enum SrcRectConstraint { kStrict_SrcRectConstraint, kFast_SrcRectConstraint };
    struct SaveLayerRec {
        const SkRect* fBounds = nullptr;
        const SkPaint* fPaint = nullptr;
    };

    // Paints on `device` with a painter of its own, ended when the canvas goes.
    explicit SkCanvas(QPaintDevice* device);
    // Paints through a painter the caller owns and keeps active for the canvas's life.
    explicit SkCanvas(QPainter* painter);
    ~SkCanvas();
    SkCanvas(const SkCanvas&) = delete;
    SkCanvas& operator=(const SkCanvas&) = delete;

    int save();
    int saveLayer(const SkRect* bounds, const SkPaint* paint);
    int saveLayer(const SaveLayerRec& rec) { return saveLayer(rec.fBounds, rec.fPaint); }
    int saveLayerAlpha(const SkRect* bounds, unsigned alpha);
    void restore();
    int getSaveCount() const { return int(m_saves.size()) + 1; }
    void restoreToCount(int count);
    // Readies a canvas kept from the frame before for the next one, as a canvas made anew starts
    // it: no matrix, no damage sink, the painter's hints, opacity and composition as made. False
    // when the last frame left a save level, a layer or a clip open: such a canvas is made anew.
    bool resetForFrame();

    void translate(SkScalar dx, SkScalar dy);
    void scale(SkScalar sx, SkScalar sy);
    void rotate(SkScalar degrees);
    void rotate(SkScalar degrees, SkScalar px, SkScalar py);
    void skew(SkScalar sx, SkScalar sy);
    void concat(const SkMatrix& matrix);
    void setMatrix(const SkMatrix& matrix);
    void resetMatrix();
    SkMatrix getTotalMatrix() const;

    void clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias);
    void clipRect(const SkRect& rect, SkClipOp op = SkClipOp::kIntersect) { clipRect(rect, op, false); }
    void clipRect(const SkRect& rect, bool doAntiAlias) { clipRect(rect, SkClipOp::kIntersect, doAntiAlias); }
    void clipIRect(const SkIRect& rect, SkClipOp op = SkClipOp::kIntersect) { clipRect(SkRect::Make(rect), op, false); }
    void clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias);
    void clipRRect(const SkRRect& rrect, bool doAntiAlias = false) {
        clipRRect(rrect, SkClipOp::kIntersect, doAntiAlias);
    }
    void clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias);
    void clipPath(const SkPath& path, bool doAntiAlias = false) { clipPath(path, SkClipOp::kIntersect, doAntiAlias); }
    // Clip bounds in local and device coordinates; empty when everything is clipped out.
    SkRect getLocalClipBounds() const;
    SkIRect getDeviceClipBounds() const;
    bool quickReject(const SkRect& rect) const;

    void clear(SkColor color);
    void drawColor(SkColor color, SkBlendMode mode = SkBlendMode::kSrcOver);
    void drawPaint(const SkPaint& paint);
    void drawPoint(SkScalar x, SkScalar y, const SkPaint& paint);
    void drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint);
    void drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint);
    void drawLine(SkPoint p0, SkPoint p1, const SkPaint& paint) { drawLine(p0.fX, p0.fY, p1.fX, p1.fY, paint); }
    // A horizontal line as drawLine draws it; one dashed and not antialiased (a live price's line,
    // the crosshair's) is laid from a kept piece of Qt's own stroke where its fractions of a
    // pixel came before (render/canvas/KeptDashRow.h).
    void drawDashRowKept(SkScalar x0, SkScalar x1, SkScalar y, const SkPaint& paint);
    void drawRect(const SkRect& rect, const SkPaint& paint);
    void drawIRect(const SkIRect& rect, const SkPaint& paint) { drawRect(SkRect::Make(rect), paint); }
    void drawRRect(const SkRRect& rrect, const SkPaint& paint);
    void drawDRRect(const SkRRect& outer, const SkRRect& inner, const SkPaint& paint);
    void drawRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, const SkPaint& paint);
    void drawOval(const SkRect& oval, const SkPaint& paint);
    void drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint);
    void drawCircle(SkPoint center, SkScalar radius, const SkPaint& paint) {
        drawCircle(center.fX, center.fY, radius, paint);
    }
    void drawArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool useCenter, const SkPaint& paint);
    void drawPath(const SkPath& path, const SkPaint& paint);

    void drawImage(const SkImage* image, SkScalar left, SkScalar top, const SkSamplingOptions& sampling = {},
                   const SkPaint* paint = nullptr);
    void drawImage(const sk_sp<SkImage>& image, SkScalar left, SkScalar top, const SkSamplingOptions& sampling = {},
                   const SkPaint* paint = nullptr) {
        drawImage(image.get(), left, top, sampling, paint);
    }
    void drawImageRect(const SkImage* image, const SkRect& src, const SkRect& dst, const SkSamplingOptions& sampling,
                       const SkPaint* paint, SrcRectConstraint constraint);
    void drawImageRect(const SkImage* image, const SkRect& dst, const SkSamplingOptions& sampling,
                       const SkPaint* paint = nullptr);
    void drawImageRect(const sk_sp<SkImage>& image, const SkRect& dst, const SkSamplingOptions& sampling,
                       const SkPaint* paint = nullptr) {
        drawImageRect(image.get(), dst, sampling, paint);
    }

    // Text with its baseline starting at (x, y), in the paint's colour.
    void drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint);
    void drawTextBlob(const sk_sp<SkTextBlob>& blob, SkScalar x, SkScalar y, const SkPaint& paint) {
        drawTextBlob(blob.get(), x, y, paint);
    }
    void drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                        const SkFont& font, const SkPaint& paint);
    void drawString(const char* text, SkScalar x, SkScalar y, const SkFont& font, const SkPaint& paint);

    void drawPicture(const SkPicture* picture);
    void drawPicture(const sk_sp<SkPicture>& picture) { drawPicture(picture.get()); }

    SkISize getBaseLayerSize() const;
    SkImageInfo imageInfo() const;

    // Qt interop: the painter the next draw goes to (a layer's while an anti-aliased clip
    // is open). Callers that change its state must restore it; a clip set here covers whole
    // device pixels (a rectangle or a region), as the draws that lay kept pieces take it to.
    QPainter* qpainter() const { return m_p; }
    // While on, a text drawn onto a raster image in a solid colour is laid glyph by glyph from
    // the coverage Qt gave each glyph the first time it drew it there (kept per thread, face and
    // place between pixels), blended as Qt's raster engine blends a pen through a glyph mask (in
    // linear light for a face Qt so blends): the same pixels, without Qt's glyph layout and span
    // set-up for every draw. Where it cannot be (another image format, a painter opacity, a clip
    // with soft or rounded edges, a map beyond a whole-number scale, colour glyphs, a blend not
    // matched) Qt draws the text. Off by default; a view that draws many small texts again and
    // again turns it on for its canvas.
    void setTextByCoverage(bool on) { m_textByCoverage = on; }
    bool textByCoverage() const { return m_textByCoverage; }
    // Forgets which paint is applied, after the painter's state was changed from outside.
    void invalidatePaintState() { m_applied.valid = false; }

    // For code that writes pixels itself: the image this canvas draws into now, when a draw may
    // write it directly (a raster image the canvas alone paints, full opacity, source-over, no
    // clip or a rectangular one, no damage sink), with that clip and the map from local
    // coordinates to its pixels.
    struct RasterTarget {
        QImage* image = nullptr;
        QRect clip;
        SkMatrix toPixels;
    };
    bool rasterTarget(RasterTarget& out) const;
    // The same for a writer that says what it may change: on a canvas recording damage (with no
    // layer of its own open) that rectangle, in local coordinates, is recorded first as a draw's
    // would be and its kept snapshot put back beneath it, so the writer reads and writes what a
    // draw there would. False with `culled` set where the cull leaves the rectangle out, as it
    // would leave out the draw.
    bool rasterTargetNoting(const QRectF& local, RasterTarget& out, bool& culled);

    // How far past a draw's own rectangle its record reaches on each side, in device pixels, for
    // smoothing (a stroke adds half its width): a reader of the records can take it off again.
    static constexpr int kDamagePad = 2;
    // While a sink is set, every draw adds to it the rectangle of the base device it may change
    // (a bound that can be larger than what it paints, never smaller); null stops recording.
    void setDamageSink(std::vector<QRect>* sink) { m_damage = sink; }
    // Told of each rectangle the sink is handed, before the draw changes a pixel of it: a kept
    // frame puts its snapshot back there first.
    class DamageHook {
    public:
        virtual void beforeDraw(const QRect& device) = 0;

    protected:
        ~DamageHook() = default;
    };
    void setDamageHook(DamageHook* hook) { m_damageHook = hook; }
    // While a mask is set (and a sink records), a draw whose rectangle meets none of its tiles is
    // left out: a frame drawn again only within those tiles would change nothing with it.
    void setDamageCull(const quorvane::DamageTiles* mask) { m_damageCull = mask; }
    // Whether the clip leaves out all of `rect` (local coordinates), so that a draw within it
    // would change nothing. Unlike quickReject it does not ask the device's size, which a
    // recording picture does not know yet.
    bool clipExcludes(const SkRect& rect) const;

private:
    enum class Shape : uint8_t { AsPaint, Stroke, Fill };
    struct Applied {
        SkColor color = 0;
        SkScalar width = -1;
        SkScalar miter = 0;
        const SkPathEffect* effect = nullptr;
        const SkShader* shader = nullptr;
        sk_sp<SkPathEffect> effectRef; // keeps the compared pointers from being reused
        sk_sp<SkShader> shaderRef;
        SkBlendMode blend = SkBlendMode::kSrcOver;
        uint8_t style = 0xFF;
        uint8_t cap = 0;
        uint8_t join = 0;
        bool aa = false;
        bool valid = false;
    };
    struct Layer;
    struct SaveRec {
        QPainter* painter; // painter current when the level began
        bool userLayer;    // saveLayer: composite the top layer on restore
        bool softClip;     // m_softClip when the level began
        bool roundedClip;  // m_roundedClip when the level began
    };

    void init(QPainter* painter);
    // Sets pen, brush, hints and composition for a draw of `shape`; false when it draws nothing.
    bool apply(const SkPaint& paint, Shape shape);
    void applyHints(bool aa, SkBlendMode blend);
    void applyText(const SkPaint& paint, bool aliased);
    bool drawTextByCoverage(const SkTextBlob& blob, SkScalar x, SkScalar y, const SkPaint& paint);
    bool drawHairlineRow(SkScalar x0, SkScalar x1, SkScalar y);
    bool fillInBands(const QRectF& rect, const QColor& color);
    bool fillOpaqueDirect(const QRectF& rect, SkColor color);
    bool blendSolidDirect(const QRectF& rect, SkColor color);
    // The device rectangle a fill of `rect` covers, as Qt's raster engine rounds it, in the image
    // the painter draws on when a fill may write it directly; false when it may not.
    bool directFillRect(const QRectF& rect, QImage*& image, QRect& pixels);
    QImage* directImage();
    // False when the draw is culled (see setDamageCull).
    bool noteDamage(const QRectF& local, const SkPaint& paint, bool stroked);
    void noteClipDamage();
    bool noteDeviceDamage(const QRectF& device);
    void pushLayer(const QRectF& deviceBounds, const QPainterPath* deviceMask, qreal opacity, SkBlendMode mode);
    void popLayer();
    void clipShape(const QPainterPath& localPath, SkClipOp op, bool doAntiAlias, bool isRect);
    QRectF deviceRect() const;
    void tellWatch(SkDrawnTextWatch watch, const SkTextBlob& blob, SkScalar x, SkScalar y) const;
    void tellFillWatch(const QRectF& local, const SkPaint& paint) const;
    void tellImageWatch(const SkImage& image, const SkRect& src, const SkRect& dst) const;
    // The map from local coordinates to the base device's pixels and the clip there.
    QTransform watchedDeviceMap(QRectF& room) const;

    std::unique_ptr<QPainter> m_ownedPainter;
    QPainter* m_base = nullptr;
    QPainter* m_p = nullptr;
    std::vector<SaveRec> m_saves;
    std::vector<std::unique_ptr<Layer>> m_layers;
    Applied m_applied;
    QPen m_pen;
    bool m_textMode = false;
    bool m_textAliased = false;
    // A clip of a path is in force, which Qt may rasterise with partial coverage at its edge; every
    // other clip (a rectangle, a region from outside) takes or leaves whole pixels.
    bool m_softClip = false;
    // A rectangle clip whose edges fell between device pixels is in force: the engine rounds it or
    // smooths its edge, so what it leaves of a pixel is not known here.
    bool m_roundedClip = false;
    // Texts are laid from their kept coverage where the canvas can (setTextByCoverage).
    bool m_textByCoverage = false;
    std::vector<QRect> m_textClips; // the clip's rectangles a text laid from coverage reaches
    std::vector<QRect>* m_damage = nullptr;
    DamageHook* m_damageHook = nullptr;
    const quorvane::DamageTiles* m_damageCull = nullptr;
    // The image the painter m_directFor draws on, when fills may write it (asked once a painter).
    QPainter* m_directFor = nullptr;
    QImage* m_directImage = nullptr;
};
