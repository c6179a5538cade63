// The stream client against a real local gateway: subscriptions and their restoration,
// back-off, keep-alive and stall detection, token rotation and auth recovery, and the
// trade path from a loopback frame to TradeBus::tradesReceived on a real "ws-stream" thread.
#include <gtest/gtest.h>

#include <atomic>
#include <utility>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QUrlQuery>

#include "EventTally.h"
#include "Sandbox.h"
#include "WsGateway.h"
#include "core/Logging.h"
#include "data/MarketFeed.h"
#include "data/QuietWake.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

QString jwt(const QJsonObject& claims) {
    const QByteArray body = QJsonDocument(claims)
                                .toJson(QJsonDocument::Compact)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(body) + QStringLiteral(".c2ln");
}

QString sub(const char* type, const QString& channel) {
    return QStringLiteral(R"({"type":"%1","channel":"%2"})").arg(QLatin1String(type), channel);
}

// Subscribes a channel nothing else uses and drops it again: the client writes its frames in
// order on its one socket, so once the gateway holds these two, every frame the calls before them
// were to send is there too. The set of subscriptions is as it was.
bool probeThrough(WsStreamClient& client, const WsGateway& gateway) {
    client.subscribeSymbol(QStringLiteral("PROBE"));
    client.unsubscribeSymbol(QStringLiteral("PROBE"));
    return WsGateway::waitFor(
        [&] {
            const QStringList all = gateway.frameTexts();
            return all.size() >= 2 && all.at(all.size() - 2) == sub("subscribe", QStringLiteral("trades:PROBE")) &&
                   all.last() == sub("unsubscribe", QStringLiteral("trades:PROBE"));
        },
        testkit::kMustHappenMs);
}

WsStreamClient::Timings fastTimings() {
    WsStreamClient::Timings t;
    t.pingMs = 60000;
    t.wsPingMs = 20;
    t.staleCheckMs = 40;
    t.reconnectInitialMs = 30;
    t.reconnectMaxMs = 240;
    t.silentMs = 150;
    t.pongFreshMs = 150;
    t.recoverCooldownMs = 30000;
    return t;
}

class StreamClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gateway.listen());
        sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
        sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
        client.setTimings(fastTimings());
    }
    void startAndConnect() {
        client.start();
        ASSERT_TRUE(WsGateway::waitFor([&] { return client.isConnected(); }, 5000));
    }
    QStringList subscribeFrames(int connection) const {
        QStringList out;
        for (const QString& f : gateway.frameTexts(connection))
            if (f.contains(QLatin1String("subscribe")))
                out.append(f);
        return out;
    }

    testkit::Sandbox sandbox;
    WsGateway gateway;
    WsStreamClient client{nullptr};
};

} // namespace

TEST_F(StreamClientTest, RefcountedSubscriptionsAreRestoredAfterADrop) {
    client.subscribeSymbol(QStringLiteral("ES"));
    client.subscribeDepth(QStringLiteral("NQ"));
    client.subscribeDepth(QStringLiteral("NQ"));
    client.acquireTradeRef(QStringLiteral("CL"));
    client.setAuthToken(jwt({{"sub", "u1"}, {"exp", 1}}));
    startAndConnect();

    const QStringList expected{sub("subscribe", "trades:ES"), sub("subscribe", "trades:CL"),
                               sub("subscribe", "trades:NQ"), sub("subscribe", "depth:NQ"),
                               sub("subscribe", "user:u1")};
    ASSERT_TRUE(gateway.waitForFrames(5));
    EXPECT_EQ(subscribeFrames(0), expected);
    EXPECT_TRUE(QUrlQuery(gateway.requestUrl(0)).hasQueryItem(QStringLiteral("token")))
        << "loopback ws:// may carry the token";

    // Duplicates and inner reference drops send nothing.
    client.subscribeSymbol(QStringLiteral("ES"));
    client.unsubscribeDepth(QStringLiteral("NQ"));
    client.unsubscribeSymbol(QStringLiteral("NQ"));
    client.unsubscribeDepth(QString());
    ASSERT_TRUE(probeThrough(client, gateway));
    EXPECT_EQ(gateway.frameTexts(0).size(), 5 + 2) << "nothing but the probe's two frames";

    const int delayBefore = client.nextReconnectDelayMs();
    gateway.dropAll();
    ASSERT_TRUE(WsGateway::waitFor([&] { return !client.isConnected(); }, 3000));
    EXPECT_EQ(client.nextReconnectDelayMs(), delayBefore * 2);
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2 && client.isConnected(); }, 5000));
    EXPECT_EQ(client.nextReconnectDelayMs(), delayBefore) << "a successful connect resets the back-off";
    ASSERT_TRUE(WsGateway::waitFor([&] { return subscribeFrames(1).size() == 5; }, 3000));
    EXPECT_EQ(subscribeFrames(1), expected);

    // The last depth holder releases both channels; the direct ES subscription stays.
    gateway.clearFrames();
    client.unsubscribeDepth(QStringLiteral("NQ"));
    client.setDepthSymbol(QStringLiteral("ES"));
    client.setDepthSymbol(QStringLiteral("ES"));
    client.setDepthSymbol(QStringLiteral("GC"));
    ASSERT_TRUE(probeThrough(client, gateway));
    EXPECT_EQ(
        gateway.frameTexts(),
        (QStringList{sub("unsubscribe", "depth:NQ"), sub("unsubscribe", "trades:NQ"), sub("subscribe", "depth:ES"),
                     sub("unsubscribe", "depth:ES"), sub("subscribe", "depth:GC"), sub("subscribe", "trades:GC"),
                     sub("subscribe", "trades:PROBE"), sub("unsubscribe", "trades:PROBE")}));
}

