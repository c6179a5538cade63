// The Client Portal REST client against a loopback TLS peer: decoding, statuses, deadlines,
// the cookie store and the certificate rules.
#include "co_run.h"

#include "FakeBroker.h"
#include "quorvane/ibkr/client.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ibkr_cpapi_client;
using quorvane::testkit::BrokerReply;
using quorvane::testkit::BrokerRequest;
using quorvane::testkit::FakeBroker;

namespace {

GatewayConfig trusting(const FakeBroker& fb) {
    GatewayConfig c;
    c.base_url = fb.url("/v1/api");
    c.extra_root_pem = fb.ca_pem();
    return c;
}

struct EnvGuard {
    explicit EnvGuard(const char* value) {
        if (value)
            setenv("IBKR_ACCEPT_INVALID_CERTS", value, 1);
        else
            unsetenv("IBKR_ACCEPT_INVALID_CERTS");
    }
    ~EnvGuard() { unsetenv("IBKR_ACCEPT_INVALID_CERTS"); }
};

struct LogCapture {
    std::vector<std::pair<LogLevel, std::string>> records;
    std::mutex m;
    LogCapture() {
        set_log_sink([this](LogLevel l, std::string_view t) {
            std::lock_guard lock(m);
            records.emplace_back(l, std::string(t));
        });
    }
    ~LogCapture() { set_log_sink({}); }
    int warnings() {
        std::lock_guard lock(m);
        int n = 0;
        for (auto& r : records)
            n += r.first == LogLevel::Warn;
        return n;
    }
};

} // namespace

TEST(IbkrTickleDecode, TableOfReplies) {
    struct Case {
        const char* body;
        bool ok;
    } cases[] = {
        {"{}", true},
        {R"({"session":"abc","ssoExpires":5,"collission":false,"userId":7,"iserver":null,"hmds":{"x":1}})", true},
        {R"({"iserver":{"authStatus":{"authenticated":true,"connected":true,"MAC":"m"}},"serverInfo":{"a":1},"flag":1})",
         true},
        {R"({"iserver":{"authStatus":{"authenticated":true}}})", false}, // "connected" required
        {R"({"session":null})", false},
        {R"({"iserver":5})", false},
        {R"({"userId":1.5})", false},
        {R"({"session":"a","session":"b"})", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        const auto r = decode_tickle(c.body);
        EXPECT_EQ(r.ok(), c.ok) << c.body;
        if (!r.ok())
            EXPECT_EQ(r.error().kind, Error::Kind::Transport);
    }
    const auto empty = decode_tickle("{}");
    EXPECT_EQ(empty->session, "");
    EXPECT_EQ(empty->userId, 0);
    EXPECT_FALSE(empty->iserver.has_value());
    EXPECT_FALSE(empty->has_hmds);
}

TEST(IbkrGateway, AddressesAndErrorTexts) {
    GatewayConfig c;
    c.base_url = "https://localhost:5000/v1/api/";
    EXPECT_EQ(c.endpoint("/tickle"), "https://localhost:5000/v1/api//tickle");
    c.base_url = "https://localhost:5000/v1/api";
    EXPECT_EQ(c.ws_url(), "wss://localhost:5000/v1/api/ws");
    EXPECT_EQ(host_from_url(c.ws_url()), "localhost:5000");
    c.base_url = "http://gw:80/v1";
    EXPECT_EQ(c.ws_url(), "http://gw:80/v1/ws");
    EXPECT_EQ(host_from_url("https://x/y"), "https:");
    EXPECT_EQ(host_from_url("ws://"), "");
    EXPECT_EQ(Error::api(401, "no").display(), "api error: 401 \u2014 no");
    EXPECT_EQ(Error::transport("x").display(), "transport: x");
    // A reply body that echoes a credential is masked before it becomes an error text.
    EXPECT_EQ(Error::api(400, R"({"password":"hunter2","token":"t0k"})").text, R"({"password":"***","token":"***"})");
}

TEST(IbkrRestClient, TickleOverTlsKeepsCookiesForLaterRequestsAndTheUpgrade) {
    FakeBroker fb;
    fb.on_http([](const BrokerRequest& r) {
        if (r.target == "/v1/api/tickle")
            return BrokerReply{200,
                               R"({"session":"s1","iserver":{"authStatus":{"authenticated":true,"connected":true}}})",
                               {"SBID=abc123; Path=/; Secure; HttpOnly", "x-sess-uuid=u1; Path=/v1"}};
        return BrokerReply{200, R"({"call":[1],"put":[]})"};
    });
    auto client = Client::make(trusting(fb));
    ASSERT_TRUE(client.ok());
    auto t = co_run((*client)->tickle());
    ASSERT_TRUE(t.ok()) << t.error().display();
    EXPECT_EQ(t->session, "s1");
    ASSERT_TRUE(t->iserver.has_value());
    EXPECT_TRUE(t->iserver->authStatus.connected);

    auto s = co_run((*client)->secdef_strikes(265598, "OPT", "JAN27", std::nullopt));
    ASSERT_TRUE(s.ok()) << s.error().display();
    const auto reqs = fb.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].body, "{}");
    EXPECT_EQ(reqs[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(reqs[0].headers.at("user-agent"), kBrowserUserAgent);
    EXPECT_EQ(reqs[0].headers.count("cookie"), 0u);
    EXPECT_EQ(reqs[1].headers.at("cookie"), "x-sess-uuid=u1; SBID=abc123");
    EXPECT_EQ(reqs[1].target, "/v1/api/iserver/secdef/strikes?conid=265598&sectype=OPT&month=JAN27");

    CoLoop loop;
    auto ws = loop.run((*client)->open_ws());
    ASSERT_TRUE(ws.ok()) << ws.error().display();
    const auto ups = fb.upgrades();
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].target, "/v1/api/ws");
    EXPECT_EQ(ups[0].headers.at("cookie"), "x-sess-uuid=u1; SBID=abc123");
    EXPECT_EQ(ups[0].headers.at("origin"), "https://127.0.0.1:" + std::to_string(fb.port()));
    EXPECT_EQ(ups[0].headers.at("user-agent"), kBrowserUserAgent);
}

