// The chart's study list and its computation: which job's result is applied and which is
// dropped, the sub-pane order and layout, the divider hit test, ids, and the chain poll's life.
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartSeries.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartStudies.h"
#include "ChartStudyFixture.h"

#include "chart/ChartOptionsChain.h"
#include "chart/DepthHeatLayer.h"
#include "chart/StudyLabelText.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "render/canvas/SkCanvas.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// Drives a chart's studies through direct calls and synthetic mouse and key events, then reads
// back the study manager, the pane list and a few counters. Editing an input on a loaded chart
// submits a pool job; its number returns to 0 once nothing is in flight, and the outputs
// generation moves when a result is applied. prepareFrame lays out the panes and computes on the
// spot when results are out of date with no job running. Tests of computed values therefore wait
// for the pool before reading, and tests of pane geometry prepare a frame first. Locale,
// environment and saved settings are shared by the process.
std::vector<uint64_t> paneOrderIds(const ChartCanvasV3& chart) {
    std::vector<const studies::StudyInstance*> all;
    for (const auto& inst : chart.studies().studyManager()->instances)
        all.push_back(&inst);
    // Stable, so studies with the same pane number keep their list order. Hidden studies are
    // included, since they hold a pane number too.
    std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->pane < b->pane; });
    std::vector<uint64_t> ids;
    for (auto* inst : all)
        ids.push_back(inst->id);
    return ids;
}

// The last value the chart holds for a study's first line.
double lastValue(const ChartCanvasV3& chart, uint64_t id) {
    // A missing study or an empty output gives NaN, which equals nothing, so a comparison with an
    // expected number fails instead of passing by accident.
    const auto* inst = chart.studies().studyManager()->find(id);
    if (!inst || inst->output.subgraphs.empty() || inst->output.subgraphs[0].values.empty())
        return std::nan("");
    return inst->output.subgraphs[0].values.back();
}

} // namespace

TEST_F(ChartStudyTest, ConfigurationHashStartsFromTheChartSeedAndFollowsTheCandleFamily) {
    ChartCanvasV3 chart(&engine);
    chart.series().setCandleStyle(ChartCanvasV3::Candles);
    // The exact value is pinned, so a change to the seed or to the way the hash is mixed shows up
    // here even if the hashes still differ from one another.
    EXPECT_EQ(chart.studies().computeStudyConfigHash(), 0x44bd2bd473ccf799ull);
    chart.series().setCandleStyle(ChartCanvasV3::HeikinAshi);
    EXPECT_EQ(chart.studies().computeStudyConfigHash(), 0x44bd2ad473ccf5e6ull);
    chart.series().setCandleStyle(ChartCanvasV3::ClimaxBodies);
    // Same value as for HeikinAshi: the hash follows the family of bars the studies see, not the
    // drawing style, so switching between these two leaves it alone.
    EXPECT_EQ(chart.studies().computeStudyConfigHash(), 0x44bd2ad473ccf5e6ull);
    const uint64_t empty = chart.studies().computeStudyConfigHash();
    const uint64_t id = chart.studies().addStudy("rsi");
    const uint64_t one = chart.studies().computeStudyConfigHash();
    EXPECT_NE(one, empty);
    // An input value is part of the hash, not just the list of studies.
    chart.studies().setStudyInput(id, "period", studies::InputValue::ofInt(9));
    EXPECT_NE(chart.studies().computeStudyConfigHash(), one);
}

