// The exported IBKR handle against a loopback TLS gateway: configuration and last errors,
// creation failures, depth events byte for byte, the reconnect sequence with commands queued
// during it, routine gateway frames, and destroy during a back-off.
#include "broker_events.h"
#include "quorvane/ibkr/drivers.h"

#include "FakeBroker.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

using quorvane::testkit::BrokerReply;
using quorvane::testkit::BrokerRequest;
using quorvane::testkit::FakeBroker;
namespace ib = ibkr_cpapi_client::driver;

namespace {

// Short time settings for every test of this file, restored afterwards.
struct IbkrTimingScope {
    ib::Timing saved = ib::timing();
    IbkrTimingScope() {
        auto& t = ib::timing();
        t.create_deadline = std::chrono::milliseconds(3000);
        t.connect_timeout = std::chrono::milliseconds(1000);
        t.request_timeout = std::chrono::milliseconds(1500);
        t.backoff_base_ms = 20;
        t.backoff_max_ms = 80;
    }
    ~IbkrTimingScope() { ib::timing() = saved; }
};

struct IbkrGateway {
    FakeBroker fb;
    IbkrGateway() {
        fb.on_http([](const BrokerRequest& r) {
            if (r.target.ends_with("/tickle"))
                return BrokerReply{
                    200,
                    R"({"session":"s","iserver":{"authStatus":{"authenticated":true,"connected":true}}})",
                    {"SBID=ibkr-session-cookie; Path=/"}};
            return BrokerReply{404, "{}"};
        });
    }
    std::string config(const std::string& account = "DU1") const {
        return R"({"gateway_url":")" + fb.url("/v1/api") + R"(","account_id":")" + account +
               R"(","accept_invalid_certs":true})";
    }
    std::vector<std::string> sent() const { return fb.ws_received(); }
};

std::string last_error() { return quorvane_last_error_message(); }

} // namespace

TEST(IbkrHandle, ConfigurationAndLastErrorTable) {
    IbkrTimingScope scope;
    QuorvaneIbkrClient* h = reinterpret_cast<QuorvaneIbkrClient*>(0x1);
    EXPECT_EQ(quorvane_ibkr_client_new(nullptr, &h), 1);
    EXPECT_EQ(quorvane_ibkr_client_new("{}", nullptr), 1);
    struct Case {
        const char* config;
        int code;
        const char* error_start;
    } cases[] = {
        {"\xff\xfe", 2, "config_json is not valid UTF-8"},
        {R"({"account_id":5})", 9, "config_json parse error: "},
        {R"({"gateway_url":"x"})", 9, "config_json parse error: "},
        {R"([1])", 9, "config_json parse error: "},
        {R"({"account_id":"  "})", 3, "IBKR config must include a non-empty account_id"},
        {R"({"account_id":"DU1","account_id":"DU2"})", 9, "config_json parse error: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quorvane_ibkr_client_new(c.config, &h), c.code) << c.config;
        EXPECT_EQ(last_error().rfind(c.error_start, 0), 0u) << last_error();
        EXPECT_EQ(h, reinterpret_cast<QuorvaneIbkrClient*>(0x1));
    }
    EXPECT_NE(last_error().find("account_id"), std::string::npos);
    EXPECT_EQ(quorvane_ibkr_client_health(nullptr), -1);
    EXPECT_EQ(quorvane_ibkr_subscribe_depth(nullptr, "{}"), 1);
    EXPECT_EQ(quorvane_ibkr_unsubscribe_depth(nullptr), 1);
    EXPECT_EQ(quorvane_ibkr_subscribe_options(nullptr, "{}"), 1);
    EXPECT_EQ(quorvane_ibkr_unsubscribe_options(nullptr), 1);
    EXPECT_EQ(quorvane_ibkr_client_destroy(nullptr), 0);
}

TEST(IbkrHandle, NoGatewayGivesNetworkErrorAndLeavesNothingRunning) {
    IbkrTimingScope scope;
    QuorvaneIbkrClient* h = nullptr;
    EXPECT_EQ(quorvane_ibkr_client_new(R"({"gateway_url":"https://127.0.0.1:1/v1/api","account_id":"DU1"})", &h), 8);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(last_error().rfind("IBKR gateway not reachable or not logged in", 0), 0u) << last_error();
    EXPECT_EQ(threads_named("ibkr-ffi"), 0);

    // A gateway that answers the keep-alive but refuses the upgrade.
    IbkrGateway gw;
    gw.fb.on_upgrade([](const BrokerRequest&) { return 401u; });
    EXPECT_EQ(quorvane_ibkr_client_new(gw.config().c_str(), &h), 8);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(last_error().rfind("IBKR WebSocket open failed (check gateway login): api error: 401", 0), 0u)
        << last_error();
    EXPECT_EQ(threads_named("ibkr-ffi"), 0);

    // A silent gateway: creation gives up at its deadline instead of hanging the caller.
    FakeBroker silent;
    silent.on_http([](const BrokerRequest&) {
        BrokerReply r;
        r.silent = true;
        return r;
    });
    ib::timing().request_timeout = std::chrono::seconds(30);
    ib::timing().create_deadline = std::chrono::milliseconds(400);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quorvane_ibkr_client_new((R"({"gateway_url":")" + silent.url("/v1/api") +
                                        R"(","account_id":"DU1","accept_invalid_certs":true})")
                                           .c_str(),
                                       &h),
              8);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(threads_named("ibkr-ffi"), 0);
}

