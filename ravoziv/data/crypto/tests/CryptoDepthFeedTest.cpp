// Venue frames through the parsers into the books, the emitted JSON book, the level cap, the
// sequence checks and the venue error frames.
#include "data/crypto/CryptoBookParse.h"
#include "data/crypto/CryptoDepthFeed.h"
#include "data/crypto/CryptoInflate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <limits>

using namespace quorvane;
using namespace quorvane::cryptodepth;
using V = CryptoDepthVenues;

namespace {

// Feeds literal venue frames to CryptoDepthFeed and to the parsing, book and inflate code beneath
// it, and compares what comes out. A Recorder hands the feed a sink that stores its callbacks, so
// a test sets the sink first, loads contract sizes where a venue needs them, and then passes
// frames through onText, or onObject for ready JSON. Books are compared through side(), which
// flattens one side of the emitted JSON. Most venue tests run a table of rows with a fresh feed
// and Recorder for each, since books and sequence marks live in the feed.
struct Recorder {
    QList<std::pair<QString, QJsonObject>> books;
    QStringList sent, errors, resyncs;
    int greetings = 0;

    // The lambdas hold `this`, so the Recorder must neither move nor go away while the feed can
    // still receive frames.
    CryptoDepthFeed::Sink sink() {
        CryptoDepthFeed::Sink s;
        s.book = [this](const QString& sym, const QJsonObject& b) { books.append({sym, b}); };
        s.send = [this](const QString& t) { sent.append(t); };
        s.greeting = [this] { ++greetings; };
        s.error = [this](const QString& t) { errors.append(t); };
        s.resync = [this](const QString& t) { resyncs.append(t); };
        return s;
    }
};

QList<std::pair<double, double>> side(const QJsonObject& book, const char* key) {
    QList<std::pair<double, double>> out;
    for (const QJsonValue& v : book.value(QLatin1String(key)).toArray())
        out.append({v.toObject()["price"].toDouble(), v.toObject()["size"].toDouble()});
    return out;
}

} // namespace

TEST(CryptoDepthParse, SelfTestPassesEveryFixture) {
    QString report;
    EXPECT_TRUE(runDepthSelfTest(&report)) << report.toStdString();
    // The count is part of the expected text, so a fixture added to or taken from the self-test
    // has to be counted here too.
    EXPECT_TRUE(report.startsWith(QStringLiteral("CryptoDepthSession depth self-test: 20 passed, 0 failed\n")));
    // The match is case-sensitive, so "0 failed" in the first line does not trip it.
    EXPECT_FALSE(report.contains(QStringLiteral("FAIL")));
}

TEST(CryptoDepthParse, LevelReaders) {
    // Numbers and numeric text are read alike; other text and even a true boolean give 0, not 1.
    EXPECT_EQ(jnum(QJsonValue("12.5")), 12.5);
    EXPECT_EQ(jnum(QJsonValue("abc")), 0.0);
    EXPECT_EQ(jnum(QJsonValue(true)), 0.0);
    EXPECT_EQ(jnum(QJsonValue(3)), 3.0);
    // A third element is ignored, while [3] is too short and "bad" is no array: both are skipped
    // without ending the list, so [4,5] still arrives.
    const QJsonArray mixed = QJsonDocument::fromJson(R"([["1","2","x"],[3],"bad",[4,5]])").array();
    EXPECT_EQ(arrPairs(mixed), (Levels{{1, 2}, {4, 5}}));
    // A missing size becomes 0 and the level is kept, which the book later takes as a removal of
    // price 3.
    const QJsonArray objs = QJsonDocument::fromJson(R"([{"px":"1","sz":"2"},{"px":"3"}])").array();
    EXPECT_EQ(objPairs(objs, QLatin1String("px"), QLatin1String("sz")), (Levels{{1, 2}, {3, 0}}));
    // A "delete" gives size 0 whatever amount it states, here 7. The "change" row has no amount
    // and is left out.
    const QJsonArray der = QJsonDocument::fromJson(R"([["new",100,5],["delete",101,7],["change",102]])").array();
    EXPECT_EQ(deribitPairs(der), (Levels{{100, 5}, {101, 0}}));
    Levels b, a;
    // Rows are price, order count and signed amount. Count 0 with amount -1 is a removal on the
    // ask side, giving {10, 0}. Count 0 with amount 2, an amount of 0 and the row of two elements
    // all yield nothing.
    bitfinexLevels(QJsonDocument::fromJson(R"([[10,0,-1],[11,0,2],[12,1,0],[13,2]])").array(), true, b, a);
    EXPECT_EQ(a, (Levels{{10, 0}}));
    EXPECT_TRUE(b.isEmpty());
}

TEST(CryptoDepthBook, ApplyAndEmitTable) {
    struct Step {
        // One call of apply: with `snapshot` set the levels replace the book, otherwise they
        // change it.
        Levels bids, asks;
        bool snapshot;
    };
    struct Row {
        const char* name;
        QList<Step> steps;
        // Expected in emitted order, best level first on both sides.
        Levels wantBids, wantAsks;
    };
    // NaN fails every ordered comparison, so a removal test written as size <= 0 would keep such a
    // level. In the third row the sizes 0, -1 and NaN each remove their level and only {97, 5} is
    // left.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The book takes levels as they come: sizes for one price are replaced, not added (1 then 4
    // gives 4), and a bid of 105 above an ask of 101 is not uncrossed.
    const QList<Row> rows = {
        {"empty snapshot empties", {{{{100, 1}}, {{101, 1}}, true}, {{}, {}, true}}, {}, {}},
        {"removing an absent price changes nothing", {{{{100, 1}}, {}, true}, {{{99, 0}}, {}, false}}, {{100, 1}}, {}},
        {"zero, negative and NaN sizes remove",
         {{{{100, 1}, {99, 2}, {98, 3}, {97, 4}}, {}, true}, {{{100, 0}, {99, -1}, {98, nan}, {97, 5}}, {}, false}},
         {{97, 5}},
         {}},
        {"a later level for one price wins", {{{{100, 1}, {100, 4}}, {}, false}}, {{100, 4}}, {}},
        {"crossed sides kept as they are", {{{{105, 1}}, {{101, 1}}, true}}, {{105, 1}}, {{101, 1}}},
        {"bids high to low, asks low to high",
         {{{{1, 1}, {3, 1}, {2, 1}}, {{9, 1}, {7, 1}, {8, 1}}, true}},
         {{3, 1}, {2, 1}, {1, 1}},
         {{7, 1}, {8, 1}, {9, 1}}},
    };
    for (const Row& r : rows) {
        CryptoBook book;
        for (const Step& s : r.steps)
            book.apply(s.bids, s.asks, s.snapshot);
        const QJsonObject j = book.toJson();
        // QJsonObject returns its keys sorted, hence asks first. Both keys must be there even when
        // a side is empty.
        EXPECT_EQ(j.keys(), (QStringList{"asks", "bids"})) << r.name;
        EXPECT_EQ(side(j, "bids"), r.wantBids) << r.name;
        EXPECT_EQ(side(j, "asks"), r.wantAsks) << r.name;
    }
}

