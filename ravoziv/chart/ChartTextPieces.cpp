// The chart's kept text pieces; see ChartTextPieces.h.
#include "chart/ChartTextPieces.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/SkTypeface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {
namespace {

// Everything that changes the pixels a text makes on a given colour: the text as shaped (a
// blob's own identity, or the words and the font), the ink and its blend, the device scale and the
// fractions of a device pixel its origin falls on. Where the rows a face lands on are known
// (RowSteps), fracY holds the step of them the fraction falls in, less one, instead.
struct PieceKey {
    std::string text;
    uint32_t blob = 0;
    uint32_t typeface = 0;
    float size = 0, scaleX = 1, skewX = 0;
    int32_t flags = 0;
    uint32_t colour = 0;
    double m11 = 1, m22 = 1, fracX = 0, fracY = 0;
    bool operator==(const PieceKey&) const = default;
};

struct PieceKeyHash {
    size_t operator()(const PieceKey& k) const {
        size_t h = std::hash<std::string>{}(k.text);
        const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(size_t(k.blob) << 32 | k.typeface);
        mix(std::hash<float>{}(k.size) ^ std::hash<float>{}(k.scaleX) << 1 ^ std::hash<float>{}(k.skewX) << 2);
        mix(size_t(uint32_t(k.flags)) << 32 | k.colour);
        mix(std::hash<double>{}(k.m11) ^ std::hash<double>{}(k.m22) << 1);
        mix(std::hash<double>{}(k.fracX) ^ std::hash<double>{}(k.fracY) << 1);
        return h;
    }
};

// The pixels a text made on one opaque colour, placed from the whole device pixel its origin
// falls in: `box` holds all the text may touch (what it changed on three grounds, and a pixel),
// `pixels` the part of it the text changed on `ground`, from (inkX, inkY).
struct Piece {
    int boxL = 0, boxT = 0, boxR = 0, boxB = 0; // inclusive, from the origin's pixel
    uint32_t ground = 0;
    QImage pixels;
    int inkX = 0, inkY = 0;
    bool made = false;
    bool never = false; // no box holds it for sure: it is drawn as glyphs
    // Over a ground of more than one colour (a grid's rules, placed by time, that stay where they
    // are while the range eases): the box's pixels as they lay beneath the text and, from
    // (overX, overY) within the box, the part the text changed on them. Made the second time in
    // a row the text finds the same pixels beneath it, whose hash `seenUnder` holds.
    uint64_t seenUnder = 0;
    QImage under, over;
    int overX = 0, overY = 0;
};

// A text is kept from its second draw at the same place on: one seen once (a label that moves
// with every frame of an easing range) costs a lookup, not a piece it never uses again.
constexpr size_t kPiecesMax = 192;
constexpr size_t kSeenMax = 1024; // the slots of ten bits of a hash

// How a face's glyphs land as the origin moves down one device pixel. Qt's raster engine may
// round the origin to a whole row or place the glyphs at some fractions of one; either way the
// pixels a text makes, from the origin's pixel, change only at a few fractions. They are found
// once for a face, its size, its edging and the scale, by drawing a text with a letter or digit
// at each 64th of a pixel (such glyphs change at any other row or fraction of one): fractions
// that drew alike there draw any text of that face alike. A label that moves with every frame of
// an easing range then lands on a piece it made on an earlier frame.
constexpr int kRowGrid = 64;
struct Face {
    const QRawFont* raw = nullptr; // a blob's face, or none for words drawn in the font below
    uint32_t typeface = 0;
    float size = 0;
    int32_t flags = 0;
};
struct RowSteps {
    bool hasRaw = false;
    QRawFont raw;
    uint32_t typeface = 0;
    float size = 0;
    int32_t flags = 0;
    double m11 = 1, m22 = 1;
    bool known = false;
    // The picture drawn at k / 64 of a pixel, for k from -1 to 64, numbered as it first came.
    std::array<uint8_t, kRowGrid + 2> step{};
};
constexpr size_t kRowStepsMax = 32;

struct Pieces {
    std::unordered_map<PieceKey, Piece, PieceKeyHash> kept;
    std::vector<RowSteps> rows;
    // The hashes of keys seen once, by their low bits: a text seen again whose hash another
    // displaced is only seen once more, and one that meets another's hash is kept a draw early.
    std::array<size_t, kSeenMax> seen{};
    ChartTextPieceCounts counts;
    int off = 0;
};

thread_local Pieces t_pieces;

int32_t fontFlags(const SkFont& f) {
    return int32_t(f.getHinting()) << 3 | int32_t(f.getEdging()) << 1 | (f.isSubpixel() ? 1 : 0) |
           (f.isEmbolden() ? 1 << 8 : 0);
}

// Whether every pixel of the rectangle (inclusive, inside the image) is `colour`.
bool allOf(const QImage& image, int l, int t, int r, int b, uint32_t colour) {
    for (int y = t; y <= b; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        uint32_t differs = 0;
        for (int x = l; x <= r; ++x)
            differs |= row[x] ^ colour;
        if (differs)
            return false;
    }
    return true;
}

// Draws the text on a scratch of `ground`, `fromL` and `fromT` its top left from the origin's
// pixel, the origin at the same fractions of a device pixel and under the same scale as on the
// canvas, and returns the scratch.
QImage drawnOn(uint32_t ground, int fromL, int fromT, int w, int h, const QTransform& t, double fracX, double fracY,
               float x, float y, const std::function<void(SkCanvas*)>& draw) {
    QImage scratch(w, h, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(ground);
    SkCanvas canvas(&scratch);
    // The origin's pixel, as a whole number the canvas's own move is offset by.
    const double ox = t.m11() * x + t.dx() - fracX, oy = t.m22() * y + t.dy() - fracY;
    canvas.setMatrix(SkMatrix(QTransform(t.m11(), 0, 0, t.m22(), t.dx() - ox - fromL, t.dy() - oy - fromT)));
    draw(&canvas);
    return scratch;
}

// The same over a copy of the pixels beneath the text instead of one colour.
QImage drawnOver(const QImage& beneath, int fromL, int fromT, const QTransform& t, double fracX, double fracY, float x,
                 float y, const std::function<void(SkCanvas*)>& draw) {
    QImage scratch = beneath.copy();
    SkCanvas canvas(&scratch);
    const double ox = t.m11() * x + t.dx() - fracX, oy = t.m22() * y + t.dy() - fracY;
    canvas.setMatrix(SkMatrix(QTransform(t.m11(), 0, 0, t.m22(), t.dx() - ox - fromL, t.dy() - oy - fromT)));
    draw(&canvas);
    return scratch;
}

// A hash of the rectangle's pixels (inclusive, inside the image), 0 where one is not opaque.
uint64_t pixelsHash(const QImage& image, const QRect& r) {
    uint64_t h = 0xcbf29ce484222325ull;
    uint32_t alpha = 0xff000000u;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            alpha &= row[x];
            h = (h ^ row[x]) * 0x100000001b3ull;
        }
    }
    return (alpha >> 24) == 0xff ? (h | 1) : 0;
}

