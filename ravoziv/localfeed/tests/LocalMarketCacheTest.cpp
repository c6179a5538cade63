// The local market cache: the collection gate from both switches, one entry per symbol in any
// letter case, eviction of the least recently noted of 129 symbols, the best 40 levels of a
// book in best-first order whatever order the wire sent, zero-size tops, crossed books,
// top-of-book sums, the five refusals of a ladder read and its tolerance, and levels that are
// not numbers.
#include "Sandbox.h"
#include "localfeed/AlertWebhook.h"
#include "localfeed/CollectionGate.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalFeedRails.h"
#include "localfeed/LocalMarketCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane;

namespace {

// The process-wide cache, opened empty for one test and closed again after it.
class LocalMarketCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The closing call is the one that empties the cache, so it has to come first. Opening
        // alone would leave the entries of an earlier test in this shared instance if that test
        // had left it open.
        cache.setEnabled(false);
        cache.setEnabled(true);
    }
    void TearDown() override { cache.setEnabled(false); }
    LocalMarketCache& cache = LocalMarketCache::instance();
    const QString es = QStringLiteral("ES");
};

// Each level is a price and a size, kept in the order given, so a test can hand over an unsorted
// book. A tick of 0 stands for a book that came without one.
DepthBook bookOf(QVector<DepthBook::Level> bids, QVector<DepthBook::Level> asks, double tick = 0.25) {
    DepthBook b;
    b.tick = tick;
    b.bids = std::move(bids);
    b.asks = std::move(asks);
    return b;
}

} // namespace

TEST_F(LocalMarketCacheTest, TheGateFollowsBothSwitchesAndClosingEmptiesIt) {
    testkit::Sandbox box;
    struct Case {
        bool feed;
        bool webhook;
        bool open;
    };
    // The gate is open when at least one switch is on, so only the first row expects it closed.
    // That row runs first, while the cache is still empty from SetUp.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        LocalDataServer::setPrefEnabled(c.feed);
        AlertWebhook::setPrefEnabled(c.webhook);
        refreshCollectionGate();
        // The print is the probe: it leaves an entry only if the gate let it in, so the checks
        // below test the real effect as well as the flag.
        cache.noteTrade(es, 5000, 1, true, 10);
        EXPECT_EQ(cache.enabled(), c.open) << c.feed << c.webhook;
        EXPECT_EQ(!cache.symbols().isEmpty(), c.open) << c.feed << c.webhook;
        LocalQuote q;
        // A print alone is enough for a quote, with no book noted yet, and the lower-case name
        // must find the entry noted as ES.
        EXPECT_EQ(cache.quote(QStringLiteral("es"), &q), c.open);
    }
    // Both off: everything goes and the count starts again.
    LocalDataServer::setPrefEnabled(false);
    AlertWebhook::setPrefEnabled(false);
    refreshCollectionGate();
    EXPECT_TRUE(cache.symbols().isEmpty());
    cache.noteDepth(es, makeTestBook(5000, 0.25, 3), 10);
    EXPECT_TRUE(cache.symbols().isEmpty());
    // Opening again shows that the depth noted while the gate was closed was dropped and not held
    // back for later. The counter reads 0 although the three open rows had each noted a print.
    AlertWebhook::setPrefEnabled(true);
    refreshCollectionGate();
    EXPECT_TRUE(cache.symbols().isEmpty());
    EXPECT_EQ(cache.touchCounter(), 0u);
}

