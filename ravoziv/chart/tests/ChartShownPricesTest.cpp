// The figures a candle chart draws over its bars come from the prices its candles show: the
// sigma bands and the cones from the closes, the option overlays' spot and the last price's pill
// from the newest close, the anchored VWAP from each bar's typical price, the visible volume
// profile from each bar's traded range. Each is held
// to a reference worked out here from the bars' real prices; the Heikin-Ashi prices of the same
// rows (smoothed, and reaching past the traded range) give other figures.
#include "ChartCanvasV3TestAccess.h"
#include "ChartFrameTexts.h"
#include "ChartStudyFixture.h"
#include "chart/ChartBarsView.h"
#include "chart/ChartDrawings.h"
#include "chart/ChartTheme.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartView.h"
#include "chart/ChartModes.h"
#include "chart/OptionOverlaysPainter.h"
#include "chart/VolConesPainter.h"
#include "chart/VolumeProfileLayer.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/LevelObject.h"
#include "studies/ChartDrawnStudies.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

class ChartShownPrices : public ChartStudyTest {};

// Population deviation, as the overlays define theirs.
double deviation(const std::vector<double>& x) {
    double mean = 0;
    for (double v : x)
        mean += v;
    mean /= double(x.size());
    double ss = 0;
    for (double v : x)
        ss += (v - mean) * (v - mean);
    return std::sqrt(ss / double(x.size()));
}

} // namespace

TEST_F(ChartShownPrices, TheOverlaysOfACandleChartReadItsCandles) {
    auto chart = loadedChart(400, QSize(900, 600));
    ASSERT_TRUE(chart->series().realFamily()) << "a new chart shows candles";
    const auto* r = chart->series().rows();
    const uint64_t count = chart->series().rowCount();
    ASSERT_TRUE(r && count > 50);
    const ChartView::Layout lay = chart->view().layout();
    const uint64_t first = lay.visibleFirst, end = std::min(count, lay.visibleFirst + lay.visibleCount);
    ASSERT_GT(end - first, 20u);
    // The rows' smoothed prices are not the candles': else this test shows nothing.
    int differ = 0;
    for (uint64_t i = first; i < end; ++i)
        differ += std::abs(r[i].ha_close - r[i].close) > 0.1;
    ASSERT_GT(differ, int(end - first) / 2);
    const double price = r[end - 1].close;
    ASSERT_EQ(chart->series().lastTradePrice(), 0.0) << "no print yet: the newest close stands for the price";

    const StudyOverlayFrame f = chart->studies().overlayFrame();
    VolConesPainter& cones = chart->studies().volCones();
    // The cones' window: the bars in view, up to the newest.
    const uint64_t window = std::min<uint64_t>(count, lay.visibleCount), start = count - window;
    size_t s = 0;
    int n = 0;
    double sigma = 0, anchor = 0, forecastAnchor = 0;
    const std::vector<double>* cum = nullptr;
    ASSERT_TRUE(cones.volConeStats(f, s, n, sigma, anchor));
    ASSERT_TRUE(cones.algoConeStats(f, 0, s, n, forecastAnchor, &cum));
    struct Case {
        std::string figure;
        std::function<double()> shown, reference;
        double tolerance;
    };
    const Case cases[] = {
        {"sigma bands: deviation of the closes in view",
         [&] {
             double sd = 0;
             EXPECT_TRUE(cones.sigmaStats(f, sd));
             return sd;
         },
         [&] {
             std::vector<double> closes;
             for (uint64_t i = first; i < end; ++i)
                 closes.push_back(r[i].close);
             return deviation(closes);
         },
         1e-6},
        {"volatility cone: deviation of the log returns of the closes", [&] { return sigma; },
         [&] {
             std::vector<double> returns;
             for (uint64_t j = start + 1; j < start + window; ++j)
                 returns.push_back(std::log(r[j].close / r[j - 1].close));
             return deviation(returns);
         },
         1e-9},
        {"volatility cone: anchored at its first bar's close", [&] { return anchor; },
         [&] { return r[start].close; }, 1e-9},
        {"forecast cone: anchored at its first bar's close", [&] { return forecastAnchor; },
         [&] { return r[start].close; }, 1e-9},
        {"option overlays: the spot before a print is the newest close",
         [&] { return OptionOverlaysPainter::spotPrice(f); }, [&] { return price; }, 1e-9},
        {"risk:reward planner: the entry before a print is the newest close in view",
         [&] { return OptionOverlaysPainter::plannerEntry(f); }, [&] { return price; }, 1e-9},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.shown(), c.reference(), c.tolerance * price) << c.figure;
}

