// What the study overlays put in the pixels: the payoff strip at the mapper's positions on a
// chart with a known chain, the status line without one, the cones and greeks left out during a
// drag, the sub-pane image at device scale 2 and its picture fallback, the legend rows at the
// crosshair, and a picture of everything together saved in dark and light.
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartEdgeLanes.h"
#include "chart/ChartView.h"
#include "chart/ChartGexData.h"
#include "chart/SessionStatsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartScene.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartOverlays.h"
#include "ChartCanvasV3TestAccess.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "chart/ChartStudies.h"
#include "ChartFrameTexts.h"
#include "ChartStudyFixture.h"

#include "chart/ChartOptionsChain.h"
#include "chart/StudyLegendLayer.h"
#include "chart/StudyPaneLayer.h"
#include "chart/ChartTheme.h"
#include "chart/ChartTrendPanel.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/skia_text.h"
#include "studies/ChartDrawnStudies.h"
#include "studies/SessionLevelsStudy.h"
#include "studies/SrZonesStudy.h"
#include "studies/TrendArchitectStudy.h"
#include "ChartBoxInk.h"
#include "core/Theme.h"
#include "market/GexRecords.h"
#include "KeptPictures.h"

#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace quorvane;
using namespace quorvane::studytest;
using namespace quorvane::charttest;

