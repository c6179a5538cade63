// The bracket replayed on one-minute bars: a tick through the target, the stop at a gap's open,
// the entry minute and a minute reaching both never guessed, an open bracket marked at the last
// close; the summary over the same replayed trades; bars read from a chart reply.
#include "journal/analytics/PlanReplay.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;

namespace {

// Fifteen seconds into the minute that starts at kM0. The first bar therefore mixes prices from
// before the fill with prices after it, which is why a level reached in that bar settles nothing.
constexpr qint64 kEntry = 1790000055000;
constexpr qint64 kM0 = 1790000040000; // the entry's own minute

// The side comes from the sign of `qty`, as no direction is set; every entry is at 5000. NaN, 0 or
// a negative price for target or stop stands for no such level. `gross` is what the replay hands
// back as actualPnl.
RoundTripTrade prTrade(int qty, double target, double stop, double gross) {
    RoundTripTrade t;
    t.id = 1;
    t.symbol = QStringLiteral("ES");
    t.multiplier = 50;
    t.openMs = kEntry;
    TradeFill f;
    f.unixMs = kEntry;
    f.price = 5000;
    f.qty = qty;
    t.entryFills = {f};
    t.plannedTarget = target;
    t.plannedStop = stop;
    t.grossPnl = gross;
    return t;
}

// Each row is open, high, low, close. The bars follow one another a minute apart from `start`, so
// the n-th bar, counted from 0, begins at start + n * 60000.
std::vector<MinuteBar> prBars(std::initializer_list<std::array<double, 4>> ohlc, qint64 start = kM0) {
    std::vector<MinuteBar> bars;
    qint64 t = start;
    for (const auto& b : ohlc) {
        bars.push_back({t, b[0], b[1], b[2], b[3]});
        t += 60000;
    }
    return bars;
}

// One contract at 50 a point: the target 4 points up is worth 200, the stop 2 points down costs
// 100. The short below holds two contracts, so its target 4 points down is worth 400.
const RoundTripTrade kPrLong = prTrade(1, 5004, 4998, 50);
const RoundTripTrade kPrShort = prTrade(-2, 4996, 5002, -25);
const RoundTripTrade kPrNoPlan = prTrade(1, NAN, NAN, 10);

} // namespace

TEST(PlanReplay, OutcomesOfTheBracket) {
    // The third bar's high is 5004 exactly, a touch, and the fourth's 5004.25 is one tick through.
    // The fill belongs to the fourth minute, at the target's price and not at the high.
    const auto throughA = prBars({{5000, 5000.5, 4999.5, 5000.25},
                                  {5000.25, 5003, 4999, 5002},
                                  {5002, 5004, 5001, 5003.5},
                                  {5003.5, 5004.25, 5002, 5004}});
    // For a target, a stop or an ambiguous minute, exitMs is the start of the deciding bar. For an
    // open bracket it is the end of the last one, so two bars give kM0 + 120000. The gapped stop
    // costs (4997.5 - 5000) * 50 = -125 instead of the planned -100, and the open short is marked
    // at 3.5 points * 100 = 350.
    const struct {
        const char* name;
        RoundTripTrade trade;
        std::vector<MinuteBar> bars;
        int outcome;
        qint64 exitMs;
        double exitPrice;
        double planPnl; // NaN: none
    } cases[] = {
        {"a touch is not a fill, a tick through is", kPrLong, throughA, Target, kM0 + 180000, 5004, 200},
        {"a gap through the stop fills at the open", kPrLong,
         prBars({{5000, 5000.5, 4999.5, 5000}, {4997.5, 4998.5, 4997, 4997.75}}), Stop, kM0 + 60000, 4997.5, -125},
        {"a stop touched from a normal open fills at the stop", kPrLong,
         prBars({{5000, 5000.5, 4999.5, 5000}, {4999, 4999.5, 4998, 4998.5}}), Stop, kM0 + 60000, 4998, -100},
        {"a minute reaching both is ambiguous", kPrLong,
         prBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5004.5, 4997.5, 5000}}), Ambiguous, kM0 + 60000, 0, NAN},
        {"the entry's own minute reaching a level is ambiguous", kPrLong,
         prBars({{4997, 5000.5, 4997.75, 5000}, {5000, 5001, 4999, 5000.5}}), Ambiguous, kM0, 0, NAN},
        {"a short's target is a tick below it", kPrShort,
         prBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5000.25, 4995.75, 4996.5}}), Target, kM0 + 60000, 4996, 400},
        {"a short's target touched only is no fill", kPrShort,
         prBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5000.25, 4996.0, 4996.5}}), Open, kM0 + 120000, 4996.5,
         -(4996.5 - 5000) * 100},
        {"open at the end of the tape", kPrLong, prBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5001, 4999, 5001.5}}),
         Open, kM0 + 120000, 5001.5, 75},
        {"no bracket, no plan", kPrNoPlan, throughA, NoPlan, 0, 0, NAN},
        {"no bars, no tape", kPrLong, {}, NoTape, 0, 0, NAN},
        {"bars only before the entry minute", kPrLong, prBars({{5000, 5010, 4990, 5000}}, kM0 - 60000), NoTape, 0, 0,
         NAN},
        {"bars without a range are passed over",
         kPrLong,
         {{kM0, 5000, 0, 0, 5000}, {kM0 + 60000, 5000, 5004.5, 4999, 5004}},
         Target,
         kM0 + 60000,
         5004,
         200},
    };
    for (const auto& c : cases) {
        const PlanReplay r = replayPlan(c.trade, c.bars, 0.25);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.tradeId, 1) << c.name;
        EXPECT_EQ(r.actualPnl, c.trade.grossPnl) << c.name;
        // Without a plan or a tape there is no exit to compare. The zeros in those rows just fill
        // the columns and are not checked.
        if (c.outcome == NoPlan || c.outcome == NoTape)
            continue;
        EXPECT_EQ(r.exitMs, c.exitMs) << c.name;
        EXPECT_NEAR(r.exitPrice, c.exitPrice, 1e-9) << c.name;
        // NaN is not near anything, itself included, so an unknown result needs its own check.
        if (std::isnan(c.planPnl))
            EXPECT_TRUE(std::isnan(r.planPnl)) << c.name;
        else
            EXPECT_NEAR(r.planPnl, c.planPnl, 1e-9) << c.name;
    }
}

