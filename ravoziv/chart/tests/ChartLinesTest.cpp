// The chart's long axis-parallel lines, drawn in pieces or as rectangles to keep Qt from handing
// them to its worker pool, must light exactly the pixels one drawLine call lights.
#include "chart/ChartLines.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkSurface.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;

namespace {

QImage paint(const std::function<void(SkCanvas*)>& draw, float scale) {
    QImage img(96, 320, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill two paints could differ where
    // nothing was drawn. The opaque ground also gives translucent lines a fixed colour to blend
    // with.
    img.fill(QColor(2, 2, 2));
    SkCanvas canvas(&img);
    // Set before drawing, so callers pass unscaled coordinates: 20.5 at scale 1.5 lands at 30.75.
    canvas.scale(scale, scale);
    draw(&canvas);
    return img;
}

// Reads b at a's coordinates, so both images must have the same size, as those from paint do.
int differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

TEST(ChartLines, PiecesAndRectanglesLightWhatOneLineLights) {
    struct Case {
        float a, b, at, scale;
        uint32_t argb;
        // Length of one dash plus its gap, before scaling; 0 means a solid line.
        float period;
    };
    // Solid and dashed, opaque and translucent, whole and half pixels, at device scales 1 and 1.5.
    const Case cases[] = {
        {10, 300, 20.5f, 1, 0x18606060u, 0},    {10.4f, 299.6f, 20.5f, 1, 0xB0707780u, 0},
        {3, 310, 40.5f, 1, 0xFF3A3A42u, 0},     {12.25f, 200.75f, 7.5f, 1.5f, 0x80FFFFFFu, 0},
        {10, 300, 20.5f, 1, 0xB0707780u, 8},    {5.5f, 250, 33.5f, 1, 0xFF707780u, 8},
        {10, 180, 20.5f, 1.5f, 0xB0707780u, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.a << " to " << k.b << " at " << k.at << " scale " << k.scale
                                        << " period " << k.period);
        SkPaint line(k.argb);
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        if (k.period > 0) {
            // Period 8 gives 4 on and 4 off, starting with a dash at the line's first end.
            const SkScalar dash[2] = {k.period / 2, k.period / 2};
            line.setPathEffect(SkDashPathEffect::Make(dash, 2, 0));
        }
        const QImage vertical =
            paint([&](SkCanvas* c) { chartVerticalLine(c, k.at, k.a, k.b, line, k.period); }, k.scale);
        // Drawn on its own image with the same paint, so a translucent piece overlapping its
        // neighbour would blend twice and count as a difference.
        const QImage verticalOne = paint([&](SkCanvas* c) { c->drawLine(k.at, k.a, k.at, k.b, line); }, k.scale);
        EXPECT_EQ(differing(vertical, verticalOne), 0) << "vertical";
        // Quartered to fit the 96 pixel width: 310 becomes 87.5, and 200.75 becomes about 60.2, or
        // 90.3 after scaling by 1.5.
        const float x0 = k.a / 4, x1 = k.b / 4 + 10;
        const QImage horizontal =
            paint([&](SkCanvas* c) { chartHorizontalLine(c, x0, x1, k.at, line, k.period); }, k.scale);
        const QImage horizontalOne = paint([&](SkCanvas* c) { c->drawLine(x0, k.at, x1, k.at, line); }, k.scale);
        EXPECT_EQ(differing(horizontal, horizontalOne), 0) << "horizontal";
    }
}
