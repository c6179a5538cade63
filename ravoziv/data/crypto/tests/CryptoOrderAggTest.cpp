// Order requests per venue with exact decimals, and the cross-venue merge and native symbols.
#include "data/crypto/CryptoDepthAggregator.h"
#include "data/crypto/CryptoTradeSession.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quorvane;
using V = CryptoDepthVenues;

namespace {

// The literals in the request rows below spell out both ids in full, so a change here has to be
// repeated there. Kraken's cl_ord_id takes the hyphenated kUuid, while the Bybit, OKX, Binance and
// Deribit rows carry kId.
const QString kId = QStringLiteral("abcdef0123456789abcdef0123456789");
const QString kUuid = QStringLiteral("11111111-2222-3333-4444-555555555555");

// qty and price are QJsonValue so that a row can hand over either a JSON number or a JSON string,
// which matters for the Deribit row that passes "5" as text.
QJsonObject order(const char* side, const char* type, QJsonValue qty, QJsonValue price = QJsonValue()) {
    QJsonObject o{{"symbol", "BTCUSDT"}, {"side", side}, {"type", type}, {"qty", qty}};
    if (!price.isUndefined())
        o.insert("price", price);
    return o;
}

} // namespace

// The first and last report lines are compared with their newline, so reordering the self-test's
// cases, or adding one at either end, means updating these literals too.
TEST(CryptoOrderBuild, SelfTestPasses) {
    QString report;
    EXPECT_TRUE(CryptoTradeSession::runOrderSelfTest(&report)) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("FAIL")));
    EXPECT_TRUE(report.startsWith(QStringLiteral("order: PASS bybit-market-built\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("order: PASS submit-timeout-set\n")));
}

// Venue, order and ids go into buildPlaceOrder and the whole unsigned request comes out, so each
// row pins method, path, query and body together.
TEST(CryptoOrderBuild, RequestPerVenue) {
    struct Row {
        CryptoVenue venue;
        QJsonObject order;
        QByteArray method;
        QString path;
        QByteArray query, body;
    };
    // Bodies are compared byte for byte, and the JSON ones list their keys alphabetically because
    // QJsonObject keeps them sorted. The inputs vary on purpose: mixed-case sides, "stop" and an
    // empty type that both come out as limit, and "short", which picks Deribit's sell path but
    // reaches OKX unchanged. The text quantity "5" is not converted to a number, so Deribit's
    // amount becomes 0.
    const QList<Row> rows = {
        {CryptoVenue::Bybit, order("buy", "market", 0.01), "POST", "/v5/order/create", "",
         R"({"category":"linear","orderLinkId":"abcdef0123456789abcdef0123456789","orderType":"Market","qty":"0.01","side":"Buy","symbol":"BTCUSDT","timeInForce":"GTC"})"},
        {CryptoVenue::Bybit, order("SELL", "LIMIT", 0.01, 65000), "POST", "/v5/order/create", "",
         R"({"category":"linear","orderLinkId":"abcdef0123456789abcdef0123456789","orderType":"Limit","price":"65000","qty":"0.01","side":"Sell","symbol":"BTCUSDT","timeInForce":"GTC"})"},
        {CryptoVenue::Okx, order("short", "stop", 1.5, 101234.7), "POST", "/api/v5/trade/order", "",
         R"({"clOrdId":"abcdef0123456789abcdef0123456789","instId":"BTCUSDT","ordType":"limit","px":"101234.7","side":"short","sz":"1.5","tdMode":"cross"})"},
        {CryptoVenue::Binance, order("buy", "limit", 1234567, 0.00005), "POST", "/fapi/v1/order",
         "symbol=BTCUSDT&side=BUY&type=LIMIT&quantity=1234567&newClientOrderId=abcdef0123456789abcdef0123456789&"
         "timeInForce=GTC&price=0.00005",
         ""},
        {CryptoVenue::Binance, order("Sell", "MARKET", 2), "POST", "/fapi/v1/order",
         "symbol=BTCUSDT&side=SELL&type=MARKET&quantity=2&newClientOrderId=abcdef0123456789abcdef0123456789", ""},
        {CryptoVenue::Kraken, order("SELL", "", 0.1), "POST", "/0/private/AddOrder", "",
         "pair=BTCUSDT&type=sell&ordertype=limit&volume=0.1&cl_ord_id=11111111-2222-3333-4444-555555555555&price=0"},
        {CryptoVenue::Deribit, order("short", "market", "5"), "GET", "/api/v2/private/sell",
         "instrument_name=BTCUSDT&amount=0&type=market&label=abcdef0123456789abcdef0123456789", ""},
        {CryptoVenue::Deribit, order("buy", "limit", 10, 65000.5), "GET", "/api/v2/private/buy",
         "instrument_name=BTCUSDT&amount=10&type=limit&label=abcdef0123456789abcdef0123456789&price=65000.5", ""},
    };
    // Parameters travel in either the query or the body, so comparing both also shows that the
    // unused one stays empty, as with Binance, whose POST has no body.
    for (const Row& r : rows) {
        const auto req = CryptoTradeSession::buildPlaceOrder(r.venue, r.order, kId, kUuid);
        EXPECT_TRUE(req.ok);
        EXPECT_EQ(req.method, r.method);
        EXPECT_EQ(req.path, r.path);
        EXPECT_EQ(req.query, r.query);
        EXPECT_EQ(req.body, r.body);
    }
    // The cast makes a venue value that has no request recipe. The result must say so through ok
    // and leave every text empty, so that no half-built order can be sent on.
    const auto none = CryptoTradeSession::buildPlaceOrder(CryptoVenue(7), order("buy", "market", 1), kId, kUuid);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.method.isEmpty() && none.path.isEmpty() && none.query.isEmpty() && none.body.isEmpty());
}

// Each value must give the fewest digits that read back as the same double, written without an
// exponent. That is why 0.1 + 0.2 needs all 17 decimals while 0.01 stays short, why 1e-8 is
// spelled out with its zeros, and why negative zero loses its sign.
TEST(CryptoOrderBuild, DecimalsAreExactAndShortest) {
    const std::pair<double, const char*> rows[] = {
        {0.01, "0.01"},
        {65000, "65000"},
        {101234.7, "101234.7"},
        {1234567, "1234567"},
        {0.00005, "0.00005"},
        {1e-8, "0.00000001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789.123, "123456789.123"},
        {-2.5, "-2.5"},
        {0, "0"},
        {-0.0, "0"},
        {1e21, "1000000000000000000000"},
    };
    for (const auto& [v, text] : rows)
        EXPECT_EQ(CryptoTradeSession::decimalText(v), QByteArray(text)) << text;
    // NaN and infinity have no decimal form, so both become "0" rather than a word such as "nan"
    // inside an order.
    EXPECT_EQ(CryptoTradeSession::decimalText(std::numeric_limits<double>::quiet_NaN()), QByteArray("0"));
    EXPECT_EQ(CryptoTradeSession::decimalText(std::numeric_limits<double>::infinity()), QByteArray("0"));
}

TEST(CryptoDepthAggregator, SelfTestAndNativeSymbols) {
    QString report;
    EXPECT_TRUE(CryptoDepthAggregator::runSelfTest(&report)) << report.toStdString();
    // The pass count is part of the compared text, so adding or removing a self-test case changes
    // this line as well.
    EXPECT_TRUE(report.startsWith(QStringLiteral("CryptoDepthAggregator self-test: 14 passed, 0 failed\n")));
    // The position in this array is the numeric value of the exchange, so the entries must follow
    // the order of the enum. The loop below reads btc[v] up to ExchangeCount without a bounds
    // check, so a new exchange needs its entry here first.
    const char* btc[] = {"BTCUSDT",       "BTCUSDT",       "BTC-USDT-SWAP", "BTC/USD",  "BTC",      "BTC-PERPETUAL",
                         "BTCUSDT",       "BTCUSD-PERP",   "BTCUSD",        "BTCUSD",   "BTC-USD",  "PF_XBTUSD",
                         "BTC-USD",       "tBTCF0:USTF0",  "BTC_USDT",      "BTC_USDT", "XBTUSDTM", "BTC-USDT",
                         "BTC_USDC_PERP", "PERP_BTC_USDT", "XBTUSDT"};
    // The input " btc-perp " has outer spaces, lower case and a suffix, all of which must be gone
    // before the base BTC is put into each venue's own form.
    for (int v = 0; v < V::ExchangeCount; ++v)
        EXPECT_EQ(CryptoDepthAggregator::venueNativeSymbol(V::Exchange(v), " btc-perp "), QString::fromLatin1(btc[v]))
            << v;
    // An unknown exchange value falls back to the bare base: ETHUSDT loses its quote and gives
    // ETH.
    EXPECT_EQ(CryptoDepthAggregator::venueNativeSymbol(V::Exchange(42), "ETHUSDT"), QStringLiteral("ETH"));
    // The change from BTC to XBT applies to the whole base, not to part of it, so WBTC keeps its
    // letters and merely gains KuCoin's USDTM ending.
    EXPECT_EQ(CryptoDepthAggregator::venueNativeSymbol(V::KuCoin, "WBTC"), QStringLiteral("WBTCUSDTM"));
    EXPECT_EQ(CryptoDepthAggregator::venueNativeSymbol(V::Bitmex, "ETH"), QStringLiteral("ETHUSDT"));
    // A blank symbol must give an empty result, not a lone suffix such as "USDT" that would look
    // like a real symbol.
    for (int v = 0; v < V::ExchangeCount; ++v)
        EXPECT_TRUE(CryptoDepthAggregator::venueNativeSymbol(V::Exchange(v), "  ").isEmpty());
}

TEST(CryptoDepthAggregator, MergeEdges) {
    using VB = CryptoDepthAggregator::VenueBook;
    // Flattens one side into price and size pairs in their original order, so the comparisons
    // below also check sorting.
    auto levels = [](const QJsonObject& m, const char* side) {
        QList<std::pair<double, double>> out;
        for (const QJsonValue& v : m.value(QLatin1String(side)).toArray())
            out.append({v.toObject()["price"].toDouble(), v.toObject()["size"].toDouble()});
        return out;
    };
    // The arguments are the venue books, the bucket width and the largest number of levels per
    // side. Both keys are present even when there is nothing to merge, so readers find empty
    // arrays.
    const QJsonObject empty = CryptoDepthAggregator::mergeBooks({}, 1.0, 40);
    EXPECT_EQ(empty, (QJsonObject{{"bids", QJsonArray()}, {"asks", QJsonArray()}}));
    EXPECT_EQ(CryptoDepthAggregator::mergeBooks({VB{}}, 1.0, 40), empty);
    // Bids fall to their bucket, asks rise to theirs: bucketing alone never crosses the book.
    const QJsonObject m = CryptoDepthAggregator::mergeBooks({VB{V::Gate, {{100.9, 1}}, {{100.1, 1}}}}, 1.0, 40);
    // With a bucket of 1, the bid at 100.9 falls to 100 and the ask at 100.1 rises to 101.
    EXPECT_EQ(levels(m, "bids"), (QList<std::pair<double, double>>{{100, 1}}));
    EXPECT_EQ(levels(m, "asks"), (QList<std::pair<double, double>>{{101, 1}}));
    // A price that is an exact multiple stays put on both sides: 100.5 / 0.5 is exactly 201, so
    // floor and ceil agree and bid and ask meet at 100.5.
    const QJsonObject edge = CryptoDepthAggregator::mergeBooks({VB{V::Gate, {{100.5, 1}}, {{100.5, 2}}}}, 0.5, 40);
    EXPECT_EQ(levels(edge, "bids").value(0).first, 100.5);
    EXPECT_EQ(levels(edge, "asks").value(0).first, 100.5);
    // Plain double arithmetic, not snapped to the bucket's decimals.
    const QJsonObject tenth = CryptoDepthAggregator::mergeBooks({VB{V::Gate, {{100.3, 1}}, {{100.3, 1}}}}, 0.1, 40);
    // In doubles 100.3 / 0.1 lands just below 1003, so floor gives 1002 and the bid drops a full
    // bucket to about 100.2. The expected value repeats the same arithmetic because the comparison
    // is exact.
    EXPECT_EQ(levels(tenth, "bids").value(0).first, 0.1 * std::floor(100.3 / 0.1));
    EXPECT_EQ(levels(tenth, "asks").value(0).first, 0.1 * std::ceil(100.3 / 0.1));
    EXPECT_NEAR(levels(tenth, "bids").value(0).first, 100.2, 1e-9);
    // No bucket: equal prices of different venues add up, others stay apart; empty sizes skipped.
    const QJsonObject raw = CryptoDepthAggregator::mergeBooks(
        {VB{V::Binance, {{100, 1}, {99, 0}, {98, -1}}, {}}, VB{V::Bybit, {{100, 2}, {99.5, 1}}, {}}}, 0, 40);
    // At 100 the sizes 1 and 2 add up to 3, the levels with sizes 0 and -1 vanish, and the best
    // bid comes first.
    EXPECT_EQ(levels(raw, "bids"), (QList<std::pair<double, double>>{{100, 3}, {99.5, 1}}));
    // A level limit of 0 means no levels at all, not an unlimited book.
    EXPECT_TRUE(
        levels(CryptoDepthAggregator::mergeBooks({VB{V::Binance, {{1, 1}}, {{2, 1}}}}, 1, 0), "bids").isEmpty());
}