TEST_F(ChartStudyTest, OnlyTheNewestJobIsAppliedAndStaleResultsAreDropped) {
    auto chart = loadedChart(300);
    const uint64_t id = chart->studies().addStudy("rsi");
    ASSERT_TRUE(poolSettled(*chart));
    chart->scene().prepareFrame();
    // The counter holds computations done on the spot during a frame. It stays at 0 because the
    // pool result was already applied when the frame was prepared.
    EXPECT_EQ(chart->studies().syncStudyComputes(), 0u) << "the pool computed it";

    // Two changes in a row: the first job's number no longer matches when it returns.
    QSignalSpy built(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built);
    // Taken before both edits, so that the number of applied results can be told from the
    // difference.
    const uint64_t outputs = chart->studies().studyOutputsGeneration();
    chart->studies().setStudyInput(id, "period", studies::InputValue::ofInt(5));
    const uint64_t first = chart->studies().studiesJobId();
    chart->studies().setStudyInput(id, "period", studies::InputValue::ofInt(9));
    const uint64_t second = chart->studies().studiesJobId();
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    // Waiting for the job number alone is not enough: both builds must have come back, so that the
    // outdated one has had its chance to be applied.
    ASSERT_TRUE(waitFor([&] { return chart->studies().studiesJobId() == 0 && built.size() >= 2; }));
    // Two jobs returned but the generation moved once, so one of the results was dropped.
    EXPECT_EQ(chart->studies().studyOutputsGeneration(), outputs + 1);
    EXPECT_EQ(chart->studies().studiesValidGeneration(), chart->series().dataGeneration());
    EXPECT_TRUE(chart->studies().studiesCurrent());

    // Works out the expected value again on this thread from the chart's own bars and current
    // configuration, where the period is 9. A result left over from period 5 would not match it.
    std::vector<studies::Bar> bars;
    chart->studies().fillStudyBars(bars);
    studies::BarSeries series{bars.data(), bars.size(), chart->series().tickSize(), false, 0, 60, nullptr};
    const auto expected = studies::computeStudyOutputs(chart->studies().studyManager()->snapshotConfig(), series);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_DOUBLE_EQ(lastValue(*chart, id), expected[0].output.subgraphs[0].values.back());

    // A result is dropped when its bars or its configuration changed after it was submitted:
    // a new workspace (the history came again with one more bar and the chart rebuilt it), or
    // the other candle family.
    struct Change {
        const char* name;
        std::function<void(ChartCanvasV3&)> apply;
        bool rebuilds;      // the bars are built anew on the pool
        uint64_t barsAfter; // the bars the studies compute over once the change has landed
    };
    const Change changes[] = {
        {"a new workspace",
         [](ChartCanvasV3& c) {
             // The store must hold the longer history before the rebuild is asked for, since the
             // rebuild takes its bars from there: 300 become 301.
             SnapshotStore::instance().ingestChartJson("ES", "1m", charttest::wavePayload(301, kStudyLastStartSec));
             c.series().rebuildWorkspace(true);
         },
         true, 301},
        {"the other candle family",
         [](ChartCanvasV3& c) {
             c.series().setCandleStyle(c.series().candleStyle() == ChartCanvasV3::Candles ? ChartCanvasV3::HeikinAshi
                                                                                          : ChartCanvasV3::Candles);
         },
         false, 301},
    };
    int n = 0;
    for (const Change& change : changes) {
        // Gives period 10 in the first pass and 11 in the second. Each differs from the value
        // before it, so each pass has a fresh job to make stale.
        chart->studies().setStudyInput(id, "period", studies::InputValue::ofInt(10 + n++));
        const uint64_t before = chart->studies().studyOutputsGeneration();
        // A job has to be in flight when the change is applied; otherwise there would be no stale
        // result to drop.
        ASSERT_NE(chart->studies().studiesJobId(), 0u) << change.name;
        change.apply(*chart);
        if (change.rebuilds) {
            // The stale result is never applied: once the new bars land the outputs move once,
            // for the computation over them.
            ASSERT_TRUE(poolSettled(*chart)) << change.name;
            chart->scene().prepareFrame();
            EXPECT_EQ(chart->studies().studyOutputsGeneration(), before + 1) << change.name;
            EXPECT_TRUE(chart->studies().studiesCurrent()) << change.name;
        } else {
            ASSERT_TRUE(waitFor([&] { return chart->studies().studiesJobId() == 0; })) << change.name;
            // The job has ended, yet the generation stands still: its result was thrown away, not
            // applied late.
            EXPECT_EQ(chart->studies().studyOutputsGeneration(), before) << change.name;
            // Outputs and bars now carry different generations, which is how the chart can tell
            // that the studies are out of date.
            EXPECT_NE(chart->studies().studiesValidGeneration(), chart->series().dataGeneration()) << change.name;
            // Nothing in flight and out of date: the next frame computes on the spot.
            const uint64_t sync = chart->studies().syncStudyComputes();
            chart->scene().prepareFrame();
            // Exactly one computation on the spot makes up for the dropped job.
            EXPECT_EQ(chart->studies().syncStudyComputes(), sync + 1) << change.name;
        }
        EXPECT_EQ(chart->series().barCountForTest(), change.barsAfter) << change.name;
    }
}