// The book holds more levels than it emits, so a level below the cut can take a freed place
// without a new frame from the venue.
TEST(CryptoDepthBook, EmitsBestFortyAndTheFortyFirstMovesIn) {
    CryptoBook book;
    Levels bids;
    // Bids at 1000, 999 and so on down to 951; the best forty end at 961.
    for (int i = 0; i < 50; ++i)
        bids.append({1000.0 - i, 1.0});
    book.apply(bids, {}, true);
    auto emitted = side(book.toJson(), "bids");
    ASSERT_EQ(emitted.size(), 40);
    EXPECT_EQ(emitted.first().first, 1000.0);
    EXPECT_EQ(emitted.last().first, 961.0);
    // Size 0 removes the best bid, leaving 999 to 951. The best forty of those end at 960.
    book.apply({{1000.0, 0}}, {}, false);
    emitted = side(book.toJson(), "bids");
    ASSERT_EQ(emitted.size(), 40);
    EXPECT_EQ(emitted.last().first, 960.0);
}

// A venue that never sends a snapshot never clears the book, so the cap has to hold on updates
// alone.
TEST(CryptoDepthBook, UpdateOnlyBooksKeepAThousandLevelsDroppingTheWorst) {
    CryptoBook book;
    Levels bids, asks;
    // Bids run from 10000 down to 8501 and asks from 10001 up to 11500, each list starting at its
    // best price.
    for (int i = 0; i < 1500; ++i) {
        bids.append({10000.0 - i, 1.0});
        asks.append({10001.0 + i, 1.0});
    }
    for (int i = 0; i < 1500; i += 100) // arriving as updates, a hundred at a time
        book.apply(bids.mid(i, 100), asks.mid(i, 100), false);
    // The cap is full after ten batches; the levels of the last five are all worse than those held
    // and must be dropped again.
    ASSERT_EQ(book.bids.size(), CryptoBook::kMaxLevels);
    ASSERT_EQ(book.asks.size(), CryptoBook::kMaxLevels);
    // Both sides are keyed by rising price, so the best bid is the last key and the best ask the
    // first.
    EXPECT_EQ(book.bids.lastKey(), 10000.0);  // best bid kept
    EXPECT_EQ(book.bids.firstKey(), 9001.0);  // the worst 500 dropped
    EXPECT_EQ(book.asks.firstKey(), 10001.0); // best ask kept
    EXPECT_EQ(book.asks.lastKey(), 11000.0);
}

// Each venue has its own frame shape, and all must end in the same kind of book. Several of these
// frames carry no sequence number, and those still have to apply.
TEST(CryptoDepthFeed, VenueFramesReachTheBooks) {
    struct Row {
        int venue;
        QList<QByteArray> frames;
        QString symbol;
        Levels bids, asks;
    };
    // Bybit's delta removes bid 99 by size 0 and adds ask 102. Coinbase's second frame clears bid
    // 100 before either of its events applies, so bid 99 from the update ahead of the snapshot
    // stays. Gemini's "hold" entry belongs to no side and is ignored. dYdX gives levels as objects
    // in the first frame and as pairs in the batch, whose two parts make one book.
    const QList<Row> rows = {
        {V::Binance,
         {R"({"stream":"btcusdt@depth20@100ms","data":{"e":"depthUpdate","s":"BTCUSDT","b":[["100","1"]],"a":[["101","2"]]}})"},
         "BTCUSDT",
         {{100, 1}},
         {{101, 2}}},
        {V::Bybit,
         {R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["100","1"],["99","1"]],"a":[["101","2"]]}})",
          R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["99","0"]],"a":[["102","3"]]}})"},
         "BTCUSDT",
         {{100, 1}},
         {{101, 2}, {102, 3}}},
        {V::Kraken,
         {R"({"channel":"book","type":"snapshot","data":[{"symbol":"BTC/USD","bids":[{"price":100,"qty":1}],"asks":[{"price":101,"qty":2}]}]})"},
         "BTC/USD",
         {{100, 1}},
         {{101, 2}}},
        {V::Hyperliquid,
         {R"({"channel":"l2Book","data":{"coin":"BTC","levels":[[{"px":"100","sz":"1","n":1}],[{"px":"101","sz":"2","n":1}]]}})"},
         "BTC",
         {{100, 1}},
         {{101, 2}}},
        {V::Deribit,
         {R"({"method":"subscription","params":{"data":{"type":"snapshot","instrument_name":"BTC-PERPETUAL","change_id":5,"bids":[["new",100,10],["new",99,5]],"asks":[["new",101,20]]}}})",
          R"({"method":"subscription","params":{"data":{"type":"change","instrument_name":"BTC-PERPETUAL","change_id":6,"prev_change_id":5,"bids":[["delete",99,5]],"asks":[]}}})"},
         "BTC-PERPETUAL",
         {{100, 10}},
         {{101, 20}}},
        {V::Coinbase, // only the second event is a snapshot: the book clears once, both events apply
         {R"({"channel":"l2_data","events":[{"type":"update","product_id":"BTC-USD","updates":[{"side":"bid","price_level":"100","new_quantity":"1"}]}]})",
          R"({"channel":"l2_data","events":[{"type":"update","product_id":"BTC-USD","updates":[{"side":"bid","price_level":"99","new_quantity":"1"}]},{"type":"snapshot","product_id":"BTC-USD","updates":[{"side":"offer","price_level":"101","new_quantity":"2"}]}]})"},
         "BTC-USD",
         {{99, 1}},
         {{101, 2}}},
        {V::Gemini,
         {R"({"type":"l2_updates","symbol":"BTCUSD","changes":[["buy","100","1"],["sell","101","2"],["hold","5","5"]]})"},
         "BTCUSD",
         {{100, 1}},
         {{101, 2}}},
        {V::Dydx,
         {R"({"type":"subscribed","id":"BTC-USD","contents":{"bids":[{"price":"100","size":"1"}],"asks":[]}})",
          R"({"type":"channel_batch_data","id":"BTC-USD","contents":[{"bids":[["99","1"]]},{"asks":[["101","2"]]}]})"},
         "BTC-USD",
         {{100, 1}, {99, 1}},
         {{101, 2}}},
    };
    for (const Row& r : rows) {
        CryptoDepthFeed feed(CryptoDepthVenues::Exchange(r.venue));
        Recorder rec;
        feed.setSink(rec.sink());
        for (const QByteArray& f : r.frames)
            feed.onText(QString::fromUtf8(f));
        // Every frame emits exactly one book. This is an ASSERT because last() below must not be
        // called on an empty list.
        ASSERT_EQ(rec.books.size(), r.frames.size()) << r.venue;
        EXPECT_EQ(rec.books.last().first, r.symbol) << r.venue;
        EXPECT_EQ(side(rec.books.last().second, "bids"), r.bids) << r.venue;
        EXPECT_EQ(side(rec.books.last().second, "asks"), r.asks) << r.venue;
        // An ordinary data frame must not be mistaken for a venue error as well.
        EXPECT_TRUE(rec.errors.isEmpty()) << r.venue;
    }
}

