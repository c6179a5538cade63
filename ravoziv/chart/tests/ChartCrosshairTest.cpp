// The crosshair on its own: the lines through the pointer's bar and price, the price pill on
// the axis, the bar card in the plot's corner, and the values the card reads for the forming
// bar.
#include "ChartPixelKit.h"
#include "chart/ChartCrosshair.h"
#include "chart/ChartShapedText.h"
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"

#include "quorvane_engine.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

constexpr QRgb kCrosshairGround = 0xFF020202;

std::vector<QuorvaneChartV2HaBar> crosshairRows(int n) {
    std::vector<QuorvaneChartV2HaBar> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& r = rows[size_t(i)];
        r.time = 1749650400 - int64_t(n - 1 - i) * 60;
        r.open = r.ha_open = 100 + i;
        r.close = r.ha_close = 101 + i;
        r.high = r.ha_high = 102 + i;
        r.low = r.ha_low = 99 + i;
        r.volume = 10;
        r.buy_volume = 6;
        r.sell_volume = 4;
    }
    return rows;
}

// The price mapping of a 600 × 400 plot at (10, 30) showing `priceSpan` below `priceHi`, 15-pixel bars.
CoordinateMapper crosshairMapper(double priceHi, double priceSpan) {
    CoordinateMapper m;
    m.plotLeft = 10;
    m.plotTop = 30;
    m.plotHeight = 400;
    m.priceHi = priceHi;
    m.priceSpan = priceSpan;
    m.barWidth = 15;
    return m;
}

// The crosshair over that plot on a 700-pixel chart, the pointer at (300, 200) over the 40 rows.
ChartCrosshairInputs crosshairOver(const CoordinateMapper& m, const std::vector<QuorvaneChartV2HaBar>& rows,
                                   const ChartTheme& theme) {
    ChartCrosshairInputs in;
    in.pointerX = 300;
    in.pointerY = 200;
    in.width = 700;
    in.mapper = &m;
    in.plotLeft = 10;
    in.plotTop = 30;
    in.plotWidth = 600;
    in.plotHeight = 400;
    in.visibleCount = 40;
    in.rows = rows.data();
    in.rowCount = rows.size();
    in.theme = &theme;
    return in;
}

// What the crosshair paints for `in` on a fresh 700 × 460 ground.
QImage paintedOver(ChartCrosshair& crosshair, ChartShapedText& text, const ChartCrosshairInputs& in) {
    QImage img(700, 460, QImage::Format_ARGB32_Premultiplied);
    img.fill(kCrosshairGround);
    SkCanvas canvas(&img);
    crosshair.paint(&canvas, in, text);
    return img;
}

TEST(ChartCrosshairTest, LinesPillAndCardLandWhereThePointerIs) {
    const ChartTheme theme;
    const auto rows = crosshairRows(40);
    const CoordinateMapper m = crosshairMapper(150, 60);
    ChartCrosshairInputs in = crosshairOver(m, rows, theme);
    ChartShapedText text;
    ChartCrosshair crosshair;
    const QImage img = paintedOver(crosshair, text, in);

    // The vertical line through the centre of the pointer's bar (bar 19: x 10 + 19.5 * 15).
    const int cx = int(m.xForRow(19.0));
    int onLine = 0;
    for (int y = 200; y < 420; ++y)
        onLine += img.pixel(cx, y) != kCrosshairGround ? 1 : 0;
    EXPECT_GT(onLine, 60) << "dashed: about half its pixels";
    EXPECT_LT(onLine, 160);
    EXPECT_EQ(img.pixel(cx + 3, 300), kCrosshairGround) << "one line, not a band";
    int across = 0;
    for (int x = 420; x < 600; ++x)
        across += img.pixel(x, 200) != kCrosshairGround ? 1 : 0;
    EXPECT_GT(across, 50) << "the horizontal line at the pointer's price";
    // The price pill, 64 pixels wide at the widget's right edge.
    EXPECT_EQ(img.pixel(700 - 2, 200 - 6), QRgb(theme.borderStrong));
    EXPECT_EQ(img.pixel(700 - 66, 200 - 6), kCrosshairGround);
    // The card in the plot's top-left corner: the panel colour, nearly opaque.
    EXPECT_TRUE(studytest::nearColour(img.pixel(10 + 4 + 3, 30 + 4 + 40),
                                      studytest::inkOver(theme.bgPanel & 0xFFFFFF, 0xF0, kCrosshairGround)));

    // Another price in the same bar shows the same card.
    in.pointerY = 300;
    const QImage again = paintedOver(crosshair, text, in);
    EXPECT_EQ(studytest::pixelsChanged(img, again, QRect(14, 34, 100, 100)), 0);
}