namespace {

// The fund chain expiring 2025-06-20, puts a point richer in volatility than calls.
QByteArray fineChain() { return fundChainAt600(16.0, "2025-06-20"); }

int differing(const QImage& a, const QImage& b, QRect area) {
    int n = 0;
    area = area.intersected(a.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class OverlayPixels : public ChartStudyTest {
protected:
    void SetUp() override {
        ChartStudyTest::SetUp();
        qputenv("QUORVANE_SHOT_NO_NET", "1");
    }
    void TearDown() override {
        qunsetenv("QUORVANE_SHOT_NO_NET");
        StudyPaneLayer::setFailSurfacesForTest(false);
        ChartStudyTest::TearDown();
    }
    // The chart as it shows once its studies came back from the pool.
    static QImage frame(ChartCanvasV3& chart, float scale = 1) {
        EXPECT_TRUE(poolSettled(chart));
        chart.scene().prepareFrame();
        return chart.scene().renderSceneToImage(scale);
    }
};

} // namespace

TEST_F(OverlayPixels, PayoffProfileSitsOnEitherSideOfItsZeroAxis) {
    auto plain = loadedChart();
    auto chart = loadedChart();
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", fineChain()));
    chart->studies().addStudy("payoff");
    ASSERT_FALSE(chart->studies().optionsChain().greekPts().empty());
    const QImage base = frame(*plain), img = frame(*chart);
    const float L = chart->view().layout().plotLeft, W = chart->view().layout().plotWidth,
                T = chart->view().layout().plotTop, B = T + chart->view().layout().plotHeight;
    const int x0 = int(L + 0.1f * W);
    // A long call loses its premium below the strike (left of the axis) and gains above the
    // breakeven (right of it).
    const CoordinateMapper m = chart->view().mapperFor(
        chart->view().layout().viewport, chart->view().layout().shownPriceLo, chart->view().layout().shownPriceHi);
    double strike = 0;
    for (const auto& p : chart->studies().optionsChain().greekPts())
        if (std::abs(p.strike - chart->studies().optionsChain().chainSpot()) <
            std::abs(strike - chart->studies().optionsChain().chainSpot()))
            strike = p.strike;
    const int yLoss = int(B) - 6;
    ASSERT_GT(m.yToPrice(float(yLoss)), 0.0);
    ASSERT_LT(m.yToPrice(float(yLoss)), strike);
    EXPECT_GT(differing(base, img, QRect(x0 - 4, yLoss - 2, 3, 4)), 0);
    EXPECT_EQ(differing(base, img, QRect(x0 + 3, yLoss - 2, 6, 4)), 0);
    const int yGain = int(T) + 60;
    ASSERT_GT(m.yToPrice(float(yGain)), strike + 2);
    EXPECT_GT(differing(base, img, QRect(x0 + 2, yGain - 2, 3, 4)), 0);
    EXPECT_EQ(differing(base, img, QRect(x0 - 9, yGain - 2, 6, 4)), 0);
    // Nothing is drawn right of the strip below the breakeven line except that line.
    EXPECT_EQ(differing(base, img, QRect(int(L + 0.5f * W), yLoss - 2, 40, 4)), 0);
}

// The chart-drawn overlays each put their lines at the prices their own figures give: the sigma
// bands one deviation either side of the last price, the cones' midline at their anchor from
// their first bar to their last, the session levels at the prior day's prices and the zones over
// their price bands.
TEST_F(OverlayPixels, EachChartDrawnOverlayLiesAtItsPrices) {
    // A stretch of plot pixels that must show the overlay: at least `share` of them differ from
    // the same chart without it (a dashed line leaves gaps).
    struct Mark {
        float x0, x1, y;
        double share;
        std::string what;
    };
    struct Case {
        const char* type;
        std::function<std::vector<Mark>(ChartCanvasV3&, const studies::Study&, const CoordinateMapper&)> marks;
    };
    const auto midline = [](ChartCanvasV3& c, const CoordinateMapper& m, size_t s, int n, double anchor) {
        return Mark{m.xForRow(double(s)) + 2, m.xForRow(double(s + size_t(n - 1))) - 2, std::round(m.priceToY(anchor)),
                    0.25, "midline"};
    };
    const Case cases[] = {
        {"sigma",
         [](ChartCanvasV3& c, const studies::Study&, const CoordinateMapper& m) {
             double sd = 0;
             EXPECT_TRUE(c.studies().volCones().sigmaStats(c.studies().overlayFrame(), sd));
             const double p = charttest::lastClose(c);
             const float L = c.view().layout().plotLeft, R = L + 0.7f * c.view().layout().plotWidth;
             return std::vector<Mark>{{L, R, std::round(m.priceToY(p + sd)), 0.3, "+1SD"},
                                      {L, R, std::round(m.priceToY(p - sd)), 0.3, "-1SD"},
                                      {L, R, std::round(m.priceToY(p)), 0.9, "fill at the price"}};
         }},
        {"cone",
         [&](ChartCanvasV3& c, const studies::Study&, const CoordinateMapper& m) {
             size_t s = 0;
             int n = 0;
             double anchor = 0;
             double sigma = 0;
             EXPECT_TRUE(c.studies().volCones().volConeStats(c.studies().overlayFrame(), s, n, sigma, anchor));
             return std::vector<Mark>{midline(c, m, s, n, anchor)};
         }},
        {"algocone",
         [&](ChartCanvasV3& c, const studies::Study& st, const CoordinateMapper& m) {
             size_t s = 0;
             int n = 0;
             double anchor = 0;
             const std::vector<double>* cum = nullptr;
             EXPECT_TRUE(c.studies().volCones().algoConeStats(c.studies().overlayFrame(),
                                                              studies::chartForecastModel(st), s, n, anchor, &cum));
             return std::vector<Mark>{midline(c, m, s, n, anchor)};
         }},
        {"sessions",
         [](ChartCanvasV3& c, const studies::Study& st, const CoordinateMapper& m) {
             const auto& levels = dynamic_cast<const studies::SessionLevelsStudy&>(st);
             EXPECT_TRUE(levels.hasPriorDay);
             std::vector<Mark> out;
             const float L = c.view().layout().plotLeft, R = L + 0.5f * c.view().layout().plotWidth;
             for (const auto& [price, name] : {std::pair{levels.priorHigh, "PDH"}, std::pair{levels.priorLow, "PDL"},
                                               std::pair{levels.priorClose, "PDC"}})
                 if (price > c.view().layout().shownPriceLo && price < c.view().layout().shownPriceHi)
                     out.push_back({L, R, std::round(m.priceToY(price)), 0.3, name});
             return out;
         }},
        {"srzones",
         [](ChartCanvasV3& c, const studies::Study& st, const CoordinateMapper& m) {
             const auto& zones = dynamic_cast<const studies::SrZonesStudy&>(st);
             std::vector<Mark> out;
             for (const studies::SrZone& z : zones.zones) {
                 const double mid = (z.lo + z.hi) / 2;
                 if (out.size() < 2 && mid > c.view().layout().shownPriceLo && mid < c.view().layout().shownPriceHi)
                     out.push_back({c.view().layout().plotLeft + 10,
                                    c.view().layout().plotLeft + c.view().layout().plotWidth - 80,
                                    std::round(m.priceToY(mid)), 0.6, "zone band"});
             }
             return out;
         }},
    };
    for (const Case& k : cases) {
        auto plain = loadedChart(1600, QSize(900, 600));
        auto chart = loadedChart(1600, QSize(900, 600));
        plain->view().setPointerForTest(-1, -1);
        chart->view().setPointerForTest(-1, -1);
        const uint64_t id = chart->studies().addStudy(k.type);
        ASSERT_NE(id, 0u) << k.type;
        const QImage base = frame(*plain), img = frame(*chart);
        const CoordinateMapper m = chart->view().mapperFor(
            chart->view().layout().viewport, chart->view().layout().shownPriceLo, chart->view().layout().shownPriceHi);
        const std::vector<Mark> marks = k.marks(*chart, *chart->studies().studyManager()->find(id)->study, m);
        EXPECT_FALSE(marks.empty()) << k.type << ": nothing of it in view";
        for (const Mark& mark : marks) {
            ASSERT_GT(mark.x1 - mark.x0, 20) << k.type << " " << mark.what;
            ASSERT_GT(mark.y, chart->view().layout().plotTop) << k.type << " " << mark.what;
            ASSERT_LT(mark.y, chart->view().layout().plotTop + chart->view().layout().plotHeight)
                << k.type << " " << mark.what;
            // The line's own row, give or take the half pixel of its snap.
            int best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                best = std::max(best,
                                differing(base, img, QRect(int(mark.x0), int(mark.y) + dy, int(mark.x1 - mark.x0), 1)));
            EXPECT_GE(best, int(mark.share * (mark.x1 - mark.x0))) << k.type << " " << mark.what;
        }
        // Nothing spills over the rim left of the plot.
        EXPECT_EQ(differing(base, img, QRect(0, 0, int(chart->view().layout().plotLeft) - 1, chart->height())), 0)
            << k.type;
    }
}

// The sigma bands and the R:R planner's stop stand one deviation of the visible closes from the
// price. A halted index at 154520.29 summed its closes and their squares at full size, and the
// rounding left over read as a deviation of a few hundredths: bands hugging the price and a stop
// a hair from the entry, where a market standing still has no deviation to draw. Moving, the
// deviation is the closes' own.
TEST_F(OverlayPixels, AHaltedSymbolHasNoDeviationAtAnyPriceLevel) {
    const struct {
        const char* symbol;
        double base, amplitude;
    } rows[] = {{"NQ", 154520.29, 0.0}, {"NQ", 95403.3, 0.0},    {"NQ", 189601.43, 0.0},
                {"ES", 5000.25, 0.0},   {"NQ", 154520.29, 30.0}, {"SHIBUSD", 0.00001234, 0.0000004}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.symbol) + " at " + std::to_string(row.base) + " moving " +
                     std::to_string(row.amplitude));
        const QString symbol = QString::fromLatin1(row.symbol);
        auto chart =
            loadedChart(200, QSize(900, 600), symbol,
                        charttest::scaledWavePayload(200, kStudyLastStartSec, 60, row.base, row.amplitude, row.symbol));
        chart->studies().addStudy("sigma");
        frame(*chart);
        const StudyOverlayFrame f = chart->studies().overlayFrame();
        ASSERT_GE(f.visibleCount, 3u);
        double sd = -1;
        const bool shown = chart->studies().volCones().sigmaStats(f, sd);
        if (row.amplitude == 0) {
            EXPECT_FALSE(shown) << "a deviation of " << sd;
            continue;
        }
        // Two passes: the mean, then the mean square distance from it.
        double mean = 0, var = 0;
        for (uint64_t i = f.visibleFirst; i < f.visibleFirst + f.visibleCount; ++i)
            mean += f.rows[i].ha_close / double(f.visibleCount);
        for (uint64_t i = f.visibleFirst; i < f.visibleFirst + f.visibleCount; ++i)
            var += (f.rows[i].ha_close - mean) * (f.rows[i].ha_close - mean) / double(f.visibleCount);
        ASSERT_TRUE(shown);
        EXPECT_NEAR(sd, std::sqrt(var), 1e-9 * std::sqrt(var));
    }
}

