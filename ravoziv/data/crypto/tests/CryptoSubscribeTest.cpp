// Subscription, keepalive and heartbeat messages per venue, compared as parsed JSON.
#include "Sandbox.h"
#include "data/crypto/CryptoExchange.h"
#include "data/crypto/CryptoSubscribe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

using namespace quorvane;
using V = CryptoDepthVenues;

namespace {

// Comparing objects ignores the order of keys and any spacing. Text that is not a JSON object
// gives an empty object, so bare words such as "ping" have to be compared as text instead.
QJsonObject parsed(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

// The venue is a plain int so that a row can also hold a number outside the enum, such as 99. An
// empty expected list means that nothing is sent on connect.
struct SubRow {
    int venue;
    QStringList symbols;
    QList<QByteArray> expected; // compact JSON per message, or a bare word
};

} // namespace

TEST(CryptoSubscribe, OnConnectMessagesPerVenue) {
    // The time is in milliseconds, and the last three digits are not zero so that a conversion
    // shows: Gate's message must carry 1700000000, in whole seconds.
    const qint64 now = 1700000000123;
    // Venues differ in how they group symbols: Bybit, Kraken and Gemini take them all in one
    // message, Hyperliquid needs one message per symbol. Binance has no message because its
    // streams are named in the socket address, and dYdX and KuCoin wait for the server's greeting.
    // Bitstamp's channel name needs the symbol in lower case.
    const QList<SubRow> rows = {
        {V::Binance, {"BTCUSDT"}, {}},
        {V::Bybit,
         {"BTCUSDT", "ETHUSDT", "SOLUSDT"},
         {R"({"op":"subscribe","args":["orderbook.50.BTCUSDT","orderbook.50.ETHUSDT","orderbook.50.SOLUSDT"]})"}},
        {V::Okx, {"BTC-USDT-SWAP"}, {R"({"op":"subscribe","args":[{"channel":"books","instId":"BTC-USDT-SWAP"}]})"}},
        {V::Kraken,
         {"BTC/USD", "ETH/USD"},
         {R"({"method":"subscribe","params":{"channel":"book","symbol":["BTC/USD","ETH/USD"],"depth":25}})"}},
        {V::Hyperliquid,
         {"BTC", "ETH", "SOL"},
         {R"({"method":"subscribe","subscription":{"type":"l2Book","coin":"BTC"}})",
          R"({"method":"subscribe","subscription":{"type":"l2Book","coin":"ETH"}})",
          R"({"method":"subscribe","subscription":{"type":"l2Book","coin":"SOL"}})"}},
        {V::Deribit,
         {"BTC-PERPETUAL"},
         {R"({"jsonrpc":"2.0","method":"public/subscribe","params":{"channels":["book.BTC-PERPETUAL.100ms"]}})"}},
        {V::Bitget,
         {"BTCUSDT"},
         {R"({"op":"subscribe","args":[{"instType":"USDT-FUTURES","channel":"books15","instId":"BTCUSDT"}]})"}},
        {V::CryptoCom,
         {"BTCUSD-PERP"},
         {R"({"id":1,"method":"subscribe","params":{"channels":["book.BTCUSD-PERP.50"]}})"}},
        {V::Bitstamp, {"BTCUSD"}, {R"({"event":"bts:subscribe","data":{"channel":"order_book_btcusd"}})"}},
        {V::Gemini,
         {"BTCUSD", "ETHUSD"},
         {R"({"type":"subscribe","subscriptions":[{"name":"l2","symbols":["BTCUSD","ETHUSD"]}]})"}},
        {V::Coinbase,
         {"BTC-USD"},
         {R"({"type":"subscribe","product_ids":["BTC-USD"],"channel":"level2"})",
          R"({"type":"subscribe","channel":"heartbeats"})"}},
        {V::KrakenFutures, {"PF_XBTUSD"}, {R"({"event":"subscribe","feed":"book","product_ids":["PF_XBTUSD"]})"}},
        {V::Dydx, {"BTC-USD"}, {}},
        {V::Bitfinex,
         {"tBTCF0:USTF0"},
         {R"({"event":"subscribe","channel":"book","symbol":"tBTCF0:USTF0","prec":"P0","freq":"F0","len":"25"})"}},
        {V::Gate,
         {"BTC_USDT"},
         {R"({"time":1700000000,"channel":"futures.order_book","event":"subscribe","payload":["BTC_USDT","20","0"]})"}},
        {V::Mexc, {"BTC_USDT"}, {R"({"method":"sub.depth.full","param":{"symbol":"BTC_USDT","limit":20}})"}},
        {V::KuCoin, {"XBTUSDTM"}, {}},
        {V::Htx, {"BTC-USDT"}, {R"({"sub":"market.BTC-USDT.depth.step0","id":"quorvane"})"}},
        {V::Backpack, {"BTC_USDC_PERP"}, {R"({"method":"SUBSCRIBE","params":["depth.BTC_USDC_PERP"]})"}},
        {V::Woo,
         {"PERP_BTC_USDT"},
         {R"({"id":"quorvane","cmd":"SUBSCRIBE","params":["orderbookupdate@PERP_BTC_USDT@50"]})"}},
        {V::Bitmex, {"XBTUSDT"}, {R"({"op":"subscribe","args":["orderBook10:XBTUSDT"]})"}},
        {99, {"BTC"}, {}},
    };
    for (const SubRow& row : rows) {
        const QStringList got = cryptosub::subscribeOnConnect(row.venue, row.symbols, now);
        // This must be an ASSERT, because the loop below reads expected[i] for each message
        // received and would run past the end of a shorter list.
        ASSERT_EQ(got.size(), row.expected.size()) << "venue " << row.venue;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(parsed(got[i]), QJsonDocument::fromJson(row.expected[i]).object())
                << "venue " << row.venue << ": " << got[i].toStdString();
            // Parsing hides spacing, so compactness is checked on the raw text. This works because
            // none of the expected texts contains a space.
            EXPECT_FALSE(got[i].contains(u' ')) << "compact JSON";
        }
    }
}

