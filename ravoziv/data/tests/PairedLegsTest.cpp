// The two-leg start of the windows that relate two symbols by day: both legs read, their closes
// paired by UTC day whatever unit each leg's stamps are in, the coverage the pairing reached and
// the last points kept; an engine refusal or a thin overlap gives nothing to compute on.
#include <gtest/gtest.h>

#include <optional>

#include "data/PairedLegs.h"
#include "engine_bridge/EngineHandle.h"

using namespace quorvane;

namespace {

constexpr int64_t kStart = 1767225600; // 2026-01-01 00:00 UTC

std::vector<QuorvaneBar> days(int from, int count, double base, bool millis = false) {
    std::vector<QuorvaneBar> bars;
    for (int d = from; d < from + count; ++d) {
        QuorvaneBar b{};
        b.time = (kStart + int64_t(d) * 86400 + 3600 * 15) * (millis ? 1000 : 1);
        b.close = base + d;
        bars.push_back(b);
    }
    return bars;
}

RecentBarsRead reader(std::vector<QuorvaneBar> a, std::vector<QuorvaneBar> b, bool refuseB = false) {
    return [a, b, refuseB](std::size_t, std::uint64_t id) -> std::optional<std::vector<QuorvaneBar>> {
        if (id == 1)
            return a;
        if (refuseB)
            return std::nullopt;
        return b;
    };
}

DailyLegsRequest request(std::size_t keep = 100) {
    DailyLegsRequest r;
    r.legA = 1;
    r.legB = 2;
    r.keepLast = keep;
    return r;
}

} // namespace

TEST(PairedLegs, CoverageDecidesWhetherThePairIsUsed) {
    // 89 common days of 100 on one side and 89 on the other: 89 / (89 + 0) = 1.0.
    DailyLegs legs = pairDailyLegs(reader(days(0, 100, 10), days(11, 89, 20)), request());
    ASSERT_EQ(legs.outcome, DailyLegsOutcome::Paired);
    EXPECT_DOUBLE_EQ(legs.coverage, 1.0);
    EXPECT_EQ(legs.pairs.times.size(), 89);
    // 89 matched with 11 unmatched on both sides: 89 / 100 = 0.89, under the 0.9 floor.
    std::vector<QuorvaneBar> b = days(0, 89, 20);
    const std::vector<QuorvaneBar> extra = days(200, 11, 20);
    b.insert(b.end(), extra.begin(), extra.end());
    legs = pairDailyLegs(reader(days(0, 100, 10), b), request());
    EXPECT_EQ(legs.outcome, DailyLegsOutcome::Uncovered);
    EXPECT_NEAR(legs.coverage, 0.89, 1e-12);
    EXPECT_TRUE(legs.pairs.times.empty());
    EXPECT_EQ(pairDailyLegs(reader({}, {}), request()).outcome, DailyLegsOutcome::Uncovered);
}

TEST(PairedLegs, TheLastPointsAreKeptOldestFirst) {
    const DailyLegs legs = pairDailyLegs(reader(days(0, 150, 10), days(0, 150, 20)), request(100));
    ASSERT_EQ(legs.pairs.valuesA.size(), 100);
    EXPECT_DOUBLE_EQ(legs.pairs.valuesA.front(), 60);
    EXPECT_DOUBLE_EQ(legs.pairs.valuesB.back(), 169);
    EXPECT_EQ(legs.pairs.matched, 150) << "the counters are the whole pairing's";
}

// A leg stamped in milliseconds is paired by the same days as one stamped in seconds (as
// seconds, its day keys would be a thousand times too large and nothing would pair).
TEST(PairedLegs, MillisecondStampsPairByTheirDay) {
    const DailyLegs legs = pairDailyLegs(reader(days(0, 30, 10), days(0, 30, 20, true)), request());
    ASSERT_EQ(legs.outcome, DailyLegsOutcome::Paired);
    EXPECT_EQ(legs.pairs.times.size(), 30);
    EXPECT_EQ(legs.pairs.times.front(), kStart + 3600 * 15);
    EXPECT_EQ(closeSamples(days(0, 1, 0, true)).front().time, kStart + 3600 * 15);
}

TEST(PairedLegs, AnEngineRefusalIsNoPair) {
    EXPECT_EQ(pairDailyLegs(reader(days(0, 30, 10), {}, true), request()).outcome, DailyLegsOutcome::Refused);
    EXPECT_EQ(pairDailyLegs(RecentBarsRead(), request()).outcome, DailyLegsOutcome::Refused);
    EngineHandle engine;
    const uint64_t a = EngineHandle::seedForKey(QStringLiteral("PAIREDLEGS-A"));
    const uint64_t b = EngineHandle::seedForKey(QStringLiteral("PAIREDLEGS-B"));
    engine.ingestBars(a, days(0, 25, 10));
    engine.ingestBars(b, days(0, 25, 20));
    DailyLegsRequest r;
    r.legA = a;
    r.legB = b;
    EXPECT_EQ(pairDailyLegs(recentBarsOf(engine), r).pairs.times.size(), 25);
    r.barsPerLeg = 70000; // more than the engine hands out: refused
    EXPECT_EQ(pairDailyLegs(recentBarsOf(engine), r).outcome, DailyLegsOutcome::Refused);
    engine.ingestBars(a, {});
    engine.ingestBars(b, {});
}
