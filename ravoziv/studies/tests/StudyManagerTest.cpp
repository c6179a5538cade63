// Instances, ids, panes, editor rows, hashes, snapshots and installing results computed
// elsewhere, and what removing a study does to the pickers of the others.
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

namespace quorvane::studies {
namespace {

using testkit::closes;
using testkit::seriesOf;

// An id of 0 means nothing was added. Failed adds use up no number and clear does not restart the
// count, so ema gets 3 after sma and rsi, and an old id cannot come to mean another study.
TEST(StudyManagerTest, IdsCountUpAndAreNeverReused) {
    StudyManager m;
    EXPECT_EQ(m.add("sma"), 1u);
    EXPECT_EQ(m.add("rsi"), 2u);
    EXPECT_EQ(m.add("no-such"), 0u);
    // The factory returns a null pointer, which tests the path where the type is found but no
    // study comes out of it.
    StudyRegistry::instance().registerStudy(
        {"test.managernothing", "x", "y", [] { return std::unique_ptr<Study>(); }, true}, false);
    EXPECT_EQ(m.add("test.managernothing"), 0u); // listed, makes nothing
    EXPECT_EQ(m.instances.size(), 2u);
    m.clear();
    EXPECT_EQ(m.add("ema"), 3u);
    const StudyInstance* inst = m.find(3);
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->label, "EMA(21)");
    EXPECT_TRUE(inst->visible);
    EXPECT_EQ(inst->paneWeight, 1.0);
    // Nothing has been computed yet, so the output has no subgraphs and its target is still the
    // initial 1, even for a study drawn over the price.
    EXPECT_EQ(inst->output.target, 1);
    EXPECT_TRUE(inst->output.subgraphs.empty());
    EXPECT_EQ(m.find(1), nullptr);
}

TEST(StudyManagerTest, PanesFollowAddOrderAndSurviveRemoval) {
    StudyManager m;
    const uint64_t a = m.add("rsi"), b = m.add("macd"), c = m.add("cci");
    EXPECT_EQ(m.find(a)->pane, 0);
    EXPECT_EQ(m.find(b)->pane, 1);
    EXPECT_EQ(m.find(c)->pane, 2);
    m.remove(a);
    EXPECT_EQ(m.instances[0].id, b);
    // Removal leaves a gap: the remaining studies keep panes 1 and 2 and do not move up to 0 and
    // 1.
    EXPECT_EQ(m.instances[0].pane, 1);
    EXPECT_EQ(m.instances[1].pane, 2);
    m.remove(999); // nothing happens
    EXPECT_EQ(m.instances.size(), 2u);
}

TEST(StudyManagerTest, DrawListsGoByDefaultTargetVisibilityAndPane) {
    StudyManager m;
    const uint64_t sma = m.add("sma"), r1 = m.add("rsi"), r2 = m.add("macd"), r3 = m.add("cci"), ema = m.add("ema");
    m.find(r1)->pane = 5;
    m.find(r2)->pane = 2;
    m.find(r3)->pane = 2;
    m.find(ema)->visible = false;
    // No output has been computed here, so the split between overlays and subpanes cannot come
    // from output.target. The hidden ema is left out of the list.
    const auto over = m.overlays();
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0]->id, sma);
    // Sorted by pane number, with equal numbers in add order: macd and cci share pane 2 and come
    // before rsi in pane 5.
    const auto panes = m.subpanes();
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_EQ(panes[0]->id, r2);
    EXPECT_EQ(panes[1]->id, r3);
    EXPECT_EQ(panes[2]->id, r1);
}

TEST(StudyManagerTest, StudyPickerRowsListTheChartWithThisStudyMarked) {
    StudyManager m;
    m.add("sma");
    m.add("rsi");
    const uint64_t ma = m.add("studyma");
    const auto rows = m.inputRows(ma);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].spec.key, "src");
    // None takes index 0, so the index of every other choice is the position of its study. The
    // study itself stays in the list, only marked, since leaving it out would shift the numbers of
    // those after it.
    const std::vector<std::string> expected = {"None", "1 SMA(20)", "2 RSI(14)",
                                               "3 SMA(20) - pick a source study (this study)"};
    EXPECT_EQ(rows[0].spec.choices, expected);
    EXPECT_EQ(rows[0].spec.min, 0);
    // The maximum follows the number of studies on the chart, here three.
    EXPECT_EQ(rows[0].spec.max, 3);
    EXPECT_EQ(rows[1].spec.key, "period");
    EXPECT_EQ(rows[1].value.intValue, 20);
    EXPECT_TRUE(m.inputRows(12345).empty());
}