// A minute chart's volatility cone runs past the prices in view: both its upper edges leave the
// plot, both labels stood at its top, and "2SD 95%" and "1SD 68%" were painted over each other
// into one smudge. The inner edge's label stands a row under the outer one, at either density.
TEST_F(OverlayPixels, TheConesLabelsBeyondThePlotStandOneUnderTheOther) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        auto plain = loadedChart(1600, QSize(900, 600));
        auto chart = loadedChart(1600, QSize(900, 600));
        plain->view().setPointerForTest(-1, -1);
        chart->view().setPointerForTest(-1, -1);
        ASSERT_NE(chart->studies().addStudy("cone"), 0u);
        const QImage base = frame(*plain, scale), img = frame(*chart, scale);
        size_t s = 0;
        int n = 0;
        double sigma = 0, anchor = 0;
        ASSERT_TRUE(chart->studies().volCones().volConeStats(chart->studies().overlayFrame(), s, n, sigma, anchor));
        const ChartView::Layout& lay = chart->view().layout();
        ASSERT_GT(anchor * std::exp(sigma * std::sqrt(double(n - 1))), lay.shownPriceHi)
            << "both upper edges leave the plot";
        const float R = lay.plotLeft + lay.plotWidth, T = lay.plotTop;
        // The labels' column at the plot's right: the outer one's row over T + 9, the inner one's
        // a row lower. The cone's faint fill under them shifts a pixel by a few levels; a label's
        // ink by far more.
        const auto inked = [&](float top, float bottom) {
            int n = 0;
            for (int y = int(top * scale); y < int(bottom * scale); ++y)
                for (int x = int((R - 60) * scale); x < int((R - 4) * scale); ++x) {
                    const QRgb a = img.pixel(x, y), b = base.pixel(x, y);
                    n += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))}) > 40;
                }
            return n;
        };
        EXPECT_GT(inked(T + 1, T + 10), 10) << "2SD 95%";
        EXPECT_GT(inked(T + 12, T + 20), 10) << "1SD 68%";
    }
}

TEST_F(OverlayPixels, WithoutAChainOnlyTheStatusLineIsDrawn) {
    auto plain = loadedChart();
    auto chart = loadedChart();
    plain->view().setPointerForTest(850, 500);
    chart->view().setPointerForTest(850, 500); // the legends move down and leave the title row free
    chart->studies().addStudy("payoff");
    ASSERT_TRUE(chart->studies().optionsChain().greekPts().empty());
    const QImage base = frame(*plain), img = frame(*chart);
    const float L = chart->view().layout().plotLeft, T = chart->view().layout().plotTop,
                B = T + chart->view().layout().plotHeight;
    EXPECT_GT(differing(base, img, QRect(int(L + 6), int(T + 4), 120, 12)), 0) << "status line";
    EXPECT_EQ(differing(base, img,
                        QRect(int(L), int(T + 40), int(0.2f * chart->view().layout().plotWidth), int(B - T - 120))),
              0)
        << "no profile";
}

TEST_F(OverlayPixels, GreeksAndConesAreLeftOutWhileDragging) {
    auto chart = loadedChart();
    auto plain = loadedChart();
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", fineChain()));
    chart->studies().addStudy("greeks");
    chart->studies().addStudy("deltacone");
    chart->view().setPointerForTest(850, 500);
    plain->view().setPointerForTest(850, 500);
    const QRect strip(int(chart->view().layout().plotLeft), int(chart->view().layout().plotTop + 45),
                      int(0.2f * chart->view().layout().plotWidth), int(chart->view().layout().plotHeight - 140));
    const QImage still = frame(*chart), base = frame(*plain);
    EXPECT_GT(differing(base, still, strip), 50);
    chart->navigation().setPanActive(true);
    plain->navigation().setPanActive(true);
    const QImage dragged = frame(*chart), baseDragged = frame(*plain);
    EXPECT_EQ(differing(baseDragged, dragged, strip), 0);
}

TEST_F(OverlayPixels, SubpaneImageAtDeviceScaleTwoAndThePictureFallback) {
    auto chart = loadedChart(200, QSize(800, 600));
    chart->studies().addStudy("rsi");
    chart->scene().prepareFrame();
    ASSERT_EQ(chart->studies().studyPanes().size(), 1u);
    frame(*chart, 2.0f);
    // At device scale 2 the image holds the pane band at twice the widget's resolution.
    const auto band = chart->studies().studyPanes()[0];
    EXPECT_EQ(chart->studies().subpaneRasterForTest().width(), 1600);
    EXPECT_EQ(chart->studies().subpaneRasterForTest().height(),
              int(std::ceil(2 * (band.top + band.height))) - int(std::floor(2 * (band.top - 3))));
    EXPECT_TRUE(chart->studies().hasSubpaneImage());
    const uint64_t misses = chart->studies().subpaneCacheMisses();
    frame(*chart, 2.0f);
    EXPECT_EQ(chart->studies().subpaneCacheMisses(), misses) << "an unchanged key reuses the image";

    // Without a surface the picture is drawn instead, and the pane still shows the study.
    const auto pane = chart->studies().studyPanes()[0];
    const QImage withImage = frame(*chart);
    StudyPaneLayer::setFailSurfacesForTest(true);
    chart->studies().addStudy("ema"); // a new configuration misses the cache
    const QImage fallback = frame(*chart);
    EXPECT_FALSE(chart->studies().hasSubpaneImage());
    const QRect paneRect(int(chart->view().layout().plotLeft), int(pane.top + 16),
                         int(chart->view().layout().plotWidth), int(pane.height - 18));
    const uint32_t bg = chart->chartTheme().bg | 0xFF000000u;
    int ink = 0;
    for (int y = paneRect.top(); y <= paneRect.bottom(); ++y)
        for (int x = paneRect.left(); x <= paneRect.right(); ++x)
            ink += (fallback.pixel(x, y) | 0xFF000000u) != bg;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(differing(withImage, fallback, paneRect), 0) << "the picture draws what the image showed";
}