// An OKX frame is about one instrument, named once in "arg", while each element of a Kraken frame
// names its own symbol. That is why one emits per frame and the other per element.
TEST(CryptoDepthFeed, OkxEmitsOncePerFrameAndKrakenOncePerElement) {
    CryptoDepthFeed okx(V::Okx);
    Recorder r1;
    okx.setSink(r1.sink());
    okx.onText(
        R"({"arg":{"channel":"books","instId":"BTC-USDT-SWAP"},"action":"snapshot","data":[{"bids":[["100","1","0","1"]],"asks":[]},{"bids":[["99","1","0","1"]],"asks":[]}]})");
    // Two elements in the frame, but the half-built book after the first is not emitted.
    ASSERT_EQ(r1.books.size(), 1);
    EXPECT_EQ(side(r1.books[0].second, "bids").size(), 1); // each element replaces the book as a snapshot
    CryptoDepthFeed kraken(V::Kraken);
    Recorder r2;
    kraken.setSink(r2.sink());
    kraken.onText(
        R"({"channel":"book","type":"update","data":[{"symbol":"BTC/USD","bids":[{"price":1,"qty":1}],"asks":[]},{"symbol":"ETH/USD","bids":[],"asks":[{"price":2,"qty":1}]}]})");
    // One book for each symbol, in the order of the elements.
    ASSERT_EQ(r2.books.size(), 2);
    EXPECT_EQ(r2.books[1].first, QStringLiteral("ETH/USD"));
}

// Bitfinex data frames carry only a channel number; the symbol comes from the earlier "subscribed"
// event.
TEST(CryptoDepthFeed, BitfinexChannelsHeartbeatsAndUnknownChannels) {
    CryptoDepthFeed feed(V::Bitfinex);
    Recorder rec;
    feed.setSink(rec.sink());
    feed.onText(R"([17082,[[7254.7,3,3.3]]])"); // channel never subscribed
    EXPECT_TRUE(rec.books.isEmpty());
    // Ties 17082 to the symbol under which the books below are emitted.
    feed.onText(R"({"event":"subscribed","channel":"book","chanId":17082,"symbol":"tBTCF0:USTF0","prec":"P0"})");
    // A heartbeat has text where the levels would be, and must not emit the unchanged or empty
    // book.
    feed.onText(R"([17082,"hb"])");
    EXPECT_TRUE(rec.books.isEmpty());
    // The sign of the amount picks the side: 3.3 is a bid at 7254.7, and -2.1 an ask at 7254.5
    // with size 2.1.
    feed.onText(R"([17082,[[7254.7,3,3.3],[7254.5,1,-2.1]]])");
    // A single level rather than a list of them. Count 0 removes it, and the positive amount says
    // from the bids.
    feed.onText(R"([17082,[7254.7,0,1]])");
    ASSERT_EQ(rec.books.size(), 2);
    EXPECT_EQ(rec.books[1].first, QStringLiteral("tBTCF0:USTF0"));
    EXPECT_TRUE(side(rec.books[1].second, "bids").isEmpty());
    EXPECT_EQ(side(rec.books[1].second, "asks"), (QList<std::pair<double, double>>{{7254.5, 2.1}}));
}

