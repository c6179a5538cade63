// The chart feeds' and the narrator's feed decisions as tables: heat-history and period-level
// throttles, the period-levels reply, automatic-tag accounts and colours, basket backfill
// rounds, the ship-watch poll, the quiet line, the calendar and the narrator's gamma levels.
#include "options/gex/ChartFeedRules.h"
#include "options/gex/MarketFeedRules.h"
#include "market/NewYorkClock.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Checks the functions that decide when the chart and the narrator fetch, what a reply turns into
// and when the narrator may speak. Rules that depend on time take it as an argument, so the cases
// pass kFeedNow plus or minus an offset and wait on no clock. The throttles keep no state: the
// caller hands the last marker or time back in, while BasketBackfillRounds remembers its round
// itself. kFeedNow divides evenly by 300000 and by 600000, so it sits on the edge of a five-minute
// and of a ten-minute bucket.
constexpr int64_t kFeedNow = 1'800'000'000'000;

} // namespace

// The second argument is the marker of the last request. While it still fits the symbol and the
// bucket, the function returns no request, so repeated calls cost nothing on the network.
TEST(ChartFeedRules, HeatHistoryAsksOncePerChartSymbolAndBucket) {
    EXPECT_FALSE(heatHistoryRequest(false, "", "ES", kFeedNow, 0)) << "heat map off";
    EXPECT_FALSE(heatHistoryRequest(true, "", "", kFeedNow, 0));
    EXPECT_FALSE(heatHistoryRequest(true, "ES@ok", "ES", kFeedNow, 0)) << "seeded";
    const auto first = heatHistoryRequest(true, "", "ES", kFeedNow, 0);
    ASSERT_TRUE(first);
    // 1800000000000 / 300000 is 6000000, so the marker reads ES@6000000 and holds until kFeedNow +
    // 299999.
    EXPECT_EQ(first->marker, QStringLiteral("ES@%1").arg(kFeedNow / 300000));
    EXPECT_FALSE(heatHistoryRequest(true, first->marker, "ES", kFeedNow + 1000, 0)) << "same bucket";
    EXPECT_TRUE(heatHistoryRequest(true, first->marker, "ES", kFeedNow + 300000, 0)) << "next bucket";
    EXPECT_TRUE(heatHistoryRequest(true, first->marker, "NQ", kFeedNow, 0)) << "a new symbol gets fresh markers";
    EXPECT_EQ(first->fromMs, kFeedNow - 86400000);
    EXPECT_EQ(first->timeoutMs, 25000);
    EXPECT_EQ(first->path,
              QStringLiteral("/replay/depth/episodes?symbol=ES&from=%1&to=%2").arg(kFeedNow - 86400000).arg(kFeedNow));
    // The LL is needed: 30 * 86400000 is 2592000000, more than the 2147483647 a 32-bit int holds.
    // The last argument is an earliest time, and 0 gives the plain one-day reach tested above.
    const auto month = heatHistoryRequest(true, "", "ES", kFeedNow, kFeedNow - 30LL * 86400000);
    EXPECT_EQ(month->fromMs, kFeedNow - 7LL * 86400000) << "at most seven days back";
    EXPECT_EQ(month->timeoutMs, 90000);
    const auto recent = heatHistoryRequest(true, "", "ES", kFeedNow, kFeedNow - 3600000);
    EXPECT_EQ(recent->fromMs, kFeedNow - 86400000) << "at least a day back";
}

