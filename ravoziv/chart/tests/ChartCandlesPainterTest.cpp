// The price pass on its own: each candle's body in the colour its style gives it, the
// Heikin-Ashi colouring of real candles, the newest bar left to the forming candle, and the
// forming candle drawn from the live bar.
#include "chart/ChartCandlesPainter.h"
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"

#include "quorvane_engine.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

// Paints synthetic bars into a 200 by 200 image through the painter's two entry points, then reads
// one pixel per bar to see which colour its body took. candleMapper fixes the geometry, candleRow
// supplies prices and bodyAt picks the pixel; the three have to change together, because the pixel
// is worked out from 20-pixel slots and this price scale. Reading this ground colour back means
// that nothing was drawn there.
constexpr QRgb kCandleGround = 0xFF020202;

// Prices 90..110 over 200 pixels, bars 20 pixels wide from x 0.
CoordinateMapper candleMapper() {
    CoordinateMapper m;
    m.plotLeft = 0;
    m.plotTop = 0;
    m.plotHeight = 200;
    // With a span of 20 over 200 pixels a point is 10 pixels high, so price 100 lies at (110 -
    // 100) * 10 = 100, the row bodyAt reads.
    m.priceHi = 110;
    m.priceSpan = 20;
    m.barWidth = 20;
    m.firstPos = 0;
    return m;
}

// Real and Heikin-Ashi prices are set independently, so one bar can rise on the first and fall on
// the second. Each high and low lies one point beyond the body: open 95 and close 105 give 94 to
// 106.
QuorvaneChartV2HaBar candleRow(int64_t t, double open, double close, double haOpen, double haClose, uint8_t tier = 0) {
    QuorvaneChartV2HaBar r{};
    r.time = t;
    r.open = open;
    r.close = close;
    r.high = std::max(open, close) + 1;
    r.low = std::min(open, close) - 1;
    r.ha_open = haOpen;
    r.ha_close = haClose;
    r.ha_high = std::max(haOpen, haClose) + 1;
    r.ha_low = std::min(haOpen, haClose) - 1;
    r.climax_tier = tier;
    return r;
}

QImage paintCandles(const std::function<void(SkCanvas*)>& draw) {
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    // Filled first so that pixels the painter leaves alone have a known colour.
    img.fill(kCandleGround);
    SkCanvas canvas(&img);
    draw(&canvas);
    return img;
}

// The body's middle at the centre of slot `i`, between prices 95 and 105.
QRgb bodyAt(const QImage& img, int i) { return img.pixel(i * 20 + 10, 100); }

TEST(ChartCandlesPainterTest, EachBodyTakesTheColourOfItsStyle) {
    const ChartTheme theme;
    // Bar 1 rises on real prices and falls on Heikin-Ashi ones; bar 2 is the forming bar.
    const std::vector<QuorvaneChartV2HaBar> rows = {
        candleRow(0, 100, 100, 100, 100), candleRow(60, 95, 105, 105, 95, 2), candleRow(120, 95, 105, 95, 105)};
    struct Case {
        const char* what;
        bool haValues, haColour, climaxBodies;
        uint32_t body;
    };
    // Bar 1 carries climax tier 2 in all four cases, so the first three also show that the tier
    // has no effect on the body until climaxBodies is set.
    const Case cases[] = {
        {"real candles by their own direction", false, false, false, theme.up},
        {"real candles in the Heikin-Ashi direction", false, true, false, theme.down},
        {"Heikin-Ashi candles", true, false, false, theme.down},
        {"climax bodies in their class's colour", true, false, true, theme.climax[2]},
    };
    for (const Case& c : cases) {
        ChartCandleInputs in;
        in.rows = rows.data();
        in.rowCount = rows.size();
        in.visibleFirst = 0;
        // The newest bar is counted as visible, so its empty slot is the painter's doing and not a
        // matter of range.
        in.visibleCount = rows.size();
        in.plotWidth = 60;
        in.plotHeight = 200;
        in.barWidth = 16;
        in.haValues = c.haValues;
        in.haColour = c.haColour;
        in.climaxBodies = c.climaxBodies;
        in.theme = &theme;
        const CoordinateMapper m = candleMapper();
        const QImage img = paintCandles([&](SkCanvas* k) { ChartCandlesPainter::paintPrice(k, m, in); });
        EXPECT_EQ(bodyAt(img, 1), QRgb(c.body)) << c.what;
        EXPECT_EQ(bodyAt(img, 2), kCandleGround) << c.what << ": the newest bar is the forming candle's";
    }
}

TEST(ChartCandlesPainterTest, TheFormingCandleIsTheLiveBar) {
    const ChartTheme theme;
    // The stored newest row is flat at 100 on both price sets, so a falling or rising colour has
    // to come from the forming bar below.
    const std::vector<QuorvaneChartV2HaBar> rows = {candleRow(0, 100, 100, 100, 100),
                                                    candleRow(60, 100, 100, 100, 100)};
    ChartLiveBar::FormingBar f;
    f.seeded = true;
    f.realOpen = 105;
    f.realClose = 95;
    f.realHigh = 106;
    f.realLow = 94;
    f.haOpen = 95;
    f.haClose = 105;
    f.haHigh = 106;
    f.haLow = 94;
    ChartCandleInputs in;
    in.rows = rows.data();
    in.rowCount = rows.size();
    in.visibleCount = rows.size();
    in.plotWidth = 40;
    in.plotHeight = 200;
    in.barWidth = 16;
    in.theme = &theme;
    // Held by pointer, so clearing f.seeded later takes effect without filling the inputs again.
    in.forming = &f;
    const CoordinateMapper m = candleMapper();
    struct Case {
        const char* what;
        bool haValues;
        ChartCandleInputs::Series series;
        QRgb body;
    };
    const Case cases[] = {
        {"real: it fell since its open", false, ChartCandleInputs::Series::Candles, theme.down},
        {"Heikin-Ashi: it rose", true, ChartCandleInputs::Series::Candles, theme.up},
        {"a line chart has no forming candle", false, ChartCandleInputs::Series::Line, kCandleGround},
    };
    for (const Case& c : cases) {
        in.haValues = c.haValues;
        in.series = c.series;
        const QImage img = paintCandles([&](SkCanvas* k) { ChartCandlesPainter::paintFormingCandle(k, m, in); });
        EXPECT_EQ(bodyAt(img, 1), c.body) << c.what;
    }
    f.seeded = false;
    // The last case left the series at Line, which draws no forming candle anyway and would hide
    // what the unseeded bar does.
    in.series = ChartCandleInputs::Series::Candles;
    const QImage none = paintCandles([&](SkCanvas* k) { ChartCandlesPainter::paintFormingCandle(k, m, in); });
    EXPECT_EQ(bodyAt(none, 1), kCandleGround) << "an unseeded bar draws nothing";
}

} // namespace
} // namespace quorvane