TEST(IbkrHandle, DepthSubscriptionAndBookEvents) {
    IbkrTimingScope scope;
    IbkrGateway gw;
    BrokerEvents events;
    QuorvaneIbkrClient* h = nullptr;
    ASSERT_EQ(quorvane_ibkr_client_new(gw.config().c_str(), &h), 0) << last_error();
    EXPECT_EQ(threads_named("ibkr-ffi"), 2);
    EXPECT_EQ(quorvane_ibkr_client_health(h), 2);
    EXPECT_TRUE(events.wait_for("ibkr.status", R"({"status":"connected"})"));
    // The session cookie of the keep-alive rode the upgrade.
    ASSERT_FALSE(gw.fb.upgrades().empty());
    EXPECT_EQ(gw.fb.upgrades()[0].headers.at("cookie"), "SBID=ibkr-session-cookie");

    struct Req {
        const char* json;
        int code;
        const char* error;
    } reqs[] = {
        {R"({"symbol":""})", 3, "subscribe_depth: symbol required and non-empty"},
        {"[1]", 3, "subscribe_depth: symbol required and non-empty"},
        {R"({"symbol":"ZZZZ"})", 3,
         "subscribe_depth: conid required (or pass a known equity symbol so it can be resolved)"},
        {R"({"symbol":"ZZZZ","conid":0})", 3, "subscribe_depth: conid required"},
        {R"({"symbol":"ZZZZ","conid":1.5})", 3, "subscribe_depth: conid required"},
        {"{", 9, "subscribe_depth JSON parse error: "},
        {"\xc3\x28", 2, "request_json is not valid UTF-8"},
    };
    for (const auto& r : reqs) {
        EXPECT_EQ(quorvane_ibkr_subscribe_depth(h, r.json), r.code) << r.json;
        EXPECT_EQ(last_error().rfind(r.error, 0), 0u) << last_error();
    }
    ASSERT_EQ(quorvane_ibkr_subscribe_depth(h, R"({"symbol":"AAPL"})"), 0);
    ASSERT_TRUE(eventually([&] { return gw.sent().size() == 1; }));
    EXPECT_EQ(gw.sent()[0], "sbd+DU1+265598");

    gw.fb.ws_send(
        R"({"topic":"sbd+265598","data":[{"row":0,"price":"100.25","bid":"5"},{"row":1,"price":"100.50","ask":"3"}]})");
    ASSERT_TRUE(events.wait_for("ibkr.market_depth", "AAPL"));
    const auto depth = events.with_prefix("ibkr.market_depth");
    EXPECT_EQ(depth.back().payload, R"({"symbol":"AAPL","exchange":"","bids":[{"price":100.25,"size":5.0,"orders":0}],)"
                                    R"("asks":[{"price":100.5,"size":3.0,"orders":0}],"cleared":false})");

    // Routine frames go to the log; a gateway error reaches the application.
    events.clear();
    gw.fb.ws_send(R"({"topic":"system","hb":1})");
    gw.fb.ws_send(R"({"topic":"sts","args":{"authenticated":true}})");
    gw.fb.ws_send(R"({"topic":"ntf","message":"hello"})");
    gw.fb.ws_send(R"({"error":"not entitled"})");
    ASSERT_TRUE(events.wait_for("ibkr.error", "gateway_message"));
    const auto errors = events.with_prefix("ibkr.error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].payload, R"({"kind":"gateway_message","error":"error: not entitled"})");

    // A second subscribe unsubscribes first; unsubscribe is sent with nothing active too.
    ASSERT_EQ(quorvane_ibkr_subscribe_depth(h, R"({"symbol":"X1","conid":42,"exchange":"SMART"})"), 0);
    ASSERT_EQ(quorvane_ibkr_unsubscribe_depth(h), 0);
    ASSERT_EQ(quorvane_ibkr_unsubscribe_depth(h), 0);
    ASSERT_TRUE(eventually([&] { return gw.sent().size() == 5; }));
    const std::vector<std::string> want = {"sbd+DU1+265598", "ubd+DU1", "sbd+DU1+42+SMART", "ubd+DU1", "ubd+DU1"};
    EXPECT_EQ(gw.sent(), want);
    // A book frame after the unsubscribe is ignored.
    events.clear();
    gw.fb.ws_send(R"({"topic":"sbd+42","data":[{"row":0,"price":1,"bid":1}]})");
    gw.fb.ws_send(R"({"error":"marker"})");
    ASSERT_TRUE(events.wait_for("ibkr.error", "marker"));
    EXPECT_TRUE(events.with_prefix("ibkr.market_depth").empty());

    EXPECT_EQ(quorvane_ibkr_client_destroy(h), 0);
    EXPECT_EQ(threads_named("ibkr-ffi"), 0);
}

// Rows of the contract watched before that arrive after a switch belong to no book on the
// screen: the new contract's book holds its own rows only.
TEST(IbkrHandle, RowsOfTheContractWatchedBeforeStayOutOfTheNewBook) {
    IbkrTimingScope scope;
    IbkrGateway gw;
    BrokerEvents events;
    QuorvaneIbkrClient* h = nullptr;
    ASSERT_EQ(quorvane_ibkr_client_new(gw.config().c_str(), &h), 0) << last_error();
    ASSERT_TRUE(events.wait_for("ibkr.status", R"({"status":"connected"})"));
    ASSERT_EQ(quorvane_ibkr_subscribe_depth(h, R"({"symbol":"AAPL"})"), 0);
    ASSERT_EQ(quorvane_ibkr_subscribe_depth(h, R"({"symbol":"X1","conid":42,"exchange":"SMART"})"), 0);
    ASSERT_TRUE(eventually([&] { return gw.sent().size() == 3; }));
    events.clear();
    // AAPL's rows still on the way, then X1's first row.
    gw.fb.ws_send(
        R"({"topic":"sbd+265598","data":[{"row":0,"price":"100.25","bid":"5"},{"row":1,"price":"100.50","ask":"3"}]})");
    gw.fb.ws_send(R"({"topic":"sbd+42","data":[{"row":0,"price":"7.5","bid":"2"}]})");
    ASSERT_TRUE(events.wait_for("ibkr.market_depth", "7.5"));
    const auto depth = events.with_prefix("ibkr.market_depth");
    ASSERT_EQ(depth.size(), 1u) << depth.front().payload;
    EXPECT_EQ(depth.back().payload, R"({"symbol":"X1","exchange":"SMART","bids":[{"price":7.5,"size":2.0,"orders":0}],)"
                                    R"("asks":[],"cleared":false})");
    EXPECT_EQ(quorvane_ibkr_client_destroy(h), 0);
}

TEST(IbkrHandle, ABrokerageSessionThatEndsBehindTheGatewayIsSaidOnceUntilItIsBack) {
    IbkrTimingScope scope;
    IbkrGateway gw;
    BrokerEvents events;
    QuorvaneIbkrClient* h = nullptr;
    ASSERT_EQ(quorvane_ibkr_client_new(gw.config().c_str(), &h), 0) << last_error();
    ASSERT_TRUE(events.wait_for("ibkr.status", R"({"status":"connected"})"));
    ASSERT_EQ(quorvane_ibkr_subscribe_depth(h, R"({"symbol":"AAPL"})"), 0);
    ASSERT_TRUE(eventually([&] { return gw.sent().size() == 1; }));
    const auto expired = [&] {
        std::size_t n = 0;
        for (const auto& e : events.with_prefix("ibkr.error"))
            n += e.payload.find(R"("kind":"session_expired")") != std::string::npos;
        return n;
    };
    // Logged in elsewhere: the gateway says so, and says it again while it stays so.
    gw.fb.ws_send(R"({"topic":"sts","args":{"authenticated":false,"competing":true}})");
    gw.fb.ws_send(R"({"topic":"sts","args":{"authenticated":false,"competing":true}})");
    gw.fb.ws_send(R"({"error":"marker-1"})");
    ASSERT_TRUE(events.wait_for("ibkr.error", "marker-1"));
    EXPECT_EQ(expired(), 1u);
    const auto errors = events.with_prefix("ibkr.error");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].payload.find("log in to the gateway again"), std::string::npos) << errors[0].payload;
    // Back, then ended again: said again.
    gw.fb.ws_send(R"({"topic":"sts","args":{"authenticated":true}})");
    gw.fb.ws_send(R"({"topic":"sts","args":{"authenticated":false}})");
    gw.fb.ws_send(R"({"error":"marker-2"})");
    ASSERT_TRUE(events.wait_for("ibkr.error", "marker-2"));
    EXPECT_EQ(expired(), 2u);
    EXPECT_EQ(quorvane_ibkr_client_destroy(h), 0);
}

