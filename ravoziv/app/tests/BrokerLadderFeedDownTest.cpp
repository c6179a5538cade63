// The futures, equity and MetaTrader feeds that hand their books to a ladder: when one's stream
// drops, the ladder showing its instrument marks its last book old at once (dimmed, no keyboard
// limits on it: the ladder's own tests hold what the mark does) and keeps the mark while the session comes back, until the feed's next book.
// Each broker is a loopback peer behind the window's real broker sessions and ladder routing.
#include "Deadlines.h"
#include "FakeBroker.h"
#include "HttpService.h"
#include "LoopbackPorts.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "orderflow/DomRouting.h"
#include "orderflow/LadderWidget.h"
#include "shell/ShellHost.h"
#include "trading/sessions/BrokerSessions.h"
#include "trading/sessions/IbkrSession.h"

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;
using testkit::BrokerReply;
using testkit::BrokerRequest;
using testkit::FakeBroker;
using testkit::HttpReply;
using testkit::WsGateway;

namespace {

class BrokerLadderFeedDownTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        window.reset();
        QSettings().remove(QStringLiteral("brokerHosts"));
    }
    // The real window and one ladder on `symbol`, wired as the terminal wires its ladders.
    LadderWidget* ladderOn(const QString& symbol) {
        window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        LadderWidget* dom = makeLadder(nullptr, window.get());
        dom->setSymbol(symbol);
        wireDomTrading(*window, dom);
        return dom;
    }
    BrokerSessions& sessions() { return ensureBrokerSessions(*window); }
    // A loopback Ironbeam demo: its sign-in and stream services, and the trader's keys.
    void serveIronbeam(testkit::HttpService& rest, WsGateway& stream) {
        ASSERT_TRUE(rest.start());
        ASSERT_TRUE(stream.listen());
        QSettings().setValue(QStringLiteral("brokerHosts/ironbeam_demo"), rest.baseUrl());
        QSettings().setValue(QStringLiteral("brokerHosts/ironbeam_demo_stream"), stream.baseUrl());
        rest.setReply(QStringLiteral("/v2/auth"), HttpReply::json(R"({"token":"tok-1"})"));
        rest.setReply(QStringLiteral("/v2/stream/create"), HttpReply::json(R"({"streamId":"st-1"})"));
        rest.setDefaultReply(HttpReply::json("{}"));
        world.keychain.entries.insert(QStringLiteral("ironbeam-password"), QStringLiteral("pw"));
        world.keychain.entries.insert(QStringLiteral("ironbeam-api-key"), QStringLiteral("key"));
    }
    // A loopback IBKR client gateway that says its session is signed in and connected.
    static void answerAsASignedInGateway(FakeBroker& peer) {
        peer.on_http([](const BrokerRequest& r) {
            if (r.target.ends_with("/tickle"))
                return BrokerReply{200,
                                   R"({"session":"s","iserver":{"authStatus":{"authenticated":true,"connected":true}}})"};
            return BrokerReply{404, "{}"};
        });
    }

    std::unique_ptr<ShellHost> window;
};

bool waitFor(const std::function<bool()>& condition) { return WsGateway::waitFor(condition, testkit::kMustHappenMs); }

int received(const FakeBroker& peer, const std::string& part) {
    int n = 0;
    for (const std::string& m : peer.ws_received())
        n += m.find(part) != std::string::npos;
    return n;
}

} // namespace

TEST_F(BrokerLadderFeedDownTest, AnIronbeamStreamThatDropsMarksItsLadderUntilItsNextBook) {
    testkit::HttpService rest;
    WsGateway stream;
    ASSERT_NO_FATAL_FAILURE(serveIronbeam(rest, stream));
    LadderWidget* es = ladderOn(QStringLiteral("ES"));

    ASSERT_TRUE(sessions().requestIronbeam(QStringLiteral("trader"), true, {QStringLiteral("XCME:ES.Z25")}));
    ASSERT_TRUE(stream.waitForConnections(1));
    stream.sendToAll(R"({"d":[{"s":"XCME:ES.Z25","b":[{"p":5000,"sz":10}],"a":[{"p":5000.25,"sz":5}]}]})");
    ASSERT_TRUE(waitFor([&] { return es->bestBid() == 5000.0; }));
    EXPECT_FALSE(es->bookFeedDown());

    stream.dropAll();
    ASSERT_TRUE(waitFor([&] { return es->bookFeedDown(); })) << "the dropped stream's book read as live";
    EXPECT_EQ(es->bestBid(), 5000.0) << "the last book stays, dimmed";

    // The session signs in again and opens a new stream: still old until the stream's book.
    ASSERT_TRUE(waitFor([&] { return stream.connectionCount() == 2 && stream.openConnections() == 1; }));
    ASSERT_TRUE(rest.waitForRequests(6)) << "the new stream's subscription";
    EXPECT_TRUE(es->bookFeedDown());
    stream.sendToAll(R"({"d":[{"s":"XCME:ES.Z25","b":[{"p":5001,"sz":3}],"a":[{"p":5001.25,"sz":4}]}]})");
    ASSERT_TRUE(waitFor([&] { return es->bestBid() == 5001.0; }));
    EXPECT_FALSE(es->bookFeedDown());
}