TEST_F(LocalMarketCacheTest, RefusedPrintsAndOneEntryPerSymbolInAnyCase) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Refused {
        const char* symbol;
        double price;
        double size;
    };
    // NaN answers false to every ordering comparison, so a guard written as "price <= 0" would let
    // it through. The two NaN rows hold only if the guard accepts nothing but values proven
    // positive.
    for (const Refused& r : {Refused{"ES", 0, 1}, Refused{"ES", 5000, 0}, Refused{"ES", -1, 1},
                             Refused{"ES", 5000, -2}, Refused{"ES", nan, 1}, Refused{"ES", 5000, nan},
                             Refused{"", 5000, 1}})
        cache.noteTrade(QString::fromLatin1(r.symbol), r.price, r.size, true, 5);
    EXPECT_TRUE(cache.symbols().isEmpty());

    // The lower-case name comes first, so the entry's symbol is shown to be stored in upper case
    // and not as first received.
    cache.noteTrade(QStringLiteral("es"), 5000, 4, true, 100);
    cache.noteTrade(QStringLiteral("ES"), 5000.25, 1, false, 200);
    ASSERT_EQ(cache.symbols(), QStringList{es});
    const LocalMarketCache::Entry* e = cache.entry(QStringLiteral("eS"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->symbol, es);
    EXPECT_EQ(e->prints, 2);
    // Volume is split by the side flag: the 4 was a buy and the 1 a sell. The tape's start stays
    // at the first print's 100 while its end moves on to 200.
    EXPECT_EQ(e->buyVolume, 4);
    EXPECT_EQ(e->sellVolume, 1);
    EXPECT_EQ(e->tapeSinceMs, 100);
    EXPECT_EQ(e->tapeLastMs, 200);
    EXPECT_EQ(e->lastPrice, 5000.25);
    EXPECT_FALSE(e->lastBuy);
    // A time below 1 is the wall clock's.
    cache.noteTrade(es, 5000, 1, true, 0);
    // This holds only on a machine whose clock reads later than the bound. A stored 0 would fail
    // it.
    EXPECT_GT(cache.entry(es)->lastTradeMs, 1700000000000);
}

// After a reconnect the stream sends again the prints it had sent: the tape tally that the
// webhook reports as the terminal's delta and the last print the quotes feed shows count each
// print once; a print without a time of its own is noted as ever.
TEST_F(LocalMarketCacheTest, PrintsSentAgainAfterAReconnectAreNotCountedTwice) {
    // The last argument is the print's own time in the stream, and the one before it is the time
    // it is noted at. A replay carries an old stream time with a new noting time, so only the
    // stream time can give it away.
    const int64_t t0 = 1765900800000000;
    cache.noteTrade(es, 5000.00, 4, true, 100, t0);
    cache.noteTrade(es, 5000.25, 1, false, 200, t0 + 1000);
    cache.noteTrade(es, 5000.50, 2, true, 300, t0 + 2000);
    // The replay of the first two.
    cache.noteTrade(es, 5000.00, 4, true, 400, t0);
    // Both replays are older than the newest stream time held, t0 + 2000, so they must change
    // nothing.
    cache.noteTrade(es, 5000.25, 1, false, 500, t0 + 1000);
    const LocalMarketCache::Entry* e = cache.entry(es);
    ASSERT_NE(e, nullptr);
    // Counted twice, the replays would give 5 prints, 10 bought and 2 sold. The last price and its
    // time must also stay with the third print, not go back to 5000.25 at 500.
    EXPECT_EQ(e->prints, 3);
    EXPECT_EQ(e->buyVolume, 6);
    EXPECT_EQ(e->sellVolume, 1);
    EXPECT_EQ(e->lastPrice, 5000.50);
    EXPECT_EQ(e->lastTradeMs, 300);
    // A print at the newest time already noted (two prints of one instant) counts.
    cache.noteTrade(es, 5000.75, 1, true, 600, t0 + 2000);
    // A stream time of 0 means the print has none, so it skips the replay check and counts. With
    // the print of equal time before it, the tally goes from 3 to 5.
    cache.noteTrade(es, 5001.00, 1, true, 700, 0);
    EXPECT_EQ(cache.entry(es)->prints, 5);
    EXPECT_EQ(cache.entry(es)->lastPrice, 5001.00);
}

