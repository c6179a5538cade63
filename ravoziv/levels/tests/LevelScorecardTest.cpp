// The scorecards' edges, on a journal file and in memory alike: histogram bounds, the order of
// symbols with equal counts, ages before a level existed, levels without touches, and the ties
// of the best archetype.
#include "Sandbox.h"
#include "journal/JournalDb.h"
#include "levels/LevelsBoardProvider.h"
#include "levels/LevelsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

constexpr int64_t kScDay = 86400000;
constexpr int64_t kScNow = 1765900800000;

} // namespace

class LevelScorecardTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            journal = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("journal.db")));
        store = std::make_unique<LevelsStore>(journal.get());
        ASSERT_EQ(store->available(), GetParam());
    }
    // A level under a chosen id with a chosen creation time (the undo path of the store).
    int64_t level(int64_t id, const char* symbol, LevelKind kind, int64_t createdMs) {
        LevelObject o;
        o.id = id;
        o.symbol = QString::fromLatin1(symbol);
        o.kind = kind;
        o.price1 = 5000;
        o.createdMs = createdMs;
        EXPECT_EQ(store->upsert(o), id);
        return id;
    }
    void touch(int64_t id, const char* symbol, int64_t t, TouchKind kind, double reaction) {
        LevelTouchRow r;
        r.tsMs = t;
        r.kind = kind;
        r.price = 5000;
        r.reactionTicks = reaction;
        EXPECT_TRUE(store->recordTouch(id, QString::fromLatin1(symbol), r));
    }
    Sandbox sandbox;
    std::unique_ptr<JournalDb> journal;
    std::unique_ptr<LevelsStore> store;
};

TEST_P(LevelScorecardTest, WithoutTouchesEveryRateIsUnknownAndEveryAverageZero) {
    const int64_t a = level(11, "ES", LevelKind::Horizontal, kScNow - kScDay);
    level(12, "ES", LevelKind::Horizontal, kScNow - kScDay);
    store->setBackfilledFrom(a, kScNow - 2 * kScDay);
    const QList<LevelScorecard> rows = store->scorecardByKind();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].levelCount, 2);
    EXPECT_EQ(rows[0].totalTouches, 0);
    EXPECT_TRUE(std::isnan(rows[0].respectRate));
    EXPECT_TRUE(std::isnan(rows[0].breakRate));
    EXPECT_EQ(rows[0].avgReactionTicks, 0);
    EXPECT_EQ(rows[0].maxReactionTicks, 0);
    EXPECT_EQ(rows[0].avgAgeDays, 0);
    EXPECT_EQ(rows[0].scoredSinceMs, kScNow - 2 * kScDay);
    const QList<DecayBucket> bands = store->decayAnalysis(QString(), -1);
    ASSERT_EQ(bands.size(), 4);
    const char* labels[] = {"<1d", "1-7d", "7-30d", ">30d"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bands[i].label, labels[i]);
        EXPECT_EQ(bands[i].touchCount, 0);
        EXPECT_TRUE(std::isnan(bands[i].respectRate));
    }
    const ArchetypePick none = store->bestArchetype(QString(), 1);
    EXPECT_EQ(none.kind, -1);
    EXPECT_TRUE(std::isnan(none.respectRate));
    EXPECT_EQ(none.decided, 0);
}