TEST_F(BrokerLadderFeedDownTest, AMetaTraderTerminalThatGoesMarksItsLadderUntilItGreetsAndSendsABook) {
    const quint16 port = testkit::portToListenOn();
    const QString token = QStringLiteral("tok-mt-5");
    LadderWidget* eurusd = ladderOn(QStringLiteral("EURUSD"));
    ASSERT_TRUE(sessions().requestMtBridge(port, token, {QStringLiteral("EURUSD")}));

    // The bridge script: connects, greets with the token and waits for its subscription.
    const auto attach = [&](QTcpSocket& terminal) {
        terminal.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!waitFor([&] { return terminal.state() == QAbstractSocket::ConnectedState; }))
            return false;
        terminal.write(QStringLiteral(R"({"t":"hello","token":"%1","mt":5,"proto":1})"
                                      "\n")
                           .arg(token)
                           .toUtf8());
        QByteArray replies;
        return waitFor([&] {
            replies += terminal.readAll();
            return replies.contains("subscribe");
        });
    };
    const auto depth = [](QTcpSocket& terminal, double bid) {
        terminal.write(QStringLiteral(R"({"t":"depth","sym":"EURUSD","bids":[{"price":%1,"size":33}],)"
                                      R"("asks":[{"price":%2,"size":12}]})"
                                      "\n")
                           .arg(bid, 0, 'f', 5)
                           .arg(bid + 0.00003, 0, 'f', 5)
                           .toUtf8());
    };

    {
        QTcpSocket terminal;
        ASSERT_TRUE(attach(terminal));
        depth(terminal, 1.08433);
        ASSERT_TRUE(waitFor([&] { return eurusd->bestBid() == 1.08433; }));
        EXPECT_FALSE(eurusd->bookFeedDown());
        terminal.abort();
    }
    ASSERT_TRUE(waitFor([&] { return eurusd->bookFeedDown(); })) << "a gone terminal's book read as live";

    QTcpSocket terminal;
    ASSERT_TRUE(attach(terminal)) << "the terminal redials and greets again";
    EXPECT_TRUE(eurusd->bookFeedDown()) << "greeted, but no book yet";
    depth(terminal, 1.08440);
    ASSERT_TRUE(waitFor([&] { return eurusd->bestBid() == 1.0844; }));
    EXPECT_FALSE(eurusd->bookFeedDown());

    // The trader saves the page with a port another program holds: the bind fails, said only as
    // an error, and the attached terminal must greet again before its depth counts.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, testkit::portToListenOn()));
    EXPECT_FALSE(sessions().requestMtBridge(holder.serverPort(), token, {QStringLiteral("EURUSD")}));
    EXPECT_TRUE(eurusd->bookFeedDown()) << "a terminal that must greet again sends no book";
}

