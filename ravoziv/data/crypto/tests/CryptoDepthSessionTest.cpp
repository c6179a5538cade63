// The depth session over wss against the test kit's TLS gateway and HTTPS service: stream
// addresses, subscriptions, REST preparation, compressed frames, reconnecting and keepalive.
#include "CryptoTestTls.h"
#include "Deadlines.h"
#include "HttpService.h"
#include "WsGateway.h"
#include "data/WebSocketLimits.h"
#include "data/crypto/CryptoDepthSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <zlib.h>

#include <future>
#include <utility>

using namespace quorvane;
using namespace quorvane::testkit;
using V = CryptoDepthVenues;

namespace {

struct DepthWorld {
    cryptotest::VenueHosts hosts;
    WsGateway gateway;
    HttpService http;
    CryptoDepthSession session;
    QStringList statuses, errors, notices;
    QList<std::pair<QString, QJsonObject>> books;
    int halts = 0;

    explicit DepthWorld(const char* slug) {
        const TestPki& pki = cryptotest::trustedPki();
        EXPECT_TRUE(gateway.listenTls(pki.serverCertPem, pki.serverKeyPem));
        http.setTls(pki.serverCertPem, pki.serverKeyPem);
        EXPECT_TRUE(http.start());
        hosts.set(QStringLiteral("cryptoVenues/%1_ws").arg(QLatin1String(slug)), gateway.baseUrl());
        hosts.set(QStringLiteral("cryptoVenues/%1_rest").arg(QLatin1String(slug)), http.baseUrl());
        QObject::connect(&session, &CryptoDepthSession::statusChanged, [this](const QString& s) { statuses << s; });
        QObject::connect(&session, &CryptoDepthSession::errorOccurred, [this](const QString& s) { errors << s; });
        QObject::connect(&session, &CryptoDepthSession::noticeOccurred, [this](const QString& s) { notices << s; });
        QObject::connect(&session, &CryptoDepthSession::booksHalted, [this] { ++halts; });
        QObject::connect(&session, &CryptoDepthSession::marketDepthReceived,
                         [this](const QString& sym, const QJsonObject& b) {
                             books.append({sym, b});
                         });
    }
    bool waitBooks(int n) {
        return WsGateway::waitFor([&] { return books.size() >= n; }, 5000);
    }
};

QByteArray gzipped(const QByteArray& in) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(in.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

double firstSize(const QJsonObject& book, const char* side) {
    return book.value(QLatin1String(side)).toArray().at(0).toObject().value(QLatin1String("size")).toDouble();
}
// One side of an emitted book as (price, size) pairs, best first.
using Side = QList<std::pair<double, double>>;
Side sideOf(const QJsonObject& book, const char* key) {
    Side out;
    for (const QJsonValue& v : book.value(QLatin1String(key)).toArray())
        out.append({v["price"].toDouble(), v["size"].toDouble()});
    return out;
}
double firstPrice(const QJsonObject& book, const char* side) {
    return book.value(QLatin1String(side)).toArray().at(0).toObject().value(QLatin1String("price")).toDouble();
}

} // namespace

TEST(CryptoDepthSession, BinanceNamesItsStreamsInTheAddressAndSendsNothing) {
    DepthWorld w("binance");
    w.session.connectExchange(V::Binance, {" btcusdt ", "", "ETHUSDT"});
    EXPECT_EQ(w.session.symbols(), (QList<QString>{"BTCUSDT", "ETHUSDT"}));
    ASSERT_TRUE(w.gateway.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return w.statuses.size() >= 2; }, 5000));
    EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live"}));
    const QUrl url = w.gateway.requestUrl(0);
    EXPECT_EQ(url.path(), QStringLiteral("/stream"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue("streams"), QStringLiteral("btcusdt@depth20@100ms/ethusdt@depth20@100ms"));
    w.gateway.sendToAll(
        R"({"stream":"btcusdt@depth20@100ms","data":{"s":"BTCUSDT","b":[["100.5","2"]],"a":[["101","3"]]}})");
    ASSERT_TRUE(w.waitBooks(1));
    EXPECT_EQ(w.books[0].first, QStringLiteral("BTCUSDT"));
    EXPECT_EQ(firstPrice(w.books[0].second, "bids"), 100.5);
    EXPECT_TRUE(w.gateway.frameTexts().isEmpty());
}

// A venue that sends one message past any book's size: the stream ends (and connects again)
// instead of the message being kept whole in memory and read; nothing after it is taken on
// that connection.
TEST(CryptoDepthSession, AMessagePastTheCapEndsTheStream) {
    DepthWorld w("binance");
    w.session.connectExchange(V::Binance, {"BTCUSDT"});
    ASSERT_TRUE(w.gateway.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return w.statuses.contains(QStringLiteral("Live")); }, kMustHappenMs));
    w.gateway.sendToAll(QString(kMaxWebSocketMessageBytes + 1, QLatin1Char(' ')));
    w.gateway.sendToAll(
        R"({"stream":"btcusdt@depth20@100ms","data":{"s":"BTCUSDT","b":[["100.5","2"]],"a":[["101","3"]]}})");
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return w.statuses.contains(QStringLiteral("Offline")) || !w.books.isEmpty(); }, kMustHappenMs));
    EXPECT_TRUE(w.statuses.contains(QStringLiteral("Offline"))) << w.statuses.join(" | ").toStdString();
    EXPECT_TRUE(w.books.isEmpty());
}

TEST(CryptoDepthSession, BlankSymbolsAreRefusedWithoutConnecting) {
    DepthWorld w("bybit");
    w.session.connectExchange(V::Bybit, {" ", ""});
    EXPECT_EQ(w.errors, QStringList{"no symbols"});
    EXPECT_TRUE(w.statuses.isEmpty());
    EXPECT_TRUE(w.session.symbols().isEmpty());
    EXPECT_EQ(w.gateway.connectionCount(), 0);
}

