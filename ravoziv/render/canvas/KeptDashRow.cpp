// Kept dashed rows. Qt strokes a pen one device pixel wide with its cosmetic stroker, which
// blends an opaque colour over each pixel as colour × coverage plus what lies beneath × (255 −
// coverage); laying a premultiplied piece holding colour × coverage over the same pixels is
// that very sum. The coverage depends only on where the row falls within a pixel (the stroker
// works in 1/64 pixel from the mapped ends), so a piece rasterised once at the same fractions
// holds for every whole-pixel place. A scaled canvas takes Qt's other stroker, whose coverage
// does move with the place, and is stroked as before. Without antialiasing the stroker lays the
// colour at full coverage on the pixels its rounding picks, which depends on the same fractions,
// so the colour may be translucent there: the piece holds the colour itself.
#include "render/canvas/KeptDashRow.h"

#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace quorvane {

namespace {

// Everything the stroke's pixels come from, relative to the whole pixel the row starts in.
struct RowKey {
    uint32_t colour = 0;
    double fromX = 0, toX = 0, fracY = 0, dashOffset = 0;
    std::array<double, 4> pattern{};
    int patternSize = 0;
    bool operator==(const RowKey&) const = default;
};

struct RowKeyHash {
    size_t operator()(const RowKey& k) const {
        size_t h = k.colour;
        const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<double>{}(k.fromX));
        mix(std::hash<double>{}(k.toX));
        mix(std::hash<double>{}(k.fracY));
        mix(std::hash<double>{}(k.dashOffset));
        for (int i = 0; i < k.patternSize; ++i)
            mix(std::hash<double>{}(k.pattern[size_t(i)]));
        return h;
    }
};

// A row seen once has no piece yet; once built, an unusable one is stroked every time (its ink
// reached the scratch's border), and an empty image means the stroke leaves no pixel changed.
struct RowPiece {
    bool built = false, usable = false;
    QImage image;
    int dx = 0, dy = 0;
};

constexpr size_t kRowsMax = 64;
// Rows above and below the row's own pixel, and columns beyond its ends, that the scratch holds.
constexpr int kMargin = 2;
constexpr int kScratchRows = 2 * kMargin + 2;

thread_local std::unordered_map<RowKey, RowPiece, RowKeyHash> t_rows;
thread_local std::unordered_map<RowKey, RowPiece, RowKeyHash> t_aliasedRows;
thread_local KeptDashRows t_count;
thread_local int t_stroked = 0;

