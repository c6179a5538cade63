// The figures a candle chart draws over its bars come from the prices its candles show: the
// sigma bands and the cones from the closes, the option overlays' spot and the last price's pill
// from the newest close, the anchored VWAP from each bar's typical price, the visible volume
// profile from each bar's traded range; the drawn volume profile and the Gann fan's unit from the
// ranges, the grid's previous-close line, the area fill and the session statistics' volatility
// from the closes. Each is held
// to a reference worked out here from the bars' real prices; the Heikin-Ashi prices of the same
// rows (smoothed, and reaching past the traded range) give other figures.
#include "ChartCanvasV3TestAccess.h"
#include "ChartFrameTexts.h"
#include "ChartStudyFixture.h"
#include "chart/ChartBarsView.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartEvents.h"
#include "chart/ChartGridLayer.h"
#include "chart/ChartLayer.h"
#include "chart/ChartScene.h"
#include "chart/ChartDrawings.h"
#include "chart/ChartTheme.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartView.h"
#include "chart/ChartModes.h"
#include "chart/OptionOverlaysPainter.h"
#include "chart/SessionStatsLayer.h"
#include "chart/VolConesPainter.h"
#include "chart/VolumeProfileLayer.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/LevelObject.h"
#include "studies/ChartDrawnStudies.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

class ChartShownPrices : public ChartStudyTest {
protected:
    // A new chart of 400 bars, the candles a new chart shows, and its bars in view.
    void loadCandleChart() {
        chart = loadedChart(400, QSize(900, 600));
        ASSERT_TRUE(chart->series().realFamily()) << "a new chart shows candles";
        r = chart->series().rows();
        count = chart->series().rowCount();
        lay = chart->view().layout();
        first = lay.visibleFirst;
        end = std::min(count, lay.visibleFirst + lay.visibleCount);
    }

    std::unique_ptr<ChartCanvasV3> chart;
    const QuorvaneChartV2HaBar* r = nullptr;
    uint64_t count = 0;
    ChartView::Layout lay;
    uint64_t first = 0, end = 0;
};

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
    loadCandleChart();
    ASSERT_TRUE(r && count > 50);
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
    loadCandleChart();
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
    loadCandleChart();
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

