// The depth-flow detector on scripted frames and prints: refills that count and those that do
// not, an iceberg mark from forming to confirmed to faded, a stop run through emptied levels,
// and its seventeen settings clamped and restored.
#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>
#include <vector>

#include "Sandbox.h"
#include "SettingsText.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomFlowDetector.h"

using namespace quorvane;

namespace {

// A base time for the scripts. The expectations rest on the distances between frames, so only the
// offsets added to it matter.
constexpr int64_t kFlowT0 = 1765000000000;

// The detector identifies levels by an integer key, so frames and prints for the same price meet
// without comparing doubles.
int64_t flowKey(double price) { return domPriceKey(price); }

struct FlowLevel {
    double price;
    double size;
};

// Feeds one complete frame. The best bid is taken from the front of the list, so bids must be
// given highest first, and an empty list reports 0. A level disappears by being left out of the
// next frame. The ask stays at 50, so only the bid side has anything to detect.
void flowFrame(DomFlowDetector& d, int64_t t, const std::vector<FlowLevel>& bids, double ask = 5000.25) {
    d.beginFrame();
    for (const FlowLevel& l : bids)
        d.observeLevel(flowKey(l.price), true, l.size, t);
    d.observeLevel(flowKey(ask), false, 50, t);
    d.endFrame(bids.empty() ? 0.0 : bids.front().price, ask, 0.25, t);
}

// One drawdown cycle at 5000: the bid falls to 20 after `printed` sold into it, and comes back
// `backAfterMs` later.
void flowCycle(DomFlowDetector& d, int64_t& t, double printed, int64_t backAfterMs) {
    d.observeTrade(flowKey(5000), printed, false, t + 50);
    t += 100;
    flowFrame(d, t, {{5000, 20}});
    t += backAfterMs;
    flowFrame(d, t, {{5000, 400}});
}

// The bid falls from 400 to 20, a drawdown of 380. 250 printed is about 66 percent of it and
// counts; 150 is about 39 percent and does not. The third case prints enough but comes back too
// late.
TEST(DomFlowDetector, RefillCountsOnlyWhenMostOfTheDrawdownPrintedInTime) {
    struct Case {
        const char* name;
        double printed;
        int64_t backAfterMs;
        int refills;
    };
    const Case cases[] = {
        {"250 printed, back in 1 s", 250, 1000, 1},
        {"150 printed is a pulled quote", 150, 1000, 0},
        {"back after 4.5 s is a new order", 250, 4500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DomFlowDetector d;
        int64_t t = kFlowT0;
        flowFrame(d, t, {{5000, 400}});
        t += 100;
        flowFrame(d, t, {{5000, 400}});
        flowCycle(d, t, c.printed, c.backAfterMs);
        // Tracks are kept by price and side together. One refill is enough for a forming mark, so
        // the number of marks equals the number of refills here.
        EXPECT_EQ(d.tracks.value(DomFlowDetector::trackKey(flowKey(5000), true)).refills, c.refills);
        EXPECT_EQ(d.marks.size(), size_t(c.refills));
    }
}

TEST(DomFlowDetector, IcebergGoesFormingConfirmedFadedAndClears) {
    DomFlowDetector d;
    int64_t t = kFlowT0;
    flowFrame(d, t, {{5000, 400}});
    t += 100;
    flowFrame(d, t, {{5000, 400}});
    flowCycle(d, t, 400, 500);
    ASSERT_EQ(d.marks.size(), 1u);
    EXPECT_EQ(d.marks[0].kind, 0);
    EXPECT_EQ(d.marks[0].stage, 0) << "one refill is forming";
    EXPECT_TRUE(d.marks[0].bidSide);

    // A forming mark is gone 8 s after its last refill.
    {
        // The detector can be copied with its whole state. The jump of 8001 ms runs on a copy, so
        // the original can go on collecting refills from `t`.
        DomFlowDetector copy = d;
        flowFrame(copy, t + 8001, {{5000, 400}});
        EXPECT_TRUE(copy.marks.empty());
    }

    flowCycle(d, t, 400, 500);
    flowCycle(d, t, 400, 500);
    ASSERT_EQ(d.marks.size(), 1u);
    EXPECT_EQ(d.marks[0].stage, 1) << "three refills, 1200 printed against a 400 peak";
    EXPECT_EQ(d.marks[0].count, 3);
    EXPECT_DOUBLE_EQ(d.marks[0].strength, 3.0);
    // flowCycle leaves `t` on the frame that brought the size back, so this is the time of the
    // third refill, from which the hold is counted.
    const int64_t lastRefill = t;

    // Unlike a forming mark, a confirmed one passes into fading. The fade starts at the deadline,
    // 8000 ms after the refill, and not at the frame that noticed it. With a fade of 4000 ms the
    // mark is gone at 12000.
    flowFrame(d, lastRefill + 8001, {{5000, 400}});
    ASSERT_EQ(d.marks.size(), 1u);
    EXPECT_EQ(d.marks[0].stage, 2);
    EXPECT_EQ(d.marks[0].fadeFromMs, lastRefill + 8000);
    flowFrame(d, lastRefill + 12000, {{5000, 400}});
    EXPECT_TRUE(d.marks.empty());
}

// The bid falls a tick every 200 ms past four levels that showed 10 each; `printedLevels` of
// them were sold into before they vanished.
DomFlowDetector flowRun(int printedLevels) {
    DomFlowDetector d;
    const int64_t t = kFlowT0;
    flowFrame(d, t, {{5000, 10}, {4999.75, 10}, {4999.5, 10}, {4999.25, 10}, {4999.0, 10}});
    const double sold[] = {5000, 4999.75, 4999.5, 4999.25};
    for (int i = 0; i < printedLevels; ++i)
        d.observeTrade(flowKey(sold[i]), 10, false, t + 100);
    flowFrame(d, t + 200, {{4999.5, 10}, {4999.25, 10}, {4999.0, 10}});
    flowFrame(d, t + 400, {{4999.25, 10}, {4999.0, 10}});
    flowFrame(d, t + 600, {{4999.0, 10}});
    return d;
}

TEST(DomFlowDetector, StopRunConfirmsWhenHalfTheSweptLevelsEmptiedWithoutPrints) {
    // Two of the four levels were sold into and two emptied without a print, which gives 2 / 4 =
    // 0.5 and confirms the run. `price` is where the bid ended and `price2` where it began.
    const DomFlowDetector confirmed = flowRun(2);
    ASSERT_EQ(confirmed.marks.size(), 1u);
    EXPECT_EQ(confirmed.marks[0].kind, 1);
    EXPECT_EQ(confirmed.marks[0].stage, 1);
    EXPECT_EQ(confirmed.marks[0].count, 4);
    EXPECT_DOUBLE_EQ(confirmed.marks[0].price, 4999.0);
    EXPECT_DOUBLE_EQ(confirmed.marks[0].price2, 5000.0);
    EXPECT_DOUBLE_EQ(confirmed.marks[0].strength, 0.5);

    const DomFlowDetector forming = flowRun(3);
    ASSERT_EQ(forming.marks.size(), 1u);
    EXPECT_EQ(forming.marks[0].stage, 0) << "one emptied level of four is a quarter";
}

TEST(DomFlowDetector, OneTickRunEvaluatesNothingAndDisabledDetectorMarksNothing) {
    DomFlowDetector d;
    flowFrame(d, kFlowT0, {{5000, 10}, {4999.75, 10}});
    flowFrame(d, kFlowT0 + 200, {{4999.75, 10}});
    EXPECT_FALSE(d.bidSweep.active);

    // Starts with a confirmed mark on purpose: the next frame with the detector switched off must
    // also clear marks that already exist.
    DomFlowDetector off = flowRun(2);
    off.config.enabled = false;
    flowFrame(off, kFlowT0 + 700, {{4999.0, 10}});
    EXPECT_TRUE(off.marks.empty());
}

TEST(DomFlowConfig, SeventeenKeysAreClampedOnLoadAndComeBackAfterSave) {
    testkit::Sandbox sandbox;
    {
        QSettings s;
        s.setValue("dom/flow/ib_refill_frac", 0.3);
        s.setValue("dom/flow/max_marks", 99);
        s.setValue("dom/flow/sr_window_ms", 5);
        s.setValue("dom/flow/ib_consumed_mult", 100.0);
    }
    // Two values lie under their lower bound and two over their upper one: 0.3 becomes 0.5, 5
    // becomes 100, 99 becomes 32 and 100.0 becomes 20.0.
    DomFlowConfig c = DomFlowConfig::load();
    EXPECT_DOUBLE_EQ(c.ibRefillFrac, 0.5);
    EXPECT_EQ(c.maxMarks, 32);
    EXPECT_EQ(c.srWindowMs, 100);
    EXPECT_DOUBLE_EQ(c.ibConsumedMult, 20.0);

    // Sets the thirteen settings that were not clamped above, all within range. After save and
    // load the four clamped ones must read back as the bounds, which shows that the corrected
    // values were stored.
    c.enabled = false;
    c.ibMinRefills = 7;
    c.ibMinShow = 12.5;
    c.ibHoldMs = 9000;
    c.ibDrawFrac = 0.3;
    c.ibRefillGapMs = 3000;
    c.ibTradedFrac = 0.6;
    c.srMinLevels = 6;
    c.srPulledPct = 70;
    c.srFilledFrac = 0.4;
    c.srHoldMs = 3000;
    c.fadeMs = 5000;
    c.ibWindowMs = 60000;
    c.save();
    const DomFlowConfig back = DomFlowConfig::load();
    EXPECT_EQ(back.enabled, false);
    EXPECT_EQ(back.ibMinRefills, 7);
    EXPECT_DOUBLE_EQ(back.ibMinShow, 12.5);
    EXPECT_EQ(back.ibHoldMs, 9000);
    EXPECT_DOUBLE_EQ(back.ibDrawFrac, 0.3);
    EXPECT_DOUBLE_EQ(back.ibRefillFrac, 0.5);
    EXPECT_EQ(back.ibRefillGapMs, 3000);
    EXPECT_DOUBLE_EQ(back.ibTradedFrac, 0.6);
    EXPECT_EQ(back.srMinLevels, 6);
    EXPECT_EQ(back.srWindowMs, 100);
    EXPECT_EQ(back.srPulledPct, 70);
    EXPECT_DOUBLE_EQ(back.srFilledFrac, 0.4);
    EXPECT_EQ(back.srHoldMs, 3000);
    EXPECT_EQ(back.fadeMs, 5000);
    EXPECT_EQ(back.maxMarks, 32);
    EXPECT_DOUBLE_EQ(back.ibConsumedMult, 20.0);
    EXPECT_EQ(back.ibWindowMs, 60000);
}

} // namespace

// The detector's keys as a hand-edited settings file holds them: "off" switches the marks off and a
// figure Qt cannot read whole ("2,5", which the file turns into a list, or "4000.0" for a count)
// keeps its default instead of reading as 0 and being clamped to the bound.
TEST(DomFlowConfig, KeysWrittenByHandAreReadAsWritten) {
    testkit::Sandbox sandbox;
    // Each row gives one line of the file and all three results. A line touches one setting, so
    // the other two must show their defaults: on, 2.5 and 4000. The row with 6000 proves that a
    // well-formed count is read and not just replaced by its default.
    const struct {
        const char* line;
        bool enabled;
        double consumedMult;
        int32_t fadeMs;
    } rows[] = {
        {"enabled=off", false, 2.5, 4000},        {"enabled=no", false, 2.5, 4000},
        {"enabled=yes", true, 2.5, 4000},         {"ib_consumed_mult=2,5", true, 2.5, 4000},
        {"ib_consumed_mult=\" 3.5 \"", true, 3.5, 4000}, {"fade_ms=4000.0", true, 2.5, 4000},
        {"fade_ms=6000", true, 2.5, 6000},
    };
    for (const auto& row : rows) {
        // In the INI format QSettings writes a nested group with a backslash, so "flow\enabled"
        // under [dom] is the key dom/flow/enabled. No line may carry over from the row before, or
        // the defaults expected for the other settings would not hold.
        testkit::writeSettingsText("[dom]\nflow\\" + QByteArray(row.line) + "\n");
        const DomFlowConfig c = DomFlowConfig::load();
        EXPECT_EQ(c.enabled, row.enabled) << row.line;
        EXPECT_DOUBLE_EQ(c.ibConsumedMult, row.consumedMult) << row.line;
        EXPECT_EQ(c.fadeMs, row.fadeMs) << row.line;
    }
}
