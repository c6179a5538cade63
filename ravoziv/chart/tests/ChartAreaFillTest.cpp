// The area fill on its own: under the closes in view only, in the up colour when the view rose
// and the down colour when it fell (the forming bar has no say), fading towards the plot's bottom
// and clipped to the plot.
#include "chart/ChartAreaFill.h"
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

#include "quorvane_engine.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

using namespace quorvane;

TEST(ChartAreaFill, UnderTheClosesInTheColourOfTheViewsDirectionFadingDown) {
    struct Case {
        const char* what;
        double firstClose, lastClose, formingClose;
        bool up;
    };
    const Case cases[] = {
        {"a rising view", 99, 101, 101, true},
        {"a falling view", 101, 99, 99, false},
        {"the forming bar does not turn it", 99, 101, 91, true},
    };
    constexpr int kW = 500, kH = 200, kBars = 40;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<QuorvaneChartV2HaBar> rows(kBars + 1);
        for (int i = 0; i < kBars; ++i)
            rows[size_t(i)].ha_close = k.firstClose + (k.lastClose - k.firstClose) * i / (kBars - 1);
        rows[kBars].ha_close = k.formingClose;
        ChartTheme theme;
        // Prices 90..110 over 200 pixels, 10-pixel slots; the plot ends 100 pixels short of the view.
        CoordinateMapper m;
        m.plotHeight = kH;
        m.priceHi = 110;
        m.priceSpan = 20;
        m.barWidth = 10;
        const ChartAreaFill fill{rows.data(), uint64_t(rows.size()), 0, kBars, 0, 0, 300, kH, &theme};
        QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), img.bits(), size_t(img.bytesPerLine()));
        fill.paint(surface->getCanvas(), m);
        surface->endPainting();

        const QRgb under = img.pixel(150, 115), deeper = img.pixel(150, 185);
        const uint32_t ink = k.up ? theme.up : theme.down;
        const auto strongest = [](uint32_t c) { return (c & 0xff) > ((c >> 16) & 0xff) ? 2 : 0; }; // blue or red
        const auto channel = [](QRgb c, int which) { return which == 2 ? qBlue(c) : qRed(c); };
        const int main = strongest(ink), other = 2 - main;
        EXPECT_GT(channel(under, main), channel(under, other) + 10) << "in the direction's colour";
        EXPECT_LE(channel(under, main), int(((main == 2 ? ink : ink >> 16) & 0xff) * 0x44 / 255) + 2)
            << "no stronger than the fill's own alpha";
        EXPECT_GT(channel(under, main), channel(deeper, main)) << "fading towards the bottom";
        EXPECT_EQ(img.pixel(150, 60) & 0xFFFFFF, 0u) << "nothing above the closes";
        EXPECT_EQ(img.pixel(350, 150) & 0xFFFFFF, 0u) << "nothing beyond the plot";
    }
}