TEST(StreamClientBackoff, FailedAttemptsDoubleUpToTheCap) {
    testkit::Sandbox sandbox;
    testkit::RefusingGateway refusing;
    ASSERT_TRUE(refusing.listen());
    sandbox.setEnv("QUORVANE_WS_URL", refusing.baseUrl().toUtf8());
    WsStreamClient client(nullptr);
    auto t = fastTimings();
    t.reconnectInitialMs = 40;
    t.reconnectMaxMs = 200;
    client.setTimings(t);
    client.start();
    ASSERT_TRUE(WsGateway::waitFor([&] { return refusing.attemptTimesMs().size() >= 7; }, 8000));
    client.stop();
    const auto& at = refusing.attemptTimesMs();
    const int expected[] = {40, 80, 160, 200, 200, 200};
    for (int i = 0; i < 6; ++i)
        EXPECT_GE(at[i + 1] - at[i], expected[i] * 9 / 10) << "gap " << i;
    EXPECT_GT(at[3] - at[2], at[1] - at[0]) << "delays grow";
    EXPECT_EQ(client.nextReconnectDelayMs(), 200);
}

// The gateway hangs: it still takes connections but answers none. Each attempt fails at its
// limit and the next follows with the back-off, instead of one attempt waiting for good.
TEST(StreamClientBackoff, AGatewayThatTakesConnectionsButNeverAnswersIsTriedAgain) {
    testkit::Sandbox sandbox;
    testkit::SilentGateway silent;
    ASSERT_TRUE(silent.listen());
    sandbox.setEnv("QUORVANE_WS_URL", silent.baseUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
    WsStreamClient client(nullptr);
    auto t = fastTimings();
    t.openTimeoutMs = 100;
    client.setTimings(t);
    QSignalSpy state(&client, &WsStreamClient::connectionStateChanged);
    client.start();
    ASSERT_TRUE(WsGateway::waitFor([&] { return silent.accepted() >= 3 && silent.endedByClient() >= 2; }, 10000))
        << silent.accepted() << " attempts";
    EXPECT_GT(client.nextReconnectDelayMs(), t.reconnectInitialMs) << "the failed attempts back off";
    client.stop();
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(state.count(), 0) << "never connected, so never reported as lost";
}

// A gateway that takes each upgrade and ends the connection at once, with a close handshake or
// without one: such a connection is no success, so the attempts back off up to the cap instead of
// coming back every initial delay. A connection that carries prints starts the back-off over.
TEST(StreamClientBackoff, ConnectionsTheGatewayEndsAtOnceBackOffUntilOneCarriesData) {
    for (const bool abortive : {false, true}) {
        SCOPED_TRACE(abortive ? "abort" : "close handshake");
        testkit::Sandbox sandbox;
        WsGateway gateway;
        ASSERT_TRUE(gateway.listen());
        sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
        sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
        bool refusing = true;
        QObject::connect(
            &gateway, &WsGateway::connectionOpened, &gateway,
            [&](int) {
                if (refusing)
                    gateway.dropAll(abortive);
            },
            Qt::QueuedConnection);
        WsStreamClient client(nullptr);
        const auto t = fastTimings();
        client.setTimings(t);
        client.subscribeSymbol(QStringLiteral("ES"));
        client.start();
        ASSERT_TRUE(WsGateway::waitFor([&] { return client.nextReconnectDelayMs() == t.reconnectMaxMs; }, 10000))
            << client.nextReconnectDelayMs() << " ms after " << gateway.connectionCount() << " connections";

        refusing = false;
        const int before = gateway.connectionCount();
        ASSERT_TRUE(WsGateway::waitFor(
            [&] { return gateway.connectionCount() == before + 1 && gateway.openConnections() == 1; }, 10000));
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000,"size":1,"side":"buy"}})"));
        ASSERT_TRUE(WsGateway::waitFor([&] { return client.isFlowing(); }, 10000));
        gateway.dropAll(abortive);
        ASSERT_TRUE(WsGateway::waitFor([&] { return !client.isConnected(); }, 10000));
        EXPECT_EQ(client.nextReconnectDelayMs(), t.reconnectInitialMs * 2)
            << "the next attempt came at the first delay";
        client.stop();
    }
}

TEST_F(StreamClientTest, NothingReconnectsAfterStop) {
    startAndConnect();
    QSignalSpy state(&client, &WsStreamClient::connectionStateChanged);
    client.stop();
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() == 0; }, 3000));
    QTest::qWait(fastTimings().reconnectInitialMs * 8);
    EXPECT_EQ(gateway.connectionCount(), 1);
    EXPECT_FALSE(client.isConnected());
    ASSERT_EQ(state.count(), 1);
    EXPECT_FALSE(state.at(0).at(0).toBool());
}

TEST_F(StreamClientTest, TextPingsAndRoundTrips) {
    auto t = fastTimings();
    t.pingMs = 40;
    client.setTimings(t);
    QSignalSpy rtt(&client, &WsStreamClient::rttMeasured);
    startAndConnect();
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return gateway.frameTexts().count(QStringLiteral(R"({"type":"ping"})")) >= 2; }, 3000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return rtt.count() >= 1; }, 3000));
    EXPECT_GE(rtt.at(0).at(0).toDouble(), 0.0);
}

