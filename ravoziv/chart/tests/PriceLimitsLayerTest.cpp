// The price-limit notice as a layer of the chart: off by default it draws nothing; switched on
// it lays its band along the bottom-left of the price pane, and a narrower chart takes a shorter
// version of the notice that still ends inside the pane.
#include "ChartStudyFixture.h"

#include "chart/ChartView.h"
#include "chart/PriceLimitsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartScene.h"

#include <QImage>

#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

QRgb panelOver(uint32_t ink, int alpha, QRgb under) {
    const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
    return qRgb(mix(int((ink >> 16) & 0xff), qRed(under)), mix(int((ink >> 8) & 0xff), qGreen(under)),
                mix(int(ink & 0xff), qBlue(under)));
}

bool inkClose(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

} // namespace

TEST_F(ChartStudyTest, ThePriceLimitNoticeLiesAlongTheBottomLeftAndShortensToFit) {
    int bandWidth[2] = {0, 0};
    const int widths[2] = {1200, 560};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(widths[i]);
        auto c = ownedLoadedChart(120, QSize(widths[i], 600));
        c->view().setPointerForTest(-1, -1);
        ASSERT_FALSE(c->layers().get<PriceLimitsLayer>().enabled()) << "off for a new trader";
        c->scene().prepareFrame();
        const QImage off = c->scene().renderSceneToImage();
        c->layers().get<PriceLimitsLayer>().setEnabled(true);
        c->scene().prepareFrame();
        const QImage on = c->scene().renderSceneToImage();
        ASSERT_EQ(c->layers().get<PriceLimitsLayer>().texts().size(), 4);
        const int left = int(std::ceil(c->view().layout().plotLeft)), bottom = int(c->view().layout().plotTop + c->view().layout().plotHeight);
        const int right = int(c->view().layout().plotLeft + c->view().layout().plotWidth);
        // The band's top row, above the text: the panel colour over what lay there.
        const int y = bottom - 13;
        int x = left + 1;
        while (x < right && inkClose(on.pixel(x, y), panelOver(c->chartTheme().bgPanel, 0xd8, off.pixel(x, y))))
            ++x;
        bandWidth[i] = x - left;
        EXPECT_GT(bandWidth[i], 60) << "the notice's band";
        EXPECT_LE(x, right - 4) << "it ends inside the pane";
        for (const int above : {bottom - 16, bottom - 40})
            for (int px = left; px < left + bandWidth[i]; px += 7)
                ASSERT_EQ(on.pixel(px, above), off.pixel(px, above)) << "nothing above the band, x " << px;
        c->layers().get<PriceLimitsLayer>().setEnabled(false);
        c->scene().prepareFrame();
        const QImage again = c->scene().renderSceneToImage();
        for (int px = left; px < left + bandWidth[i]; px += 3)
            ASSERT_EQ(again.pixel(px, y), off.pixel(px, y)) << "switched off, the band is gone";
    }
    EXPECT_LT(bandWidth[1], bandWidth[0]) << "the narrow chart shows a shorter version";
}
