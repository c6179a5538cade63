// The ladder's trade input with the test clock pinned: which prints it takes, the bounded
// structures each print fills, the delta-profile reset, the session reset of a symbol switch
// and the daily roll.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>

#include <functional>
#include <memory>

#include "HeldDomSteadyClock.h"
#include "MachineClock.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

// It is also 40 s into its minute: prints up to 19 s later share its minute, and one 60 s later
// falls in the next.
constexpr int64_t kTradeT0 = 1765000000000; // 2025-12-06 05:46:40 UTC, a whole second

// The members are public because the case tables below call at() through a DomTradeTest reference,
// which C++ does not let a derived test do with a protected member. The ladder is not shown or
// painted here, so the tests read its state through accessors.
class DomTradeTest : public ::testing::Test {
public:
    // The ladder comes last, so it is built under the pinned time and the set palettes.
    void SetUp() override {
        fixedNowMsRef() = kTradeT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    }
    void TearDown() override {
        // Destroyed before the pin is lifted, so the ladder does not meet the machine's time.
        ladder.reset();
        fixedNowMsRef() = 0;
    }
    // The pinned "now" and the ladder's steady clock move together, as on a machine whose clock
    // nobody sets.
    void at(int64_t offsetMs) {
        // The offset counts from kTradeT0, not from the last call, so the step is the difference
        // and has to be taken before the pinned now is overwritten. After at(4900), at(5000) steps
        // the steady clock by 100 ms, and at(0) steps it back.
        steady.step(kTradeT0 + offsetMs - fixedNowMsRef());
        fixedNowMsRef() = kTradeT0 + offsetMs;
    }
    // Looks the price up by domPriceKey, the key the profile is stored under. A price that has not
    // traded reads as an empty entry, so its buy and sell are zero.
    DomV2Window::PriceVol profileAt(double price) const { return ladder->sessionProfile().value(domPriceKey(price)); }

    testkit::Sandbox sandbox;
    // Declared before the ladder, so it is already held when SetUp builds one and outlasts it on
    // destruction.
    testkit::HeldDomSteadyClock steady;
    std::unique_ptr<DomV2Window> ladder;
};