// A connect the session refuses (another venue picked, its symbol field left blank) leaves the
// stream that runs as it was: its frames are still read as its venue's, and a drop of it still
// connects it again.
TEST(CryptoDepthSession, ARefusedConnectLeavesTheRunningStreamAsItWas) {
    DepthWorld w("bybit");
    w.session.setClockDivisor(100);
    w.session.connectExchange(V::Bybit, {"BTCUSDT"});
    ASSERT_TRUE(w.gateway.waitForFrames(1)) << "the subscription";
    w.gateway.sendToAll(
        R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["100","1"]],"a":[],"u":1}})");
    ASSERT_TRUE(w.waitBooks(1));

    w.session.connectExchange(V::Okx, {" "});
    EXPECT_EQ(w.errors, QStringList{"no symbols"});
    EXPECT_EQ(w.session.symbols(), QList<QString>{"BTCUSDT"});
    EXPECT_TRUE(w.session.wsUrl().endsWith(QLatin1String("/v5/public/linear"))) << w.session.wsUrl().toStdString();
    w.gateway.sendToAll(
        R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["99","2"]],"a":[],"u":2}})");
    ASSERT_TRUE(w.waitBooks(2)) << "the Bybit stream's frames were read as another venue's";
    EXPECT_EQ(sideOf(w.books[1].second, "bids"), (Side{{100, 1}, {99, 2}}));

    w.gateway.dropAll();
    ASSERT_TRUE(WsGateway::waitFor([&] { return w.gateway.connectionCount() >= 2; }, 8000))
        << "the dropped stream was not connected again";
    ASSERT_TRUE(WsGateway::waitFor([&] { return w.gateway.frameTexts(1).size() >= 1; }, 5000));
    EXPECT_TRUE(w.gateway.frameTexts(1)[0].contains(QLatin1String("orderbook.50.BTCUSDT")));
}