// These venues quote sizes in contracts; the book is to hold the converted size. A symbol without
// a usable contract size keeps the number as sent.
TEST(CryptoDepthFeed, ContractSizesConvertContractVenues) {
    struct Row {
        int venue;
        // The body of the venue's contract list, in that venue's own shape.
        QByteArray contracts;
        QByteArray frame;
        double wantSize;
    };
    // Gate, MEXC and KuCoin multiply: 2245 × 0.0001 = 0.2245, 3251 × 0.0001 = 0.3251 and 906 ×
    // 0.001 = 0.906. BitMEX divides: 200 / 1000000 = 0.0002. The third row lists only another
    // symbol and the BitMEX row after it lacks the multiplier, so 2245 and 200 pass through
    // unchanged.
    const QList<Row> rows = {
        {V::Gate,
         R"([{"name":"BTC_USDT","quanto_multiplier":"0.0001"},{"name":"ETH_USDT","quanto_multiplier":"0"},{"name":"X","quanto_multiplier":"abc"}])",
         R"({"channel":"futures.order_book","event":"all","result":{"contract":"BTC_USDT","asks":[{"p":"97.1","s":2245}],"bids":[]}})",
         0.2245},
        {V::Gate, R"([{"name":"BTC_USDT","quanto_multiplier":"1"}])",
         R"({"channel":"futures.order_book","event":"all","result":{"contract":"BTC_USDT","asks":[{"p":"97.1","s":2245}],"bids":[]}})",
         2245},
        {V::Gate, R"([{"name":"ETH_USDT","quanto_multiplier":"0.01"}])",
         R"({"channel":"futures.order_book","event":"all","result":{"contract":"BTC_USDT","asks":[{"p":"97.1","s":2245}],"bids":[]}})",
         2245},
        {V::Bitmex, R"([{"symbol":"XBTUSDT","underlyingToPositionMultiplier":1000000}])",
         R"({"table":"orderBook10","data":[{"symbol":"XBTUSDT","bids":[],"asks":[[45001,200]]}]})", 0.0002},
        {V::Bitmex, R"([{"symbol":"XBTUSDT"}])",
         R"({"table":"orderBook10","data":[{"symbol":"XBTUSDT","bids":[],"asks":[[45001,200]]}]})", 200},
        {V::Mexc, R"({"data":[{"symbol":"BTC_USDT","contractSize":0.0001},{"symbol":"ETH_USDT","contractSize":-1}]})",
         R"({"channel":"push.depth","data":{"asks":[[6859.5,3251,1]],"bids":[]},"symbol":"BTC_USDT"})", 0.3251},
        {V::KuCoin, R"({"data":[{"symbol":"XBTUSDTM","multiplier":0.001}]})",
         R"({"type":"message","topic":"/contractMarket/level2Depth50:XBTUSDTM","data":{"bids":[],"asks":[["89721",906]]}})",
         0.906},
    };
    for (const Row& r : rows) {
        CryptoDepthFeed feed(CryptoDepthVenues::Exchange(r.venue));
        Recorder rec;
        feed.setSink(rec.sink());
        // Has to come before the frame, whose sizes are converted with what is known by then.
        feed.parseContractInfo(r.contracts);
        feed.onText(QString::fromUtf8(r.frame));
        ASSERT_EQ(rec.books.size(), 1) << r.venue;
        // value(0) gives a zero pair for an empty side, so a lost level fails the check instead of
        // reading past the list. The tolerance covers binary rounding of the products.
        EXPECT_NEAR(side(rec.books[0].second, "asks").value(0).second, r.wantSize, 1e-12) << r.contracts.toStdString();
    }
    CryptoDepthFeed gate(V::Gate);
    gate.parseContractInfo(
        R"([{"name":"A","quanto_multiplier":"0.5"},{"name":"A","quanto_multiplier":"0.25"},{"name":"B","quanto_multiplier":"-2"}])");
    // The later entry for A wins, and B with its negative multiplier is not stored at all.
    EXPECT_EQ(gate.contractSizes(), (QHash<QString, double>{{"A", 0.25}}));
}

TEST(CryptoDepthFeed, GreetingsHeartbeatsAndPings) {
    CryptoDepthFeed cro(V::CryptoCom);
    Recorder r1;
    cro.setSink(r1.sink());
    // The id does not fit in 32 bits and must come back unchanged, or the answer would not match
    // the heartbeat.
    cro.onText(R"({"id":1587523073344,"method":"public/heartbeat","code":0})");
    ASSERT_EQ(r1.sent.size(), 1);
    // Compared as objects, so the order of the keys in the text does not matter. The id is exact
    // as a double, being below 2^53.
    EXPECT_EQ(QJsonDocument::fromJson(r1.sent[0].toUtf8()).object(),
              (QJsonObject{{"id", 1587523073344.0}, {"method", "public/respond-heartbeat"}}));
    CryptoDepthFeed ku(V::KuCoin);
    Recorder r2;
    ku.setSink(r2.sink());
    ku.onText(R"({"id":"abc","type":"welcome"})");
    ku.onText(R"({"id":"abc","type":"welcome"})");
    // Every welcome is reported, not just the first.
    EXPECT_EQ(r2.greetings, 2);
    CryptoDepthFeed htx(V::Htx);
    Recorder r3;
    htx.setSink(r3.sink());
    htx.onText(R"({"ch":"market.BTC-USDT.depth.step0","tick":{"bids":[[1,1]],"asks":[]}})"); // text frames ignored
    EXPECT_TRUE(r3.books.isEmpty());
    // HTX sends its frames compressed, so its JSON enters the feed through onObject, already
    // inflated.
    htx.onObject(QJsonDocument::fromJson(R"({"ping":1492420473027})").object());
    // Compared as text: the number must be written out in full, not in exponent form.
    EXPECT_EQ(r3.sent, QStringList{R"({"pong":1492420473027})"});
}