// Which prints are taken at all.
TEST_F(DomTradeTest, TakesOnlyItsOwnSymbolsPositivePrintsAndHonoursTheBrokerHold) {
    struct Case {
        const char* name;
        // Takes the fixture as well as the ladder, so that a case can move the time between its
        // prints.
        std::function<void(DomV2Window&, DomTradeTest&)> run;
        double expectVolume;
    };
    const Case cases[] = {
        {"own symbol", [](DomV2Window& d, DomTradeTest&) { d.ingestTrade("ES", 5000, 2, true); }, 2},
        {"front month of own root", [](DomV2Window& d, DomTradeTest&) { d.ingestTrade("ESZ5", 5000, 3, true); }, 3},
        {"another symbol", [](DomV2Window& d, DomTradeTest&) { d.ingestTrade("NQ", 21000, 2, true); }, 0},
        {"zero size", [](DomV2Window& d, DomTradeTest&) { d.ingestTrade("ES", 5000, 0, true); }, 0},
        {"empty feed symbol", [](DomV2Window& d, DomTradeTest&) { d.ingestTrade("", 5000, 1, false); }, 1},
        {"relay 4.9 s after a broker print",
         [](DomV2Window& d, DomTradeTest& t) {
             // The last argument marks the print as the broker's own, which starts the hold. The
             // relay's print below leaves it out.
             d.ingestTrade("ES", 5000, 1, true, true);
             t.at(4900);
             d.ingestTrade("ES", 5000, 7, true);
         },
         1},
        {"relay 5 s after a broker print",
         [](DomV2Window& d, DomTradeTest& t) {
             d.ingestTrade("ES", 5000, 1, true, true);
             t.at(5000);
             // The hold ends at exactly 5000 ms, so the 7 is added to the broker's 1. At 4900 ms
             // it was dropped and the volume stayed 1.
             d.ingestTrade("ES", 5000, 7, true);
         },
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at(0);
        // A new ladder for each case, built after the time is back at the start, so neither volume
        // nor a running hold is carried into the next one.
        ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
        c.run(*ladder, *this);
        EXPECT_DOUBLE_EQ(ladder->sessionVolume(), c.expectVolume);
        if (c.expectVolume == 0)
            EXPECT_EQ(ladder->lastTradePrice(), 0.0) << "an ignored print leaves the last price alone";
    }
    // The same edge in bare numbers: a duplicate while the first value is below the second, no
    // longer once they are equal, and not with the second at zero.
    EXPECT_TRUE(DomV2Window::relayTradeIsDuplicate(100, 101));
    EXPECT_FALSE(DomV2Window::relayTradeIsDuplicate(101, 101));
    EXPECT_FALSE(DomV2Window::relayTradeIsDuplicate(100, 0));
}

// A broker's own book and tape hold the gateway's relay off for five seconds of the machine's
// steady clock: the machine's clock set back an hour in the hold does not hold the relay an hour
// longer, nor does one set forward an hour let it through a second later.
TEST_F(DomTradeTest, TheBrokerHoldsLastFiveSecondsWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    // Five levels a side around the given best bid. The two books used below are ten points apart,
    // so bestBid() alone tells which one the ladder took.
    const auto book = [](double bidTop) {
        QJsonArray b, a;
        for (int i = 0; i < 5; ++i) {
            b.append(QJsonObject{{"price", bidTop - 0.25 * i}, {"size", 10 + i}});
            a.append(QJsonObject{{"price", bidTop + 0.25 * (i + 1)}, {"size", 10 + i}});
        }
        return QJsonObject{{"bids", b}, {"asks", a}};
    };
    struct Case {
        const char* name;
        int64_t wallStepMs;
        int64_t passedMs;
        bool relayTaken;
    };
    const Case cases[] = {
        {"set back an hour, 5 s passed", -3600000, 5000, true},
        {"set forward an hour, 1 s passed", 3600000, 1000, false},
    };
    // With now pinned, setting the machine's clock would not show in what the ladder reads as now.
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's ladder reads it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
        // The broker's book and the broker's print are marked at the same steady moment, so one
        // step of the clock tests both holds.
        ladder->ingestDepthSnapshot("ES", book(5000.0), true);
        ladder->ingestTrade("ES", 5000, 1, true, true);
        // Set after the holds have begun and before the relay arrives, so that a hold timed on the
        // machine's clock would be off by the hour.
        const testkit::MachineClockStep set(c.wallStepMs);
        steady.step(c.passedMs);
        ladder->ingestDepthSnapshot("ES", book(4990.0));
        ladder->ingestTrade("ES", 5000, 7, true);
        // With 5 s passed, the relay's book at 4990 replaces the broker's and its 7 joins the 1.
        // With 1 s passed, both are dropped, though the machine's clock says an hour has gone.
        EXPECT_EQ(ladder->bestBid(), c.relayTaken ? 4990.0 : 5000.0) << "the gateway's depth";
        EXPECT_DOUBLE_EQ(ladder->sessionVolume(), c.relayTaken ? 8 : 1) << "the gateway's prints";
    }
}

