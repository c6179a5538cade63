// A crypto venue's stream that drops leaves its last book on the ladder: the ladder dims it as
// old at once, and the venue's book on the way back is
// laid down afresh, without the levels it no longer holds read as pulls. A loopback venue
// behind the window's real broker sessions and the real ladder routing.
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "data/crypto/CryptoDepthSession.h"
#include "orderflow/DomRouting.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderWidget.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/ShellHost.h"
#include "trading/sessions/BrokerSessions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::WsGateway;

namespace {

class CryptoLadderFeedDownTest : public testkit::TerminalFixture {
protected:
    void TearDown() override { QSettings().remove(QStringLiteral("cryptoVenues")); }
    // The terminal's window, its Bybit stream pointed at the loopback venue.
    std::unique_ptr<ShellHost> windowOn(WsGateway& venue) {
        if (!venue.listen())
            return nullptr;
        QSettings().setValue(QStringLiteral("cryptoVenues/bybit_ws"), venue.baseUrl());
        return testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    }
    // A trading ladder of the window on BTCUSDT.
    static LadderWidget* btcLadder(ShellHost& window) {
        LadderWidget* btc = makeLadder(nullptr, &window);
        btc->setSymbol(QStringLiteral("BTCUSDT"));
        wireDomTrading(window, btc);
        return btc;
    }
    // The window's Bybit stream of these symbols, connected and subscribed.
    static bool streamBybit(ShellHost& window, WsGateway& venue, const QStringList& symbols) {
        return ensureBrokerSessions(window).requestCryptoData(CryptoDepthSession::Bybit, symbols) &&
               venue.waitForConnections(1) &&
               WsGateway::waitFor([&] { return !venue.frameTexts(0).isEmpty(); }, 5000);
    }
};

QString bybitSnapshot(const char* bids, const char* asks, int u) {
    return QStringLiteral(R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":%1,"a":%2,"u":%3}})")
        .arg(QLatin1String(bids), QLatin1String(asks))
        .arg(u);
}

QString bybitDelta(const char* bids, int u) {
    return QStringLiteral(R"({"topic":"orderbook.50.BTCUSDT","type":"delta","data":{"s":"BTCUSDT","b":%1,"a":[],"u":%2}})")
        .arg(QLatin1String(bids))
        .arg(u);
}

} // namespace

TEST_F(CryptoLadderFeedDownTest, ADroppedStreamDimsTheLadderUntilTheVenuesBookIsBack) {
    WsGateway venue;
    const std::unique_ptr<ShellHost> windowOwner = windowOn(venue);
    ASSERT_TRUE(windowOwner);
    ShellHost& window = *windowOwner;
    LadderWidget* btc = makeLadder(nullptr, &window);
    LadderWidget* es = makeLadder(nullptr, &window);
    btc->setSymbol(QStringLiteral("BTCUSDT"));
    es->setSymbol(QStringLiteral("ES"));
    wireDomTrading(window, btc);
    wireDomTrading(window, es);
    auto* dom = dynamic_cast<DomV2Window*>(btc);
    ASSERT_NE(dom, nullptr);
    // The ES ladder's book comes from the gateway's relay, which the venue's drop leaves alone.
    es->ingestDepthSnapshot(QStringLiteral("ES"),
                            QJsonObject{{"bids", QJsonArray{QJsonObject{{"price", 5000.0}, {"size", 10}}}},
                                        {"asks", QJsonArray{QJsonObject{{"price", 5000.25}, {"size", 10}}}}});

    ASSERT_TRUE(ensureBrokerSessions(window).requestCryptoData(CryptoDepthSession::Bybit, {"BTCUSDT"}));
    ASSERT_TRUE(venue.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return !venue.frameTexts(0).isEmpty(); }, 5000)) << "the subscription";
    venue.sendToAll(bybitSnapshot(R"([["100","10"],["99.5","20"]])", R"([["100.5","5"]])", 1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bestBid() == 100.0; }, 5000));
    EXPECT_FALSE(btc->bookFeedDown());

    // The stream drops: the last book stays on screen, marked old at once.
    venue.dropAll();
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bookFeedDown(); }, 5000));
    EXPECT_EQ(btc->bestBid(), 100.0) << "the last book stays as it was, dimmed";
    EXPECT_FALSE(es->bookFeedDown()) << "a ladder on another instrument and feed is not touched";

    // The session connects again and subscribes; the venue's book now holds neither 100 nor
    // 99.5. It replaces the old one whole, and what left meanwhile is not counted as pulled.
    ASSERT_TRUE(WsGateway::waitFor([&] { return venue.connectionCount() >= 2; }, 8000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return !venue.frameTexts(1).isEmpty(); }, 5000));
    const size_t pullsBefore = dom->pullEvents().size();
    EXPECT_TRUE(btc->bookFeedDown()) << "a stream that is back but has sent no book is still down";
    venue.sendToAll(bybitSnapshot(R"([["101","3"]])", R"([["101.5","4"]])", 1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bestBid() == 101.0; }, 5000));
    EXPECT_FALSE(btc->bookFeedDown());
    EXPECT_EQ(dom->pullEvents().size(), pullsBefore) << "the drop's losses were read as pulls";
    EXPECT_EQ(btc->bestAsk(), 101.5);
}