TEST(CryptoDepthSession, BybitSubscribesOnConnectAndReportsARejectFrame) {
    DepthWorld w("bybit");
    w.gateway.setScript([](const QString& frame) -> QStringList {
        if (frame.contains(QLatin1String("ETHUSDT")))
            return {R"({"success":false,"ret_msg":"Invalid symbol :[orderbook.50.NOPE]","op":"subscribe"})"};
        return {};
    });
    w.session.connectExchange(V::Bybit, {"BTCUSDT", "ETHUSDT"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    EXPECT_EQ(QJsonDocument::fromJson(w.gateway.frameTexts()[0].toUtf8()).object(),
              QJsonDocument::fromJson(R"({"op":"subscribe","args":["orderbook.50.BTCUSDT","orderbook.50.ETHUSDT"]})")
                  .object());
    ASSERT_TRUE(WsGateway::waitFor([&] { return !w.errors.isEmpty(); }, 5000));
    EXPECT_EQ(w.errors, QStringList{"Invalid symbol :[orderbook.50.NOPE]"});
    EXPECT_EQ(w.statuses.last(), QStringLiteral("Live"));
}

TEST(CryptoDepthSession, KucoinContractsBulletWelcomeThenSubscribe) {
    DepthWorld w("kucoin");
    w.http.setReply("/api/v1/contracts/active",
                    HttpReply::json(R"({"code":"200000","data":[{"symbol":"XBTUSDTM","multiplier":0.001}]})"));
    const QString endpoint = w.gateway.baseUrl() + QStringLiteral("/endpoint");
    w.http.setReply(
        "/api/v1/bullet-public",
        HttpReply::json(
            QStringLiteral(
                R"({"code":"200000","data":{"token":"tok123","instanceServers":[{"endpoint":"%1","pingInterval":18000}]}})")
                .arg(endpoint)
                .toUtf8()));
    w.gateway.setScript([](const QString&) { return QStringList(); });
    w.session.connectExchange(V::KuCoin, {"XBTUSDTM"});
    ASSERT_TRUE(w.gateway.waitForConnections(1));
    const auto reqs = w.http.requests();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].path, QStringLiteral("/api/v1/contracts/active"));
    EXPECT_EQ(reqs[1].method, QByteArray("POST"));
    EXPECT_EQ(reqs[1].path, QStringLiteral("/api/v1/bullet-public"));
    const QUrl url = w.gateway.requestUrl(0);
    EXPECT_EQ(url.path(), QStringLiteral("/endpoint"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue("token"), QStringLiteral("tok123"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue("connectId").size(), 36);
    ASSERT_TRUE(WsGateway::waitFor([&] { return w.session.isConnected(); }, 5000));
    EXPECT_TRUE(w.gateway.frameTexts().isEmpty()) << "KuCoin waits for its welcome";
    w.gateway.sendToAll(R"({"id":"x","type":"welcome"})");
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    const QJsonObject sub = QJsonDocument::fromJson(w.gateway.frameTexts()[0].toUtf8()).object();
    EXPECT_EQ(sub["topic"].toString(), QStringLiteral("/contractMarket/level2Depth50:XBTUSDTM"));
    w.gateway.sendToAll(
        R"({"type":"message","topic":"/contractMarket/level2Depth50:XBTUSDTM","data":{"bids":[["89720.9",513]],"asks":[["89721",906]]}})");
    ASSERT_TRUE(w.waitBooks(1));
    EXPECT_NEAR(firstSize(w.books[0].second, "bids"), 0.513, 1e-12);
}

TEST(CryptoDepthSession, HtxInflatesAnswersPingsAndDropsABomb) {
    DepthWorld w("htx");
    w.http.setReply("/linear-swap-api/v1/swap_contract_info",
                    HttpReply::json(R"({"status":"ok","data":[{"contract_code":"BTC-USDT","contract_size":0.001}]})"));
    w.session.connectExchange(V::Htx, {"BTC-USDT"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    EXPECT_EQ(w.gateway.frameTexts()[0], QStringLiteral(R"({"id":"quorvane","sub":"market.BTC-USDT.depth.step0"})"));
    w.gateway.sendBinaryToAll(gzipped(R"({"ping":1492420473027})"));
    ASSERT_TRUE(w.gateway.waitForFrames(2));
    EXPECT_EQ(w.gateway.frameTexts()[1], QStringLiteral(R"({"pong":1492420473027})"));
    // A frame that would inflate past 8 MiB is dropped; the stream goes on.
    QByteArray bomb = R"({"ch":"market.BTC-USDT.depth.step0","tick":{"bids":[[1,1]],"asks":[]},"pad":")";
    bomb += QByteArray(9 * 1024 * 1024, 'a') + "\"}";
    w.gateway.sendBinaryToAll(gzipped(bomb));
    w.gateway.sendToAll(R"({"ch":"market.BTC-USDT.depth.step0","tick":{"bids":[[2,2]],"asks":[]}})"); // text: ignored
    w.gateway.sendBinaryToAll(
        gzipped(R"({"ch":"market.BTC-USDT.depth.step0","tick":{"bids":[[13071.9,38]],"asks":[[13081.9,197]]}})"));
    ASSERT_TRUE(w.waitBooks(1));
    EXPECT_EQ(w.books.size(), 1);
    EXPECT_EQ(firstPrice(w.books[0].second, "bids"), 13071.9);
    EXPECT_NEAR(firstSize(w.books[0].second, "bids"), 0.038, 1e-12);
}

// A venue whose books count contracts, with no size for a symbol's contract (the list failed
// or does not name it): the ladder shows contracts, and the trader is told so while the stream
// stays live.
TEST(CryptoDepthSession, SizesLeftInContractsForWantOfTheContractListAreSaid) {
    struct Row {
        const char* name;
        const char* slug;
        V::Exchange venue;
        const char* path;
        HttpReply list;
        QList<QString> symbols;
        const char* book;
        const char* saidStart; // the notice up to the reason
        const char* saidEnd;
        double firstBidSize;
    };
    const QList<Row> rows = {
        {"a list that fails", "gate", V::Gate, "/api/v4/futures/usdt/contracts", HttpReply::withStatus(503),
         {"BTC_USDT"},
         R"({"channel":"futures.order_book","event":"all","result":{"contract":"BTC_USDT","bids":[{"p":"97.0","s":2245}],"asks":[]}})",
         "Gate gave no contract size for BTC_USDT (its contract list could not be read: ",
         ") — sizes are shown in contracts, not coins", 2245},
        {"a list without the symbol", "mexc", V::Mexc, "/api/v1/contract/detail",
         HttpReply::json(R"({"success":true,"data":[{"symbol":"BTC_USDT","contractSize":0.0001}]})"),
         {"BTC_USDT", "ETH_USDT"},
         R"({"channel":"push.depth.full","symbol":"BTC_USDT","data":{"bids":[[6858,100,1]],"asks":[]}})",
         "MEXC gave no contract size for ETH_USDT (not in its contract list",
         ") — sizes are shown in contracts, not coins", 0.01},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DepthWorld w(r.slug);
        w.http.setReply(r.path, r.list);
        w.session.connectExchange(r.venue, r.symbols);
        ASSERT_TRUE(w.gateway.waitForFrames(1));
        w.gateway.sendToAll(QString::fromUtf8(r.book));
        ASSERT_TRUE(w.waitBooks(1));
        ASSERT_EQ(w.notices.size(), 1) << w.notices.join(" | ").toStdString();
        EXPECT_TRUE(w.notices[0].startsWith(QString::fromUtf8(r.saidStart))) << w.notices[0].toStdString();
        EXPECT_TRUE(w.notices[0].endsWith(QString::fromUtf8(r.saidEnd))) << w.notices[0].toStdString();
        EXPECT_NEAR(firstSize(w.books[0].second, "bids"), r.firstBidSize, 1e-12);
        EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
        EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live"}));

        // The stream drops and the session reconnects on its own, reading the list again: the
        // same words are not said again.
        w.session.setClockDivisor(100);
        w.gateway.dropAll();
        // Subscribed again on a second connection, after the list was read.
        ASSERT_TRUE(WsGateway::waitFor([&] { return !w.gateway.frameTexts(1).isEmpty(); }, kMustHappenMs));
        EXPECT_EQ(w.http.requests().size(), 2) << "the contract list is read again";
        EXPECT_EQ(w.notices.size(), 1) << w.notices.join(" | ").toStdString();
        // A connect made by the trader says it again.
        w.session.connectExchange(r.venue, r.symbols);
        ASSERT_TRUE(WsGateway::waitFor([&] { return !w.gateway.frameTexts(2).isEmpty(); }, kMustHappenMs));
        ASSERT_EQ(w.notices.size(), 2) << w.notices.join(" | ").toStdString();
        EXPECT_EQ(w.notices[1], w.notices[0]);
    }
    // With every size at hand nothing is said.
    DepthWorld w("gate");
    w.http.setReply("/api/v4/futures/usdt/contracts",
                    HttpReply::json(R"([{"name":"BTC_USDT","quanto_multiplier":"0.0001"}])"));
    w.session.connectExchange(V::Gate, {"BTC_USDT"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    EXPECT_TRUE(w.notices.isEmpty()) << w.notices.join(" | ").toStdString();
}

// OKX counts a swap's book in contracts (0.01 BTC each on BTC-USDT-SWAP): shown as sent, a
// ladder beside Binance's would read a hundred times the coins that rest. Its spot pairs count
// coins, and its inverse swaps count dollars, so those stay as sent, and only the latter is said.
TEST(CryptoDepthSession, OkxSwapBooksAreSizedInCoinsFromTheInstrumentList) {
    DepthWorld w("okx");
    w.http.setReply("/api/v5/public/instruments?instType=SWAP",
                    HttpReply::json(R"({"code":"0","data":[
                        {"instId":"BTC-USDT-SWAP","ctType":"linear","ctVal":"0.01","ctValCcy":"BTC"},
                        {"instId":"ETH-USDT-SWAP","ctType":"linear","ctVal":"0.1","ctValCcy":"ETH"},
                        {"instId":"BTC-USD-SWAP","ctType":"inverse","ctVal":"100","ctValCcy":"USD"}]})"));
    w.session.connectExchange(V::Okx, {"BTC-USDT-SWAP", "ETH-USDT-SWAP", "BTC-USD-SWAP", "BTC-USDT"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    ASSERT_EQ(w.http.requests().size(), 1);
    EXPECT_EQ(w.http.requests()[0].target, QStringLiteral("/api/v5/public/instruments?instType=SWAP"));
    ASSERT_EQ(w.notices.size(), 1) << w.notices.join(" | ").toStdString();
    EXPECT_TRUE(w.notices[0].startsWith(QLatin1String("OKX gave no contract size for BTC-USD-SWAP (not in its")))
        << w.notices[0].toStdString();
    const struct {
        const char* symbol;
        double bidSize, askSize; // as the ladder gets them
    } rows[] = {
        {"BTC-USDT-SWAP", 4.15, 0.2}, {"ETH-USDT-SWAP", 41.5, 2}, {"BTC-USD-SWAP", 415, 20}, {"BTC-USDT", 415, 20}};
    int seq = 10;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.symbol);
        const int before = int(w.books.size());
        // A snapshot, then an update on the same contracts.
        w.gateway.sendToAll(QStringLiteral(R"({"arg":{"channel":"books","instId":"%1"},"action":"snapshot","data":[)"
                                           R"({"bids":[["100.5","415","0","3"]],"asks":[["101","7","0","1"]],)"
                                           R"("seqId":%2,"prevSeqId":-1}]})")
                                .arg(QLatin1String(r.symbol))
                                .arg(seq));
        w.gateway.sendToAll(QStringLiteral(R"({"arg":{"channel":"books","instId":"%1"},"action":"update","data":[)"
                                           R"({"bids":[],"asks":[["101","20","0","2"]],"seqId":%2,"prevSeqId":%3}]})")
                                .arg(QLatin1String(r.symbol))
                                .arg(seq + 1)
                                .arg(seq));
        seq += 2;
        ASSERT_TRUE(w.waitBooks(before + 2));
        const QJsonObject& book = w.books.last().second;
        EXPECT_EQ(w.books.last().first, QLatin1String(r.symbol));
        EXPECT_EQ(sideOf(book, "bids").size(), 1);
        EXPECT_NEAR(firstSize(book, "bids"), r.bidSize, 1e-9);
        EXPECT_NEAR(firstSize(book, "asks"), r.askSize, 1e-9);
    }
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
}

// OKX lists its dated futures apart from its swaps: a dated future's book was left in
// contracts (415 where 4.15 BTC rest) under "not in its contract list", and a connect of spot
// pairs alone waited on the whole swap list before its stream opened.
TEST(CryptoDepthSession, OkxReadsTheInstrumentListsItsSymbolsNeedAndNoOther) {
    const QString swaps = QStringLiteral("/api/v5/public/instruments?instType=SWAP");
    const QString futures = QStringLiteral("/api/v5/public/instruments?instType=FUTURES");
    const struct {
        const char* name;
        QList<QString> symbols;
        QStringList lists; // read, in order
        const char* sized;  // a symbol whose 415 contracts are 4.15 BTC
    } rows[] = {
        {"spot pairs alone", {"BTC-USDT", "ETH-USDT"}, {}, nullptr},
        {"a dated future", {"BTC-USDT-250328", "BTC-USDT"}, {futures}, "BTC-USDT-250328"},
        {"a swap and a dated future", {"BTC-USDT-SWAP", "BTC-USDT-250328"}, {swaps, futures}, "BTC-USDT-250328"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        DepthWorld w("okx");
        w.http.setReply(swaps, HttpReply::json(R"({"code":"0","data":[
                            {"instId":"BTC-USDT-SWAP","ctType":"linear","ctVal":"0.01","ctValCcy":"BTC"}]})"));
        w.http.setReply(futures, HttpReply::json(R"({"code":"0","data":[
                            {"instId":"BTC-USDT-250328","ctType":"linear","ctVal":"0.01","ctValCcy":"BTC"},
                            {"instId":"BTC-USD-250328","ctType":"inverse","ctVal":"100","ctValCcy":"USD"}]})"));
        w.session.connectExchange(V::Okx, r.symbols);
        ASSERT_TRUE(w.gateway.waitForFrames(1));
        QStringList read;
        for (const auto& q : w.http.requests())
            read.append(q.target);
        EXPECT_EQ(read.join(u' ').toStdString(), r.lists.join(u' ').toStdString());
        EXPECT_TRUE(w.notices.isEmpty()) << w.notices.join(" | ").toStdString();
        if (!r.sized)
            continue;
        w.gateway.sendToAll(QStringLiteral(R"({"arg":{"channel":"books","instId":"%1"},"action":"snapshot","data":[)"
                                           R"({"bids":[["100.5","415","0","3"]],"asks":[],"seqId":10,"prevSeqId":-1}]})")
                                .arg(QLatin1String(r.sized)));
        ASSERT_TRUE(w.waitBooks(1));
        EXPECT_EQ(w.books.last().first, QLatin1String(r.sized));
        EXPECT_NEAR(firstSize(w.books.last().second, "bids"), 4.15, 1e-9);
    }
}

TEST(CryptoDepthSession, BackpackSnapshotArrivingAfterUpdatesReplacesThem) {
    DepthWorld w("backpack");
    HttpReply snap = HttpReply::json(R"({"bids":[["99","5"]],"asks":[["101","6"]],"lastUpdateId":"10"})");
    snap.delayMs = 400;
    w.http.setReply("/api/v1/depth", snap);
    w.session.connectExchange(V::Backpack, {"BTC_USDC_PERP"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    // The snapshot request and the subscription leave together; either may be read first.
    ASSERT_TRUE(WsGateway::waitFor([&] { return !w.http.requests().isEmpty(); }, 5000));
    EXPECT_EQ(w.http.requests().value(0).target, QStringLiteral("/api/v1/depth?symbol=BTC_USDC_PERP"));
    w.gateway.sendToAll(
        R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP","b":[["98","1"]],"a":[]}})");
    ASSERT_TRUE(w.waitBooks(1));
    EXPECT_EQ(firstPrice(w.books[0].second, "bids"), 98.0);
    ASSERT_TRUE(w.waitBooks(2));
    const QJsonObject after = w.books[1].second;
    EXPECT_EQ(after["bids"].toArray().size(), 1);
    EXPECT_EQ(firstPrice(after, "bids"), 99.0);
    EXPECT_EQ(firstPrice(after, "asks"), 101.0);
}

// Backpack's snapshot names the last update it holds: the stream's updates after it that came
// first are laid on it again, and the ones it already holds that come after it are not.
TEST(CryptoDepthSession, ABackpackSnapshotIsBroughtUpToDateWithTheUpdatesItDoesNotHold) {
    const auto update = [](int first, int last, const char* bids, const char* asks) {
        return QStringLiteral(R"({"stream":"depth.BTC_USDC_PERP","data":{"e":"depthUpdate","s":"BTC_USDC_PERP",)"
                              R"("b":%3,"a":%4,"U":%1,"u":%2}})")
            .arg(first)
            .arg(last)
            .arg(QLatin1String(bids), QLatin1String(asks));
    };
    {
        SCOPED_TRACE("the snapshot comes after two updates, one of which it holds");
        DepthWorld w("backpack");
        // Set at the latest as the test leaves, before the service waits for its answer.
        struct Release {
            std::promise<void> p;
            bool done = false;
            void now() {
                if (!std::exchange(done, true))
                    p.set_value();
            }
            ~Release() { now(); }
        } release;
        std::shared_future<void> released = release.p.get_future().share();
        HttpReply snap;
        snap.computed = [released] {
            released.wait();
            return HttpReply::json(R"({"bids":[["99","5"]],"asks":[["101","6"]],"lastUpdateId":"10"})");
        };
        w.http.setReply("/api/v1/depth", snap);
        w.session.connectExchange(V::Backpack, {"BTC_USDC_PERP"});
        ASSERT_TRUE(w.gateway.waitForFrames(1));
        ASSERT_TRUE(w.http.waitForRequests(1));
        w.gateway.sendToAll(update(9, 10, R"([["98","1"]])", "[]"));
        w.gateway.sendToAll(update(11, 11, R"([["97","2"]])", R"([["101","0"]])"));
        ASSERT_TRUE(w.waitBooks(2));
        release.now();
        ASSERT_TRUE(w.waitBooks(3));
        EXPECT_EQ(sideOf(w.books[2].second, "bids"), (Side{{99, 5}, {97, 2}}));
        EXPECT_EQ(sideOf(w.books[2].second, "asks"), Side{}) << "update 11 took the 101 offer";
    }
    {
        SCOPED_TRACE("the snapshot comes first and is ahead of the stream");
        DepthWorld w("backpack");
        w.http.setReply("/api/v1/depth",
                        HttpReply::json(R"({"bids":[["99","5"]],"asks":[["101","6"]],"lastUpdateId":"20"})"));
        w.session.connectExchange(V::Backpack, {"BTC_USDC_PERP"});
        ASSERT_TRUE(w.waitBooks(1));
        ASSERT_TRUE(w.gateway.waitForFrames(1));
        w.gateway.sendToAll(update(16, 20, R"([["99","0"]])", "[]")); // held by the snapshot already
        w.gateway.sendToAll(update(21, 21, "[]", R"([["102","1"]])"));
        ASSERT_TRUE(w.waitBooks(2));
        EXPECT_EQ(sideOf(w.books.last().second, "bids"), (Side{{99, 5}}));
        EXPECT_EQ(sideOf(w.books.last().second, "asks"), (Side{{101, 6}, {102, 1}}));
        EXPECT_EQ(w.books.size(), 2) << "the update the snapshot holds is not drawn";
    }
}

// Bitfinex keeps its heartbeats going through a maintenance, so only its own word shows that the
// book stands still; a restart or the end of the maintenance asks for a new stream. Either
// halts the books at once; the venue's refusal ("marker") does not.
TEST(CryptoDepthSession, BitfinexMaintenanceIsSaidAndARestartOrItsEndConnectsAgain) {
    struct Row {
        const char* name;
        QStringList infos;       // sent after the first book
        const char* said;        // the first error said
        bool connectsAgain;
    };
    const QList<Row> rows = {
        {"maintenance, then its end",
         {R"({"event":"info","code":20060,"msg":"Entering in Maintenance mode"})",
          R"({"event":"info","code":20061,"msg":"Maintenance ended"})"},
         "Bitfinex is in maintenance: its book stands still until it is back", true},
        {"a restart", {R"({"event":"info","code":20051,"msg":"Stopping. Please try to reconnect"})"},
         "Bitfinex is restarting its stream; the book is rebuilt on a new stream", true},
        {"a greeting during maintenance", {R"({"event":"info","version":2,"serverId":"x","platform":{"status":0}})"},
         "Bitfinex is in maintenance: its book stands still until it is back", false},
        {"a greeting", {R"({"event":"info","version":2,"serverId":"x","platform":{"status":1}})"}, nullptr, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DepthWorld w("bitfinex");
        w.session.connectExchange(V::Bitfinex, {"tBTCUSD"});
        ASSERT_TRUE(w.gateway.waitForFrames(1));
        w.gateway.sendToAll(R"({"event":"subscribed","channel":"book","chanId":7,"symbol":"tBTCUSD","prec":"P0"})");
        w.gateway.sendToAll(R"([7,[[100,1,2],[101,1,-3]]])");
        ASSERT_TRUE(w.waitBooks(1));
        for (const QString& info : r.infos)
            w.gateway.sendToAll(info);
        w.gateway.sendToAll(R"([7,"hb"])");
        w.gateway.sendToAll(R"({"event":"error","msg":"marker","code":1})");
        ASSERT_TRUE(WsGateway::waitFor([&] { return w.errors.contains(QStringLiteral("marker (1)")) ||
                                                    w.gateway.connectionCount() >= 2; },
                                       kMustHappenMs));
        if (r.connectsAgain) {
            // The old stream is closed by the session, the new one subscribes again.
            ASSERT_TRUE(WsGateway::waitFor([&] { return !w.gateway.frameTexts(1).isEmpty(); }, kMustHappenMs));
            EXPECT_TRUE(w.gateway.frameTexts(1).at(0).contains(QLatin1String("tBTCUSD")));
        } else {
            EXPECT_EQ(w.gateway.connectionCount(), 1);
        }
        if (r.said) {
            ASSERT_FALSE(w.errors.isEmpty());
            EXPECT_EQ(w.errors[0], QString::fromUtf8(r.said));
            EXPECT_GE(w.halts, 1) << "the books stand still";
        } else {
            EXPECT_EQ(w.errors, QStringList{"marker (1)"});
            EXPECT_EQ(w.halts, 0) << "a refusal leaves the books streaming";
        }
    }
}

TEST(CryptoDepthSession, ReconnectDelaysDoubleAndStartAgainOnceAStreamHolds) {
    cryptotest::VenueHosts hosts;
    RefusingGateway refusing;
    ASSERT_TRUE(refusing.listen());
    hosts.set("cryptoVenues/bybit_ws", refusing.baseUrl());
    CryptoDepthSession session;
    session.setClockDivisor(100);  // 1 s of the schedule is 10 ms here
    QList<int> delaysAfterOffline; // the wait the drop schedules, read as "Offline" is announced
    QObject::connect(&session, &CryptoDepthSession::statusChanged, [&](const QString& s) {
        if (s == QLatin1String("Offline"))
            delaysAfterOffline << session.reconnectDelayMs();
    });
    session.connectExchange(V::Bybit, {"BTCUSDT"});
    ASSERT_TRUE(WsGateway::waitFor([&] { return refusing.attemptTimesMs().size() >= 5; }, 8000));
    const QList<qint64> t = refusing.attemptTimesMs();
    EXPECT_EQ(delaysAfterOffline.mid(0, 4), (QList<int>{1000, 2000, 4000, 8000}));
    // The waits between attempts are at least 10, 20, 40 and 80 ms on the scaled clock.
    for (int i = 1; i < 5; ++i)
        EXPECT_GE(t[i] - t[i - 1], (10 << (i - 1)) - 2) << i;
    // The delay is capped at 30 s.
    for (int d : delaysAfterOffline)
        EXPECT_LE(d, 30000);

    // A connected socket alone keeps the series where it is; one that has brought a book and
    // held for 30 s starts it again at 1 s.
    WsGateway gateway;
    ASSERT_TRUE(gateway.listenTls(cryptotest::trustedPki().serverCertPem, cryptotest::trustedPki().serverKeyPem));
    hosts.set("cryptoVenues/bybit_ws", gateway.baseUrl());
    ASSERT_TRUE(gateway.waitForConnections(1, 8000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return session.isConnected(); }, 5000));
    EXPECT_GT(session.reconnectDelayMs(), 1000);
    gateway.sendToAll(
        R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["1","1"]],"a":[]}})");
    ASSERT_TRUE(WsGateway::waitFor([&] { return !session.books().isEmpty(); }, 5000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return session.reconnectDelayMs() == 1000; }, 5000));
    // After a drop the same venue and symbols come back, books rebuilt from empty.
    delaysAfterOffline.clear();
    gateway.dropAll();
    ASSERT_TRUE(gateway.waitForConnections(1, 8000) &&
                WsGateway::waitFor([&] { return gateway.connectionCount() >= 2; }, 8000));
    EXPECT_EQ(delaysAfterOffline.value(0), 1000);
    EXPECT_TRUE(session.books().isEmpty());
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.frameTexts(1).size() >= 1; }, 5000));
    EXPECT_TRUE(gateway.frameTexts(1)[0].contains(QLatin1String("orderbook.50.BTCUSDT")));
}