TEST_F(ChartStudyTest, TwoChartsOnThePoolEachSeeTheirOwnSymbol) {
    auto es = loadedChart(400, QSize(900, 600), "ES");
    auto nq = loadedChart(400, QSize(900, 600), "NQ");
    // This study reports the symbol bound during its computation as the name of its first line,
    // which makes a mix-up between charts visible.
    const uint64_t a = es->studies().addStudy("test.boundsymbol");
    const uint64_t b = nq->studies().addStudy("test.boundsymbol");
    // A new input value in each round submits a job for both charts before either is waited for,
    // so the two can overlap on the pool. Repeating it gives a wrongly shared binding more chances
    // to show.
    for (int round = 1; round <= 3; ++round) {
        es->studies().setStudyInput(a, "n", studies::InputValue::ofInt(round));
        nq->studies().setStudyInput(b, "n", studies::InputValue::ofInt(round));
        ASSERT_TRUE(waitFor([&] { return es->studies().studiesJobId() == 0 && nq->studies().studiesJobId() == 0; }));
        EXPECT_EQ(es->studies().studyManager()->find(a)->output.subgraphs.at(0).name, "ES") << round;
        EXPECT_EQ(nq->studies().studyManager()->find(b)->output.subgraphs.at(0).name, "NQ") << round;
    }
    // The GUI thread's own binding is untouched by the jobs.
    EXPECT_TRUE(studies::studyBoundSymbolRef().isEmpty());
}

