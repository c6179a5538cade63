// The IBKR and tastytrade sessions over the engine's handles: the event intake table, the
// refusals, the loopback rule of the gateway, and real handles against the loopback broker
// peer (a TLS gateway whose self-signed certificate only a loopback session accepts).
#include "FakeBroker.h"
#include "LoopbackPorts.h"
#include "Sandbox.h"
#include "engine_bridge/EventDispatcher.h"
#include "trading/sessions/BrokerConnectAttempt.h"
#include "trading/sessions/IbkrSession.h"
#include "trading/sessions/TastytradeSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace quorvane;
using testkit::BrokerReply;
using testkit::BrokerRequest;
using testkit::FakeBroker;

namespace {

struct EbsWatch {
    QStringList states, errors, depthSymbols, chains;
    QList<QJsonObject> depths;
    void watch(IbkrSession& s) {
        QObject::connect(&s, &IbkrSession::statusChanged, [this](const QString& t) { states << t; });
        QObject::connect(&s, &IbkrSession::errorOccurred, [this](const QString& t) { errors << t; });
        QObject::connect(&s, &IbkrSession::marketDepthReceived, [this](const QString& sym, const QJsonObject& o) {
            depthSymbols << sym;
            depths << o;
        });
        QObject::connect(&s, &IbkrSession::optionChainReceived,
                         [this](const QString& u, const QByteArray& b) { chains << u + "|" + QString::fromUtf8(b); });
    }
    void watch(TastytradeSession& s) {
        QObject::connect(&s, &TastytradeSession::statusChanged, [this](const QString& t) { states << t; });
        QObject::connect(&s, &TastytradeSession::errorOccurred, [this](const QString& t) { errors << t; });
        QObject::connect(&s, &TastytradeSession::optionChainReceived,
                         [this](const QString& u, const QByteArray& b) { chains << u + "|" + QString::fromUtf8(b); });
    }
};

// A loopback port that nothing listens on.
quint16 ebsDeadPort() { return testkit::portNothingListensOn(); }

} // namespace

TEST(EngineBrokerSessions, EventIntakeTable) {
    testkit::Sandbox box;
    EventDispatcher dispatcher;
    IbkrSession ib({QStringLiteral("https://127.0.0.1:5000/v1/api"), QStringLiteral("DU1"), QString()}, &dispatcher);
    TastytradeSession tt(QStringLiteral("me"), QStringLiteral("pw"), QString(), &dispatcher);
    EbsWatch i, t;
    i.watch(ib);
    t.watch(tt);
    const QByteArray chain = R"({"underlying":"SPY","expirations":[ ]})";
    const struct {
        const char* topic;
        QByteArray payload;
    } events[] = {
        {"ibkr.status", R"({"status":"connecting"})"},
        {"ibkr.error", R"({"kind":"ws_recv_error","error":"peer closed"})"},
        {"ibkr.error", R"({"kind":"ws_recv_error"})"},
        {"ibkr.error", "not json"},
        {"ibkr.status", ""},
        {"ibkr.market_depth",
         R"({"symbol":"AAPL","bids":[{"price":1.5,"size":2,"orders":1}],"asks":[],"cleared":false})"},
        {"ibkr.option_chain", chain},
        {"ibkr.mystery", "{}"},
        {"ibkrx.status", R"({"status":"connected"})"},
        {"tastytrade.status", R"({"status":"idle"})"},
        {"tastytrade.market_depth", R"({"symbol":"SPY"})"},
        {"tastytrade.option_chain", chain},
        {"tastytrade.error", R"({"kind":"stream","error":"dxlink closed"})"},
    };
    for (const auto& e : events)
        dispatcher.dispatch(e.topic, e.payload);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.errors.size() == 1; }, 3000));
    EXPECT_EQ(i.states, (QStringList{"connecting", ""}));
    EXPECT_EQ(i.errors, (QStringList{"ws_recv_error: peer closed", "ws_recv_error", ""}));
    EXPECT_EQ(i.depthSymbols, QStringList{"AAPL"});
    ASSERT_EQ(i.depths.size(), 1);
    EXPECT_EQ(i.depths[0].value("bids").toArray().size(), 1) << "the whole depth object is handed on";
    EXPECT_EQ(i.chains, QStringList{"SPY|" + QString::fromUtf8(chain)}) << "the payload travels unchanged";
    EXPECT_EQ(t.states, QStringList{"idle"}) << "the other prefix and a near-miss prefix are ignored";
    EXPECT_EQ(t.chains, QStringList{"SPY|" + QString::fromUtf8(chain)});
    EXPECT_EQ(t.errors, QStringList{"stream: dxlink closed"});
}

