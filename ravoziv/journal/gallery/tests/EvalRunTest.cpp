// The evaluation run's rule check on the 50K preset, its money texts and the session frame the
// game film drives it through.
#include "journal/gallery/EvalRun.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A 50K run in its first session with one long contract of multiplier 50 bought at 5000.
EvalRun longAt5000(const EvalRules& rules = EvalRules::preset50K()) {
    EvalRun run(rules, 50);
    run.beginSession(QStringLiteral("Day 1"), 1);
    run.onFill(true, 1, 5000, 2);
    return run;
}

QStringList texts(const EvalRun& run) {
    QStringList out;
    for (const EvalEvent& e : run.events)
        out << e.text;
    return out;
}

} // namespace

TEST(EvalRun, MoneyTextsRoundHalfAwayAndGroupByThree) {
    struct Case {
        double amount;
        const char* money;
        const char* signedMoney;
    };
    const Case cases[] = {
        {1234.5, "$1,235", "+$1,235"},
        {-1500, "-$1,500", "-$1,500"},
        {0.4, "$0", "$0"},
        {250, "$250", "+$250"},
        {-250, "-$250", "-$250"},
        {0, "$0", "$0"},
        {-0.4, "$0", "$0"},
        {1000000, "$1,000,000", "+$1,000,000"},
        {-0.5, "$1", "$1"},
        {53000, "$53,000", "+$53,000"},
        {999.5, "$1,000", "+$1,000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EvalRun::money(c.amount).toStdString(), c.money) << c.amount;
        EXPECT_EQ(EvalRun::signedMoney(c.amount).toStdString(), c.signedMoney) << c.amount;
    }
}

TEST(EvalRun, PresetRulesFailTheRunOnTheTrailingFloor) {
    const EvalRules p = EvalRules::preset50K();
    EXPECT_EQ(p.name, QStringLiteral("50K"));
    EXPECT_DOUBLE_EQ(p.startBalance, 50000);
    EXPECT_DOUBLE_EQ(p.profitTarget, 3000);
    EXPECT_DOUBLE_EQ(p.dailyLossLimit, 1000);
    EXPECT_FALSE(p.dailyLossFails);
    EXPECT_DOUBLE_EQ(p.trailingDrawdown, 2000);
    EXPECT_TRUE(p.trailingIntraday);

    // Open -2,000 at the start: the floor is 48,000 and the equity reaches it. The day's loss
    // is past the daily limit too, but one breach is handled per check, the drawdown first.
    EvalRun run = longAt5000(p);
    run.lastPrice = 4960;
    run.check(3);
    EXPECT_EQ(run.outcome, EvalRun::Failed);
    EXPECT_EQ(run.resultText, QStringLiteral("Trailing drawdown: equity $48,000 reached the $48,000 floor"));
    EXPECT_TRUE(run.enforcePending);
    EXPECT_FALSE(run.dayLocked);
    ASSERT_FALSE(run.events.isEmpty());
    EXPECT_TRUE(run.events.last().alarm);
    EXPECT_EQ(run.events.last().session, 1);
    // Once decided, nothing changes any more and every order is refused.
    const int before = int(run.events.size());
    run.lastPrice = 4000;
    run.check(4);
    EXPECT_EQ(run.events.size(), before);
    QString why;
    EXPECT_FALSE(run.allowOrder(true, 1, 1, 0, 0, &why));
    EXPECT_EQ(why, QStringLiteral("The evaluation is over"));
}

TEST(EvalRun, TheFloorTrailsTheHighButNeverPassesTheStart) {
    EvalRules rules = EvalRules::preset50K();
    rules.dailyLossLimit = 0;
    EvalRun run = longAt5000(rules);
    run.lastPrice = 5060; // equity 53,000 intraday
    run.check(3);
    EXPECT_DOUBLE_EQ(run.peakEquity, 53000);
    EXPECT_DOUBLE_EQ(run.floor(), 50000) << "not 51,000";
    run.lastPrice = 5000.02; // equity 50,001: above the floor
    run.check(4);
    EXPECT_EQ(run.outcome, EvalRun::Running);
    run.lastPrice = 5000; // 50,000: the floor
    run.check(5);
    EXPECT_EQ(run.outcome, EvalRun::Failed);

    // Trailing at the end of the day: the intraday high does not move the floor, the close does.
    rules.trailingIntraday = false;
    EvalRun eod = longAt5000(rules);
    eod.lastPrice = 5060;
    eod.check(3);
    EXPECT_DOUBLE_EQ(eod.peakEquity, 50000);
    EXPECT_DOUBLE_EQ(eod.floor(), 48000);
    eod.lastPrice = 5030; // closes the day at 51,500
    eod.endSession(4);
    EXPECT_DOUBLE_EQ(eod.peakEquity, 51500);
    EXPECT_DOUBLE_EQ(eod.floor(), 49500);
}

TEST(EvalRun, TheDailyLimitLocksTheDayOnceAndKeepsAskingForAFlatBook) {
    EvalRules rules = EvalRules::preset50K();
    rules.trailingDrawdown = 0;
    EvalRun run = longAt5000(rules);
    run.lastPrice = 4980; // open -1,000.00: the limit, counted by the tolerance
    run.check(3);
    EXPECT_EQ(run.outcome, EvalRun::Running);
    EXPECT_TRUE(run.dayLocked);
    EXPECT_TRUE(run.today.hitDailyLimit);
    EXPECT_TRUE(run.enforcePending);
    EXPECT_TRUE(run.resultText.isEmpty());
    EXPECT_EQ(texts(run).last(), QStringLiteral("Daily loss limit: -$1,000 on the day, no more trades this session"));
    const qsizetype logged = run.events.size();
    run.enforcePending = false; // the film cancelled, but the position is still held here
    run.check(4);
    EXPECT_EQ(run.events.size(), logged) << "logged once a session";
    EXPECT_TRUE(run.enforcePending) << "a position held while locked is enforced at every check";
    QString why;
    EXPECT_FALSE(run.allowOrder(true, 1, 0, 0, 0, &why));
    EXPECT_EQ(why, QStringLiteral("Daily loss limit reached: no more trades this session"));

    // With a limit that fails the run.
    rules.dailyLossFails = true;
    EvalRun fails = longAt5000(rules);
    fails.lastPrice = 4979;
    fails.check(3);
    EXPECT_EQ(fails.outcome, EvalRun::Failed);
    EXPECT_EQ(fails.resultText, QStringLiteral("Daily loss limit: -$1,050 on the day"));
    EXPECT_TRUE(fails.enforcePending);
}

TEST(EvalRun, TheTargetIsLoggedOnceFromRealisedProfitAndPassesOnlyWithTheDays) {
    EvalRules rules = EvalRules::preset50K();
    rules.minDays = 2;
    rules.sessions = 3;
    EvalRun run = longAt5000(rules);
    run.lastPrice = 5100; // +5,000 open: open profit never reaches the target
    run.check(3);
    EXPECT_FALSE(run.targetReported);
    run.onFill(false, 1, 5060, 4); // realised exactly +3,000
    EXPECT_TRUE(run.targetReported);
    EXPECT_EQ(texts(run).filter(QStringLiteral("Profit target reached")),
              QStringList{QStringLiteral("Profit target reached: balance $53,000")});
    run.check(5);
    EXPECT_EQ(texts(run).filter(QStringLiteral("Profit target reached")).size(), 1);
    run.endSession(6);
    EXPECT_EQ(run.outcome, EvalRun::Running) << "one traded day of two";
    EXPECT_EQ(run.daysTraded, 1);
    run.beginSession(QStringLiteral("Day 2"), 7);
    EXPECT_TRUE(run.events.last().sessionStart);
    EXPECT_EQ(run.events.last().text, QStringLiteral("Session 2 of 3 · Day 2"));
    run.onFill(true, 1, 5000, 8);
    run.onFill(false, 1, 5000, 9);
    run.endSession(10);
    EXPECT_EQ(run.outcome, EvalRun::Passed);
    EXPECT_EQ(run.outcomeLabel(), QStringLiteral("PASSED"));
    EXPECT_EQ(run.resultText, QStringLiteral("Target reached: balance $53,000 on day 2, 2 days traded"));
}

TEST(EvalRun, OrdersAreGatedBySessionAndContracts) {
    EvalRules rules = EvalRules::preset50K();
    rules.maxContracts = 3;
    rules.sessions = 1;
    EvalRun run(rules, 0); // a multiplier not above 0 is 1
    EXPECT_DOUBLE_EQ(run.multiplier, 1);
    EXPECT_DOUBLE_EQ(run.peakEquity, 50000);
    QString why;
    EXPECT_FALSE(run.allowOrder(true, 1, 0, 0, 0, &why));
    EXPECT_EQ(why, QStringLiteral("Between sessions"));
    run.beginSession(QStringLiteral("Mon"), 1);
    EXPECT_TRUE(run.allowOrder(true, 1, 1, 1, 0, &why));
    EXPECT_FALSE(run.allowOrder(true, 2, 1, 1, 0, &why));
    EXPECT_EQ(why, QStringLiteral("Max 3 contracts: this order could take you to 4"));
    EXPECT_TRUE(run.allowOrder(false, 3, 1, 0, 0, &why)) << "selling 3 from +1 reaches -2";
    // Fills of nothing, or at no price, are not booked.
    run.onFill(true, 0, 5000, 2);
    run.onFill(true, 1, 0, 3);
    EXPECT_EQ(run.position, 0);
    // A reversing fill realises the closed part and opens the rest at its price.
    run.onFill(true, 2, 100, 4);
    run.onFill(false, 3, 110, 5);
    EXPECT_EQ(run.position, -1);
    EXPECT_DOUBLE_EQ(run.avgPrice, 110);
    EXPECT_DOUBLE_EQ(run.realized, 20);
    EXPECT_EQ(run.today.fills, 2);
    run.endSession(6);
    EXPECT_EQ(run.outcome, EvalRun::Ended);
    EXPECT_EQ(run.resultText, QStringLiteral("Target not reached in 1 session: +$20 of $3,000"));
}