// Studies A, B and C start in panes 0, 1 and 2 with B hidden. A step counts visible panes only:
// moving A by +1 passes B for free and uses its step on C, giving B, C, A. Steps beyond either end
// are ignored.
TEST_F(ChartStudyTest, SubpanesMovePastHiddenOnesAndRenumber) {
    struct Case {
        int delta;
        int moved; // index of A, B, C
        std::vector<int> order;
    };
    const Case cases[] = {
        {+1, 0, {1, 2, 0}}, // A passes hidden B, stops after C
        {+2, 0, {1, 2, 0}}, // runs off the end after C
        {-1, 0, {0, 1, 2}}, // the first pane cannot move up
        {-1, 2, {2, 0, 1}}, // C passes hidden B, stops before A
        {0, 0, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        ChartCanvasV3 chart(&engine);
        const uint64_t ids[3] = {chart.studies().addStudy("rsi"), chart.studies().addStudy("rsi"),
                                 chart.studies().addStudy("rsi")};
        // Hiding the middle pane puts it in the way of moves from both sides.
        chart.studies().setStudyVisible(ids[1], false);
        const uint64_t gen = chart.series().dataGeneration();
        chart.studies().moveSubpane(ids[c.moved], c.delta);
        std::vector<uint64_t> want;
        for (int i : c.order)
            want.push_back(ids[i]);
        EXPECT_EQ(paneOrderIds(chart), want) << c.delta << " " << c.moved;
        // After a move the pane numbers run 0, 1, 2 again in the new order, with no gap and no
        // duplicate, hidden pane included.
        std::vector<int32_t> panes;
        for (uint64_t id : want)
            panes.push_back(chart.studies().studyManager()->find(id)->pane);
        EXPECT_EQ(panes, (std::vector<int32_t>{0, 1, 2}));
        EXPECT_EQ(chart.series().dataGeneration(), gen) << "a move recomputes nothing";
    }
}

TEST_F(ChartStudyTest, LayoutDividerHitsAndIdsThatKeepGrowing) {
    // Tall enough for six panes, so the limit met here is the number of panes.
    auto chart = loadedChart(120, QSize(900, 900));
    for (int i = 0; i < 7; ++i)
        chart->studies().addStudy("rsi");
    chart->scene().prepareFrame();
    ASSERT_EQ(chart->studies().studyPanes().size(), 6u);
    // Seven studies were added and six panes are shown, which leaves one counted as hidden.
    EXPECT_EQ(chart->studies().hiddenStudyPanes(), 1);
    EXPECT_TRUE(chart->studies().studyPaneOverflow());
    const auto& panes = chart->studies().studyPanes();
    // Neighbouring panes are 4 pixels apart: a pane at 500 that is 60 high puts the next one at
    // 564.
    for (size_t i = 1; i < panes.size(); ++i)
        EXPECT_FLOAT_EQ(panes[i].top, panes[i - 1].top + panes[i - 1].height + 4);
    // The last pane must leave 22 pixels free at the bottom, so on a 900 pixel chart it ends at
    // 878 or above. The 0.01 absorbs float rounding.
    EXPECT_LE(panes.back().top + panes.back().height, float(chart->height()) - 22 + 0.01f);

    const float x = chart->view().layout().plotLeft + 10, top = panes[2].top;
    struct Hit {
        float x, y;
        int expect;
    };
    // A hit returns the index of the pane below the divider, here 2, and -1 means none. Both ends
    // of the band count, from 6 pixels above the top to 2 below, and x must lie within the plot.
    const Hit hits[] = {{x, top - 6, 2},
                        {x, top + 2, 2},
                        {x, top + 3, -1},
                        {chart->view().layout().plotLeft - 1, top, -1},
                        {chart->view().layout().plotLeft + chart->view().layout().plotWidth + 1, top, -1}};
    for (const Hit& h : hits)
        EXPECT_EQ(chart->studies().subpaneDividerAt(h.x, h.y), h.expect) << h.y - top;

    // Remembered before the list is emptied, because the next id must continue from it: if the
    // highest was 7, the study added after clearing gets 8, so an old id never points at a new
    // study.
    uint64_t highest = 0;
    for (const auto& inst : chart->studies().studyManager()->instances)
        highest = std::max(highest, inst.id);
    chart->studies().clearStudies();
    EXPECT_EQ(chart->studies().studyCount(), 0);
    EXPECT_EQ(chart->studies().addStudy("ema"), highest + 1);
    // An unknown type returns 0 and leaves the list as it was.
    EXPECT_EQ(chart->studies().addStudy("no-such-study"), 0u);
    EXPECT_EQ(chart->studies().studyCount(), 1);
}

namespace {

// A move names no changed button and carries the held ones separately, as Qt reports real moves;
// the other events name the left button. sendEvent delivers at once, so the caller can check the
// effect on its next line.
void sendPointer(ChartCanvasV3& c, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, c.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&c, &e);
}

// Returns the weights in the order of ids, not in pane order. Every id must be on the chart, since
// the lookup is used without a check.
std::vector<double> paneWeights(const ChartCanvasV3& chart, const std::vector<uint64_t>& ids) {
    std::vector<double> out;
    for (uint64_t id : ids)
        out.push_back(chart.studies().studyManager()->find(id)->paneWeight);
    return out;
}

} // namespace