TEST(StreamClientStale, SilenceAgainstPongs) {
    struct Case {
        const char* name;
        int wsPingMs;
        int hardSilentMs;
        bool stale;
    };
    const Case cases[] = {
        {"pongs keep a quiet feed alive", 20, 600000, false},
        {"quiet without pongs is stale", 0, 600000, true},
        {"long silence is stale despite pongs", 20, 300, true},
    };
    for (const Case& c : cases) {
        testkit::Sandbox sandbox;
        WsGateway gateway;
        ASSERT_TRUE(gateway.listen());
        sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
        WsStreamClient client(nullptr);
        auto t = fastTimings();
        t.wsPingMs = c.wsPingMs;
        t.hardSilentMs = c.hardSilentMs;
        t.silentMs = 250; // generous against a busy machine, still inside the 600 ms watch
        t.pongFreshMs = 250;
        client.setTimings(t);
        QSignalSpy stale(&client, &WsStreamClient::staleDetected);
        client.start();
        ASSERT_TRUE(WsGateway::waitFor([&] { return client.isConnected(); }, 5000)) << c.name;
        QTest::qWait(600);
        EXPECT_EQ(stale.count() > 0, c.stale) << c.name;
        if (c.stale) {
            EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() >= 2; }, 3000))
                << c.name << ": reopened";
        } else {
            EXPECT_EQ(gateway.connectionCount(), 1) << c.name;
        }
        client.stop();
    }
}

TEST_F(StreamClientTest, TradeFlowLatchesAndQuietSpellClearsIt) {
    auto t = fastTimings();
    t.tradeQuietMs = 100;
    client.setTimings(t);
    QSignalSpy flowing(&client, &WsStreamClient::dataFlowing);
    startAndConnect();
    for (int i = 0; i < 3; ++i)
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000,"size":1,"side":"buy"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return flowing.count() >= 2; }, 3000));
    EXPECT_TRUE(flowing.at(0).at(0).toBool());
    EXPECT_FALSE(flowing.at(1).at(0).toBool());
}

TEST_F(StreamClientTest, SameEntitlementsReauthenticateInPlaceOtherwiseReconnect) {
    client.setAuthToken(jwt({{"sub", "u1"}, {"role", "pro"}, {"exp", 100}, {"iat", 1}}));
    startAndConnect();
    ASSERT_TRUE(gateway.waitForFrames(1));

    const QString rotated = jwt({{"sub", "u1"}, {"role", "pro"}, {"exp", 200}, {"iat", 2}, {"jti", "x"}});
    client.setAuthToken(rotated);
    const QString reauth = QStringLiteral(R"({"token":"%1","type":"auth"})").arg(rotated);
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.frameTexts().contains(reauth); }, 3000));
    QTest::qWait(100);
    EXPECT_EQ(gateway.connectionCount(), 1) << "feed kept";

    const QString other = jwt({{"sub", "u2"}, {"role", "pro"}});
    client.setAuthToken(other);
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2 && client.isConnected(); }, 5000));
    EXPECT_EQ(QUrlQuery(gateway.requestUrl(1)).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), other);
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.frameTexts(1).contains(sub("subscribe", "user:u2")); }, 3000));

    client.setAuthToken(QString());
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 3 && client.isConnected(); }, 5000));
    EXPECT_FALSE(gateway.requestUrl(2).hasQuery()) << "a cleared token connects as guest";
}

TEST_F(StreamClientTest, AuthRecoveryIsLimitedAndRearmedByData) {
    auto t = fastTimings();
    t.recoverCooldownMs = 5000;
    client.setTimings(t);
    QSignalSpy rejected(&client, &WsStreamClient::authRejected);
    QSignalSpy expired(&client, &WsStreamClient::sessionExpired);
    startAndConnect();
    const QString refusal = QStringLiteral(R"({"type":"error","message":"Invalid or expired token"})");
    const QString sessionEnd = QStringLiteral(R"({"channel":"_system","event":"session_expired"})");

    for (int i = 0; i < 5; ++i)
        gateway.sendToAll(refusal);
    ASSERT_TRUE(WsGateway::waitFor([&] { return rejected.count() >= 1; }, 3000));
    QTest::qWait(20);
    EXPECT_EQ(rejected.count(), 1) << "quick refusals start one recovery";

    t.recoverCooldownMs = 40; // the cooldown is read at each refusal
    client.setTimings(t);

    for (int i = 0; i < 8; ++i) {
        QTest::qWait(60);
        gateway.sendToAll(i % 2 ? refusal : sessionEnd);
    }
    QTest::qWait(100);
    EXPECT_EQ(rejected.count(), WsStreamClient::kMaxAuthRecover) << "at most four without data";
    EXPECT_EQ(expired.count(), 1) << "once per episode";

    gateway.sendToAll(QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ES"}})"));
    QTest::qWait(60);
    gateway.sendToAll(sessionEnd);
    ASSERT_TRUE(WsGateway::waitFor([&] { return rejected.count() == 5 && expired.count() == 2; }, 3000));

    // The refreshed token reconnects even when its text is unchanged.
    client.setAuthToken(QString());
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2 && client.isConnected(); }, 5000));
}

// On a slow link a pong comes back after the next ping was due: the round trip the latency
// monitor shows is the whole wait for a ping's own pong, not the time since the ping sent last.
TEST(StreamClientKeepAlive, ARoundTripLongerThanThePingPeriodIsMeasuredWhole) {
    constexpr int kPongDelayMs = 400;
    testkit::Sandbox sandbox;
    testkit::LatePongGateway gateway(kPongDelayMs);
    ASSERT_TRUE(gateway.listen());
    sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
    WsStreamClient client(nullptr);
    auto t = fastTimings();
    t.wsPingMs = 50;
    t.silentMs = 600000; // the gateway sends no frames of its own; its pongs keep it fresh
    t.pongFreshMs = 600000;
    client.setTimings(t);
    QSignalSpy rtt(&client, &WsStreamClient::rttMeasured);
    QSignalSpy stale(&client, &WsStreamClient::staleDetected);
    client.start();
    ASSERT_TRUE(WsGateway::waitFor([&] { return rtt.count() >= 3; }, testkit::kMustHappenMs));
    for (const QList<QVariant>& r : std::as_const(rtt))
        EXPECT_GE(r.at(0).toDouble(), kPongDelayMs);
    EXPECT_EQ(stale.count(), 0);
    client.stop();
}