TEST(PlanReplay, WhatCountsAsABracketAndAnEntry) {
    // The second bar falls to 4990, through any stop near the entry, and also passes the target.
    // Had the 0 counted as a stop, the outcome could not be a plain Target.
    RoundTripTrade targetOnly = prTrade(1, 5004, 0, 0);
    EXPECT_EQ(replayPlan(targetOnly, prBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5004.25, 4990, 5004}}), 0.25).outcome,
              Target)
        << "a stop of 0 is no stop";
    // Neither price is above 0, so both levels are missing and no bracket is left to replay.
    RoundTripTrade negative = prTrade(1, -1, -5, 0);
    EXPECT_EQ(replayPlan(negative, prBars({{5000, 5001, 4999, 5000}}), 0.25).outcome, NoPlan);
    RoundTripTrade noFills = kPrLong;
    noFills.entryFills.clear();
    EXPECT_EQ(replayPlan(noFills, prBars({{5000, 5001, 4999, 5000}}), 0.25).outcome, NoPlan);
    // A quantity of 0 has neither a side nor a size, and it is treated like a trade without entry
    // fills.
    RoundTripTrade zeroQty = kPrLong;
    zeroQty.entryFills[0].qty = 0;
    EXPECT_EQ(replayPlan(zeroQty, prBars({{5000, 5001, 4999, 5000}}), 0.25).outcome, NoPlan);
    // Two entries average their price over the whole quantity; no multiplier counts as 1.
    RoundTripTrade scaled = kPrLong;
    // With the multiplier gone, the expected result is in plain points: the average entry is (5000
    // + 5002) / 2 = 5001, and two contracts times 3 points make 6. At 50 a point it would have
    // been 300.
    scaled.multiplier = 0;
    TradeFill second = scaled.entryFills[0];
    second.price = 5002;
    scaled.entryFills << second;
    const PlanReplay r = replayPlan(scaled, prBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5004.25, 5000, 5004}}), 0.25);
    EXPECT_EQ(r.outcome, Target);
    EXPECT_NEAR(r.planPnl, 2 * (5004 - 5001), 1e-9);
    // A tick of 0 stands for a cent: the target needs 5004.01.
    EXPECT_EQ(replayPlan(kPrLong, prBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5004.005, 4999, 5004}}), 0).outcome,
              Open);
}