TEST_F(BrokerLadderFeedDownTest, AnIbkrGatewayStreamThatDropsMarksItsLadderUntilItsNextBook) {
    FakeBroker gatewayPeer;
    answerAsASignedInGateway(gatewayPeer);
    LadderWidget* aapl = ladderOn(QStringLiteral("AAPL"));
    ASSERT_TRUE(sessions().requestIbkr(QStringLiteral("DU1"), QString::fromStdString(gatewayPeer.url("/v1/api")),
                                       QStringLiteral("AAPL"), 265598, QString()));
    ASSERT_TRUE(waitFor([&] { return received(gatewayPeer, "sbd+DU1+265598") == 1; }));
    const auto book = [&](const char* bid, const char* ask) {
        gatewayPeer.ws_send(std::string(R"({"topic":"sbd+265598","data":[{"row":0,"price":")") + bid +
                            R"(","bid":"5"},{"row":1,"price":")" + ask + R"(","ask":"3"}]})");
    };
    book("190.25", "190.30");
    ASSERT_TRUE(waitFor([&] { return aapl->bestBid() == 190.25; }));
    EXPECT_FALSE(aapl->bookFeedDown());

    gatewayPeer.drop_all();
    ASSERT_TRUE(waitFor([&] { return aapl->bookFeedDown(); })) << "the dropped gateway stream's book read as live";
    EXPECT_EQ(aapl->bestBid(), 190.25);

    // The engine reconnects and subscribes again; its book starts from empty.
    ASSERT_TRUE(waitFor([&] { return received(gatewayPeer, "sbd+DU1+265598") == 2; }));
    ASSERT_TRUE(waitFor([&] { return sessions().ibkrSession()->isOnline(); }));
    ASSERT_TRUE(gatewayPeer.wait_websockets(1, std::chrono::milliseconds(testkit::kMustHappenMs)));
    EXPECT_TRUE(aapl->bookFeedDown()) << "the stream is back, but no book yet";
    book("190.50", "190.55");
    ASSERT_TRUE(waitFor([&] { return aapl->bestBid() == 190.5; }));
    EXPECT_FALSE(aapl->bookFeedDown());

    // The trader asks for another instrument's depth: the engine holds one subscription, so the
    // AAPL book stops there and then.
    ASSERT_TRUE(sessions().requestIbkr(QStringLiteral("DU1"), QString::fromStdString(gatewayPeer.url("/v1/api")),
                                       QStringLiteral("MSFT"), 272093, QString()));
    EXPECT_TRUE(aapl->bookFeedDown()) << "the replaced subscription's book read as live";
}

TEST_F(BrokerLadderFeedDownTest, AnIbkrSubscriptionMovedToAnotherContractNoLongerMarksTheOldOnesLadder) {
    testkit::HttpService rest;
    WsGateway stream;
    ASSERT_NO_FATAL_FAILURE(serveIronbeam(rest, stream));
    FakeBroker gatewayPeer;
    answerAsASignedInGateway(gatewayPeer);
    LadderWidget* es = ladderOn(QStringLiteral("ES"));
    LadderWidget* nq = makeLadder(nullptr, window.get());
    nq->setSymbol(QStringLiteral("NQ"));
    wireDomTrading(*window, nq);
    const QString gatewayUrl = QString::fromStdString(gatewayPeer.url("/v1/api"));

    // IBKR first streams ES, then the trader moves its one subscription to NQ.
    ASSERT_TRUE(sessions().requestIbkr(QStringLiteral("DU1"), gatewayUrl, QStringLiteral("ES"), 11004968, QString()));
    ASSERT_TRUE(waitFor([&] { return received(gatewayPeer, "sbd+DU1+11004968") == 1; }));
    gatewayPeer.ws_send(R"({"topic":"sbd+11004968","data":[{"row":0,"price":"5000","bid":"5"},)"
                        R"({"row":1,"price":"5000.25","ask":"3"}]})");
    ASSERT_TRUE(waitFor([&] { return es->bestBid() == 5000.0; }));
    ASSERT_TRUE(sessions().requestIbkr(QStringLiteral("DU1"), gatewayUrl, QStringLiteral("NQ"), 11004958, QString()));
    EXPECT_TRUE(es->bookFeedDown()) << "the replaced subscription's book read as live";
    ASSERT_TRUE(waitFor([&] { return received(gatewayPeer, "sbd+DU1+11004958") == 1; }));
    gatewayPeer.ws_send(R"({"topic":"sbd+11004958","data":[{"row":0,"price":"18000","bid":"2"},)"
                        R"({"row":1,"price":"18000.25","ask":"4"}]})");
    ASSERT_TRUE(waitFor([&] { return nq->bestBid() == 18000.0; }));

    // Ironbeam now feeds the ES ladder live.
    ASSERT_TRUE(sessions().requestIronbeam(QStringLiteral("trader"), true, {QStringLiteral("XCME:ES.Z25")}));
    ASSERT_TRUE(stream.waitForConnections(1));
    stream.sendToAll(R"({"d":[{"s":"XCME:ES.Z25","b":[{"p":5001,"sz":10}],"a":[{"p":5001.25,"sz":5}]}]})");
    ASSERT_TRUE(waitFor([&] { return es->bestBid() == 5001.0 && !es->bookFeedDown(); }));

    // The IBKR stream drops: its NQ book stands still, the ES book Ironbeam streams is no business of it.
    gatewayPeer.drop_all();
    ASSERT_TRUE(waitFor([&] { return nq->bookFeedDown(); })) << "the dropped gateway stream's book read as live";
    EXPECT_FALSE(es->bookFeedDown()) << "a live Ironbeam book marked old by IBKR's drop";
    EXPECT_EQ(es->bestBid(), 5001.0);
}
