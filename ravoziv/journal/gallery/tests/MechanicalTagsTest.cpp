// The mechanical tags as a table of round trips, and the tagging of stored trades through a
// real journal file: which accounts are tagged, which tag is made once and reused.
#include "journal/gallery/MechanicalTags.h"
#include "journal/tests/JournalTestKit.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

// An ES-like long of one contract entered at `entry` (intent 0: none recorded).
RoundTripTrade esTrip(double entry, double intent = 0, int direction = 1) {
    RoundTripTrade t;
    t.symbol = QStringLiteral("ES");
    t.direction = direction;
    t.qtyMax = 1;
    t.multiplier = 50;
    t.openMs = 1;
    t.closeMs = 1;
    t.entryFills = {TradeFill{1, entry, direction, 0, QString(), intent}};
    t.exitFills = {TradeFill{1, entry, -direction, 0, QString(), 0}};
    return t;
}

} // namespace

TEST(MechanicalTags, EachTagFiresOnlyOnWhatTheNumbersProve) {
    struct Case {
        const char* label;
        double entry;
        double intent;
        int direction;
        double mfe;
        double net;
        QList<double> walls;
        QList<double> levels;
        QStringList tags;
    };
    const QStringList none;
    const Case cases[] = {
        {"gave it back", 5000, 0, 1, 250, 50, {}, {}, {"Gave it back"}},
        {"kept the gain", 5000, 0, 1, 250, 200, {}, {}, none},
        {"no excursion", 5000, 0, 1, 0, -100, {}, {}, none},
        {"under eight ticks of excursion", 5000, 0, 1, 99, 0, {}, {}, none},
        {"at my level (3 ticks)", 5000.25, 0, 1, 0, 0, {}, {5000.00}, {"At my level"}},
        {"level 5 ticks away", 5000.25, 0, 1, 0, 0, {}, {5001.50}, none},
        {"far from the level", 5050, 0, 1, 0, 0, {}, {5000}, none},
        {"a level of 0 is no level", 0.5, 0, 1, 0, 0, {}, {0}, none},
        {"wall ahead of a long", 5000, 0, 1, 0, 0, {5001}, {}, {"Into the wall"}},
        {"wall behind a long", 5000, 0, 1, 0, 0, {4999}, {}, none},
        {"wall at the entry", 5000, 0, 1, 0, 0, {5000}, {}, none},
        {"wall ahead of a short", 5000, 0, -1, 0, 0, {4999}, {}, {"Into the wall"}},
        {"wall behind a short", 5000, 0, -1, 0, 0, {5001}, {}, none},
        {"wall 7 ticks ahead", 5000, 0, 1, 0, 0, {5001.75}, {}, none},
        {"chased a long 5 ticks", 5001.25, 5000, 1, 0, 0, {}, {}, {"Chased"}},
        {"chased 4 ticks is not chasing", 5001.00, 5000, 1, 0, 0, {}, {}, none},
        {"no slippage", 5000, 5000, 1, 0, 0, {}, {}, none},
        {"no intent recorded", 5001.25, 0, 1, 0, 0, {}, {}, none},
        {"chased a short", 4998.75, 5000, -1, 0, 0, {}, {}, {"Chased"}},
        {"all four in order",
         5001.25,
         5000,
         1,
         500,
         10,
         {5002},
         {5001},
         {"Gave it back", "At my level", "Into the wall", "Chased"}},
    };
    for (const Case& c : cases) {
        RoundTripTrade t = esTrip(c.entry, c.intent, c.direction);
        t.mfe = c.mfe;
        t.netPnl = c.net;
        EXPECT_EQ(computeMechanicalTags(t, c.walls, c.levels, 0.25), c.tags) << c.label;
    }
}

TEST(MechanicalTags, DecimalTicksAreCountedAsTicks) {
    // Ticks of a cent or a twentieth of a pip: a distance of exactly N ticks is N ticks, on
    // either side of each threshold, whatever binary makes of the prices.
    struct Case {
        const char* label;
        const char* symbol;
        double tick, multiplier, entry, intent, mfe;
        QList<double> walls, levels;
        QStringList tags;
    };
    const QStringList none;
    const Case cases[] = {
        {"CL level three cents away", "CL", 0.01, 1000, 70.00, 0, 0, {}, {70.03}, {"At my level"}},
        {"CL level four cents away", "CL", 0.01, 1000, 70.00, 0, 0, {}, {70.04}, none},
        {"CL wall six cents ahead", "CL", 0.01, 1000, 81.45, 0, 0, {81.51}, {}, {"Into the wall"}},
        {"CL chased exactly four cents is not chasing", "CL", 0.01, 1000, 70.04, 70.00, 0, {}, {}, none},
        {"CL chased five cents", "CL", 0.01, 1000, 70.05, 70.00, 0, {}, {}, {"Chased"}},
        {"6E level three ticks away", "6E", 0.00005, 125000, 1.085, 0, 0, {}, {1.08515}, {"At my level"}},
        {"6E eight ticks of excursion given back", "6E", 0.00005, 125000, 1.085, 0, 50, {}, {}, {"Gave it back"}},
        {"shares three cents from the level", "AAPL", 0.01, 1, 187.50, 0, 0, {}, {187.53}, {"At my level"}},
        // Crude below zero (CL printed -37.63) is tagged as anywhere else.
        {"CL below zero three cents from the level", "CL", 0.01, 1000, -37.60, 0, 0, {}, {-37.63}, {"At my level"}},
        {"CL below zero wall six cents ahead", "CLM6", 0.01, 1000, -37.60, 0, 0, {-37.54}, {}, {"Into the wall"}},
        {"CL below zero wall behind", "CLM6", 0.01, 1000, -37.60, 0, 0, {-37.66}, {}, none},
        {"CL below zero chased five cents", "CL", 0.01, 1000, -37.58, -37.63, 0, {}, {}, {"Chased"}},
        {"CL below zero given back", "CL", 0.01, 1000, -37.60, 0, 80, {}, {}, {"Gave it back"}},
        {"a share's entry below zero is no trade", "AAPL", 0.01, 1, -5.00, -5.10, 0, {-4.98}, {-5.01}, none},
    };
    for (const Case& c : cases) {
        RoundTripTrade t = esTrip(c.entry, c.intent);
        t.symbol = QString::fromLatin1(c.symbol);
        t.multiplier = c.multiplier;
        t.mfe = c.mfe;
        t.netPnl = 0;
        EXPECT_EQ(computeMechanicalTags(t, c.walls, c.levels, c.tick).join(QLatin1Char(',')).toStdString(),
                  c.tags.join(QLatin1Char(',')).toStdString())
            << c.label;
    }
}