// A venue that takes each connection and closes it at once (a ban, a limit on connections), or
// whose book breaks again as soon as it is back, is called less and less often, never every
// second for good: the series starts again only for a stream that holds.
TEST(CryptoDepthSession, AVenueThatEndsEachConnectionAtOnceIsCalledLessAndLessOften) {
    const char* snapshot =
        R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["100","1"]],"a":[],"u":1}})";
    const char* gapped =
        R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["99","1"]],"a":[],"u":5}})";
    const struct {
        const char* name;
        bool closes; // else each connection's book breaks at once
    } cases[] = {{"closes at once", true}, {"its book breaks at once", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cryptotest::VenueHosts hosts;
        WsGateway gateway;
        ASSERT_TRUE(gateway.listenTls(cryptotest::trustedPki().serverCertPem, cryptotest::trustedPki().serverKeyPem));
        hosts.set("cryptoVenues/bybit_ws", gateway.baseUrl());
        QObject::connect(&gateway, &WsGateway::connectionOpened, &gateway, [&, closes = c.closes](int connection) {
            if (closes) {
                QTimer::singleShot(0, &gateway, [&] { gateway.dropAll(); });
                return;
            }
            gateway.sendTo(connection, QString::fromUtf8(snapshot));
            gateway.sendTo(connection, QString::fromUtf8(gapped));
        });
        CryptoDepthSession session;
        session.setClockDivisor(100); // 1 s of the schedule is 10 ms here
        session.connectExchange(V::Bybit, {"BTCUSDT"});
        // Four ends after the first: 1, 2, 4 and 8 s waited, 16 s the next.
        ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() >= 5; }, 8000));
        EXPECT_GE(session.reconnectDelayMs(), 16000);
    }
}

