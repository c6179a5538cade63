// The evaluation run's rule check on the 50K preset, its money texts and the session frame the
// game film drives it through.
#include "journal/gallery/EvalRun.h"

#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <vector>

using namespace quorvane;

namespace {

// A 50K run in its first session with one long contract of multiplier 50 bought at 5000.
EvalRun longAt5000(const EvalRules& rules = EvalRules::preset50K()) {
    // One contract at multiplier 50 makes each point worth $50: a later mark of 4960 is 40 points
    // down, -$2,000, and leaves $48,000 of the 50,000 start. The session start and the fill use
    // times 1 and 2, so callers go on from 3.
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
    // Rounding comes before the sign and the commas: 0.4 and -0.4 become 0 and carry no sign, 0.5
    // and -0.5 become a whole dollar and keep theirs, and 999.5 gets its comma as 1,000.
    const Case cases[] = {
        {1234.5, "$1,235", "+$1,235"},
        {-1500, "-$1,500", "-$1,500"},
        {0.4, "$0", "$0"},
        {250, "$250", "+$250"},
        {-250, "-$250", "-$250"},
        {0, "$0", "$0"},
        {-0.4, "$0", "$0"},
        {1000000, "$1,000,000", "+$1,000,000"},
        {-0.5, "-$1", "-$1"},
        {0.5, "$1", "+$1"},
        {-0.49, "$0", "$0"},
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
    // Setting the mark decides nothing by itself; the rules are applied to it by check.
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
    // This mark would put the run $50,000 down, so an unchanged event list shows that check leaves
    // a decided run alone.
    run.lastPrice = 4000;
    run.check(4);
    EXPECT_EQ(run.events.size(), before);
    QString why;
    EXPECT_FALSE(run.allowOrder(true, 1, 0, 0, &why));
    EXPECT_EQ(why, QStringLiteral("The evaluation is over"));
}

TEST(EvalRun, TheFloorTrailsTheHighButNeverPassesTheStart) {
    EvalRules rules = EvalRules::preset50K();
    rules.dailyLossLimit = 0;
    EvalRun run = longAt5000(rules);
    run.lastPrice = 5060; // equity 53,000 intraday
    run.check(3);
    // 60 points at $50 add 3,000 to the start. The peak less the 2,000 drawdown would be 51,000,
    // and the start balance caps the floor at 50,000.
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
    // No closing fill is made: the session ends with the contract open, and its 30 points, $1,500,
    // count in the closing equity. The new peak of 51,500 less 2,000 gives the floor of 49,500.
    eod.endSession(4);
    EXPECT_DOUBLE_EQ(eod.peakEquity, 51500);
    EXPECT_DOUBLE_EQ(eod.floor(), 49500);
}

TEST(EvalRun, TheDailyLimitLocksTheDayOnceAndKeepsAskingForAFlatBook) {
    EvalRules rules = EvalRules::preset50K();
    // With no trailing drawdown there is no floor to fail on, so the daily limit is the only loss
    // rule at work here.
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
    EXPECT_FALSE(run.allowOrder(true, 1, 0, 0, &why));
    EXPECT_EQ(why, QStringLiteral("Daily loss limit reached: no more trades this session"));

    // With a limit that fails the run.
    rules.dailyLossFails = true;
    EvalRun fails = longAt5000(rules);
    // 21 points down is -$1,050, past the limit rather than on it; the daily rule now decides the
    // run, where above it only locked the day.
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
    // The sale itself reports the target: no check runs between this fill and the next line. 60
    // points at $50 is 3,000, and meeting the target exactly is enough.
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
    // In and out at the same price earns nothing, so the balance stays at $53,000, but the fills
    // make this a traded day, which is what the minimum of two still lacked.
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
    EXPECT_FALSE(run.allowOrder(true, 1, 0, 0, &why));
    EXPECT_EQ(why, QStringLiteral("Between sessions"));
    run.beginSession(QStringLiteral("Mon"), 1);
    // Fills of nothing, or at no price, are not booked.
    run.onFill(true, 0, 5000, 2);
    run.onFill(true, 1, 0, 3);
    EXPECT_EQ(run.position, 0);
    EXPECT_EQ(run.today.fills, 0);
    // A reversing fill realises the closed part and opens the rest at its price.
    run.onFill(true, 2, 100, 4);
    // Selling 3 against a long of 2 closes the 2 for 10 points each, 20 at multiplier 1, and
    // leaves short 1 at 110. It is one fill, so the day counts 2 with the buy.
    run.onFill(false, 3, 110, 5);
    EXPECT_EQ(run.position, -1);
    EXPECT_DOUBLE_EQ(run.avgPrice, 110);
    EXPECT_DOUBLE_EQ(run.realized, 20);
    EXPECT_EQ(run.today.fills, 2);
    // Short 1: buying 2 with 2 working reaches +3, the cap; selling 2 more reaches -3.
    EXPECT_TRUE(run.allowOrder(true, 2, 2, 0, &why));
    EXPECT_FALSE(run.allowOrder(true, 3, 2, 0, &why));
    EXPECT_EQ(why, QStringLiteral("Max 3 contracts: this order could take you to 4"));
    EXPECT_TRUE(run.allowOrder(false, 2, 0, 0, &why));
    EXPECT_FALSE(run.allowOrder(false, 2, 0, 1, &why));
    EXPECT_EQ(why, QStringLiteral("Max 3 contracts: this order could take you to 4"));
    run.endSession(6);
    EXPECT_EQ(run.outcome, EvalRun::Ended);
    EXPECT_EQ(run.resultText, QStringLiteral("Target not reached in 1 session: +$20 of +$3,000"));
}

// Crude printed and filled below zero: the mark counts in open P&L and the fill closes the trip
// there; a price that is no number is still no fill.
TEST(EvalRun, APrintAndAFillBelowZeroAreCrudesPrices) {
    EvalRules rules = EvalRules::preset50K();
    // The $1,500 loss to come would pass the preset's $1,000 daily limit, so that limit is set to
    // 0 and the floor is left as the loss rule.
    rules.dailyLossLimit = 0;
    EvalRun run(rules, 1000);
    run.beginSession(QStringLiteral("2020-04-20"), 1);
    run.onFill(true, 1, 1.00, 2);
    // From 1.00 to -0.50 is 1.50 points down, at multiplier 1000 a loss of $1,500. A mark below
    // zero has to be taken as a price and not as a missing one.
    run.lastPrice = -0.50;
    run.check(3);
    EXPECT_DOUBLE_EQ(run.openPnl(), -1500);
    EXPECT_DOUBLE_EQ(run.equity(), 48500);
    EXPECT_DOUBLE_EQ(run.today.lowEquity, 48500);
    // A NaN price must leave the position as it was, so the fill after it still finds the contract
    // to close.
    run.onFill(false, 1, std::nan(""), 4);
    EXPECT_EQ(run.position, 1);
    run.onFill(false, 1, -0.50, 5);
    EXPECT_EQ(run.position, 0);
    EXPECT_DOUBLE_EQ(run.realized, -1500);
    EXPECT_EQ(run.outcome, EvalRun::Running) << "the floor is $48,000";
    run.endSession(6);
    EXPECT_DOUBLE_EQ(run.days.first().pnl, -1500);
}

TEST(EvalRun, PresetsAreTheThreeAccountSizes) {
    const QList<EvalRules> presets = evalPresets();
    ASSERT_EQ(presets.size(), 3);
    struct Row {
        const char* name;
        double start, target, daily, trailing;
        int contracts;
    };
    // The presets do not grow by one factor, so no row follows from another: target and daily
    // limit stay at 6% and 2% of the start, while the trailing drawdown is 4% of the smallest
    // account and 3% of the other two.
    const Row rows[] = {{"50K", 50000, 3000, 1000, 2000, 5},
                        {"100K", 100000, 6000, 2000, 3000, 10},
                        {"150K", 150000, 9000, 3000, 4500, 15}};
    for (int i = 0; i < 3; ++i) {
        const EvalRules& r = presets.at(i);
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(r.name, QString::fromLatin1(rows[i].name));
        EXPECT_DOUBLE_EQ(r.startBalance, rows[i].start);
        EXPECT_DOUBLE_EQ(r.profitTarget, rows[i].target);
        EXPECT_DOUBLE_EQ(r.dailyLossLimit, rows[i].daily);
        EXPECT_FALSE(r.dailyLossFails);
        EXPECT_DOUBLE_EQ(r.trailingDrawdown, rows[i].trailing);
        EXPECT_TRUE(r.trailingIntraday);
        EXPECT_EQ(r.maxContracts, rows[i].contracts);
        EXPECT_EQ(r.minDays, 2);
        EXPECT_EQ(r.sessions, 5);
    }
    EXPECT_EQ(EvalRules::preset50K().name, QStringLiteral("50K"));
    EXPECT_EQ(EvalRules::preset50K().sessions, 5);
}

namespace {

// One step of a scripted run. Times are the step's place in the script: they only order events.
struct Step {
    // The members are filled by position from the helpers below, so their order here must stay
    // kind, price, quantity, label.
    enum Kind { Begin, Buy, Sell, Mark, End, Ack } kind;
    double price = 0; // Buy, Sell, Mark
    int qty = 0;      // Buy, Sell
    const char* label = "2026-09-14";
};
Step begin(const char* label = "2026-09-14") { return {Step::Begin, 0, 0, label}; }
// Callers give quantity before price, the reverse of the step's own order: buy(2, 7000) is 2
// contracts at 7000.
Step buy(int qty, double price) { return {Step::Buy, price, qty}; }
Step sell(int qty, double price) { return {Step::Sell, price, qty}; }
Step mark(double price) { return {Step::Mark, price}; }
Step end() { return {Step::End}; }
// The caller's acknowledgement of a flatten request.
Step ack() { return {Step::Ack}; }

// Plays the steps in order with times 1, 2, 3 and so on. A mark sets the price and runs check; a
// buy or a sell goes to onFill alone, so whatever a case finds after a fill is that call's own
// work.
void play(EvalRun& run, const std::vector<Step>& steps) {
    qint64 t = 0;
    for (const Step& s : steps) {
        ++t;
        switch (s.kind) {
        case Step::Begin:
            run.beginSession(QString::fromLatin1(s.label), t);
            break;
        case Step::Buy:
        case Step::Sell:
            run.onFill(s.kind == Step::Buy, s.qty, s.price, t);
            break;
        case Step::Mark:
            run.lastPrice = s.price;
            run.check(t);
            break;
        case Step::End:
            run.endSession(t);
            break;
        case Step::Ack:
            // Only the request is cleared. The position and a day lock stay, so a later fill can
            // be seen to raise the request again.
            run.enforcePending = false;
            break;
        }
    }
}

// Gives an empty string for an accepted order and the reason for a refused one, so a single
// comparison checks both the decision and its wording.
QString refusal(const EvalRun& run, bool isBuy, int qty, int workingBuy = 0, int workingSell = 0) {
    QString why;
    return run.allowOrder(isBuy, qty, workingBuy, workingSell, &why) ? QString() : why;
}

} // namespace

// The rules on ES (50 dollars a point) from the 50K preset, one scripted run per row.
TEST(EvalRun, TheRulesAtThePrintTheyBreak) {
    struct Case {
        const char* name;
        // Changes a fresh 50K preset before the run is made; `preset` below leaves it as it is.
        std::function<void(EvalRules&)> rules;
        std::vector<Step> steps;
        std::function<void(const EvalRun&)> expect;
    };
    const auto preset = [](EvalRules&) {};
    const std::vector<Case> cases = {
        {"no order between sessions",
         preset,
         {begin(), end()},
         [](const EvalRun& r) {
             EXPECT_EQ(refusal(r, true, 1), QStringLiteral("Between sessions"));
             // A run that never had a session refuses like one between sessions, and the caller
             // may pass null for the reason.
             EXPECT_FALSE(EvalRun(EvalRules::preset50K(), 50).allowOrder(false, 1, 0, 0, nullptr)) << "no reason asked";
         }},
        {"long 2 up 4 points is +$400 open and counts in the equity",
         preset,
         {begin(), buy(2, 7000), mark(7004)},
         [](const EvalRun& r) {
             // 4 points on 2 contracts at $50 is 400. Open profit shows in the equity, while the
             // balance holds realised money alone.
             EXPECT_DOUBLE_EQ(r.openPnl(), 400);
             EXPECT_DOUBLE_EQ(r.equity(), 50400);
             EXPECT_DOUBLE_EQ(r.balance(), 50000);
         }},
        {"the cap counts working orders on the order's side",
         preset,
         {begin(), buy(2, 7000)},
         [](const EvalRun& r) {
             EXPECT_EQ(refusal(r, true, 2, 2, 0), QStringLiteral("Max 5 contracts: this order could take you to 6"));
             EXPECT_EQ(refusal(r, true, 2, 2, 3), QStringLiteral("Max 5 contracts: this order could take you to 6"))
                 << "a working sell does not offset";
             EXPECT_EQ(refusal(r, true, 1, 2, 0), QString()) << "5 is at the cap";
             EXPECT_EQ(refusal(r, false, 5, 0, 2), QString()) << "long 2 selling 5 with 2 working reaches short 5";
             EXPECT_EQ(refusal(r, false, 7, 0, 0), QString()) << "long 2 selling 7 reaches short 5";
             EXPECT_EQ(refusal(r, false, 7, 0, 1), QStringLiteral("Max 5 contracts: this order could take you to 6"));
         }},
        {"a reversal of long 2 by a sell of 5 books the 2 and opens short 3 at the fill",
         preset,
         {begin(), buy(2, 7000), sell(5, 7005)},
         [](const EvalRun& r) {
             EXPECT_EQ(r.position, -3);
             EXPECT_DOUBLE_EQ(r.avgPrice, 7005);
             // The first 2 sold close the long for 5 points each, 2 x 5 x 50 = 500; the other 3
             // open at the fill price and so start with no open profit.
             EXPECT_DOUBLE_EQ(r.realized, 500);
             EXPECT_DOUBLE_EQ(r.dayRealized, 500);
             EXPECT_DOUBLE_EQ(r.openPnl(), 0);
         }},
        {"a partial reduction keeps the average",
         preset,
         {begin(), buy(1, 7000), buy(1, 7002), sell(1, 7003)},
         [](const EvalRun& r) {
             EXPECT_EQ(r.position, 1);
             // The two buys average 7001. Selling one at 7003 books 2 points, $100, and the
             // contract left keeps that average.
             EXPECT_DOUBLE_EQ(r.avgPrice, 7001);
             EXPECT_DOUBLE_EQ(r.realized, 100);
         }},
        {"the floor 48,500 below a 50,500 peak fails the run at equality",
         preset,
         {begin(), buy(1, 7000), mark(7010), mark(6970)},
         [](const EvalRun& r) {
             // 10 points up set the peak at 50,500. 30 points down is -$1,500, equity 48,500,
             // which is the peak less 2,000. The loss is past the daily limit as well, but the
             // drawdown is the breach reported.
             EXPECT_DOUBLE_EQ(r.peakEquity, 50500);
             EXPECT_EQ(r.outcome, EvalRun::Failed);
             EXPECT_EQ(r.resultText, QStringLiteral("Trailing drawdown: equity $48,500 reached the $48,500 floor"));
             EXPECT_TRUE(r.enforcePending);
             EXPECT_TRUE(r.events.last().alarm);
             EXPECT_EQ(refusal(r, true, 1), QStringLiteral("The evaluation is over"));
         }},
        {"a quarter point above the floor is still in",
         [](EvalRules& r) { r.dailyLossLimit = 0; },
         {begin(), buy(1, 7000), mark(7010), mark(6970.25)},
         [](const EvalRun& r) {
             // 6970.25 is 29.75 points down, -$1,487.50, so the equity is 48,512.50, $12.50 clear
             // of the floor. The daily limit is 0 in this row because such a loss would pass the
             // preset's $1,000.
             EXPECT_DOUBLE_EQ(r.floor(), 48500);
             EXPECT_EQ(r.outcome, EvalRun::Running);
         }},
        {"the floor stops at the starting balance",
         [](EvalRules& r) { r.dailyLossLimit = 0; },
         {begin(), buy(1, 7000), mark(7060), mark(7030)},
         [](const EvalRun& r) {
             EXPECT_DOUBLE_EQ(r.peakEquity, 53000);
             EXPECT_DOUBLE_EQ(r.floor(), 50000) << "not 51,000";
             EXPECT_EQ(r.outcome, EvalRun::Running) << "51,500 is above it";
         }},
        {"end-of-day trailing ignores the intraday high and moves at the close",
         [](EvalRules& r) { r.trailingIntraday = false; },
         {begin(), buy(1, 7000), mark(7030), sell(1, 7020), end()},
         [](const EvalRun& r) {
             ASSERT_EQ(r.days.size(), 1);
             // The sale at 7020 books 20 points, $1,000, so the day closes at 51,000 and the floor
             // is set from that figure.
             EXPECT_DOUBLE_EQ(r.days.first().floor, 49000) << "51,000 - 2,000";
             EXPECT_DOUBLE_EQ(r.days.first().closeEquity, 51000);
             EXPECT_DOUBLE_EQ(r.peakEquity, 51000) << "the 51,500 intraday high never counted";
         }},
        {"end-of-day trailing: the floor before the close is the start's",
         [](EvalRules& r) { r.trailingIntraday = false; },
         {begin(), buy(1, 7000), mark(7030)},
         [](const EvalRun& r) { EXPECT_DOUBLE_EQ(r.floor(), 48000); }},
        {"-$800 on the day is inside the daily limit",
         [](EvalRules& r) { r.trailingDrawdown = 0; },
         {begin(), buy(1, 7000), mark(6984)},
         [](const EvalRun& r) {
             EXPECT_FALSE(r.dayLocked);
             EXPECT_EQ(refusal(r, true, 1), QString());
         }},
        {"-$1,000 locks the day, refuses the session's orders and the next session trades again",
         [](EvalRules& r) { r.trailingDrawdown = 0; },
         {begin(), buy(1, 7000), mark(6980), ack(), sell(1, 6980), end(), begin("2026-09-15")},
         [](const EvalRun& r) {
             EXPECT_EQ(r.outcome, EvalRun::Running);
             ASSERT_EQ(r.days.size(), 1);
             // The day's record keeps the breach after the new session has lifted the lock.
             EXPECT_TRUE(r.days.first().hitDailyLimit);
             EXPECT_DOUBLE_EQ(r.days.first().pnl, -1000);
             EXPECT_EQ(refusal(r, true, 1), QString());
             EXPECT_FALSE(r.dayLocked);
             // Gathers every alarm of the run. Finding one text shows that the closing sale at the
             // same loss and the new session logged no second breach.
             QStringList breaches;
             for (const EvalEvent& e : r.events)
                 if (e.alarm)
                     breaches << e.text;
             EXPECT_EQ(breaches, QStringList{QStringLiteral(
                                     "Daily loss limit: -$1,000 on the day, no more trades this session")});
         }},
        {"inside a locked day every order is refused",
         [](EvalRules& r) { r.trailingDrawdown = 0; },
         {begin(), buy(1, 7000), mark(6980)},
         [](const EvalRun& r) {
             EXPECT_TRUE(r.dayLocked);
             EXPECT_TRUE(r.enforcePending);
             // The refused order is a sell of 1 against a long of 1: the lock turns away orders
             // that would close the position too, and getting flat is asked for through
             // enforcePending.
             EXPECT_EQ(refusal(r, false, 1), QStringLiteral("Daily loss limit reached: no more trades this session"));
         }},
        {"the same limit set to fail the run fails it",
         [](EvalRules& r) {
             r.trailingDrawdown = 0;
             r.dailyLossFails = true;
         },
         {begin(), buy(1, 7000), mark(6980)},
         [](const EvalRun& r) {
             EXPECT_EQ(r.outcome, EvalRun::Failed);
             EXPECT_EQ(r.resultText, QStringLiteral("Daily loss limit: -$1,000 on the day"));
             EXPECT_TRUE(r.enforcePending);
         }},
        {"a lock by the closing fill still asks for a flat book, and a fill after it again",
         preset,
         {begin(), buy(2, 7000), sell(2, 6990), ack(), buy(1, 6995)},
         [](const EvalRun& r) {
             // Selling 2 at 6990 loses 10 points each, -$1,000, and locks the day without a mark.
             // The lock refuses orders and not fills, so the buy reported after it is booked and
             // raises the cleared request again.
             EXPECT_TRUE(r.dayLocked);
             EXPECT_EQ(r.position, 1);
             EXPECT_TRUE(r.enforcePending);
         }},
        {"the target on day 1 is no pass before the minimum days; a traded day 2 holding it passes",
         preset,
         {begin(), buy(5, 7000), sell(5, 7012), end(), begin("2026-09-15"), buy(1, 7000), sell(1, 7001), end()},
         [](const EvalRun& r) {
             // 5 contracts for 12 points make 3,000 on day 1, and the one-point trade on day 2
             // adds 50. The pass waits for the second traded day although the money was there
             // after the first.
             EXPECT_EQ(r.outcome, EvalRun::Passed);
             EXPECT_EQ(r.daysTraded, 2);
             EXPECT_EQ(r.resultText, QStringLiteral("Target reached: balance $53,050 on day 2, 2 days traded"));
             ASSERT_EQ(r.days.size(), 2);
         }},
        {"day 1 alone at the target is still in progress",
         preset,
         {begin(), buy(5, 7000), sell(5, 7012), end()},
         [](const EvalRun& r) {
             EXPECT_EQ(r.outcome, EvalRun::Running);
             EXPECT_TRUE(r.targetReported);
         }},
        {"a day without fills does not count toward the minimum",
         preset,
         {begin(), buy(5, 7000), sell(5, 7012), end(), begin("2026-09-15"), end()},
         [](const EvalRun& r) {
             EXPECT_EQ(r.outcome, EvalRun::Running);
             EXPECT_EQ(r.daysTraded, 1);
         }},
        {"five sessions short of the target end the run and say how far",
         preset,
         {begin("1"), buy(1, 7000), sell(1, 7020), end(), begin("2"), end(), begin("3"), end(), begin("4"), end(),
          begin("5"), end()},
         [](const EvalRun& r) {
             // Only the first session trades, 20 points for $1,000. The fifth close uses up the
             // preset's sessions and ends the run, which is logged as plain news and not as an
             // alarm.
             EXPECT_EQ(r.outcome, EvalRun::Ended);
             EXPECT_EQ(r.resultText, QStringLiteral("Target not reached in 5 sessions: +$1,000 of +$3,000"));
             EXPECT_FALSE(r.events.last().alarm);
         }},
        {"the target held through the last session on one traded day of two ends on the days, not the money",
         preset,
         {begin("1"), buy(5, 7000), sell(5, 7012.25), end(), begin("2"), end(), begin("3"), end(), begin("4"), end(),
          begin("5"), end()},
         [](const EvalRun& r) {
             EXPECT_EQ(r.outcome, EvalRun::Ended);
             // 12.25 points on 5 contracts is 3,062.50, above the target, so the ending has to
             // name the missing day and not the money.
             EXPECT_DOUBLE_EQ(r.realized, 3062.5);
             EXPECT_EQ(r.resultText, QStringLiteral("Target reached but too few trading days: 1 of 2"));
             EXPECT_EQ(r.events.last().text, r.resultText);
             EXPECT_FALSE(r.events.last().alarm);
         }},
        {"with no trailing drawdown the run never fails on a floor",
         [](EvalRules& r) {
             r.trailingDrawdown = 0;
             r.dailyLossLimit = 0;
         },
         {begin(), mark(7000), buy(1, 7000), mark(6900)},
         [](const EvalRun& r) {
             EXPECT_EQ(r.outcome, EvalRun::Running);
             // 100 points down is -$5,000, well under the 48,000 where the preset's floor would
             // have failed the run.
             EXPECT_DOUBLE_EQ(r.equity(), 45000);
         }},
        {"fills of quantity 0 or at price 0 change nothing",
         preset,
         {begin(), buy(0, 7000), sell(0, 7000), buy(1, 0), sell(-1, 7000)},
         [](const EvalRun& r) {
             EXPECT_EQ(r.position, 0);
             // The price stays 0 as well: a fill that is not booked leaves no mark behind, and a
             // negative quantity is turned away like a zero one.
             EXPECT_DOUBLE_EQ(r.lastPrice, 0);
             EXPECT_EQ(r.today.fills, 0);
             EXPECT_DOUBLE_EQ(r.realized, 0);
         }},
        {"a day's record: its P&L, close, floor, low equity and fills",
         preset,
         {begin(), buy(1, 7000), mark(6990), mark(7008), sell(1, 7006), end()},
         [](const EvalRun& r) {
             ASSERT_EQ(r.days.size(), 1);
             const EvalDay& d = r.days.first();
             EXPECT_EQ(d.label, QStringLiteral("2026-09-14"));
             // The low comes from the mark at 6990, 10 points or $500 under the start. The mark at
             // 7008 sets the 50,400 peak for the floor, and the exit at 7006 books the 300.
             EXPECT_DOUBLE_EQ(d.pnl, 300);
             EXPECT_DOUBLE_EQ(d.closeEquity, 50300);
             EXPECT_DOUBLE_EQ(d.lowEquity, 49500);
             EXPECT_DOUBLE_EQ(d.floor, 48400) << "50,400 peak - 2,000";
             EXPECT_EQ(d.fills, 2);
             EXPECT_FALSE(d.hitDailyLimit);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rules and run are made anew for each row, so a rule changed in one row cannot reach the
        // next.
        EvalRules rules = EvalRules::preset50K();
        c.rules(rules);
        EvalRun run(rules, 50);
        play(run, c.steps);
        c.expect(run);
    }
}