// What the trader reads off a candle chart before its first print: the anchored VWAP's label and
// the last price's pill, drawn from the real prices.
TEST_F(ChartShownPrices, TheAnchoredVwapAndTheLastPriceReadTheCandles) {
    auto chart = loadedChart(400, QSize(900, 600));
    const auto* r = chart->series().rows();
    const uint64_t count = chart->series().rowCount();
    const ChartView::Layout lay = chart->view().layout();
    const uint64_t first = lay.visibleFirst, end = std::min(count, lay.visibleFirst + lay.visibleCount);
    LevelObject avwap;
    avwap.id = 1;
    avwap.symbol = QStringLiteral("ES");
    avwap.kind = LevelKind::Avwap;
    avwap.t1Ms = ChartSeries::rowTimeMs(r[first].time);
    chart->drawings().setLevels({avwap});
    chart->scene().prepareFrame();
    double pv = 0, v = 0;
    for (uint64_t i = first; i < end; ++i) {
        pv += (r[i].high + r[i].low + r[i].close) / 3 * r[i].volume;
        v += r[i].volume;
    }
    double shown = 0;
    bool found = false;
    for (const QString& text : charttest::textsOfAFrame(chart->scene()))
        if (text.startsWith(QStringLiteral("aVWAP "))) {
            shown = text.mid(6).toDouble(&found);
            break;
        }
    ASSERT_TRUE(found) << "the anchored VWAP's label";
    EXPECT_NEAR(shown, pv / v, 0.0051) << "the label writes two decimals";

    // The last price's pill on the axis stands at the newest close, well apart from the newest
    // Heikin-Ashi close on this chart.
    const QImage image = chart->scene().renderSceneToImage();
    const CoordinateMapper m = chart->view().priceMapper();
    const float yReal = m.priceToY(r[count - 1].close), ySmooth = m.priceToY(r[count - 1].ha_close);
    // A pill is 16 pixels tall about its price: 6 pixels from a price on the side away from the
    // other lies inside that price's pill and outside the other's.
    ASSERT_GT(std::abs(yReal - ySmooth), 3.0f) << "the two closes must lie apart on the axis";
    const float away = yReal > ySmooth ? 6.0f : -6.0f;
    const auto pillAt = [&](float y) {
        const QRgb px = image.pixel(image.width() - 2, int(std::lround(y)));
        return px == (chart->chartTheme().up | 0xFF000000u) || px == (chart->chartTheme().down | 0xFF000000u);
    };
    EXPECT_TRUE(pillAt(yReal + away));
    EXPECT_FALSE(pillAt(ySmooth - away));
}