TEST(PlanReplay, SummaryOverTheSameReplayedTrades) {
    // An empty list gives an empty summary, with nothing considered.
    EXPECT_EQ(summarizePlans({}).considered, 0);
    const auto a = prBars({{5000, 5000.5, 4999.5, 5000.25},
                           {5000.25, 5003, 4999, 5002},
                           {5002, 5004, 5001, 5003.5},
                           {5003.5, 5004.25, 5002, 5004}});
    // In order: a target worth 200, a gapped stop costing 125, an ambiguous minute, a trade
    // without a plan and one without bars.
    const PlanSummary s = summarizePlans({
        replayPlan(kPrLong, a, 0.25),
        replayPlan(kPrLong, prBars({{5000, 5000.5, 4999.5, 5000}, {4997.5, 4998.5, 4997, 4997.75}}), 0.25),
        replayPlan(kPrLong, prBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5004.5, 4997.5, 5000}}), 0.25),
        replayPlan(kPrNoPlan, a, 0.25),
        replayPlan(kPrLong, {}, 0.25),
    });
    // The trade without a plan is not considered at all. The other four split into 2 replayed, 1
    // ambiguous and 1 without tape.
    EXPECT_EQ(s.considered, 4);
    EXPECT_EQ(s.replayed, 2);
    EXPECT_EQ(s.ambiguous, 1);
    EXPECT_EQ(s.noTape, 1);
    // The plan beats the actual 50 in the first trade (200) and not in the second (-125).
    EXPECT_EQ(s.planBetter, 1);
    EXPECT_NEAR(s.planTotal, 75, 1e-9);
    // Actual results are summed over the same two trades as the plan's, 50 + 50. Adding the
    // ambiguous trade and the one without tape would give 200 and compare unlike sets.
    EXPECT_NEAR(s.actualTotal, 100, 1e-9);
}

// A future of a root the contract table does not hold (booked with no point value) replays its
// exit, but what the plan would have made is unknown, not figured at a dollar a point, and stays
// out of the summary's sums.
TEST(PlanReplay, AnUnknownFuturesPlanHasNoResultInMoney) {
    // Differs from kPrLong in its symbol and its missing point value, while fills and bracket stay
    // the same. The exit can thus be checked against the known 5004.
    RoundTripTrade unknown = kPrLong;
    unknown.symbol = QStringLiteral("ZRH6");
    unknown.multiplier = 0;
    unknown.grossPnl = 0;
    const auto a = prBars({{5000, 5000.5, 4999.5, 5000.25}, {5000.25, 5004.25, 4999, 5004}});
    const PlanReplay r = replayPlan(unknown, a, 0.25);
    EXPECT_EQ(r.outcome, Target);
    EXPECT_NEAR(r.exitPrice, 5004, 1e-9);
    EXPECT_TRUE(std::isnan(r.planPnl)) << r.planPnl;
    // Both trades count as replayed, but the unknown one brings no money to the sums. One NaN
    // added in would turn the whole planTotal into NaN.
    const PlanSummary s = summarizePlans({r, replayPlan(kPrLong, a, 0.25)});
    EXPECT_EQ(s.replayed, 2);
    EXPECT_NEAR(s.planTotal, 200, 1e-9) << "ES alone";
    EXPECT_NEAR(s.actualTotal, 50, 1e-9);
    EXPECT_EQ(s.planBetter, 1);
}