// A number sent as text, or the reverse, is easy to introduce in an edit. These checks name the
// field concerned: Bitfinex's len is the text "25", while depth, id and limit are numbers.
TEST(CryptoSubscribe, NumbersAndTextsKeepTheirJsonTypes) {
    const QJsonObject kraken = parsed(cryptosub::subscribeOnConnect(V::Kraken, {"BTC/USD"}, 0).first());
    EXPECT_TRUE(kraken["params"].toObject()["depth"].isDouble());
    const QJsonObject bfx = parsed(cryptosub::subscribeOnConnect(V::Bitfinex, {"tBTCUSD"}, 0).first());
    EXPECT_TRUE(bfx["len"].isString());
    const QJsonObject cro = parsed(cryptosub::subscribeOnConnect(V::CryptoCom, {"BTCUSD-PERP"}, 0).first());
    EXPECT_TRUE(cro["id"].isDouble());
    const QJsonObject mexc = parsed(cryptosub::subscribeOnConnect(V::Mexc, {"BTC_USDT"}, 0).first());
    EXPECT_TRUE(mexc["param"].toObject()["limit"].isDouble());
}

TEST(CryptoSubscribe, GreetingSubscriptionsForDydxAndKucoin) {
    const qint64 now = 1700000000123;
    // Two symbols give two messages, and checking the second one shows that each message takes its
    // own symbol rather than repeating the first.
    const QStringList dydx = cryptosub::subscribeOnGreeting(V::Dydx, {"BTC-USD", "ETH-USD"}, now);
    ASSERT_EQ(dydx.size(), 2);
    EXPECT_EQ(parsed(dydx[1]), (QJsonObject{{"type", "subscribe"}, {"channel", "v4_orderbook"}, {"id", "ETH-USD"}}));
    const QStringList ku = cryptosub::subscribeOnGreeting(V::KuCoin, {"XBTUSDTM"}, now);
    ASSERT_EQ(ku.size(), 1);
    // The id is the current time in milliseconds, sent as text and not as a number.
    EXPECT_EQ(parsed(ku[0]), (QJsonObject{{"id", "1700000000123"},
                                          {"type", "subscribe"},
                                          {"topic", "/contractMarket/level2Depth50:XBTUSDTM"},
                                          {"response", true}}));
    // A venue that subscribes on connect gets nothing here, otherwise it would be subscribed
    // twice.
    EXPECT_TRUE(cryptosub::subscribeOnGreeting(V::Bybit, {"BTCUSDT"}, now).isEmpty());
}

