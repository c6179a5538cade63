// Rectangles filled straight where their outlines drawn as aliased paths would fill: at every
// fraction of a pixel of every edge (the engine's halves among them), under the maps a chart's
// easing range and raster scale give, through every kind of clip, at full and part opacity, over
// opaque and see-through grounds, each fill is the path's fill to the pixel; and where the
// painter's map or engine is not one the rule holds for, nothing is filled and the caller draws
// the path.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "render/canvas/AliasedPathRect.h"

using namespace quorvane;

// Named, so that the batch this file is built in shares none of its names.
namespace aliasedpathrect {

constexpr int kCell = 10, kCells = 24, kMargin = 12;
constexpr int kSide = kCells * kCell + 2 * kMargin;

// The outline as a recorded rectangle replays it.
QPainterPath outlineOf(const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.x(), r.y());
    path.lineTo(r.x() + r.width(), r.y());
    path.lineTo(r.x() + r.width(), r.y() + r.height());
    path.lineTo(r.x(), r.y() + r.height());
    path.lineTo(r.x(), r.y());
    return path;
}

// Fractions of a pixel an edge lands on in device pixels: every 64th the engine keeps, the
// halves either side of which it rounds, and values a hair off them.
std::vector<double> edgeFractions() {
    std::vector<double> f;
    for (int k = 0; k < 64; k += 5)
        f.push_back(k / 64.0);
    for (const double at : {31.5 / 64, 32.0 / 64, 32.5 / 64, 0.5 / 64, 63.5 / 64})
        for (const double off : {-1e-9, 0.0, 1e-9})
            f.push_back(at + off);
    return f;
}

QImage groundOf(QImage::Format format, bool seeThrough) {
    QImage image(kSide, kSide, format);
    std::mt19937 rng(29);
    for (int y = 0; y < kSide; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x) {
            const uint32_t v = rng();
            row[x] = seeThrough ? qPremultiply(qRgba(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(v >> 24)))
                                : 0xff000000u | v;
        }
    }
    return image;
}

struct Map {
    const char* what;
    QTransform t;
};

enum class Clip { None, Rect, FractionRect, Region, Path };

// Sets the clip in local coordinates, as a view's plot clip is set under its map.
void clipTo(QPainter& p, Clip clip, const QTransform& t) {
    const QTransform back = t.inverted();
    const QRectF fraction = back.mapRect(QRectF(31.3, 17.6, 170.45, 190.27));
    switch (clip) {
    case Clip::None:
        break;
    case Clip::Rect:
        p.setClipRect(back.mapRect(QRectF(40, 20, 150, 180)));
        break;
    case Clip::FractionRect:
        p.setClipRect(fraction);
        break;
    case Clip::Region: {
        // Device pixels, as a kept frame's tiles are set.
        p.save();
        p.resetTransform();
        p.setClipRegion(QRegion(20, 30, 90, 60) + QRegion(140, 110, 70, 120));
        p.restore();
        break;
    }
    case Clip::Path: {
        QPainterPath tri;
        tri.moveTo(back.map(QPointF(15, 10)));
        tri.lineTo(back.map(QPointF(250, 60)));
        tri.lineTo(back.map(QPointF(60, 240)));
        tri.closeSubpath();
        p.setClipPath(tri);
        break;
    }
    }
}

struct Drawn {
    QRectF local;
    QPointF device; // where its device top left was aimed
};