TEST(PlanReplay, BarsOfAChartReplyInSecondsOrMilliseconds) {
    // The later minute comes first here, so the parser has to sort. replayPlan walks the bars in
    // time order and would otherwise meet the target before the entry's own minute.
    const QByteArray seconds =
        "{\"ohlc\":[{\"time\":1790000100,\"open\":5000,\"high\":5004.25,\"low\":4999,\"close\":5004},"
        "{\"time\":1790000040,\"open\":5000,\"high\":5000.5,\"low\":4999.5,\"close\":5000}]}";
    // The same two minutes as above, in milliseconds and already in order, so both replies must
    // replay alike.
    const QByteArray millis =
        "{\"ohlc\":[{\"time\":1790000040000,\"open\":5000,\"high\":5000.5,\"low\":4999.5,\"close\":5000},"
        "{\"time\":1790000100000,\"open\":5000,\"high\":5004.25,\"low\":4999,\"close\":5004}]}";
    const std::vector<MinuteBar> a = parseMinuteBars(seconds);
    const std::vector<MinuteBar> b = parseMinuteBars(millis);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].timeMs, 1790000040000) << "sorted by time";
    const PlanReplay ra = replayPlan(kPrLong, a, 0.25), rb = replayPlan(kPrLong, b, 0.25);
    EXPECT_EQ(ra.outcome, Target);
    EXPECT_EQ(ra.outcome, rb.outcome);
    EXPECT_EQ(ra.exitMs, rb.exitMs);
    EXPECT_EQ(ra.planPnl, rb.planPnl);
    // An empty body, the wrong kind of JSON, a missing or mistyped "ohlc" and plain text all come
    // back as no bars, which replayPlan then reports as NoTape.
    for (const char* bad : {"", "[]", "{}", "{\"ohlc\":5}", "not json"})
        EXPECT_TRUE(parseMinuteBars(QByteArray(bad)).empty()) << bad;
    EXPECT_TRUE(parseMinuteBars("{\"ohlc\":[{\"time\":\"x\",\"high\":\"y\"}]}").empty())
        << "a bar of values that are no numbers is no bar";
    EXPECT_EQ(planOutcomeText(Ambiguous), QStringLiteral("AMBIGUOUS"));
    // An outcome outside the known ones gives an empty text.
    EXPECT_EQ(planOutcomeText(9), QString());
}

// A minute the service sent without one of its prices is a minute of no tape. Read as 0, an open
// of 0 took a long's stop as gapped through to 0 (a plan loss of 250 000 on a 2-point stop), a
// close of 0 marked an open bracket at 0.
TEST(PlanReplay, AMinuteWithoutAPriceIsNoTapeNotAPriceOfZero) {
    // Takes each minute's prices as raw JSON, so a price can be null, a text or left out, which a
    // list of doubles could not express. Times are written in seconds.
    const auto reply = [](std::initializer_list<const char*> minutes) {
        QByteArray ohlc;
        qint64 t = kM0 / 1000;
        for (const char* m : minutes) {
            ohlc += QByteArray(ohlc.isEmpty() ? "" : ",") + "{\"time\":" + QByteArray::number(t) + "," + m + "}";
            // The clock moves on for a broken minute too, so the bars after it keep their own
            // times once it is dropped.
            t += 60;
        }
        return "{\"ohlc\":[" + ohlc + "]}";
    };
    const char* entry = R"("open":5000,"high":5000.5,"low":4999.5,"close":5000)";
    // Three minutes are sent and two survive. In the first pair the stop is found a minute later,
    // at 4998 for -2 * 50 = -100, and kM0 + 120000 is the start of the third bar. In the second
    // pair the mark is the second bar's close, 0.5 * 50 = 25, and the same time is now the end of
    // that bar.
    const struct {
        const char* name;
        QByteArray body;
        int outcome;
        qint64 exitMs;
        double exitPrice, planPnl;
    } cases[] = {
        {"the stop minute's open null",
         reply({entry, R"("open":null,"high":4998.5,"low":4997,"close":4997.75)",
                R"("open":4999,"high":4999.5,"low":4998,"close":4998.5)"}),
         Stop, kM0 + 120000, 4998, -100},
        {"the stop minute's open a text",
         reply({entry, R"("open":"4997.5","high":4998.5,"low":4997,"close":4997.75)",
                R"("open":4999,"high":4999.5,"low":4998,"close":4998.5)"}),
         Stop, kM0 + 120000, 4998, -100},
        {"the last minute's close null",
         reply({entry, R"("open":5000,"high":5001,"low":4999.5,"close":5000.5)",
                R"("open":5000.5,"high":5001,"low":5000,"close":null)"}),
         Open, kM0 + 120000, 5000.5, 25},
        {"the last minute's close left out",
         reply({entry, R"("open":5000,"high":5001,"low":4999.5,"close":5000.5)",
                R"("open":5000.5,"high":5001,"low":5000)"}),
         Open, kM0 + 120000, 5000.5, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MinuteBar> bars = parseMinuteBars(c.body);
        // The broken minute is dropped whole; its remaining good prices are not used.
        EXPECT_EQ(bars.size(), 2u);
        const PlanReplay r = replayPlan(kPrLong, bars, 0.25);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.exitMs, c.exitMs);
        EXPECT_DOUBLE_EQ(r.exitPrice, c.exitPrice);
        EXPECT_NEAR(r.planPnl, c.planPnl, 1e-9);
    }
}