// The visible volume profile at the right edge, and its point of control, from the ranges the
// candles traded over.
TEST_F(ChartShownPrices, TheVisibleProfileSpreadsEachBarOverItsCandle) {
    auto chart = loadedChart(400, QSize(900, 600));
    ASSERT_TRUE(chart->series().realFamily());
    const auto* r = chart->series().rows();
    const uint64_t count = chart->series().rowCount();
    const ChartView::Layout lay = chart->view().layout();
    const uint64_t first = lay.visibleFirst, end = std::min(count, lay.visibleFirst + lay.visibleCount);
    // Each bar's volume is spread evenly over the rows from its low to its high, and the point of
    // control is the row most volume traded in.
    const VolumeProfileLayer::VisibleProfile p = chart->overlays().profileLayer().computeVisibleProfile();
    ASSERT_GT(p.rows, 0);
    ASSERT_GE(p.pocRow, 0);
    const auto rowOf = [&](double x) {
        return std::clamp(int(std::floor((x - p.lowPrice) / p.rowHeight)), 0, p.rows - 1);
    };
    std::vector<double> reference(size_t(p.rows), 0.0);
    for (uint64_t i = first; i < end; ++i) {
        const int top = rowOf(r[i].high), bottom = rowOf(r[i].low);
        for (int k = bottom; k <= top; ++k)
            reference[size_t(k)] += r[i].volume / double(top - bottom + 1);
    }
    for (int k = 0; k < p.rows; ++k)
        EXPECT_NEAR(p.volume[size_t(k)], reference[size_t(k)], 1e-6) << "row " << k;
    EXPECT_EQ(p.pocRow, int(std::max_element(reference.begin(), reference.end()) - reference.begin()));
}

// A line chart of a candle chart runs through its closes, as the candles and the price pill do.
TEST_F(ChartShownPrices, ALineChartRunsThroughTheCloses) {
    auto chart = loadedChart(400, QSize(900, 600));
    chart->series().setChartType(ChartType::Line);
    chart->scene().prepareFrame();
    const QImage image = chart->scene().renderSceneToImage();
    const auto* r = chart->series().rows();
    const ChartView::Layout lay = chart->view().layout();
    const CoordinateMapper m = chart->view().priceMapper();
    const uint32_t up = chart->chartTheme().up, down = chart->chartTheme().down;
    // How far a pixel is from the line's colours.
    const auto off = [&](QRgb px) {
        int best = 1 << 30;
        for (const uint32_t c : {up, down})
            best = std::min(best, std::abs(qRed(px) - int((c >> 16) & 0xFF)) + std::abs(qGreen(px) - int((c >> 8) & 0xFF)) +
                                      std::abs(qBlue(px) - int(c & 0xFF)));
        return best;
    };
    int checked = 0;
    // Bars in the left half of the plot, clear of the profile at its right edge, where the two
    // closes lie apart: the line crosses the bar's column through its close.
    for (uint64_t i = lay.visibleFirst + 2; i < lay.visibleFirst + lay.visibleCount / 2 && checked < 8; ++i) {
        const float yReal = m.priceToY(r[i].close), ySmooth = m.priceToY(r[i].ha_close);
        if (std::abs(yReal - ySmooth) < 8)
            continue;
        const int x = int(std::lround(m.xForRow(double(i))));
        // The pixels of the column in the line's colours.
        int top = -1, bottom = -1;
        for (int y = int(lay.plotTop); y < int(lay.plotTop + lay.plotHeight); ++y)
            if (off(image.pixel(x, y)) < 60) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        EXPECT_TRUE(top >= 0 && top - 2 <= yReal && yReal <= bottom + 2)
            << "bar " << i << ": the line over " << top << " to " << bottom << ", the close at " << yReal
            << ", the smoothed close at " << ySmooth;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no bar whose two closes lie apart on the plot";
}

TEST_F(ChartShownPrices, AHeikinAshiChartKeepsItsSmoothedPrices) {
    auto chart = loadedChart(400, QSize(900, 600));
    chart->series().setCandleStyle(ChartCandleStyle::HeikinAshi);
    ASSERT_FALSE(chart->series().realFamily());
    chart->scene().prepareFrame();
    const auto* r = chart->series().rows();
    const StudyOverlayFrame f = chart->studies().overlayFrame();
    EXPECT_DOUBLE_EQ(OptionOverlaysPainter::spotPrice(f), r[f.rowCount - 1].ha_close);
    size_t s = 0;
    int n = 0;
    double sigma = 0, anchor = 0;
    ASSERT_TRUE(chart->studies().volCones().volConeStats(f, s, n, sigma, anchor));
    EXPECT_DOUBLE_EQ(anchor, r[s].ha_close);
}