// The readout card's last row, the bar's delta, lay under the first study's legend row: with the
// pointer over the plot the first row's backing began 105 px below the plot's top, inside the card
// that reaches 118 px down, and covered "DLT" and its value. The card reads whole over a chart with
// studies as over one without, at either pixel density, and the rows stand clear below it.
TEST_F(OverlayPixels, TheReadoutCardReadsWholeOverTheStudyLegends) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        auto plain = loadedChart();
        auto studied = loadedChart();
        studied->studies().addStudy("ema");
        studied->studies().addStudy("sma");
        studied->studies().addStudy("vwap");
        const float L = studied->view().layout().plotLeft, T = studied->view().layout().plotTop;
        const QPoint pointer(int(L + 0.7f * studied->view().layout().plotWidth), int(T + 200));
        plain->view().setPointerForTest(pointer.x(), pointer.y());
        studied->view().setPointerForTest(pointer.x(), pointer.y());
        const QImage without = frame(*plain, scale), with = frame(*studied, scale);
        ASSERT_EQ(with.size(), without.size());
        // The card's lower rows, volume and delta, 4 to 118 px below the plot's top: a study line
        // under the card shows through its 0xf0 backing by a few levels at most.
        const auto strong = [&](int top, int bottom) {
            int n = 0;
            for (int y = int(top * scale); y < int(bottom * scale); ++y)
                for (int x = int((L + 6) * scale); x < int((L + 130) * scale); ++x) {
                    const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
                    n += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))}) > 40;
                }
            return n;
        };
        EXPECT_EQ(strong(int(T + 84), int(T + 117)), 0) << "the card's volume and delta rows";
        // The legends are there, under the card.
        EXPECT_GT(strong(int(T + 119), int(T + 165)), 50) << "the legend rows below the card";
    }
}

TEST_F(OverlayPixels, LegendRowsFollowTheCrosshairAndHandBackTheirButtons) {
    auto chart = loadedChart();
    const uint64_t ema = chart->studies().addStudy("ema");
    chart->studies().addStudy("sma");
    chart->studies().addStudy("rsi");
    const float L = chart->view().layout().plotLeft, T = chart->view().layout().plotTop;
    chart->view().setPointerForTest(-1, -1);
    frame(*chart);
    EXPECT_TRUE(chart->studies().legendHits().empty());
    const uint64_t misses = chart->studies().legendCacheMisses();
    frame(*chart);
    EXPECT_EQ(chart->studies().legendCacheMisses(), misses);

    // Over the plot the rows start under the readout card, 117 px lower, show the bar under the
    // pointer and the hovered row grows its buttons.
    const int y = int(T + 131);
    chart->view().setPointerForTest(int(L + 40), y - 3);
    frame(*chart);
    EXPECT_EQ(chart->studies().legendCacheMisses(), misses + 1);
    ASSERT_EQ(chart->studies().legendHits().size(), 1u);
    const auto hit = chart->studies().legendHits()[0];
    EXPECT_EQ(hit.id, ema);
    EXPECT_FLOAT_EQ(hit.top, T + 131 - 11);
    EXPECT_FLOAT_EQ(hit.bottom, T + 131 + 4);
    EXPECT_FLOAT_EQ(hit.eyeL - hit.gearL, 17);
    EXPECT_FLOAT_EQ(hit.closeL - hit.eyeL, 17);
    // Another bar under the pointer: the values change, so the rows are painted afresh.
    chart->view().setPointerForTest(int(L + 300), y - 3 + 13);
    frame(*chart);
    EXPECT_EQ(chart->studies().legendCacheMisses(), misses + 2);
    ASSERT_EQ(chart->studies().legendHits().size(), 1u);
    EXPECT_NE(chart->studies().legendHits()[0].id, ema);
    // A single pane hovered shows no arrows.
    const auto pane = chart->studies().studyPanes().at(0);
    chart->view().setPointerForTest(int(L + 40), int(pane.top + 5));
    frame(*chart);
    EXPECT_TRUE(chart->studies().paneCtrlHits().empty());
}

// A price-pane study is a price: its legend writes it as the chart writes the symbol's prices.
// At two decimals the euro future's average read "1.08" for every bar of its day and a coin's
// "0.00", a missing-looking zero, where the axis beside it reads 1.08061 and 0.00001234. A pane's
// one decimal keeps to an RSI's 56.3, but the euro future's ATR of 0.00042 read "0.0" as if flat:
// a figure under a tenth keeps two figures of its own.
TEST_F(OverlayPixels, AStudysLegendWritesTheSymbolsOwnPrices) {
    const struct {
        const char* symbol;
        double base, amplitude;
    } rows[] = {{"ES", 5000.0, 12.0}, {"6E", 1.085, 0.004}, {"SHIBUSD", 0.00001234, 0.0000004}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.symbol);
        const QString symbol = QString::fromLatin1(row.symbol);
        auto chart = loadedChart(200, QSize(900, 600), symbol,
                                 charttest::scaledWavePayload(200, kStudyLastStartSec, 60, row.base, row.amplitude,
                                                              row.symbol));
        chart->studies().addStudy("sma");
        chart->studies().addStudy("atr");
        chart->view().setPointerForTest(-1, -1);
        frame(*chart);
        const studies::StudyInstance* sma = chart->studies().studyManager()->overlays().at(0);
        const double last = sma->output.subgraphs.at(0).values.back();
        ASSERT_TRUE(std::isfinite(last));
        const QString written = QString::number(last, 'f', chart->decimals());
        ASSERT_GE(chart->decimals(), 2);
        const double atr = chart->studies().studyManager()->subpanes().at(0)->output.subgraphs.at(0).values.back();
        ASSERT_GT(atr, 0);
        const QString atrWritten =
            QString::number(atr, 'f', atr >= 0.05 ? 1 : 1 - int(std::floor(std::log10(atr))));
        chart->layers().get<StudyLegendLayer>().dropCache();
        chart->scene().prepareFrame();
        const QStringList heard = charttest::textsOfAFrame(chart->scene());
        const QStringList rowsShown = heard.filter(QStringLiteral("SMA("));
        ASSERT_FALSE(rowsShown.isEmpty()) << heard.join('|').toStdString();
        EXPECT_TRUE(rowsShown.front().endsWith(QStringLiteral("  ") + written))
            << rowsShown.front().toStdString() << " wants " << written.toStdString();
        const QStringList paneRows = heard.filter(QStringLiteral("ATR("));
        ASSERT_FALSE(paneRows.isEmpty()) << heard.join('|').toStdString();
        EXPECT_TRUE(paneRows.front().endsWith(QStringLiteral("  ") + atrWritten))
            << paneRows.front().toStdString() << " wants " << atrWritten.toStdString();
    }
}