TEST(CryptoSubscribe, KeepaliveAndHeartbeatAnswers) {
    const qint64 now = 1700000000123;
    struct Row {
        int venue;
        QByteArray expected; // JSON object, a bare word, or empty for the ping frame alone
    };
    // The time takes three forms: Gate has whole seconds as a number, KuCoin has milliseconds as
    // text, and Woo has milliseconds as a number. Venues with an empty text get no message of
    // their own from this function.
    const Row rows[] = {
        {V::Bybit, R"({"op":"ping"})"},
        {V::Okx, "ping"},
        {V::Bitget, "ping"},
        {V::Bitmex, "ping"},
        {V::Kraken, R"({"method":"ping"})"},
        {V::Hyperliquid, R"({"method":"ping"})"},
        {V::Mexc, R"({"method":"ping"})"},
        {V::KrakenFutures, R"({"event":"ping"})"},
        {V::Gate, R"({"time":1700000000,"channel":"futures.ping"})"},
        {V::KuCoin, R"({"id":"1700000000123","type":"ping"})"},
        {V::Woo, R"({"cmd":"PING","ts":1700000000123})"},
        {V::Binance, ""},
        {V::CryptoCom, ""},
        {V::Htx, ""},
        {V::Coinbase, ""},
    };
    for (const Row& r : rows) {
        const QString got = cryptosub::keepaliveText(r.venue, now);
        // The first character decides how to compare. Parsing "ping" or an empty text would give
        // an empty object on both sides and hide a difference.
        if (r.expected.startsWith('{'))
            EXPECT_EQ(parsed(got), QJsonDocument::fromJson(r.expected).object()) << r.venue;
        else
            EXPECT_EQ(got, QString::fromLatin1(r.expected)) << r.venue;
    }
    // The answer returns the server's id as the same number. At 13 digits it is far below 2^53, so
    // a double holds it exactly.
    EXPECT_EQ(parsed(cryptosub::cryptoComHeartbeatAnswer(QJsonValue(1587523073344.0))),
              (QJsonObject{{"id", 1587523073344.0}, {"method", "public/respond-heartbeat"}}));
    const QString pong = cryptosub::htxPong(QJsonDocument::fromJson(R"({"ping":1492420473027})").object()["ping"]);
    // The pong is compared as text to make sure the number is written out in full, without an
    // exponent or a decimal point.
    EXPECT_EQ(pong, QStringLiteral(R"({"pong":1492420473027})"));
}

TEST(CryptoSubscribe, SocketAddresses) {
    testkit::Sandbox sandbox;
    // Binance takes its subscriptions in the address: each symbol in lower case with its depth
    // suffix, joined by "/".
    EXPECT_EQ(cryptosub::wsUrl(V::Binance, {"BTCUSDT", "ETHUSDT"}, {}),
              QStringLiteral("wss://fstream.binance.com/stream?streams=btcusdt@depth20@100ms/ethusdt@depth20@100ms"));
    EXPECT_EQ(cryptosub::wsUrl(V::Okx, {"BTC-USDT-SWAP"}, {}), QStringLiteral("wss://ws.okx.com:8443/ws/v5/public"));
    // KuCoin has no fixed address. It is handed in as the third argument and used unchanged, token
    // included; until it is known the result is empty.
    EXPECT_TRUE(cryptosub::wsUrl(V::KuCoin, {"XBTUSDTM"}, {}).isEmpty());
    EXPECT_EQ(cryptosub::wsUrl(V::KuCoin, {"XBTUSDTM"}, "wss://x/endpoint?token=t"),
              QStringLiteral("wss://x/endpoint?token=t"));
    // Every venue's socket is secure.
    for (int v = 0; v < V::ExchangeCount; ++v) {
        // KuCoin is left out because without that argument its address is empty and the check on
        // the prefix would fail.
        if (v != V::KuCoin) {
            EXPECT_TRUE(cryptosub::wsUrl(v, {"X"}, {}).startsWith(QLatin1String("wss://"))) << v;
        }
    }
    // The setting replaces the host and port while the venue's path is still appended. The closing
    // slash is dropped first, so the result has no double slash.
    QSettings().setValue(QStringLiteral("cryptoVenues/bybit_ws"), QStringLiteral("wss://127.0.0.1:9/"));
    EXPECT_EQ(cryptosub::wsUrl(V::Bybit, {"BTCUSDT"}, {}), QStringLiteral("wss://127.0.0.1:9/v5/public/linear"));
    // Removing the group name deletes every key below it, so the override does not outlast this
    // test.
    QSettings().remove(QStringLiteral("cryptoVenues"));
}

TEST(CryptoSubscribe, SymbolsAreUpperCasedExceptBitfinex) {
    // Outer spaces go and the letters become upper case. The next check shows the exception:
    // Bitfinex symbols start with a lower-case "t" that must survive, so they are trimmed only.
    EXPECT_EQ(cryptovenue::normaliseSymbol(V::Bitstamp, "  btcusd "), QStringLiteral("BTCUSD"));
    EXPECT_EQ(cryptovenue::normaliseSymbol(V::Bitfinex, " tBTCF0:USTF0 "), QStringLiteral("tBTCF0:USTF0"));
    // Wrapping the expected name in std::string makes this a comparison of the characters, not of
    // addresses.
    EXPECT_EQ(cryptovenue::depthVenue(V::Bitmex)->displayName, std::string("BitMEX"));
    // 21 is one past the last venue, so this pins the upper edge: the lookup returns null there,
    // and callers have to check before using the pointer.
    EXPECT_EQ(cryptovenue::depthVenue(21), nullptr);
}