TEST(CryptoDepthFeed, SequenceDuplicatesDropAndGapsResync) {
    // Kraken Futures numbers every book frame of a product.
    CryptoDepthFeed kf(V::KrakenFutures);
    Recorder rec;
    kf.setSink(rec.sink());
    // The snapshot sets the mark at 10, so 11 is the only number that may follow.
    kf.onText(R"({"feed":"book_snapshot","product_id":"PF_XBTUSD","seq":10,"bids":[{"price":100,"qty":1}],"asks":[]})");
    kf.onText(R"({"feed":"book","product_id":"PF_XBTUSD","side":"buy","seq":11,"price":99,"qty":1})");
    kf.onText(R"({"feed":"book","product_id":"PF_XBTUSD","side":"buy","seq":11,"price":99,"qty":1})"); // duplicate
    // The snapshot and the first frame 11 each emit a book; the repeat emits nothing and asks for
    // nothing.
    EXPECT_EQ(rec.books.size(), 2);
    EXPECT_TRUE(rec.resyncs.isEmpty());
    // 12 is missing, so bid 98 must not be applied to a book that lacks a change.
    kf.onText(R"({"feed":"book","product_id":"PF_XBTUSD","side":"buy","seq":13,"price":98,"qty":1})"); // gap
    EXPECT_EQ(rec.books.size(), 2);
    ASSERT_EQ(rec.resyncs.size(), 1);
    EXPECT_TRUE(kf.books().isEmpty()) << "a resync rebuilds the books from empty";

    // OKX and Deribit link each frame to the one before it.
    CryptoDepthFeed okx(V::Okx);
    Recorder r2;
    okx.setSink(r2.sink());
    // The snapshot has no predecessor, shown by -1, and sets the mark at 50.
    const char* snap =
        R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"snapshot","data":[{"bids":[["100","1"]],"asks":[],"prevSeqId":-1,"seqId":50}]})";
    okx.onText(snap);
    okx.onText(
        R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"update","data":[{"bids":[["99","1"]],"asks":[],"prevSeqId":50,"seqId":51}]})");
    // Its number equals its predecessor, which matches the mark 51: it is in order and still emits
    // a book, though no level changes.
    okx.onText(
        R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"update","data":[{"bids":[],"asks":[],"prevSeqId":51,"seqId":51}]})"); // no change
    okx.onText(
        R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"update","data":[{"bids":[["99","1"]],"asks":[],"prevSeqId":50,"seqId":51}]})"); // duplicate
    // Snapshot, update and the frame without changes make three. The repeat of 50 to 51 is dropped
    // because its seqId is the mark already reached.
    EXPECT_EQ(r2.books.size(), 3);
    EXPECT_TRUE(r2.resyncs.isEmpty());
    // Neither a link to the mark 51 nor a repeat of it: 40 to 45 lies behind, which is answered
    // like a gap.
    okx.onText(
        R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"update","data":[{"bids":[["98","1"]],"asks":[],"prevSeqId":40,"seqId":45}]})"); // step back
    EXPECT_EQ(r2.resyncs.size(), 1);
    EXPECT_EQ(r2.books.size(), 3);

    CryptoDepthFeed der(V::Deribit);
    Recorder r3;
    der.setSink(r3.sink());
    der.onText(
        R"({"method":"subscription","params":{"data":{"type":"snapshot","instrument_name":"BTC-PERPETUAL","change_id":5,"bids":[],"asks":[]}}})");
    // This frame follows change 8, but the book stands at 5. Its sides are empty, so the link
    // alone must cause the resync.
    der.onText(
        R"({"method":"subscription","params":{"data":{"type":"change","instrument_name":"BTC-PERPETUAL","change_id":9,"prev_change_id":8,"bids":[],"asks":[]}}})");
    EXPECT_EQ(r3.resyncs.size(), 1);
    // Only the snapshot was emitted.
    EXPECT_EQ(r3.books.size(), 1);
}