// Whether the rectangle of `image` holds the pixels of `same`, row for row.
bool holds(const QImage& image, const QRect& r, const QImage& same) {
    const size_t bytes = size_t(r.width()) * 4;
    for (int row = 0; row < r.height(); ++row)
        if (std::memcmp(image.constScanLine(r.top() + row) + size_t(r.left()) * 4, same.constScanLine(row), bytes) != 0)
            return false;
    return true;
}

// The pixels of `image` that are not `ground`: their bounding box, empty when none. A row is
// read from each end only as far as its first and last such pixel; the room about a text, which
// is most of the image, is passed over four pixels at a time.
QRect changed(const QImage& image, uint32_t ground) {
    const int w = image.width();
    int x0 = w, y0 = image.height(), x1 = -1, y1 = -1;
#ifdef __SSE2__
    const __m128i g = _mm_set1_epi32(int(ground));
#endif
    for (int yy = 0; yy < image.height(); ++yy) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(yy));
        int first = 0;
#ifdef __SSE2__
        while (first + 4 <= w &&
               _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first)), g)) ==
                   0xffff)
            first += 4;
#endif
        while (first < w && row[first] == ground)
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        while (row[last] == ground)
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, yy);
        y1 = yy;
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Finds all the text may touch: what it changes on a clear, a black and a white ground, drawn
// with an em of room about its bounds, and a pixel more. A text that changes nothing, or reaches
// the room's edge, is never laid.
void findBox(Piece& piece, const QTransform& t, double fracX, double fracY, float x, float y, float size,
             const SkRect& bounds, const std::function<void(SkCanvas*)>& draw) {
    const int room = int(std::ceil(size * std::max(t.m11(), t.m22()))) + 4;
    const int l = int(std::floor(fracX + t.m11() * bounds.fLeft)) - room;
    const int r = int(std::ceil(fracX + t.m11() * bounds.fRight)) + room;
    const int top = int(std::floor(fracY + t.m22() * bounds.fTop)) - room;
    const int b = int(std::ceil(fracY + t.m22() * bounds.fBottom)) + room;
    const int w = r - l + 1, h = b - top + 1;
    QRect ink;
    for (const uint32_t ground : {0u, 0xff000000u, 0xffffffffu})
        ink |= changed(drawnOn(ground, l, top, w, h, t, fracX, fracY, x, y, draw), ground);
    if (ink.isEmpty() || ink.left() == 0 || ink.top() == 0 || ink.right() == w - 1 || ink.bottom() == h - 1) {
        piece.never = true;
        return;
    }
    piece.boxL = l + ink.left() - 1;
    piece.boxT = top + ink.top() - 1;
    piece.boxR = l + ink.right() + 1;
    piece.boxB = top + ink.bottom() + 1;
}