TEST_F(DomTradeTest, ProfileDeltaVwapAndTapeFollowEachPrintInOrderAcrossBatches) {
    ladder->ingestTrade("ES", 5000.00, 4, true);
    ladder->ingestTrade("ES", 5000.00, 1, false);
    ladder->ingestTrade("ES", 5000.25, 5, false);
    // The start is a whole second, so the first three prints share one delta column and this step
    // opens the second.
    at(1000);
    ladder->ingestTrade("ES", 5000.50, 10, true);

    EXPECT_DOUBLE_EQ(profileAt(5000.00).buy, 4);
    EXPECT_DOUBLE_EQ(profileAt(5000.00).sell, 1);
    EXPECT_DOUBLE_EQ(profileAt(5000.25).sell, 5);
    // The deltas by price are 4 - 1 = 3, -5 and 10, and the largest is kept.
    EXPECT_DOUBLE_EQ(ladder->sessionMaxLevelDelta(), 10);
    // (25000 + 25001.25 + 50005) / 20 = 5000.3125.
    EXPECT_DOUBLE_EQ(ladder->sessionVwap(), (5000.0 * 5 + 5000.25 * 5 + 5000.5 * 10) / 20);
    ASSERT_EQ(ladder->deltaColumns().size(), 2u);
    EXPECT_DOUBLE_EQ(ladder->deltaColumns()[0].buy, 4);
    // The column adds up sells across prices: 1 at 5000.00 and 5 at 5000.25.
    EXPECT_DOUBLE_EQ(ladder->deltaColumns()[0].sell, 6);
    EXPECT_DOUBLE_EQ(ladder->deltaColumns()[1].buy, 10);

    // The time-and-sales and tape strip keep arrival order, newest at the back.
    ASSERT_EQ(ladder->tsTrades().size(), 4u);
    EXPECT_DOUBLE_EQ(ladder->tsTrades()[2].price, 5000.25);
    EXPECT_DOUBLE_EQ(ladder->tsTrades()[3].price, 5000.50);
    ASSERT_EQ(ladder->tapeTrades().size(), 4u);
    // The tape strip folds the side into the sign, so the single contract sold reads as -1.
    EXPECT_EQ(ladder->tapeTrades()[1].signedSize, -1);
    EXPECT_EQ(ladder->tapeTrades()[3].signedSize, 10);
    EXPECT_FALSE(ladder->lastTradeBuy() == false);
    EXPECT_DOUBLE_EQ(ladder->lastTradePrice(), 5000.50);
}

TEST_F(DomTradeTest, EveryStructureKeepsItsCap) {
    ladder->setMtfVaEnabled(true);
    // One print a second for seconds 0 to 94. With 90 columns kept, seconds 0 to 4 are gone and
    // the front is second 5.
    for (int s = 0; s < 95; ++s) {
        at(int64_t(s) * 1000);
        ladder->ingestTrade("ES", 5000, 1, s % 2 == 0);
    }
    EXPECT_EQ(ladder->deltaColumns().size(), 90u) << "the 91st second drops the oldest";
    EXPECT_EQ(ladder->deltaColumns().front().secondMs, kTradeT0 + 5000);
    // The clock stands still here, so these prints add no delta column. They bring the total to
    // 2195, past the caps of 1000, 2048 and 128.
    for (int i = 0; i < 2100; ++i)
        ladder->ingestTrade("ES", 5000, 1, true);
    EXPECT_EQ(ladder->recentPrints().size(), 1000u);
    EXPECT_EQ(ladder->tsTrades().size(), 2048u);
    EXPECT_EQ(ladder->tapeTrades().size(), 128u);
    // Value-area prints older than 30 minutes go.
    at(94000 + 1800001);
    ladder->ingestTrade("ES", 5000, 1, true);
    // The newest of the earlier prints is 30 minutes and 1 ms old by now, so the print just made
    // is the one left.
    EXPECT_EQ(ladder->mtfTrades().size(), 1u);
}

// The time of each print is passed in while the clock stays put, so the candles follow the print's
// own time.
TEST_F(DomTradeTest, FootprintCandlesOpenPerMinuteAndKeyCellsByTick) {
    ladder->ingestTradeAtTime("ES", 5000.00, 3, true, kTradeT0);
    ladder->ingestTradeAtTime("ES", 5000.00, 2, false, kTradeT0 + 1000);
    ladder->ingestTradeAtTime("ES", 5000.50, 9, true, kTradeT0 + 2000);
    ladder->ingestTradeAtTime("ES", 4999.75, 1, false, kTradeT0 + 60000);
    const auto& candles = ladder->footprintCandles();
    ASSERT_EQ(candles.size(), 2u);
    const auto& c = candles[0];
    // Candles are numbered in whole minutes since the epoch: the division drops the 40 s by which
    // the start is past its minute.
    EXPECT_EQ(c.time, kTradeT0 / 60000);
    EXPECT_DOUBLE_EQ(c.tick, 0.25);
    // Cells are keyed by price in ticks: 5000.00 / 0.25 = 20000, and 5000.50 gives 20002.
    EXPECT_DOUBLE_EQ(c.cells.value(20000).buy, 3);
    EXPECT_DOUBLE_EQ(c.cells.value(20000).sell, 2);
    // 5000.50 traded 9 against 3 + 2 = 5 at 5000.00.
    EXPECT_EQ(c.pocKey, 20002);
    EXPECT_DOUBLE_EQ(c.high, 5000.50);
    EXPECT_DOUBLE_EQ(c.low, 5000.00);
    // The second candle starts from its own first print and takes over nothing of the first one's
    // range.
    EXPECT_DOUBLE_EQ(candles[1].high, 4999.75);
    EXPECT_DOUBLE_EQ(candles[1].low, 4999.75);
}