TEST_P(LevelScorecardTest, ReactionsFallIntoTheirBucketsBoundsIncluded) {
    const int64_t a = level(21, "ES", LevelKind::Zone, kScNow - 10 * kScDay);
    struct Case {
        double reaction;
        int bucket; // -1: zero reaction
    };
    const Case cases[] = {{0, -1}, {-1, -1},    {0.25, 0}, {1, 0},  {1.25, 1},  {2, 1},
                          {4, 2},  {4.0001, 3}, {8, 3},    {16, 4}, {16.25, 5}, {300, 5}};
    int64_t t = kScNow - kScDay;
    std::array<int, 6> want{};
    int zero = 0;
    for (const Case& c : cases) {
        touch(a, "ES", t += 1000, TouchKind::Touch, c.reaction);
        if (c.bucket < 0)
            ++zero;
        else
            ++want[size_t(c.bucket)];
    }
    const ReactionHistogram h = store->reactionDistribution(QStringLiteral("ES"), int(LevelKind::Zone));
    EXPECT_EQ(h.zeroReaction, zero);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(h.buckets[i], want[i]) << i;
    EXPECT_EQ(store->reactionDistribution(QStringLiteral("NQ"), -1).zeroReaction, 0);
    EXPECT_EQ(store->reactionDistribution(QString(), int(LevelKind::Horizontal)).buckets[5], 0);
    // The average counts the reactions above 0 only.
    const LevelScorecard row = store->scorecardByKind().value(0);
    EXPECT_EQ(row.maxReactionTicks, 300);
    EXPECT_NEAR(row.avgReactionTicks, (0.25 + 1 + 1.25 + 2 + 4 + 4.0001 + 8 + 16 + 16.25 + 300) / 10, 1e-9);
}

TEST_P(LevelScorecardTest, TouchesBeforeALevelExistedHaveNoAgeAndSymbolsTieByName) {
    const int64_t created = kScNow - 3 * kScDay;
    const int64_t a = level(31, "b", LevelKind::Horizontal, created);
    const int64_t b = level(32, "B", LevelKind::Horizontal, created);
    const int64_t c = level(33, "A", LevelKind::Horizontal, created);
    touch(a, "b", created - kScDay, TouchKind::Respected, 2); // before the level existed
    touch(a, "b", created + 2 * kScDay, TouchKind::Respected, 2);
    touch(b, "B", created + 12 * 3600000LL, TouchKind::Touch, 0);
    touch(b, "B", created + 40 * kScDay, TouchKind::Broken, 0);
    touch(c, "A", created + 8 * kScDay, TouchKind::Retest, 1);
    touch(c, "A", created + 9 * kScDay, TouchKind::Retest, 1);

    const QList<DecayBucket> bands = store->decayAnalysis(QString(), -1);
    ASSERT_EQ(bands.size(), 4);
    EXPECT_EQ(bands[0].touchCount, 1); // 12 h
    EXPECT_TRUE(std::isnan(bands[0].respectRate));
    EXPECT_EQ(bands[1].touchCount, 1); // 2 d; the touch a day before the level is in no band
    EXPECT_EQ(bands[1].respectRate, 100);
    EXPECT_EQ(bands[2].touchCount, 2);
    EXPECT_EQ(bands[2].levelCount, 1);
    EXPECT_EQ(bands[3].touchCount, 1);
    EXPECT_EQ(bands[3].respectRate, 0);

    const QList<LevelScorecard> bySymbol = store->scorecardBySymbol();
    ASSERT_EQ(bySymbol.size(), 3);
    EXPECT_EQ(bySymbol[0].symbol, "A"); // two touches each: code-unit order, capitals first
    EXPECT_EQ(bySymbol[1].symbol, "B");
    EXPECT_EQ(bySymbol[2].symbol, "b");
    EXPECT_EQ(bySymbol[2].kind, -1);
    EXPECT_NEAR(bySymbol[2].avgAgeDays, 2.0, 1e-9); // the early touch has no age
    const LevelScorecard all = store->scorecardByKind().value(0);
    EXPECT_EQ(all.levelCount, 3);
    EXPECT_EQ(all.totalTouches, 6);
    EXPECT_EQ(all.retestCount, 2);
    EXPECT_NEAR(all.avgAgeDays, (2 + 0.5 + 40 + 8 + 9) / 5.0, 1e-9);
}