// Numbers the pictures the text makes at each 64th of a pixel from just above the origin's pixel
// to the next one; false where one reached the room's edge. The glyphs only move down as the
// origin does, so a picture never comes back after another: where two fractions draw alike, all
// between them do, and only the stretches whose ends differ are halved.
[[gnu::noinline]] bool findRowSteps(RowSteps& steps, const QTransform& t, double fracX, float x, float y, float size,
                                    const SkRect& bounds, const std::function<void(SkCanvas*)>& draw) {
    const int room = int(std::ceil(size * std::max(t.m11(), t.m22()))) + 4;
    const int l = int(std::floor(fracX + t.m11() * bounds.fLeft)) - room;
    const int r = int(std::ceil(fracX + t.m11() * bounds.fRight)) + room;
    const int top = int(std::floor(t.m22() * bounds.fTop)) - room;
    const int b = int(std::ceil(1 + t.m22() * bounds.fBottom)) + room;
    const int w = r - l + 1, h = b - top + 1;
    constexpr uint32_t kGround = 0xff000000u;
    std::vector<QImage> pictures;
    std::array<int, kRowGrid + 2> at;
    at.fill(-1);
    bool fits = true;
    const auto pictureAt = [&](int k) {
        int& n = at[size_t(k + 1)];
        if (n >= 0)
            return n;
        const QImage drawn = drawnOn(kGround, l, top, w, h, t, fracX, double(k) / kRowGrid, x, y, draw);
        const QRect ink = changed(drawn, kGround);
        if (ink.isEmpty() || ink.left() == 0 || ink.top() == 0 || ink.right() == w - 1 || ink.bottom() == h - 1)
            fits = false;
        n = 0;
        while (size_t(n) < pictures.size() && pictures[size_t(n)] != drawn)
            ++n;
        if (size_t(n) == pictures.size())
            pictures.push_back(drawn);
        return n;
    };
    const std::function<void(int, int)> span = [&](int lo, int hi) {
        if (!fits || hi - lo < 2)
            return;
        if (pictureAt(lo) == pictureAt(hi)) {
            for (int k = lo + 1; k < hi; ++k)
                at[size_t(k + 1)] = at[size_t(lo + 1)];
            return;
        }
        const int mid = (lo + hi) / 2;
        pictureAt(mid);
        span(lo, mid);
        span(mid, hi);
    };
    pictureAt(-1);
    pictureAt(kRowGrid);
    span(-1, kRowGrid);
    if (!fits || pictures.size() > 255)
        return false;
    for (size_t i = 0; i < at.size(); ++i)
        steps.step[i] = uint8_t(at[i]);
    return true;
}