TEST_F(DomTradeTest, CryptoFractionsCountInTheProfileButNotOnContractStrips) {
    ladder->setSymbol("BTC-USD");
    ladder->setVolumeBucketsEnabled(true);
    ladder->ingestTrade("BTC-USD", 90000, 0.4, true);
    EXPECT_DOUBLE_EQ(profileAt(90000).buy, 0.4);
    EXPECT_DOUBLE_EQ(ladder->sessionVwap(), 90000);
    ASSERT_EQ(ladder->tsTrades().size(), 1u);
    EXPECT_DOUBLE_EQ(ladder->tsTrades()[0].size, 0.4);
    // The strip counts whole contracts, so 0.4 reads as 0 there while the time and sales above
    // keep the fraction.
    EXPECT_EQ(ladder->tapeTrades()[0].signedSize, 0);
    EXPECT_EQ(ladder->liveOpenBucket().volume, 0);
    // This symbol has no fixed size for a big print: the table in the symbol switch test has 0 for
    // it.
    EXPECT_TRUE(ladder->adaptiveBigPrint());
}

TEST_F(DomTradeTest, VolumeBarsAdvanceOnArrivalAndRestartAfterALongGap) {
    ladder->ingestTrade("ES", 5000, 1, true);
    EXPECT_EQ(ladder->volBarIndex(), 0);
    at(40000);
    ladder->ingestTrade("ES", 5000, 2, false);
    // Bars move when a print arrives, not on a timer, so the index goes from 0 to 2 at once and
    // the bar between has no prints.
    EXPECT_EQ(ladder->volBarIndex(), 2);
    EXPECT_DOUBLE_EQ(ladder->volBars()[0].value(domPriceKey(5000.0)).buy, 1);
    EXPECT_DOUBLE_EQ(ladder->volBars()[2].value(domPriceKey(5000.0)).sell, 2);
    at(140000);
    ladder->ingestTrade("ES", 5000, 3, true);
    // After 100 s without a print the bars start over from this one: the index returns to 0 and
    // the start time is the print's own.
    EXPECT_EQ(ladder->volBarIndex(), 0);
    EXPECT_EQ(ladder->volBarStartMs(), kTradeT0 + 140000);
    EXPECT_TRUE(ladder->volBars()[2].isEmpty());
    // 3 and not 4: the single contract bought in the first bar 0 was cleared before the slot was
    // used again.
    EXPECT_DOUBLE_EQ(ladder->volBars()[0].value(domPriceKey(5000.0)).buy, 3);
}

TEST_F(DomTradeTest, VolumeBucketsCompleteAtTheSymbolsSizeAndKeepThree) {
    EXPECT_EQ(ladder->volumeBucketPerBar(), 3000);
    ladder->setVolumeBucketsEnabled(true);
    // Each print fills one bucket exactly, so four prints complete four buckets and leave the open
    // one empty. The front of the three kept is then the second print, 3000 sold at 5001.
    for (int i = 0; i < 4; ++i)
        ladder->ingestTrade("ES", 5000 + i, 3000, i % 2 == 0);
    ASSERT_EQ(ladder->liveVolumeBuckets().size(), 3u);
    EXPECT_EQ(ladder->liveVolumeBuckets().front().levels.value(domPriceKey(5001.0)), -3000)
        << "the first bucket was pushed out";
    EXPECT_EQ(ladder->liveOpenBucket().volume, 0);
    ladder->setSymbol("MNQ");
    EXPECT_EQ(ladder->volumeBucketPerBar(), 1500);
    ladder->setSymbol("CL");
    EXPECT_EQ(ladder->volumeBucketPerBar(), 1000);
}