TEST_F(OverlayPixels, EverythingTogetherInDarkAndLight) {
    // QUORVANE_TEST_SHOT_DIR (or QUORVANE_TEST_PNG_DIR) keeps the pictures for a look; otherwise
    // they go to a folder of the test's own.
    const testkit::PictureFolder kept;
    const QString dir = qEnvironmentVariableIsSet("QUORVANE_TEST_SHOT_DIR")
                            ? qEnvironmentVariable("QUORVANE_TEST_SHOT_DIR")
                            : kept.path();
    QDir().mkpath(dir);
    for (const char* theme : {"dark", "light"}) {
        auto chart = loadedChart(240, QSize(1000, 720));
        currentThemeRef() = std::strcmp(theme, "light") == 0 ? Theme::Light : Theme::Dark;
        const auto preset = ChartTheme::preset("quorvane");
        currentThemeRef() = Theme::Dark;
        ASSERT_TRUE(preset);
        chart->setChartTheme(*preset);
        chart->studies().addStudy("bb");
        chart->studies().addStudy("cone");
        const uint64_t sessions = chart->studies().addStudy("sessions");
        chart->studies().setStudyInput(sessions, "overnight", studies::InputValue::ofBool(true));
        chart->studies().addStudy("rsi");
        chart->scene().prepareFrame();
        const QImage img = frame(*chart);
        const QString path = dir + "/studies-" + theme + ".png";
        ASSERT_TRUE(img.save(path)) << path.toStdString();
        std::printf("saved %s\n", qPrintable(path));
        const auto pane = chart->studies().studyPanes().at(0);
        const uint32_t bg = preset->bg | 0xFF000000u;
        int ink = 0;
        for (int x = int(chart->view().layout().plotLeft);
             x < int(chart->view().layout().plotLeft + chart->view().layout().plotWidth); ++x)
            for (int y = int(pane.top + 16); y < int(pane.top + pane.height); ++y)
                ink += (img.pixel(x, y) | 0xFF000000u) != bg;
        EXPECT_GT(ink, 200) << theme;
    }
}

TEST_F(OverlayPixels, TrendPanelKeepsToItsBoxAndDropsRowsThatDoNotFit) {
    QImage img(700, 500, QImage::Format_ARGB32_Premultiplied);
    img.fill(0);
    SkCanvas canvas(&img);
    const ChartTheme& theme = ChartTheme::quorvane();
    studies::TrendArchitectPanel panel;
    EXPECT_TRUE(drawTrendArchitectPanel(&canvas, theme, monoTypeface(), 8, 50, 600, 400, panel).isEmpty());
    panel.valid = true;
    panel.delta = 79.6;
    const SkRect full = drawTrendArchitectPanel(&canvas, theme, monoTypeface(), 8, 50, 600, 400, panel);
    EXPECT_FLOAT_EQ(full.fLeft, 14);
    EXPECT_FLOAT_EQ(full.fTop, 56);
    EXPECT_GE(full.width(), 206.0f);
    EXPECT_LT(full.width(), 400.0f) << "a wide plot still caps the box at its content";
    EXPECT_EQ(img.pixel(int(full.fLeft + 3), int(full.fTop + 40)) | 0xFF000000u, theme.bgPanel | 0xFF000000u);
    // A short plot drops what does not fit.
    const SkRect shortBox = drawTrendArchitectPanel(&canvas, theme, monoTypeface(), 8, 50, 600, 50, panel);
    EXPECT_LE(shortBox.height(), 60.0f);
    EXPECT_LT(shortBox.height(), full.height());
    // Over a chart, whatever the plot, the box keeps to its corner: half the height at most and
    // no wider than the plot, showing the rows that fit there; nothing only where not one row can
    // be read. The default desk's chart beside the ladder is about 300 x 330.
    const struct {
        float w, h;
        bool drawn;
    } plots[] = {{600, 400, true}, {850, 200, true}, {900, 120, true},  {640, 300, true}, {455, 150, true},
                 {300, 300, true}, {240, 120, true}, {130, 300, false}, {600, 50, false}};
    for (const auto& plot : plots) {
        SCOPED_TRACE(testing::Message() << plot.w << "x" << plot.h);
        const SkRect box = drawTrendArchitectPanel(&canvas, theme, monoTypeface(), 8, 50, plot.w, plot.h, panel, 0.5f);
        EXPECT_EQ(!box.isEmpty(), plot.drawn);
        EXPECT_EQ(trendArchitectPanelBox(theme, monoTypeface(), 8, 50, plot.w, plot.h, panel, 0.5f), box)
            << "measured as drawn";
        EXPECT_LE(box.width(), plot.w - 12);
        EXPECT_LE(box.height(), 0.5f * plot.h);
        if (plot.drawn && plot.w >= 220)
            EXPECT_GE(box.width(), 206.0f) << "as wide as the table is at least, where the plot allows";
    }

    // On a chart the panel is drawn unless the setting hides it, and the legends move aside.
    auto chart = loadedChart(400);
    chart->studies().addStudy("trendarchitect");
    frame(*chart);
    EXPECT_TRUE(chart->studies().trendArchitectActive());
    EXPECT_GT(chart->studies().trendPanelRect().width(), 150);
    // A chart as short as the default desk's: the table keeps to its corner, clear of the
    // session statistics box.
    chart->layers().get<SessionStatsLayer>().setEnabled(true);
    chart->resize(957, 232);
    frame(*chart);
    const QRectF trend = chart->studies().trendPanelRect();
    EXPECT_LE(trend.width() * trend.height(),
              0.25 * chart->view().layout().plotWidth * chart->view().layout().plotHeight)
        << trend.width() << "x" << trend.height() << " over " << chart->view().layout().plotWidth << "x"
        << chart->view().layout().plotHeight;
    const float* stats = chart->overlays().sessionStatsBox();
    if (stats[2] > stats[0])
        EXPECT_FALSE(trend.intersects(QRectF(QPointF(stats[0], stats[1]), QPointF(stats[2], stats[3]))));
    // Its key hides it; the next chart made restores Trend Architect with the table hidden.
    QTest::keyClick(chart.get(), Qt::Key_I);
    frame(*chart);
    EXPECT_FALSE(chart->studies().trendArchitectActive());
    EXPECT_TRUE(chart->studies().trendPanelRect().isEmpty());
    auto hidden = loadedChart(400);
    hidden->studies().restoreStudies(R"([{"type":"trendarchitect"}])");
    frame(*hidden);
    EXPECT_FALSE(hidden->studies().trendArchitectActive());
    EXPECT_TRUE(hidden->studies().trendPanelRect().isEmpty());
}