TEST_F(LocalMarketCacheTest, The129thSymbolEvictsTheLeastRecentlyNotedAndARenoteProtects) {
    // This fills the cache exactly, from S0 to S127, with S0 the least recently noted.
    for (int i = 0; i < LocalMarketCache::kMaxEntries; ++i)
        cache.noteTrade(QStringLiteral("S%1").arg(i), 100, 1, true, 10 + i);
    ASSERT_EQ(cache.symbols().size(), 128);
    // A book counts as a note just as a print does. S0 moves to the front, which leaves S1 as the
    // entry to go when NEW arrives.
    cache.noteDepth(QStringLiteral("S0"), makeTestBook(100, 0.25, 2), 500); // S0 noted again
    cache.noteTrade(QStringLiteral("NEW"), 100, 1, true, 600);
    const QStringList held = cache.symbols();
    EXPECT_EQ(held.size(), 128);
    // The list runs from the most recently noted back, so NEW comes first and the renoted S0
    // second.
    EXPECT_EQ(held.first(), QStringLiteral("NEW"));
    EXPECT_TRUE(held.contains(QStringLiteral("S0")));
    EXPECT_FALSE(held.contains(QStringLiteral("S1"))) << "the least recently noted goes";
    EXPECT_TRUE(held.contains(QStringLiteral("S2")));
    EXPECT_EQ(held.at(1), QStringLiteral("S0"));
}

TEST_F(LocalMarketCacheTest, BooksAreStoredBestFirstCutTo40AndReadForTheirBest) {
    struct Case {
        const char* name;
        DepthBook book;
        double bid, bidSize, ask, askSize;
        bool crossed;
        bool hasBook;
    };
    DepthBook deep;
    deep.tick = 0.25;
    // The bids run from 4986.25 up to 4999.75, and each size equals its distance from 5000 in
    // ticks, so the best bid is the one of size 1. Cutting to 40 before sorting would keep only
    // 4986.25 to 4996.00 and lose the best.
    for (int k = 55; k >= 1; --k) // lowest first on the wire
        deep.bids.append({5000 - 0.25 * k, uint32_t(k)});
    deep.asks.append({5000.25, 9});
    // The prices of this book are in order, so the crossed result can come only from the flag.
    DepthBook flagged = makeTestBook(5000, 0.25, 2);
    flagged.crossed = true;
    // Zero-size levels are passed over when the best is read, and a side with none left reads 0
    // for price and size. That 0 must not count as a crossing, and the book still counts as held
    // because the other side has size.
    const Case cases[] = {
        {"a 55-level book lowest first", deep, 4999.75, 1, 5000.25, 9, false, true},
        {"an unsorted wire book", bookOf({{4999.25, 30}, {4999.75, 10}, {4999.5, 20}},
                                         {{5000.75, 60}, {5000.25, 40}, {5000.5, 50}}),
         4999.75, 10, 5000.25, 40, false, true},
        {"a zero-size top", bookOf({{4999.75, 0}, {4999.5, 7}}, {{5000.25, 3}}), 4999.5, 7, 5000.25, 3, false, true},
        {"no resting size on a side", bookOf({{4999.75, 0}, {4999.5, 0}}, {{5000.25, 3}}), 0, 0, 5000.25, 3, false,
         true},
        {"crossed by its prices", bookOf({{100.5, 1}}, {{100.25, 1}}), 100.5, 1, 100.25, 1, true, true},
        {"crossed by its own flag", flagged, 4999.75, 100, 5000.25, 120, true, true},
        {"empty", bookOf({}, {}), 0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        // Each row starts from nothing, so a best price or crossed mark from the row before can't
        // stand in for one that was not written.
        cache.clear();
        cache.noteDepth(es, c.book, 900);
        const LocalMarketCache::Entry* e = cache.entry(es);
        // Even the empty book must leave an entry; only its hasBook is false.
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->bid, c.bid) << c.name;
        EXPECT_EQ(e->bidSize, c.bidSize) << c.name;
        EXPECT_EQ(e->ask, c.ask) << c.name;
        EXPECT_EQ(e->askSize, c.askSize) << c.name;
        EXPECT_EQ(e->crossed, c.crossed) << c.name;
        EXPECT_EQ(e->hasBook, c.hasBook) << c.name;
        EXPECT_LE(e->bids.size(), 40) << c.name;
        // The index is signed and starts at 1, so a side with no levels or one is passed without a
        // comparison.
        for (qsizetype i = 1; i < e->bids.size(); ++i)
            EXPECT_GE(e->bids[i - 1].price, e->bids[i].price) << c.name;
        for (qsizetype i = 1; i < e->asks.size(); ++i)
            EXPECT_LE(e->asks[i - 1].price, e->asks[i].price) << c.name;
    }
    // The last row left an empty book under ES, so the deep one is noted again to look at where
    // the cut falls.
    cache.clear();
    cache.noteDepth(es, deep, 900);
    const LocalMarketCache::Entry* e = cache.entry(es);
    ASSERT_EQ(e->bids.size(), 40);
    EXPECT_EQ(e->bids.first().price, 4999.75);
    // Levels 1 to 40 below 5000 remain, so the last one kept is 4990.00.
    EXPECT_EQ(e->bids.last().price, 5000 - 0.25 * 40) << "the 40 highest bids are kept";
}