// A symbol the venue does not list (renamed, delisted, mistyped) is met with silence on most
// streams: after 15 s without any book the trader reads which symbols to check, and the row goes
// live again when a book comes after all.
TEST(CryptoDepthSession, AStreamThatBringsNoBookNamesTheSymbolsToCheck) {
    DepthWorld w("bybit");
    w.session.setFirstBookWaitForTesting(150); // the 15 s
    w.session.connectExchange(V::Bybit, {"BTCUSDTX"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    const QString said =
        QStringLiteral("Bybit sent no book for BTCUSDTX in 15 s — check that it lists this symbol (renamed or delisted?)");
    ASSERT_TRUE(WsGateway::waitFor([&] { return w.errors.contains(said); }, 5000)) << w.errors.join(" | ").toStdString();
    EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live", "Offline"})) << "no book at all is no feed";
    w.gateway.sendToAll(
        R"({"topic":"orderbook.50.BTCUSDTX","type":"snapshot","data":{"s":"BTCUSDTX","b":[["1","1"]],"a":[],"u":1}})");
    ASSERT_TRUE(w.waitBooks(1));
    EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live", "Offline", "Live"}));
    EXPECT_EQ(w.errors.count(said), 1);
}

// Among several symbols, the ones that bring no book are each named, in the form the trader
// typed them as the venue keys its books, while the stream stays live for the others; a book
// that comes later for a named one changes nothing more.
TEST(CryptoDepthSession, EachSymbolThatBringsNoBookIsNamedWhileTheOthersStream) {
    struct Row {
        const char* slug;
        V::Exchange venue;
        QList<QString> typed;
        const char* book;  // the venue's answer to the subscription: a book for the first symbol
        const char* later; // a book for the first missing one
        const char* said;
    };
    const QList<Row> rows = {
        {"bybit", V::Bybit, {"BTCUSDT", "ethusdtx"},
         R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["1","1"]],"a":[],"u":1}})",
         R"({"topic":"orderbook.50.ETHUSDTX","type":"snapshot","data":{"s":"ETHUSDTX","b":[["1","1"]],"a":[],"u":1}})",
         "Bybit sent no book for ETHUSDTX in 15 s — check that it lists this symbol (renamed or delisted?)"},
        {"bitstamp", V::Bitstamp, {"btcusd", " ethusdx ", "ltcusdx"},
         R"({"event":"data","channel":"order_book_btcusd","data":{"bids":[["1","1"]],"asks":[]}})",
         R"({"event":"data","channel":"order_book_ethusdx","data":{"bids":[["1","1"]],"asks":[]}})",
         "Bitstamp sent no book for ETHUSDX, LTCUSDX in 15 s — check that it lists these symbols (renamed or "
         "delisted?)"},
        {"kraken", V::Kraken, {"btc/usd", "eth/usdx"},
         R"({"channel":"book","type":"snapshot","data":[{"symbol":"BTC/USD","bids":[{"price":1,"qty":1}],"asks":[]}]})",
         R"({"channel":"book","type":"snapshot","data":[{"symbol":"ETH/USDX","bids":[{"price":1,"qty":1}],"asks":[]}]})",
         "Kraken sent no book for ETH/USDX in 15 s — check that it lists this symbol (renamed or delisted?)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slug);
        DepthWorld w(r.slug);
        // The 15 s; long enough that the book answering the subscription is in well before it.
        w.session.setFirstBookWaitForTesting(1500);
        const QString book = QString::fromUtf8(r.book);
        bool answered = false;
        w.gateway.setScript([&](const QString&) -> QStringList {
            if (answered)
                return {};
            answered = true;
            return {book};
        });
        w.session.connectExchange(r.venue, r.typed);
        ASSERT_TRUE(w.waitBooks(1));
        ASSERT_TRUE(WsGateway::waitFor([&] { return !w.notices.isEmpty(); }, kMustHappenMs))
            << w.errors.join(" | ").toStdString();
        EXPECT_EQ(w.notices, QStringList{QString::fromUtf8(r.said)});
        EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
        w.gateway.sendToAll(QString::fromUtf8(r.later));
        ASSERT_TRUE(w.waitBooks(2));
        EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live"})) << "the row stays live throughout";
    }
}

