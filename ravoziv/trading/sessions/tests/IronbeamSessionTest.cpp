// The Ironbeam session against the kit's HTTP service and stream gateway on 127.0.0.1: the
// whole chain to a live stream and its depth, the ten-symbol limit, refused and failed
// sign-ins, the back-off over stream drops, one chain at a time, and a token that never
// reaches the log or the settings.
#include "Deadlines.h"
#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "WsGateway.h"
#include "core/Logging.h"
#include "data/WebSocketLimits.h"
#include "trading/sessions/IronbeamSession.h"

#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;
using testkit::WsGateway;

namespace {

struct IronbeamWorld {
    static constexpr const char* kToken = "tok-Secret-8812";
    IronbeamWorld() {
        http.start();
        gateway.listen();
        QSettings().setValue("brokerHosts/ironbeam_demo", http.baseUrl());
        QSettings().setValue("brokerHosts/ironbeam_demo_stream", gateway.baseUrl());
        http.setReply("/v2/auth", HttpReply::json(QByteArray(R"({"token":")") + kToken + R"("})"));
        http.setReply("/v2/stream/create", HttpReply::json(R"({"streamId":"st-1"})"));
        http.setDefaultReply(HttpReply::json("{}"));
        session.setBackoffUnitMsForTest(20);
        QObject::connect(&session, &IronbeamSession::statusChanged, [this](const QString& s) { states << s; });
        QObject::connect(&session, &IronbeamSession::errorOccurred, [this](const QString& s) { errors << s; });
        QObject::connect(&session, &IronbeamSession::marketDepthReceived,
                         [this](const QString& sym, const QJsonObject& o) {
                             symbols << sym;
                             books << o;
                         });
    }
    int signIns() const { return http.requestsFor("/v2/auth").size(); }
    testkit::Sandbox box;
    testkit::HttpService http;
    WsGateway gateway;
    IronbeamSession session;
    QStringList states, errors, symbols;
    QList<QJsonObject> books;
};

} // namespace

TEST(IronbeamSession, SignsInOpensTheStreamAndHandsOnDepth) {
    qputenv("QUORVANE_LOG_LEVEL", "debug");
    initLogging();
    IronbeamWorld w;
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("XCME:S%1.Z25").arg(i);
    w.session.subscribeDepth(eleven);
    w.session.connectBroker("trader", "pw-Secret-1", "key-Secret-2", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Live"); }, 5000)) << w.errors.join(";").toStdString();
    EXPECT_EQ(w.states, (QStringList{"Connecting\u2026", "Live"}));
    const auto auth = w.http.requestsFor("/v2/auth");
    ASSERT_EQ(auth.size(), 1);
    EXPECT_EQ(auth[0].body, QByteArray(R"({"apikey":"key-Secret-2","password":"pw-Secret-1","username":"trader"})"));
    EXPECT_EQ(w.http.requestsFor("/v2/stream/create").value(0).header("Authorization"),
              QByteArray("Bearer ") + IronbeamWorld::kToken);
    EXPECT_EQ(w.gateway.requestUrl(0).path(), QStringLiteral("/v2/stream/st-1"));
    EXPECT_EQ(QUrlQuery(w.gateway.requestUrl(0)).queryItemValue("token"), QString(IronbeamWorld::kToken));

    // Subscribed right after the stream opened, the first ten symbols only.
    ASSERT_TRUE(w.http.waitForRequests(3, 3000));
    const auto sub = w.http.requestsFor("/v2/market/depths/subscribe/st-1");
    ASSERT_EQ(sub.size(), 1);
    const QStringList subscribed = QUrlQuery(QUrl(sub[0].target)).queryItemValue("symbols").split(',');
    EXPECT_EQ(subscribed, eleven.mid(0, 10));

    w.gateway.sendToAll(R"({"d":{"s":"XCME:ES.Z25"}})");
    w.gateway.sendToAll(R"({"d":[{"s":""},7,{"s":"XCME:ES.Z25","b":[{"p":5001.25,"sz":4},"x",{"p":"bad"}]},)"
                        R"({"s":"NQ.Z25","a":[{"p":18000.5,"sz":2}]}]})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.books.size() == 2; }, 3000));
    EXPECT_EQ(w.symbols, (QStringList{"ES", "NQ"}));
    const QJsonArray bids = w.books[0].value("bids").toArray();
    ASSERT_EQ(bids.size(), 3);
    EXPECT_EQ(bids[0].toObject().value("price").toDouble(), 5001.25);
    EXPECT_EQ(bids[0].toObject().value("size").toDouble(), 4);
    EXPECT_EQ(bids[1].toObject(), (QJsonObject{{"price", 0}, {"size", 0}}));
    EXPECT_EQ(bids[2].toObject(), (QJsonObject{{"price", 0}, {"size", 0}}));
    EXPECT_TRUE(w.books[0].value("asks").toArray().isEmpty()) << "a missing side is an empty array";
    EXPECT_TRUE(w.books[1].value("bids").toArray().isEmpty());

    const struct {
        const char* in;
        const char* out;
    } maps[] = {{"XCME:ES.Z25", "ES"}, {"XCME:NQ.Z25", "NQ"}, {"ES.Z25", "ES"}, {"CL", "CL"}, {"A:B:C.D.E", "B:C"}};
    for (const auto& m : maps)
        EXPECT_EQ(IronbeamSession::mapSymbol(m.in), QString(m.out)) << m.in;

    shutdownLogging();
    const QByteArray log = testkit::Sandbox::readFile(QString::fromStdString(logFilePath()));
    EXPECT_FALSE(log.contains(IronbeamWorld::kToken)) << "the stream address is never logged";
    EXPECT_FALSE(log.contains("pw-Secret-1"));
    for (const QString& key : QSettings().allKeys())
        EXPECT_FALSE(QSettings().value(key).toString().contains("Secret")) << key.toStdString();
}

// A sign-in refused with the request echoed in the broker's words shows those words with the
// password and the API key masked.
TEST(IronbeamSession, ARefusalEchoingTheCredentialsShowsThemMasked) {
    IronbeamWorld w;
    w.http.setReply("/v2/auth", HttpReply::json(R"({"message":"bad credentials for trader: pw-Echo-1 / key-Echo-2"})"));
    w.session.connectBroker("trader", "pw-Echo-1", "key-Echo-2", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, 3000));
    EXPECT_EQ(w.errors, QStringList{"bad credentials for trader: *** / ***"});
}

TEST(IronbeamSession, RefusalsFailuresAndTheBackOff) {
    {
        // A sign-in answered without a token stops: no retry until the trader connects again.
        IronbeamWorld w;
        w.http.setReply("/v2/auth", HttpReply::json(R"({"message":"bad credentials"})"));
        w.session.connectBroker("trader", "pw", "key", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, 3000));
        // A retry is a request or a timer of the session's: neither is left once it stopped.
        EXPECT_EQ(testkit::requestsOut(w.session), 0);
        for (const QTimer* t : w.session.findChildren<QTimer*>())
            EXPECT_FALSE(t->isActive()) << "no retry is waiting";
        EXPECT_EQ(w.errors, QStringList{"bad credentials"});
        EXPECT_EQ(w.states, (QStringList{"Connecting\u2026", "Offline"}));
        EXPECT_EQ(w.signIns(), 1);
    }
    {
        // An HTTP failure of the sign-in and a stream reply without id are retried with the
        // back-off; a stream that holds (30 units) resets it.
        IronbeamWorld w;
        w.http.queueReplies("/v2/auth", {HttpReply::withStatus(503), HttpReply::json(QByteArray(R"({"token":"t"})"))});
        w.http.queueReplies("/v2/stream/create",
                            {HttpReply::json(R"({"nothing":1})"), HttpReply::json(R"({"streamId":"st-2"})")});
        w.session.connectBroker("trader", "pw", "key", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Live"); }, 5000))
            << w.states.join(",").toStdString();
        EXPECT_EQ(w.errors.size(), 2);
        EXPECT_EQ(w.errors.value(1), QStringLiteral("no streamId"));
        EXPECT_EQ(w.signIns(), 3);
        // Each retry signs in with the password and key the trader gave, not with wiped ones.
        for (const auto& auth : w.http.requestsFor("/v2/auth"))
            EXPECT_EQ(auth.body, QByteArray(R"({"apikey":"key","password":"pw","username":"trader"})"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.session.reconnectDelayMs() == 1000; }, 5000));

        // Stream drops: Offline, then a full new chain after the wait, five times over. A host
        // that closes each stream as soon as it opens is signed in to less and less often.
        for (int drop = 0; drop < 5; ++drop) {
            const int live = w.states.count("Live");
            w.gateway.dropAll();
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.count("Live") == live + 1; }, 5000)) << drop;
        }
        EXPECT_EQ(w.session.reconnectDelayMs(), 30000) << "a stream that did not hold never resets the wait";
    }
    {
        // The waits double up to 30 units and stay there.
        IronbeamWorld w;
        w.http.setReply("/v2/auth", HttpReply::withStatus(500));
        w.session.setBackoffUnitMsForTest(1);
        w.session.connectBroker("trader", "pw", "key", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.signIns() >= 8; }, 5000));
        EXPECT_EQ(w.session.reconnectDelayMs(), 30000);
    }
}