TEST(CryptoDepthFeed, NumberedVenuesDropDuplicatesAndResyncOnGapsAndStepsBack) {
    // Per venue: a base frame, the next frame in order, then frames whose number repeats, skips
    // ahead or goes back. Each row runs twice from a fresh feed: once ending in the gap, once in
    // the step back; the duplicate is sent in both runs.
    struct Row {
        const char* name;
        int venue;
        // Up to two frames, as dYdX counts from its greeting and Coinbase counts heartbeats;
        // leaving those out would make the next frame look like a gap.
        QList<QByteArray> base; // frames that set the mark and build a book
        QByteArray next, duplicate, gap, stepBack;
        QString symbol;
        const char* slug; // the venue as the resync reason names it
    };
    // Bybit is judged by "u" and not by "seq", which jumps from 9000 to 9004 in the frame that is
    // in order. For Backpack the first id must follow the last one applied: after 204 comes 205,
    // while 209 leaves a gap. Duplicate, gap and step-back frames all carry bid 98 with size 5, so
    // one applied by mistake shows up in the book.
    const QList<Row> rows = {
        {"Bybit counts each symbol's frames; a snapshot sets the base",
         V::Bybit,
         {R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["100","1"]],"a":[["101","1"]],"u":70,"seq":9000}})"},
         R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["99","2"]],"a":[],"u":71,"seq":9004}})",
         R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["98","5"]],"a":[],"u":71,"seq":9004}})",
         R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["98","5"]],"a":[],"u":73,"seq":9010}})",
         R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["98","5"]],"a":[],"u":69,"seq":8990}})",
         "BTCUSDT",
         "bybit"},
        {"Backpack names each update's first and last id; the first must follow the last applied",
         V::Backpack,
         {R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["100","1"]],"a":[["101","1"]],"U":200,"u":204}})"},
         R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["99","2"]],"a":[],"U":205,"u":207}})",
         R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["98","5"]],"a":[],"U":205,"u":207}})",
         R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["98","5"]],"a":[],"U":209,"u":210}})",
         R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["98","5"]],"a":[],"U":190,"u":195}})",
         "BTC_USDC_PERP",
         "backpack"},
        {"dYdX numbers every message of the connection from the greeting on",
         V::Dydx,
         {R"({"type":"connected","connection_id":"c1","message_id":0})",
          R"({"type":"subscribed","connection_id":"c1","message_id":1,"channel":"v4_orderbook","id":"BTC-USD","contents":{"bids":[{"price":"100","size":"1"}],"asks":[{"price":"101","size":"1"}]}})"},
         R"({"type":"channel_data","connection_id":"c1","message_id":2,"channel":"v4_orderbook","id":"BTC-USD","contents":{"bids":[["99","2"]]}})",
         R"({"type":"channel_data","connection_id":"c1","message_id":2,"channel":"v4_orderbook","id":"BTC-USD","contents":{"bids":[["98","5"]]}})",
         R"({"type":"channel_data","connection_id":"c1","message_id":4,"channel":"v4_orderbook","id":"BTC-USD","contents":{"bids":[["98","5"]]}})",
         R"({"type":"channel_data","connection_id":"c1","message_id":1,"channel":"v4_orderbook","id":"BTC-USD","contents":{"bids":[["98","5"]]}})",
         "BTC-USD",
         "dydx"},
        {"Coinbase numbers every message of the connection, heartbeats too",
         V::Coinbase,
         {R"({"channel":"l2_data","sequence_num":0,"events":[{"type":"snapshot","product_id":"BTC-USD","updates":[{"side":"bid","price_level":"100","new_quantity":"1"},{"side":"offer","price_level":"101","new_quantity":"1"}]}]})",
          R"({"channel":"heartbeats","sequence_num":1,"events":[{"current_time":"2027-01-03 08:00:00","heartbeat_counter":1}]})"},
         R"({"channel":"l2_data","sequence_num":2,"events":[{"type":"update","product_id":"BTC-USD","updates":[{"side":"bid","price_level":"99","new_quantity":"2"}]}]})",
         R"({"channel":"l2_data","sequence_num":2,"events":[{"type":"update","product_id":"BTC-USD","updates":[{"side":"bid","price_level":"98","new_quantity":"5"}]}]})",
         R"({"channel":"l2_data","sequence_num":4,"events":[{"type":"update","product_id":"BTC-USD","updates":[{"side":"bid","price_level":"98","new_quantity":"5"}]}]})",
         R"({"channel":"l2_data","sequence_num":1,"events":[{"type":"update","product_id":"BTC-USD","updates":[{"side":"bid","price_level":"98","new_quantity":"5"}]}]})",
         "BTC-USD",
         "coinbase"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Two runs are needed because a resync empties the feed; what follows it would be judged
        // against no mark.
        for (const bool endInGap : {true, false}) {
            SCOPED_TRACE(endInGap ? "gap" : "step back");
            CryptoDepthFeed feed(CryptoDepthVenues::Exchange(row.venue));
            Recorder rec;
            feed.setSink(rec.sink());
            for (const QByteArray& f : row.base)
                feed.onText(QString::fromUtf8(f));
            // The greeting and the heartbeat count as messages but build no book, so two base
            // frames still give one.
            ASSERT_EQ(rec.books.size(), 1);

            feed.onText(QString::fromUtf8(row.next)); // in order: applied
            ASSERT_EQ(rec.books.size(), 2);
            EXPECT_EQ(side(rec.books.last().second, "bids"), (QList<std::pair<double, double>>{{100, 1}, {99, 2}}));

            feed.onText(QString::fromUtf8(row.duplicate)); // the same number again: dropped unseen
            EXPECT_EQ(rec.books.size(), 2);
            // Read from the feed itself: a duplicate applied without being emitted would not show
            // in the Recorder.
            EXPECT_EQ(side(feed.books().value(row.symbol).toJson(), "bids"),
                      (QList<std::pair<double, double>>{{100, 1}, {99, 2}}));
            EXPECT_TRUE(rec.resyncs.isEmpty());

            // Numbers ahead and numbers behind must end alike: one resync, no new book, and the
            // old ones gone.
            feed.onText(QString::fromUtf8(endInGap ? row.gap : row.stepBack)); // resync, nothing applied
            EXPECT_EQ(rec.books.size(), 2);
            ASSERT_EQ(rec.resyncs.size(), 1);
            // The reason has to name the venue, so that a reader of the text can tell which feed
            // started over.
            EXPECT_TRUE(rec.resyncs[0].contains(QLatin1String(row.slug))) << rec.resyncs[0].toStdString();
            EXPECT_TRUE(feed.books().isEmpty()) << "a resync rebuilds the books from empty";
        }
    }
}