// The price pill holds every digit of the price under the pointer: a coin far below a cent
// writes ten characters, which the axis's 64 pixels cut after "0.0000127"; the pill grows to the
// left for them and keeps its 64 pixels for a short price.
TEST(ChartCrosshairTest, ThePricePillHoldsEveryDigitOfALongPrice) {
    const ChartTheme theme;
    const auto rows = crosshairRows(40);
    struct Case {
        double priceHi, priceSpan;
        int decimals;
        int wider; // whether the pill reaches left of the axis's 64 pixels: 1 yes, 0 no, -1 either
    };
    const Case cases[] = {{150, 60, 2, 0}, {1.09, 0.01, 5, 0}, {0.0000130, 0.0000010, 8, 1}, {0.0067, 0.0001, 7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        const CoordinateMapper m = crosshairMapper(c.priceHi, c.priceSpan);
        ChartCrosshairInputs in = crosshairOver(m, rows, theme);
        in.decimals = c.decimals;
        ChartShapedText text;
        ChartCrosshair crosshair;
        const QImage img = paintedOver(crosshair, text, in);
        // No digit runs into the widget's edge: the pill's last columns are its own colour.
        int clipped = 0;
        for (int y = 200 - 5; y <= 200 + 5; ++y)
            for (int x = 700 - 3; x < 700; ++x)
                clipped += img.pixel(x, y) != QRgb(theme.borderStrong) ? 1 : 0;
        EXPECT_EQ(clipped, 0);
        if (c.wider >= 0)
            EXPECT_EQ(img.pixel(700 - 66, 200 - 6) == QRgb(theme.borderStrong), c.wider == 1);
    }
}

TEST(ChartCrosshairTest, TheCardReadsTheFormingBarForTheNewestRow) {
    const auto rows = crosshairRows(5);
    ChartLiveBar::FormingBar f;
    f.seeded = true;
    f.realOpen = 1;
    f.realHigh = 2;
    f.realLow = 3;
    f.realClose = 4;
    f.haOpen = 5;
    f.haHigh = 6;
    f.haLow = 7;
    f.haClose = 8;
    f.volume = 9;
    ChartCrosshairInputs in;
    in.rows = rows.data();
    in.rowCount = rows.size();
    in.forming = &f;
    struct Case {
        const char* what;
        unsigned long index;
        bool real, seeded;
        double open, close, volume;
    };
    const Case cases[] = {
        {"the newest, real", 4, true, true, 1, 4, 9},
        {"the newest, Heikin-Ashi", 4, false, true, 5, 8, 9},
        {"the newest before any print", 4, true, false, 104, 105, 10},
        {"a closed bar", 2, true, true, 102, 103, 10},
    };
    for (const Case& c : cases) {
        in.realFamily = c.real;
        f.seeded = c.seeded;
        double o = 0, h = 0, l = 0, cl = 0, v = 0;
        ChartCrosshair::readoutValues(in, c.index, o, h, l, cl, v);
        EXPECT_DOUBLE_EQ(o, c.open) << c.what;
        EXPECT_DOUBLE_EQ(cl, c.close) << c.what;
        EXPECT_DOUBLE_EQ(v, c.volume) << c.what;
    }
}

// The card on plots of a trader's sizes: whole in a roomy plot; on a small one its values run in
// rows across the top and the bars below stay in sight (the tall card covered half of them).
TEST(ChartCrosshairTest, TheCardGivesWayToTheBarsOnASmallPlot) {
    const ChartTheme theme;
    const auto rows = crosshairRows(40);
    struct Case {
        const char* what;
        float plotW, plotH;
        bool whole;
    };
    const Case cases[] = {
        {"a roomy plot", 600, 400, true},
        {"a small plot", 420, 230, false},
        {"a narrow, short plot", 260, 160, false},
    };
    const QRgb panel = studytest::inkOver(theme.bgPanel & 0xFFFFFF, 0xF0, kCrosshairGround);
    for (const Case& c : cases) {
        CoordinateMapper m;
        m.plotLeft = 10;
        m.plotTop = 30;
        m.plotHeight = c.plotH;
        m.priceHi = 150;
        m.priceSpan = 60;
        m.barWidth = c.plotW / 40;
        ChartCrosshairInputs in;
        in.pointerX = int(10 + c.plotW / 2);
        in.pointerY = int(30 + c.plotH / 2);
        in.width = int(c.plotW) + 80;
        in.mapper = &m;
        in.plotLeft = 10;
        in.plotTop = 30;
        in.plotWidth = c.plotW;
        in.plotHeight = c.plotH;
        in.visibleCount = 40;
        in.rows = rows.data();
        in.rowCount = rows.size();
        in.theme = &theme;
        QImage img(in.width, int(c.plotH) + 60, QImage::Format_ARGB32_Premultiplied);
        img.fill(kCrosshairGround);
        SkCanvas canvas(&img);
        ChartShapedText text;
        ChartCrosshair crosshair;
        crosshair.paint(&canvas, in, text);
        // The card's extent along its left margin and its top row.
        int height = 0, width = 0;
        while (34 + 2 + height < img.height() && studytest::nearColour(img.pixel(14 + 3, 34 + 2 + height), panel))
            ++height;
        while (14 + 2 + width < img.width() && studytest::nearColour(img.pixel(14 + 2 + width, 34 + 2), panel))
            ++width;
        EXPECT_GT(height, 8) << c.what << ": the card shows";
        EXPECT_LE(width, c.plotW) << c.what << ": within the plot";
        if (c.whole) {
            EXPECT_GE(height, 100) << c.what << ": the whole card";
            continue;
        }
        EXPECT_LE(height, 0.25 * c.plotH) << c.what << ": the bars below stay in sight";
        // Its values are on it: text pixels inside the card.
        int inked = 0;
        for (int y = 34 + 2; y < 34 + height; ++y)
            for (int x = 14 + 4; x < 14 + width; ++x)
                inked += studytest::nearColour(img.pixel(x, y), panel, 24) ? 0 : 1;
        EXPECT_GT(inked, 150) << c.what << ": the values show";
    }
}

} // namespace
} // namespace quorvane