TEST(ChartFeedRules, PeriodLevelsThrottleAndReply) {
    const auto m = periodLevelsMarker("", "ES", kFeedNow);
    ASSERT_TRUE(m);
    // The remainder is 0 for this kFeedNow, so the call comes 599 s into the ten-minute bucket.
    // Subtracting it keeps the case inside the bucket for a kFeedNow that is not on an edge.
    EXPECT_FALSE(periodLevelsMarker(*m, "ES", kFeedNow + 599000 - (kFeedNow % 600000)));
    EXPECT_TRUE(periodLevelsMarker(*m, "ES", kFeedNow + 600000));
    EXPECT_FALSE(periodLevelsMarker("", "", kFeedNow));

    // No value and an empty list mean different things to the caller, so an unusable body must not
    // come back as an empty list: that would wipe the levels on the chart.
    EXPECT_FALSE(parsePeriodLevels("not json"));
    EXPECT_FALSE(parsePeriodLevels("[1,2]")) << "not an object: the chart keeps its levels";
    const auto none = parsePeriodLevels("{}");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty()) << "an object without members clears them";
    // Bad members are skipped one by one without failing the rest: pw is a number instead of an
    // object, vah and weekOpen are 0, which counts as no price, and x is unknown. Only poc and val
    // of cw are left.
    const auto some = parsePeriodLevels(R"({"pw":5,"cw":{"poc":4500,"vah":0,"val":4490,"x":1},"weekOpen":0})");
    ASSERT_TRUE(some);
    ASSERT_EQ(some->size(), 2);
    EXPECT_EQ(some->at(0), (ChartPeriodLevel{4500, "CW POC", 1}));
    EXPECT_EQ(some->at(1), (ChartPeriodLevel{4490, "CW VAL", 1}));
    const auto all = parsePeriodLevels(R"({"pw":{"poc":1,"vah":2,"val":3},"weekOpen":4})");
    ASSERT_EQ(all->size(), 4);
    EXPECT_EQ(all->at(0).label, "PW POC");
    EXPECT_EQ(all->at(3), (ChartPeriodLevel{4, "wk-Op", 2}));
}

TEST(ChartFeedRules, MechanicalTagAccountsAndColours) {
    struct Row {
        const char* account;
        bool tagged;
    };
    // The name is trimmed and compared without regard to case, and "sim" must match as a whole,
    // which is why SIMPLE is tagged. "Replay" excludes an account even in the middle of its name.
    const Row rows[] = {{"sim", false},  {" SIM ", false}, {"myReplay7", false}, {"", false},
                        {"PAPER", true}, {"U1234", true},  {"SIMPLE", true}};
    for (const Row& r : rows)
        EXPECT_EQ(accountGetsMechanicalTags(r.account), r.tagged) << r.account;
    EXPECT_EQ(mechanicalTagColour("At my level"), 0);
    EXPECT_EQ(mechanicalTagColour("Gave it back"), 1);
    EXPECT_EQ(mechanicalTagColour("Chased"), 2);
    // The match is case-sensitive: the same words with a small i get 3 instead of 7.
    EXPECT_EQ(mechanicalTagColour("Into the wall"), 7);
    EXPECT_EQ(mechanicalTagColour("into the wall"), 3);
}

// A round is known by the number begin returns, 0 meaning that none was started. Each reply
// carries that number back, so deliver can tell a late reply from a current one, and it returns
// true on the reply that completes the round.
TEST(ChartFeedRules, BasketRoundsDropAnOldRoundsReplies) {
    BasketBackfillRounds rounds;
    EXPECT_EQ(rounds.begin({}), 0);
    const QStringList legs = {"NVDA", "AAPL", "MSFT", "GOOGL", "AMZN"};
    const int r1 = rounds.begin(legs);
    const HistoricalTickList ticks = {HistoricalTick{1, 100, 1, true}};
    EXPECT_FALSE(rounds.deliver(r1, "NVDA", ticks, true));
    const int r2 = rounds.begin(legs);
    EXPECT_NE(r1, r2);
    // A late reply of the first round neither counts nor lands in the second.
    EXPECT_FALSE(rounds.deliver(r1, "AAPL", ticks, true));
    // Still all five legs of r2: had the late AAPL reply been counted, the round would finish one
    // leg early.
    EXPECT_EQ(rounds.pending(), 5);
    // Three replies and one failure take the count from 5 to 1, so AMZN completes the round
    // although it brings no ticks. Completion says that the legs have answered; takeIfEnough
    // judges separately whether enough of them brought data.
    for (const char* s : {"NVDA", "AAPL", "MSFT"})
        EXPECT_FALSE(rounds.deliver(r2, s, ticks, true));
    EXPECT_FALSE(rounds.deliver(r2, "GOOGL", {}, false)) << "a failure only counts down";
    EXPECT_TRUE(rounds.deliver(r2, "AMZN", {}, true));
    EXPECT_TRUE(rounds.takeIfEnough().isEmpty()) << "three legs with ticks are not enough";

    const int r3 = rounds.begin(legs);
    for (const QString& s : legs)
        rounds.deliver(r3, s, ticks, true);
    EXPECT_EQ(rounds.takeIfEnough().size(), 5);
    EXPECT_FALSE(rounds.deliver(r3, "NVDA", ticks, true)) << "a finished round takes nothing more";
    EXPECT_EQ(rounds.begin(QStringList(8, "X")), 0) << "more than seven legs start nothing";
}