TEST_F(DomTradeTest, ReconstructedTapeBucketsMarksBigLevelsAndFadeCellsRestart) {
    // ES groups one tick per bucket and calls 275 contracts big.
    ladder->ingestTrade("ES", 5000.25, 200, true);
    ladder->ingestTrade("ES", 5000.25, 80, false);
    const auto level = ladder->reconTapeLevels().value(domPriceKey(5000.25));
    EXPECT_DOUBLE_EQ(level.volume, 280);
    EXPECT_DOUBLE_EQ(level.delta, 120);
    // Neither print reaches 275 alone; the level is big because 200 + 80 = 280 does.
    EXPECT_TRUE(level.big);
    // Prints are numbered from 1, and a level remembers the number of its last one.
    EXPECT_EQ(level.lastSeq, 2);
    EXPECT_EQ(ladder->printSeq(), 2);

    // Time-paced fade: a print 30 s later adds, one after that restarts the net.
    EXPECT_DOUBLE_EQ(ladder->fadeCells().value(domPriceKey(5000.25)).net, 120);
    at(30000);
    ladder->ingestTrade("ES", 5000.25, 5, true);
    EXPECT_DOUBLE_EQ(ladder->fadeCells().value(domPriceKey(5000.25)).net, 125);
    at(60001);
    ladder->ingestTrade("ES", 5000.25, 5, true);
    // 30001 ms since the cell's last print, so it starts again at this print's 5. The age counts
    // from the last print and not from the first.
    EXPECT_DOUBLE_EQ(ladder->fadeCells().value(domPriceKey(5000.25)).net, 5);

    // Tape-paced fade: within 100 counted prints it adds, beyond it restarts.
    ladder->setTapePacedFadeForTest(true);
    // With these 99 elsewhere, the sell that follows is the hundredth print since the cell's last
    // one, so it still adds: 5 - 1 = 4. The clock does not move, so the count of prints alone
    // decides.
    for (int i = 0; i < 99; ++i)
        ladder->ingestTrade("ES", 4990, 1, true);
    ladder->ingestTrade("ES", 5000.25, 1, false);
    EXPECT_DOUBLE_EQ(ladder->fadeCells().value(domPriceKey(5000.25)).net, 4);
    for (int i = 0; i < 101; ++i)
        ladder->ingestTrade("ES", 4990, 1, true);
    ladder->ingestTrade("ES", 5000.25, 1, false);
    // After 101 prints elsewhere the cell's own is the 102nd, past the 100, so the net restarts at
    // -1 instead of going to 3.
    EXPECT_DOUBLE_EQ(ladder->fadeCells().value(domPriceKey(5000.25)).net, -1);
}

TEST_F(DomTradeTest, DeltaResetPaintsOnlyWhatTradedSinceAndWholeSessionBringsAllBack) {
    ladder->ingestTrade("ES", 5000.00, 10, true);
    ladder->ingestTrade("ES", 5001.00, 10, false);
    ladder->applyDeltaReset(DomV2Window::DeltaResetAbove);
    EXPECT_FALSE(ladder->deltaBaselineActive()) << "above the last price without a book does nothing";
    ladder->applyDeltaReset(DomV2Window::DeltaResetAll);
    EXPECT_TRUE(ladder->deltaBaselineActive());
    at(1000);
    ladder->ingestTrade("ES", 5000.00, 3, true);
    // Called by hand, as the latched profile is what is painted and no frame is drawn in this
    // test.
    ladder->refreshAggregateLatch(kTradeT0 + 1000);
    // 3 and not 13: the 10 bought before the reset are held back by the baseline. The
    // whole-session reset below shows 10 + 3 again, so the reset hides volume and does not delete
    // it.
    EXPECT_DOUBLE_EQ(ladder->latchedProfile().value(domPriceKey(5000.0)).buy, 3);
    EXPECT_DOUBLE_EQ(ladder->latchedProfile().value(domPriceKey(5001.0)).sell, 0);
    ladder->applyDeltaReset(DomV2Window::DeltaResetSession);
    ladder->refreshAggregateLatch(kTradeT0 + 1000);
    EXPECT_DOUBLE_EQ(ladder->latchedProfile().value(domPriceKey(5000.0)).buy, 13);
    EXPECT_DOUBLE_EQ(ladder->sessionMaxLevelDelta(), 1.0);
}