TEST(IbkrHandle, RestartReconnectsResubscribesAndAppliesQueuedCommandsOnceInOrder) {
    IbkrTimingScope scope;
    IbkrGateway gw;
    BrokerEvents events;
    QuorvaneIbkrClient* h = nullptr;
    ASSERT_EQ(quorvane_ibkr_client_new(gw.config().c_str(), &h), 0) << last_error();
    ASSERT_EQ(quorvane_ibkr_subscribe_depth(h, R"({"symbol":"AAPL"})"), 0);
    ASSERT_TRUE(eventually([&] { return gw.sent().size() == 1; }));
    gw.fb.ws_send(R"({"topic":"sbd+265598","data":[{"row":0,"price":10,"bid":1}]})");
    ASSERT_TRUE(events.wait_for("ibkr.market_depth", "AAPL"));

    // The gateway goes away and refuses connections for a while.
    events.clear();
    gw.fb.set_refusing(true);
    gw.fb.drop_all();
    ASSERT_TRUE(events.wait_for("ibkr.status", "connecting"));
    ASSERT_TRUE(events.wait([](const std::vector<BrokerEvent>& ev) {
        return std::count_if(ev.begin(), ev.end(), [](const BrokerEvent& e) {
                   return e.payload.find("reconnect_failed") != std::string::npos;
               }) >= 2;
    }));
    // Commands given meanwhile are kept for after the reconnect.
    ASSERT_EQ(quorvane_ibkr_subscribe_depth(h, R"({"symbol":"MSFT"})"), 0);
    ASSERT_EQ(quorvane_ibkr_unsubscribe_depth(h), 0);
    ASSERT_EQ(quorvane_ibkr_subscribe_depth(h, R"({"symbol":"SPY"})"), 0);
    EXPECT_EQ(quorvane_ibkr_client_health(h), 1);
    gw.fb.set_refusing(false);
    ASSERT_TRUE(events.wait_for("ibkr.status", "connected"));
    ASSERT_TRUE(eventually([&] { return gw.sent().size() == 6; }));
    const std::vector<std::string> want = {"sbd+DU1+265598", "sbd+DU1+265598", "ubd+DU1",
                                           "sbd+DU1+272093", "ubd+DU1",        "sbd+DU1+756733"};
    EXPECT_EQ(gw.sent(), want);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(gw.sent().size(), 6u);
    EXPECT_EQ(quorvane_ibkr_client_health(h), 2);

    // The event order of the restart: an error, connecting, failures, connected.
    const auto ev = events.all();
    std::vector<std::string> kinds;
    for (const auto& e : ev) {
        if (e.topic == "ibkr.status")
            kinds.push_back(e.payload.substr(11, e.payload.size() - 13));
        else if (e.topic == "ibkr.error")
            kinds.push_back(e.payload.substr(9, e.payload.find('"', 9) - 9));
    }
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds.back(), "connected");
    const auto connecting = std::find(kinds.begin(), kinds.end(), "connecting");
    ASSERT_NE(connecting, kinds.end());
    for (auto it = kinds.begin(); it != connecting; ++it)
        EXPECT_EQ(*it, "ws_recv_error");
    for (auto it = connecting + 1; it != kinds.end() - 1; ++it)
        EXPECT_EQ(*it, "reconnect_failed");

    // The first book after it comes from an empty ladder.
    events.clear();
    gw.fb.ws_send(R"({"topic":"sbd+756733","data":[{"row":5,"price":20,"ask":2}]})");
    ASSERT_TRUE(events.wait_for("ibkr.market_depth", "SPY"));
    EXPECT_EQ(
        events.with_prefix("ibkr.market_depth").back().payload,
        R"({"symbol":"SPY","exchange":"","bids":[],"asks":[{"price":20.0,"size":2.0,"orders":0}],"cleared":false})");
    EXPECT_EQ(quorvane_ibkr_client_destroy(h), 0);
}

