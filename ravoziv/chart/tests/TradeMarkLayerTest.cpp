// The reviewed round trip as a layer of the chart: the band between its best and worst prices
// spans its open to its close, each line at its price in its colour, a triangle per fill at the
// middle of its bar, the result over the entry, and a cleared mark leaves the chart as it was.
#include "ChartPixelKit.h"
#include "ChartTestBars.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartTimeAxis.h"
#include "data/SnapshotStore.h"
#include "chart/TradeMarkLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartView.h"
#include "ChartStudyFixture.h"

#include "chart/Viewport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

constexpr int kMarkBars = 120;
int64_t markBarMs(int i) { return (kStudyLastStartSec - int64_t(kMarkBars - 1 - i) * 60) * 1000; }

// The chart read without its volume profile or the pointer over it: the mark alone changes it.
void showMarkAlone(OwnedChart& c) {
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    c->view().setPointerForTest(-1, -1);
}

} // namespace

TEST_F(ChartStudyTest, TheReviewedRoundTripLiesAtItsTimesAndPrices) {
    auto c = ownedLoadedChart(kMarkBars, QSize(900, 600));
    showMarkAlone(c);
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

// Zoomed into the middle of a long swing, the trip's band vanished: both its open and its close
// lay outside the bars in view, and the band took that for a trip wholly off screen. It lies
// across the whole plot; a trip that ended before the bars in view still draws nothing.
TEST_F(ChartStudyTest, ATripHeldAcrossTheWholeViewKeepsItsBandAcrossThePlot) {
    constexpr int kBars = 300;
    const auto barMs = [](int i) { return (kStudyLastStartSec - int64_t(kBars - 1 - i) * 60) * 1000; };
    auto c = ownedLoadedChart(kBars, QSize(900, 600));
    showMarkAlone(c);
    // The trader zooms in on bars 100 to about 160.
    c->view().viewportToMove().barWidth = 12;
    c->view().viewportToMove().setFirstClamped(100, kBars);
    // The range shown eases to the bars now in view before the picture holds still.
    const auto settled = [&] {
        QImage shot;
        for (int i = 0; i < 400 && (i < 2 || c->framePacing().isRangeAnimating()); ++i) {
            c->scene().prepareFrame();
            shot = c->scene().renderSceneToImage();
        }
        return shot;
    };
    const QImage plain = settled();
    const ChartView::Layout& lay = c->view().layout();
    const int first = int(lay.visibleFirst), count = int(lay.visibleCount);
    ASSERT_EQ(first, 100);
    ASSERT_LT(first + count + 20, kBars);
    const double mid = (lay.shownPriceLo + lay.shownPriceHi) / 2, span = lay.shownPriceHi - lay.shownPriceLo;
    // The plot inside its edge: the price pill on the axis beside it keeps moving.
    const QRect plot(int(lay.plotLeft), int(lay.plotTop), int(lay.plotWidth) - 2, int(lay.plotHeight));
    const ChartTheme& theme = c->chartTheme();

    struct Case {
        const char* what;
        int openBar, closeBar;
        bool band;
    };
    const Case cases[] = {{"held across the view", first - 20, first + count + 20, true},
                          {"closed before the view", first - 40, first - 10, false},
                          {"opened after the view", first + count + 5, first + count + 15, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ChartTradeMark mark;
        mark.active = true;
        mark.openMs = barMs(k.openBar) + 30000;
        mark.closeMs = barMs(k.closeBar) + 30000;
        mark.favourablePrice = mid + span / 5;
        mark.adversePrice = mid - span / 5;
        mark.netPnl = 250;
        c->layers().get<TradeMarkLayer>().setMark(mark);
        const QImage shot = settled();
        if (!k.band) {
            c->layers().get<TradeMarkLayer>().clear();
            const QImage ref = settled();
            EXPECT_EQ(pixelsChanged(ref, shot, plot), 0);
            continue;
        }
        const CoordinateMapper m = c->view().priceMapper();
        const int by = int((m.priceToY(mark.favourablePrice) + m.priceToY(mark.adversePrice)) / 2);
        // At both ends of the plot and in its middle, the accent lies faintly over the candles.
        for (const float at : {0.02f, 0.5f, 0.98f}) {
            const int bx = int(lay.plotLeft + at * lay.plotWidth);
            EXPECT_TRUE(nearColour(shot.pixel(bx, by), inkOver(theme.accent, 0x1e, plain.pixel(bx, by)))) << at;
        }
    }
}

// The minute before a weekend: a fill in its last seconds was placed by the length to the next
// bar, Monday's, two days on, and stood at the bar's open, left of its centre. It stands right of
// the centre, as in any other minute.
TEST_F(ChartStudyTest, AFillInTheLastSecondsBeforeAGapStandsAtTheBarsClose) {
    constexpr int kBars = 120, kGapAt = 60;
    QJsonDocument doc = QJsonDocument::fromJson(charttest::wavePayload(kBars, kStudyLastStartSec));
    QJsonObject root = doc.object();
    QJsonArray bars = root.value("ohlc").toArray();
    for (int i = 0; i < kGapAt; ++i) {
        QJsonObject b = bars[i].toObject();
        b["time"] = b.value("time").toInteger() - 2 * 86400;
        bars[i] = b;
    }
    root["ohlc"] = bars;
    OwnedChart c(&engine);
    c->series().setNowForTest(kStudyNowMs);
    c->widget()->resize(QSize(900, 600));
    c->setSymbol(QStringLiteral("ES"));
    c->setTimeframe(QStringLiteral("1m"));
    ASSERT_TRUE(
        SnapshotStore::instance().ingestChartJson("ES", "1m", QJsonDocument(root).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(waitFor([&] { return c->series().barCountForTest() == uint64_t(kBars); }));
    c->scene().prepareFrame();
    const uint64_t before = kGapAt - 1;
    ASSERT_GE(before, c->view().layout().visibleFirst);
    const int64_t startMs = (kStudyLastStartSec - int64_t(kBars - 1 - int(before)) * 60 - 2 * 86400) * 1000;
    ASSERT_EQ(c->series().barIndexAt(startMs + 55000), int64_t(before));
    const float centre = c->view().priceMapper().xForRow(double(before));
    const float body = c->overlays().timeAxis()->bodyWidth();
    ASSERT_GE(body, 2.0f);
    // 55 of its 60 seconds: 0.42 of the body right of the centre, as in the minute after it.
    EXPECT_NEAR(c->overlays().tradeTimeToX(startMs + 55000) - centre, (55.0 / 60 - 0.5) * body, 0.05);
    const int64_t afterStartMs = (kStudyLastStartSec - int64_t(kBars - 1 - kGapAt) * 60) * 1000;
    EXPECT_NEAR(c->overlays().tradeTimeToX(afterStartMs + 55000) - c->view().priceMapper().xForRow(double(kGapAt)),
                (55.0 / 60 - 0.5) * body, 0.05);
}

// A fill beyond the prices in view was held 6 px inside the plot with its triangle reaching 5 px
// past the plot's edge, and three lots bought at one print on one bar drew one triangle over the
// other two. Each triangle now lies whole inside the plot, and fills on one bar stack apart.
TEST_F(ChartStudyTest, FillTrianglesLieWholeInsideThePlotAndApartOnOneBar) {
    auto c = ownedLoadedChart(kMarkBars, QSize(900, 600));
    showMarkAlone(c);
    c->scene().prepareFrame();
    const QImage plain = c->scene().renderSceneToImage();
    const ChartView::Layout& lay = c->view().layout();
    const int first = int(lay.visibleFirst), count = int(lay.visibleCount);
    const int openBar = first + count / 4, highBar = first + count / 2, lowBar = first + 3 * count / 4;
    const double mid = (lay.shownPriceLo + lay.shownPriceHi) / 2, span = lay.shownPriceHi - lay.shownPriceLo;
    ChartTradeMark mark;
    mark.active = true;
    mark.openMs = markBarMs(openBar) + 30000;
    mark.closeMs = markBarMs(lowBar) + 30000;
    mark.netPnl = 250;
    mark.fills = {ChartTradeMarkFill{mark.openMs, mid, 1, true, true},
                  ChartTradeMarkFill{mark.openMs, mid, 1, true, true},
                  ChartTradeMarkFill{mark.openMs, mid, 1, true, true},
                  ChartTradeMarkFill{markBarMs(highBar) + 30000, lay.shownPriceHi + span, 1, false, true},
                  ChartTradeMarkFill{mark.closeMs, lay.shownPriceLo - span, 3, true, false}};
    c->layers().get<TradeMarkLayer>().setMark(mark);
    c->scene().prepareFrame();
    const QImage marked = c->scene().renderSceneToImage();
    const CoordinateMapper m = c->view().mapperFor(lay.viewport, lay.shownPriceLo, lay.shownPriceHi);
    const int T = int(lay.plotTop), B = int(lay.plotTop + lay.plotHeight);

    // The three lots: a triangle 3 to 11 px under the price, the next two 9 and 18 px further.
    const int x = int(std::floor(m.xForRow(openBar))), y = int(m.priceToY(mid));
    for (const int below : {0, 9, 18}) {
        SCOPED_TRACE(below);
        EXPECT_GT(pixelsChanged(plain, marked, QRect(x - 2, y + 6 + below, 5, 4)), 4) << "a triangle of its own";
    }
    // The fills beyond the prices in view: held at the edge, nothing drawn past it, the apex whole.
    const int xh = int(std::floor(m.xForRow(highBar))), xl = int(std::floor(m.xForRow(lowBar)));
    EXPECT_EQ(pixelsChanged(plain, marked, QRect(xh - 6, T - 6, 13, 6)), 0) << "above the plot";
    EXPECT_GT(pixelsChanged(plain, marked, QRect(xh - 2, T + 5, 5, 3)), 0) << "the sell's apex";
    EXPECT_EQ(pixelsChanged(plain, marked, QRect(xl - 6, B + 1, 13, 6)), 0) << "under the plot";
    EXPECT_GT(pixelsChanged(plain, marked, QRect(xl - 2, B - 8, 5, 3)), 0) << "the buy's apex";
}
