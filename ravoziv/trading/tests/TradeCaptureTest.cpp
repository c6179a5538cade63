// The entry snapshot, the black box and the market context as tables over fixed inputs.
#include "trading/capture/TradeCapture.h"
#include "journal/TradeStore.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Every age in these tests is an offset from this fixed instant, so limits can be checked to the
// millisecond without reading the machine's clock.
constexpr qint64 kNow = 1785000000000;

// Two entry fills of unequal size make the average entry a weighted one: (1 x 5000 + 2 x 5003) / 3
// = 5002. The wall distances expected further down are measured from that 5002, so changing a
// price or a quantity here shifts them too.
RoundTripTrade longTrip() {
    RoundTripTrade t;
    t.id = 7;
    t.account = QStringLiteral("LIVE");
    t.symbol = QStringLiteral("ESZ6");
    t.direction = 1;
    t.qtyMax = 3;
    t.openMs = kNow - 60000;
    TradeFill a;
    a.price = 5000;
    a.qty = 1;
    TradeFill b;
    b.price = 5003;
    b.qty = 2;
    t.entryFills = {a, b};
    return t;
}

} // namespace

TEST(TradeCapture, BookSnapshotQualifiesUpTo30Seconds) {
    // The age limit is inclusive: 30000 ms still qualifies and one millisecond more does not. The
    // last case is fresh but has no levels, so it is refused for its emptiness and not its age.
    struct Case {
        qint64 ageMs;
        int levels;
        bool want;
    } cases[] = {{30000, 5, true}, {30001, 5, false}, {31000, 5, false}, {100, 0, false}};
    for (const Case& c : cases) {
        CaptureInputs in;
        in.nowMs = kNow;
        // The sizes 30 and 10 give the imbalance expected below: (30 - 10) / (30 + 10) = 0.5.
        in.books.insert(QStringLiteral("ESZ6"), BookImbalanceSnap{kNow - c.ageMs, 30, 10, 5000, 5000.25, c.levels});
        const QJsonObject snap = buildEntrySnapshot(longTrip(), in);
        EXPECT_EQ(snap.contains(QStringLiteral("book")), c.want) << c.ageMs;
        if (c.want) {
            EXPECT_DOUBLE_EQ(snap["book"]["imbalance"].toDouble(), 0.5);
            EXPECT_EQ(snap["book"]["ageMs"].toInteger(), c.ageMs);
        }
        // Checked for every case, because the entry price and direction must be written even when
        // the book is left out.
        EXPECT_DOUBLE_EQ(snap["entryPx"].toDouble(), (5000 + 2 * 5003) / 3.0);
        EXPECT_EQ(snap["direction"].toString(), QStringLiteral("long"));
    }
}

TEST(TradeCapture, GammaNeedsAFreshSummary) {
    // Sixteen minutes is too old and five is fresh. A summary stamped two minutes ahead of now is
    // refused as well, so a negative age does not pass as a very fresh one.
    struct Case {
        int minutesOld;
        const char* regime;
        bool want;
    } cases[] = {{16, "POSITIVE", false}, {5, "POSITIVE", true}, {5, "sideways", true}, {-2, "negative", false}};
    for (const Case& c : cases) {
        CaptureInputs in;
        in.nowMs = kNow;
        in.gexSymbol = QStringLiteral("SPX");
        // The last field tells the kinds apart. From the entry at 5002 the call wall is 8 points
        // away, the put wall 22 and the flip 0, so counting the flip would turn the expected 8
        // into 0.
        in.gexLevels = {RavozivGexLevel{5010, QStringLiteral("Call wall"), 0},
                        RavozivGexLevel{4980, QStringLiteral("Put wall"), 1},
                        RavozivGexLevel{5002, QStringLiteral("Flip"), 2}};
        in.gexSummary.regime = QString::fromLatin1(c.regime);
        in.gexSummary.updatedAt =
            QDateTime::fromMSecsSinceEpoch(kNow - c.minutesOld * 60000LL, Qt::UTC).toString(Qt::ISODateWithMs);
        const QJsonObject snap = buildEntrySnapshot(longTrip(), in);
        EXPECT_EQ(snap.contains(QStringLiteral("gamma")), c.want) << c.minutesOld;
        // The walls are listed whether or not the summary is fresh, and the flip is among them
        // although it takes no part in the distance.
        EXPECT_EQ(snap["gexWalls"].toArray().size(), 3);
        if (c.want) {
            EXPECT_DOUBLE_EQ(snap["gamma"]["ageMin"].toDouble(), c.minutesOld);
            EXPECT_DOUBLE_EQ(snap["gamma"]["wallDistPts"].toDouble(), 8.0)
                << "entry 5002: the nearest call or put wall; the flip is not a wall";
            // A known regime is written in lower case whatever its case on input. An unknown word
            // such as "sideways" loses only the regime key; the age and the wall distance stay.
            if (QString::fromLatin1(c.regime).compare("positive", Qt::CaseInsensitive) == 0)
                EXPECT_EQ(snap["gamma"]["regime"].toString(), QStringLiteral("positive"));
            else
                EXPECT_FALSE(snap["gamma"].toObject().contains(QStringLiteral("regime")));
        }
    }
}

