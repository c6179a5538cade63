// Partial fills derived from cumulative order reports.
#include "shell/CumulativeFillTracker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvane;

// The expected prices follow from the change in notional: (newQty × newAvg − prevQty × prevAvg) /
// (newQty − prevQty). From 2 at 5000 to 3 at 5003.33 that is (15010 − 10000) / 1 = 5010; from 1 at
// 100 to 2.5 at 110 it is 175 / 1.5 = 116.6667. From 10 at 100 to 12 at 50 it is −400 / 2 = −200,
// which is refused.
TEST(CumulativeFill, ClipFromTwoStates) {
    struct Row {
        double prevQty, prevAvg, newQty, newAvg;
        bool clip;
        double qty, price;
    };
    const Row rows[] = {
        {0, 0, 2, 5000, true, 2, 5000},
        {2, 5000, 3, 5003.333333333333, true, 1, 5010},
        {3, 5003, 3, 5003, false, 0, 0},
        {2, 5000, 2, 5000, false, 0, 0},
        {0, 0, 0, 0, false, 0, 0},
        {2, 5000, 1, 5000, false, 0, 0},  // regressed
        {0, 0, 2, -1, false, 0, 0},       // no price
        {0, 0, 0.4, 100, true, 0.4, 100}, // a fraction is a real fill, not 0 and not 1
        {0, 0, 0.5, 100, true, 0.5, 100},
        {1, 100, 2.5, 110, true, 1.5, 116.6667},
        {2, 5000, 2 + 1e-12, 5000, false, 0, 0}, // rounding noise is no fill
        {10, 100, 12, 50, false, 0, 0},          // implied clip price below zero
    };
    for (const Row& r : rows) {
        // Neither −7 is an expected result, so finding it afterwards proves a refused report left
        // both outputs untouched.
        double qty = -7, price = -7;
        const bool got = fillClipFromCumulative(r.prevQty, r.prevAvg, r.newQty, r.newAvg, &qty, &price);
        EXPECT_EQ(got, r.clip) << r.prevQty << " -> " << r.newQty;
        if (r.clip) {
            EXPECT_NEAR(qty, r.qty, 1e-9) << r.newQty;
            EXPECT_NEAR(price, r.price, 0.01) << r.newQty;
        } else {
            EXPECT_EQ(qty, -7) << "written without a clip";
            EXPECT_EQ(price, -7);
        }
    }
    // Both outputs are optional: a caller may ask only whether there was a fill.
    EXPECT_TRUE(fillClipFromCumulative(0, 0, 1, 10, nullptr, nullptr));
}

TEST(CumulativeFill, TrackerJournalsEachClipOnce) {
    struct Step {
        const char* order;
        double cumQty, avg;
        double clipQty, clipPrice;
    };
    const Step steps[] = {
        {"ORD-1", 2, 5000, 2, 5000},
        {"ORD-1", 2, 5000, 0, 0},    // re-polled
        {"ORD-1", 1, 5000, 0, 0},    // regressed
        {"ORD-1", 5, 5006, 3, 5010}, // measured from the last accepted report
        {"", 3, 5000, 0, 0},
        {"ORD-2", 4, 100, 4, 100},
        {"ORD-3", 0.25, 60000, 0.25, 60000},
        {"ORD-3", 0.75, 60100, 0.5, 60150},
    };
    // One tracker takes all the rows in order, so each row depends on those before it. The
    // regressed report of 1 must not move the baseline: the step to 5 at 5006 is still measured
    // from 2 at 5000, (25030 − 10000) / 3 = 5010.
    CumulativeFillTracker tracker;
    double sum1 = 0;
    for (const Step& s : steps) {
        const FillClip clip = tracker.onCumulative(QString::fromLatin1(s.order), s.cumQty, s.avg);
        EXPECT_NEAR(clip.qty, s.clipQty, 1e-9) << s.order << " " << s.cumQty;
        EXPECT_NEAR(clip.price, s.clipPrice, 0.01) << s.order << " " << s.cumQty;
        EXPECT_EQ(clip.isClip(), s.clipQty > 0);
        if (QString::fromLatin1(s.order) == "ORD-1")
            sum1 += clip.qty;
    }
    // The clips of one order add up to its last accepted cumulative quantity, 2 + 3, with nothing
    // counted twice.
    EXPECT_DOUBLE_EQ(sum1, 5);
    EXPECT_FALSE(tracker.contains(""));
    EXPECT_DOUBLE_EQ(tracker.state("ORD-2").filledQty, 4);
    tracker.forget("ORD-1");
    EXPECT_FALSE(tracker.contains("ORD-1"));
    EXPECT_TRUE(tracker.contains("ORD-2"));
}

// An entry alone does not mean a fill: a report without a price is remembered, but its quantity of
// 3 is not taken as filled.
TEST(CumulativeFill, ReportWithoutClipStillCreatesEntry) {
    CumulativeFillTracker tracker;
    EXPECT_FALSE(tracker.onCumulative("ORD-9", 3, 0).isClip());
    EXPECT_TRUE(tracker.contains("ORD-9"));
    EXPECT_DOUBLE_EQ(tracker.state("ORD-9").filledQty, 0);
}

// The leak soak's probe must see memory this process takes for itself, or its deliberate-leak
// phase could never fail.
TEST(ProcessPrivateBytes, SeesPagesThisProcessTouches) {
#if defined(__linux__) || defined(__APPLE__)
    const int64_t before = processPrivateBytesKb();
    ASSERT_GT(before, 0);
    constexpr size_t kBytes = 48u << 20;
    std::vector<char> block(kBytes);
    for (size_t i = 0; i < kBytes; i += 4096)
        block[i] = static_cast<char>(i);
    const int64_t after = processPrivateBytesKb();
    // The bound is 40 MiB of the 48 taken, which leaves room for memory the process gives back
    // between the two readings.
    EXPECT_GE(after - before, 40 * 1024) << before << " -> " << after;
    EXPECT_NE(block[4096], 1); // keeps the pages alive up to here
#else
    EXPECT_EQ(processPrivateBytesKb(), 0);
#endif
}