// The figures drawn from the bars' ranges and closes that a trader reads against the candles.
TEST_F(ChartShownPrices, TheDrawnFiguresReadTheCandles) {
    loadCandleChart();
    ASSERT_GT(end - first, 40u);
    // A pass painted by itself on a bare black canvas of the chart's size.
    const int w = chart->width(), h = chart->height();
    const auto painted = [&](const std::function<void(SkCanvas*)>& paint) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), img.bits(), size_t(img.bytesPerLine()));
        paint(surface->getCanvas());
        surface->endPainting();
        return img;
    };

    // The Gann fan placed with one click takes as its unit the mean range of the last 14 bars in
    // view.
    {
        chart->setEditsLevels(true);
        chart->drawings().setDrawTool(ChartDrawTool::GannFan);
        QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
        const QPointF at(lay.plotLeft + lay.plotWidth / 3, lay.plotTop + lay.plotHeight / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, chart->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart.get(), &e);
        }
        ASSERT_EQ(created.count(), 1);
        const LevelObject fan = created.at(0).at(0).value<LevelObject>();
        double sum = 0;
        for (uint64_t i = end - 14; i < end; ++i)
            sum += r[i].high - r[i].low;
        const double unit = QJsonDocument::fromJson(fan.paramsJson.toUtf8()).object().value("unit").toDouble();
        EXPECT_NEAR(unit, sum / 14, 1e-5) << "Gann fan: " << fan.paramsJson.toStdString();
    }

    // The volume profile drawn over the bars in view, by itself on a bare canvas: each bar's
    // volume spread evenly over the 24 rows from its low to its high, its point of control and
    // 70 % value area drawn as lines across the range, right of the rows' bars.
    {
        LevelObject vp;
        vp.id = 2;
        vp.symbol = QStringLiteral("ES");
        vp.kind = LevelKind::VolumeProfile;
        vp.t1Ms = ChartSeries::rowTimeMs(r[first].time);
        vp.t2Ms = ChartSeries::rowTimeMs(r[end - 1].time);
        vp.paramsJson = QStringLiteral("{\"rows\":24,\"va\":70}");
        chart->drawings().setLevels({vp});
        chart->scene().prepareFrame();
        double hi = r[first].high, lo = r[first].low;
        for (uint64_t i = first; i < end; ++i) {
            hi = std::max(hi, r[i].high);
            lo = std::min(lo, r[i].low);
        }
        const double step = (hi - lo) / 24;
        std::vector<double> rows(24, 0.0);
        for (uint64_t i = first; i < end; ++i) {
            const int top = std::clamp(int((r[i].high - lo) / step), 0, 23), bottom = std::clamp(int((r[i].low - lo) / step), 0, 23);
            for (int k = bottom; k <= top; ++k)
                rows[size_t(k)] += r[i].volume / double(top - bottom + 1);
        }
        const int poc = int(std::max_element(rows.begin(), rows.end()) - rows.begin());
        double total = 0;
        for (double v : rows)
            total += v;
        int below = poc, above = poc;
        for (double in = rows[size_t(poc)]; in < 0.7 * total;) {
            const double up = above < 23 ? rows[size_t(above + 1)] : -1, down = below > 0 ? rows[size_t(below - 1)] : -1;
            in += up >= down ? rows[size_t(++above)] : rows[size_t(--below)];
        }
        const CoordinateMapper m = chart->view().priceMapper();
        const float want[3] = {m.priceToY(lo + (above + 1) * step), m.priceToY(lo + (poc + 0.5) * step),
                               m.priceToY(lo + below * step)};

        const QImage img = painted([&](SkCanvas* c) { chart->drawings().drawLevels(c); });
        chart->drawings().setLevels({});
        const int x = int(m.xForRow(double(first)) + 0.8f * (m.xForRow(double(end - 1)) - m.xForRow(double(first))));
        // The lit runs down that column: the value area's top, the point of control, its bottom.
        std::vector<float> lines;
        for (int y = int(lay.plotTop) + 1; y < int(lay.plotTop + lay.plotHeight) - 1; ++y)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0 && (img.pixel(x, y - 1) & 0xFFFFFF) == 0) {
                int bottom = y;
                while ((img.pixel(x, bottom + 1) & 0xFFFFFF) != 0)
                    ++bottom;
                lines.push_back((y + bottom + 1) / 2.0f);
            }
        ASSERT_EQ(lines.size(), 3u) << "drawn profile: the value area's edges and the point of control";
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(lines[size_t(k)], want[k], 1.5) << "drawn profile, line " << k << " of 3";
    }

    // The session statistics' volatility: the mean true range of the bars before the last, as a
    // share of the last close.
    {
        const uint64_t n = count;
        double tr = 0;
        for (uint64_t k = n - 15; k <= n - 2; ++k)
            tr += std::max({r[k].high - r[k].low, std::abs(r[k].high - r[k - 1].close), std::abs(r[k].low - r[k - 1].close)});
        const SessionStatsLayer::Figures figures =
            SessionStatsLayer::computeFigures(r, n, chart->series().tickSize());
        EXPECT_NEAR(figures.volatilityPct, tr / 14 / r[n - 1].close * 100, 1e-9) << "session statistics";
    }

    // The grid's line at the close before the newest, and the area fill's edge along the closes,
    // each painted by itself on a bare canvas.
    {
        const ChartLayerView view = chart->overlays().layerView(1);
        const CoordinateMapper m = chart->view().priceMapper();
        // The grid's line: the row of pixels across the plot that most of its width is lit in.
        ChartGridLayer grid;
        const QImage lines = painted([&](SkCanvas* c) { grid.paint(c, view); });
        const uint32_t dimmed = chart->chartTheme().fgDimmed;
        const auto baselineAt = [&](float y) {
            const int row = std::clamp(int(std::floor(y)), 0, h - 1);
            int lit = 0;
            for (int x = int(lay.plotLeft) + 1; x < int(lay.plotLeft + lay.plotWidth) - 1; ++x) {
                const QRgb px = lines.pixel(x, row);
                lit += std::abs(qRed(px) - int((dimmed >> 16) & 0xFF) / 2) + std::abs(qGreen(px) - int((dimmed >> 8) & 0xFF) / 2) +
                           std::abs(qBlue(px) - int(dimmed & 0xFF) / 2) <
                       12;
            }
            return lit > int(lay.plotWidth) / 2;
        };
        const float yReal = m.priceToY(r[count - 2].close), ySmooth = m.priceToY(r[count - 2].ha_close);
        ASSERT_GT(std::abs(yReal - ySmooth), 2.0f) << "the two closes must lie apart on the plot";
        EXPECT_TRUE(baselineAt(yReal)) << "the previous close's line at " << yReal;
        EXPECT_FALSE(baselineAt(ySmooth)) << "no line at the smoothed close " << ySmooth;

        // The area fill, switched on from the chart menu: the chart layer with it less the same
        // layer without it. Between two bars, clear of their candles, its top edge runs along
        // the line from one close to the next.
        const auto layer = [&](bool on) {
            chart->setAreaFillEnabled(on);
            return painted([&](SkCanvas* c) { chart->scene().recordChartLayer(c, m); });
        };
        const QImage with = layer(true), without = layer(false);
        int checked = 0;
        for (uint64_t i = first + 2; i + 2 < first + (end - first) / 2 && checked < 8; ++i) {
            const float x0 = m.xForRow(double(i)), x1 = m.xForRow(double(i + 1));
            const int x = int(std::floor((x0 + x1) / 2));
            // The edge over the column of pixels [x, x + 1), and the same through the smoothed closes.
            const auto edge = [&](double a, double b) {
                const float ya = m.priceToY(a), yb = m.priceToY(b);
                const float u = ya + (yb - ya) * (float(x) - x0) / (x1 - x0),
                            v = ya + (yb - ya) * (float(x + 1) - x0) / (x1 - x0);
                return std::pair<float, float>{std::min(u, v), std::max(u, v)};
            };
            const auto [realTop, realBottom] = edge(r[i].close, r[i + 1].close);
            const auto [smoothTop, smoothBottom] = edge(r[i].ha_close, r[i + 1].ha_close);
            if (smoothBottom + 3 > realTop && realBottom + 3 > smoothTop)
                continue; // the two edges too near to tell apart
            int top = -1;
            for (int y = int(lay.plotTop); y < int(lay.plotTop + lay.plotHeight) && top < 0; ++y)
                if (with.pixel(x, y) != without.pixel(x, y))
                    top = y;
            EXPECT_TRUE(top >= realTop - 1.5f && top <= realBottom + 1)
                << "area fill between bars " << i << " and " << i + 1 << ": its edge at " << top << ", the closes' line over "
                << realTop << " to " << realBottom << ", the smoothed closes' over " << smoothTop << " to " << smoothBottom;
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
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