// The machine's clock is set while the feed runs (a time service stepping it, a trader fixing
// it, a laptop waking): set back an hour, a feed that went silent still counts as stale and the
// lamp leaves LIVE; set forward an hour, a quiet feed whose pongs keep coming is not torn down.
TEST(StreamClientClock, AStepOfTheWallClockNeitherHidesNorInventsASilence) {
    struct Case {
        const char* name;
        int64_t stepMs;
        bool pongs;
        bool stale;
    };
    const Case cases[] = {
        {"clock set back, gateway silent", -3600000, false, true},
        {"clock set forward, quiet feed with pongs", 3600000, true, false},
    };
    const QString print =
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000,"size":1,"side":"buy"}})");
    for (const Case& c : cases) {
        testkit::Sandbox sandbox;
        WsGateway gateway;
        ASSERT_TRUE(gateway.listen());
        sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
        std::atomic<int64_t> stepMs{0};
        WsStreamClient client(nullptr);
        client.setClock([&stepMs] { return QDateTime::currentMSecsSinceEpoch() + stepMs.load(); });
        auto t = fastTimings();
        t.wsPingMs = c.pongs ? 20 : 0;
        t.tradeQuietMs = 150;
        // Set back, the silence is found within a quarter of a second; set forward, the pongs
        // count as fresh for a minute, so a loaded machine's stall of the pongs is no silence
        // and only the hour the clock jumped could make one (past the hard limit of ten minutes).
        t.silentMs = c.pongs ? 60000 : 250;
        t.pongFreshMs = t.silentMs;
        client.setTimings(t);
        QSignalSpy stale(&client, &WsStreamClient::staleDetected);
        QSignalSpy flowing(&client, &WsStreamClient::dataFlowing);
        QSignalSpy rtt(&client, &WsStreamClient::rttMeasured);
        client.start();
        ASSERT_TRUE(WsGateway::waitFor([&] { return client.isConnected(); }, testkit::kMustHappenMs)) << c.name;
        gateway.sendToAll(print);
        ASSERT_TRUE(WsGateway::waitFor([&] { return client.isFlowing(); }, testkit::kMustHappenMs)) << c.name;

        stepMs = c.stepMs;
        if (c.stale) {
            EXPECT_TRUE(WsGateway::waitFor([&] { return stale.count() > 0; }, testkit::kMustHappenMs)) << c.name;
            EXPECT_FALSE(flowing.last().at(0).toBool()) << c.name << ": the lamp leaves LIVE";
            EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() >= 2; }, testkit::kMustHappenMs))
                << c.name << ": reopened";
        } else {
            // Fifteen round trips after the step are some eight stall checks.
            const int seen = rtt.count();
            EXPECT_TRUE(WsGateway::waitFor([&] { return rtt.count() >= seen + 15; }, testkit::kMustHappenMs)) << c.name;
            EXPECT_EQ(stale.count(), 0) << c.name;
            EXPECT_EQ(gateway.connectionCount(), 1) << c.name;
        }
        client.stop();
    }
}

// A refused session after the clock was set back is recovered once the cooldown has passed on
// the steady clock, not an hour later.
TEST_F(StreamClientTest, AuthRecoveryCooldownIsNotStretchedByAClockSetBack) {
    std::atomic<int64_t> stepMs{0};
    client.setClock([&stepMs] { return QDateTime::currentMSecsSinceEpoch() + stepMs.load(); });
    auto t = fastTimings();
    t.recoverCooldownMs = 100;
    client.setTimings(t);
    QSignalSpy rejected(&client, &WsStreamClient::authRejected);
    QSignalSpy rtt(&client, &WsStreamClient::rttMeasured);
    startAndConnect();
    const QString refusal = QStringLiteral(R"({"type":"error","message":"Invalid or expired token"})");
    gateway.sendToAll(refusal);
    ASSERT_TRUE(WsGateway::waitFor([&] { return rejected.count() == 1; }, testkit::kMustHappenMs));

    stepMs = -3600000;
    // Refused again at each round trip until the second recovery starts.
    EXPECT_TRUE(WsGateway::waitFor(
        [&] {
            if (rtt.count() > 0) {
                rtt.clear();
                gateway.sendToAll(refusal);
            }
            return rejected.count() == 2;
        },
        testkit::kMustHappenMs));
}

// Instants the futures are closed at, in UTC.
struct ClosedSpell {
    const char* what;
    QDate date;
    QTime utc;
    friend void PrintTo(const ClosedSpell& c, std::ostream* os) { *os << c.what; }
};

class QuietDepthGate : public StreamClientTest, public ::testing::WithParamInterface<ClosedSpell> {};