// A layout writes (translates and formats) only the rows its room can hold: a table in a corner
// shows the rows its share of the height holds, folded only its title row, and it was laid out
// from every row's words twice a print on the desk. What it shows is what the rows written
// show: the same box, and a row more of height shows a row more.
TEST_F(OverlayPixels, ATrendPanelsLayoutWritesOnlyTheRowsItsRoomHolds) {
    const ChartTheme& theme = ChartTheme::quorvane();
    studies::TrendArchitectPanel panel;
    panel.valid = true;
    panel.delta = 79.6;
    const auto written = [&](float w, float h, float share, bool folded, SkRect* box) {
        const uint64_t before = trendPanelRowsWritten();
        *box = trendArchitectPanelBox(theme, monoTypeface(), 8, 50, w, h, panel, share, folded);
        return trendPanelRowsWritten() - before;
    };
    SkRect whole;
    const uint64_t all = written(600, 900, 1.0f, false, &whole);
    ASSERT_GT(all, 20u) << "the whole table writes every row";
    const struct {
        const char* what;
        float w, h, share;
        bool folded;
        uint64_t most; // rows written at most
    } rooms[] = {
        {"the desk's narrow chart, folded", 300, 330, 0.5f, true, 1},
        {"a wide chart, folded", 850, 400, 0.5f, true, 1},
        {"a short corner", 600, 120, 0.5f, false, 5},
        {"the desk's chart beside the ladder", 300, 330, 0.5f, false, 12},
        {"a tall corner", 640, 700, 0.5f, false, all},
    };
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.what);
        SkRect box;
        const uint64_t rows = written(r.w, r.h, r.share, r.folded, &box);
        EXPECT_LE(rows, r.most);
        EXPECT_GE(rows, 1u);
        ASSERT_FALSE(box.isEmpty());
        // Drawn, it takes the box laid out.
        QImage img(1000, 1000, QImage::Format_ARGB32_Premultiplied);
        img.fill(0);
        SkCanvas canvas(&img);
        EXPECT_EQ(drawTrendArchitectPanel(&canvas, theme, monoTypeface(), 8, 50, r.w, r.h, panel, r.share, r.folded),
                  box);
        if (r.folded || rows == all)
            continue;
        // A room one row taller shows one more row: the rows left unwritten were ones it could not hold.
        SkRect taller;
        written(r.w, r.h + 2 * 15 / r.share, r.share, false, &taller);
        EXPECT_GT(taller.height(), box.height()) << "a taller room shows more of the table";
    }
}

// Every study the chrome draws over the plot shows on a frame that reuses the cached chrome as
// on the frame that drew it.
TEST_F(OverlayPixels, AFrameFromTheCachedChromeShowsTheStudyOverlaysOfAFreshOne) {
    for (const char* type : {"sigma", "swings", "sessions"}) {
        SCOPED_TRACE(type);
        auto chart = loadedChart(400);
        chart->studies().addStudy(type);
        const QImage fresh = frame(*chart);
        const uint64_t hitsBefore = chart->framePacing().perfStats().chromeHit;
        const QImage cached = frame(*chart);
        ASSERT_GT(chart->framePacing().perfStats().chromeHit, hitsBefore);
        const QRect plot = QRectF(chart->view().layout().plotLeft, chart->view().layout().plotTop,
                                  chart->view().layout().plotWidth, chart->view().layout().plotHeight)
                               .toAlignedRect();
        EXPECT_EQ(differingClearly(fresh, cached, plot), 0);
    }
}

// One click on the Trend Architect table's title folds it to that title; the next chart made
// (as after a restart) opens it folded, and a click there unfolds it again.
TEST_F(OverlayPixels, TheTrendTableFoldsToItsTitleWithAClickAndStaysSo) {
    const auto click = [](ChartCanvasV3& chart, QPointF at) {
        QMouseEvent down(QEvent::MouseButtonPress, at, chart.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, chart.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &up);
    };
    auto chart = loadedChart(400);
    chart->studies().addStudy("trendarchitect");
    frame(*chart);
    const QRectF open = chart->studies().trendPanelRect();
    ASSERT_GT(open.height(), 60);
    click(*chart, open.topLeft() + QPointF(open.width() / 2, 10));
    frame(*chart);
    const QRectF folded = chart->studies().trendPanelRect();
    EXPECT_LT(folded.height(), 32) << "folded to its title row";
    EXPECT_EQ(folded.top(), open.top());

    auto next = loadedChart(400);
    next->studies().restoreStudies(R"([{"type":"trendarchitect"}])");
    frame(*next);
    EXPECT_LT(next->studies().trendPanelRect().height(), 32) << "a restart keeps it folded";
    const QRectF title = next->studies().trendPanelRect();
    click(*next, title.topLeft() + QPointF(title.width() / 2, 10));
    frame(*next);
    EXPECT_GT(next->studies().trendPanelRect().height(), 60) << "a click on the title unfolds it";
    // A click below the title is the chart's, not the table's.
    const QRectF unfolded = next->studies().trendPanelRect();
    click(*next, unfolded.topLeft() + QPointF(unfolded.width() / 2, 40));
    frame(*next);
    EXPECT_GT(next->studies().trendPanelRect().height(), 60);
}