TEST(IbkrHandle, DestroyDuringBackoffReturnsAtOnceAndNothingFollows) {
    IbkrTimingScope scope;
    IbkrGateway gw;
    BrokerEvents events;
    QuorvaneIbkrClient* h = nullptr;
    ASSERT_EQ(quorvane_ibkr_client_new(gw.config().c_str(), &h), 0) << last_error();
    // Dropped before the gateway holds the stream, nothing would be dropped: wait for it first.
    // A failed wait must still destroy the handle, or its thread outlives the test's gateway.
    const bool connected = events.wait_for("ibkr.status", R"({"status":"connected"})");
    if (connected) {
        // The long backoff is set only once the stream is up: a first connect that a loaded
        // machine lets time out must retry at the short pace, not sit out twenty seconds. The
        // reconnect reads it when the drop starts, after the event that ordered this write.
        ib::timing().backoff_base_ms = 20000;
        ib::timing().backoff_max_ms = 30000;
        events.clear();
        // The handle can say "connected" a moment before the gateway has its stream on the list
        // a drop ends: drop once the gateway holds it (a wait that runs out drops anyway, and the
        // check below names what was seen).
        gw.fb.wait_websockets(1, std::chrono::seconds(20));
        gw.fb.drop_all();
    }
    if (!connected || !events.wait_for("ibkr.status", "connecting")) {
        std::string seen;
        for (const BrokerEvent& e : events.all())
            seen += "\n  " + e.topic + " " + e.payload;
        quorvane_ibkr_client_destroy(h);
        FAIL() << "the stream never " << (connected ? "dropped" : "connected") << "; events since:" << seen;
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quorvane_ibkr_client_destroy(h), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(threads_named("ibkr-ffi"), 0);
    const auto n = events.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(events.size(), n);
}
