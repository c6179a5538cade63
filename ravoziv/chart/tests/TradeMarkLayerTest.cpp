// The reviewed round trip as a layer of the chart: the band between its best and worst prices
// spans its open to its close, each line at its price in its colour, a triangle per fill at the
// middle of its bar, the result over the entry, and a cleared mark leaves the chart as it was.
#include "ChartPixelKit.h"
#include "chart/ChartScene.h"
#include "chart/TradeMarkLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartView.h"
#include "ChartStudyFixture.h"

#include "chart/Viewport.h"

#include <QImage>

#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

constexpr int kMarkBars = 120;
int64_t markBarMs(int i) { return (kStudyLastStartSec - int64_t(kMarkBars - 1 - i) * 60) * 1000; }

} // namespace

TEST_F(ChartStudyTest, TheReviewedRoundTripLiesAtItsTimesAndPrices) {
    auto c = ownedLoadedChart(kMarkBars, QSize(900, 600));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    c->view().setPointerForTest(-1, -1);
    c->scene().prepareFrame();
    const QImage plain = c->scene().renderSceneToImage();
    const int first = int(c->view().layout().visibleFirst), count = int(c->view().layout().visibleCount);
    const int openBar = first + count / 4, closeBar = first + count / 2;
    const double mid = (c->view().layout().shownPriceLo + c->view().layout().shownPriceHi) / 2,
                 span = c->view().layout().shownPriceHi - c->view().layout().shownPriceLo;
    ChartTradeMark mark;
    mark.active = true;
    mark.openMs = markBarMs(openBar) + 30000; // the middle of its minute: the centre of its slot
    mark.closeMs = markBarMs(closeBar) + 30000;
    mark.favourablePrice = mid + span / 5;
    mark.adversePrice = mid - span / 5;
    mark.netPnl = 250;
    c->layers().get<TradeMarkLayer>().setMark(mark);
    c->scene().prepareFrame();
    const QImage band = c->scene().renderSceneToImage();

    const CoordinateMapper m = c->view().mapperFor(c->view().layout().viewport, c->view().layout().shownPriceLo,
                                                   c->view().layout().shownPriceHi);
    const float x0 = m.xForRow(openBar), x1 = m.xForRow(closeBar);
    const float yf = m.priceToY(mark.favourablePrice), ya = m.priceToY(mark.adversePrice);
    const ChartTheme& theme = c->chartTheme();
    // Inside the band the accent lies faintly over the candles; beside it nothing changed.
    const int bx = int((x0 + x1) / 2), by = int((yf + ya) / 2);
    EXPECT_TRUE(nearColour(band.pixel(bx, by), inkOver(theme.accent, 0x1e, plain.pixel(bx, by))));
    EXPECT_EQ(pixelsChanged(plain, band, QRect(int(x0) - 30, int(yf) + 2, 26, int(ya - yf) - 4)), 0) << "left of the open";
    EXPECT_EQ(pixelsChanged(plain, band, QRect(int(x1) + 4, int(yf) + 2, 26, int(ya - yf) - 4)), 0) << "right of the close";
    // The best price's line in the rising colour, the worst one's in the falling colour.
    struct Edge {
        const char* what;
        float y;
        uint32_t ink;
    };
    for (const Edge& e : {Edge{"best", yf, theme.up}, Edge{"worst", ya, theme.down}}) {
        const int y = int(std::floor(e.y));
        bool found = false;
        for (const int yy : {y - 1, y, y + 1})
            found = found || nearColour(band.pixel(bx, yy), inkOver(e.ink, 0x70, inkOver(theme.accent, 0x1e,
                                                                                          plain.pixel(bx, yy))),
                                        8) ||
                    nearColour(band.pixel(bx, yy), inkOver(e.ink, 0x70, plain.pixel(bx, yy)), 8);
        EXPECT_TRUE(found) << e.what << " line at y " << e.y;
    }

    // A filled entry triangle under its price at its fill's bar, and the result over the entry.
    mark.fills = {ChartTradeMarkFill{mark.openMs, mid, 1, true, true},
                  ChartTradeMarkFill{mark.closeMs, mid, 1, false, false}};
    c->layers().get<TradeMarkLayer>().setMark(mark);
    c->scene().prepareFrame();
    const QImage filled = c->scene().renderSceneToImage();
    const int tx = int(std::floor(x0)), ty = int(m.priceToY(mid)) + 8;
    EXPECT_TRUE(nearColour(filled.pixel(tx, ty), inkOver(theme.up, 0xe0, band.pixel(tx, ty)), 4))
        << "the entry's triangle";
    EXPECT_GT(pixelsChanged(band, filled, QRect(int(x0) - 30, int(c->view().layout().plotTop) + 2, 60, 14)), 20)
        << "the result";
    EXPECT_GT(pixelsChanged(band, filled, QRect(int(x1) - 6, int(m.priceToY(mid)) - 12, 13, 10)), 5) << "the exit";

    c->layers().get<TradeMarkLayer>().clear();
    c->scene().prepareFrame();
    // The plot as it was (the price axis beside it may set its labels anew on a later frame).
    const QRect plot(int(c->view().layout().plotLeft), int(c->view().layout().plotTop),
                     int(c->view().layout().plotWidth), int(c->view().layout().plotHeight));
    EXPECT_EQ(pixelsChanged(plain, c->scene().renderSceneToImage(), plot), 0) << "a cleared mark leaves nothing";
}
