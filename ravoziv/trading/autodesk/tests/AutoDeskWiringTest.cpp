// What the window's wiring hands the desk: the day's gamma as levels, the service's session
// ranges, and prices said aloud.
#include <gtest/gtest.h>

#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "trading/autodesk/AutoDeskWiring.h"
#include "voice/SquawkEngine.h"

using namespace quorvane;

// Checks three conversions around the desk, each called directly with no desk or window: cached
// gamma data into a day's levels, the service's JSON answer into session ranges, and a price into
// spoken words. The gamma test fills the summary and level caches under one key before asking for
// the snapshot.
TEST(AutoDeskWiringTest, GammaBecomesTheDaysLevels) {
    EXPECT_TRUE(deskSnapshotFromGex(nullptr, "ES").levels.isEmpty());
    GexCache cache;
    // The caches are keyed by the gamma symbol that belongs to ES, while the snapshot is asked for
    // by ES itself.
    const QString g = gexSymbolFor(QStringLiteral("ES"));
    ASSERT_FALSE(g.isEmpty());
    GexSummary summary;
    summary.regime = QStringLiteral(" Positive ");
    cache.gexSummaryCache.insert(g, summary);
    // Five levels go in and four come out: the call wall and the put wall give one each, the flip
    // gives a buy and a sell level, and max pain and the entry priced 0 give none.
    cache.gexLevelCache.insert(g, {RavozivGexLevel{6540, "CALL WALL", 0}, RavozivGexLevel{6500, "PUT WALL", 1},
                                   RavozivGexLevel{6520, "GEX FLIP", 2}, RavozivGexLevel{6510, "MAX PAIN", 3},
                                   RavozivGexLevel{0, "CALL WALL", 0}});
    const DaySnapshot s = deskSnapshotFromGex(&cache, QStringLiteral("ES"));
    EXPECT_EQ(s.regime, "positive");
    EXPECT_TRUE(s.date.isEmpty());
    ASSERT_EQ(s.levels.size(), 4);
    EXPECT_EQ(s.levels[0].key, "call_wall");
    EXPECT_FALSE(s.levels[0].buy);
    EXPECT_EQ(s.levels[1].label, "the put wall");
    EXPECT_EQ(s.levels[2].key, "gex_flip_buy");
    EXPECT_EQ(s.levels[3].key, "gex_flip_sell");
    EXPECT_EQ(s.levels[3].label, "the gamma flip");
}

TEST(AutoDeskWiringTest, SessionRangeAnswers) {
    QString date;
    AutoDesk::Ranges r;
    ASSERT_TRUE(parseSessionRange(R"({"date":"2026-09-08","overnight":{"high":6530,"low":6490},
        "asia":{"high":6520},"yesterday":{"high":6525,"low":6480,"close":6510}})",
                                  &date, &r));
    EXPECT_EQ(date, "2026-09-08");
    EXPECT_DOUBLE_EQ(r.overnightLow, 6490);
    EXPECT_DOUBLE_EQ(r.asiaHigh, 6520);
    // The answer gives Asia a high but no low, and the absent value reads as 0 without failing the
    // parse.
    EXPECT_DOUBLE_EQ(r.asiaLow, 0);
    EXPECT_DOUBLE_EQ(r.yesterdayClose, 6510);
    // Valid JSON is not enough: an array is refused just like text that does not parse.
    EXPECT_FALSE(parseSessionRange("[1,2]", &date, &r));
    EXPECT_FALSE(parseSessionRange("not json", &date, &r));
}

TEST(AutoDeskWiringTest, SpokenPrices) {
    // Digits are read in pairs from the right, so 6507 is 65 and 07, and 30702 is 3, 07 and 02. A
    // fraction is spoken digit by digit to two places, which makes .5 "five zero".
    EXPECT_EQ(SquawkEngine::spokenPrice(6507, 0.25), "sixty-five oh-seven");
    EXPECT_EQ(SquawkEngine::spokenPrice(6507.25, 0.25), "sixty-five oh-seven point two five");
    EXPECT_EQ(SquawkEngine::spokenPrice(6488.5, 0.25), "sixty-four eighty-eight point five zero");
    EXPECT_EQ(SquawkEngine::spokenPrice(-12.34, 0), "minus twelve point three four");
    EXPECT_EQ(SquawkEngine::spokenPrice(30702.5, 0.25), "three oh-seven oh-two point five zero");
}