TEST(IronbeamSession, AStreamThatFallsSilentIsSaidAndTheChainRunsAgain) {
    IronbeamWorld w;
    testkit::MuteAfterUpgradeGateway mute;
    ASSERT_TRUE(mute.listen());
    QSettings().setValue("brokerHosts/ironbeam_demo_stream", mute.baseUrl());
    w.session.setStreamClockDivisor(100); // keep-alive 250 ms, silence 600 ms
    w.session.connectBroker("trader", "pw", "key", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Live"); }, testkit::kMustHappenMs));
    // Nothing comes, not even the answer to a ping: said, and signed in and opened again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mute.upgraded() >= 2; }, testkit::kMustHappenMs));
    ASSERT_FALSE(w.errors.isEmpty());
    EXPECT_EQ(w.errors[0], QStringLiteral("no data from 127.0.0.1 for 60 s; the stream is connected again"));
    EXPECT_FALSE(w.errors[0].contains(QLatin1String(IronbeamWorld::kToken)));
    EXPECT_EQ(w.states.mid(0, 3), (QStringList{"Connecting…", "Live", "Offline"}));
    EXPECT_EQ(w.signIns(), 2) << "a new token with the new stream";
}

// A stream that sends one message past any book's size: the stream ends instead of the message
// being kept whole in memory and read, and nothing after it is taken on that connection.
TEST(IronbeamSession, AMessagePastTheCapEndsTheStream) {
    IronbeamWorld w;
    w.session.connectBroker("trader", "pw", "key", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Live"); }, testkit::kMustHappenMs));
    w.gateway.sendToAll(QString(kMaxWebSocketMessageBytes + 1, QLatin1Char(' ')));
    w.gateway.sendToAll(R"({"d":{"s":"XCME:ES.Z25","b":[{"p":5001.25,"sz":4}]}})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Offline") || !w.books.isEmpty(); },
                                testkit::kMustHappenMs));
    EXPECT_TRUE(w.states.contains("Offline")) << w.states.join(" | ").toStdString();
    EXPECT_TRUE(w.books.isEmpty());
}

