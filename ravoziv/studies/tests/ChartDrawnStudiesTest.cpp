// The studies the chart paints itself: their inputs, empty outputs, and one clamped value
// shared by the legend and the painter.
#include "studies/ChartDrawnStudies.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

namespace quorvane::studies {
namespace {

// Each type is first built alone through createStudy and then added to one StudyManager, so its
// label is checked both on a bare study and after computeAll.
TEST(ChartDrawnStudiesTest, DeclareTheirInputsAndDrawNothingThemselves) {
    struct Row {
        const char* type;
        std::vector<std::string> keys;
        const char* label;
    };
    // The keys stand in the order inputs() returns them, because the two vectors are compared
    // whole; an empty list means the study takes no inputs.
    const Row rows[] = {
        {"cone", {}, "Vol Cone"},
        {"algocone", {"model"}, "Forecast Cone: GARCH"},
        {"sigma", {}, "Sigma Bands"},
        {"rr", {"dir", "ratio"}, "R:R LONG"},
        {"greeks", {"delta", "vega"}, "Greeks Profile"},
        {"payoff", {"structure"}, "Payoff: Long Call"},
        {"deltacone", {"structure"}, "Delta Cone: Long Call"},
        {"vegacone", {"structure"}, "Vega Cone: Long Call"},
    };
    const auto bars = testkit::closes({1, 2, 3, 4, 5});
    StudyManager m;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto study = createStudy(row.type);
        ASSERT_TRUE(study);
        EXPECT_EQ(study->defaultTarget(), 0);
        EXPECT_FALSE(study->hasBespokeMembers());
        std::vector<std::string> keys;
        for (const InputSpec& spec : study->inputs()) {
            keys.push_back(spec.key);
            EXPECT_FALSE(spec.studyPicker);
        }
        EXPECT_EQ(keys, row.keys);
        EXPECT_EQ(study->label(), row.label);
        // The output starts out dirty, with two subgraphs, a level, a fixed range and target 1, so
        // the checks after compute pass only if compute resets these fields itself. A fresh
        // StudyOutput could not show that.
        StudyOutput out;
        out.subgraphs.resize(2);
        out.levels.resize(1);
        out.fixedRange = true;
        out.target = 1;
        study->compute(testkit::seriesOf(bars), 0, out);
        EXPECT_TRUE(out.subgraphs.empty());
        EXPECT_TRUE(out.levels.empty());
        EXPECT_FALSE(out.fixedRange);
        EXPECT_EQ(out.target, 0);
        // A failed add must stop the test here, because the label loop below pairs instances with
        // rows by index.
        ASSERT_NE(m.add(row.type), 0u);
    }
    m.computeAll(testkit::seriesOf(bars), true);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(m.instances[i].label, rows[i].label);
    auto greeks = createStudy("greeks");
    EXPECT_TRUE(greeks->input("delta").boolValue);
    EXPECT_FALSE(greeks->input("vega").boolValue);
    auto rr = createStudy("rr");
    EXPECT_EQ(rr->input("ratio").realValue, 2.0);
    EXPECT_EQ(rr->inputs()[0].choices, (std::vector<std::string>{"Long", "Short"}));
    EXPECT_EQ(createStudy("payoff")->inputs()[0].choices.size(), 7u);
}

TEST(ChartDrawnStudiesTest, TheLegendAndThePainterShareOneClampedValue) {
    struct Case {
        int64_t stored;
        int kind;
        const char* name;
    };
    // The stored choice counts from 0 and the kind from 1, with the choice held to 0..6 first: 2
    // gives 3, -1 gives 1, and 8 gives 7.
    const Case cases[] = {
        {-1, 1, "Long Call"},  {0, 1, "Long Call"},   {2, 3, "Straddle"},
        {6, 7, "Iron Condor"}, {8, 7, "Iron Condor"}, {9, 7, "Iron Condor"},
    };
    for (const char* type : {"payoff", "deltacone", "vegacone"}) {
        auto study = createStudy(type);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(c.stored));
            study->inputValues["structure"] = InputValue::ofChoice(c.stored);
            EXPECT_EQ(chartStructureKind(*study), c.kind);
            const std::string label = study->label();
            // The label must end with the structure's name, so the tail of that length is cut off
            // and compared.
            EXPECT_EQ(label.substr(label.size() - std::string(c.name).size()), c.name);
            EXPECT_EQ(label.substr(label.find(": ") + 2), chartStructureName(chartStructureKind(*study)));
        }
    }
    // Kinds run from 1 to 7, so 0 and 8 are the nearest values outside and get a dash instead of a
    // name.
    EXPECT_STREQ(chartStructureName(0), "\u2014");
    EXPECT_STREQ(chartStructureName(8), "\u2014");
    auto cone = createStudy("algocone");
    // An unknown model falls back to 0 and is not clamped to the nearest choice: a stored 2 gives
    // GARCH, where clamping would give EWMA.
    for (auto [stored, model, label] : {std::tuple{0, 0, "Forecast Cone: GARCH"},
                                        {1, 1, "Forecast Cone: EWMA"},
                                        {2, 0, "Forecast Cone: GARCH"},
                                        {-1, 0, "Forecast Cone: GARCH"}}) {
        cone->inputValues["model"] = InputValue::ofChoice(stored);
        EXPECT_EQ(chartForecastModel(*cone), model) << stored;
        EXPECT_EQ(cone->label(), label);
    }
    auto rr = createStudy("rr");
    // With two choices, 3 is past the end and reads as Short, not as the first choice.
    rr->inputValues["dir"] = InputValue::ofChoice(3);
    EXPECT_EQ(rr->label(), "R:R SHORT");
}

} // namespace
} // namespace quorvane::studies