// Kraken keeps its book at the subscribed 25 levels a side: a better level pushes the worst one
// out of its book without a removal on the stream. The ladder must not go on showing that
// price as resting.
TEST(CryptoDepthSession, AKrakenLevelPushedPastTheSubscribedDepthLeavesTheBook) {
    DepthWorld w("kraken");
    w.session.connectExchange(V::Kraken, {"BTC/USD"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    EXPECT_EQ(QJsonDocument::fromJson(w.gateway.frameTexts()[0].toUtf8())["params"]["depth"].toInt(), 25);
    QJsonArray bids, asks;
    for (int i = 0; i < 25; ++i) {
        bids.append(QJsonObject{{"price", 100 - i}, {"qty", 1}});
        asks.append(QJsonObject{{"price", 101 + i}, {"qty", 1}});
    }
    const auto frame = [](const char* type, const QJsonArray& b, const QJsonArray& a) {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"channel", "book"},
                                      {"type", type},
                                      {"data", QJsonArray{QJsonObject{{"symbol", "BTC/USD"}, {"bids", b}, {"asks", a}}}}})
                .toJson(QJsonDocument::Compact));
    };
    w.gateway.sendToAll(frame("snapshot", bids, asks));
    // A better bid and a better ask: Kraken's 76 bid and 125 ask are now past its depth.
    w.gateway.sendToAll(frame("update", QJsonArray{QJsonObject{{"price", 100.5}, {"qty", 2}}},
                              QJsonArray{QJsonObject{{"price", 100.75}, {"qty", 2}}}));
    ASSERT_TRUE(w.waitBooks(2));
    const QJsonObject book = w.books.last().second;
    const QJsonArray b = book["bids"].toArray(), a = book["asks"].toArray();
    ASSERT_EQ(b.size(), 25);
    ASSERT_EQ(a.size(), 25);
    EXPECT_EQ(b.first()["price"].toDouble(), 100.5);
    EXPECT_EQ(b.last()["price"].toDouble(), 77.0) << "76 is no longer in the venue's book";
    EXPECT_EQ(a.first()["price"].toDouble(), 100.75);
    EXPECT_EQ(a.last()["price"].toDouble(), 124.0) << "125 is no longer in the venue's book";
}

