// Which trips are practice: the drill accounts in the forms a journal holds them (any case,
// blanks around, a replay account's own name), never a real account whose name only starts like
// one, and a trip with a theoretical leg; and the filter that leaves them out.
#include "market/JournalRecords.h"

#include <gtest/gtest.h>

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