TEST(IbkrRestClient, RefusalsAreApiErrorsWithStatusAndBody) {
    FakeBroker fb;
    for (unsigned status : {401u, 429u, 503u}) {
        fb.on_http([status](const BrokerRequest&) { return BrokerReply{status, "refused " + std::to_string(status)}; });
        auto client = Client::make(trusting(fb));
        auto t = co_run((*client)->tickle());
        ASSERT_FALSE(t.ok());
        EXPECT_EQ(t.error().kind, Error::Kind::Api);
        EXPECT_EQ(t.error().status, status);
        EXPECT_EQ(t.error().text, "refused " + std::to_string(status));
    }
    // A 500 whose body cannot be read whole: empty text.
    fb.on_http([](const BrokerRequest&) {
        BrokerReply r{500, std::string(2000, 'x')};
        r.cut_body = true;
        return r;
    });
    auto client = Client::make(trusting(fb));
    auto t = co_run((*client)->tickle());
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error().status, 500);
    EXPECT_EQ(t.error().text, "");
}

TEST(IbkrRestClient, SilentGatewayIsTransportAtTheDeadline) {
    FakeBroker fb;
    fb.on_http([](const BrokerRequest&) {
        BrokerReply r;
        r.silent = true;
        return r;
    });
    auto cfg = trusting(fb);
    cfg.request_timeout = std::chrono::milliseconds(300);
    auto client = Client::make(cfg);
    const auto start = std::chrono::steady_clock::now();
    auto t = co_run((*client)->tickle());
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error().kind, Error::Kind::Transport);
    EXPECT_NE(t.error().text.find("timed out"), std::string::npos) << t.error().text;
    // Ended by the deadline it was given, not the default's: only that, since a loaded machine
    // may give the loop its core back seconds late.
    EXPECT_LT(took, GatewayConfig{}.request_timeout);

    // Nothing listening: Transport as well.
    GatewayConfig none;
    none.base_url = "https://127.0.0.1:1/v1/api";
    auto c2 = Client::make(none);
    auto t2 = co_run((*c2)->tickle());
    ASSERT_FALSE(t2.ok());
    EXPECT_EQ(t2.error().kind, Error::Kind::Transport);
}

TEST(IbkrRestClient, CertificateBypassOnlyForTheExactSwitchOrTheFlagOnLoopback) {
    FakeBroker fb;
    fb.on_http([](const BrokerRequest&) { return BrokerReply{200, "{}"}; });
    struct Case {
        const char* env;
        bool flag;
        bool trust_ca;
        const char* host;
        bool ok;
        int warnings;
    } cases[] = {
        {"1", false, false, "127.0.0.1", true, 1},      {nullptr, true, false, "127.0.0.1", true, 1},
        {nullptr, true, false, "localhost", true, 1},   {"true", false, false, "127.0.0.1", false, 0},
        {"0", false, false, "127.0.0.1", false, 0},     {" 1", false, false, "127.0.0.1", false, 0},
        {nullptr, false, false, "127.0.0.1", false, 0}, {nullptr, false, true, "127.0.0.1", true, 0},
        {nullptr, false, true, "localhost", true, 0},
        // Trusted roots are shared between connections: trusting the CA above must not
        // carry over to a client that was not given it.
        {nullptr, false, false, "localhost", false, 0},
    };
    for (const auto& c : cases) {
        EnvGuard env(c.env);
        LogCapture log;
        GatewayConfig cfg;
        cfg.base_url = fb.host_url(c.host, "/v1/api");
        cfg.accept_invalid_certs = c.flag;
        if (c.trust_ca)
            cfg.extra_root_pem = fb.ca_pem();
        auto client = Client::make(cfg);
        auto t = co_run((*client)->tickle());
        EXPECT_EQ(t.ok(), c.ok) << (c.env ? c.env : "unset") << " flag " << c.flag << " " << c.host;
        if (!t.ok())
            EXPECT_EQ(t.error().kind, Error::Kind::Transport);
        EXPECT_EQ(log.warnings(), c.warnings) << (c.env ? c.env : "unset");
    }
    // Not a loopback host: the switch changes nothing (the check happens before any traffic).
    EnvGuard env("1");
    GatewayConfig remote;
    remote.base_url = "https://gateway.example.invalid:5000/v1/api";
    EXPECT_FALSE(bypass_applies(remote, remote.base_url));
    EXPECT_TRUE(tls_bypass_enabled());
}

TEST(IbkrRestClient, WsCookiesOfAnInvalidBaseIsUrlError) {
    GatewayConfig c;
    c.base_url = "not an address";
    auto client = Client::make(c);
    auto r = (*client)->ws_cookies();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, Error::Kind::Url);
    c.base_url = "https://127.0.0.1:5000/v1/api";
    EXPECT_EQ((*Client::make(c))->ws_cookies().value(), "");
}