INSTANTIATE_TEST_SUITE_P(
    StreamClientTest, QuietDepthGate,
    ::testing::Values(
        // Tuesday 15 December 2026, 16:30 in Chicago (CST, UTC-6) is the daily futures break.
        ClosedSpell{"DailyBreak", QDate(2026, 12, 15), QTime(22, 30)},
        // The day after Thanksgiving, 14:30 in New York: halted at 13:15 until the weekend is over.
        ClosedSpell{"HalfDayAfternoon", QDate(2026, 11, 27), QTime(19, 30)},
        // Christmas Eve (a Thursday), 20:00 in New York: no evening session before Christmas Day.
        ClosedSpell{"HalfDayEvening", QDate(2026, 12, 25), QTime(1, 0)}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_P(QuietDepthGate, QuietDepthIsGatedWhileFuturesAreClosed) {
    const int64_t closed = QDateTime(GetParam().date, GetParam().utc, QTimeZone::utc()).toMSecsSinceEpoch();
    int64_t now = closed;
    client.setClock([&now] { return now; });
    client.setSteadyClock([&now] { return now; });
    // The pinned clock jumps 40 s at a time; a pong stays fresh across one jump.
    auto t = fastTimings();
    t.pongFreshMs = 60000;
    client.setTimings(t);
    QSignalSpy stale(&client, &WsStreamClient::staleDetected);
    QSignalSpy rtt(&client, &WsStreamClient::rttMeasured);
    client.subscribeDepth(QStringLiteral("ESZ6"));
    // Futures whose point value the table does not hold (a spread of two roots, an untabled
    // root's contract, a Eurex micro at a euro a point) and an option on one close with the rest.
    for (const char* future : {"CLM6-HOM6", "ZRH6", "FDXSZ6", "ES_CALL_6800"})
        client.subscribeDepth(QString::fromLatin1(future));
    startAndConnect();
    gateway.sendToAll(QStringLiteral(R"({"channel":"depth:ESZ6","data":{"symbol":"ESZ6"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.frameTexts().size() >= 2 && rtt.count() >= 1; }, 3000));
    now = closed + 40000; // 40 s of quiet depth; pongs keep arriving
    // Ten round trips after the jump are some five stall checks, however loaded the machine.
    const qsizetype seen = rtt.count();
    ASSERT_TRUE(WsGateway::waitFor([&] { return rtt.count() >= seen + 10; }, testkit::kMustHappenMs));
    EXPECT_EQ(stale.count(), 0);
    EXPECT_EQ(gateway.connectionCount(), 1);

    client.subscribeDepth(QStringLiteral("BTC-USD"));
    now = closed + 80000;
    ASSERT_TRUE(WsGateway::waitFor([&] { return stale.count() >= 1; }, 3000)) << "a crypto book is never closed";
    EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() >= 2; }, 3000));
}

// A coin's book rests in fractions (0.00000001 BTC at a level) and a low-priced share's in
// billions: both arrive over the socket as the gateway sent them, and the top of book the order
// context keeps adds them up as they are.
TEST_F(StreamClientTest, BookSizesArriveAsTheGatewaySentThem) {
    QSignalSpy books(&client, &WsStreamClient::depthBookReceived);
    client.subscribeDepth(QStringLiteral("BTC-USD"));
    client.subscribeDepth(QStringLiteral("SNDL"));
    startAndConnect();
    gateway.sendToAll(QStringLiteral(R"({"channel":"depth:BTC-USD","data":{"symbol":"BTC-USD","seq":1,)"
                                     R"("bids":[{"price":97000.5,"size":0.00000001},{"price":97000,"size":1.25}],)"
                                     R"("asks":[{"price":97001,"size":0.5}]}})"));
    gateway.sendToAll(QStringLiteral(R"({"channel":"depth:SNDL","data":{"symbol":"SNDL","seq":2,)"
                                     R"("bids":[{"price":1.52,"size":5000000000},{"price":1.51,"size":700}],)"
                                     R"("asks":[{"price":1.53,"size":6000000000}]}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return books.count() >= 2; }, testkit::kMustHappenMs));

    const auto coin = books.at(0).at(1).value<DepthBookPtr>();
    ASSERT_TRUE(coin);
    ASSERT_EQ(coin->bids.size(), 2);
    EXPECT_EQ(coin->bids[0].second, 0.00000001);
    EXPECT_EQ(coin->bids[1].second, 1.25);
    ASSERT_EQ(coin->asks.size(), 1);
    EXPECT_EQ(coin->asks[0].second, 0.5);
    BookImbalanceSnap snap;
    ASSERT_TRUE(MarketFeed::snapFromBook(*coin, 1, &snap));
    EXPECT_DOUBLE_EQ(snap.bidSize, 1.25000001);
    EXPECT_DOUBLE_EQ(snap.askSize, 0.5);

    const auto shares = books.at(1).at(1).value<DepthBookPtr>();
    ASSERT_TRUE(shares);
    ASSERT_EQ(shares->bids.size(), 2) << "the five-billion-share bid is a level of the book";
    EXPECT_EQ(shares->bids[0].second, 5e9);
    ASSERT_EQ(shares->asks.size(), 1);
    EXPECT_EQ(shares->asks[0].second, 6e9);
    EXPECT_EQ(shares->bestBid, 1.52);
    EXPECT_EQ(shares->bestAsk, 1.53);
    EXPECT_EQ(client.rejectedSizes(), 0u);
}

// A gateway that refuses a channel, or ends the stream with a code and its words, is heard: the
// log names the refusal (once a connection, however often the gateway repeats it, its line
// breaks made blanks) and the code and reason the stream was closed with.
TEST_F(StreamClientTest, RefusalsAndTheGatewaysCloseAreSaidInTheLog) {
    initLogging();
    const auto closeLog = qScopeGuard([] { shutdownLogging(); }); // the log lives in this test's sandbox
    const auto logged = [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    gateway.setScript([](const QString& frame) -> QStringList {
        if (frame.contains(QLatin1String("depth:NQZ6")) && frame.contains(QLatin1String("\"subscribe\"")))
            return {QStringLiteral(R"x({"type":"error","message":"channel limit reached\n(50 per connection)"})x"),
                    QStringLiteral(R"x({"type":"error","message":"channel limit reached\n(50 per connection)"})x")};
        return {};
    });
    client.subscribeDepth(QStringLiteral("NQZ6"));
    startAndConnect();
    const QString refusal =
        QStringLiteral("WsStreamClient: the gateway refused a request — channel limit reached (50 per connection)");
    ASSERT_TRUE(WsGateway::waitFor([&] { return logged().contains(refusal); }, testkit::kMustHappenMs));
    ASSERT_TRUE(probeThrough(client, gateway)); // both refusals have reached the client
    gateway.sendToAll(QStringLiteral(R"({"type":"pong"})"));
    gateway.dropAll(false);
    const QString closed = QStringLiteral("WsStreamClient: the gateway closed the stream (1001: test drop)");
    ASSERT_TRUE(WsGateway::waitFor([&] { return logged().contains(closed); }, testkit::kMustHappenMs));
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2 && client.isConnected(); },
                                   testkit::kMustHappenMs));
    ASSERT_TRUE(WsGateway::waitFor([&] { return logged().count(refusal) == 2; }, testkit::kMustHappenMs))
        << "said again on the next connection, which asks for the channel again";
    client.stop();
    EXPECT_EQ(logged().count(refusal), 2);
    EXPECT_EQ(logged().count(closed), 1);
}

// A gateway gone wrong sends what the stream cannot use: text that is no JSON object, a binary
// message, a trade print whose price is a text or missing, or without a side. None of it moves a
// price; each kind is said in the log once a connection, however many of them come, and the
// well-formed print after them arrives as sent.
TEST_F(StreamClientTest, FramesTheStreamCannotUseAreSaidOnceAConnectionAndMoveNoPrice) {
    initLogging();
    const auto closeLog = qScopeGuard([] { shutdownLogging(); });
    const auto logged = [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QList<std::pair<QString, double>> prints;
    QObject::connect(&client, &WsStreamClient::tradeReceived,
                     [&](const QString& symbol, double price, double, bool) { prints.append({symbol, price}); });
    client.subscribeSymbol(QStringLiteral("ES"));
    startAndConnect();
    const QString trade = QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES",%1,"size":2,)"
                                         R"("timestamp":"2026-03-02T15:00:00.000000Z"}})");
    for (int round = 0; round < 3; ++round) {
        gateway.sendToAll(QStringLiteral("<html>502 Bad Gateway</html>"));
        gateway.sendToAll(QStringLiteral("[5001.25,2]"));
        gateway.sendBinaryToAll(QByteArray::fromHex("8a01ff"));
        gateway.sendToAll(trade.arg(QStringLiteral(R"("price":"5001.25","side":"buy")")));
        gateway.sendToAll(trade.arg(QStringLiteral(R"("side":"buy")")));
        gateway.sendToAll(trade.arg(QStringLiteral(R"("price":5001.25,"side":"up")")));
    }
    gateway.sendToAll(trade.arg(QStringLiteral(R"("price":5000.5,"side":"sell")")));
    ASSERT_TRUE(WsGateway::waitFor([&] { return !prints.isEmpty(); }, testkit::kMustHappenMs));
    EXPECT_EQ(prints, (QList<std::pair<QString, double>>{{QStringLiteral("ES"), 5000.5}}));
    const QString log = logged();
    for (const char* line : {"WsStreamClient: the gateway sent a frame that is not a JSON object — ignored",
                             "StreamSocket: the gateway sent a binary message (3 bytes), which the stream does not "
                             "speak — ignored",
                             "WsStreamClient: the gateway sent a trade print without a usable symbol, price or side "
                             "— ignored"})
        EXPECT_EQ(log.count(QString::fromUtf8(line)), 1) << line << "\n" << log.toStdString();
    client.stop();
}

TEST(StreamClientUrl, TokenTravelsOnlyOverTlsOrLoopback) {
    struct Case {
        QByteArray base;
        QByteArray envToken;
        QString held;
        bool carriesToken;
    };
    const Case cases[] = {
        {"wss://gw.example.com", "", "tok", true},
        {"ws://gw.example.com", "", "tok", false},
        {"ws://127.0.0.1:9", "", "tok", true},
        {"ws://localhost:9", "", "tok", true},
        {"ws://[::1]:9", "", "tok", true},
        {"ws://10.0.0.5:9", "", "tok", false},
        {"wss://gw.example.com", "envtok", "", true},
        {"wss://gw.example.com", "", "", false},
    };
    for (const Case& c : cases) {
        testkit::Sandbox sandbox;
        sandbox.setEnv("QUORVANE_WS_URL", c.base);
        sandbox.setEnv("QUORVANE_WS_TOKEN", c.envToken);
        WsStreamClient client(nullptr);
        if (!c.held.isEmpty())
            client.setAuthToken(c.held);
        const QUrl url = client.connectUrl();
        EXPECT_EQ(url.toString(QUrl::RemoveQuery), QString::fromLatin1(c.base) + QStringLiteral("/ws"))
            << c.base.constData();
        EXPECT_EQ(QUrlQuery(url).hasQueryItem(QStringLiteral("token")), c.carriesToken) << c.base.constData();
    }
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_WS_URL", QByteArray());
    EXPECT_TRUE(WsStreamClient::gatewayBaseUrl().startsWith(QLatin1String("wss://"))) << "empty counts as unset";
}

TEST(StreamClientStatics, JwtClaimsRecoveryAndFuturesBreak) {
    const QString a =
        jwt({{"sub", "u1"}, {"tier", "pro"}, {"exp", 1}, {"iat", 1}, {"nbf", 1}, {"jti", "a"}, {"auth_time", 1}});
    const QString b = jwt({{"sub", "u1"}, {"tier", "pro"}, {"exp", 2}});
    const QString c = jwt({{"sub", "u1"}, {"tier", "free"}});
    EXPECT_EQ(WsStreamClient::stableJwtClaims(a), WsStreamClient::stableJwtClaims(b));
    EXPECT_EQ(WsStreamClient::stableJwtClaims(a), QStringLiteral(R"({"sub":"u1","tier":"pro"})"));
    EXPECT_NE(WsStreamClient::stableJwtClaims(a), WsStreamClient::stableJwtClaims(c));
    for (const char* bad : {"", "abc", "a.!!!.c", "a.bm90anNvbg.c"})
        EXPECT_TRUE(WsStreamClient::stableJwtClaims(QString::fromLatin1(bad)).isEmpty()) << bad;
    EXPECT_EQ(WsStreamClient::jwtSubClaim(a), QStringLiteral("u1"));
    EXPECT_TRUE(WsStreamClient::jwtSubClaim(QStringLiteral("x.y")).isEmpty());

    struct R {
        int64_t now, last, cooldown;
        int attempts;
        bool ok;
    };
    for (const R& r : {R{30000, 0, 30000, 0, true}, R{29999, 0, 30000, 0, false}, R{90000, 0, 30000, 3, true},
                       R{90000, 0, 30000, 4, false}})
        EXPECT_EQ(WsStreamClient::shouldRecover(r.now, r.last, r.cooldown, r.attempts, 4), r.ok);

    struct T {
        int y, m, d, h, min;
        bool closed;
    };
    const QTimeZone chicago("America/Chicago");
    ASSERT_TRUE(chicago.isValid());
    for (const T& t : {T{2026, 12, 15, 16, 30, true}, T{2026, 12, 15, 15, 59, false}, T{2026, 12, 15, 17, 0, false},
                       T{2026, 12, 18, 16, 0, true}, T{2026, 12, 18, 15, 59, false}, T{2026, 12, 19, 12, 0, true},
                       T{2026, 12, 20, 16, 59, true}, T{2026, 12, 20, 17, 0, false}, T{2026, 7, 14, 16, 15, true},
                       // US market holidays: Christmas Day and New Year's Day, and the days around them.
                       T{2026, 12, 25, 10, 0, true}, T{2027, 1, 1, 10, 0, true}, T{2026, 12, 24, 10, 0, false},
                       T{2026, 12, 28, 10, 0, false},
                       // Half days halt at 12:15 in Chicago and stay shut for the weekend or holiday after.
                       T{2026, 11, 27, 12, 14, false}, T{2026, 11, 27, 12, 15, true}, T{2026, 12, 24, 12, 15, true},
                       T{2026, 12, 24, 18, 0, true}, T{2025, 7, 3, 13, 0, true}, T{2025, 7, 2, 13, 0, false}}) {
        const int64_t ms = QDateTime(QDate(t.y, t.m, t.d), QTime(t.h, t.min), chicago).toMSecsSinceEpoch();
        EXPECT_EQ(WsStreamClient::cmeSessionClosed(ms), t.closed) << t.m << "/" << t.d << " " << t.h << ":" << t.min;
    }
}

TEST(StreamClientThread, TradesReachTradesReceivedInOrderFromTheStreamThread) {
    testkit::Sandbox sandbox;
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());

    TickCoalescer coalescer(65536, 60);
    TradeBus bus(240, 131072);
    std::vector<TradeTick> trades;
    uint64_t ticks = 0;
    QObject ctx;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx,
                     [&](const TradeTickList& l) { trades.insert(trades.end(), l.begin(), l.end()); });
    QObject::connect(&coalescer, &TickCoalescer::tick, &ctx, [&](const TickEvent&) { ++ticks; });

    auto* client = new WsStreamClient(&coalescer);
    client->setTradeBus(&bus);
    QThread thread;
    thread.setObjectName(QStringLiteral("ws-stream"));
    client->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, client, &WsStreamClient::start);
    thread.start();
    QMetaObject::invokeMethod(client, "subscribeSymbol", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("ES")));
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.frameTexts().contains(sub("subscribe", "trades:ES")); }, 5000));

    constexpr int kTrades = 3000;
    for (int i = 0; i < kTrades; ++i)
        gateway.sendToAll(
            QStringLiteral(
                R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":%2,"side":"%3","timestamp":"2026-12-16T14:30:00.%4Z"}})")
                .arg(5000 + i * 0.25)
                .arg(i % 7 + 1)
                .arg(i % 2 ? QStringLiteral("sell") : QStringLiteral("buy"))
                .arg(i, 6, 10, QLatin1Char('0')));
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return trades.size() >= size_t(kTrades) && ticks >= uint64_t(kTrades); }, 15000))
        << trades.size();
    for (int i = 0; i < kTrades; ++i) {
        ASSERT_EQ(trades[i].price, 5000 + i * 0.25) << i;
        ASSERT_EQ(trades[i].size, i % 7 + 1);
        ASSERT_EQ(trades[i].buy, i % 2 == 0);
        ASSERT_EQ(trades[i].timeUs % 1000000, i);
    }
    EXPECT_EQ(bus.dropped(), 0u);
    EXPECT_EQ(coalescer.dropped(), 0u);

    QMetaObject::invokeMethod(client, "stop", Qt::QueuedConnection);
    thread.quit();
    ASSERT_TRUE(thread.wait(5000));
    delete client;
}

