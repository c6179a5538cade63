// The depth self-check: each extractor on one fixed frame of its venue.
#include "data/crypto/CryptoBookParse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <functional>

namespace quorvane::cryptodepth {
namespace {

// One case's result. The wrapped extractor fills the symbol, the levels and, for some venues, the
// snapshot flag, and the check then reads them. A new one is made for each case, so nothing
// carries over from the case before.
struct DepthOut {
    // Not written by the wrappers: the loop in runDepthSelfTest stores the extractor's return
    // value here, so a check can also demand a refusal.
    bool ok = false;
    QString sym;
    Levels bids, asks;
    // Means something only in cases built with dstFlag. The dstPlain and dstBitfinex wrappers
    // leave it false, even where the frame is a snapshot.
    bool snapshot = false;
};

// One row of the table: a frame as JSON text, the call that reads it and the test of what came
// out. The extractors differ in their parameters, so run hides them behind one signature and a
// single loop can drive them all.
struct DepthCase {
    const char* label;
    // Must hold a JSON object at its top level, since the loop hands run an object.
    const char* fixture;
    std::function<bool(const QJsonObject&, DepthOut&)> run;
    std::function<bool(const DepthOut&)> check;
};

// The tolerance is absolute, not relative: a price of 27000.5 and a size of 0.0505 are both held
// to 0.000001. A NaN compares false and so fails the check.
bool dstNear(double a, double b) { return std::fabs(a - b) <= 1e-6; }
// The size test comes first and stops the expression, so a list that came back too short fails the
// case instead of being read past its end. The index must not be negative.
bool dstLevel(const Levels& l, int i, double p, double s) {
    return l.size() > i && dstNear(l[i].first, p) && dstNear(l[i].second, s);
}

// For extractors that report no snapshot flag. The callable is captured by value, because the
// returned function outlives this call.
template <typename F>
std::function<bool(const QJsonObject&, DepthOut&)> dstPlain(F f) {
    return [f](const QJsonObject& o, DepthOut& out) { return f(o, out.sym, out.bids, out.asks); };
}
// For extractors that also report whether the frame is a snapshot. The table gives as preset the
// opposite of what the check expects: false for a snapshot, true for a delta. A pass therefore
// shows that the extractor set the flag itself and did not just leave it alone.
template <typename F>
std::function<bool(const QJsonObject&, DepthOut&)> dstFlag(F f, bool preset) {
    return [f, preset](const QJsonObject& o, DepthOut& out) {
        out.snapshot = preset;
        return f(o, out.sym, out.bids, out.asks, out.snapshot);
    };
}
// Bitfinex levels come as a bare array, without a symbol or a type. The fixture wraps them in an
// object under "p" to fit the common signature, and the caller says whether they are a snapshot.
std::function<bool(const QJsonObject&, DepthOut&)> dstBitfinex(bool snapshot) {
    return [snapshot](const QJsonObject& o, DepthOut& out) {
        bitfinexLevels(o.value(QLatin1String("p")).toArray(), snapshot, out.bids, out.asks);
        // There is no verdict to pass on, so ok is true whatever was read; the Bitfinex checks
        // look at the levels alone.
        return true;
    };
}

} // namespace

// Needs no network or session, since the frames are constants. A failing case does not stop the
// run, so the report names each one that failed.
bool runDepthSelfTest(QString* report) {
    const DepthCase cases[] = {
        {"Bitget books15 snapshot",
         R"({"action":"snapshot","arg":{"instType":"USDT-FUTURES","channel":"books15","instId":"BTCUSDT"},"data":[{"asks":[["27000.5","8.760"],["27001.0","0.400"]],"bids":[["27000.0","2.710"],["26999.5","1.460"]],"ts":"1695716059516"}]})",
         dstPlain(bitgetExtract),
         [](const DepthOut& o) {
             return o.ok && o.sym == "BTCUSDT" && o.bids.size() == 2 && o.asks.size() == 2 &&
                    dstLevel(o.bids, 0, 27000, 2.71) && dstLevel(o.asks, 0, 27000.5, 8.76);
         }},
        {"Crypto.com book snapshot (3-elem levels)",
         R"({"id":-1,"method":"subscribe","code":0,"result":{"instrument_name":"BTCUSD-PERP","subscription":"book.BTCUSD-PERP.50","channel":"book","depth":50,"data":[{"bids":[["30079.0","0.0505","1"],["30078.5","0.2000","2"]],"asks":[["30082.5","0.0106","1"],["30083.0","0.1288","1"]],"t":1654780033786}]}})",
         dstPlain(cryptoComExtract),
         [](const DepthOut& o) {
             // Each level has a third element, which must not be taken for the size: 30079.0 has
             // to come out with 0.0505, not 1. The ask is checked at index 1 to cover a level
             // after the first.
             return o.ok && o.sym == "BTCUSD-PERP" && o.bids.size() == 2 && o.asks.size() == 2 &&
                    dstLevel(o.bids, 0, 30079, 0.0505) && dstLevel(o.asks, 1, 30083, 0.1288);
         }},
        {"Bitstamp order_book snapshot (symbol from channel)",
         R"({"data":{"timestamp":"1643643489","microtimestamp":"1643643489473245","bids":[["3284.06","0.16927410"],["3284.05","1.00000000"]],"asks":[["3289.00","3.16123001"],["3291.99","0.22000000"]]},"channel":"order_book_btcusd","event":"data"})",
         dstPlain(bitstampExtract),
         [](const DepthOut& o) {
             // The frame has no symbol field. The name has to be cut from "order_book_btcusd" and
             // upper-cased to BTCUSD.
             return o.ok && o.sym == "BTCUSD" && o.bids.size() == 2 && o.asks.size() == 2 && o.bids.size() > 0 &&
                    dstNear(o.bids[0].first, 3284.06) && dstLevel(o.asks, 0, 3289, 3.16123001);
         }},
        {"Crypto.com book.update ignored",
         R"({"id":-1,"method":"subscribe","code":0,"result":{"instrument_name":"BTCUSD-PERP","channel":"book.update","data":[]}})",
         dstPlain(cryptoComExtract), [](const DepthOut& o) { return !o.ok; }},
        {"Gemini l2_updates (side-routed)",
         R"({"type":"l2_updates","symbol":"BTCUSD","changes":[["buy","9122.04","0.00121425"],["sell","9122.07","0.98942292"]]})",
         dstPlain(geminiExtract),
         [](const DepthOut& o) {
             // Both sides share one "changes" list, so the first element of each entry decides:
             // "buy" goes to the bids, "sell" to the asks.
             return o.ok && o.sym == "BTCUSD" && o.bids.size() == 1 && o.asks.size() == 1 &&
                    dstLevel(o.bids, 0, 9122.04, 0.00121425) && dstLevel(o.asks, 0, 9122.07, 0.98942292);
         }},
        {"Coinbase l2_data snapshot (offer=ask)",
         R"({"channel":"l2_data","client_id":"","timestamp":"2023-02-09T20:32:50.714964855Z","sequence_num":0,"events":[{"type":"snapshot","product_id":"BTC-USD","updates":[{"side":"bid","event_time":"1970-01-01T00:00:00Z","price_level":"21921.73","new_quantity":"0.06317902"},{"side":"offer","event_time":"1970-01-01T00:00:00Z","price_level":"21921.74","new_quantity":"0.041"}]}]})",
         dstFlag(coinbaseExtract, false),
         [](const DepthOut& o) {
             return o.ok && o.snapshot && o.sym == "BTC-USD" && o.bids.size() == 1 && o.asks.size() == 1 &&
                    dstLevel(o.bids, 0, 21921.73, 0.06317902) && dstLevel(o.asks, 0, 21921.74, 0.041);
         }},
        {"Kraken Futures book_snapshot",
         R"({"feed":"book_snapshot","product_id":"PF_XBTUSD","timestamp":1612269825817,"seq":326072249,"tickSize":null,"bids":[{"price":34892.5,"qty":6385},{"price":34892,"qty":10924}],"asks":[{"price":34911.5,"qty":20598},{"price":34912,"qty":2300}]})",
         dstFlag(krakenFuturesExtract, false),
         [](const DepthOut& o) {
             return o.ok && o.snapshot && o.sym == "PF_XBTUSD" && o.bids.size() == 2 && o.asks.size() == 2 &&
                    dstLevel(o.bids, 0, 34892.5, 6385) && dstLevel(o.asks, 0, 34911.5, 20598);
         }},
        {"Kraken Futures book delta (qty 0 removal)",
         R"({"feed":"book","product_id":"PF_XBTUSD","side":"sell","seq":401,"price":34981,"qty":0,"timestamp":1612269953629})",
         dstFlag(krakenFuturesExtract, true),
         [](const DepthOut& o) {
             // The zero size has to come through as a level. If it were skipped as empty, the
             // caller could not tell a removal at 34981 from a frame that changed nothing.
             return o.ok && !o.snapshot && o.bids.isEmpty() && o.asks.size() == 1 && dstLevel(o.asks, 0, 34981, 0);
         }},
        {"Kraken Futures book delta (unknown side dropped)",
         R"({"feed":"book","product_id":"PF_XBTUSD","side":"","seq":402,"price":34981,"qty":5,"timestamp":1612269953629})",
         dstFlag(krakenFuturesExtract, true),
         [](const DepthOut& o) { return o.ok && !o.snapshot && o.bids.isEmpty() && o.asks.isEmpty(); }},
        {"dYdX v4_orderbook snapshot",
         R"({"type":"subscribed","connection_id":"c1","message_id":1,"channel":"v4_orderbook","id":"BTC-USD","contents":{"bids":[{"price":"28194","size":"4.764826096"},{"price":"28193","size":"0.5"}],"asks":[{"price":"28195","size":"0.05"}]}})",
         dstFlag(dydxExtract, false),
         [](const DepthOut& o) {
             // Here the levels are objects with "price" and "size", while the delta in the next
             // case sends them as pairs; the same extractor must read both forms.
             return o.ok && o.snapshot && o.sym == "BTC-USD" && o.bids.size() == 2 && o.asks.size() == 1 &&
                    dstLevel(o.bids, 0, 28194, 4.764826096) && dstNear(o.asks[0].first, 28195);
         }},
        {"dYdX channel_data delta",
         R"({"type":"channel_data","connection_id":"c1","message_id":7,"id":"BTC-USD","channel":"v4_orderbook","version":"1.0.0","contents":{"bids":[["27773","1.986168516"]]}})",
         dstFlag(dydxExtract, true),
         [](const DepthOut& o) {
             // The frame has no "asks" at all, which must read as no change on that side and not
             // as a refused frame.
             return o.ok && !o.snapshot && o.bids.size() == 1 && o.asks.isEmpty() &&
                    dstLevel(o.bids, 0, 27773, 1.986168516);
         }},
        {"Bitfinex snapshot (sign=side)", R"({"p":[[7254.7,3,3.3],[7254.5,1,-2.1]]})", dstBitfinex(true),
         [](const DepthOut& o) {
             // The sign of the third number picks the side and is then dropped: 3.3 is a bid of
             // 3.3, -2.1 an ask of 2.1. The middle number is a count; in the next case a count of
             // 0 turns [7254.5,0,1] into a bid of size 0.
             return o.bids.size() == 1 && o.asks.size() == 1 && dstLevel(o.bids, 0, 7254.7, 3.3) &&
                    dstLevel(o.asks, 0, 7254.5, 2.1);
         }},
        {"Bitfinex delta removal ([P,0,1])", R"({"p":[7254.5,0,1]})", dstBitfinex(false),
         [](const DepthOut& o) { return o.bids.size() == 1 && o.asks.isEmpty() && dstLevel(o.bids, 0, 7254.5, 0); }},
        {"Gate futures.order_book all (contract sizes)",
         R"({"channel":"futures.order_book","event":"all","time":1541500161,"time_ms":1541500161123,"result":{"t":1541500161123,"contract":"BTC_USDT","id":93973511,"asks":[{"p":"97.1","s":2245},{"p":"97.2","s":2000}],"bids":[{"p":"97.0","s":500},{"p":"96.9","s":100}]}})",
         dstFlag(gateExtract, false),
         [](const DepthOut& o) {
             // Sizes stay in contracts, 500 and 2245 as sent: the extractor is given no contract
             // size to convert them with.
             return o.ok && o.snapshot && o.sym == "BTC_USDT" && o.bids.size() == 2 && o.asks.size() == 2 &&
                    dstLevel(o.bids, 0, 97.0, 500) && dstLevel(o.asks, 0, 97.1, 2245);
         }},
        {"MEXC push.depth.full (contract vol)",
         R"({"channel":"push.depth.full","data":{"asks":[[6859.5,3251,1]],"bids":[[6858,100,2]],"version":96801927},"symbol":"BTC_USDT","ts":1587442022003})",
         dstFlag(mexcExtract, false),
         [](const DepthOut& o) {
             return o.ok && o.snapshot && o.sym == "BTC_USDT" && o.bids.size() == 1 && o.asks.size() == 1 &&
                    dstLevel(o.bids, 0, 6858, 100) && dstLevel(o.asks, 0, 6859.5, 3251);
         }},
        {"KuCoin level2Depth50 snapshot",
         R"({"type":"message","topic":"/contractMarket/level2Depth5:XBTUSDTM","subject":"level2","data":{"bids":[["89720.9",513],["89720.8",12]],"asks":[["89721",906],["89721.1",203]],"sequence":1697895963339,"ts":1697895963339}})",
         dstPlain(kucoinExtract),
         [](const DepthOut& o) {
             // The symbol is found only in the topic, after the colon. Prices are strings and
             // sizes are numbers within the same level.
             return o.ok && o.sym == "XBTUSDTM" && o.bids.size() == 2 && o.asks.size() == 2 &&
                    dstLevel(o.bids, 0, 89720.9, 513) && dstLevel(o.asks, 0, 89721, 906);
         }},
        {"HTX depth.step0 snapshot",
         R"({"ch":"market.BTC-USDT.depth.step0","ts":1603707576468,"tick":{"mrid":1,"id":1603707576,"bids":[[13071.9,38],[13068,5]],"asks":[[13081.9,197],[13099.7,371]],"ts":1603707576467,"version":1,"ch":"market.BTC-USDT.depth.step0"}})",
         dstPlain(htxExtract),
         [](const DepthOut& o) {
             return o.ok && o.sym == "BTC-USDT" && o.bids.size() == 2 && o.asks.size() == 2 &&
                    dstLevel(o.bids, 0, 13071.9, 38) && dstLevel(o.asks, 0, 13081.9, 197);
         }},
        {"Backpack depthUpdate",
         R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","E":1694687965941000,"s":"BTC_USDC_PERP","a":[["18.70","0.000"]],"b":[["18.67","0.832"],["18.68","0.000"]],"U":94978271,"u":94978271,"T":1694687965940999}})",
         dstPlain(backpackExtract),
         [](const DepthOut& o) {
             // Levels keep the frame's order: 18.67 stays first although 18.68 is the higher bid.
             // Zero sizes are kept too, hence two bids and one ask.
             return o.ok && o.sym == "BTC_USDC_PERP" && o.bids.size() == 2 && o.asks.size() == 1 &&
                    dstLevel(o.bids, 0, 18.67, 0.832) && dstLevel(o.asks, 0, 18.7, 0);
         }},
        {"WOO orderbookupdate",
         R"({"topic":"orderbookupdate@PERP_BTC_USDT@50","ts":1618826337580,"data":{"s":"PERP_BTC_USDT","prevTs":1618826337380,"asks":[["56749.15","3.92864"],["56749.8","0"]],"bids":[["56745.2","1.03895025"]]}})",
         dstPlain(wooExtract),
         [](const DepthOut& o) {
             return o.ok && o.sym == "PERP_BTC_USDT" && o.bids.size() == 1 && dstNear(o.bids[0].first, 56745.2) &&
                    o.asks.size() == 2 && dstLevel(o.asks, 0, 56749.15, 3.92864);
         }},
        {"BitMEX orderBook10 snapshot",
         R"({"table":"orderBook10","action":"partial","data":[{"symbol":"XBTUSDT","bids":[[45000.5,100],[45000,50]],"asks":[[45001,200],[45001.5,75]],"timestamp":"2024-01-01T00:00:00.000Z"}]})",
         dstPlain(bitmexExtract),
         [](const DepthOut& o) {
             return o.ok && o.sym == "XBTUSDT" && o.bids.size() == 2 && o.asks.size() == 2 &&
                    dstLevel(o.bids, 0, 45000.5, 100) && dstLevel(o.asks, 0, 45001, 200);
         }},
    };
    int passed = 0, failed = 0;
    QString lines;
    for (const DepthCase& c : cases) {
        DepthOut out;
        // Text that does not parse gives an empty object, so a broken fixture is still run and
        // judged like the others.
        const QJsonObject frame = QJsonDocument::fromJson(QByteArray(c.fixture)).object();
        out.ok = c.run(frame, out);
        // The check runs even when the extractor refused the frame, because the ignored
        // book.update case passes on exactly that.
        const bool good = c.check(out);
        (good ? passed : failed)++;
        lines += (good ? QStringLiteral("  ok   ") : QStringLiteral("  FAIL ")) + QLatin1String(c.label) + u'\n';
    }
    // The case lines are added after the numbers are filled in, so a percent sign in a label could
    // not be taken for a placeholder.
    const QString text =
        QStringLiteral("CryptoDepthSession depth self-test: %1 passed, %2 failed\n").arg(passed).arg(failed) + lines;
    // The report is optional: with null the caller gets only the result. Text already in the
    // string is replaced.
    if (report)
        *report = text;
    return failed == 0;
}

} // namespace quorvane::cryptodepth
