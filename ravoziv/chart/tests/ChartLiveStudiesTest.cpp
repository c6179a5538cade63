// Studies on the forming bar: prints folded into the newest bar move RSI, VWAP and the rest on
// the next frame, resumed from the last closed bar and exactly equal to a full pass over the bars
// the chart shows; the chart-drawn studies are computed on the pool and taken over with their
// members, and a closing bar resumes them instead of starting over.
#include "ChartCanvasV3TestAccess.h"
#include "ChartStudyFixture.h"
#include "chart/ChartSeries.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartStudies.h"

#include "market/SessionTemplate.h"
#include "studies/StudyCompare.h"

#include <QImage>

#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// The chart's bars as its studies read them, as a series with the chart's own parameters.
struct ChartBars {
    std::vector<studies::Bar> bars;
    studies::BarSeries series;
    explicit ChartBars(const ChartCanvasV3& chart) {
        chart.studies().fillStudyBars(bars);
        series.bars = bars.data();
        series.count = bars.size();
        series.tickSize = chart.series().tickSize();
        series.lastBarClosed = !chart.series().lastBarBucketIsCurrent();
        const SessionTemplate* tpl = sessionTemplateForSymbol(chart.symbol());
        series.sessionHourUtc = tpl ? tpl->sessionResetHour : 0;
        series.intervalSec = int32_t(chart.series().tfDurationMs() / 1000);
    }
};

// Every study of the chart against a full pass of the same types over the chart's bars now.
void expectFullPassValues(const ChartCanvasV3& chart, const char* when) {
    SCOPED_TRACE(when);
    const ChartBars now(chart);
    const studies::StudyManager& live = *chart.studies().studyManager();
    std::unique_ptr<studies::StudyManager> ref = studies::StudyManager::fromConfig(live.snapshotConfig());
    {
        const studies::StudySymbolScope scope(chart.symbol());
        ref->computeAll(now.series, true);
    }
    ASSERT_EQ(ref->instances.size(), live.instances.size());
    for (size_t i = 0; i < live.instances.size(); ++i) {
        SCOPED_TRACE(live.instances[i].label);
        EXPECT_EQ(studies::outputDifference(live.instances[i].output, ref->instances[i].output), "");
        EXPECT_EQ(studies::membersDifference(*live.instances[i].study, *ref->instances[i].study), "");
    }
}

double lastOf(const ChartCanvasV3& chart, uint64_t id) {
    const studies::StudyInstance* inst = chart.studies().studyManager()->find(id);
    if (!inst || inst->output.subgraphs.empty() || inst->output.subgraphs[0].values.empty())
        return std::nan("");
    return inst->output.subgraphs[0].values.back();
}

TradeTickList risingPrints(double from, int n, double step) {
    TradeTickList batch;
    for (int i = 1; i <= n; ++i)
        batch.append(TradeTick{QStringLiteral("ES"), from + step * i, 4, true, 0});
    return batch;
}

} // namespace

TEST_F(ChartStudyTest, RsiAndVwapAtTheFormingBarMoveWithThePrints) {
    auto chart = loadedChart(300);
    const uint64_t rsi = chart->studies().addStudy("rsi");
    const uint64_t vwap = chart->studies().addStudy("vwap");
    ASSERT_TRUE(poolSettled(*chart));
    chart->scene().prepareFrame();
    ASSERT_TRUE(chart->studies().studiesCurrent()) << "computed on the pool";
    ASSERT_EQ(chart->studies().syncStudyComputes(), 0u);
    ASSERT_TRUE(chart->series().liveBar().foldGate());
    const uint64_t full = chart->studies().studyManager()->fullPasses();
    const uint64_t live = chart->studies().studyManager()->livePasses();
    const QImage before = chart->scene().renderSceneToImage();
    const double rsiBefore = lastOf(*chart, rsi), vwapBefore = lastOf(*chart, vwap);
    ASSERT_TRUE(std::isfinite(rsiBefore));

    // Buyers lift the newest bar eight points in twenty prints.
    chart->setLastTrades(risingPrints(chart->series().liveBar().formingBar().realClose, 20, 0.4));
    chart->scene().prepareFrame();
    EXPECT_GT(lastOf(*chart, rsi), rsiBefore);
    EXPECT_GT(lastOf(*chart, vwap), vwapBefore);
    expectFullPassValues(*chart, "after the prints");
    EXPECT_EQ(chart->studies().studyManager()->fullPasses(), full) << "resumed, not computed over again";
    EXPECT_EQ(chart->studies().studyManager()->livePasses(), live + 1);
    EXPECT_EQ(chart->studies().syncStudyComputes(), 0u);

    // The RSI pane shows it at the newest bar.
    const QImage after = chart->scene().renderSceneToImage();
    const StudyPane* pane = nullptr;
    for (const StudyPane& p : chart->studies().studyPanes())
        if (p.studyId == rsi)
            pane = &p;
    ASSERT_NE(pane, nullptr);
    const float x = chart->view().layout().plotLeft +
                    (float(chart->series().barCountForTest() - 1 - chart->view().layout().visibleFirst) + 0.5f) *
                        chart->view().layout().viewport.slotWidth(chart->view().layout().plotWidth) +
                    float(chart->view().layout().scrollShiftPx);
    int changed = 0;
    for (int y = int(pane->top); y < int(pane->top + pane->height); ++y)
        for (int dx = -3; dx <= 1; ++dx)
            changed += before.pixel(int(x) + dx, y) != after.pixel(int(x) + dx, y) ? 1 : 0;
    EXPECT_GT(changed, 0) << "the RSI line's end moved";

    // More prints, then sellers: every step is again what a full pass gives.
    chart->setLastTrades(risingPrints(chart->series().liveBar().formingBar().realClose, 5, 0.25));
    chart->scene().prepareFrame();
    expectFullPassValues(*chart, "after more buying");
    chart->setLastTrades(risingPrints(chart->series().liveBar().formingBar().realClose, 30, -0.5));
    chart->scene().prepareFrame();
    EXPECT_LT(lastOf(*chart, rsi), rsiBefore);
    expectFullPassValues(*chart, "after the selling");
    EXPECT_EQ(chart->studies().studyManager()->fullPasses(), full);
}

