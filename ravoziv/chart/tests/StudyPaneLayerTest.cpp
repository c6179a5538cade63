// The study sub-panes repainted live: over a recorded tape of prints (the forming bar rising
// and falling, pushing a pane's range, a bar closing and a new one forming) the panes drawn
// band by band are, after every update, pixel for pixel the panes a chart that repaints them in
// full draws, at device scales 1 and 2 and on screen (where the panes sit in the frame's base
// and each live frame copies only the band that changed over it), for every kind of line a
// pane draws.
#include "ChartCanvasV3TestAccess.h"
#include "ChartStudyFixture.h"
#include "chart/ChartSeries.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartStudies.h"
#include "chart/ChartOverlays.h"

#include "chart/ChartLayerList.h"
#include "chart/StudyPaneLayer.h"

#include <QImage>

#include <cmath>
#include <limits>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// A pane study with every style a pane draws, each from the bars' closes and each with gaps:
// a stepped line, an area, dots, a histogram and a plain line, with a dashed labelled level.
class PaneStylesStudy final : public studies::Study {
public:
    const char* typeId() const override { return "test.panestyles"; }
    const char* displayName() const override { return "Pane Styles"; }
    int defaultTarget() const override { return 1; }
    std::vector<studies::InputSpec> inputs() const override { return {}; }
    void compute(const studies::BarSeries& s, size_t, studies::StudyOutput& out) override {
        const studies::SubgraphStyle styles[] = {studies::SubgraphStyle::Step, studies::SubgraphStyle::Area,
                                                 studies::SubgraphStyle::Dots, studies::SubgraphStyle::Histogram,
                                                 studies::SubgraphStyle::Line};
        out.subgraphs.assign(5, {});
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (size_t k = 0; k < 5; ++k) {
            studies::Subgraph& g = out.subgraphs[k];
            g.name = "g" + std::to_string(k);
            g.style = styles[k];
            g.color = 0xC0000000u | (0x3355AAu + 0x221100u * uint32_t(k));
            g.width = k == 4 ? 2.5f : 1.2f;
            g.values.resize(s.count);
            for (size_t i = 0; i < s.count; ++i) {
                const double c = s.bars[i].close - 5000;
                g.values[i] = (i + 3 * k) % 41 == 0 ? nan : c * (1.0 + 0.2 * double(k)) - 4.0 * double(k);
            }
        }
        out.levels = {{0.0, 0xFF808080u, true, "zero"}};
    }
};

void registerPaneStyles() {
    studies::StudyRegistry::instance().registerStudy(
        {"test.panestyles", "Pane Styles", "Test", [] { return std::make_unique<PaneStylesStudy>(); }, false},
        false);
}

StudyPaneLayer& paneLayer(ChartCanvasV3& chart) {
    auto* layer = dynamic_cast<StudyPaneLayer*>(chart.layers().find(ChartPass::StudyPanes));
    EXPECT_NE(layer, nullptr);
    return *layer;
}

// One step of the tape: prints folded into the forming bar, or (price 0) the next payload,
// which closes the forming bar and opens a new one.
struct TapeStep {
    double move; // from the forming bar's close
    int prints;
};

// Rising, falling, a run far above the pane's range, the bar closing, then more of each.
const TapeStep kTape[] = {{0.5, 3},  {1.25, 5}, {-0.75, 2}, {-2.5, 8}, {0.25, 1}, {14.0, 4}, {-16.0, 6},
                          {0.75, 2}, {0, 0},    {0.5, 3},   {-1.0, 4}, {2.0, 2},  {-0.25, 1}, {9.0, 3},
                          {0, 0},    {-0.5, 2}, {1.5, 6},   {-3.0, 3}};

// The pixels of the pane band (the panes and the separators above them) that differ.
int differingPixels(const QImage& a, const QImage& b, const ChartCanvasV3& chart, float scale, QPoint& first) {
    const auto& panes = chart.studies().studyPanes();
    const int top = int(std::floor((panes.front().top - 3) * scale));
    const int bottom = std::min(a.height(), int(std::ceil((panes.back().top + panes.back().height) * scale)));
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0)
                first = QPoint(x, y);
    return n;
}

} // namespace