// The engine's words on a tastytrade failure may echo the sign-in request: the password is
// shown masked.
TEST(EngineBrokerSessions, ATastytradeErrorEchoingThePasswordShowsItMasked) {
    testkit::Sandbox box;
    EventDispatcher dispatcher;
    TastytradeSession tt(QStringLiteral("me"), QStringLiteral("pw-Echo-4471"), QString(), &dispatcher);
    EbsWatch t;
    t.watch(tt);
    dispatcher.dispatch("tastytrade.error", R"({"kind":"login","error":"refused login me / pw-Echo-4471"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.errors.isEmpty(); }, 3000));
    EXPECT_EQ(t.errors, QStringList{"login: refused login me / ***"});
}

TEST(EngineBrokerSessions, RefusalsAndTheLoopbackRule) {
    const struct {
        const char* url;
        bool loopback;
    } urls[] = {{"https://127.0.0.1:5000/v1/api", true}, {"https://LOCALHOST:5000/v1/api", true},
                {"https://[::1]:5000/v1/api", true},     {"https://127.0.0.2:5000/v1/api", false},
                {"https://gateway.example:5000", false}, {"not a url", false}};
    for (const auto& u : urls)
        EXPECT_EQ((IbkrSessionConfig{QString::fromLatin1(u.url), "DU1", ""}.isLoopbackGateway()), u.loopback) << u.url;

    IbkrSession blank({QStringLiteral("https://127.0.0.1:1/v1/api"), QStringLiteral("   "), QStringLiteral("NASDAQ")},
                      nullptr);
    EXPECT_FALSE(blank.connectToBroker());
    EXPECT_EQ(blank.lastError, QStringLiteral("Account id is required to connect"));
    EXPECT_EQ(blank.clientHealth(), 0);
    EXPECT_FALSE(blank.isOnline());
    EXPECT_FALSE(blank.subscribeDepth("AAPL", 0, ""));
    EXPECT_EQ(blank.lastError, QStringLiteral("Broker session offline"));
    EXPECT_FALSE(blank.subscribeOptionChain("spy"));
    blank.lastError = QStringLiteral("kept");
    EXPECT_FALSE(blank.unsubscribeDepth());
    EXPECT_FALSE(blank.unsubscribeOptionChain());
    EXPECT_EQ(blank.lastError, QStringLiteral("kept"));

    TastytradeSession noLogin(QStringLiteral("  "), QStringLiteral("pw"), QString(), nullptr);
    EXPECT_FALSE(noLogin.connectToBroker());
    EXPECT_EQ(noLogin.lastError, QStringLiteral("Login and password are required"));
    TastytradeSession offline(QStringLiteral("me"), QStringLiteral("pw"), QString(), nullptr);
    EXPECT_FALSE(offline.subscribeOptionChain("spy"));
    EXPECT_EQ(offline.lastError, QStringLiteral("Session offline"));
}

TEST(EngineBrokerSessions, IbkrAgainstALoopbackGateway) {
    testkit::Sandbox box;
    EventDispatcher dispatcher;
    FakeBroker fb;
    fb.on_http([](const BrokerRequest& r) {
        if (r.target.ends_with("/tickle"))
            return BrokerReply{200,
                               R"({"session":"s","iserver":{"authStatus":{"authenticated":true,"connected":true}}})",
                               {"SBID=cookie-Secret-4410; Path=/"}};
        return BrokerReply{404, "{}"};
    });
    const QString gateway = QString::fromStdString(fb.url("/v1/api"));
    EbsWatch w;
    {
        IbkrSession s({gateway, QStringLiteral(" DU1 "), QStringLiteral("NASDAQ")}, &dispatcher);
        w.watch(s);
        ASSERT_TRUE(s.connectToBroker()) << s.lastError.toStdString()
                                         << " (a loopback gateway's own certificate is accepted)";
        EXPECT_TRUE(s.connectToBroker()) << "a second connect is a no-op";
        EXPECT_EQ(w.states.value(0), QStringLiteral("connected"));
        EXPECT_FALSE(s.subscribeDepth("   ", 0, ""));
        EXPECT_EQ(s.lastError, QStringLiteral("Symbol is required"));
        ASSERT_TRUE(s.subscribeDepth(" aapl ", 265598, ""));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& m : fb.ws_received())
                    if (m.find("sbd+DU1+265598") != std::string::npos)
                        return true;
                return false;
            },
            5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.clientHealth() == 2; }, 3000));
        EXPECT_TRUE(s.unsubscribeDepth());
    }
    EXPECT_EQ(w.states.last(), QStringLiteral("disconnected")) << "destroying a connected session says so";
    for (const QString& e : w.errors)
        EXPECT_FALSE(e.contains("cookie-Secret-4410")) << e.toStdString();
}

