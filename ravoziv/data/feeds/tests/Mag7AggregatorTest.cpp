// Basket pressure and footprint: the pressure rules, the decay between prints, bin sizing,
// candle closing, the driver-only footprint and a repeatable backfill.
#include "data/feeds/Mag7Aggregator.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <gtest/gtest.h>

#include "MachineClock.h"

using namespace quorvane;

namespace {

// Prints are fed to an aggregator through onTrade, addFootprintTick or a backfill, and the
// pressures, candles, bin size and volumes are then read back. The table test builds a new
// aggregator for each case and gives it a clock the case can move, so decay depends on the numbers
// written in the case and not on how fast the test runs. Later tests take one scenario each:
// blending by weight, a single driver, backfill, a symbol listed twice and a stepped machine
// clock. Buys are expected in the first half of a candle cell and sells in the second.
double pressureOf(const Mag7Aggregator& agg, const QString& symbol) {
    for (const Mag7Leg& leg : agg.legs())
        if (leg.symbol == symbol)
            return leg.pressure;
    // Pressure lies between -1 and 1, so -99 makes a leg that is not in the basket fail its check,
    // where 0 would pass for a flat leg.
    return -99.0;
}

// A basket other than the default one, with equal weights, so no leg stands out by weight when the
// driver is chosen by name.
QList<Mag7Aggregator::Sym> europeanLegs() {
    return {{QStringLiteral("FDAX"), QLatin1Char('D'), 1.0},
            {QStringLiteral("FESX"), QLatin1Char('X'), 1.0},
            {QStringLiteral("FSMI"), QLatin1Char('S'), 1.0},
            {QStringLiteral("FTDX"), QLatin1Char('T'), 1.0},
            {QStringLiteral("FGBL"), QLatin1Char('B'), 1.0}};
}

// Adds buys and sells over all bins, so a candle's total can be checked without knowing which bins
// the prints fell into.
double candleVolume(const Mag7Candle& c) {
    double v = 0.0;
    for (const auto& cell : c)
        v += cell.first + cell.second;
    return v;
}

} // namespace