// Strokes the row on a transparent scratch at the same fractions of a pixel, with the painter's
// own pen, and crops it to the pixels the stroke reached.
void buildPiece(RowPiece& piece, const QPen& pen, const QLineF& line, int tx, int ty, int ox, int oy, int width,
                bool aliased) {
    piece.built = true;
    QImage scratch(width, kScratchRows, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(0);
    {
        QPainter sp(&scratch);
        sp.setRenderHint(QPainter::Antialiasing, !aliased);
        sp.setTransform(QTransform::fromTranslate(tx - ox, ty - oy));
        sp.setPen(pen);
        sp.setBrush(Qt::NoBrush);
        sp.drawLine(line);
    }
    int x0 = width, y0 = kScratchRows, x1 = -1, y1 = -1;
    for (int y = 0; y < kScratchRows; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (row[x] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) {
        piece.usable = true; // nothing drawn, nothing to lay
        return;
    }
    if (x0 == 0 || y0 == 0 || x1 == width - 1 || y1 == kScratchRows - 1)
        return;
    piece.image = scratch.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    piece.dx = x0 - kMargin;
    piece.dy = y0 - kMargin;
    piece.usable = true;
}

bool wholePixel(double v) { return v == std::floor(v) && std::abs(v) < 1e7; }

} // namespace

namespace {

bool layRow(QPainter& painter, const QPen& pen, const QLineF& line, bool clipCoversWholePixels, bool aliased) {
    if (t_stroked > 0 || line.y1() != line.y2() || line.x1() == line.x2())
        return false;
    // The pen the cosmetic stroker takes at one pixel, with a solid colour (opaque where the
    // stroke antialiases) and no caps that reach past the dashes' ends.
    if (pen.style() != Qt::CustomDashLine || pen.capStyle() != Qt::FlatCap || pen.isCosmetic() || pen.widthF() != 1.0 ||
        pen.brush().style() != Qt::SolidPattern || (!aliased && pen.color().alpha() != 255))
        return false;
    const QList<qreal> pattern = pen.dashPattern();
    if (pattern.isEmpty() || pattern.size() > 4)
        return false;
    if (painter.testRenderHint(QPainter::Antialiasing) == aliased || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image)
        return false;
    const QImage& target = *static_cast<const QImage*>(device);
    if ((target.format() != QImage::Format_ARGB32_Premultiplied && target.format() != QImage::Format_RGB32) ||
        target.devicePixelRatio() != 1.0)
        return false;
    const QTransform t = painter.combinedTransform();
    if (t.type() > QTransform::TxTranslate || !wholePixel(t.dx()) || !wholePixel(t.dy()))
        return false;
    const int tx = int(t.dx()), ty = int(t.dy());
    const double startX = line.x1() + tx, endX = line.x2() + tx, rowY = line.y1() + ty;
    if (!(std::abs(startX) < 1e7 && std::abs(endX) < 1e7 && std::abs(rowY) < 1e7))
        return false;
    const int baseX = int(std::floor(std::min(startX, endX))), baseY = int(std::floor(rowY));
    const int ox = baseX - kMargin, oy = baseY - kMargin;
    const int width = int(std::ceil(std::max(startX, endX))) - ox + kMargin + 1;
    // The row's scratch lies within the image, which never cuts the stroke short. A clip of whole
    // pixels cuts the laid piece where it cuts the stroke; another must leave the row alone.
    const QRect room(ox, oy, width, kScratchRows);
    if (!target.rect().contains(room))
        return false;
    if (painter.hasClipping() && !clipCoversWholePixels) {
        if (painter.clipRegion().rectCount() > 1)
            return false;
        const QRectF clip = t.mapRect(painter.clipBoundingRect()).adjusted(1, 1, -1, -1);
        if (!clip.contains(QRectF(room)))
            return false;
    }

    RowKey key;
    key.colour = pen.color().rgba();
    key.fromX = startX - baseX;
    key.toX = endX - baseX;
    key.fracY = rowY - baseY;
    key.dashOffset = pen.dashOffset();
    key.patternSize = int(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i)
        key.pattern[size_t(i)] = pattern[i];
    auto& rows = aliased ? t_aliasedRows : t_rows;
    auto it = rows.find(key);
    if (it == rows.end()) {
        if (rows.size() >= kRowsMax)
            rows.clear();
        rows.emplace(key, RowPiece{});
        return false;
    }
    RowPiece& piece = it->second;
    if (!piece.built) {
        buildPiece(piece, pen, line, tx, ty, ox, oy, width, aliased);
        ++t_count.made;
    }
    if (!piece.usable)
        return false;
    if (!piece.image.isNull())
        painter.drawImage(QPointF(baseX + piece.dx - tx, baseY + piece.dy - ty), piece.image);
    ++t_count.laid;
    return true;
}

} // namespace

bool layKeptDashRow(QPainter& painter, const QPen& pen, const QLineF& line, bool clipCoversWholePixels) {
    return layRow(painter, pen, line, clipCoversWholePixels, false);
}

bool layKeptAliasedDashRow(QPainter& painter, const QPen& pen, const QLineF& line, bool clipCoversWholePixels) {
    return layRow(painter, pen, line, clipCoversWholePixels, true);
}

KeptDashRows keptDashRows() { return t_count; }

void dropKeptDashRows() {
    t_rows.clear();
    t_aliasedRows.clear();
}

StrokedDashRows::StrokedDashRows() { ++t_stroked; }

StrokedDashRows::~StrokedDashRows() { --t_stroked; }

} // namespace quorvane
