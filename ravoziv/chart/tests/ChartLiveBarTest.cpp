// The forming bar's own rules, away from a chart: what a print grows, what it may not, and what a
// reseed of the same bar keeps.
#include "chart/ChartLiveBar.h"

#include "quorvane_engine.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

QuorvaneChartV2HaBar newestRow() {
    QuorvaneChartV2HaBar r{};
    r.time = 1749650400;
    r.open = 5000.00;
    r.high = 5002.00;
    r.low = 4999.00;
    r.close = 5001.00;
    r.ha_open = 5000.50;
    r.ha_high = 5002.00;
    r.ha_low = 4999.00;
    r.ha_close = 5000.50;
    r.volume = 100;
    r.buy_volume = 60;
    r.sell_volume = 40;
    r.climax_tier = 2;
    return r;
}

// One print against a bar seeded from the row above, tick 0.25.
TEST(ChartLiveBarTest, APrintGrowsTheBarOnlyWhenItMay) {
    struct Case {
        const char* what;
        bool seeded, gate;
        double price, size;
        bool buy;
        bool grows;
        double high, low, close, haClose, volume, buyVolume;
    };
    const Case cases[] = {
        {"a new high, bought", true, true, 5004.00, 3, true, true, 5004.00, 4999.00, 5004.00, 5001.25, 103, 63},
        {"a new low, sold", true, true, 4996.00, 2, false, true, 5002.00, 4996.00, 4996.00, 4999.25, 102, 60},
        {"inside, no size", true, true, 5001.50, 0, true, true, 5002.00, 4999.00, 5001.50, 5000.625, 100, 60},
        {"gate shut: the bucket is not current", true, false, 5004.00, 3, true, false, 5002.00, 4999.00, 5001.00,
         5000.50, 100, 60},
        {"a spike: 10 % and far more than 200 ticks", true, true, 5501.00, 3, true, false, 5002.00, 4999.00, 5001.00,
         5000.50, 100, 60},
        {"not seeded", false, true, 5004.00, 3, true, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ChartLiveBar live;
        const QuorvaneChartV2HaBar row = newestRow();
        if (c.seeded)
            live.seed(&row, true, 0.25);
        live.setLastTradePriceForTest(5001.00);
        live.setFoldGate(c.gate);
        const ChartLiveBar::Fold fold = live.fold(c.price, c.size, c.buy, 0.25);
        const ChartLiveBar::FormingBar& f = live.formingBar();
        EXPECT_DOUBLE_EQ(live.lastTradePrice(), c.price) << c.what << ": the last price always moves";
        EXPECT_TRUE(fold.priceMoved) << c.what;
        EXPECT_EQ(fold.volumeAdded, c.grows && c.size > 0) << c.what;
        EXPECT_DOUBLE_EQ(f.realHigh, c.high) << c.what;
        EXPECT_DOUBLE_EQ(f.realLow, c.low) << c.what;
        EXPECT_DOUBLE_EQ(f.realClose, c.close) << c.what;
        EXPECT_DOUBLE_EQ(f.haClose, c.haClose) << c.what;
        EXPECT_DOUBLE_EQ(f.volume, c.volume) << c.what;
        EXPECT_DOUBLE_EQ(f.buyVolume, c.buyVolume) << c.what;
    }
}

// A history poll that brings the same bar again must not lose what the prints grew, and a last
// price inside the current bucket is folded into a fresh seed.
TEST(ChartLiveBarTest, ReseedingTheSameBarKeepsWhatThePrintsGrew) {
    ChartLiveBar live;
    QuorvaneChartV2HaBar row = newestRow();
    live.seed(&row, true, 0.25);
    live.fold(5006.00, 5, true, 0.25);
    live.fold(4997.00, 1, false, 0.25);
    row.buy_volume = 0; // the service's bar without side volumes
    row.sell_volume = 0;
    live.seed(&row, true, 0.25);
    const ChartLiveBar::FormingBar& f = live.formingBar();
    EXPECT_DOUBLE_EQ(f.realHigh, 5006.00);
    EXPECT_DOUBLE_EQ(f.realLow, 4997.00);
    EXPECT_DOUBLE_EQ(f.realClose, 4997.00) << "the last price folds into the seed";
    EXPECT_DOUBLE_EQ(f.buyVolume, 65);
    EXPECT_DOUBLE_EQ(f.sellVolume, 41);

    ChartLiveBar closed;
    closed.setLastTradePriceForTest(5006.00);
    closed.seed(&row, false, 0.25);
    EXPECT_DOUBLE_EQ(closed.formingBar().realHigh, 5002.00) << "a bucket gone by takes no last price";

    row.time += 60;
    live.seed(&row, true, 0.25);
    EXPECT_DOUBLE_EQ(live.formingBar().realHigh, 5002.00) << "a new bar starts from its row";
    live.rewind(0);
    EXPECT_FALSE(live.formingBar().seeded);
    EXPECT_DOUBLE_EQ(live.lastTradePrice(), 0);
}

} // namespace
} // namespace quorvane
