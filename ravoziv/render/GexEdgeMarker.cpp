// Edge markers of off-screen gamma levels: a dashed line, the level's name and price
// right-aligned on a backing of the panel's colour, and an arrow pointing out of the area.
#include "render/GexEdgeMarker.h"

#include <QByteArray>
#include <QColor>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/Theme.h"
#include "core/numtext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkTypeface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

namespace {

// The arrow and its gap left of the text: what the text's room leaves out at the left.
constexpr float kArrowRoom = 12;

// The marker's text over candles, cells or rows stays readable on a plate of the panel's colour,
// as a level's own plate in view is; it spans the arrow and the text and stops a pixel short of
// the dashed line, so stacked markers keep their lines.
void drawMarkerBacking(SkCanvas* canvas, uint32_t backing, float arrowLeft, float right, float baseline, float size) {
    SkPaint plate(backing ? backing : kBgCard.rgba());
    plate.setAntiAlias(false);
    canvas->drawRect(SkRect::MakeLTRB(arrowLeft - 2, baseline - size, right, baseline + 2), plate);
}

// A longer name (a translation) is set smaller and then elided rather than run left out of the
// area past the arrow; the price stays whole, as a level's plate in view keeps it.
FittedCaption fitMarkerText(const char* text, const QByteArray& name, double price, int decimals, float room,
                            const SkFont& font) {
    FittedCaption whole = fitCaption(text, room, font);
    if (whole.text == text)
        return whole;
    char tail[40];
    numtext::format(tail, sizeof tail, " %.*f", decimals, price);
    const float tailWidth = measureAscii(whole.font, tail, std::strlen(tail));
    const FittedCaption head = fitCaption(name.constData(), room - tailWidth, whole.font, 1.0f);
    FittedCaption out{head.text.empty() ? std::string(tail + 1) : head.text + tail, whole.font, 0};
    out.width = measureAscii(out.font, out.text.c_str(), out.text.size());
    return out;
}

void drawMarkerArrow(SkCanvas* canvas, bool above, float ax, float cy, const SkPaint& fill) {
    SkPath arrow;
    if (above) {
        arrow.moveTo(ax - 3, cy - 3);
        arrow.lineTo(ax - 6, cy + 3);
        arrow.lineTo(ax, cy + 3);
    } else {
        arrow.moveTo(ax - 3, cy + 3);
        arrow.lineTo(ax - 6, cy - 3);
        arrow.lineTo(ax, cy - 3);
    }
    arrow.close();
    canvas->drawPath(arrow, fill);
}

// The arrow and the text sit on an opaque plate, so the plate's pixels with them are the same
// wherever the marker lands at the same fraction of a device pixel: they are rasterised once, as
// a piece, and laid as that piece on later frames (about twenty markers in every frame the chart
// composes otherwise fill their plates and lay out and rasterise their glyphs and arrow again).
// Everything that changes those pixels is in the key: the text as shown (the level's name and
// price, in the trader's language), the font as set, the ink and the plate's colours, the
// direction, the device scale and the fractions of a pixel the text's origin and the plate's
// edges fall on.
struct InkKey {
    std::string text;
    uint32_t typeface = 0;
    float size = 0, scaleX = 1, skewX = 0;
    int32_t flags = 0;
    uint32_t colour = 0, backing = 0;
    double m11 = 1, m22 = 1, fracX = 0, fracY = 0;
    // The plate's edges on the device, from the whole pixel the text's origin falls in.
    double plateL = 0, plateT = 0, plateR = 0, plateB = 0;
    bool above = false;
    bool operator==(const InkKey&) const = default;
};

struct InkKeyHash {
    size_t operator()(const InkKey& k) const {
        size_t h = std::hash<std::string>{}(k.text);
        const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(k.typeface);
        mix(std::hash<float>{}(k.size));
        mix(std::hash<float>{}(k.scaleX) ^ std::hash<float>{}(k.skewX) << 1);
        mix(size_t(k.flags));
        mix(size_t(k.colour) << 32 | k.backing);
        mix(std::hash<double>{}(k.m11) ^ std::hash<double>{}(k.m22) << 1);
        mix(std::hash<double>{}(k.fracX) ^ std::hash<double>{}(k.fracY) << 1);
        mix(std::hash<double>{}(k.plateL) ^ std::hash<double>{}(k.plateR) << 1);
        mix(std::hash<double>{}(k.plateT) ^ std::hash<double>{}(k.plateB) << 1);
        mix(k.above);
        return h;
    }
};

// The piece of plate that holds all of the arrow's and the text's ink, placed from the text
// origin's whole device pixel. An empty piece draws nothing (no ink, or it did not fit).
struct InkPiece {
    sk_sp<SkImage> image;
    int dx = 0, dy = 0;
};

constexpr size_t kInkPiecesMax = 256;

thread_local std::unordered_map<InkKey, InkPiece, InkKeyHash> t_inkPieces;
thread_local GexEdgeMarkerPieces t_inkCount;

// The marker's words follow only the level, its name in the trader's language and the room the
// area leaves: a frame composed whole while the range eases draws the same markers again, so
// the text is written and fitted once for them rather than on every frame (printing the price
// and measuring its glyphs, which took more than the laying of the kept piece).
struct TextKey {
    QString label;
    double price = 0;
    int decimals = 0;
    float room = 0;
    uint32_t typeface = 0;
    float size = 0, scaleX = 1, skewX = 0;
    int32_t flags = 0;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        size_t h = qHash(k.label);
        const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<double>{}(k.price));
        mix(size_t(k.decimals) << 32 ^ std::hash<float>{}(k.room));
        mix(k.typeface);
        mix(std::hash<float>{}(k.size) ^ std::hash<float>{}(k.scaleX) << 1 ^ std::hash<float>{}(k.skewX) << 2);
        mix(size_t(k.flags));
        return h;
    }
};