// The text drawn on the ground's colour over its box and what it changed there; one that
// changed a pixel of the box's rim on it is never laid.
void makePiece(Piece& piece, uint32_t ground, const QTransform& t, double fracX, double fracY, float x, float y,
               const std::function<void(SkCanvas*)>& draw) {
    piece.ground = ground;
    piece.pixels = QImage();
    piece.made = true;
    const int w = piece.boxR - piece.boxL + 1, h = piece.boxB - piece.boxT + 1;
    const QImage scratch = drawnOn(ground, piece.boxL, piece.boxT, w, h, t, fracX, fracY, x, y, draw);
    const QRect ink = changed(scratch, ground);
    if (ink.isEmpty())
        return; // the text changes nothing on this colour
    if (ink.left() == 0 || ink.top() == 0 || ink.right() == w - 1 || ink.bottom() == h - 1) {
        piece.never = true;
        return;
    }
    piece.pixels = scratch.copy(ink);
    piece.inkX = ink.left() + piece.boxL;
    piece.inkY = ink.top() + piece.boxT;
}

// Over pixels of more than one colour the glyphs still blend with the pixel beneath alone: where
// the box holds the same pixels as beneath the piece, the text makes the piece's. A ground seen
// once (the bars and bands an easing range moves) is drawn over as glyphs, not kept.
bool layOver(Piece& piece, QImage& image, const QRect& box, const QTransform& t, double fracX, double fracY, float x,
             float y, const std::function<void(SkCanvas*)>& draw) {
    Pieces& p = t_pieces;
    if (piece.under.isNull() || !holds(image, box, piece.under)) {
        const uint64_t hash = pixelsHash(image, box);
        if (hash == 0 || hash != piece.seenUnder) {
            piece.seenUnder = hash;
            return false;
        }
        ++p.counts.made;
        piece.under = image.copy(box);
        const QImage drawn = drawnOver(piece.under, piece.boxL, piece.boxT, t, fracX, fracY, x, y, draw);
        // What the glyphs changed; the rest of the box is the ground as it was.
        QRect ink;
        for (int row = 0; row < drawn.height(); ++row) {
            const auto* a = reinterpret_cast<const uint32_t*>(drawn.constScanLine(row));
            const auto* b = reinterpret_cast<const uint32_t*>(piece.under.constScanLine(row));
            for (int col = 0; col < drawn.width(); ++col)
                if (a[col] != b[col])
                    ink |= QRect(col, row, 1, 1);
        }
        piece.over = ink.isEmpty() ? QImage() : drawn.copy(ink);
        piece.overX = ink.left();
        piece.overY = ink.top();
    }
    if (!piece.over.isNull()) {
        const size_t bytes = size_t(piece.over.width()) * 4;
        for (int row = 0; row < piece.over.height(); ++row)
            std::memcpy(image.scanLine(box.top() + piece.overY + row) + size_t(box.left() + piece.overX) * 4,
                        piece.over.constScanLine(row), bytes);
    }
    ++p.counts.laid;
    return true;
}