TEST_F(LocalMarketCacheTest, LevelsThatAreNotNumbersAreLeftOutBeforeTheSort) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity does sort, unlike NaN, but left in it would stand as the best bid above every ask
    // and make the book read as crossed.
    const double inf = std::numeric_limits<double>::infinity();
    // Without the filter a NaN among the bids breaks the sort's order and the best read.
    cache.noteDepth(es, bookOf({{4999.25, 30}, {nan, 50}, {4999.75, 10}, {inf, 5}, {4999.5, 20}},
                               {{5000.5, 50}, {nan, 1}, {5000.25, 40}}),
                    900);
    const LocalMarketCache::Entry* e = cache.entry(es);
    ASSERT_NE(e, nullptr);
    // Two of the five bids and one of the three asks are dropped, and the rest keep their places
    // by price.
    ASSERT_EQ(e->bids.size(), 3);
    ASSERT_EQ(e->asks.size(), 2);
    EXPECT_EQ(e->bid, 4999.75);
    EXPECT_EQ(e->ask, 5000.25);
    EXPECT_FALSE(e->crossed);
    for (const auto& side : {e->bids, e->asks})
        for (const LocalMarketCache::Level& l : side)
            EXPECT_TRUE(std::isfinite(l.price));
}

TEST_F(LocalMarketCacheTest, TopOfBookSumsTheLevelsBothSidesHave) {
    // The sides are uneven, three bids against ten asks, so the depth used is the smallest of the
    // levels asked for, the bids and the asks. Asking for 5 uses 3: the bids give 1 + 2 + 3 = 6
    // and the asks 3.
    cache.noteDepth(es, bookOf({{10, 1}, {9, 2}, {8, 3}}, {{11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1},
                                                           {17, 1}, {18, 1}, {19, 1}, {20, 1}}),
                    900);
    struct Case {
        int levels;
        bool ok;
        double bid, ask;
        int used;
    };
    for (const Case& c : {Case{5, true, 6, 3, 3}, Case{10, true, 6, 3, 3}, Case{2, true, 3, 2, 2},
                          Case{0, false, 0, 0, 0}, Case{-1, false, 0, 0, 0}}) {
        double b = -1, a = -1;
        int used = -1;
        int64_t ms = 0;
        EXPECT_EQ(cache.topOfBook(es, c.levels, &b, &a, &used, &ms), c.ok) << c.levels;
        if (c.ok) {
            EXPECT_EQ(b, c.bid) << c.levels;
            EXPECT_EQ(a, c.ask) << c.levels;
            EXPECT_EQ(used, c.used) << c.levels;
            EXPECT_EQ(ms, 900);
        }
    }
    // A symbol with no entry is refused, and null outputs are accepted here.
    EXPECT_FALSE(cache.topOfBook(QStringLiteral("NQ"), 5, nullptr, nullptr, nullptr, nullptr));
    cache.noteDepth(QStringLiteral("CL"), bookOf({{10, 1}}, {}), 900);
    EXPECT_FALSE(cache.topOfBook(QStringLiteral("CL"), 5, nullptr, nullptr, nullptr, nullptr)) << "one side only";
}

