// Which trips are practice: the drill accounts in the forms a journal holds them (any case,
// blanks around, a replay account's own name), never a real account whose name only starts like
// one, and a trip with a theoretical leg; and the filter that leaves them out.
#include "market/JournalRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane;

TEST(JournalRecords, DrillAccountsAndTripsAreKnownByOneRule) {
    struct Row {
        const char* account;
        bool drill;
    };
    for (const Row r : {Row{"SIM", true}, Row{"sim", true}, Row{" Sim ", true}, Row{"REPLAY", true},
                        Row{"ES-replay-2", true}, Row{"PAPER", false}, Row{"LIVE", false}, Row{"", false},
                        Row{"SIMON", false}, Row{"SIM2", false}, Row{"IMPORT", false}}) {
        SCOPED_TRACE(r.account);
        EXPECT_EQ(isDrillAccount(QString::fromLatin1(r.account)), r.drill);
        RoundTripTrade t;
        t.account = QString::fromLatin1(r.account);
        t.closeMs = 1000;
        EXPECT_EQ(isDrillTrade(t), r.drill);
        TradeFilter own;
        own.excludeDrills = true;
        EXPECT_EQ(own.matches(t), !r.drill);
        EXPECT_TRUE(TradeFilter{}.matches(t)) << "a plain filter still takes every trip";
    }
    // A paper trip with one theoretical leg among real fills is practice too, entry or exit.
    for (const bool onExit : {false, true}) {
        RoundTripTrade t;
        t.account = QStringLiteral("PAPER");
        t.entryFills = {TradeFill{1000, 100, 1}};
        t.exitFills = {TradeFill{2000, 101, -1}};
        (onExit ? t.exitFills : t.entryFills).first().source = QStringLiteral("sim_theo");
        EXPECT_TRUE(isDrillTrade(t)) << onExit;
    }
}

TEST(JournalRecords, MoneyAndRKeepTheirGrids) {
    struct Case {
        double in, money;
    };
    // The residue of decimal prices goes; a tick value of any contract, and any real cent, stays.
    for (const Case c :
         {Case{-2.842170943040401e-11, 0.0}, Case{5.684341886080802e-11, 0.0}, Case{75.00000000000568, 75.0},
          Case{7.8125, 7.8125}, Case{20.835, 20.835}, Case{0.625, 0.625}, Case{-11.0, -11.0}, Case{0.01, 0.01},
          Case{1379.2625, 1379.2625}, Case{2.5e9 + 0.25, 2.5e9 + 0.25}}) {
        EXPECT_EQ(journalMoney(c.in), c.money) << c.in;
        EXPECT_FALSE(std::signbit(journalMoney(c.in)) && c.money == 0) << "never -0: " << c.in;
    }
    EXPECT_TRUE(std::isnan(journalMoney(std::nan(""))));
    EXPECT_TRUE(std::isinf(journalMoney(-std::numeric_limits<double>::infinity())));
    EXPECT_EQ(journalR(0.3 / 0.1), 3.0);
    EXPECT_EQ(journalR(30.000000000001137 / 30.000000000001137 * 0.99999999999996), 1.0);
    EXPECT_EQ(journalR(-1.42), -1.42);
    EXPECT_TRUE(std::isnan(journalR(std::nan(""))));
}