// A level whose price cannot be read (empty, not a number, missing, null) is no level of the
// venue's book: read as 0 it would stand at the top of the asks as an offer at 0. Prices and
// sizes in exponent form or with many decimals are read as written.
TEST(CryptoDepthSession, ALevelWhosePriceCannotBeReadIsLeftOutOfTheBook) {
    struct Row {
        const char* slug;
        V::Exchange venue;
        const char* symbol;
        QStringList frames;
        Side bids, asks;
    };
    const QList<Row> rows = {
        {"bybit", V::Bybit, "SHIBUSDT",
         {R"({"topic":"orderbook.50.SHIBUSDT","type":"snapshot","data":{"s":"SHIBUSDT","b":[["0.00001233","5"]],"a":[["1.2345e-5","7"]],"u":1}})",
          R"({"topic":"orderbook.50.SHIBUSDT","type":"delta","data":{"s":"SHIBUSDT","b":[["1.232E-5","1e8"]],"a":[["","5"],["abc","2"],[null,"3"],["-1","4"]],"u":2}})"},
         {{0.00001233, 5}, {0.00001232, 1e8}},
         {{0.000012345, 7}}},
        {"kraken", V::Kraken, "BTC/USD",
         {R"({"channel":"book","type":"snapshot","data":[{"symbol":"BTC/USD","bids":[{"price":100.123456789,"qty":1}],"asks":[{"price":101,"qty":0.00000001}]}]})",
          R"({"channel":"book","type":"update","data":[{"symbol":"BTC/USD","bids":[{"price":"n/a","qty":2}],"asks":[{"qty":4}]}]})"},
         {{100.123456789, 1}},
         {{101, 0.00000001}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slug);
        DepthWorld w(r.slug);
        w.session.connectExchange(r.venue, {QString::fromLatin1(r.symbol)});
        ASSERT_TRUE(w.gateway.waitForFrames(1));
        for (const QString& f : r.frames)
            w.gateway.sendToAll(f);
        ASSERT_TRUE(w.waitBooks(int(r.frames.size())));
        const QJsonObject book = w.books.last().second;
        EXPECT_EQ(sideOf(book, "bids"), r.bids);
        EXPECT_EQ(sideOf(book, "asks"), r.asks);
    }
}

TEST(CryptoDepthSession, KeepaliveEveryEighteenSecondsOnAScaledClock) {
    DepthWorld w("bybit");
    w.session.setClockDivisor(100); // 180 ms
    w.session.connectExchange(V::Bybit, {"BTCUSDT"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    // The period is the session's own, read off its timer: how soon a loaded machine delivers
    // each ping says nothing about it.
    EXPECT_EQ(w.session.keepaliveIntervalMs(), 180);
    ASSERT_TRUE(w.gateway.waitForFrames(2));
    EXPECT_EQ(w.gateway.frameTexts()[1], QStringLiteral(R"({"op":"ping"})"));
    ASSERT_TRUE(w.gateway.waitForFrames(3));
    // Offline stops the timer: no ping is written after the drop.
    w.gateway.setRecording(false);
    w.gateway.dropAll();
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return w.statuses.contains(QStringLiteral("Offline")); }, testkit::kMustHappenMs));
    EXPECT_FALSE(w.session.isConnected());
    EXPECT_EQ(w.session.keepaliveIntervalMs(), 0);
}

TEST(CryptoDepthSession, AStreamThatFallsSilentIsSaidAndConnectedAgain) {
    cryptotest::VenueHosts hosts;
    MuteAfterUpgradeGateway mute;
    ASSERT_TRUE(mute.listen());
    hosts.set("cryptoVenues/bybit_ws", mute.baseUrl());
    CryptoDepthSession session;
    session.setClockDivisor(100); // keepalive 180 ms, silence 450 ms
    QStringList statuses, errors;
    QObject::connect(&session, &CryptoDepthSession::statusChanged, [&](const QString& s) { statuses << s; });
    QObject::connect(&session, &CryptoDepthSession::errorOccurred, [&](const QString& s) { errors << s; });
    session.connectExchange(V::Bybit, {"BTCUSDT"});
    ASSERT_TRUE(WsGateway::waitFor([&] { return session.isConnected(); }, kMustHappenMs));
    // Nothing comes, not even the answer to a ping: the stream is given up and opened again.
    ASSERT_TRUE(WsGateway::waitFor([&] { return mute.upgraded() >= 2; }, kMustHappenMs));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors[0], QStringLiteral("no data from 127.0.0.1 for 45 s; the stream is connected again"));
    EXPECT_EQ(statuses.mid(0, 3), (QStringList{"Connecting…", "Live", "Offline"}));
}