TEST_F(ChartStudyTest, DividerDragsReweighThePanesAndADoubleClickEvensThem) {
    auto chart = loadedChart(120, QSize(900, 900));
    const std::vector<uint64_t> ids = {chart->studies().addStudy("rsi"), chart->studies().addStudy("rsi"),
                                       chart->studies().addStudy("rsi")};
    chart->scene().prepareFrame();
    ASSERT_EQ(chart->studies().studyPanes().size(), 3u);
    const float x = chart->view().layout().plotLeft + 40;

    // The grab band of a divider runs from 6 px above its pane's top to 2 px below it.
    struct Grab {
        float dy;
        bool grabs;
    };
    // The first two offsets are the last ones that grab, the other two lie one pixel outside.
    // Divider 1 is the one between the first and second pane.
    for (const Grab g : {Grab{-6, true}, Grab{2, true}, Grab{3, false}, Grab{-7, false}}) {
        const float top = chart->studies().studyPanes()[1].top;
        sendPointer(*chart, QEvent::MouseButtonPress, {x, top + g.dy}, Qt::LeftButton);
        EXPECT_EQ(chart->studies().dividerDragIndex(), g.grabs ? 1 : -1) << g.dy;
        sendPointer(*chart, QEvent::MouseButtonRelease, {x, top + g.dy}, Qt::NoButton);
        EXPECT_EQ(chart->studies().dividerDragIndex(), -1);
        // The weights are compared exactly, so even a tiny shift from pressing and releasing would
        // fail.
        EXPECT_EQ(paneWeights(*chart, ids), (std::vector<double>{1, 1, 1})) << "a press alone moves nothing";
    }

    // Between two panes: what the upper gains the lower gives, within 0.35 and 5.
    const float unit = chart->studies().studyPanes()[0].height;
    // Two pixels above the pane, well inside the grab band. With all weights at 1, unit is the
    // height that one unit of weight stands for.
    const float top1 = chart->studies().studyPanes()[1].top - 2;
    sendPointer(*chart, QEvent::MouseButtonPress, {x, top1}, Qt::LeftButton);
    // Half a unit down turns weights 1 and 1 into 1.5 and 0.5. The third pane is not next to this
    // divider and keeps its 1.
    sendPointer(*chart, QEvent::MouseMove, {x, top1 + 0.5f * unit}, Qt::LeftButton);
    std::vector<double> w = paneWeights(*chart, ids);
    EXPECT_NEAR(w[0], 1.5, 0.02);
    EXPECT_NEAR(w[1], 0.5, 0.02);
    EXPECT_DOUBLE_EQ(w[2], 1.0);
    // Without limits this would give 6 and -4. The lower pane stops at 0.35 and the upper gets the
    // rest of their shared 2, which is 1.65.
    sendPointer(*chart, QEvent::MouseMove, {x, top1 + 5 * unit}, Qt::LeftButton);
    w = paneWeights(*chart, ids);
    EXPECT_NEAR(w[0], 1.65, 1e-9) << "the lower pane stops at 0.35";
    EXPECT_NEAR(w[1], 0.35, 1e-9);
    chart->scene().prepareFrame();
    // The weights are 1.65 to 0.35, a ratio of about 4.7, so a factor of 3 leaves room for
    // rounding in the layout.
    EXPECT_GT(chart->studies().studyPanes()[0].height, chart->studies().studyPanes()[1].height * 3);
    sendPointer(*chart, QEvent::MouseButtonRelease, {x, top1 + 5 * unit}, Qt::NoButton);
    EXPECT_EQ(chart->studies().dividerDragIndex(), -1);

    // Between the price pane and the first pane: every pane scales together, from the weights
    // of the press.
    // A band of depth heat in view, whose layer must follow the price pane's new height.
    const double mid = (chart->view().layout().shownPriceLo + chart->view().layout().shownPriceHi) / 2;
    // The band lies at the middle of the shown prices and runs from an hour to a minute before the
    // fixture's present, so it falls inside the view.
    chart->layers().get<DepthHeatLayer>().seedHeatHistory(QJsonArray{QJsonObject{
        {"p", mid}, {"s", 100.0}, {"t0", double(kStudyNowMs - 3600000)}, {"t1", double(kStudyNowMs - 60000)}}});
    // The key has to come from a prepared frame that holds the band; otherwise its change after
    // the drag would prove nothing.
    chart->scene().prepareFrame();
    ASSERT_TRUE(chart->layers().get<DepthHeatLayer>().hasPicture());
    const uint64_t heatKey = chart->layers().get<DepthHeatLayer>().layerKey();
    const float top0 = chart->studies().studyPanes()[0].top - 2;
    // The weights left by the first drag, 1.65, 0.35 and 1. Being uneven, they show whether
    // scaling keeps each pane's own share.
    const double before[3] = {w[0], w[1], w[2]};
    sendPointer(*chart, QEvent::MouseButtonPress, {x, top0}, Qt::LeftButton);
    ASSERT_EQ(chart->studies().dividerDragIndex(), 0);
    sendPointer(*chart, QEvent::MouseMove, {x, top0 - 10000}, Qt::LeftButton);
    w = paneWeights(*chart, ids);
    // The scaling factor stops at 10 however far the pointer goes, and each weight is then held
    // within 0.35 and 5: 1.65 becomes 5, 0.35 becomes 3.5 and 1 becomes 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(w[size_t(i)], std::clamp(before[i] * 10, 0.35, 5.0)) << i;
    chart->scene().prepareFrame();
    EXPECT_NE(chart->layers().get<DepthHeatLayer>().layerKey(), heatKey)
        << "the heat bands are placed again on the shorter price pane";
    // Works because each move scales the weights saved at the press. Scaling the current 5, 3.5
    // and 5 back down could not restore 1.65, 0.35 and 1.
    sendPointer(*chart, QEvent::MouseMove, {x, top0}, Qt::LeftButton);
    w = paneWeights(*chart, ids);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(w[size_t(i)], before[i]) << "back at the press, back to the saved weights";
    // A move that arrives without the button ends the drag and changes nothing.
    sendPointer(*chart, QEvent::MouseMove, {x, top0 + 40}, Qt::NoButton);
    EXPECT_EQ(chart->studies().dividerDragIndex(), -1);
    EXPECT_EQ(paneWeights(*chart, ids), w);

    // A double click on any divider gives every pane its even share back.
    chart->scene().prepareFrame();
    // The frame before this is needed for a current pane top: the drag changed the layout, and an
    // old position could miss the divider.
    sendPointer(*chart, QEvent::MouseButtonDblClick, {x, chart->studies().studyPanes()[2].top - 2}, Qt::LeftButton);
    EXPECT_EQ(paneWeights(*chart, ids), (std::vector<double>{1, 1, 1}));
    chart->scene().prepareFrame();
    EXPECT_FLOAT_EQ(chart->studies().studyPanes()[0].height, chart->studies().studyPanes()[2].height);

    // Resting on a divider shows the resize cursor.
    sendPointer(*chart, QEvent::MouseMove, {x, chart->studies().studyPanes()[1].top - 2}, Qt::NoButton);
    EXPECT_TRUE(chart->studies().dividerHover());
    EXPECT_EQ(chart->cursor().shape(), Qt::SizeVerCursor);
    // Twenty pixels into the pane is outside the band, so the hover state has to be cleared again.
    sendPointer(*chart, QEvent::MouseMove, {x, chart->studies().studyPanes()[1].top + 20}, Qt::NoButton);
    EXPECT_FALSE(chart->studies().dividerHover());
}