TEST(TradeCapture, BasketLeaderAndLaggard) {
    // Legs keep their input order, so index 3 is TSLA, whose 1.7 is cut to 1.0.
    const QJsonObject o = blackBoxBasketJson({{QStringLiteral("AAPL"), 0.5},
                                              {QStringLiteral("MSFT"), 0.5},
                                              {QStringLiteral("NVDA"), -0.2},
                                              {QStringLiteral("TSLA"), 1.7}});
    EXPECT_EQ(o["leader"].toString(), QStringLiteral("TSLA"));
    EXPECT_EQ(o["laggard"].toString(), QStringLiteral("NVDA"));
    EXPECT_DOUBLE_EQ(o["legs"][3]["d"].toDouble(), 1.0) << "clamped";
    const QJsonObject tie = blackBoxBasketJson(
        {{QStringLiteral("AAPL"), 0.5}, {QStringLiteral("MSFT"), 0.5}, {QStringLiteral("NVDA"), -0.2}});
    EXPECT_EQ(tie["leader"].toString(), QStringLiteral("AAPL")) << "the first leg at the extreme wins";
    EXPECT_FALSE(blackBoxBasketJson({}).contains(QStringLiteral("leader")));
    // A single leg is both leader and laggard, and its change is rounded to three decimals:
    // -0.1234 becomes -0.123.
    const QJsonObject one = blackBoxBasketJson({{QStringLiteral("AAPL"), -0.1234}});
    EXPECT_EQ(one["leader"].toString(), one["laggard"].toString());
    EXPECT_DOUBLE_EQ(one["legs"][0]["d"].toDouble(), -0.123);
}

TEST(TradeCapture, BlackBoxLevelsAndAccounts) {
    CaptureInputs in;
    in.nowMs = kNow;
    in.hasChart = true;
    in.chartSymbol = QStringLiteral("NQZ6");
    in.chartTimeframe = QStringLiteral("5m");
    // The trip's levels go in before the chart's, so for id 1 the trip's copy with its note stays
    // and the chart's is dropped. Both levels with id 0 are kept, which makes three. A second
    // price of 0 leaves out the price2 key.
    in.tripLevels = {CaptureLevel{1, 0, 5000, 0, QStringLiteral("pivot")}, CaptureLevel{0, 1, 4990, 4995, {}}};
    in.chartLevels = {CaptureLevel{1, 0, 5000, 0, {}}, CaptureLevel{0, 0, 18000, 0, {}}};
    RoundTripTrade t = longTrip();
    t.direction = -1;
    t.netPnl = -42.5;
    const QJsonObject box = buildBlackBoxContext(t, in);
    EXPECT_EQ(box["v"].toInt(), 2);
    EXPECT_EQ(box["direction"].toString(), QStringLiteral("short"));
    EXPECT_EQ(box["chart"]["timeframe"].toString(), QStringLiteral("5m"));
    const QJsonArray levels = box["levels"].toArray();
    ASSERT_EQ(levels.size(), 3) << "a level id seen before is skipped, id 0 never";
    EXPECT_EQ(levels[0]["note"].toString(), QStringLiteral("pivot"));
    EXPECT_FALSE(levels[0].toObject().contains(QStringLiteral("price2")));
    EXPECT_DOUBLE_EQ(levels[1]["price2"].toDouble(), 4995);
    EXPECT_FALSE(box.contains(QStringLiteral("gex")));

    // The account name is matched without regard to case, and a blank one gets no capture either.
    for (const char* account : {"SIM", "sim", "PAPER-REPLAY", "  "})
        EXPECT_FALSE(tripGetsCapture(QString::fromLatin1(account))) << account;
    EXPECT_TRUE(tripGetsCapture(QStringLiteral("LIVE")));
}