// Only what stands the books still veils them. A venue refusing one subscription is said on the
// status line while the symbol it streams stays live and tradable; a broken sequence makes
// the book wrong at once and is veiled before the stream is opened again.
TEST_F(CryptoLadderFeedDownTest, ARefusedSubscriptionLeavesTheLiveBookAloneAndABrokenSequenceVeilsIt) {
    WsGateway venue;
    const std::unique_ptr<ShellHost> windowOwner = windowOn(venue);
    ASSERT_TRUE(windowOwner);
    ShellHost& window = *windowOwner;
    LadderWidget* btc = btcLadder(window);
    ASSERT_TRUE(streamBybit(window, venue, {"BTCUSDT", "FOOUSDT"})) << "the subscription";
    venue.sendToAll(bybitSnapshot(R"([["100","10"]])", R"([["100.5","5"]])", 1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bestBid() == 100.0; }, 5000));

    venue.sendToAll(QStringLiteral(
        R"({"success":false,"ret_msg":"Invalid symbol :[orderbook.50.FOOUSDT]","op":"subscribe","ret_code":10001})"));
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return window.statusBar()->currentMessage().contains(QStringLiteral("Invalid symbol")); }, 5000));
    EXPECT_FALSE(btc->bookFeedDown()) << "the venue refused another symbol; this one streams on";
    ConnectionStatusBar* lights = window.connectionBar();
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->feeds().value(QStringLiteral("crypto-data")).state, 1)
        << "the CRYPTO light went out over a feed that streams on";

    // Update 3 after 1: the update between is lost, and the book is wrong from here on. The
    // halt turns the light out at once, though the socket has not closed yet.
    auto* session = window.findChild<CryptoDepthSession*>(QStringLiteral("cryptoDepthSession"));
    ASSERT_NE(session, nullptr);
    int lightAtHalt = -1;
    QObject::connect(session, &CryptoDepthSession::booksHalted, &window,
                     [&] { lightAtHalt = lights->feeds().value(QStringLiteral("crypto-data")).state; });
    venue.sendToAll(bybitDelta(R"([["99","1"]])", 3));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bookFeedDown(); }, 5000));
    EXPECT_EQ(btc->bestBid(), 100.0) << "the frame after the gap is not laid on the book";
    EXPECT_EQ(lightAtHalt, 3) << "the CRYPTO light stayed live over books that stand still";
    ASSERT_TRUE(WsGateway::waitFor([&] { return venue.connectionCount() >= 2; }, 8000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return !venue.frameTexts(1).isEmpty(); }, 5000));
    venue.sendToAll(bybitSnapshot(R"([["101","3"]])", R"([["101.5","4"]])", 1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bestBid() == 101.0; }, 5000));
    EXPECT_FALSE(btc->bookFeedDown());
}

// What the drop reports counts the ladders it veiled: not one fed by the gateway's relay, which
// it leaves alone, nor one that has no book yet.
TEST_F(CryptoLadderFeedDownTest, TheDropCountsOnlyTheLaddersItVeils) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    const QJsonObject book{{"bids", QJsonArray{QJsonObject{{"price", 100.0}, {"size", 10}}}},
                           {"asks", QJsonArray{QJsonObject{{"price", 100.5}, {"size", 10}}}}};
    LadderWidget* fromBroker = makeLadder(nullptr, &window);
    LadderWidget* fromGateway = makeLadder(nullptr, &window);
    LadderWidget* bookless = makeLadder(nullptr, &window);
    for (LadderWidget* dom : {fromBroker, fromGateway, bookless}) {
        dom->setSymbol(QStringLiteral("BTCUSDT"));
        wireDomTrading(window, dom);
    }
    fromBroker->ingestDepthSnapshot(QStringLiteral("BTCUSDT"), book, true);
    fromGateway->ingestDepthSnapshot(QStringLiteral("BTCUSDT"), book, false);

    EXPECT_EQ(markBrokerDepthDown(window, QStringLiteral("BTCUSDT")), 1);
    EXPECT_TRUE(fromBroker->bookFeedDown());
    EXPECT_FALSE(fromGateway->bookFeedDown());
    EXPECT_FALSE(bookless->bookFeedDown());
}

