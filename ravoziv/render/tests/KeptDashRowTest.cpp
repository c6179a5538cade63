// Dashed rows laid from a kept piece: on every ground, at every fraction of a pixel, under whole
// and scaled canvases, clipped or not, a row drawn again is what Qt's stroke of it gives to the
// pixel, and a row that differs in anything its pixels come from never shows another's piece.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "PixelDifference.h"
#include "render/canvas/KeptDashRow.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"

using namespace quorvane;

// Named, so that the batch this file is built in shares none of its names.
namespace keptdashrow {

constexpr int kWidth = 360, kHeight = 120;

enum class Ground { Candles, Noise, SeeThrough };

// Candle-like stripes, random opaque pixels, or random premultiplied pixels of every alpha: the
// blend of a laid piece must round as the stroke's does over each of them.
QImage groundOf(Ground kind, QImage::Format format, float scale) {
    QImage image(int(kWidth * scale), int(kHeight * scale), format);
    std::mt19937 rng(17);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t v = rng();
            if (kind == Ground::Candles) {
                row[x] = QColor::fromHsv((x / 3 * 21) % 360, 160, (y / 7) % 2 ? 90 : 200).rgba();
            } else if (kind == Ground::Noise || format == QImage::Format_RGB32) {
                row[x] = 0xff000000u | v;
            } else {
                const uint32_t a = v >> 24;
                row[x] = qPremultiply(qRgba(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(a)));
            }
        }
    }
    return image;
}

// Clips that cut the row: a rectangle on whole pixels or not, a region of tiles as a kept ladder
// frame sets, and a path, which Qt may rasterise with partial coverage at its edge.
enum class Clip { None, Rect, FractionRect, Region, Path };

struct Row {
    const char* what;
    float scale = 1;
    float x0 = 6, x1 = 300, y = 40;
    float tx = 0, ty = 0; // the canvas's translation
    uint32_t colour = 0xffe04060;
    Ground ground = Ground::Candles;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    SkScalar dash[2] = {5, 4};
    SkScalar phase = 0;
    Clip clip = Clip::None;
    bool antialiased = true; // else drawn as a chart's aliased dashed rows are, in any opacity
};

QImage drawn(const Row& r) {
    QImage image = groundOf(r.ground, r.format, r.scale);
    SkCanvas canvas(&image);
    canvas.scale(r.scale, r.scale);
    canvas.translate(r.tx, r.ty);
    const float lo = std::min(r.x0, r.x1), hi = std::max(r.x0, r.x1);
    if (r.clip == Clip::Rect)
        canvas.clipRect(SkRect::MakeLTRB(lo + 40, r.y - 10, hi - 30, r.y + 10));
    if (r.clip == Clip::FractionRect)
        canvas.clipRect(SkRect::MakeLTRB(lo + 40.4f, r.y - 10.3f, hi - 30.6f, r.y + 10.2f));
    if (r.clip == Clip::Region) {
        QRegion tiles;
        for (int x = int(lo); x < int(hi); x += 64)
            tiles += QRect(x + 16, int(r.y) - 8 + (x / 64) % 2 * 4, 32, 16);
        canvas.qpainter()->setClipRegion(tiles, Qt::IntersectClip);
    }
    if (r.clip == Clip::Path) {
        SkPath round;
        round.addCircle((lo + hi) / 2, r.y + 30, 60);
        canvas.clipPath(round);
    }
    SkPaint line(r.colour);
    line.setStroke(true);
    line.setStrokeWidth(1);
    line.setAntiAlias(r.antialiased);
    line.setPathEffect(SkDashPathEffect::Make(r.dash, 2, r.phase));
    if (r.antialiased)
        canvas.drawLine(r.x0, r.y, r.x1, r.y, line);
    else
        canvas.drawDashRowKept(r.x0, r.x1, r.y, line);
    return image;
}

// Qt's own stroke: the row drawn with nothing kept.
QImage stroked(const Row& r) {
    dropKeptDashRows();
    QImage image = drawn(r);
    dropKeptDashRows();
    return image;
}

int pixelsApart(const QImage& a, const QImage& b) { return quorvane::testkit::differ(a, b).pixels; }