// Lays the text from its piece; false where it must be drawn as glyphs.
// `steps` names the face whose rows the text lands on, where they may be told (null: the piece
// keeps its own fraction); `probe` says the text may find them. `extent` is what a draw of the
// text records as its damage on a canvas that records it (null: such a canvas draws glyphs).
bool layKept(SkCanvas* canvas, PieceKey& key, const std::function<SkRect()>& boundsOf, float size, float x, float y,
             const std::function<void(SkCanvas*)>& draw, const Face* steps, bool probe, const QRectF* extent) {
    Pieces& p = t_pieces;
    if (p.off > 0 || SkDrawnTextWatched())
        return false;
    const QPainter* painter = canvas->qpainter();
    if (!painter || !painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    SkCanvas::RasterTarget target;
    bool culled = false;
    if (!(extent ? canvas->rasterTargetNoting(*extent, target, culled) : canvas->rasterTarget(target)))
        return culled; // a text the frame's cull leaves out is left out, as a draw would be
    if (target.image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = target.toPixels.qtransform();
    // Whole-pixel moves and a positive scale only, and glyphs small enough for Qt's glyph cache
    // (larger ones are filled as paths).
    if (t.type() > QTransform::TxScale || !(t.m11() > 0) || !(t.m22() > 0) || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()) || !(size * std::max(t.m11(), t.m22()) <= 48))
        return false;
    const double dx = t.m11() * x + t.dx(), dy = t.m22() * y + t.dy();
    if (!(std::abs(dx) < 1e6 && std::abs(dy) < 1e6))
        return false;
    const int ox = int(std::floor(dx)), oy = int(std::floor(dy));
    const double fracX = dx - ox, fracY = dy - oy;
    key.m11 = t.m11();
    key.m22 = t.m22();
    key.fracX = fracX;
    key.fracY = fracY;
    if (steps) {
        RowSteps* known = nullptr;
        for (RowSteps& r : p.rows)
            if (r.hasRaw == (steps->raw != nullptr) && (!steps->raw || r.raw == *steps->raw) &&
                r.typeface == steps->typeface && r.size == steps->size &&
                r.flags == steps->flags && r.m11 == t.m11() && r.m22 == t.m22()) {
                known = &r;
                break;
            }
        if (!known && probe) {
            const SkRect bounds = boundsOf();
            if (!bounds.isEmpty()) {
                if (p.rows.size() >= kRowStepsMax)
                    p.rows.clear();
                RowSteps learnt;
                learnt.hasRaw = steps->raw != nullptr;
                if (steps->raw)
                    learnt.raw = *steps->raw;
                learnt.typeface = steps->typeface;
                learnt.size = steps->size;
                learnt.flags = steps->flags;
                learnt.m11 = t.m11();
                learnt.m22 = t.m22();
                learnt.known = findRowSteps(learnt, t, fracX, x, y, size, bounds, draw);
                p.rows.push_back(std::move(learnt));
                known = &p.rows.back();
            }
        }
        // A fraction within a 64th (and a little) of a change of picture keeps its own piece.
        if (known && known->known) {
            const int lo = int(std::floor(fracY * kRowGrid - 1e-3)), hi = int(std::floor(fracY * kRowGrid + 1e-3)) + 1;
            if (lo >= -1 && hi <= kRowGrid) {
                bool same = true;
                for (int k = lo + 1; k <= hi; ++k)
                    same = same && known->step[size_t(k + 1)] == known->step[size_t(lo + 1)];
                if (same)
                    key.fracY = -1.0 - known->step[size_t(lo + 1)];
            }
        }
    }
    const size_t hash = PieceKeyHash{}(key);
    auto it = p.kept.find(key);
    if (it == p.kept.end()) {
        // The hash's high bits, stirred: keys that differ only in their blob differ there.
        size_t& seen = p.seen[size_t((uint64_t(hash) * 0x9e3779b97f4a7c15ull) >> 54)];
        if (seen != hash) {
            seen = hash;
            return false;
        }
        seen = 0;
        const SkRect bounds = boundsOf();
        if (bounds.isEmpty())
            return false;
        if (p.kept.size() >= kPiecesMax)
            p.kept.clear();
        Piece piece;
        findBox(piece, t, fracX, fracY, x, y, size, bounds, draw);
        it = p.kept.emplace(key, std::move(piece)).first;
    }
    Piece& piece = it->second;
    if (piece.never)
        return false;
    // The glyphs write no pixel outside the clip, nor outside the image where there is none.
    const QRect box(QPoint(ox + piece.boxL, oy + piece.boxT), QPoint(ox + piece.boxR, oy + piece.boxB));
    const QRect shown = box & target.clip;
    if (shown.isEmpty() || (shown != box && painter->hasClipping()))
        return false;
    // The glyphs blend with the pixel beneath alone: on the colour the piece was made on, they
    // make the piece's pixels.
    QImage& image = *target.image;
    const uint32_t ground = reinterpret_cast<const uint32_t*>(image.constScanLine(shown.top()))[shown.left()];
    if ((ground >> 24) != 0xff || !allOf(image, shown.left(), shown.top(), shown.right(), shown.bottom(), ground))
        return shown == box && layOver(piece, image, box, t, fracX, fracY, x, y, draw);
    if (!piece.made || piece.ground != ground) {
        ++p.counts.made;
        makePiece(piece, ground, t, fracX, fracY, x, y, draw);
        if (piece.never)
            return false;
    }
    if (!piece.pixels.isNull()) {
        const QRect ink = QRect(ox + piece.inkX, oy + piece.inkY, piece.pixels.width(), piece.pixels.height()) & shown;
        const size_t bytes = size_t(ink.width()) * 4;
        const int fromX = ink.left() - (ox + piece.inkX), fromY = ink.top() - (oy + piece.inkY);
        for (int row = 0; row < ink.height(); ++row)
            std::memcpy(image.scanLine(ink.top() + row) + size_t(ink.left()) * 4,
                        piece.pixels.constScanLine(fromY + row) + size_t(fromX) * 4, bytes);
    }
    ++p.counts.laid;
    return true;
}

// Whether the text has a letter or a digit, whose glyphs show any move of a row or a fraction.
bool probesRows(const char* text) {
    for (; *text; ++text)
        if ((*text >= '0' && *text <= '9') || (*text >= 'A' && *text <= 'Z') || (*text >= 'a' && *text <= 'z'))
            return true;
    return false;
}

} // namespace