TEST(StudyManagerTest, InputsHashFollowsValuesNotHowTheyWereSet) {
    StudyManager m;
    const uint64_t id = m.add("sma");
    StudyInstance* inst = m.find(id);
    const uint64_t initial = inst->inputsHash;
    // Cleared by hand so that the check below can show that setInput marks the study dirty even
    // when the value, 20, is the one it already had.
    inst->study->dirty = false;
    m.setInput(id, "period", InputValue::ofInt(20));
    EXPECT_EQ(inst->inputsHash, initial);
    EXPECT_TRUE(inst->study->dirty);
    m.setInput(id, "period", InputValue::ofInt(50));
    EXPECT_NE(inst->inputsHash, initial);
    EXPECT_EQ(inst->label, "SMA(50)");
    m.setInput(id, "undeclared", InputValue::ofInt(1));
    EXPECT_EQ(inst->inputsHash, studyInputsHash(*inst->study));
    m.setInput(id, "period", InputValue::ofInt(20));
    // The undeclared key was set and not taken back, yet the hash is the initial one again, so
    // only declared inputs count towards it.
    EXPECT_EQ(inst->inputsHash, initial);
    // The stored period shows as the period computed with.
    m.setInput(id, "period", InputValue::ofInt(1));
    EXPECT_EQ(inst->label, "SMA(2)");
}

TEST(StudyManagerTest, SnapshotComputedElsewhereInstallsIntoTheInstances) {
    StudyManager m;
    const uint64_t sma = m.add("sma");
    const uint64_t rsi = m.add("rsi");
    m.setInput(sma, "period", InputValue::ofInt(3));
    const auto config = m.snapshotConfig();
    ASSERT_EQ(config.size(), 2u);
    EXPECT_EQ(config[0].typeId, "sma");
    // The snapshot lists both inputs by key, including source, which was not set here.
    ASSERT_EQ(config[0].inputs.size(), 2u);
    EXPECT_EQ(config[0].inputs[0].first, "period");
    EXPECT_EQ(config[0].inputs[0].second.intValue, 3);
    EXPECT_EQ(config[0].inputs[1].first, "source");

    const auto bars = closes({1, 2, 3, 4, 5});
    std::vector<StudyComputed> results = computeStudyOutputs(config, seriesOf(bars));
    ASSERT_EQ(results.size(), 2u);
    // The study is removed after the snapshot was computed, as can happen while a worker is
    // running. Results are matched by id, so the one for rsi finds no instance.
    m.remove(rsi); // a result for a removed id is skipped
    // A marker text: installing results replaces output and label but must leave graphError alone.
    m.find(sma)->graphError = "kept";
    m.applyComputedOutputs(results);
    const StudyInstance* inst = m.find(sma);
    ASSERT_EQ(inst->output.subgraphs.size(), 1u);
    // The mean of the last three closes, (3 + 4 + 5) / 3.
    EXPECT_EQ(inst->output.subgraphs[0].values[4], 4.0);
    EXPECT_EQ(inst->output.target, 0);
    EXPECT_EQ(inst->label, "SMA(3)");
    EXPECT_FALSE(inst->study->dirty);
    EXPECT_EQ(inst->graphError, "kept");
    std::vector<StudyComputed> none;
    m.applyComputedOutputs(none);
}

TEST(StudyManagerTest, RemovingAStudyRenumbersThePickersThatReadLaterOnes) {
    StudyManager m;
    const uint64_t cvd = m.add("cvd");     // position 1
    const uint64_t rsi = m.add("rsi");     // position 2
    const uint64_t ma1 = m.add("studyma"); // reads 1
    const uint64_t ma2 = m.add("studyma"); // reads 2
    m.setInput(ma1, "src", InputValue::ofChoice(1));
    m.setInput(ma2, "src", InputValue::ofChoice(2));
    const auto bars = closes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
    m.computeAll(seriesOf(bars), true);
    m.remove(cvd);
    // Removing position 1 moves rsi from 2 to 1. The picker that read cvd falls back to 0, no
    // source, and the one that read rsi goes from 2 to 1 and so still reads the same study.
    EXPECT_EQ(m.find(ma1)->study->input("src").intValue, 0);
    EXPECT_EQ(m.find(ma2)->study->input("src").intValue, 1);
    EXPECT_TRUE(m.find(ma1)->study->dirty);
    EXPECT_EQ(m.find(ma1)->label, "SMA(20) - pick a source study");
    m.computeAll(seriesOf(bars), false);
    EXPECT_EQ(m.find(ma2)->label, "SMA(20) of RSI(14)");
    // RSI(14) starts at bar 14, so an average of 20 of its values would start at bar 33. The 22
    // bars here are too few for that, which leaves the line without values but is not an error.
    EXPECT_TRUE(m.find(ma2)->error.empty());
    (void)rsi;
}

} // namespace
} // namespace quorvane::studies