constexpr size_t kTextsMax = 256;

thread_local std::unordered_map<TextKey, FittedCaption, TextKeyHash> t_texts;

int32_t fontFlags(const SkFont& f) {
    return int32_t(f.getHinting()) << 3 | int32_t(f.getEdging()) << 1 | (f.isSubpixel() ? 1 : 0) |
           (f.isEmbolden() ? 1 << 8 : 0);
}

FittedCaption wordMarker(const QString& label, double price, int decimals, float room, const SkFont& font) {
    ++t_inkCount.worded;
    char text[96];
    const QByteArray name = label.toUtf8();
    numtext::format(text, sizeof text, "%s %.*f", name.constData(), decimals, price);
    return fitMarkerText(text, name, price, decimals, room, font);
}

const FittedCaption& markerText(const QString& label, double price, int decimals, float room, const SkFont& font) {
    TextKey key{label,
                price,
                decimals,
                room,
                font.getTypeface() ? font.getTypeface()->uniqueID() : 0,
                font.getSize(),
                font.getScaleX(),
                font.getSkewX(),
                fontFlags(font)};
    auto it = t_texts.find(key);
    if (it == t_texts.end()) {
        if (t_texts.size() >= kTextsMax)
            t_texts.clear();
        it = t_texts.emplace(std::move(key), wordMarker(label, price, decimals, room, font)).first;
    }
    return it->second;
}

InkKey inkKeyFor(const FittedCaption& fitted, uint32_t colour, uint32_t backing, bool above, const QTransform& t,
                 double deviceX, double deviceY, const SkRect& plateRect) {
    InkKey k;
    k.text = fitted.text;
    const SkFont& f = fitted.font;
    k.typeface = f.getTypeface() ? f.getTypeface()->uniqueID() : 0;
    k.size = f.getSize();
    k.scaleX = f.getScaleX();
    k.skewX = f.getSkewX();
    k.flags = fontFlags(f);
    k.colour = colour;
    k.backing = backing;
    k.m11 = t.m11();
    k.m22 = t.m22();
    k.fracX = deviceX - std::floor(deviceX);
    k.fracY = deviceY - std::floor(deviceY);
    k.plateL = t.m11() * plateRect.fLeft + t.dx() - std::floor(deviceX);
    k.plateR = t.m11() * plateRect.fRight + t.dx() - std::floor(deviceX);
    k.plateT = t.m22() * plateRect.fTop + t.dy() - std::floor(deviceY);
    k.plateB = t.m22() * plateRect.fBottom + t.dy() - std::floor(deviceY);
    k.above = above;
    return k;
}