TEST_P(LevelScorecardTest, TheBestArchetypeBreaksTiesByDecisionsThenByTheLowerKind) {
    // Horizontal 3 of 4, zone 6 of 8: equal rates, the zone decided more and wins.
    const int64_t h = level(41, "ES", LevelKind::Horizontal, kScNow - kScDay);
    const int64_t z = level(42, "ES", LevelKind::Zone, kScNow - kScDay);
    const int64_t t = level(43, "NQ", LevelKind::Trendline, kScNow - kScDay);
    int64_t at = kScNow;
    for (int i = 0; i < 4; ++i)
        touch(h, "ES", at += 1000, i < 3 ? TouchKind::Respected : TouchKind::Broken, 1);
    for (int i = 0; i < 8; ++i)
        touch(z, "ES", at += 1000, i < 6 ? TouchKind::Respected : TouchKind::Broken, 1);
    ArchetypePick pick = store->bestArchetype(QString(), 1);
    EXPECT_EQ(pick.kind, int(LevelKind::Zone));
    EXPECT_EQ(pick.decided, 8);
    EXPECT_NEAR(pick.respectRate, 75.0, 1e-9);
    // Trend line 6 of 8 too: full equality keeps the lower kind.
    for (int i = 0; i < 8; ++i)
        touch(t, "NQ", at += 1000, i < 6 ? TouchKind::Respected : TouchKind::Broken, 1);
    EXPECT_EQ(store->bestArchetype(QString(), 1).kind, int(LevelKind::Zone));
    // A floor above the zone's decisions leaves nothing; one symbol's rows alone.
    EXPECT_EQ(store->bestArchetype(QString(), 9).kind, -1);
    pick = store->bestArchetype(QStringLiteral("NQ"), 1);
    EXPECT_EQ(pick.kind, int(LevelKind::Trendline));
    EXPECT_EQ(store->bestArchetype(QStringLiteral("es"), 1).kind, -1); // symbols compare exactly
}

// The board's touched prices: a level of a market that trades below zero keeps its price there,
// a share's never does, and a level with no touch or no price is never one.
TEST_P(LevelScorecardTest, TouchedPricesKeepLevelsBelowZeroWhereTheMarketTradesThere) {
    struct Row {
        int64_t id;
        const char* symbol;
        LevelKind kind;
        double price1, price2;
        bool touched;
    };
    const Row rows[] = {
        {21, "CL", LevelKind::Horizontal, -20.0, 0, true},  // crude's level under zero
        {22, "CL", LevelKind::Zone, -21.5, -18.25, true},    // a zone wholly under zero
        {23, "CL", LevelKind::Horizontal, 61.0, 0, true},    // and one above
        {24, "CL", LevelKind::Horizontal, -30.0, 0, false},  // never touched
        {31, "CLM6-CLN6", LevelKind::Horizontal, -0.45, 0, true},
        {41, "AAPL", LevelKind::Horizontal, -5.0, 0, true},  // a share cannot print there
        {42, "AAPL", LevelKind::Horizontal, 190.0, 0, true},
    };
    for (const Row& row : rows) {
        LevelObject o;
        o.id = row.id;
        o.symbol = QString::fromLatin1(row.symbol);
        o.kind = row.kind;
        o.price1 = row.price1;
        o.price2 = row.price2;
        o.createdMs = kScNow - kScDay;
        ASSERT_EQ(store->upsert(o), row.id);
        if (row.touched) {
            LevelTouchRow r;
            r.tsMs = kScNow;
            r.kind = TouchKind::Respected;
            r.price = row.price1;
            r.reactionTicks = 4;
            ASSERT_TRUE(store->recordTouch(row.id, o.symbol, r));
        }
    }
    const auto sorted = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(touchedLevelPrices(*store, QStringLiteral("CL"))), QList<double>({-21.5, -20.0, -18.25, 61.0}));
    EXPECT_EQ(touchedLevelPrices(*store, QStringLiteral("CLM6-CLN6")), QList<double>({-0.45}));
    EXPECT_EQ(touchedLevelPrices(*store, QStringLiteral("AAPL")), QList<double>({190.0}));
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, LevelScorecardTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("JournalFile") : std::string("MemoryOnly");
                         });