TEST_F(DomTradeTest, SizeEmphasisAndFootprintTimeframeArePersisted) {
    ladder->setSizePercentile(85);
    ladder->setFootprintTimeframe(5);
    // Setting the same timeframe twice leaves it at 5; it does not switch it off.
    ladder->setFootprintTimeframe(5);
    EXPECT_EQ(QSettings().value("dom/size_pct").toInt(), 85);
    EXPECT_EQ(QSettings().value("dom/fp_tf/ES").toInt(), 5);
    // 70 is not kept as 85 was: the ladder goes to 90, and 90 is also what the next ladder loads.
    ladder->setSizePercentile(70);
    EXPECT_EQ(ladder->sizePercentile(), 90);
    // The new ladder is built before the old one is destroyed, so the settings must have been
    // written when they were set, not on closing.
    ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    EXPECT_EQ(ladder->sizePercentile(), 90);
    EXPECT_EQ(ladder->footprintTfMinutes(), 5);
}

TEST_F(DomTradeTest, SymbolSwitchEmptiesTheSessionAndLoadsTheSymbolsTapeConstants) {
    // Switched on so that the open bucket holds the 100 contracts below and has something to lose
    // at the switch.
    ladder->setVolumeBucketsEnabled(true);
    ladder->ingestTrade("ES", 5000, 100, true);
    ladder->setSymbol("NQ");
    EXPECT_TRUE(ladder->sessionProfile().isEmpty());
    EXPECT_TRUE(ladder->tsTrades().empty());
    EXPECT_TRUE(ladder->footprintCandles().empty());
    EXPECT_TRUE(ladder->reconTapeLevels().isEmpty());
    EXPECT_EQ(ladder->sessionVolume(), 0.0);
    EXPECT_EQ(ladder->lastTradePrice(), 0.0);
    EXPECT_EQ(ladder->liveOpenBucket().volume, 0);

    struct Const {
        const char* symbol;
        int group;
        int64_t fade;
        double big;
        double baseTick;
    };
    // Each row names another symbol than the one set before it, with ES following the NQ above, so
    // each setSymbol is a real switch.
    for (const Const c : {Const{"ES", 1, 100, 275, 0.25}, Const{"NQ", 4, 100, 35, 0.5}, Const{"FGBL", 4, 200, 25, 0.01},
                          Const{"FDAX", 4, 200, 25, 1.0}, Const{"BTC-USD", 1, 200, 0, 1.0}}) {
        SCOPED_TRACE(c.symbol);
        ladder->setSymbol(c.symbol);
        EXPECT_EQ(ladder->reconTapeGroupTicks(), c.group);
        EXPECT_EQ(ladder->tapeFadePrints(), c.fade);
        EXPECT_DOUBLE_EQ(ladder->bigPrintSize(), c.big);
        EXPECT_DOUBLE_EQ(ladder->baseTick(), c.baseTick);
    }
}

