// The MY TAPE lane on a real journal file: the trader's own fills of the session's symbol in its
// window, in time order whichever trip they belong to, with the drills' fills and those outside
// the window left out; a re-traded trade's lane is that trade's fills alone.
#include "film/tests/FilmTestKit.h"

#include "film/FilmLanes.h"
#include "journal/TradeStore.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace quorvane;
using namespace quorvane::filmtest;

TEST(FilmLanes, MyTapeHoldsTheTradersOwnFillsOfTheWindowInTimeOrder) {
    FilmWorld world;
    // Two trips of two accounts overlap: the second opens and closes inside the first.
    const struct {
        const char* side;
        int qty;
        double price;
        const char* account;
        int64_t atMs;
    } fills[] = {
        {"BUY", 2, 5000.0, "PAPER", kFrom + 5000},     {"BUY", 1, 5001.0, "APEX-1", kFrom + 10000},
        {"SELL", 1, 5002.0, "APEX-1", kFrom + 20000}, {"SELL", 2, 5003.0, "PAPER", kFrom + 40000},
        {"BUY", 1, 4990.0, "PAPER", kFrom - 600000},  {"SELL", 1, 4991.0, "PAPER", kFrom - 590000},
        {"BUY", 3, 5004.0, "SIM", kFrom + 15000},     {"SELL", 3, 5005.0, "SIM", kFrom + 25000},
    };
    for (const auto& f : fills)
        ASSERT_TRUE(world.store->recordFillAt("ES", f.side, f.qty, f.price, 0, {}, 0, f.account, f.atMs, {}, {}, 0));

    FilmLanes lanes;
    ASSERT_EQ(lanes.loadFills(*world.store, "ES", kFrom, kTo, nullptr), 4);
    const struct {
        int64_t atMs;
        double price;
        int qty;
        bool buy;
    } want[] = {{kFrom + 5000, 5000.0, 2, true},
                {kFrom + 10000, 5001.0, 1, true},
                {kFrom + 20000, 5002.0, 1, false},
                {kFrom + 40000, 5003.0, 2, false}};
    for (size_t i = 0; i < std::size(want); ++i) {
        const FilmLanes::Fill& got = lanes.fills().at(qsizetype(i));
        EXPECT_EQ(got.tMs, want[i].atMs) << i;
        EXPECT_EQ(got.price, want[i].price) << i;
        EXPECT_EQ(got.qty, want[i].qty) << i;
        EXPECT_EQ(got.buy, want[i].buy) << i;
    }

    RoundTripTrade reference;
    for (const RoundTripTrade& t : world.store->trades(TradeFilter()))
        if (t.account == QLatin1String("APEX-1"))
            reference = t;
    ASSERT_EQ(lanes.loadFills(*world.store, "ES", kFrom, kTo, &reference), 2) << "the re-traded trade's fills";
    EXPECT_EQ(lanes.fills().first().tMs, kFrom + 10000);
    EXPECT_EQ(lanes.loadFills(*world.store, "ES", kTo, kFrom, nullptr), 0) << "a reversed window holds nothing";
}
