// The frame pacing table by itself: the least time between frames for each situation a ladder
// can be in, and the "neither" row that lets an idle, resting ladder skip its layout pass.
#include <gtest/gtest.h>

#include "orderflow/LadderFramePacing.h"

using namespace quorvane;

TEST(LadderFramePacing, EachSituationGetsItsRowOfTheTable) {
    using In = LadderFramePacing::Inputs;
    const auto with = [](auto set) {
        In in;
        set(in);
        return in;
    };
    struct Case {
        const char* what;
        In in;
        int64_t interval;
        bool neither;
    } const cases[] = {
        {"live, changed, raster", with([](In& i) { i.live = i.needsRepaint = true; }), 33, false},
        {"live, changed, gpu", with([](In& i) { i.live = i.needsRepaint = i.gpu = true; }), 16, false},
        {"live, a print within 2 s", with([](In& i) { i.live = i.recentActivity = true; }), 33, false},
        {"live, nudged", with([](In& i) { i.live = i.nudged = true; }), 33, false},
        {"live, quiet for 2 s", with([](In& i) { i.live = true; }), 100, false},
        {"nudged, changed", with([](In& i) { i.nudged = i.needsRepaint = true; }), 33, false},
        {"nudged", with([](In& i) { i.nudged = true; }), 33, false},
        {"changed at rest", with([](In& i) { i.needsRepaint = i.atRest = true; }), 16, true},
        {"changed mid-scroll", with([](In& i) { i.needsRepaint = true; }), 33, true},
        {"animating", with([](In& i) { i.animating = true; }), 33, true},
        {"prints wait for the latch", with([](In& i) { i.latchDue = true; }), 100, true},
        {"a fresh book", with([](In& i) { i.bookAgeMs = 5000; }), -1, true},
        {"a book 5 s old", with([](In& i) { i.bookAgeMs = 5001; }), 500, true},
        {"a book 32 s old", with([](In& i) { i.bookAgeMs = 32000; }), 1000, true},
        {"no book", In{}, -1, true},
    };
    for (const Case& c : cases) {
        bool neither = !c.neither;
        EXPECT_EQ(LadderFramePacing::intervalFor(c.in, neither), c.interval) << c.what;
        EXPECT_EQ(neither, c.neither) << c.what;
    }
}

// How long a ladder the table lets no frame through rests before the clock alone makes a frame
// due: only a fresh book growing old does; the rest arrive as changes.
TEST(LadderFramePacing, ARestingLadderWaitsForItsBookToGrowOld) {
    using In = LadderFramePacing::Inputs;
    const auto with = [](auto set) {
        In in;
        set(in);
        return in;
    };
    struct Case {
        const char* what;
        In in;
        int64_t rest;
    } const cases[] = {
        {"a book just in", with([](In& i) { i.bookAgeMs = 0; }), 5001},
        {"a book 4.9 s old", with([](In& i) { i.bookAgeMs = 4900; }), 101},
        {"a book a millisecond short of 5 s", with([](In& i) { i.bookAgeMs = 5000; }), 1},
        {"no book", In{}, -1},
        {"a frame is due already", with([](In& i) { i.live = true; }), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LadderFramePacing::restMsFor(c.in), c.rest) << c.what;
}
