// The chart's print ring: it grows to its capacity, then overwrites the oldest print.
#include "chart/ChartTape.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(ChartTapeTest, TapeRingKeepsTheNewest16384Prints) {
    ChartTape tape;
    // One print more than the ring holds: the last one overwrites time 1 in slot 0, the head moves
    // on to slot 1, and time 2 there becomes the oldest.
    for (int i = 1; i <= ChartTape::kTapeCapacity + 1; ++i)
        tape.record(int64_t(i), 100.0 + i, 1, i % 2);
    tape.record(0, 1, 1, true); // no time: dropped
    ASSERT_EQ(int(tape.tapePrints().size()), ChartTape::kTapeCapacity);
    EXPECT_TRUE(tape.tapeWrapped());
    EXPECT_EQ(tape.tapeHead(), 1);
    EXPECT_EQ(tape.tapePrints()[0].time, ChartTape::kTapeCapacity + 1);
    EXPECT_EQ(tape.tapeOldestMs(), 2);
}

TEST(ChartTapeTest, ClearStartsAnEmptyTape) {
    ChartTape tape;
    // Three prints past the capacity leave the head at 3 and the ring wrapped, so clear has both
    // to reset besides the prints themselves.
    for (int i = 1; i <= ChartTape::kTapeCapacity + 3; ++i)
        tape.record(int64_t(i), 1, 1, true);
    tape.clear();
    EXPECT_TRUE(tape.tapePrints().empty());
    EXPECT_FALSE(tape.tapeWrapped());
    EXPECT_EQ(tape.tapeHead(), 0);
    tape.record(500, 2, 1, false);
    EXPECT_EQ(tape.tapeOldestMs(), 500) << "the oldest time starts over with the first print";
}

} // namespace
} // namespace quorvane