TEST_F(ChartStudyTest, LiveStudyPanesAreThePixelsOfAFullRepaintAfterEveryUpdateOfATape) {
    registerPaneStyles();
    // Scale 0 stands for the screen: the widget shown and painted, its frames read back.
    for (const float scale : {1.0f, 2.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        SnapshotStore::instance().clear();
        auto live = loadedChart(300, QSize(900, 700));
        auto full = loadedChart(300, QSize(900, 700));
        for (ChartCanvasV3* chart : {live.get(), full.get()}) {
            chart->view().setPointerForTest(-1, -1);
            for (const char* type : {"rsi", "macd", "test.panestyles"})
                ASSERT_NE(chart->studies().addStudy(type), 0u) << type;
        }
        if (scale == 0)
            for (ChartCanvasV3* chart : {live.get(), full.get()}) {
                chart->show();
                ASSERT_TRUE(waitFor([chart] { return chart->isVisible(); }));
            }
        // Each step as the chart shows it once what it asked of the pool came back.
        const auto render = [scale](ChartCanvasV3& chart) {
            EXPECT_TRUE(poolSettled(chart));
            if (scale == 0) {
                chart.repaint();
                return chart.grab().toImage();
            }
            chart.scene().prepareFrame();
            return chart.scene().renderSceneToImage(scale);
        };
        render(*live);
        ASSERT_EQ(live->studies().studyPanes().size(), 3u);
        int64_t now = kStudyNowMs;
        int bars = 300;
        for (size_t step = 0; step < std::size(kTape); ++step) {
            SCOPED_TRACE(step);
            const TapeStep& t = kTape[step];
            if (t.prints == 0) {
                now += 60000;
                ++bars;
                for (ChartCanvasV3* chart : {live.get(), full.get()})
                    chart->series().setNowForTest(now);
                ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(
                    "ES", "1m", charttest::wavePayload(bars, kStudyLastStartSec + (now - kStudyNowMs) / 1000)));
                ASSERT_TRUE(waitFor([&] {
                    return live->series().barCountForTest() == uint64_t(bars) &&
                           full->series().barCountForTest() == uint64_t(bars) &&
                           !live->series().isBuilding() &&
                           !full->series().isBuilding();
                }));
            } else {
                const double from = live->series().liveBar().formingBar().realClose;
                TradeTickList batch;
                for (int i = 1; i <= t.prints; ++i)
                    batch.append(TradeTick{QStringLiteral("ES"), from + t.move * i / t.prints, 2, t.move > 0, 0});
                live->setLastTrades(batch);
                full->setLastTrades(batch);
            }
            const QImage shown = render(*live);
            full->layers().dropCaches();
            const QImage repainted = render(*full);
            ASSERT_EQ(shown.size(), repainted.size());
            QPoint at;
            const int n = differingPixels(shown, repainted, *live, scale == 0 ? 1.0f : scale, at);
            EXPECT_EQ(n, 0) << "first at " << at.x() << "," << at.y();
        }
        // The band repaint carried the live updates; only the steps that moved a closed bar or
        // a pane's range painted everything again.
        EXPECT_GE(paneLayer(*live).liveRepaints(), 8u);
        EXPECT_LT(paneLayer(*live).misses(), paneLayer(*full).misses());
        // The cache answers for the view it was painted for, and no longer once a print moved
        // the forming bar.
        if (scale == 1) {
            EXPECT_TRUE(paneLayer(*live).cacheValid(live->overlays().layerView(1.0f)));
            live->setLastTrades(
                {TradeTick{QStringLiteral("ES"), live->series().liveBar().formingBar().realClose + 1.5, 3, true, 0}});
            live->scene().prepareFrame();
            EXPECT_FALSE(paneLayer(*live).cacheValid(live->overlays().layerView(1.0f)));
        }
    }
}