// The trader rebuilds a custom study in the editor while a Study MA on the chart averages it:
// the new build takes the old one's place, so the average goes on reading it.
TEST_F(ChartStudyTest, AReloadedStudyKeepsTheStudiesThatReadIt) {
    auto chart = loadedChart(300);
    const uint64_t rsi = chart->studies().addStudy("rsi");
    chart->studies().setStudyInput(rsi, "period", studies::InputValue::ofInt(9));
    // Stands between the two linked studies, so that a new build appended at the end of the list
    // would be noticed.
    const uint64_t ema = chart->studies().addStudy("ema");
    const uint64_t ma = chart->studies().addStudy("studyma");
    chart->studies().setStudyInput(ma, "src", studies::InputValue::ofChoice(1));
    ASSERT_TRUE(poolSettled(*chart));
    chart->scene().prepareFrame();
    // Checked first because a NaN would make the final comparison meaningless: the average must
    // really be reading its source before the reload.
    ASSERT_TRUE(std::isfinite(lastValue(*chart, ma)));
    const double before = lastValue(*chart, ma);

    const uint64_t renewed = chart->studies().reloadStudyType("rsi");
    ASSERT_NE(renewed, 0u);
    ASSERT_TRUE(poolSettled(*chart));
    chart->scene().prepareFrame();
    const auto& list = chart->studies().studyManager()->instances;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, renewed) << "the new build stands where the old one stood";
    EXPECT_EQ(list[1].id, ema);
    EXPECT_EQ(list[2].id, ma);
    // The new build takes over the input set on the old one, although its id is different.
    EXPECT_EQ(chart->studies().studyInputs(renewed).at(0).value.intValue, 9);
    EXPECT_EQ(chart->studies().studyInputs(ma).at(0).value.intValue, 1) << "the average still reads the RSI";
    // Same bars, same period and same source must give the same average, so the link survived in
    // the values as well as in the settings.
    EXPECT_DOUBLE_EQ(lastValue(*chart, ma), before);
}