// The opens around the spring change are 23 hours apart and those around the autumn one 25, so
// stepping back a fixed 24 hours would miss by an hour. At 18:00:00 itself the new session has
// begun, and the open equals the time asked about.
TEST_F(DomTradeTest, SessionOpensAtSixInTheEveningNewYorkOnBothClockChangeDays) {
    struct Case {
        const char* name;
        int64_t nowMs;
        int64_t openMs;
    };
    // 2026-03-08 (spring forward) and 2026-11-01 (fall back).
    const Case cases[] = {
        {"17:59:59 EDT on the spring day", 1773007199000, 1772924400000}, // open 2026-03-07 18:00 EST
        {"18:00:00 EDT on the spring day", 1773007200000, 1773007200000},
        {"17:59:59 EST on the autumn day", 1793573999000, 1793484000000}, // open 2026-10-31 18:00 EDT
        {"18:00:00 EST on the autumn day", 1793574000000, 1793574000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DomV2Window::sessionStartMsFor(c.nowMs), c.openMs);
    }
}

TEST_F(DomTradeTest, DailyRollClearsSessionStatisticsButKeepsTheTape) {
    ladder->ingestTrade("ES", 5000, 10, true);
    // Sets a baseline so that the check below can see the roll drop it.
    ladder->applyDeltaReset(DomV2Window::DeltaResetAll);
    at(5000);
    // No print has crossed an 18:00 open here, so the roll clears even a print made five seconds
    // earlier. The next test has the case where prints are kept.
    ladder->rollDailySessionStats();
    EXPECT_EQ(ladder->sessionVwap(), 0.0);
    EXPECT_EQ(ladder->sessionVolume(), 0.0);
    EXPECT_TRUE(ladder->sessionProfile().isEmpty());
    EXPECT_FALSE(ladder->deltaBaselineActive());
    EXPECT_EQ(ladder->liveStartMs(), kTradeT0 + 5000);
    EXPECT_EQ(ladder->tsTrades().size(), 1u);
}

// The day rolls at 18:00 New York: the main window's roll comes on its once-a-second tick, so
// prints of the new session may arrive before it. Winter, the US spring and autumn Sundays and
// the Sunday after, when New York has changed and Europe has not.
TEST_F(DomTradeTest, PrintsOfTheNewSessionBeforeTheDailyRollStayTheNewDays) {
    struct Case {
        const char* name;
        int64_t openMs; // the Sunday's 18:00 New York
    };
    const Case cases[] = {
        {"winter Sunday 2026-01-04, 23:00 UTC", 1767567600000},
        {"spring-forward Sunday 2026-03-08, 22:00 UTC", 1773007200000},
        {"US on summer time, Europe not, 2026-03-15", 1773612000000},
        {"fall-back Sunday 2026-11-01, 23:00 UTC", 1793574000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offsets count from kTradeT0, so an absolute time is passed less that start. The ladder
        // is shared by the cases, so its session is reset here, an hour before the open.
        at(c.openMs - 3600000 - kTradeT0);
        ladder->resetSessionState();
        at(c.openMs - 500 - kTradeT0); // the old session's last print
        ladder->ingestTrade("ES", 5000, 10, false);
        EXPECT_DOUBLE_EQ(ladder->sessionVolume(), 10);
        at(c.openMs + 300 - kTradeT0); // the new session's first prints, before the roll
        ladder->ingestTrade("ES", 5010, 4, true);
        ladder->ingestTrade("ES", 5012, 2, false);
        at(c.openMs + 1000 - kTradeT0); // the main window's roll
        ladder->rollDailySessionStats();
        // Worked by hand: (5010 * 4 + 5012 * 2) / 6 = 5010.666...
        EXPECT_DOUBLE_EQ(ladder->sessionVolume(), 6);
        EXPECT_DOUBLE_EQ(ladder->sessionVwap(), (5010.0 * 4 + 5012.0 * 2) / 6);
        EXPECT_EQ(profileAt(5000).sell, 0.0);
        EXPECT_EQ(profileAt(5010).buy, 4.0);
        EXPECT_EQ(profileAt(5012).sell, 2.0);
        // The next day's roll is a roll again.
        at(c.openMs + 86400000 + 1000 - kTradeT0);
        // A day and a second after the open, with no print since the last roll, so this one clears
        // all six.
        ladder->rollDailySessionStats();
        EXPECT_EQ(ladder->sessionVolume(), 0.0);
    }
}

} // namespace