// Two of the trader's symbols are one coin (Bybit's USDT and USDC perpetuals): both books match
// the BTC ladder, which shows the first that came and not, frame by frame, whichever came last.
TEST_F(CryptoLadderFeedDownTest, TwoBooksOfOneCoinDoNotTakeTurnsOnItsLadder) {
    WsGateway venue;
    const std::unique_ptr<ShellHost> windowOwner = windowOn(venue);
    ASSERT_TRUE(windowOwner);
    ShellHost& window = *windowOwner;
    LadderWidget* btc = btcLadder(window);
    ASSERT_TRUE(streamBybit(window, venue, {"BTCUSDT", "BTCPERP"})) << "the subscription";
    auto* session = window.findChild<CryptoDepthSession*>(QStringLiteral("cryptoDepthSession"));
    ASSERT_NE(session, nullptr);
    // Connected after the window's own receiver, so each book has reached the ladder when seen here.
    QStringList delivered;
    QObject::connect(session, &CryptoDepthSession::marketDepthReceived, &window,
                     [&](const QString& symbol, const QJsonObject&) { delivered << symbol; });
    venue.sendToAll(bybitSnapshot(R"([["100","10"]])", R"([["100.5","5"]])", 1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bestBid() == 100.0; }, 5000));

    venue.sendToAll(QStringLiteral(
        R"({"topic":"orderbook.50.BTCPERP","type":"snapshot","data":{"s":"BTCPERP","b":[["103","2"]],"a":[["103.5","2"]],"u":1}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return delivered.contains(QStringLiteral("BTCPERP")); }, 5000));
    EXPECT_EQ(btc->bestBid(), 100.0) << "the ladder jumped to the other perpetual's book";
    EXPECT_EQ(btc->bestAsk(), 100.5);

    // The book it shows goes on changing it.
    venue.sendToAll(bybitDelta(R"([["100.25","1"]])", 2));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bestBid() == 100.25; }, 5000));
    EXPECT_EQ(btc->bestAsk(), 100.5);
}

// A connect asked for with the symbol field left blank is refused and said; the stream that runs
// goes on, its ladder live and its light on.
TEST_F(CryptoLadderFeedDownTest, AConnectWithNoSymbolLeavesTheLiveStreamAndItsLight) {
    WsGateway venue;
    const std::unique_ptr<ShellHost> windowOwner = windowOn(venue);
    ASSERT_TRUE(windowOwner);
    ShellHost& window = *windowOwner;
    LadderWidget* btc = btcLadder(window);
    ASSERT_TRUE(streamBybit(window, venue, {"BTCUSDT"})) << "the subscription";
    venue.sendToAll(bybitSnapshot(R"([["100","10"]])", R"([["100.5","5"]])", 1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bestBid() == 100.0; }, 5000));
    ConnectionStatusBar* lights = window.connectionBar();
    ASSERT_NE(lights, nullptr);
    ASSERT_TRUE(WsGateway::waitFor([&] { return lights->feeds().value(QStringLiteral("crypto-data")).state == 1; }, 5000));

    EXPECT_FALSE(ensureBrokerSessions(window).requestCryptoData(CryptoDepthSession::Okx, {" "}));
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("no symbols")))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(lights->feeds().value(QStringLiteral("crypto-data")).state, 1) << "the light went out over a live stream";
    EXPECT_FALSE(btc->bookFeedDown()) << "the live book was dimmed as old";
    venue.sendToAll(bybitDelta(R"([["100.25","1"]])", 2));
    ASSERT_TRUE(WsGateway::waitFor([&] { return btc->bestBid() == 100.25; }, 5000));
    EXPECT_EQ(venue.connectionCount(), 1);
}