TEST(EngineBrokerSessions, FailedCreationsNameTheCallAndNoSecret) {
    const QString dead = QStringLiteral("https://127.0.0.1:%1/v1/api").arg(ebsDeadPort());
    IbkrSession ib({dead, QStringLiteral("DU1"), QString()}, nullptr);
    EXPECT_FALSE(ib.connectToBroker());
    EXPECT_TRUE(ib.lastError.startsWith("quorvane_ibkr_client_new: ")) << ib.lastError.toStdString();
    EXPECT_EQ(ib.clientHealth(), 0);

    const QString secret = QStringLiteral("pw-Secret-3301");
    TastytradeSession tt(QStringLiteral("me"), secret, QStringLiteral("http://127.0.0.1:%1").arg(ebsDeadPort()),
                         nullptr);
    EXPECT_FALSE(tt.connectToBroker());
    EXPECT_TRUE(tt.lastError.startsWith("quorvane_tastytrade_client_new: ")) << tt.lastError.toStdString();
    EXPECT_FALSE(tt.lastError.contains(secret));
    EXPECT_FALSE(tt.isOnline());
}

namespace {

std::atomic<bool> g_bcaDestroying{false};
std::atomic<bool> g_bcaDestroyMayEnd{false};
std::atomic<int> g_bcaDestroyed{0};

// The engine's destroy of a handle, held until the test lets it end.
void bcaHeldDestroy(void*) {
    g_bcaDestroying = true;
    while (!g_bcaDestroyMayEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++g_bcaDestroyed;
}

} // namespace

// A creation is out, for the whole process, until its thread has nothing left to run: inside the
// engine after its connect was given up and its session went (as at a quit), and while it
// destroys the handle it made for nobody. The terminal's end skips the static teardown until then.
TEST(BrokerConnectAttempt, ACreationIsOutUntilItsThreadHasNothingLeftToRun) {
    ASSERT_TRUE(QTest::qWaitFor([] { return BrokerConnectAttempt::creationsOut() == 0; }, 30000))
        << "a creation of an earlier test is still out";
    static int handle = 0;
    auto inEngine = std::make_shared<std::atomic<bool>>(false);
    auto answer = std::make_shared<std::atomic<bool>>(false);
    auto attempt = std::make_unique<BrokerConnectAttempt>(&bcaHeldDestroy, 25000, nullptr, nullptr);
    QString said;
    ASSERT_TRUE(attempt->start(
        [inEngine, answer](QString*) -> void* {
            *inEngine = true;
            while (!*answer)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return &handle;
        },
        60000, QStringLiteral("no answer"), [&said](void*, const QString& why) { said = why; }));
    EXPECT_EQ(BrokerConnectAttempt::creationsOut(), 1) << "counted from its start, before its thread runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return inEngine->load(); }, 10000));
    attempt->cancel(QStringLiteral("given up"));
    EXPECT_EQ(said, QStringLiteral("given up"));
    attempt.reset();
    EXPECT_EQ(BrokerConnectAttempt::creationsOut(), 1) << "given up and its attempt gone, still inside the engine";
    *answer = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return g_bcaDestroying.load(); }, 10000));
    EXPECT_EQ(BrokerConnectAttempt::creationsOut(), 1) << "destroying the handle nobody took";
    g_bcaDestroyMayEnd = true;
    EXPECT_TRUE(QTest::qWaitFor([] { return BrokerConnectAttempt::creationsOut() == 0; }, 10000));
    EXPECT_EQ(g_bcaDestroyed, 1);
}