TEST_F(ChartStudyTest, RemoveReloadAndTheTrendPanelSetting) {
    ChartCanvasV3 chart(&engine);
    QSignalSpy removed(&chart.events(), &ChartEvents::studyRemoved);
    const uint64_t rsi = chart.studies().addStudy("rsi");
    chart.studies().setStudyInput(rsi, "period", studies::InputValue::ofInt(21));
    chart.studies().moveSubpane(rsi, 0);
    chart.studies().setStudyVisible(rsi, false);
    const uint64_t again = chart.studies().reloadStudyType("rsi");
    // A reload replaces the study under a new id, so an id kept from before the call no longer
    // serves; the returned one must be used.
    ASSERT_NE(again, rsi);
    const auto* inst = chart.studies().studyManager()->find(again);
    ASSERT_TRUE(inst);
    // Visibility is carried over together with the inputs.
    EXPECT_FALSE(inst->visible);
    EXPECT_EQ(chart.studies().studyInputs(again).at(0).value.intValue, 21);
    EXPECT_EQ(chart.studies().studyCount(), 1);
    // Reloading a type that is not on the chart adds it, so the count goes from 1 to 2.
    const uint64_t added = chart.studies().reloadStudyType("ema");
    EXPECT_NE(added, 0u);
    EXPECT_EQ(chart.studies().studyCount(), 2);

    chart.studies().removeStudy(added);
    // No study has this id, so the call must do nothing and send no signal.
    chart.studies().removeStudy(9999);
    // The spy has listened since before the reload, so a count of 1 also shows that swapping a
    // study for its new build is not announced as a removal.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), "ema");

    // The trader hides the Trend Architect table with its key on a chart; a chart made after
    // keeps it hidden until Trend Architect is added to that chart anew.
    auto shown = loadedChart(200);
    shown->studies().addStudy("trendarchitect");
    ASSERT_TRUE(shown->studies().trendArchitectActive());
    QTest::keyClick(shown.get(), Qt::Key_I);
    ASSERT_TRUE(shown->studies().isTrendPanelHidden());
    // Made after the key press, this chart takes the hidden state from the saved setting, not from
    // the other chart.
    ChartCanvasV3 other(&engine);
    EXPECT_TRUE(other.studies().isTrendPanelHidden());
    other.studies().addStudy("trendarchitect");
    EXPECT_TRUE(other.studies().trendArchitectActive());
    // Adding the study also resets the saved setting, so charts made later start with the table
    // shown.
    EXPECT_FALSE(QSettings().value("chart/trend_panel_hidden").toBool());
}

TEST_F(ChartStudyTest, ChainPollRunsWhileAnOptionStudyIsOnTheChart) {
    qputenv("QUORVANE_SHOT_NO_NET", "1"); // no request leaves; only the timer is watched
    ChartCanvasV3 chart(&engine);
    EXPECT_FALSE(chart.studies().optionsChain().chainPollActive());
    const uint64_t payoff = chart.studies().addStudy("payoff");
    EXPECT_TRUE(chart.studies().optionsChain().chainPollActive());
    // The status changes as soon as the study is added, before any answer could arrive.
    EXPECT_EQ(chart.studies().optionsChain().chainStatus(), "fetching SPY...");
    const uint64_t greeks = chart.studies().addStudy("greeks");
    chart.studies().addStudy("rsi");
    // Leaves greeks and rsi. The poll must go on for greeks.
    chart.studies().removeStudy(payoff);
    EXPECT_TRUE(chart.studies().optionsChain().chainPollActive()) << "one option study is left";
    chart.studies().removeStudy(greeks);
    // The rsi study is still on the chart but needs no chain, so it does not keep the poll alive.
    EXPECT_FALSE(chart.studies().optionsChain().chainPollActive());
    chart.studies().addStudy("vegacone");
    EXPECT_TRUE(chart.studies().optionsChain().chainPollActive());
    // Emptying the whole list has to stop the poll too, not just removing studies one by one.
    chart.studies().clearStudies();
    EXPECT_FALSE(chart.studies().optionsChain().chainPollActive());
    // The variable belongs to the whole process and would reach later tests. The checks above do
    // not end the test when they fail, so this line is still reached.
    qunsetenv("QUORVANE_SHOT_NO_NET");
}