TEST_F(OverlayPixels, LegendAndPaneButtonsActOnTheirStudy) {
    auto chart = loadedChart();
    const uint64_t ema = chart->studies().addStudy("ema");
    const uint64_t rsi = chart->studies().addStudy("rsi");
    const uint64_t macd = chart->studies().addStudy("macd");
    chart->scene().prepareFrame();
    const float L = chart->view().layout().plotLeft, T = chart->view().layout().plotTop;
    const auto press = [&](float x, float y) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(x, y), chart->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.get(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(x, y), chart->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.get(), &up);
    };
    // The lower pane's up arrow moves it above the other.
    const auto lower = chart->studies().studyPanes().at(1);
    chart->view().setPointerForTest(int(L + 40), int(lower.top + 5));
    frame(*chart);
    ASSERT_EQ(chart->studies().paneCtrlHits().size(), 1u);
    const auto arrows = chart->studies().paneCtrlHits()[0];
    EXPECT_EQ(arrows.id, macd);
    EXPECT_LT(arrows.downR, arrows.downL) << "the last pane has no down arrow";
    press((arrows.upL + arrows.upR) / 2, arrows.top + 8);
    EXPECT_LT(chart->studies().studyManager()->find(macd)->pane, chart->studies().studyManager()->find(rsi)->pane);
    // The price-pane row's remove button removes its study (two panes leave the plot short
    // enough for the card's rows of pairs, and the legend its first row 116 px down).
    chart->view().setPointerForTest(int(L + 40), int(T + 116 - 3));
    frame(*chart);
    ASSERT_EQ(chart->studies().legendHits().size(), 1u);
    const auto hit = chart->studies().legendHits()[0];
    EXPECT_EQ(hit.id, ema);
    QSignalSpy removed(&chart->events(), &ChartEvents::studyRemoved);
    press((hit.closeL + hit.closeR) / 2, hit.top + 8);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(chart->studies().studyManager()->find(ema), nullptr);
}