TEST_F(ChartStudyTest, ChartDrawnStudiesComputeOnThePoolAndResumeOnPrintsAndOnAClosingBar) {
    auto chart = loadedChart(2000);
    std::vector<uint64_t> ids;
    for (const char* type : {"trendarchitect", "swings", "srzones", "sessions", "rsi"})
        ids.push_back(chart->studies().addStudy(type));
    ASSERT_TRUE(
        waitFor([&] { return chart->studies().studiesJobId() == 0 && chart->studies().studyOutputsGeneration() > 0; }));
    // Taken over from the pool with their members: nothing was computed on this thread.
    for (uint64_t id : ids)
        EXPECT_TRUE(chart->studies().studyManager()->find(id)->study->bespokeMembersReady()) << id;
    chart->scene().prepareFrame();
    EXPECT_EQ(chart->studies().syncStudyComputes(), 0u);
    EXPECT_EQ(chart->studies().studyManager()->fullPasses(), 0u);
    expectFullPassValues(*chart, "as taken over");

    chart->setLastTrades(risingPrints(chart->series().liveBar().formingBar().realClose, 12, 0.5));
    chart->scene().prepareFrame();
    EXPECT_EQ(chart->studies().studiesJobId(), 0u) << "a print asks for no job";
    EXPECT_EQ(chart->studies().studyManager()->livePasses(), 1u);
    expectFullPassValues(*chart, "after the prints");

    // The next payload closes that bar and opens another: the studies resume from the bar that
    // closed, on this thread and without a job for the pool.
    chart->series().setNowForTest(kStudyNowMs + 60000);
    ASSERT_TRUE(
        SnapshotStore::instance().ingestChartJson("ES", "1m", charttest::wavePayload(2001, kStudyLastStartSec + 60)));
    ASSERT_TRUE(waitFor(
        [&] { return chart->series().barCountForTest() == 2001u && !chart->series().isBuilding(); }));
    EXPECT_EQ(chart->studies().studiesJobId(), 0u);
    chart->scene().prepareFrame();
    EXPECT_EQ(chart->studies().studyManager()->livePasses(), 2u);
    EXPECT_EQ(chart->studies().studyManager()->fullPasses(), 0u);
    EXPECT_EQ(chart->studies().syncStudyComputes(), 0u);
    expectFullPassValues(*chart, "after the bar closed");
}

// The studies the chrome draws over the plot keep the chrome as it was through prints that move
// nothing they draw: a print inside the forming bar's range leaves the swings, zones, session
// levels and cones where they were, and only the studies drawn about the price (the sigma bands,
// the planner) follow a print at another price. Each print goes through the live pass of the
// studies as on a trader's chart.
TEST_F(ChartStudyTest, APrintThatMovesNothingAPlotCoveringStudyDrawsLeavesTheChromeAsItWas) {
    struct Case {
        const char* type;
        bool drawnAboutThePrice;
    };
    const Case cases[] = {{"swings", false}, {"srzones", false},  {"sessions", false},
                          {"cone", false},   {"algocone", false}, {"greeks", false},
                          {"sigma", true},   {"rr", true},        {"payoff", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto chart = loadedChart(2000);
        chart->studies().addStudy(c.type);
        ASSERT_TRUE(poolSettled(*chart));
        const ChartLiveBar::FormingBar& bar = chart->series().liveBar().formingBar();
        ASSERT_TRUE(bar.seeded);
        ASSERT_GT(bar.realHigh - bar.realLow, 0.5);
        // Two prices inside the bar's range, a tick apart, on the tick grid.
        const double inside = std::round((bar.realHigh + bar.realLow) / 2 * 4) / 4, other = inside - 0.25;
        const auto print = [&](double price) {
            chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 3, true, 0}});
            chart->scene().prepareFrame();
            return chart->scene().computeChromeKey();
        };
        const uint64_t lives = chart->studies().studyManager()->livePasses();
        const uint64_t first = print(inside);
        EXPECT_EQ(print(inside), first) << "a print at the price drawn";
        EXPECT_GT(chart->studies().studyManager()->livePasses(), lives) << "the studies followed the prints";
        if (c.drawnAboutThePrice)
            EXPECT_NE(print(other), first) << "drawn about the price, which moved";
        else
            EXPECT_EQ(print(other), first) << "a print at another price inside the bar";
    }
}