TEST(CryptoDepthFeed, SequenceMarksOutsideSixtyFourBitsRefuseTheFrame) {
    // Per numbered venue: frames that set a mark, then a frame whose "@" mark is hostile. A
    // hostile frame is neither applied nor taken for a gap (a number such as 1e300 cut to an
    // integer would wrap and be judged as one), and the mark stays where it was: the frame
    // that really follows (the "@" replaced by `next`) is applied afterwards.
    struct Row {
        const char* name;
        int venue;
        // Leaves one book with bid 100 and size 1, to which the frame under test would add bid 99.
        QList<QByteArray> base;
        QByteArray frame; // "@" stands for the mark under test
        QByteArray next;  // the mark that follows the base
        QString symbol;
    };
    // Where a venue sends two marks, each has a row of its own with the other one correct, so a
    // check on just one of them would be noticed.
    const QList<Row> rows = {
        {"Kraken Futures seq",
         V::KrakenFutures,
         {R"({"feed":"book_snapshot","product_id":"PF_XBTUSD","seq":10,"bids":[{"price":100,"qty":1}],"asks":[]})"},
         R"({"feed":"book","product_id":"PF_XBTUSD","side":"buy","seq":@,"price":99,"qty":2})",
         "11",
         "PF_XBTUSD"},
        {"Bybit u",
         V::Bybit,
         {R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["100","1"]],"a":[],"u":70}})"},
         R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["99","2"]],"a":[],"u":@}})",
         "71",
         "BTCUSDT"},
        {"OKX seqId",
         V::Okx,
         {R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"snapshot","data":[{"bids":[["100","1"]],"asks":[],"prevSeqId":-1,"seqId":50}]})"},
         R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"update","data":[{"bids":[["99","2"]],"asks":[],"prevSeqId":50,"seqId":@}]})",
         "51",
         "BTC-USDT-SWAP"},
        {"OKX prevSeqId",
         V::Okx,
         {R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"snapshot","data":[{"bids":[["100","1"]],"asks":[],"prevSeqId":-1,"seqId":50}]})"},
         R"({"arg":{"instId":"BTC-USDT-SWAP"},"action":"update","data":[{"bids":[["99","2"]],"asks":[],"prevSeqId":@,"seqId":51}]})",
         "50",
         "BTC-USDT-SWAP"},
        {"Deribit change_id",
         V::Deribit,
         {R"({"method":"subscription","params":{"data":{"type":"snapshot","instrument_name":"BTC-PERPETUAL","change_id":5,"bids":[["new",100,1]],"asks":[]}}})"},
         R"({"method":"subscription","params":{"data":{"type":"change","instrument_name":"BTC-PERPETUAL","change_id":@,"prev_change_id":5,"bids":[["new",99,2]],"asks":[]}}})",
         "6",
         "BTC-PERPETUAL"},
        {"Deribit prev_change_id",
         V::Deribit,
         {R"({"method":"subscription","params":{"data":{"type":"snapshot","instrument_name":"BTC-PERPETUAL","change_id":5,"bids":[["new",100,1]],"asks":[]}}})"},
         R"({"method":"subscription","params":{"data":{"type":"change","instrument_name":"BTC-PERPETUAL","change_id":6,"prev_change_id":@,"bids":[["new",99,2]],"asks":[]}}})",
         "5",
         "BTC-PERPETUAL"},
        {"Backpack U",
         V::Backpack,
         {R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["100","1"]],"a":[],"U":200,"u":204}})"},
         R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["99","2"]],"a":[],"U":@,"u":207}})",
         "205",
         "BTC_USDC_PERP"},
        {"Backpack u",
         V::Backpack,
         {R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["100","1"]],"a":[],"U":200,"u":204}})"},
         R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["99","2"]],"a":[],"U":205,"u":@}})",
         "207",
         "BTC_USDC_PERP"},
        {"dYdX message_id",
         V::Dydx,
         {R"({"type":"connected","connection_id":"c1","message_id":0})",
          R"({"type":"subscribed","connection_id":"c1","message_id":1,"channel":"v4_orderbook","id":"BTC-USD","contents":{"bids":[{"price":"100","size":"1"}],"asks":[]}})"},
         R"({"type":"channel_data","connection_id":"c1","message_id":@,"channel":"v4_orderbook","id":"BTC-USD","contents":{"bids":[["99","2"]]}})",
         "2",
         "BTC-USD"},
    };
    // Past either end of 64 bits, at the top of it (whose successor overflows), fractions of the
    // right number, and the right number as text or null.
    const QList<QByteArray> hostile = {
        "1e300", "-1e300", "9.3e18", "-9.3e18", "9223372036854775807", "-9223372036854775808", "%.5", "\"%\"", "null"};
    // Nine rows with nine marks each make 81 runs, every one on a fresh feed so that no mark is
    // judged after another.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken by value because replace() edits in place and the list is used again for the next
        // row.
        for (QByteArray mark : hostile) {
            // For Bybit, "%.5" becomes 71.5 and "\"%\"" becomes "71" in quotes. Marks without a
            // percent sign stay as they are.
            mark.replace("%", row.next);
            SCOPED_TRACE(mark.constData());
            CryptoDepthFeed feed(CryptoDepthVenues::Exchange(row.venue));
            Recorder rec;
            feed.setSink(rec.sink());
            for (const QByteArray& f : row.base)
                feed.onText(QString::fromUtf8(f));
            ASSERT_EQ(rec.books.size(), 1);
            // Kept to show that the refused frame changed nothing in the feed, besides emitting
            // nothing.
            const QJsonObject before = feed.books().value(row.symbol).toJson();

            // The frame is copied first, since `row` is const and the same template serves again
            // below.
            feed.onText(QString::fromUtf8(QByteArray(row.frame).replace("@", mark)));
            EXPECT_EQ(rec.books.size(), 1) << "a frame with a hostile mark is not applied";
            EXPECT_TRUE(rec.resyncs.isEmpty()) << "nor judged as a gap";
            EXPECT_EQ(feed.books().value(row.symbol).toJson(), before);

            // The same frame with the right number. Had the refused one moved the mark, this would
            // be dropped as a duplicate or answered with a resync.
            feed.onText(QString::fromUtf8(QByteArray(row.frame).replace("@", row.next)));
            ASSERT_EQ(rec.books.size(), 2) << "the frame that follows the last good one still applies";
            EXPECT_EQ(side(rec.books.last().second, "bids"), (QList<std::pair<double, double>>{{100, 1}, {99, 2}}));
            EXPECT_TRUE(rec.resyncs.isEmpty());
        }
    }

    // A snapshot whose mark is hostile sets no base and builds no book.
    CryptoDepthFeed bybit(V::Bybit);
    Recorder rec;
    bybit.setSink(rec.sink());
    bybit.onText(
        R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["100","1"]],"a":[],"u":1e300}})");
    // A first frame is held to the same rule as later ones, even though there is no mark yet to
    // compare it with.
    EXPECT_TRUE(rec.books.isEmpty());
    EXPECT_TRUE(bybit.books().isEmpty());
}