TEST(Mag7Aggregator, CasesTable) {
    // The act step gets the time by reference and can move the clock between prints; the check
    // step sees the aggregator as const and can only read.
    struct Case {
        const char* name;
        std::function<void(Mag7Aggregator&, int64_t& now)> act;
        std::function<void(const Mag7Aggregator&)> check;
    };
    const Case cases[] = {
        {"fresh basket is flat on every leg", [](Mag7Aggregator&, int64_t&) {},
         [](const Mag7Aggregator& a) {
             // The count is asserted first because the checks below index into the list.
             ASSERT_EQ(a.legs().size(), 7);
             for (const Mag7Leg& l : a.legs())
                 EXPECT_EQ(l.pressure, 0.0) << l.symbol.toStdString();
             EXPECT_EQ(a.legs().at(0).letter, QLatin1Char('A'));
             EXPECT_DOUBLE_EQ(a.legs().at(1).weight, 8.0);
         }},
        {"one-sided and balanced flows, legs independent",
         [](Mag7Aggregator& a, int64_t&) {
             // The clock stands still in this case, so nothing decays between prints and each
             // pressure is plain (buys - sells) / (buys + sells).
             for (int i = 0; i < 5; ++i)
                 a.onTrade(QStringLiteral("AAPL"), 200, 100, true);
             for (int i = 0; i < 5; ++i)
                 a.onTrade(QStringLiteral("MSFT"), 400, 100, false);
             // Equal flows cancel: 5 x 50 bought and 5 x 50 sold give (250 - 250) / 500 = 0.
             for (int i = 0; i < 5; ++i)
                 a.onTrade(QStringLiteral("NVDA"), 120, 50, true);
             for (int i = 0; i < 5; ++i)
                 a.onTrade(QStringLiteral("NVDA"), 120, 50, false);
             // A long run of large buys, 5,000,000 in all, must still read as 1 and not grow with
             // volume.
             for (int i = 0; i < 500; ++i)
                 a.onTrade(QStringLiteral("TSLA"), 250, 10000, true);
         },
         [](const Mag7Aggregator& a) {
             EXPECT_NEAR(pressureOf(a, QStringLiteral("AAPL")), 1.0, 1e-9);
             EXPECT_NEAR(pressureOf(a, QStringLiteral("MSFT")), -1.0, 1e-9);
             EXPECT_LT(std::fabs(pressureOf(a, QStringLiteral("NVDA"))), 0.02);
             EXPECT_NEAR(pressureOf(a, QStringLiteral("TSLA")), 1.0, 1e-9);
             EXPECT_EQ(pressureOf(a, QStringLiteral("AMZN")), 0.0);
             for (const Mag7Leg& l : a.legs())
                 EXPECT_LE(std::fabs(l.pressure), 1.0);
         }},
        {"zero price, zero size and outside symbols change nothing",
         [](Mag7Aggregator& a, int64_t&) {
             // Each print has one reason to be ignored: no price, no size, or a symbol outside the
             // basket.
             a.onTrade(QStringLiteral("AAPL"), 0, 100, true);
             a.onTrade(QStringLiteral("AAPL"), 200, 0, true);
             a.onTrade(QStringLiteral("IBM"), 150, 100, true);
         },
         [](const Mag7Aggregator& a) {
             EXPECT_FALSE(a.hasLiveData());
             EXPECT_TRUE(a.candles().isEmpty());
             // A bin size of 0 means none has been set yet; the first accepted footprint price
             // sets it.
             EXPECT_EQ(a.binSize(), 0.0);
             EXPECT_EQ(pressureOf(a, QStringLiteral("AAPL")), 0.0);
         }},
        {"a buy then a sell 30 s later decays the buy by e^-1",
         [](Mag7Aggregator& a, int64_t& now) {
             a.onTrade(QStringLiteral("AAPL"), 200, 100, true);
             // The step is 30 000 ms, which the expected result treats as one decay time constant.
             now += 30000;
             a.onTrade(QStringLiteral("AAPL"), 200, 100, false);
         },
         [](const Mag7Aggregator& a) {
             const double e = std::exp(-1.0);
             // The 100 bought has shrunk to about 36.8 when 100 is sold, so the pressure is (0.368
             // - 1) / (0.368 + 1), about -0.462. Without decay it would be 0.
             EXPECT_NEAR(pressureOf(a, QStringLiteral("AAPL")), (e - 1.0) / (e + 1.0), 1e-9);
         }},
        {"first footprint price 5000 sets the bin to 1.5",
         [](Mag7Aggregator& a, int64_t&) { a.addFootprintTick(5000, 10, true); },
         [](const Mag7Aggregator& a) {
             // The bin is 0.0003 of the first price: 5000 x 0.0003 = 1.5.
             EXPECT_DOUBLE_EQ(a.binSize(), 1.5);
             ASSERT_EQ(a.candles().size(), 1);
             EXPECT_EQ(a.candles().at(0).firstKey(), 3333); // 5000 / 1.5 = 3333.33
         }},
        {"first footprint price 20 floors the bin at 0.01",
         [](Mag7Aggregator& a, int64_t&) { a.addFootprintTick(20, 10, false); },
         [](const Mag7Aggregator& a) {
             // 20 x 0.0003 is 0.006, below the floor, so 0.01 is used and the price lands in bin
             // 20 / 0.01 = 2000. The print was a sell, hence the second half of the cell.
             EXPECT_DOUBLE_EQ(a.binSize(), 0.01);
             EXPECT_DOUBLE_EQ(a.candles().at(0).value(2000).second, 10.0);
         }},
        {"a candle closes on reaching exactly 50 000",
         [](Mag7Aggregator& a, int64_t&) {
             a.addFootprintTick(100, 30000, true);
             a.addFootprintTick(100, 19999, true);
             // Checked between prints, since this state is gone once the next one arrives: 30000 +
             // 19999 leaves the candle one short and still open.
             EXPECT_DOUBLE_EQ(a.runningVolume(), 49999.0);
             a.addFootprintTick(100, 1, false);
         },
         [](const Mag7Aggregator& a) {
             ASSERT_EQ(a.candles().size(), 1); // closed; the new forming candle is empty
             EXPECT_DOUBLE_EQ(candleVolume(a.candles().at(0)), 50000.0);
             // The running volume belongs to the forming candle, so closing puts it back to 0.
             EXPECT_DOUBLE_EQ(a.runningVolume(), 0.0);
         }},
        {"70 000 in one print closes one candle holding all of it",
         [](Mag7Aggregator& a, int64_t&) {
             // A print is not split at the limit: the 20 000 beyond 50 000 stay in the same
             // candle, and the next print opens a new one.
             a.addFootprintTick(100, 70000, false);
             a.addFootprintTick(100, 5, true);
         },
         [](const Mag7Aggregator& a) {
             // One closed candle plus the forming one, which is listed once it holds volume.
             ASSERT_EQ(a.candles().size(), 2);
             EXPECT_DOUBLE_EQ(candleVolume(a.candles().at(0)), 70000.0);
             EXPECT_DOUBLE_EQ(candleVolume(a.candles().at(1)), 5.0);
         }},
        {"only the 14 newest closed candles are kept",
         [](Mag7Aggregator& a, int64_t&) {
             // Every print is a full candle, so 20 candles close in turn at prices 100 to 119, and
             // each price marks its candle.
             for (int i = 0; i < 20; ++i)
                 a.addFootprintTick(100 + i, 50000, true);
         },
         [](const Mag7Aggregator& a) {
             const QList<Mag7Candle> c = a.candles();
             ASSERT_EQ(c.size(), 14);
             // With 14 of 20 kept, the six oldest (100 to 105) are gone. The first price fixed the
             // bin at 0.03, so 106 sits in bin 3533 and 119 in bin 3967.
             EXPECT_EQ(c.first().firstKey(), std::llround(106 / a.binSize()));
             EXPECT_EQ(c.last().firstKey(), std::llround(119 / a.binSize()));
         }},
        {"a price whose bin has no 64-bit index is dropped",
         [](Mag7Aggregator& a, int64_t&) {
             a.addFootprintTick(20, 1, true); // bin 0.01
             // 1e300 / 0.01 is far beyond the largest 64-bit integer, about 9.2e18, and infinity
             // has no index either.
             a.addFootprintTick(1e300, 1, true);
             a.addFootprintTick(std::numeric_limits<double>::infinity(), 1, true);
         },
         [](const Mag7Aggregator& a) {
             EXPECT_EQ(a.droppedBinPrints(), 2);
             // Dropped prints are counted but add no volume and no cell, so only the first print
             // of size 1 remains.
             EXPECT_DOUBLE_EQ(a.runningVolume(), 1.0);
             EXPECT_EQ(a.candles().at(0).size(), 1);
         }},
        {"reset clears flows and candles but keeps prices and the bin",
         [](Mag7Aggregator& a, int64_t&) {
             a.onTrade(QStringLiteral("TSLA"), 250, 100, true);
             a.resetSession();
         },
         [](const Mag7Aggregator& a) {
             EXPECT_EQ(pressureOf(a, QStringLiteral("TSLA")), 0.0);
             EXPECT_TRUE(a.candles().isEmpty());
             // Having live data is tied to the kept prices and not to the flows, so it outlives
             // the reset.
             EXPECT_TRUE(a.hasLiveData());
             EXPECT_GT(a.binSize(), 0.0);
             EXPECT_EQ(a.totalVolume(QStringLiteral("TSLA")), 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t now = 1'700'000'000'000;
        Mag7Aggregator agg;
        // The clock captures the time by reference, so a change made by the act step is seen at
        // the next print. The variable is declared before the aggregator and therefore outlives
        // it.
        agg.setClock([&now] { return now; });
        c.act(agg, now);
        c.check(agg);
    }
}

TEST(Mag7Aggregator, BlendedFootprintUsesWeightedLastPrices) {
    Mag7Aggregator agg;
    agg.setClock([] { return int64_t(1000); });
    // Legs without a price yet are left out of both the sum and the weights, so one priced leg
    // gives its own price as the blend.
    agg.onTrade(QStringLiteral("AAPL"), 200, 10, true); // blend = 200
    agg.onTrade(QStringLiteral("MSFT"), 400, 10, true); // (7.6*200 + 8*400) / 15.6
    const double blend = (7.6 * 200 + 8.0 * 400) / 15.6;
    // The bin keeps the size taken from the first blend, 200 x 0.0003 = 0.06, though the second
    // blend is about 302.56.
    EXPECT_DOUBLE_EQ(agg.binSize(), 200 * 0.0003);
    const Mag7Candle c = agg.candles().at(0);
    EXPECT_DOUBLE_EQ(c.value(std::llround(200 / agg.binSize())).first, 10.0);
    // The MSFT print lands at the blend, bin 302.56 / 0.06 = 5043, and not at its own price of
    // 400. Its size of 10 is not scaled by the weight.
    EXPECT_DOUBLE_EQ(c.value(std::llround(blend / agg.binSize())).first, 10.0);
}

TEST(Mag7Aggregator, DriverOnlyFootprint) {
    Mag7Aggregator agg(europeanLegs());
    // The driver's name is trimmed and put in upper case before it is matched.
    agg.setFootprintDriver(QStringLiteral(" fdax "));
    EXPECT_EQ(agg.footprintDriver(), QStringLiteral("FDAX"));
    // A leg that is not the driver still moves its own pressure but puts nothing in the footprint.
    agg.onTrade(QStringLiteral("FESX"), 5000, 10, false);
    EXPECT_TRUE(agg.candles().isEmpty());
    EXPECT_NEAR(pressureOf(agg, QStringLiteral("FESX")), -1.0, 1e-9);
    agg.onTrade(QStringLiteral("FDAX"), 18000, 3, true);
    ASSERT_EQ(agg.candles().size(), 1);
    // The bin comes from the driver's own price, 18000 x 0.0003 = 5.4, untouched by the earlier
    // print at 5000.
    EXPECT_DOUBLE_EQ(agg.binSize(), 18000 * 0.0003);
    EXPECT_DOUBLE_EQ(agg.candles().at(0).value(std::llround(18000 / agg.binSize())).first, 3.0);
}

TEST(Mag7Aggregator, BackfillRepeatsAfterClearAndKeepsBin) {
    QHash<QString, HistoricalTickList> ticks;
    const std::pair<const char*, double> prices[] = {{"AAPL", 200}, {"MSFT", 400},  {"NVDA", 120}, {"AMZN", 180},
                                                     {"META", 500}, {"GOOGL", 170}, {"TSLA", 250}};
    for (int r = 0; r < 20; ++r) {
        // Every round starts 7 ms after the last and each symbol takes the next millisecond, so
        // all 140 prints have distinct times and their merged order has no ties.
        int64_t t = 1000 + 7 * r;
        for (const auto& [sym, price] : prices)
            ticks[QString::fromLatin1(sym)].append({t++, price, 1000.0, r % 2 == 0});
    }
    Mag7Aggregator agg;
    agg.backfillBlendedFootprint(ticks);
    const double bin = agg.binSize();
    // AAPL alone would give a bin of 0.06, and an unweighted mean price of 260 would give 0.078.
    // The range lets neither through, so the bin has to come from the weighted blend.
    EXPECT_GT(bin, 0.079);
    EXPECT_LT(bin, 0.082);
    const QList<Mag7Candle> first = agg.candles();
    // There are 140 prints of 1000, so 140 000 in all, which at 50 000 a candle makes two closed
    // candles and a forming one. The bounds leave some room around that.
    EXPECT_GE(first.size(), 2);
    EXPECT_LE(first.size(), 5);
    agg.clearFootprint();
    EXPECT_TRUE(agg.candles().isEmpty());
    agg.backfillBlendedFootprint(ticks);
    // Compared exactly: candle keys are prices divided by the bin, so even a slightly different
    // bin could move volume to other keys.
    EXPECT_EQ(agg.binSize(), bin);
    EXPECT_EQ(agg.candles(), first);
}

// A tape over a basket that lists one symbol twice, among prints of no leg, prints of no size and
// a session reset: each print of a leg lays its size at the blend of every listing's last price,
// weighed once per listing; the volumes and prices read back per symbol, and after the reset the
// blend goes on from the kept prices.
TEST(Mag7Aggregator, EachLegsPrintLaysItsSizeAtTheBlendOfEveryListing) {
    // The weights 1, 2 and 3 add up to 6, and AAA carries 1 + 3 of them through its two listings.
    const QList<Mag7Aggregator::Sym> legs{{QStringLiteral("AAA"), QLatin1Char('A'), 1.0},
                                          {QStringLiteral("BBB"), QLatin1Char('B'), 2.0},
                                          {QStringLiteral("AAA"), QLatin1Char('A'), 3.0}};
    Mag7Aggregator agg(legs);
    agg.setClock([] { return int64_t(5000); });
    // Far above the tape's volume, so no candle closes and every print can be checked in one
    // forming candle.
    agg.setCandleVolume(1e9);
    struct Print {
        const char* symbol;
        double price, size;
        bool buy;
        double blend; // where the size lands; 0: it lands nowhere
    };
    // The third print blends to 80 / 6 = 13.33 and the sixth to 88 / 6 = 14.67. The sixth still
    // uses 20 for BBB, so the print of no size at 22 left the price alone. Symbols match by exact
    // case, so "aaa" is no leg.
    const Print tape[] = {
        {"ZZZ", 50, 4, true, 0}, {"AAA", 10, 1, true, 10}, {"BBB", 20, 2, false, (1 * 10 + 2 * 20 + 3 * 10) / 6.0},
        {"AAA", 0, 5, true, 0},  {"BBB", 22, 0, true, 0},  {"AAA", 12, 3, false, (1 * 12 + 2 * 20 + 3 * 12) / 6.0},
        {"aaa", 90, 1, true, 0},
    };
    std::map<int64_t, std::pair<double, double>> want;
    for (const Print& p : tape) {
        agg.onTrade(QString::fromLatin1(p.symbol), p.price, p.size, p.buy);
        if (p.blend > 0) {
            // The bin is read after the print, because the first accepted print sets it. 10 x
            // 0.0003 is under the floor, so it is 0.01 and the keys are 1000, 1333 and 1467.
            const int64_t bin = std::llround(p.blend / agg.binSize());
            (p.buy ? want[bin].first : want[bin].second) += p.size;
        }
    }
    ASSERT_EQ(agg.candles().size(), 1);
    const Mag7Candle forming = agg.candles().at(0);
    // Equal cell counts rule out volume in a bin nobody expected, which the loop below would not
    // notice.
    EXPECT_EQ(forming.size(), qsizetype(want.size()));
    for (const auto& [bin, sides] : want) {
        EXPECT_DOUBLE_EQ(forming.value(bin).first, sides.first) << bin;
        EXPECT_DOUBLE_EQ(forming.value(bin).second, sides.second) << bin;
    }
    // Volume is counted once per print although AAA is listed twice: 1 + 3 = 4, and signed 1 - 3 =
    // -2.
    EXPECT_DOUBLE_EQ(agg.totalVolume(QStringLiteral("AAA")), 4.0);
    EXPECT_DOUBLE_EQ(agg.signedVolume(QStringLiteral("AAA")), -2.0);
    EXPECT_DOUBLE_EQ(agg.signedVolume(QStringLiteral("BBB")), -2.0);
    EXPECT_EQ(agg.totalVolume(QStringLiteral("ZZZ")), 0.0);
    const QHash<QString, double> prices{{QStringLiteral("AAA"), 12.0}, {QStringLiteral("BBB"), 20.0}};
    EXPECT_EQ(agg.lastPrices(), prices);
    const QList<Mag7Leg> read = agg.legs();
    ASSERT_EQ(read.size(), 3);
    EXPECT_NEAR(read.at(0).pressure, (1.0 - 3.0) / 4.0, 1e-12);
    EXPECT_NEAR(read.at(1).pressure, -1.0, 1e-12);
    // Both listings of AAA read the same flow, so they match exactly.
    EXPECT_EQ(read.at(2).pressure, read.at(0).pressure);

    agg.resetSession();
    EXPECT_TRUE(agg.hasLiveData());
    EXPECT_EQ(agg.totalVolume(QStringLiteral("AAA")), 0.0);
    EXPECT_EQ(agg.lastPrices(), prices);
    for (const Mag7Leg& leg : agg.legs())
        EXPECT_EQ(leg.pressure, 0.0) << leg.symbol.toStdString();
    agg.onTrade(QStringLiteral("BBB"), 24, 7, true);
    // AAA's 12 comes from before the reset: (12 + 48 + 36) / 6 = 16, bin 1600.
    const double blend = (1 * 12 + 2 * 24 + 3 * 12) / 6.0;
    ASSERT_EQ(agg.candles().size(), 1);
    EXPECT_DOUBLE_EQ(agg.candles().at(0).value(std::llround(blend / agg.binSize())).first, 7.0);
    EXPECT_DOUBLE_EQ(pressureOf(agg, QStringLiteral("BBB")), 1.0);
}

// The machine's clock set forward an hour between two prints of a leg (a time service stepping
// it): the leg's buying of a moment ago still outweighs a one-lot sell, as without the step. On
// the wall clock the hour decayed the buying away and the leg read all selling.
TEST(Mag7Aggregator, AClockSetForwardKeepsALegsFlowOfAMomentAgo) {
    // The scenario depends on really stepping the clock, so where that cannot be done the test is
    // skipped and does not pass without checking anything.
    if (!quorvane::testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    // No clock is injected here, because the aggregator's own time source is under test. The step
    // object lives to the end of the test, so the sell and the reading both come after the jump.
    Mag7Aggregator agg;
    agg.onTrade(QStringLiteral("AAPL"), 200, 100, true);
    const quorvane::testkit::MachineClockStep forward(3600000);
    agg.onTrade(QStringLiteral("AAPL"), 200, 1, false);
    // Without decay this is (100 - 1) / 101, about 0.98; 0.95 leaves room for the real time
    // between the prints. An hour of decay would bring it close to -1.
    EXPECT_GT(pressureOf(agg, QStringLiteral("AAPL")), 0.95);
}