TEST(TradeCapture, MarketContextDropsAStaleBook) {
    // The book is exactly 5000 ms old at kNow, the last age accepted here; the call with kNow + 1
    // makes it 5001 ms and its bid becomes unknown.
    const BookImbalanceSnap book{kNow - 5000, 1, 1, 5000, 0, 1};
    FilmContext c = filmContextFor(QStringLiteral("ES"), true, 5000.25, true, book, kNow);
    EXPECT_DOUBLE_EQ(c.last, 5000.25);
    EXPECT_DOUBLE_EQ(c.bid, 5000);
    EXPECT_TRUE(std::isnan(c.ask)) << "an ask not above 0 is unknown";
    c = filmContextFor(QStringLiteral("ES"), true, 5000.25, true, book, kNow + 1);
    EXPECT_TRUE(std::isnan(c.bid));
    // Without a symbol even the last price that was passed in is unknown.
    EXPECT_TRUE(std::isnan(filmContextFor(QString(), true, 1, false, book, kNow).last));
}

// Crude entered below zero (CL at -12.50) keeps its market context: the book's bid and ask there
// and the distance to the nearest wall. A share's figures below zero stay unknown.
TEST(TradeCapture, ACrudeEntryBelowZeroKeepsItsBookAndWallDistance) {
    const BookImbalanceSnap book{kNow - 1000, 4, 6, -12.51, -12.49, 5};
    const FilmContext crude = filmContextFor(QStringLiteral("CLM6"), true, -12.50, true, book, kNow);
    EXPECT_DOUBLE_EQ(crude.bid, -12.51);
    EXPECT_DOUBLE_EQ(crude.ask, -12.49);
    // The book and the time are the same as for crude, so the symbol alone decides whether prices
    // below zero are accepted.
    const FilmContext share = filmContextFor(QStringLiteral("AAPL"), true, 150, true, book, kNow);
    EXPECT_TRUE(std::isnan(share.bid));
    EXPECT_TRUE(std::isnan(share.ask));

    CaptureInputs in;
    in.nowMs = kNow;
    in.gexSymbol = QStringLiteral("CL");
    in.gexLevels = {RavozivGexLevel{10, QStringLiteral("Call wall"), 0}, RavozivGexLevel{2, QStringLiteral("Put wall"), 1}};
    in.gexSummary.regime = QStringLiteral("negative");
    in.gexSummary.updatedAt = QDateTime::fromMSecsSinceEpoch(kNow - 60000, Qt::UTC).toString(Qt::ISODateWithMs);
    RoundTripTrade trip = longTrip();
    trip.symbol = QStringLiteral("CLM6");
    // With both fills at one price the weighted average is -12.50 whatever their quantities. The
    // call wall at 10 is then 22.50 away, so the put wall at 2 is the nearer.
    for (TradeFill& f : trip.entryFills)
        f.price = -12.50;
    const QJsonObject snap = buildEntrySnapshot(trip, in);
    EXPECT_DOUBLE_EQ(snap["entryPx"].toDouble(), -12.50);
    EXPECT_DOUBLE_EQ(snap["gamma"]["wallDistPts"].toDouble(), 14.50) << "from -12.50 to the put wall at 2";
    trip.symbol = QStringLiteral("AAPL");
    EXPECT_FALSE(buildEntrySnapshot(trip, in)["gamma"].toObject().contains(QStringLiteral("wallDistPts")));
}
