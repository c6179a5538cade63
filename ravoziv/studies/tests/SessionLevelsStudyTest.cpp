// Session levels on one-minute bars around New York's cash open, in winter and summer
// time, with the London and Asian fallbacks and the midnight open across the clock
// changes. Expected ranges are taken straight from the bars inside each window.
#include "studies/SessionLevelsStudy.h"
#include "studies/StudyRegistry.h"
#include "market/SessionClock.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

namespace quorvane::studies {
namespace {

using testkit::ohlc;
using testkit::seriesOf;

// Every time in these tests is epoch seconds in UTC. The day constants are midnights, so adding 14
// * H + 1800 to one of them gives 14:30 UTC that day.
constexpr int64_t H = 3600;
constexpr int64_t kMonJan = 1767571200; // 2026-01-05
constexpr int64_t kMonJul = 1783296000; // 2026-07-06
constexpr int64_t kSunMar = 1772928000; // 2026-03-08, clocks go forward at 07:00 UTC
constexpr int64_t kSunNov = 1793491200; // 2026-11-01, clocks go back at 06:00 UTC

// Both ends are included: 13:00 to 15:00 at one minute gives 121 bars, the last one starting at
// 15:00.
std::vector<Bar> minutes(int64_t from, int64_t to, int64_t step = 60) {
    std::vector<Bar> bars;
    int i = 0;
    for (int64_t t = from; t <= to; t += step, ++i) {
        // 37 and 97 share no factor, so 97 consecutive bars all have different highs and a window
        // shifted by a few bars tends to give a different range. For i = 3, 111 % 97 = 14, giving
        // high 1014, open 1013, low 1009 and close 1013.5.
        const double high = 1000 + (i * 37 % 97);
        bars.push_back(ohlc(t, high - 1, high, high - 2 - (i % 5), high - 0.5));
    }
    return bars;
}

// An empty window leaves any false and the extremes at their sentinels, which the first matching
// bar replaces.
struct Range {
    double high = -1e18, low = 1e18, firstOpen = 0;
    bool any = false;
};

// The window is half-open: a bar starting exactly at to is left out, so adjoining windows never
// share a bar. The bars must be in ascending time order for firstOpen to be the earliest open.
Range rangeOf(const std::vector<Bar>& bars, int64_t from, int64_t to) {
    Range r;
    for (const Bar& b : bars) {
        if (b.time < from || b.time >= to)
            continue;
        if (!r.any)
            r.firstOpen = b.open;
        r.any = true;
        r.high = std::max(r.high, b.high);
        r.low = std::min(r.low, b.low);
    }
    return r;
}

// The reference points into bars, so the vector must outlive it.
const Bar& barAt(const std::vector<Bar>& bars, int64_t t) {
    for (const Bar& b : bars) {
        if (b.time == t)
            return b;
    }
    // Static, so the reference stays valid after the return. A missing bar is recorded as a
    // non-fatal failure and the caller carries on with a default bar.
    static Bar none;
    ADD_FAILURE() << "no bar at " << t;
    return none;
}

// The holder owns the study and the returned reference points into it, so the holder must stay
// alive and unchanged while levels are read. Only a copy of the bars is scaled, which keeps the
// caller's times in seconds for working out expected ranges. The levels are read from the study's
// members; the output itself must stay without subgraphs and with target 0.
SessionLevelsStudy& compute(std::unique_ptr<Study>& holder, const std::vector<Bar>& bars, int hour, int64_t scale = 1) {
    holder = createStudy("sessions");
    auto& s = static_cast<SessionLevelsStudy&>(*holder);
    std::vector<Bar> scaled = bars;
    for (Bar& b : scaled)
        b.time *= scale;
    StudyOutput out;
    s.compute(seriesOf(scaled, 60, true, hour), 0, out);
    EXPECT_TRUE(out.subgraphs.empty());
    EXPECT_EQ(out.target, 0);
    return s;
}

// Each change is checked one second before and exactly at the instant, so an offset switching a
// second early or late fails.
TEST(SessionLevelsStudyTest, NewYorkOffsetChangesAtTheRuleInstants) {
    EXPECT_EQ(easternOffsetSec(kSunMar + 7 * H - 1), -5 * H);
    EXPECT_EQ(easternOffsetSec(kSunMar + 7 * H), -4 * H);
    EXPECT_EQ(easternOffsetSec(kSunNov + 6 * H - 1), -4 * H);
    EXPECT_EQ(easternOffsetSec(kSunNov + 6 * H), -5 * H);
}

TEST(SessionLevelsStudyTest, FuturesDayInWinterAndSummer) {
    struct Case {
        const char* name;
        int64_t monday;
        int64_t cashOpenUtc;   // hours after Tuesday 00:00 UTC, as seconds
        int64_t nyMidnightUtc; // New York midnight of Tuesday, seconds after 00:00 UTC
    };
    // The cash open is 09:30 in New York: 14:30 UTC at five hours behind in January, 13:30 UTC at
    // four hours behind in July.
    const Case cases[] = {{"january", kMonJan, 14 * H + 1800, 5 * H}, {"july", kMonJul, 13 * H + 1800, 4 * H}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t tue = c.monday + 24 * H;
        // Bars stop at 15:00 UTC, so January covers an initial balance still in progress (14:30 to
        // 15:00) and July a completed one (13:30 to 14:30).
        const auto bars = minutes(c.monday + 20 * H, tue + 15 * H);
        // The same bars are given in seconds and in milliseconds, and must produce identical
        // levels.
        for (int64_t scale : {1, 1000}) {
            std::unique_ptr<Study> holder;
            const SessionLevelsStudy& s = compute(holder, bars, 22, scale);
            // With the roll at 22:00 UTC, the prior day holds just the two hours of bars from
            // 20:00, and its close comes from the 21:59 bar.
            const Range prior = rangeOf(bars, c.monday + 20 * H, c.monday + 22 * H);
            ASSERT_TRUE(s.hasPriorDay);
            EXPECT_EQ(s.priorHigh, prior.high);
            EXPECT_EQ(s.priorLow, prior.low);
            EXPECT_EQ(s.priorClose, barAt(bars, c.monday + 22 * H - 60).close);
            ASSERT_TRUE(s.hasDayOpen);
            EXPECT_EQ(s.dayOpen, barAt(bars, c.monday + 22 * H).open);
            const Range overnight = rangeOf(bars, c.monday + 22 * H, tue + c.cashOpenUtc);
            ASSERT_TRUE(s.hasOvernight);
            EXPECT_EQ(s.overnightHigh, overnight.high);
            EXPECT_EQ(s.overnightLow, overnight.low);
            const Range ib = rangeOf(bars, tue + c.cashOpenUtc, tue + c.cashOpenUtc + H);
            ASSERT_TRUE(s.hasIb);
            EXPECT_EQ(s.ibHigh, ib.high);
            EXPECT_EQ(s.ibLow, ib.low);
            const int64_t midnight = tue + c.nyMidnightUtc;
            // London runs from 03:00 to 09:30 New York time, which is 08:00 to 14:30 UTC in
            // January and 07:00 to 13:30 in July.
            const Range london = rangeOf(bars, midnight + 3 * H, midnight + 9 * H + 1800);
            ASSERT_TRUE(s.hasLondon);
            EXPECT_EQ(s.londonHigh, london.high);
            EXPECT_EQ(s.londonLow, london.low);
            EXPECT_EQ(s.londonOpen, london.firstOpen);
            // The Asian window starts at 18:00 New York time the evening before, so it crosses
            // midnight and ends where London begins.
            const Range asian = rangeOf(bars, midnight - 6 * H, midnight + 3 * H);
            ASSERT_TRUE(s.hasAsian);
            EXPECT_EQ(s.asianHigh, asian.high);
            EXPECT_EQ(s.asianLow, asian.low);
            ASSERT_TRUE(s.hasMidnight);
            EXPECT_EQ(s.midnightOpen, barAt(bars, midnight).open);
            EXPECT_TRUE(s.bespokeMembersReady());
        }
    }
}

TEST(SessionLevelsStudyTest, BeforeLondonOpensYesterdaysWindowIsShown) {
    // Last bar Tuesday 07:00 UTC = 02:00 New York: today's London has not opened.
    const int64_t tue = kMonJan + 24 * H;
    const auto bars = minutes(kMonJan + 7 * H, tue + 7 * H);
    std::unique_ptr<Study> holder;
    const SessionLevelsStudy& s = compute(holder, bars, 22);
    const Range london = rangeOf(bars, kMonJan + 8 * H, kMonJan + 14 * H + 1800);
    ASSERT_TRUE(s.hasLondon);
    EXPECT_EQ(s.londonHigh, london.high);
    EXPECT_EQ(s.londonLow, london.low);
    EXPECT_EQ(s.londonOpen, barAt(bars, kMonJan + 8 * H).open);
    // The Asian window ending today runs up to the last bar.
    const Range asian = rangeOf(bars, kMonJan + 23 * H, tue + 7 * H + 1);
    ASSERT_TRUE(s.hasAsian);
    EXPECT_EQ(s.asianHigh, asian.high);
    EXPECT_EQ(s.asianLow, asian.low);
}

TEST(SessionLevelsStudyTest, AnAsianWindowWithoutBarsFallsBackADay) {
    // Monday morning, then nothing until Tuesday 10:00 UTC: Tuesday's Asian window is empty.
    const int64_t tue = kMonJan + 24 * H;
    auto bars = minutes(kMonJan, kMonJan + 12 * H);
    const auto later = minutes(tue + 10 * H, tue + 15 * H);
    bars.insert(bars.end(), later.begin(), later.end());
    std::unique_ptr<Study> holder;
    const SessionLevelsStudy& s = compute(holder, bars, 22);
    // The window starts on Sunday at 23:00 UTC but the bars start on Monday at 00:00, so a partly
    // covered window still counts.
    const Range asian = rangeOf(bars, kMonJan - H, kMonJan + 8 * H);
    ASSERT_TRUE(s.hasAsian);
    EXPECT_EQ(s.asianHigh, asian.high);
    EXPECT_EQ(s.asianLow, asian.low);
    // Tuesday's London window has bars from 10:00 UTC on.
    const Range london = rangeOf(bars, tue + 8 * H, tue + 14 * H + 1800);
    ASSERT_TRUE(s.hasLondon);
    // The open comes from the first bar present in the window, here two hours after London's
    // start.
    EXPECT_EQ(s.londonOpen, barAt(bars, tue + 10 * H).open);
    EXPECT_EQ(s.londonHigh, london.high);
    EXPECT_FALSE(s.hasMidnight); // no bar within half an hour of Tuesday's midnight
}

TEST(SessionLevelsStudyTest, ASingleSessionDayHasAnOpenAndABalanceButNoPriorDay) {
    const int64_t tue = kMonJan + 24 * H;
    const auto bars = minutes(tue + 13 * H, tue + 15 * H);
    std::unique_ptr<Study> holder;
    // With the roll at hour 0, every bar falls in Tuesday's session day, so the day open is the
    // 13:00 bar and no earlier day exists.
    const SessionLevelsStudy& s = compute(holder, bars, 0);
    EXPECT_TRUE(s.hasDayOpen);
    EXPECT_EQ(s.dayOpen, bars[0].open);
    EXPECT_FALSE(s.hasPriorDay);
    EXPECT_FALSE(s.hasOvernight);
    ASSERT_TRUE(s.hasIb);
    // The extra second brings in the last bar, at 15:00, which the half-open window would
    // otherwise drop.
    const Range ib = rangeOf(bars, tue + 14 * H + 1800, tue + 15 * H + 1);
    EXPECT_EQ(s.ibHigh, ib.high);
    EXPECT_FALSE(s.hasMidnight); // first bar long after New York midnight
    // 45-minute bars do not qualify for the overnight range and initial balance.
    const auto coarse = minutes(kMonJan + 20 * H, tue + 15 * H, 45 * 60);
    std::unique_ptr<Study> other;
    const SessionLevelsStudy& c = compute(other, coarse, 22);
    // These bars span the same hours as the January futures case, where both levels exist, so the
    // wider spacing is what removes them.
    EXPECT_FALSE(c.hasIb);
    EXPECT_FALSE(c.hasOvernight);
    std::unique_ptr<Study> empty;
    EXPECT_FALSE(compute(empty, {}, 0).bespokeMembersReady());
}

TEST(SessionLevelsStudyTest, MidnightOpenAcrossTheClockChanges) {
    struct Case {
        const char* name;
        int64_t day;
        int64_t midnightUtc;
    };
    // In March New York's midnight is still in winter time; in November still in summer time.
    const Case cases[] = {{"march", kSunMar, 5 * H}, {"november", kSunNov, 4 * H}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bars run past the clock change, so the last bar's offset differs from the one at
        // midnight. Using it in March would pick 04:00 UTC instead of 05:00, where the open is
        // 1041 rather than 1052.
        const auto bars = minutes(c.day, c.day + 12 * H);
        std::unique_ptr<Study> holder;
        const SessionLevelsStudy& s = compute(holder, bars, 0);
        ASSERT_TRUE(s.hasMidnight);
        EXPECT_EQ(s.midnightOpen, barAt(bars, c.day + c.midnightUtc).open);
    }
}

TEST(SessionLevelsStudyTest, LabelShowsTheRollHour) {
    auto s = createStudy("sessions");
    EXPECT_EQ(s->label(), "Session Lvls");
    s->inputValues["boundary"] = InputValue::ofInt(22);
    EXPECT_EQ(s->label(), "Session Lvls (roll 22Z)");
    // An hour above 23 is clamped, not wrapped: 30 shows as 23, not 6. Hour 0 gives the same plain
    // label as an unset input.
    s->inputValues["boundary"] = InputValue::ofInt(30);
    EXPECT_EQ(s->label(), "Session Lvls (roll 23Z)");
    s->inputValues["boundary"] = InputValue::ofInt(0);
    EXPECT_EQ(s->label(), "Session Lvls");
}

} // namespace
} // namespace quorvane::studies