namespace {

// Counts the turns the window thread's ring wake costs it: the wake's notifier is the only one on
// this thread without a parent (a socket's notifiers belong to its engine).
class WakeTurns : public QObject {
public:
    WakeTurns() { QCoreApplication::instance()->installEventFilter(this); }
    ~WakeTurns() override { QCoreApplication::instance()->removeEventFilter(this); }
    int turns = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        turns += event->type() == QEvent::SockAct && receiver->parent() == nullptr;
        return false;
    }
};

QString tradeFrameText(int i) {
    return QStringLiteral(
               R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":%2,"side":"%3","timestamp":"2026-12-16T14:30:00.%4Z"}})")
        .arg(5000 + i * 0.25)
        .arg(i % 7 + 1)
        .arg(i % 2 ? QStringLiteral("sell") : QStringLiteral("buy"))
        .arg(i, 6, 10, QLatin1Char('0'));
}

QString depthFrameText(int seq) {
    return QStringLiteral(
               R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":%1,"size":3},{"price":%2,"size":5}],"asks":[{"price":%3,"size":4}],"seq":%4}})")
        .arg(4999.75 + seq)
        .arg(4999.5 + seq)
        .arg(5000.25 + seq)
        .arg(seq);
}

} // namespace

// Frames the gateway writes together come in one read of the stream thread, and the window thread
// gets them together: one wake, one batch of prints and one of ticks, every print whole and in
// order, the books in order beside them. Woken at the first frame of the read, the window thread
// handed that one on alone and was woken again by the rest.
TEST(StreamClientThread, FramesOfOneReadReachTheWindowThreadInOneWake) {
    if (!QuietWake::reachesEveryProducer())
        GTEST_SKIP() << "the rings sleep between bursts only where their flag reaches every producer at once";
    testkit::Sandbox sandbox;
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());

    TickCoalescer coalescer(65536, 60);
    TradeBus bus(60, 131072);
    std::vector<TradeTick> trades;
    std::vector<int64_t> books;
    int tradeBatches = 0, tickBatches = 0;
    uint64_t ticks = 0;
    QObject ctx;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [&](const TradeTickList& l) {
        ++tradeBatches;
        trades.insert(trades.end(), l.begin(), l.end());
    });
    QObject::connect(&coalescer, &TickCoalescer::ticks, &ctx, [&](const TickBatch& b) {
        ++tickBatches;
        ticks += uint64_t(b.size());
    });

    auto* client = new WsStreamClient(&coalescer);
    client->setTradeBus(&bus);
    QObject::connect(
        client, &WsStreamClient::depthBookReceived, &ctx,
        [&](const QString&, const DepthBookPtr& book) { books.push_back(book->orderKey); }, Qt::QueuedConnection);
    QThread thread;
    thread.setObjectName(QStringLiteral("ws-stream"));
    client->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, client, &WsStreamClient::start);
    thread.start();
    QMetaObject::invokeMethod(client, "subscribeSymbol", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("ES")));
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.frameTexts().contains(sub("subscribe", "trades:ES")); }, 5000));

    const struct {
        const char* what;
        int prints;
        int bookEvery; // a book after every this many prints, 0 for none
    } bursts[] = {
        {"two prints", 2, 0},
        {"forty prints", 40, 0},
        {"prints among books", 24, 4},
    };
    int next = 0, seq = 0;
    WakeTurns wakes;
    for (const auto& b : bursts) {
        SCOPED_TRACE(b.what);
        // Both rings found nothing long enough to sleep until a print wakes them.
        testkit::passQuietSpell(250);
        trades.clear();
        books.clear();
        ticks = 0;
        tradeBatches = tickBatches = 0;
        wakes.turns = 0;
        const int first = next, firstSeq = seq + 1;
        // Written in one turn of this thread, the frames leave in one segment.
        for (int i = 0; i < b.prints; ++i) {
            gateway.sendToAll(tradeFrameText(next++));
            if (b.bookEvery && (i + 1) % b.bookEvery == 0)
                gateway.sendToAll(depthFrameText(++seq));
        }
        const size_t wantBooks = size_t(seq + 1 - firstSeq);
        ASSERT_TRUE(testkit::turnUntil([&] {
            return trades.size() == size_t(b.prints) && ticks == uint64_t(b.prints) && books.size() == wantBooks;
        })) << trades.size()
            << " prints, " << ticks << " ticks, " << books.size() << " books";
        EXPECT_EQ(tradeBatches, 1) << "batches of prints";
        EXPECT_EQ(tickBatches, 1) << "batches of ticks";
        EXPECT_EQ(wakes.turns, 1) << "wakes of the window thread";
        for (int i = 0; i < b.prints; ++i) {
            const int n = first + i;
            ASSERT_EQ(trades[size_t(i)].price, 5000 + n * 0.25) << i;
            ASSERT_EQ(trades[size_t(i)].size, n % 7 + 1) << i;
            ASSERT_EQ(trades[size_t(i)].buy, n % 2 == 0) << i;
            ASSERT_EQ(trades[size_t(i)].timeUs % 1000000, n) << i;
        }
        for (size_t i = 0; i < books.size(); ++i)
            EXPECT_EQ(books[i], int64_t(firstSeq) + int64_t(i));
    }
    EXPECT_EQ(bus.dropped(), 0u);

    QMetaObject::invokeMethod(client, "stop", Qt::QueuedConnection);
    thread.quit();
    ASSERT_TRUE(thread.wait(5000));
    delete client;
}