namespace {

// The session statistics box (RVOL, VIX…) over a chart: its corner at most whatever the chart's
// size, folded to its title with one click and so at the next start, and never over the Trend
// Architect table, even where the gamma ladder pushes it towards the table's corner.
TEST_F(OverlayPixels, TheSessionBoxKeepsToItsCornerFoldsWithAClickAndClearsTheTrendTable) {
    const auto click = [](ChartCanvasV3& chart, QPointF at) {
        QMouseEvent down(QEvent::MouseButtonPress, at, chart.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, chart.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &up);
    };
    const auto boxOf = [](const ChartCanvasV3& chart) {
        const float* s = chart.overlays().sessionStatsBox();
        return s[2] > s[0] ? QRectF(QPointF(s[0], s[1]), QPointF(s[2], s[3])) : QRectF();
    };

    const struct {
        QSize size;
        int drawn; // 1 drawn, 0 left out, -1 either (the corner rule decides)
    } charts[] = {{{900, 600}, 1}, {{957, 232}, -1}, {{640, 300}, 1},
                  {{300, 200}, 0}, {{420, 140}, -1}, {{260, 160}, 0}};
    for (const auto& c : charts) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        auto chart = loadedChart(200, c.size);
        ASSERT_TRUE(chart->layers().get<SessionStatsLayer>().enabled()) << "on for a new trader";
        frame(*chart);
        const QRectF box = boxOf(*chart);
        if (c.drawn >= 0)
            EXPECT_EQ(!box.isEmpty(), c.drawn == 1);
        EXPECT_LE(box.width(), 0.5 * chart->view().layout().plotWidth);
        EXPECT_LE(box.height(), 0.5 * chart->view().layout().plotHeight);
    }
    // A chart as narrow as the desk's columns: beside the newest bars the box stood over the
    // middle of the plot; it keeps to a corner of the plot, left of the price axis.
    for (const QSize size : {QSize(365, 420), QSize(480, 420), QSize(560, 500), QSize(640, 420)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        auto chart = loadedChart(200, size);
        frame(*chart);
        const QRectF box = boxOf(*chart);
        const ChartView::Layout& lay = chart->view().layout();
        ASSERT_FALSE(box.isEmpty());
        EXPECT_TRUE(box.left() - lay.plotLeft <= 8 || box.left() >= lay.plotLeft + 0.5 * lay.plotWidth)
            << "over the middle of the plot, at " << box.left() << "-" << box.right() << " of " << lay.plotLeft << "-"
            << lay.plotLeft + lay.plotWidth;
        EXPECT_LE(box.right(), lay.plotLeft + lay.plotWidth) << "over the price axis";
        EXPECT_LE(box.right(), chart->view().newestBarsLeft()) << "over the newest bars";
    }

    auto chart = loadedChart(200);
    const QImage open = frame(*chart);
    const QRectF full = boxOf(*chart);
    ASSERT_GT(full.height(), 60);
    click(*chart, QPointF(full.center().x(), full.top() + 8));
    const QImage foldedImage = frame(*chart);
    const QRectF folded = boxOf(*chart);
    EXPECT_LT(folded.height(), 20) << "folded to its title row";
    EXPECT_EQ(folded.topLeft(), full.topLeft());
    const QRect rowsArea =
        QRectF(full.left(), folded.bottom() + 2, full.width(), full.bottom() - folded.bottom() - 2).toAlignedRect();
    EXPECT_GT(differing(open, foldedImage, rowsArea), rowsArea.width() * rowsArea.height() / 4)
        << "the rows are no longer painted";

    auto next = loadedChart(200);
    frame(*next);
    const QRectF title = boxOf(*next);
    EXPECT_LT(title.height(), 20) << "a restart keeps it folded";
    click(*next, QPointF(title.center().x(), title.top() + 8));
    frame(*next);
    EXPECT_GT(boxOf(*next).height(), 60) << "a click on the title unfolds it";
    click(*next, QPointF(title.center().x(), title.top() + 40));
    frame(*next);
    EXPECT_GT(boxOf(*next).height(), 60) << "a click on its rows is the chart's";

    // The gamma ladder's lane on the right edge moves the box left, into the half the table
    // keeps to.
    for (const QSize size : {QSize(640, 520), QSize(700, 520), QSize(1100, 600)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        auto both = loadedChart(400, size);
        both->studies().addStudy("trendarchitect");
        both->layers().get<ChartGexData>().setLadderEnabled(true);
        both->layers().get<ChartGexData>().setLadderPos(0);
        const double mid = (both->view().layout().shownPriceLo + both->view().layout().shownPriceHi) / 2;
        both->layers().get<ChartGexData>().setStrikes({GexStrike{.strike = std::round(mid), .netGex = 1e9}});
        frame(*both);
        frame(*both); // the table is placed knowing where this frame put the box
        const QRectF stats = boxOf(*both), trend = both->studies().trendPanelRect();
        ASSERT_FALSE(stats.isEmpty());
        EXPECT_FALSE(trend.intersects(stats)) << "table " << trend.right() << " box from " << stats.left();
        if (size.width() == 1100)
            EXPECT_FALSE(trend.isEmpty()) << "room for both";
    }
    // The ladder's lane on the left edge of a narrow chart: the box in the left corner stands
    // right of the lane, not over the ladder's bars, or where that leaves it no room it is left
    // out (it stood over the ladder's right end).
    for (const QSize size : {QSize(480, 420), QSize(640, 420)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        auto left = loadedChart(400, size);
        left->layers().get<ChartGexData>().setLadderEnabled(true);
        left->layers().get<ChartGexData>().setLadderPos(2);
        const double mid = (left->view().layout().shownPriceLo + left->view().layout().shownPriceHi) / 2;
        left->layers().get<ChartGexData>().setStrikes({GexStrike{.strike = std::round(mid), .netGex = 1e9}});
        frame(*left);
        frame(*left);
        const ChartEdgeLanes lanes = left->overlays().edgeLanes();
        ASSERT_LT(lanes.ladderRect[0], lanes.ladderRect[2]) << "the ladder is drawn";
        ASSERT_LE(lanes.ladderRect[0], left->view().layout().plotLeft + 1) << "on the left edge";
        const QRectF stats = boxOf(*left);
        EXPECT_EQ(stats.isEmpty(), size.width() == 480) << "room right of the ladder at 640 px only";
        if (!stats.isEmpty())
            EXPECT_GE(stats.left(), lanes.ladderRect[2]) << "the box over the ladder";
    }
}

// On a narrow chart the box keeps to the plot's top-left corner, where the price pane's study
// legend starts its rows: the rows start under the box, neither drawn over the other.
TEST_F(OverlayPixels, TheStudyLegendStartsUnderTheSessionBoxInTheLeftCorner) {
    for (const QSize size : {QSize(365, 420), QSize(480, 420), QSize(640, 420)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        auto chart = loadedChart(200, size);
        chart->studies().addStudy("ema");
        chart->studies().addStudy("sma");
        frame(*chart);
        frame(*chart); // the legend is placed knowing where the last frame put the box
        const float* s = chart->overlays().sessionStatsBox();
        const QRectF box = s[2] > s[0] ? QRectF(QPointF(s[0], s[1]), QPointF(s[2], s[3])) : QRectF();
        ASSERT_FALSE(box.isEmpty());
        const std::vector<SkRect>& rows = chart->layers().get<StudyLegendLayer>().coveredRegions();
        ASSERT_FALSE(rows.empty()) << "the legend is drawn";
        for (const SkRect& r : rows)
            EXPECT_FALSE(QRectF(QPointF(r.fLeft, r.fTop), QPointF(r.fRight, r.fBottom)).intersects(box))
                << "a legend row at " << r.fLeft << "," << r.fTop << "-" << r.fBottom << " under the box at "
                << box.left() << "," << box.top() << "-" << box.bottom();
    }
}

} // namespace

// A pane study whose values are all the same over the shown bars (CCI over a market that did
// not move, on-balance volume without volume) draws its line across the middle of its pane,
// where its labels say the value is, not along the pane's top edge.
TEST_F(OverlayPixels, AFlatPaneLineIsDrawnAcrossTheMiddleOfItsPane) {
    for (const char* type : {"cci", "obv"}) {
        SCOPED_TRACE(type);
        SnapshotStore::instance().clear();
        auto chart = std::make_unique<ChartCanvasV3>(&engine);
        chart->series().setNowForTest(kStudyNowMs);
        chart->resize(QSize(900, 600));
        chart->setSymbol(QStringLiteral("ES"));
        chart->setTimeframe(QStringLiteral("1m"));
        QJsonArray bars;
        for (int i = 0; i < 200; ++i)
            bars.append(QJsonObject{{"time", qint64(kStudyLastStartSec - (199 - i) * 60)},
                                    {"open", 5000.0},
                                    {"high", 5000.0},
                                    {"low", 5000.0},
                                    {"close", 5000.0},
                                    {"volume", 0.0}});
        ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(
            "ES", "1m", QJsonDocument(QJsonObject{{"symbol", "ES"}, {"ohlc", bars}}).toJson(QJsonDocument::Compact)));
        ASSERT_TRUE(waitFor([&] { return chart->series().barCountForTest() == 200u; }));
        chart->studies().addStudy(QString::fromLatin1(type));
        chart->scene().prepareFrame();
        const QImage img = frame(*chart);
        ASSERT_EQ(chart->studies().studyPanes().size(), 1u);
        const StudyPane pane = chart->studies().studyPanes()[0];
        // Over the pane's right half (clear of its legend), from just above its top edge, the row
        // that holds the most of the line's colour (the pane's edge and grid are grey).
        const int x0 = int(chart->view().layout().plotLeft + 0.5f * chart->view().layout().plotWidth);
        const int x1 = int(chart->view().layout().plotLeft + 0.9f * chart->view().layout().plotWidth);
        int lineRow = -1, most = 0;
        for (int y = int(pane.top) - 3; y < int(pane.top + pane.height) - 2; ++y) {
            int ink = 0;
            for (int x = x0; x < x1; ++x) {
                const QColor px = img.pixelColor(x, y);
                ink += std::max({px.red(), px.green(), px.blue()}) - std::min({px.red(), px.green(), px.blue()}) > 50;
            }
            if (ink > most) {
                most = ink;
                lineRow = y;
            }
        }
        ASSERT_GT(most, (x1 - x0) / 2) << "no line across the pane";
        EXPECT_NEAR(lineRow, pane.top + pane.height / 2, 3.0)
            << "pane from " << pane.top << ", " << pane.height << " high";
    }
}