bool drawTextKept(SkCanvas* canvas, const SkTextBlob* blob, float x, float y, const SkPaint& paint) {
    if (!canvas || !blob)
        return false;
    if (blob->scaleX() == 1 && blob->skewX() == 0 && blob->emboldenOffset() == 0) {
        PieceKey key;
        key.blob = blob->uniqueID();
        key.colour = paint.getColor();
        key.flags = (blob->aliased() ? 1 : 0) | int32_t(paint.blendMode()) << 16;
        // The blob's font size is not kept: its height stands in for the glyph cache's bound.
        const auto draw = [&](SkCanvas* c) { c->drawTextBlob(blob, x, y, paint); };
        const QRawFont& raw = blob->glyphRun().rawFont();
        // What SkCanvas::drawTextBlob records of a blob drawn at (x, y).
        const SkRect& b = blob->bounds();
        const QRectF extent(x + b.fLeft, y + b.fTop, b.width(), b.height());
        Face face;
        face.raw = &raw;
        face.flags = key.flags & 1;
        if (layKept(
                canvas, key, [blob] { return blob->bounds(); }, blob->bounds().height(), x, y, draw, &face,
                probesRows(blob->text().c_str()), &extent))
            return true;
    }
    ++t_pieces.counts.straight;
    canvas->drawTextBlob(blob, x, y, paint);
    return false;
}