// A study keeps its English label (saved lists and references read it); the chart shows it
// translated part by part, whatever way the label was composed.
TEST_F(ChartStudyTest, StudyLabelsAreShownTranslatedPartByPart) {
    auto chart = loadedChart();
    const uint64_t id = chart->studies().addStudy(QStringLiteral("stoch"));
    ASSERT_NE(id, 0u);
    sandbox.setEnv("QUORVANE_LOCALE", {});
    // The table holds single parts and the patterns that join them, not whole labels. For
    // "Stochastic(14) of CVD" the pattern "%1 of %2" splits the label, Stochastic and CVD are
    // translated, (14) is kept, and "%1 aus %2" joins them again.
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("Stochastic"), QStringLiteral("Stochastik")},
                                    {QStringLiteral("CVD"), QStringLiteral("KVD")},
                                    {QStringLiteral("%1 of %2"), QStringLiteral("%1 aus %2")},
                                    {QStringLiteral("%1 %2 derived"), QStringLiteral("%1 %2 abgeleitet")},
                                    {QStringLiteral("Trend Architect"), QStringLiteral("Trendarchitekt")},
                                    {QStringLiteral("Payoff"), QStringLiteral("Auszahlung")},
                                    {QStringLiteral("Long Call"), QStringLiteral("Long-Call")},
                                    {QStringLiteral("VWAP"), QStringLiteral("VWAP-DE")},
                                    {QStringLiteral("roll %1Z"), QStringLiteral("Wechsel %1Z")},
                                    {QStringLiteral("pick a source study"), QStringLiteral("Quellstudie wählen")},
                                    {QStringLiteral("(this study)"), QStringLiteral("(diese Studie)")}}}});
    setCurrentLocale(QStringLiteral("de"));
    const struct {
        const char* english;
        const char* shown;
    } cases[] = {
        {"Stochastic(14)", "Stochastik(14)"},
        {"Stochastic(14) of CVD", "Stochastik(14) aus KVD"},
        {"Stochastic(14) 1h derived", "Stochastik(14) 1h abgeleitet"},
        {"Trend Architect", "Trendarchitekt"},
        {"Payoff: Long Call", "Auszahlung: Long-Call"},
        {"VWAP (roll 09Z)", "VWAP-DE (Wechsel 09Z)"},
        {"Stochastic(14) - pick a source study", "Stochastik(14) - Quellstudie wählen"},
    };
    // All results are collected while German is active and compared after English is back, so a
    // failed comparison cannot leave the locale changed for other tests.
    QStringList shown;
    for (const auto& c : cases)
        shown << shownStudyLabel(std::string(c.english));
    // In a picker entry the leading number stays as it is, while the name and the remark in
    // brackets are translated.
    const QString picker = shownStudyPickerEntry("2 CVD (this study)");
    // Read while German is still active; after the switch back it would be English in any case and
    // show nothing.
    const QString listed = chart->studies().activeStudies().value(0).first;
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shown[qsizetype(i)].toStdString(), cases[i].shown) << cases[i].english;
    EXPECT_EQ(picker.toStdString(), "2 KVD (diese Studie)");
    EXPECT_EQ(listed, QStringLiteral("Stochastic(14)")) << "the chart's own list stays English";
    // With the tables removed and English active, the label passes through unchanged.
    EXPECT_EQ(shownStudyLabel(std::string("Stochastic(14) of CVD")), QStringLiteral("Stochastic(14) of CVD"));
}