TEST_F(LocalMarketCacheTest, ALadderReadRefusesWithItsSentenceOrReadsWithinHalfATick) {
    cache.noteTrade(QStringLiteral("NQ"), 100, 1, true, 5); // a tape but no book
    // 70 is a price this book does hold, yet the read is refused because the asks are missing.
    cache.noteDepth(QStringLiteral("CL"), bookOf({{70, 3}}, {}), 900);
    cache.noteDepth(es, makeTestBook(5000, 0.25, 10), 900);
    struct Case {
        const char* symbol;
        double price;
        bool ok;
        const char* why; // the refusal sentence
        double bid, ask;
    };
    // The ES window is ten ticks of 0.25 each side of 5000. Its edges have no tolerance: 4997.4 is
    // only 0.1 below the lowest bid, less than half a tick, and is still refused as outside. 5000
    // lies inside but is 0.25 from both neighbours, more than the 0.125 allowed. At a level of one
    // side the other side's size reads 0.
    const Case cases[] = {
        {"NQ", 100, false, "No depth book for NQ has reached the terminal this session.", 0, 0},
        {"ZZ", 100, false, "No depth book for ZZ has reached the terminal this session.", 0, 0},
        {"ES", 0, false, "There is no price level to read the ladder at.", 0, 0},
        {"CL", 70, false, "I only hold one side of the book for CL right now.", 0, 0},
        {"ES", 5010, false, "5010.0000 is outside the depth window I hold for ES (4997.5000 to 5002.5000).", 0, 0},
        {"ES", 4997.4, false, "4997.4000 is outside the depth window I hold for ES (4997.5000 to 5002.5000).", 0, 0},
        {"ES", 5000, false,
         "5000.0000 isn't a level on ES's book — the nearest ones are more than half a tick away.", 0, 0},
        {"ES", 4999.75, true, "", 100, 0},
        {"ES", 4999.80, true, "", 100, 0}, // within half a tick
        {"ES", 5000.25, true, "", 0, 120},
        {"ES", 5002.5, true, "", 0, 129},
    };
    for (const Case& c : cases) {
        // The starting values of -1 and "untouched" can't come from a read, so they show which
        // outputs were written: a success leaves the sentence alone and a refusal leaves the sizes
        // alone.
        double bid = -1, ask = -1;
        int64_t ms = 0;
        QString why = QStringLiteral("untouched");
        const bool ok = cache.sizesAtLevel(QString::fromLatin1(c.symbol), c.price, &bid, &ask, &ms, &why);
        EXPECT_EQ(ok, c.ok) << c.symbol << " " << c.price;
        if (c.ok) {
            EXPECT_EQ(bid, c.bid) << c.price;
            EXPECT_EQ(ask, c.ask) << c.price;
            EXPECT_EQ(ms, 900);
            EXPECT_EQ(why, QStringLiteral("untouched"));
        } else {
            // One of the sentences holds a dash outside Latin-1, so the expected text has to be
            // decoded as UTF-8.
            EXPECT_EQ(why, QString::fromUtf8(c.why));
            EXPECT_EQ(bid, -1) << "a refusal leaves the sizes untouched";
        }
    }
    // Without a tick the tolerance is half the smallest gap between neighbours of one side.
    cache.noteDepth(QStringLiteral("NT"), bookOf({{10, 1}, {9, 2}}, {{11, 5}, {11.5, 6}}, 0), 900);
    double bid = -1, ask = -1;
    EXPECT_TRUE(cache.sizesAtLevel(QStringLiteral("NT"), 11.2, &bid, &ask, nullptr, nullptr));
    EXPECT_EQ(ask, 5);
    EXPECT_FALSE(cache.sizesAtLevel(QStringLiteral("NT"), 10.5, &bid, &ask, nullptr, nullptr));
}