TEST(KeptDashRow, ARowDrawnAgainIsQtsStrokeOfItToThePixel) {
    const Row rows[] = {
        {.what = "a marker's line on whole pixels"},
        {.what = "half a pixel down", .y = 40.5f},
        {.what = "a stacked marker's row", .x0 = 8, .x1 = 287.25f, .y = 55.5f},
        {.what = "a fraction of a pixel along and down", .x0 = 6.37f, .x1 = 251.6f, .y = 33.71f},
        {.what = "ends on the same fraction", .x0 = 10.25f, .x1 = 200.25f, .y = 71.125f},
        {.what = "right to left", .x0 = 300, .x1 = 12.5f, .y = 44.25f},
        {.what = "under a whole-pixel translation", .y = 40.3f, .tx = 7, .ty = 3},
        {.what = "on opaque noise", .y = 60.6f, .colour = 0xff4090e0, .ground = Ground::Noise},
        {.what = "over see-through pixels",
         .x0 = 6.5f,
         .x1 = 280,
         .y = 22.4f,
         .colour = 0xffe0c040,
         .ground = Ground::SeeThrough},
        {.what = "on an opaque frame",
         .y = 90.75f,
         .colour = 0xff6fbfb8,
         .ground = Ground::Noise,
         .format = QImage::Format_RGB32},
        {.what = "another dash and phase", .y = 30.5f, .colour = 0xffa0a0a0, .dash = {3, 2}, .phase = 1.5f},
        {.what = "cut short by a clip", .y = 50.5f, .colour = 0xffe08820, .clip = Clip::Rect},
        {.what = "cut by a clip off the pixel grid", .y = 50.25f, .colour = 0xffe08820, .clip = Clip::FractionRect},
        {.what = "cut by a region of tiles", .x0 = 7.5f, .y = 48.5f, .clip = Clip::Region},
        {.what = "a region of tiles over opaque noise", .y = 61.3f, .ground = Ground::Noise, .clip = Clip::Region},
        {.what = "cut by a round clip", .y = 52.5f, .clip = Clip::Path},
        {.what = "a screen of 1.25", .scale = 1.25f, .y = 40.3f},
        {.what = "a screen of 1.5", .scale = 1.5f, .x0 = 6.2f, .y = 41.5f},
        {.what = "a screen of twice the pixels", .scale = 2, .y = 62.5f},
        {.what = "twice the pixels, a fraction down", .scale = 2, .x0 = 9.57f, .x1 = 280.4f, .y = 45.63f},
        {.what = "under a translation of a fraction", .tx = 0.5f, .ty = 0.25f},
        // Aliased, as a live price's line and the crosshair's are drawn, in translucent colours.
        {.what = "aliased, a price's line", .x0 = 6.5f, .x1 = 300.5f, .y = 40.37f, .colour = 0xcc3b82f6,
         .dash = {3, 3}, .antialiased = false},
        {.what = "aliased, half a pixel down", .y = 40.5f, .colour = 0xcc3b82f6, .antialiased = false},
        {.what = "aliased, a fraction along, over see-through pixels", .x0 = 6.37f, .x1 = 251.6f, .y = 33.71f,
         .colour = 0x80e0c040, .ground = Ground::SeeThrough, .antialiased = false},
        {.what = "aliased, on an opaque frame", .y = 90.75f, .colour = 0xcc6fbfb8, .ground = Ground::Noise,
         .format = QImage::Format_RGB32, .antialiased = false},
        {.what = "aliased, opaque, right to left", .x0 = 300, .x1 = 12.5f, .y = 44.25f, .antialiased = false},
        {.what = "aliased, under a whole-pixel translation", .y = 40.3f, .tx = 7, .ty = 3, .colour = 0x99a0a0a0,
         .dash = {4, 4}, .phase = 1, .antialiased = false},
        {.what = "aliased, cut by a clip off the pixel grid", .y = 50.25f, .colour = 0xcce08820,
         .clip = Clip::FractionRect, .antialiased = false},
        {.what = "aliased, cut by a region of tiles", .x0 = 7.5f, .y = 48.5f, .colour = 0xcce08820,
         .clip = Clip::Region, .antialiased = false},
        {.what = "aliased, cut by a round clip", .y = 52.5f, .colour = 0xcce08820, .clip = Clip::Path,
         .antialiased = false},
        {.what = "aliased, a screen of 1.25", .scale = 1.25f, .y = 40.3f, .colour = 0xcc3b82f6, .antialiased = false},
        {.what = "aliased, under a translation of a fraction", .tx = 0.5f, .ty = 0.25f, .colour = 0xcc3b82f6,
         .antialiased = false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QImage want = stroked(r);
        const KeptDashRows before = keptDashRows();
        // Seen once it is stroked; from the second sighting on it is laid.
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_EQ(pixelsApart(drawn(r), want), 0) << "frame " << frame;
        const KeptDashRows after = keptDashRows();
        const bool keepable =
            r.scale == 1 && r.tx == float(int(r.tx)) && r.ty == float(int(r.ty)) && r.clip != Clip::Path;
        EXPECT_EQ(after.laid - before.laid, keepable ? 2u : 0u);
        EXPECT_EQ(after.made - before.made, keepable ? 1u : 0u);
        dropKeptDashRows();
    }
}

TEST(KeptDashRow, ARowThatDiffersIsNeverLaidFromAnothersPiece) {
    const Row kept{.what = "kept", .y = 40.25f};
    struct Change {
        const char* what;
        Row row;
    };
    Row colour = kept, down = kept, along = kept, longer = kept, phase = kept, dash = kept, moved = kept,
        aliased = kept;
    aliased.antialiased = false;
    colour.colour = 0xff4090e0;
    down.y += 0.5f;
    along.x0 += 1.0f / 3;
    along.x1 += 1.0f / 3;
    longer.x1 += 4;
    phase.phase = 2;
    dash.dash[0] = 6;
    // The same fractions three pixels down and two along: this one is the kept piece, laid
    // elsewhere.
    moved.y += 3;
    moved.x0 += 2;
    moved.x1 += 2;
    const Change changes[] = {
        {"another colour", colour},     {"half a pixel down", down}, {"a third of a pixel along", along},
        {"four pixels longer", longer}, {"another phase", phase},    {"another dash", dash},
        {"whole pixels away", moved},   {"aliased", aliased}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        dropKeptDashRows();
        const QImage want = stroked(c.row);
        drawn(kept);
        drawn(kept);
        const KeptDashRows before = keptDashRows();
        EXPECT_EQ(pixelsApart(drawn(c.row), want), 0);
        const bool samePiece = &c.row == &changes[6].row;
        EXPECT_EQ(keptDashRows().laid - before.laid, samePiece ? 1u : 0u);
    }
    dropKeptDashRows();
}

} // namespace keptdashrow