// Each venue words and places its errors differently; the trader is to see the venue's text, with
// the code in brackets where the expected text has one.
TEST(CryptoDepthFeed, VenueErrorAndRejectFramesReportTheVenueText) {
    struct Row {
        int venue;
        QByteArray frame;
        QString text;
    };
    // The text may sit in "msg", "ret_msg", "message", "errorMsg", "reason"-style replies or
    // directly in "error" or "data". Codes come as numbers or as text, such as OKX's "60018".
    // Bitstamp's null code adds no brackets, and BitMEX's status of 400 is not shown.
    const QList<Row> rows = {
        {V::Binance, R"({"error":{"code":2,"msg":"Invalid request"},"id":1})", "Invalid request (2)"},
        {V::Bybit, R"({"success":false,"ret_msg":"error:handler not found","op":"subscribe"})",
         "error:handler not found"},
        {V::Okx, R"({"event":"error","code":"60018","msg":"Wrong URL or channel:books"})",
         "Wrong URL or channel:books (60018)"},
        {V::Kraken, R"({"method":"subscribe","success":false,"error":"Currency pair not supported"})",
         "Currency pair not supported"},
        {V::Hyperliquid, R"({"channel":"error","data":"Invalid subscription"})", "Invalid subscription"},
        {V::Deribit, R"({"jsonrpc":"2.0","error":{"message":"Invalid params","code":-32602}})",
         "Invalid params (-32602)"},
        {V::Bitget, R"({"event":"error","code":30001,"msg":"instType:USDT-FUTURES doesn't exist"})",
         "instType:USDT-FUTURES doesn't exist (30001)"},
        {V::CryptoCom, R"({"id":1,"method":"subscribe","code":10004,"message":"BAD_REQUEST"})", "BAD_REQUEST (10004)"},
        {V::Bitstamp, R"({"event":"bts:error","data":{"code":null,"message":"Bad subscription string."}})",
         "Bad subscription string."},
        {V::Gemini, R"({"result":"error","reason":"InvalidJson","message":"Invalid symbol"})", "Invalid symbol"},
        {V::Coinbase, R"({"type":"error","message":"Failed to subscribe"})", "Failed to subscribe"},
        {V::KrakenFutures, R"({"event":"error","message":"Invalid product id"})", "Invalid product id"},
        {V::Dydx, R"({"type":"error","message":"Invalid subscribe message: channel"})",
         "Invalid subscribe message: channel"},
        {V::Bitfinex, R"({"event":"error","msg":"symbol: invalid","code":10300})", "symbol: invalid (10300)"},
        {V::Gate,
         R"({"channel":"futures.order_book","event":"subscribe","error":{"code":2,"message":"unknown contract"}})",
         "unknown contract (2)"},
        {V::Mexc, R"({"channel":"rs.error","data":"contract not exists"})", "contract not exists"},
        {V::KuCoin,
         R"({"id":"1","type":"error","code":404,"data":"topic /contractMarket/level2Depth50:X is not found"})",
         "topic /contractMarket/level2Depth50:X is not found (404)"},
        {V::Backpack, R"({"id":null,"error":{"code":4005,"message":"Invalid stream"}})", "Invalid stream (4005)"},
        {V::Woo, R"({"id":"quorvane","event":"subscribe","success":false,"errorMsg":"invalid topic"})",
         "invalid topic"},
        {V::Bitmex, R"({"status":400,"error":"Unknown table: orderBook11","meta":{}})", "Unknown table: orderBook11"},
    };
    for (const Row& r : rows) {
        CryptoDepthFeed feed(CryptoDepthVenues::Exchange(r.venue));
        Recorder rec;
        feed.setSink(rec.sink());
        feed.onText(QString::fromUtf8(r.frame));
        // Exactly one report for a frame, so an error with several telling fields is not announced
        // twice.
        EXPECT_EQ(rec.errors, QStringList{r.text}) << r.venue;
        EXPECT_TRUE(rec.books.isEmpty());
    }
    // HTX errors come compressed, and a good subscription answer is no error.
    CryptoDepthFeed htx(V::Htx);
    Recorder rec;
    htx.setSink(rec.sink());
    // Given as an object because this test starts after the inflating.
    htx.onObject(QJsonDocument::fromJson(
                     R"({"id":"quorvane","status":"error","err-code":"bad-request","err-msg":"invalid topic"})")
                     .object());
    htx.onObject(
        QJsonDocument::fromJson(R"({"id":"quorvane","status":"ok","subbed":"market.BTC-USDT.depth.step0"})").object());
    // Two frames went in and one error came out: "status":"ok" must stay silent.
    EXPECT_EQ(rec.errors, QStringList{"invalid topic"});
    CryptoDepthFeed cro(V::CryptoCom);
    Recorder ok;
    cro.setSink(ok.sink());
    // Crypto.com puts a code in good answers too, and 0 means success; the mere presence of the
    // field is no error.
    cro.onText(R"({"id":1,"method":"subscribe","code":0})");
    EXPECT_TRUE(ok.errors.isEmpty());
}

namespace {

// Makes the compressed input for the inflate tests in one pass, with the whole text in memory.
QByteArray gzip(const QByteArray& in) {
    z_stream zs{};
    // In zlib, 15 is the largest window and adding 16 asks for a gzip header and trailer instead
    // of the zlib ones.
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the most the output can take, so a single deflate call with Z_FINISH is
    // enough and no loop is needed.
    QByteArray out(int(deflateBound(&zs, uLong(in.size()))) + 64, '\0');
    // zlib declares its input pointer without const unless told otherwise; deflate only reads from
    // it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts off the unused rest of the buffer, which would otherwise follow the gzip trailer as
    // zero bytes.
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

// One output buffer serves all cases, so a failure that left the previous result in it would be
// noticed.
TEST(CryptoInflate, GzipZlibTruncatedAndBombs) {
    QByteArray out;
    EXPECT_EQ(inflateFrame(gzip("{\"ping\":1}"), out), InflateResult::Ok);
    EXPECT_EQ(out, QByteArray("{\"ping\":1}"));
    // qCompress puts a four-byte length before the zlib stream; mid(4) takes it off so that the
    // frame begins with the zlib header.
    EXPECT_EQ(inflateFrame(qCompress(QByteArray("hello")).mid(4), out), InflateResult::Ok); // zlib header
    EXPECT_EQ(out, QByteArray("hello"));
    // Half of the stream inflates without an error up to where it stops. The missing end must
    // still count as broken, and the part already inflated must not be handed out.
    const QByteArray whole = gzip(QByteArray(100000, 'x'));
    EXPECT_EQ(inflateFrame(whole.left(whole.size() / 2), out), InflateResult::Broken);
    EXPECT_TRUE(out.isEmpty());
    // Plain text has neither header and is refused rather than passed through.
    EXPECT_EQ(inflateFrame("not compressed", out), InflateResult::Broken);
    // An empty frame is no error: it gives Ok and an empty output.
    EXPECT_EQ(inflateFrame({}, out), InflateResult::Ok);
    EXPECT_TRUE(out.isEmpty());
    // 8 MiB inflates; a byte more does not.
    EXPECT_EQ(inflateFrame(gzip(QByteArray(kInflateCapBytes, ' ')), out), InflateResult::Ok);
    // The cap itself is still allowed, so the limit check must not refuse an output that just
    // fills it.
    EXPECT_EQ(out.size(), kInflateCapBytes);
    // Spaces compress to a small fraction of their size, so the limit has to be kept on what comes
    // out, not on the length of the frame.
    EXPECT_EQ(inflateFrame(gzip(QByteArray(kInflateCapBytes + 1, ' ')), out), InflateResult::TooLarge);
    EXPECT_TRUE(out.isEmpty());
}