TEST(IronbeamSession, AQuietStreamThatAnswersItsPingsStaysLive) {
    IronbeamWorld w;
    // Keep-alive 1000 ms, silence 2400 ms: a loaded machine's late pong is still well inside it.
    w.session.setStreamClockDivisor(25);
    w.session.connectBroker("trader", "pw", "key", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Live"); }, testkit::kMustHappenMs));
    QTimer* keepAlive = w.session.findChild<QTimer*>(QStringLiteral("ironbeamKeepAlive"));
    ASSERT_NE(keepAlive, nullptr);
    QSignalSpy pings(keepAlive, &QTimer::timeout);
    // Three pings (3000 ms, past the silence) and no depth: the pongs keep the stream.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pings.size() >= 3; }, testkit::kMustHappenMs));
    EXPECT_EQ(w.gateway.connectionCount(), 1);
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(" | ").toStdString();
    EXPECT_EQ(w.states, (QStringList{"Connecting…", "Live"}));
}

TEST(IronbeamSession, OneConnectChainAtATime) {
    IronbeamWorld w;
    HttpReply slow = HttpReply::json(QByteArray(R"({"token":"t"})"));
    slow.delayMs = 300;
    w.http.setReply("/v2/auth", slow);
    // Three connects in a row while the first sign-in is still out: only the last chain
    // goes on to a stream, so exactly one stream connection is ever opened.
    for (int i = 0; i < 3; ++i)
        w.session.connectBroker("trader", "pw", "key", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Live"); }, 5000));
    // Every answer the three chains asked for has been handed over: a superseded chain that went
    // on would have asked for its stream before its answer was done with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(w.session) == 0; }, testkit::kMustHappenMs));
    EXPECT_EQ(w.gateway.connectionCount(), 1);
    EXPECT_EQ(w.http.requestsFor("/v2/stream/create").size(), 1);
    EXPECT_EQ(w.states.count("Live"), 1);

    // A connect while live replaces the stream rather than adding one.
    w.session.connectBroker("trader", "pw", "key", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.count("Live") == 2; }, 5000));
    // The new stream is open at the gateway by now; the replaced one closes, an added one would not.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.gateway.openConnections() == 1; }, testkit::kMustHappenMs))
        << w.gateway.openConnections();
}

// A stream host that takes the connection and never answers the upgrade: the open is given up
// at its deadline (100 ms on this stream clock), said, and the chain runs again with a new
// sign-in, where the row stayed "Connecting…" for good.
TEST(IronbeamSession, AStreamHostThatNeverAnswersTheOpenIsGivenUpAndTriedAgain) {
    IronbeamWorld w;
    testkit::SilentGateway hung;
    ASSERT_TRUE(hung.listen());
    QSettings().setValue("brokerHosts/ironbeam_demo_stream", hung.baseUrl());
    w.session.setStreamClockDivisor(100);
    w.session.connectBroker("trader", "pw", "key", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.signIns() >= 2; }, testkit::kMustHappenMs))
        << w.states.join(" | ").toStdString();
    ASSERT_FALSE(w.errors.isEmpty());
    EXPECT_EQ(w.errors[0], QStringLiteral("no answer from 127.0.0.1 within 0.1 s"));
    EXPECT_EQ(w.states.mid(0, 2), (QStringList{"Connecting…", "Offline"}));
    EXPECT_FALSE(w.states.contains("Live"));
    // The given-up connection is closed, not left open beside the next one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hung.endedByClient() >= 1; }, testkit::kMustHappenMs));
}