// The rectangles of the table, in local coordinates, their device edges aimed at the fractions:
// a cell each, widths and heights from none to several pixels; and a few that reach past the
// image's edges.
std::vector<Drawn> rectsFor(const QTransform& t) {
    const std::vector<double> f = edgeFractions();
    const QTransform back = t.inverted();
    std::vector<Drawn> out;
    const int n = int(f.size());
    for (int i = 0; i < kCells * kCells; ++i) {
        const int cx = i % kCells, cy = i / kCells;
        const double x0 = kMargin + cx * kCell + 1 + f[size_t(i % n)];
        const double x1 = kMargin + cx * kCell + 1 + (i / n) % 6 + f[size_t((i * 7 + 3) % n)];
        const double y0 = kMargin + cy * kCell + 1 + f[size_t((i * 5 + 1) % n)];
        const double y1 = kMargin + cy * kCell + 1 + (i / 3) % 7 + f[size_t((i * 11 + 2) % n)];
        if (x1 < x0 || y1 < y0)
            continue;
        out.push_back({back.mapRect(QRectF(QPointF(x0, y0), QPointF(x1, y1))), QPointF(x0, y0)});
    }
    for (const QRectF device : {QRectF(QPointF(-7.49, 3.2), QPointF(5.5, 9.51)), QRectF(QPointF(-0.5, -0.5), QPointF(0.5, 4)),
                                QRectF(QPointF(kSide - 3.2, kSide - 0.49), QPointF(kSide + 40.7, kSide + 9)),
                                QRectF(QPointF(100.51, -30), QPointF(104.49, kSide + 30))})
        out.push_back({back.mapRect(device), device.topLeft()});
    return out;
}

QImage paint(const QImage& ground, const Map& map, Clip clip, const std::vector<Drawn>& rects, QRgb colour,
             qreal opacity, bool straight, int& refused) {
    QImage image = ground.copy();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setOpacity(opacity);
    p.setTransform(map.t);
    clipTo(p, clip, map.t);
    p.setPen(Qt::NoPen);
    const QColor c = QColor::fromRgba(colour);
    p.setBrush(c);
    AliasedPathRects fills(p);
    for (const Drawn& d : rects) {
        if (straight && fills.fill(d.local, c))
            continue;
        refused += straight ? 1 : 0;
        fills.local();
        p.drawPath(outlineOf(d.local));
    }
    fills.local();
    return image;
}

// The first rectangle whose cell holds a pixel the two fills differ in, for the report.
void reportFirstDifference(const QImage& path, const QImage& straight, const std::vector<Drawn>& rects) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (path.pixel(x, y) != straight.pixel(x, y)) {
                for (const Drawn& d : rects)
                    if (QRectF(d.device - QPointF(1, 1), QSizeF(kCell, kCell)).contains(QPointF(x, y)))
                        ADD_FAILURE() << "pixel " << x << "," << y << " of the rectangle aimed at " << d.device.x()
                                      << "," << d.device.y() << " (local " << d.local.x() << "," << d.local.y() << " "
                                      << d.local.width() << "x" << d.local.height() << ")";
                ADD_FAILURE() << "the straight fills differ from the paths'";
                return;
            }
}

} // namespace aliasedpathrect

using namespace aliasedpathrect;

TEST(AliasedPathRect, EveryFillIsThePathsFillToThePixel) {
    const Map maps[] = {
        {"none", QTransform()},
        {"a move by fractions", QTransform::fromTranslate(0.37, -2.71)},
        {"a device pixel ratio of 2", QTransform::fromScale(2, 2)},
        {"an easing range narrowing", QTransform(1, 0, 0, 0.953, 0, 5.1)},
        {"an easing range widening", QTransform(1, 0, 0, 1.077, 0, -1.9)},
        {"an easing range at a ratio of 1.5", QTransform(1.5, 0, 0, 1.5 * 0.887, 0.75, 1.5 * 9.9)},
        {"a scroll by a fraction, easing", QTransform(1, 0, 0, 1.0027, -3.5, 0.25)},
        {"flipped", QTransform(1, 0, 0, -1.013, 0, 250.4)},
    };
    const QRgb colours[] = {qRgba(255, 106, 0, 81), qRgba(40, 200, 255, 21), qRgba(250, 250, 90, 244),
                            qRgba(10, 20, 30, 255)};
    const Clip clips[] = {Clip::None, Clip::Rect, Clip::FractionRect, Clip::Region, Clip::Path};
    const QImage grounds[] = {groundOf(QImage::Format_ARGB32_Premultiplied, true),
                              groundOf(QImage::Format_RGB32, false)};
    for (const Map& map : maps) {
        const std::vector<Drawn> rects = rectsFor(map.t);
        for (const Clip clip : clips)
            for (const QImage& ground : grounds)
                for (const QRgb colour : colours)
                    for (const qreal opacity : {1.0, 0.55}) {
                        SCOPED_TRACE(std::string(map.what) + ", clip " + std::to_string(int(clip)) + ", format " +
                                     std::to_string(int(ground.format())) + ", colour " + std::to_string(colour) +
                                     ", opacity " + std::to_string(opacity));
                        int refused = 0, none = 0;
                        const QImage path = paint(ground, map, clip, rects, colour, opacity, false, none);
                        const QImage straight = paint(ground, map, clip, rects, colour, opacity, true, refused);
                        EXPECT_EQ(refused, 0) << "every rectangle was filled straight";
                        ASSERT_NE(path, ground) << "the fills show";
                        if (path != straight)
                            reportFirstDifference(path, straight, rects);
                    }
    }
}