TEST(MarketFeedRules, ShipWatchPollSchedule) {
    const ShipWatchPollPlan off = shipWatchPollPlan(false, true, kFeedNow, 0);
    EXPECT_FALSE(off.news || off.kelvox || off.calendar);
    EXPECT_TRUE(off.deactivateCrossMarket);
    // A last calendar time of 0 stands for never asked, so the first poll asks for everything at
    // once.
    const ShipWatchPollPlan first = shipWatchPollPlan(true, true, kFeedNow, 0);
    EXPECT_TRUE(first.news && first.kelvox && first.calendar);
    EXPECT_FALSE(shipWatchPollPlan(true, false, kFeedNow, 0).kelvox);
    // The comparison is strict: 3600000 ms since the last request is still too early, and one
    // millisecond more is enough.
    EXPECT_FALSE(shipWatchPollPlan(true, true, kFeedNow + 3600000, kFeedNow).calendar) << "exactly an hour";
    EXPECT_TRUE(shipWatchPollPlan(true, true, kFeedNow + 3600001, kFeedNow).calendar);
}

TEST(MarketFeedRules, QuietLineClockAndInterval) {
    struct Row {
        int minute, weekday;
        bool allowed;
    };
    // Minutes count from midnight and weekday 0 is Sunday. Saturday is silent, Friday ends at 1020
    // (17:00), Sunday starts at 1080 (18:00), and on a Tuesday 17:59 is silent while 18:00 is
    // allowed.
    const Row rows[] = {{600, 6, false}, {1020, 5, false}, {1019, 5, true}, {1079, 2, false},
                        {1080, 2, true}, {1079, 0, false}, {1080, 0, true}, {600, 3, true}};
    for (const Row& r : rows)
        EXPECT_EQ(quietLineClockAllows(r.minute, r.weekday), r.allowed) << r.minute << " " << r.weekday;

    QuietLineInputs in;
    in.minuteOfDay = 600; // 10:00, Wednesday: ten minutes
    in.weekday = 3;
    in.nowMs = kFeedNow;
    // Two waits must both have run out, the one since the first quiet check and the one since the
    // last call-out. Here they are 600001 and 700000 ms against an interval of 600000.
    in.firstQuietCheckMs = kFeedNow - 600001;
    in.lastSpokenMs = kFeedNow - 700000;
    EXPECT_TRUE(quietLineDue(in));
    in.lastSpokenMs = kFeedNow - 600000;
    EXPECT_FALSE(quietLineDue(in)) << "within the interval of the last call-out";
    // With nothing spoken yet, the first check alone decides. It lies 600001 ms back, enough for
    // the daytime interval but not for the 1800000 ms that apply at minute 1100 (18:20).
    in.lastSpokenMs = 0;
    in.minuteOfDay = 1100; // evening: thirty minutes
    EXPECT_FALSE(quietLineDue(in));
    in.firstQuietCheckMs = kFeedNow - 1800001;
    EXPECT_TRUE(quietLineDue(in));
    in.squawkEnabled = false;
    EXPECT_FALSE(quietLineDue(in));
}