TEST(CryptoDepthSession, AQuietBookOnALinkThatAnswersItsPingsStaysConnected) {
    DepthWorld w("bybit");
    // Keepalive 900 ms, silence 2250 ms: a loaded machine's late pong is still well inside it.
    w.session.setClockDivisor(20);
    w.session.connectExchange(V::Bybit, {"BTCUSDT"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    // Three keepalives (2700 ms, past the silence) with no book frame: the pongs keep it.
    ASSERT_TRUE(w.gateway.waitForFrames(4));
    EXPECT_EQ(w.gateway.connectionCount(), 1);
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
    EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live"}));
}

TEST(CryptoDepthSession, BinaryFramesOffHtxAndGreetingsRepeat) {
    DepthWorld w("dydx");
    w.session.connectExchange(V::Dydx, {"BTC-USD"});
    ASSERT_TRUE(WsGateway::waitFor([&] { return w.session.isConnected(); }, 5000));
    w.gateway.sendBinaryToAll(gzipped(R"({"type":"connected"})"));
    w.gateway.sendToAll(R"({"type":"connected","connection_id":"a"})");
    w.gateway.sendToAll(R"({"type":"connected","connection_id":"a"})");
    ASSERT_TRUE(w.gateway.waitForFrames(2));
    EXPECT_EQ(w.gateway.frameTexts().size(), 2);
    EXPECT_TRUE(w.gateway.frameTexts()[0].contains(QLatin1String("v4_orderbook")));
}

TEST(CryptoDepthSession, ASequenceGapConnectsAgainAndRebuildsFromEmpty) {
    DepthWorld w("bybit");
    w.session.connectExchange(V::Bybit, {"BTCUSDT"});
    ASSERT_TRUE(w.gateway.waitForFrames(1));
    w.gateway.sendToAll(
        R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":[["100","1"]],"a":[],"u":1}})");
    w.gateway.sendToAll(
        R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["99","2"]],"a":[],"u":2}})");
    ASSERT_TRUE(w.waitBooks(2));
    w.gateway.sendToAll(
        R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["98","3"]],"a":[],"u":5}})");
    ASSERT_TRUE(WsGateway::waitFor([&] { return w.statuses.size() >= 4; }, 5000)) << "a gap reruns the connect";
    EXPECT_EQ(w.gateway.connectionCount(), 2);
    EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live", "Connecting…", "Live"}));
    ASSERT_TRUE(WsGateway::waitFor([&] { return !w.gateway.frameTexts(1).isEmpty(); }, 5000));
    EXPECT_TRUE(w.gateway.frameTexts(1).at(0).contains(QLatin1String("orderbook.50.BTCUSDT")));
    EXPECT_EQ(w.books.size(), 2) << "the frame after the gap is not applied";

    w.gateway.sendToAll(
        R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":[["97","4"]],"a":[],"u":6}})");
    ASSERT_TRUE(w.waitBooks(3));
    const QJsonArray bids = w.books.last().second.value(QLatin1String("bids")).toArray();
    ASSERT_EQ(bids.size(), 1) << "the book starts again from empty";
    EXPECT_EQ(firstPrice(w.books.last().second, "bids"), 97.0);
}

TEST(CryptoDepthSession, ACoinbaseBookThatLostOrCannotReadAnUpdateIsSaidOnceAndRebuiltFromASnapshot) {
    // Coinbase numbers every message of a connection; heartbeats take numbers too, so they must
    // not read as gaps. Each row breaks the stream once, then sends one more update on the same
    // connection before the session has reconnected: it must neither be drawn nor said again.
    const auto l2 = [](int seq, const char* type, const char* updates) {
        return QStringLiteral(R"({"channel":"l2_data","client_id":"","timestamp":"2027-01-03T08:00:00Z",)"
                              R"("sequence_num":%1,"events":[{"type":"%2","product_id":"BTC-USD","updates":[%3]}]})")
            .arg(seq)
            .arg(QLatin1String(type), QLatin1String(updates));
    };
    const auto bid = [](const char* price, const char* qty) {
        return QStringLiteral(
                   R"({"side":"bid","event_time":"2027-01-03T08:00:00Z","price_level":"%1","new_quantity":"%2"})")
            .arg(QLatin1String(price), QLatin1String(qty));
    };
    const QString heartbeat =
        QStringLiteral(R"({"channel":"heartbeats","client_id":"","timestamp":"2027-01-03T08:00:00Z","sequence_num":2,)"
                       R"("events":[{"current_time":"2027-01-03 08:00:00","heartbeat_counter":1}]})");
    struct Row {
        const char* name;
        QString breaking;
        const char* said;
    };
    const QList<Row> rows = {
        {"an update lost between 3 and 5", l2(5, "update", bid("98", "3").toUtf8()), "sequence 5 after 3"},
        {"a quantity that is no number", l2(4, "update", bid("98", "3..0").toUtf8()), "unreadable update"},
        {"a price that is missing", l2(4, "update", R"({"side":"bid","new_quantity":"3"})"), "unreadable update"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DepthWorld w("coinbase");
        w.session.connectExchange(V::Coinbase, {"BTC-USD"});
        ASSERT_TRUE(w.gateway.waitForFrames(2));
        w.gateway.sendTo(0, QStringLiteral(R"({"channel":"subscriptions","sequence_num":0,"events":[]})"));
        w.gateway.sendTo(0, l2(1, "snapshot", (bid("100", "1") + "," + bid("99.5", "1")).toUtf8()));
        w.gateway.sendTo(0, heartbeat);
        w.gateway.sendTo(0, l2(3, "update", bid("99", "2").toUtf8()));
        ASSERT_TRUE(w.waitBooks(2));
        ASSERT_EQ(w.books.last().second.value(QLatin1String("bids")).toArray().size(), 3)
            << "a heartbeat between book messages is no gap";

        w.gateway.sendTo(0, row.breaking);
        w.gateway.sendTo(0, l2(6, "update", bid("97", "9").toUtf8()));
        ASSERT_TRUE(WsGateway::waitFor([&] { return w.gateway.connectionCount() >= 2; }, kMustHappenMs))
            << "a broken book connects again for a fresh snapshot";
        ASSERT_TRUE(WsGateway::waitFor([&] { return w.gateway.frameTexts(1).size() >= 2; }, kMustHappenMs));
        EXPECT_EQ(w.books.size(), 2) << "nothing of the broken stream is drawn";
        ASSERT_EQ(w.errors.size(), 1) << w.errors.join(" | ").toStdString();
        EXPECT_TRUE(w.errors[0].contains(QLatin1String(row.said))) << w.errors[0].toStdString();
        EXPECT_TRUE(w.errors[0].contains(QLatin1String("rebuilt from a fresh snapshot"))) << w.errors[0].toStdString();

        w.gateway.sendTo(1, l2(0, "snapshot", bid("96", "4").toUtf8()));
        ASSERT_TRUE(w.waitBooks(3));
        const QJsonArray bids = w.books.last().second.value(QLatin1String("bids")).toArray();
        ASSERT_EQ(bids.size(), 1) << "the book is the new snapshot alone";
        EXPECT_EQ(firstPrice(w.books.last().second, "bids"), 96.0);
        w.gateway.sendTo(1, l2(1, "update", bid("95", "1").toUtf8()));
        ASSERT_TRUE(w.waitBooks(4)) << "the new connection counts from its own first message";
        EXPECT_EQ(w.errors.size(), 1);
    }
}