// Rasterises the plate, the arrow and the text on a scratch, with the canvas's scale and the
// text origin at the same fraction of a pixel as on the frame, and crops it to the pixels they
// changed. The piece stands for the drawing only where none of its pixels lets what lies beneath
// show (the plate is opaque and holds all of the ink): it is drawn on a clear, a black and a
// white ground, and must be the same opaque pixels on all three, or it is left empty.
InkPiece makeInkPiece(const FittedCaption& fitted, const SkPaint& fill, uint32_t plate, bool above, float tx, float ty,
                      float s, float plateLeft, float right, const QTransform& t) {
    const double deviceX = t.m11() * tx + t.dx(), deviceY = t.m22() * ty + t.dy();
    const int ox = int(std::floor(deviceX)), oy = int(std::floor(deviceY));
    // Room enough for the plate and the arrow left of the text, the text and a line's height
    // either way.
    const double sx = std::abs(t.m11()), sy = std::abs(t.m22());
    const int left = int(std::ceil((14 + s) * sx)) + 4, top = int(std::ceil(2 * s * sy)) + 4;
    const int width = left + int(std::ceil((fitted.width + s) * sx)) + 4, height = top + int(std::ceil(s * sy)) + 4;
    const auto markerOn = [&](uint32_t ground) {
        QImage scratch(width, height, QImage::Format_ARGB32_Premultiplied);
        scratch.fill(ground);
        SkCanvas canvas(&scratch);
        canvas.setMatrix(SkMatrix(QTransform(t.m11(), 0, 0, t.m22(), t.dx() - ox + left, t.dy() - oy + top)));
        drawMarkerBacking(&canvas, plate, plateLeft, right, ty, s);
        drawMarkerArrow(&canvas, above, tx - 4, ty - 0.35f * s, fill);
        if (!fitted.text.empty())
            drawCachedText(&canvas, fitted.text.c_str(), tx, ty, fitted.font, fill);
        return scratch;
    };
    const uint32_t grounds[3] = {0u, 0xff000000u, 0xffffffffu};
    const QImage drawn[3] = {markerOn(grounds[0]), markerOn(grounds[1]), markerOn(grounds[2])};
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int g = 0; g < 3; ++g)
        for (int y = 0; y < height; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(drawn[g].constScanLine(y));
            for (int x = 0; x < width; ++x)
                if (row[x] != grounds[g]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        }
    InkPiece piece;
    // Pixels touching the scratch's border may run past it: such a marker is drawn straight.
    if (x1 < 0 || x0 == 0 || y0 == 0 || x1 == width - 1 || y1 == height - 1)
        return piece;
    for (int y = y0; y <= y1; ++y) {
        const QRgb* clear = reinterpret_cast<const QRgb*>(drawn[0].constScanLine(y));
        const QRgb* black = reinterpret_cast<const QRgb*>(drawn[1].constScanLine(y));
        const QRgb* white = reinterpret_cast<const QRgb*>(drawn[2].constScanLine(y));
        for (int x = x0; x <= x1; ++x)
            if (qAlpha(clear[x]) != 255 || black[x] != clear[x] || white[x] != clear[x])
                return piece;
    }
    piece.image = SkImage::adopt(drawn[0].copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
    piece.dx = x0 - left;
    piece.dy = y0 - top;
    return piece;
}

// Lays the kept piece where the text's origin falls; false where it cannot stand for the drawing
// (a turned or skewed canvas, a see-through plate, a watch on the drawn text, a painter that does
// not rasterise in memory, ink the plate does not wholly hold), and the caller draws the plate,
// the arrow and the text itself.
bool layInkPiece(SkCanvas* canvas, const FittedCaption& fitted, const SkPaint& fill, uint32_t plate, bool above,
                 float tx, float ty, float s, float plateLeft, float right) {
    if (qAlpha(plate) != 255 || SkDrawnTextWatched())
        return false;
    // The piece is rasterised in memory: another engine (a recording, the GPU's) draws its own.
    const QPainter* painter = canvas->qpainter();
    if (!painter || !painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QTransform t = canvas->getTotalMatrix().qtransform();
    if (t.type() > QTransform::TxScale || !(t.m11() > 0) || !(t.m22() > 0))
        return false;
    const double deviceX = t.m11() * tx + t.dx(), deviceY = t.m22() * ty + t.dy();
    InkKey key = inkKeyFor(fitted, fill.getColor(), plate, above, t, deviceX, deviceY,
                           SkRect::MakeLTRB(plateLeft - 2, ty - s, right, ty + 2));
    auto it = t_inkPieces.find(key);
    if (it == t_inkPieces.end()) {
        if (t_inkPieces.size() >= kInkPiecesMax)
            t_inkPieces.clear();
        ++t_inkCount.made;
        it = t_inkPieces
                 .emplace(std::move(key), makeInkPiece(fitted, fill, plate, above, tx, ty, s, plateLeft, right, t))
                 .first;
    }
    const InkPiece& piece = it->second;
    if (!piece.image)
        return false;
    const int x = int(std::floor(deviceX)) + piece.dx, y = int(std::floor(deviceY)) + piece.dy;
    canvas->save();
    canvas->resetMatrix();
    canvas->drawImage(piece.image, SkScalar(x), SkScalar(y));
    canvas->restore();
    ++t_inkCount.laid;
    return true;
}

} // namespace

GexEdgeMarkerPieces gexEdgeMarkerPieces() { return t_inkCount; }

void dropGexEdgeMarkerPieces() {
    t_inkPieces.clear();
    t_texts.clear();
}

void drawGexEdgeMarker(SkCanvas* canvas, const SkFont& font, const QString& label, double price, uint32_t colour,
                       bool above, int index, float left, float right, float top, float bottom, int decimals,
                       uint32_t backing) {
    drawGexEdgeMarker(canvas, font, label, price, colour, above, index, left, right, top, bottom, decimals, backing,
                      true);
}

void drawGexEdgeMarker(SkCanvas* canvas, const SkFont& font, const QString& label, double price, uint32_t colour,
                       bool above, int index, float left, float right, float top, float bottom, int decimals,
                       uint32_t backing, bool keepInk) {
    if (!canvas)
        return;
    const float s = font.getSize();
    const float y = above ? top + 2 + float(index) * (s + 5) : bottom - 2 - float(index) * (s + 5);
    static const SkScalar kDash[2] = {5, 4};
    static const sk_sp<SkPathEffect> dash = SkDashPathEffect::Make(kDash, 2, 0);
    SkPaint line(colour);
    line.setStroke(true);
    line.setStrokeWidth(1);
    line.setAntiAlias(true);
    line.setPathEffect(dash);
    canvas->drawLine(left, y, right, y, line);

    // Drawn straight, the marker words itself afresh too.
    const float room = right - 3 - (left + kArrowRoom);
    const FittedCaption wordedNow = keepInk ? FittedCaption{} : wordMarker(label, price, decimals, room, font);
    const FittedCaption& fitted = keepInk ? markerText(label, price, decimals, room, font) : wordedNow;
    const float tw = fitted.width;
    const float ty = above ? y + s + 1 : y - 3;
    const float tx = right - 3 - tw;

    const float ax = tx - 4;
    const float cy = ty - 0.35f * s;
    const uint32_t plate = backing ? backing : kBgCard.rgba();
    SkPaint fill(colour);
    fill.setAntiAlias(true);
    if (keepInk && layInkPiece(canvas, fitted, fill, plate, above, tx, ty, s, ax - 6, right))
        return;
    ++t_inkCount.plates;
    drawMarkerBacking(canvas, plate, ax - 6, right, ty, s);
    drawMarkerArrow(canvas, above, ax, cy, fill);
    if (!fitted.text.empty())
        drawCachedText(canvas, fitted.text.c_str(), tx, ty, fitted.font, fill);
}

} // namespace quorvane