TEST(MechanicalTags, NothingWithoutATickACloseOrAnEntry) {
    RoundTripTrade t = esTrip(5001.25, 5000);
    t.mfe = 250;
    t.netPnl = 50;
    ASSERT_FALSE(computeMechanicalTags(t, {5002}, {5001}, 0.25).isEmpty());
    EXPECT_TRUE(computeMechanicalTags(t, {5002}, {5001}, 0).isEmpty()) << "tick 0";
    RoundTripTrade open = t;
    open.closeMs = 0;
    EXPECT_TRUE(computeMechanicalTags(open, {5002}, {5001}, 0.25).isEmpty()) << "not closed";
    RoundTripTrade noFills = t;
    noFills.entryFills.clear();
    EXPECT_TRUE(computeMechanicalTags(noFills, {5002}, {5001}, 0.25).isEmpty()) << "no entry price";
    // The averages weigh fills by size: 1 @ 5000 and 3 @ 5002 average 5001.50 against an intent of 5000.
    RoundTripTrade scaled = esTrip(5000, 5000);
    scaled.entryFills.append(TradeFill{2, 5002, 3, 0, QString(), 5000});
    EXPECT_EQ(computeMechanicalTags(scaled, {}, {}, 0.25), QStringList{QStringLiteral("Chased")});
}

TEST(MechanicalTags, StoredTradesOfRealAccountsAreTaggedOnceWithOneContextTagPerName) {
    StoreWorld w;
    struct Trip {
        const char* account;
        bool tagged;
    };
    const Trip trips[] = {{"LIVE", true}, {"SIM", false}, {" sim ", false}, {"replay-7", false}, {"", false}};
    qint64 ms = 1'700'000'000'000;
    for (const Trip& trip : trips) {
        ms += 60000;
        ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, ms, trip.account));
        ASSERT_TRUE(w.fill("ES", "SELL", 1, 5001, ms + 1000, trip.account));
    }
    const QList<RoundTripTrade> closed = w.closed();
    ASSERT_EQ(closed.size(), 5);
    for (const RoundTripTrade& t : closed) {
        const bool real = t.account == QLatin1String("LIVE");
        const QStringList added = applyMechanicalTags(*w.store, t.id, {5000.5}, {}, 0.25);
        EXPECT_EQ(added, real ? QStringList{QStringLiteral("Into the wall")} : QStringList())
            << t.account.toStdString();
    }
    // A second pass adds nothing and makes no second tag; the tag is a context tag in colour 7.
    const qint64 live = closed.first().account == QLatin1String("LIVE") ? closed.first().id : 0;
    ASSERT_GT(live, 0);
    EXPECT_TRUE(applyMechanicalTags(*w.store, live, {5000.5}, {}, 0.25).isEmpty());
    int walls = 0;
    for (const JournalTag& tag : w.store->tags())
        if (tag.name == QLatin1String("Into the wall")) {
            ++walls;
            EXPECT_EQ(tag.kind, JournalTag::Context);
            EXPECT_EQ(tag.colorIndex, 7);
        }
    EXPECT_EQ(walls, 1);
    // The seeded "Chased" is a mistake tag: the mechanical one is its own context tag, and stays
    // after a restart on the same file.
    w.reopen();
    RoundTripTrade back;
    ASSERT_TRUE(w.store->trade(live, &back));
    ASSERT_EQ(back.tagIds.size(), 1);
    EXPECT_EQ(w.store->tagById(back.tagIds.first())->name, QStringLiteral("Into the wall"));
    // An open trip and an unknown id are left alone.
    ASSERT_TRUE(w.fill("NQ", "BUY", 1, 20000, ms + 500000));
    EXPECT_TRUE(applyMechanicalTags(*w.store, -1, {20001}, {}, 0.25).isEmpty());
    EXPECT_TRUE(applyMechanicalTags(*w.store, 987654, {20001}, {}, 0.25).isEmpty());
}

// Crude's round trip below zero in the journal file is tagged as any other.
TEST(MechanicalTags, AStoredCrudeTradeBelowZeroIsTagged) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("CLM6", "BUY", 1, -37.60, 1'700'000'060'000, "LIVE"));
    ASSERT_TRUE(w.fill("CLM6", "SELL", 1, -37.50, 1'700'000'061'000, "LIVE"));
    const QList<RoundTripTrade> closed = w.closed();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(applyMechanicalTags(*w.store, closed.first().id, {-37.55}, {}, 0.01),
              QStringList{QStringLiteral("Into the wall")});
}