bool drawCachedTextKept(SkCanvas* canvas, const char* text, float x, float y, const SkFont& font,
                        const SkPaint& paint) {
    if (!canvas || !text || !*text)
        return false;
    if (font.getScaleX() == 1 && font.getSkewX() == 0 && !font.isEmbolden()) {
        PieceKey key;
        key.text = text;
        key.typeface = font.getTypeface() ? font.getTypeface()->uniqueID() : 0;
        key.size = font.getSize();
        key.flags = fontFlags(font) | int32_t(paint.blendMode()) << 16;
        key.colour = paint.getColor();
        const auto draw = [&](SkCanvas* c) { drawCachedText(c, text, x, y, font, paint); };
        // The blob drawCachedText draws (the words in visual order, in the face that has their
        // script) gives their bounds for a piece and what its draw records, so a canvas that
        // records where it draws (a tail) lays the words from their piece too.
        const sk_sp<SkTextBlob> blob = cachedTextBlob(text, font);
        const auto boundsOf = [&] { return blob ? blob->bounds() : SkRect::MakeEmpty(); };
        QRectF extent;
        if (blob) {
            const SkRect& b = blob->bounds();
            extent = QRectF(x + b.fLeft, y + b.fTop, b.width(), b.height());
        }
        // Words other than ASCII may be drawn in another face that has their script.
        Face face;
        face.typeface = key.typeface;
        face.size = key.size;
        face.flags = fontFlags(font);
        const bool ascii = std::all_of(text, text + std::strlen(text), [](char c) { return (c & 0x80) == 0; });
        if (layKept(canvas, key, boundsOf, font.getSize(), x, y, draw, ascii ? &face : nullptr, probesRows(text),
                    blob ? &extent : nullptr))
            return true;
    }
    ++t_pieces.counts.straight;
    drawCachedText(canvas, text, x, y, font, paint);
    return false;
}

void drawRectOutlineKept(SkCanvas* canvas, const SkRect& rect, const SkPaint& paint) {
    if (!canvas)
        return;
    const SkRect r = rect.makeSorted();
    const float width = paint.getStrokeWidth();
    if (paint.getStyle() == SkPaint::kStroke_Style && !paint.getShader() && !paint.getPathEffect() && width > 0 &&
        r.width() > 0 && r.height() > 0) {
        // The outline's size and pen stand for the words: its pixels, from the corner's pixel,
        // depend on those and on the fractions the corner falls on.
        PieceKey key;
        char shape[96];
        std::snprintf(shape, sizeof shape, "\x01rect %a %a %a %d %d %a", double(r.width()), double(r.height()),
                      double(width), int(paint.getStrokeJoin()), paint.isAntiAlias() ? 1 : 0,
                      double(paint.getStrokeMiter()));
        key.text = shape;
        key.colour = paint.getColor();
        key.flags = int32_t(paint.blendMode()) << 16;
        const float x = r.fLeft, y = r.fTop;
        const auto draw = [&](SkCanvas* c) {
            c->drawRect(SkRect::MakeXYWH(x, y, r.width(), r.height()), paint);
        };
        const float half = width / 2 + 1;
        const auto boundsOf = [&] { return SkRect::MakeLTRB(-half, -half, r.width() + half, r.height() + half); };
        if (layKept(canvas, key, boundsOf, width, x, y, draw, nullptr, false, nullptr))
            return;
    }
    ++t_pieces.counts.straight;
    canvas->drawRect(r, paint);
}

ChartTextPieceCounts chartTextPieces() { return t_pieces.counts; }

void dropChartTextPieces() {
    t_pieces.kept.clear();
    t_pieces.rows.clear();
    t_pieces.seen.fill(0);
}

ChartTextPiecesOff::ChartTextPiecesOff() { ++t_pieces.off; }
ChartTextPiecesOff::~ChartTextPiecesOff() { --t_pieces.off; }

} // namespace quorvane