// Rectangles anywhere at any size, at random fractions, under the maps above: the pixels the rule
// gives are the ones the path fills.
TEST(AliasedPathRect, TheRuleGivesThePixelsThePathFills) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> at(-6, 70);
    std::uniform_real_distribution<double> scale(0.8, 2.2);
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied), expected(64, 64, QImage::Format_ARGB32_Premultiplied);
    int filled = 0;
    for (int i = 0; i < 20000; ++i) {
        const QTransform t(scale(rng), 0, 0, (i % 3 == 0 ? -1 : 1) * scale(rng), at(rng) / 4, at(rng) / 4 + (i % 3 == 0 ? 60 : 0));
        const QTransform back = t.inverted();
        double v[4] = {at(rng), at(rng), at(rng), at(rng)};
        if (i % 4 == 0) // thinner than a pixel
            v[2] = v[0] + at(rng) / 80;
        const QRectF local = back.mapRect(QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized());
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setTransform(t);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPath(outlineOf(local));
        }
        QRect pixels;
        ASSERT_TRUE(aliasedPathRectPixels(local, t, pixels));
        const QRect shown = pixels & image.rect();
        expected.fill(Qt::transparent);
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                expected.setPixel(x, y, 0xffffffffu);
        ASSERT_EQ(image, expected) << local.x() << "," << local.y() << " " << local.width() << "x" << local.height()
                                   << " under " << t.m11() << "," << t.m22() << "," << t.dx() << "," << t.dy();
        filled += shown.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(filled, 10000) << "most rectangles show";
}

// Where the rule does not hold or cannot be known, nothing is filled: the caller draws the path.
TEST(AliasedPathRect, WhereTheRuleDoesNotHoldThePathIsDrawn) {
    QRect pixels;
    const QRectF r(3.2, 4.7, 10, 6);
    EXPECT_FALSE(aliasedPathRectPixels(r, QTransform().rotate(10), pixels)) << "a turn";
    EXPECT_FALSE(aliasedPathRectPixels(r, QTransform(1, 0.2, 0, 1, 0, 0), pixels)) << "a shear";
    EXPECT_FALSE(aliasedPathRectPixels(QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 4, 4), QTransform(), pixels))
        << "an edge that is no number";
    EXPECT_FALSE(aliasedPathRectPixels(QRectF(0, 0, 1e7, 4), QTransform(), pixels)) << "an edge far off any device";
    EXPECT_TRUE(aliasedPathRectPixels(QRectF(2.2, 3, 0.2, 5), QTransform(), pixels));
    EXPECT_TRUE(pixels.isEmpty()) << "a sliver between two columns' centres fills none";

    struct Case {
        const char* what;
        qreal ratio;
        std::function<void(QPainter&)> set;
    };
    const Case cases[] = {
        {"anti-aliased", 1, [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }},
        {"on a device pixel ratio of 2", 2, [](QPainter&) {}},
        {"through a window", 1, [](QPainter& p) { p.setWindow(0, 0, 20, 20); }},
        {"turned", 1, [](QPainter& p) { p.rotate(3); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(k.ratio);
        QPainter p(&image);
        k.set(p);
        AliasedPathRects fills(p);
        EXPECT_FALSE(fills.fill(r, Qt::red));
        p.end();
        QImage empty(32, 32, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        empty.setDevicePixelRatio(k.ratio);
        EXPECT_EQ(image, empty) << "nothing was filled";
    }
}