TEST(MarketFeedRules, CalendarKeepsTodaysHighReleasesWithTimeAndSpokenName) {
    const QDate today(2026, 12, 17);
    // Half of the eight events fall out: CPI because "High" is not spelled "high", GDP for its
    // date, one for its empty name and Retail Sales for its importance. The others keep the order
    // of the reply.
    const QByteArray body = R"({"events":[
        {"name":"Initial Jobless Claims","importance":"high","date":"2026-12-17"},
        {"name":"FOMC Statement","importance":"high","date":"2026-12-17"},
        {"name":"ISM Manufacturing PMI","importance":"high","date":"2026-12-17"},
        {"name":"Pending Home Sales","importance":"high","date":"2026-12-17"},
        {"name":"CPI","importance":"High","date":"2026-12-17"},
        {"name":"GDP","importance":"high","date":"2026-12-18"},
        {"name":"","importance":"high","date":"2026-12-17"},
        {"name":"Retail Sales","importance":"medium","date":"2026-12-17"}]})";
    const auto list = parseEconCalendar(body, today);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4);
    const QTimeZone ny("America/New_York");
    // Built in New York's zone, so the expected times hold whatever zone the test machine runs in.
    const auto at = [&](int h, int m) { return QDateTime(today, QTime(h, m), ny).toMSecsSinceEpoch(); };
    EXPECT_EQ(list->at(0), (EconRelease{"2026-12-17|Initial Jobless Claims", "jobless claims", at(8, 30)}));
    EXPECT_EQ(list->at(1), (EconRelease{"2026-12-17|FOMC Statement", "the Fed decision", at(14, 0)}));
    EXPECT_EQ(list->at(2), (EconRelease{"2026-12-17|ISM Manufacturing PMI", "the I S M", at(10, 0)}));
    // A name without a spoken form of its own is passed on unchanged.
    EXPECT_EQ(list->at(3), (EconRelease{"2026-12-17|Pending Home Sales", "Pending Home Sales", at(10, 0)}));
    // The countdown says what the calendar panel shows: one release-time rule for both.
    const auto later = parseEconCalendar(R"({"events":[
        {"name":"Industrial Production","importance":"high","date":"2026-12-17"},
        {"name":"Beige Book","importance":"high","date":"2026-12-17"},
        {"name":"Job Openings","importance":"high","date":"2026-12-17"}]})",
                                         today);
    ASSERT_TRUE(later);
    ASSERT_EQ(later->size(), 3);
    EXPECT_EQ(later->at(0).atMs, at(9, 15));
    EXPECT_EQ(later->at(1).atMs, at(14, 0));
    EXPECT_EQ(later->at(2).atMs, at(10, 0));
    // The key is the date, a bar and the name, so the section from index 1 on is the name the
    // release time is looked up by.
    for (const EconRelease& r : *later)
        EXPECT_EQ(newYorkClockTime(r.atMs), usReleaseTime(r.key.section(QLatin1Char('|'), 1)));
    EXPECT_FALSE(parseEconCalendar("[]", today)) << "not an object: the previous list stays";
    EXPECT_EQ(econSpokenName("Nonfarm Payrolls"), "payrolls");
    EXPECT_EQ(econSpokenName("Core PCE Price Index"), "the P C E");
}

TEST(MarketFeedRules, NarratorWatchesWallsFlipAndTriggerOnly) {
    // MAX PAIN and EM+ are dropped by kind and PUT WALL for its price of 0. The others keep their
    // order and get the wording the narrator speaks.
    const QList<RavozivGexLevel> levels = {{4600, "CALL WALL", 0}, {4470, "MAX PAIN", 3}, {0, "PUT WALL", 1},
                                           {4480, "GEX FLIP", 2},  {4490, "VOL TRG", 4},  {4550, "EM+", 5}};
    const QList<TrackedLevel> expected = {
        {4600, "the call wall"}, {4480, "the gamma flip"}, {4490, "the volatility trigger"}};
    EXPECT_EQ(narratorGammaLevels(levels), expected);
}

TEST(ChartFeedRules, HeatHistoryAndPeriodLevelsAskForTheChartSymbolAsTyped) {
    // "&" would split the query, "#" would cut it off, "/" is a path separator.
    for (const QString symbol : {QStringLiteral("M&M"), QStringLiteral("BRK/B"), QStringLiteral("ES#")}) {
        SCOPED_TRACE(symbol.toStdString());
        const auto r = heatHistoryRequest(true, "", symbol, kFeedNow, 0);
        ASSERT_TRUE(r);
        // The rules return a path without a host; the prefix is there so that QUrl parses a
        // complete URL, and nothing is sent.
        const QUrl url(QStringLiteral("http://127.0.0.1") + r->path);
        EXPECT_EQ(url.path(), QStringLiteral("/replay/depth/episodes"));
        const QUrlQuery query(url);
        // FullyDecoded is needed because the default decoding may leave an escaped "&" or "#" as
        // it is, and the comparison with the typed symbol would then fail.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded), symbol);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("from")), QString::number(kFeedNow - 86400000));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("to")), QString::number(kFeedNow));

        const QUrl levels(QStringLiteral("http://127.0.0.1") + periodLevelsPath(symbol));
        EXPECT_EQ(levels.path(), QStringLiteral("/api/chart/levels"));
        const QUrlQuery levelsQuery(levels);
        EXPECT_EQ(levelsQuery.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded), symbol);
        // Unescaped, "M&M" would give symbol=M and a second item named M.
        EXPECT_EQ(levelsQuery.queryItems().size(), 1) << "no stray item from the symbol";
    }
}
