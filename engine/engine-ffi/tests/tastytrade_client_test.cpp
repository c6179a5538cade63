// The exported tastytrade handle against the loopback tastytrade (REST and DxLink over TLS):
// configuration and last errors, sign-in failures, the streamed chain and its timing, the
// re-sign-in of an expired session, a dropped stream going stale and healing, commands in
// order, destroy at any point, and credentials kept out of every error and event.
#include "broker_events.h"
#include "quorvane/tastytrade/options_driver.h"

#include "TastytradePeer.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

using quorvane::testkit::BrokerReply;
using quorvane::testkit::BrokerRequest;
using quorvane::testkit::FakeBroker;
using quorvane::testkit::TastytradePeer;
namespace tto = tastytrade_client::options_driver;

namespace {

// Shortens the driver's process-wide timings for one test and puts the old ones back at the end.
// Changes that a test makes through tto::timing() while the scope lives are undone with them.
struct TtTimingScope {
    // Initialised before the constructor body runs, so it holds the values from before the changes
    // below.
    tto::Timing saved = tto::timing();
    explicit TtTimingScope(const std::string& ca = {}) {
        auto& t = tto::timing();
        t.create_deadline = std::chrono::milliseconds(3000);
        t.connect_timeout = std::chrono::milliseconds(1000);
        t.request_timeout = std::chrono::milliseconds(1500);
        t.dxlink_connect = std::chrono::milliseconds(2000);
        t.emit_period = std::chrono::milliseconds(200);
        // Retries come 50 to 100 ms apart, which lets the tests see a stream fail and recover
        // within their waits.
        t.backoff_base_ms = 50;
        t.backoff_max_ms = 100;
        // The peer serves TLS with its own certificate authority, so the client needs this root to
        // accept it. Tests that never reach the peer leave it empty.
        t.extra_root_pem = ca;
    }
    ~TtTimingScope() { tto::timing() = saved; }
};

std::string tt_last_error() { return quorvane_last_error_message(); }

// The parts are joined without JSON escaping, so the address, login and password must hold no
// quote or backslash.
std::string tt_config(const std::string& base) {
    return R"({"base_url":")" + base + R"(","login":")" + TastytradePeer::kLogin + R"(","password":")" +
           TastytradePeer::kPassword + R"("})";
}

// Every text the engine reported: no login, password, session or quote token in any.
void expect_no_credentials(const std::vector<BrokerEvent>& events, const std::vector<std::string>& extra = {}) {
    // "sess-Secret-" is only the beginning of a session token, so one entry matches every token
    // that starts this way, also after a new sign-in.
    std::vector<std::string> secrets = {TastytradePeer::kLogin, TastytradePeer::kPassword, TastytradePeer::kQuoteToken,
                                        "sess-Secret-"};
    secrets.insert(secrets.end(), extra.begin(), extra.end());
    for (const auto& e : events)
        for (const auto& s : secrets)
            EXPECT_EQ(e.payload.find(s), std::string::npos) << e.topic << " " << e.payload;
    // The last error is checked even when the event list is empty, which is how a failed sign-in
    // is covered.
    for (const auto& s : secrets)
        EXPECT_EQ(tt_last_error().find(s), std::string::npos) << tt_last_error();
}

// Payloads keep the order in which they were reported, so a test can compare the whole sequence
// and notice an extra or missing status.
std::vector<std::string> tt_statuses(BrokerEvents& events) {
    std::vector<std::string> out;
    for (const auto& e : events.with_prefix("tastytrade.status"))
        out.push_back(e.payload);
    return out;
}

// The topic must match exactly, while the payload need only contain the part.
bool tt_has(const std::vector<BrokerEvent>& ev, const std::string& topic, const std::string& part) {
    for (const auto& e : ev)
        if (e.topic == topic && e.payload.find(part) != std::string::npos)
            return true;
    return false;
}

// A peer with an SPY chain, short timings and at most one client. Member order matters: the scope
// takes its certificate from the peer, so the peer is built first. On the way out the client is
// destroyed first, while the peer and the short timings still exist.
struct TtLive {
    TastytradePeer peer;
    TtTimingScope scope{peer.ca_pem()};
    QuorvaneTastytradeClient* h = nullptr;
    TtLive() { peer.set_chain("SPY", TastytradePeer::chain_body("SPY", 101)); }
    ~TtLive() {
        // A test that destroys the client itself has to set h to null, or it would be destroyed a
        // second time here.
        if (h)
            quorvane_tastytrade_client_destroy(h);
    }
    bool open() { return quorvane_tastytrade_client_new(tt_config(peer.base_url()).c_str(), &h) == 0; }
    // Signed in, SPY's chain streaming and one quote of its 150 call shown in it.
    bool stream_spy_with_a_quote(BrokerEvents& events) {
        // The conditions run in order and stop at the first failure. The quote is fed only after
        // "connected", when there is a stream to carry it.
        if (!open() || quorvane_tastytrade_subscribe_options(h, R"({"symbol":"SPY"})") != 0 ||
            !events.wait_for("tastytrade.status", "connected"))
            return false;
        // The values after the type are flat: the second is the symbol, followed by bid 2.5 and
        // ask 2.75. Waiting for the bid in a chain document proves that the quote passed through
        // the whole driver.
        peer.feed(R"(["Quote",[".SPYC150",".SPYC150",2.5,2.75,1,1]])");
        return events.wait_for("tastytrade.option_chain", R"("call_bid":2.5)");
    }
};

} // namespace

TEST(TastytradeHandle, ConfigurationAndLastErrorTable) {
    TtTimingScope scope;
    // A marker that is never dereferenced. All the calls below fail, and a failed create must
    // leave the caller's handle as it was.
    QuorvaneTastytradeClient* h = reinterpret_cast<QuorvaneTastytradeClient*>(0x1);
    EXPECT_EQ(quorvane_tastytrade_client_new(nullptr, &h), 1);
    EXPECT_EQ(quorvane_tastytrade_client_new("{}", nullptr), 1);
    const std::string login = TastytradePeer::kLogin;
    const std::string password = TastytradePeer::kPassword;
    // Three kinds of refusal: 2 for text that is not UTF-8, 9 for JSON that does not parse into
    // the configuration, and 3 for a login or password that is blank.
    struct Case {
        std::string config;
        int code;
        const char* error_start;
        const char* names; // the field the message names
    } cases[] = {
        {"\xff\xfe", 2, "config_json is not valid UTF-8", ""},
        {R"({"login":")" + login + R"("})", 9, "config_json parse error: ", "password"},
        {R"({"login":")" + login + R"(","password":12345678})", 9, "config_json parse error: ", "password"},
        {R"({"login":")" + login + R"(","password":")" + password + R"(","password":"x"})", 9,
         "config_json parse error: ", ""},
        {"[1]", 9, "config_json parse error: ", ""},
        {"5", 9, "config_json parse error: ", "TtConfigJson"},
        {R"({"login":"   ","password":")" + password + R"("})", 3, "Tastytrade config must include login + password",
         ""},
        {R"({"login":")" + login + R"(","password":""})", 3, "Tastytrade config must include login + password", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quorvane_tastytrade_client_new(c.config.c_str(), &h), c.code) << c.config;
        EXPECT_EQ(tt_last_error().rfind(c.error_start, 0), 0u) << tt_last_error();
        EXPECT_NE(tt_last_error().find(c.names), std::string::npos) << tt_last_error();
        EXPECT_EQ(tt_last_error().find(password), std::string::npos) << tt_last_error();
        EXPECT_EQ(tt_last_error().find(login), std::string::npos) << tt_last_error();
        // The numeric password belongs to the case where a string was expected. A parser message
        // would naturally quote the offending value, and this one must not.
        EXPECT_EQ(tt_last_error().find("12345678"), std::string::npos) << tt_last_error();
        EXPECT_EQ(h, reinterpret_cast<QuorvaneTastytradeClient*>(0x1));
    }
    // Each export has its own answer to a null handle: health gives -1, subscribe gives 1, and
    // destroy succeeds because there is nothing to do.
    EXPECT_EQ(quorvane_tastytrade_client_health(nullptr), -1);
    EXPECT_EQ(quorvane_tastytrade_subscribe_options(nullptr, "{}"), 1);
    EXPECT_EQ(quorvane_tastytrade_client_destroy(nullptr), 0);
    // A configuration that is refused must fail before any worker thread is started.
    EXPECT_EQ(threads_named("tastytrade-ffi"), 0);
}

TEST(TastytradeHandle, SignInFailuresGiveNetworkErrorAndLeaveNothingRunning) {
    TastytradePeer peer;
    TtTimingScope scope(peer.ca_pem());
    QuorvaneTastytradeClient* h = nullptr;

    // Refused: the refusal quotes the credentials; the last error does not.
    peer.refuse_sign_in(true);
    // The trailing slashes have to be trimmed from the base address; the request target checked
    // below is "/sessions" with a single slash.
    EXPECT_EQ(quorvane_tastytrade_client_new(tt_config(peer.base_url() + "///").c_str(), &h), 8);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(tt_last_error().rfind("Tastytrade sign-in failed: auth error: session create failed (401): ", 0), 0u)
        << tt_last_error();
    // No events are passed, so this looks at the last error alone, which was built from a refusal
    // that quoted the credentials.
    expect_no_credentials({});
    EXPECT_EQ(threads_named("tastytrade-ffi"), 0);
    // One request means that a refused sign-in is not retried. It is an ASSERT because the next
    // line indexes the list.
    ASSERT_EQ(peer.broker().requests().size(), 1u);
    EXPECT_EQ(peer.broker().requests()[0].target, "/sessions");

    // Nobody listening; a server that never answers ends at the deadline.
    EXPECT_EQ(quorvane_tastytrade_client_new(tt_config("https://127.0.0.1:1").c_str(), &h), 8);
    EXPECT_EQ(tt_last_error().rfind("Tastytrade sign-in failed: http error: ", 0), 0u) << tt_last_error();
    FakeBroker silent;
    silent.on_http([](const BrokerRequest&) {
        BrokerReply r;
        r.silent = true;
        return r;
    });
    // The limit of a single request is raised to 30 s and the overall deadline cut to 400 ms, so
    // only the deadline can end the call within the 3 s allowed below.
    tto::timing().request_timeout = std::chrono::seconds(30);
    tto::timing().create_deadline = std::chrono::milliseconds(400);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quorvane_tastytrade_client_new(tt_config(silent.url()).c_str(), &h), 8);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(h, nullptr);
    // The failed create must also have stopped its workers by the time it returns, although a
    // request was still pending.
    EXPECT_EQ(threads_named("tastytrade-ffi"), 0);
}

TEST(TastytradeHandle, StreamsTheWindowedChainEveryTwoSeconds) {
    TtLive live;
    // Set after the scope in TtLive has shortened it and before the client is opened. The scope's
    // destructor restores it with the rest.
    tto::timing().emit_period = std::chrono::milliseconds(2000);
    BrokerEvents events;
    ASSERT_TRUE(live.open()) << tt_last_error();
    // An open client runs two threads of this name, and the tests that destroy it expect none to
    // remain.
    EXPECT_EQ(threads_named("tastytrade-ffi"), 2);
    EXPECT_EQ(quorvane_tastytrade_client_health(live.h), 2);

    // Valid JSON without a usable symbol gives 3, whether the symbol is empty, of the wrong type
    // or absent, or the root is an array. Broken JSON gives 9. In the last row C3 needs a
    // continuation byte and 28 is not one, which gives 2.
    const struct {
        const char* json;
        int code;
        const char* error;
    } reqs[] = {
        {R"({"symbol":""})", 3, "subscribe_options: symbol required and non-empty"},
        {R"({"symbol":5})", 3, "subscribe_options: symbol required and non-empty"},
        {"{}", 3, "subscribe_options: symbol required and non-empty"},
        {"[1]", 3, "subscribe_options: symbol required and non-empty"},
        {"{", 9, "subscribe_options JSON parse error: "},
        {"\xc3\x28", 2, "request_json is not valid UTF-8"},
    };
    // These requests are refused in the call itself and must not reach the worker: the status list
    // checked later holds a single "connecting".
    for (const auto& r : reqs) {
        EXPECT_EQ(quorvane_tastytrade_subscribe_options(live.h, r.json), r.code) << r.json;
        EXPECT_EQ(tt_last_error().rfind(r.error, 0), 0u) << tt_last_error();
    }

    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"SPY"})"), 0);
    ASSERT_TRUE(events.wait_for("tastytrade.status", "connected"));
    // Taken once the wait has returned, so a little after the real event. That is why the lower
    // bound below is 1950 ms and not the full 2000.
    const auto connected_at = std::chrono::steady_clock::now();
    EXPECT_EQ(tt_statuses(events),
              (std::vector<std::string>{R"({"status":"connecting"})", R"({"status":"connected"})"}));
    // 101 strikes: the middle is index 50 (strike 150), the window 138 to 162; the underlying last.
    ASSERT_TRUE(eventually([&] { return live.peer.subscriptions().size() == 1; }));
    const std::string sub = live.peer.subscriptions()[0];
    EXPECT_NE(sub.find(R"({"symbol":".SPYC138","type":"Quote"})"), std::string::npos);
    // 137 and 163 are the strikes just outside. The window is the middle strike with 12 on each
    // side, 25 in all.
    EXPECT_EQ(sub.find(".SPYC137"), std::string::npos);
    EXPECT_EQ(sub.find(".SPYP163"), std::string::npos);
    EXPECT_NE(sub.find(R"({"symbol":"SPY","type":"Greeks"}],"channel":1)"), std::string::npos);

    ASSERT_TRUE(events.wait_for("tastytrade.option_chain", "SPY", std::chrono::seconds(4)));
    const auto first_doc = std::chrono::steady_clock::now() - connected_at;
    // The first document waits a whole period, checked after each wait of at most 400 ms
    // (the upper bound leaves room for a loaded machine).
    EXPECT_GE(first_doc, std::chrono::milliseconds(1950));
    // The latest regular moment is 2000 + 400 = 2400 ms; the remaining second is the allowance for
    // load.
    EXPECT_LT(first_doc, std::chrono::milliseconds(3400));
    const auto doc0 = events.with_prefix("tastytrade.option_chain").back().payload;
    EXPECT_EQ(
        doc0.rfind(R"({"underlying":"SPY","underlying_price":0.0,"expiries":["2026-12-18"],"selected_expiry":0,)", 0),
        0u)
        << doc0;
    // The first entry is strike 138, so the document is cut to the same window as the
    // subscription. The chain is already "live" with zero prices before any quote has come.
    EXPECT_NE(doc0.find(R"("data_state":"live","entries":[{"strike":138.0,"call_bid":0.0)"), std::string::npos) << doc0;

    events.clear();
    // The call gets two quotes, 1.5 bid with a zero ask and then a zero bid with 1.75 asked. The
    // result shows 1.5 and 1.75, so a zero side must not wipe a known price.
    live.peer.feed(R"(["Quote",["Quote","SPY",10,0,1,1,"Quote",".SPYC150",1.5,0,1,1,"Quote",".SPYC150",0,1.75,1,1],)"
                   R"("Trade",["Trade",".SPYC150",0,1234.9],"Greeks",["Greeks",".SPYC150",0.25,0.5,0.01,-0.2,0.3,)"
                   R"("Greeks",".SPYP150",2.5,-0.5,0.01,-0.1,0.3]])");
    // The underlying is bid 10 with no offer and has not traded: its spot is the bid.
    ASSERT_TRUE(events.wait_for("tastytrade.option_chain", R"("underlying_price":10.0)", std::chrono::seconds(4)));
    const auto doc = events.with_prefix("tastytrade.option_chain").back().payload;
    // The trade size of 1234.9 is cut to a whole 1234, and the volatility of 0.25 is shown in
    // percent as 25.0. The put's volatility of 2.5 comes out as 0.0, while the delta of the same
    // event is still taken.
    EXPECT_NE(doc.find(R"({"strike":150.0,"call_bid":1.5,"call_ask":1.75,"call_last":0.0,"call_volume":1234,)"
                       R"("call_oi":0,"call_iv":25.0,"call_delta":0.5,"call_gamma":0.01,"call_theta":-0.2,)"
                       R"("call_vega":0.3,"put_bid":0.0,"put_ask":0.0,"put_last":0.0,"put_volume":0,"put_oi":0,)"
                       R"("put_iv":0.0,"put_delta":-0.5)"),
              std::string::npos)
        << doc;
    expect_no_credentials(events.all());
}

TEST(TastytradeHandle, ExpiredSessionSignsInOnceAndFailuresReportOnce) {
    TtLive live;
    BrokerEvents events;
    ASSERT_TRUE(live.open());
    // The baseline: opening the client signs in once, and the later counts build on it.
    EXPECT_EQ(live.peer.sign_ins(), 1);

    // An expired session: one re-sign-in, then streaming, and no error.
    live.peer.expire_sessions();
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"SPY"})"), 0);
    ASSERT_TRUE(events.wait_for("tastytrade.status", "connected"));
    // The subscribe call itself returned 0, because the expired session only shows up later in the
    // worker. The worker signs in again and repeats the set-up without telling the caller.
    EXPECT_EQ(live.peer.sign_ins(), 2);
    EXPECT_TRUE(events.with_prefix("tastytrade.error").empty());

    // A set-up that fails twice: one error with the second text, the status stays "connecting".
    events.clear();
    // The chain request fails with 404, not with an expired session, yet the sign-in count still
    // rises to 3. Any failed set-up gets one new sign-in and one more attempt before an error is
    // reported.
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"NOPE"})"), 0);
    ASSERT_TRUE(events.wait_for("tastytrade.error", "chain fetch failed"));
    EXPECT_EQ(live.peer.sign_ins(), 3);
    EXPECT_EQ(events.with_prefix("tastytrade.error").back().payload,
              R"({"kind":"options","error":"chain fetch failed: api error (404): {\"error\":\"unknown symbol\"}"})");
    EXPECT_EQ(tt_statuses(events), (std::vector<std::string>{R"({"status":"connecting"})"}));

    // The re-sign-in fails: the error is the first set-up's, whose reply quoted the token.
    events.clear();
    // Both are needed: the expired session makes the first attempt fail with 401, and the refusal
    // then stops the second attempt from happening.
    live.peer.expire_sessions();
    live.peer.refuse_sign_in(true);
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"SPY"})"), 0);
    ASSERT_TRUE(events.wait_for("tastytrade.error", "chain fetch failed: api error (401)"));
    EXPECT_EQ(events.with_prefix("tastytrade.error").size(), 1u);

    // Errors of the stream's set-up carry no token either.
    events.clear();
    // Sign-in works again, so the set-up gets past the chain and fails at the next step, the quote
    // token.
    live.peer.refuse_sign_in(false);
    live.peer.set_quote_token_status(403);
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"SPY"})"), 0);
    ASSERT_TRUE(events.wait_for("tastytrade.error", "quote token failed: api error (403)"));
    events.clear();
    live.peer.set_quote_token_status(200);
    // The server's text contains the quote token itself. The event has to carry the message with
    // the token replaced by ***, and the rest of the wording intact.
    live.peer.set_channel_error(true, "token qtok-Secret-5522 not valid for feed");
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"SPY"})"), 0);
    ASSERT_TRUE(events.wait_for("tastytrade.error", "dxlink connect failed: protocol error: dxlink error while "
                                                    "awaiting CHANNEL_OPENED: token *** not valid for feed"));
    expect_no_credentials(events.all());
}

TEST(TastytradeHandle, DroppedStreamGoesStaleThenHeals) {
    TtLive live;
    BrokerEvents events;
    ASSERT_TRUE(live.stream_spy_with_a_quote(events)) << tt_last_error();

    // Hold the rebuild off until the stale chain has been seen.
    live.peer.refuse_sign_in(true);
    live.peer.set_quote_token_status(503);
    events.clear();
    live.peer.broker().ws_close();
    ASSERT_TRUE(events.wait_for("tastytrade.option_chain", R"("data_state":"stale")"));
    auto ev = events.all();
    // At least three events: the error, the "disconnected" status and the stale chain. More may
    // have arrived, since the retries are already running. The order of the first two is part of
    // the contract checked here.
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev[0].topic, "tastytrade.error");
    EXPECT_EQ(ev[0].payload, R"({"kind":"options","error":"dxlink stream dropped: protocol error: dxlink closed"})");
    EXPECT_EQ(ev[1].payload, R"({"status":"disconnected"})");
    // The stale chain keeps its last values.
    EXPECT_TRUE(tt_has(events.all(), "tastytrade.option_chain", R"("call_bid":2.5,"call_ask":2.75)"));
    // A failed attempt to rebuild is reported with its own wording, apart from the drop that
    // caused it.
    ASSERT_TRUE(events.wait_for("tastytrade.error", "dxlink reconnect failed: quote token failed: api error (503)"));

    // The feed is back: the stream is rebuilt, subscribed again, and the chain is live.
    live.peer.set_quote_token_status(200);
    events.clear();
    ASSERT_TRUE(events.wait_for("tastytrade.status", "connected", std::chrono::seconds(3)));
    // The second subscription comes from the driver, as the test has not subscribed again.
    EXPECT_TRUE(eventually([&] { return live.peer.subscriptions().size() == 2; }));
    ASSERT_TRUE(events.wait_for("tastytrade.option_chain", R"("data_state":"live")"));
    // The test feeds no new quote after the drop, and the bid of 2.5 must still be there once the
    // chain is live.
    EXPECT_TRUE(tt_has(events.all(), "tastytrade.option_chain", R"("call_bid":2.5)"));
    expect_no_credentials(events.all());
}

// The server takes the stream's authorisation back (the quote token expired) but keeps the
// socket and its keepalives: the chain is said stale at once and rebuilt with a new quote
// token, not left standing under "live" with the last prices.
TEST(TastytradeHandle, AStreamTheServerDeauthorisesGoesStaleAndHealsWithANewToken) {
    TtLive live;
    BrokerEvents events;
    ASSERT_TRUE(live.stream_spy_with_a_quote(events)) << tt_last_error();
    // Counts the quote token requests received so far. Each call takes a fresh copy of the request
    // list, so it can be compared before and after the rebuild.
    const auto quote_tokens = [&] {
        const auto requests = live.peer.broker().requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const BrokerRequest& r) { return r.target == "/api-quote-tokens"; });
    };
    const auto tokens_before = quote_tokens();

    events.clear();
    live.peer.broker().ws_send(R"({"type":"AUTH_STATE","channel":0,"state":"UNAUTHORIZED"})");
    // The events were cleared just before, so this "connected" can only be the one that follows
    // the rebuild.
    ASSERT_TRUE(events.wait_for("tastytrade.status", R"({"status":"connected"})", std::chrono::seconds(5)));
    const auto ev = events.all();
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev[0].payload,
              R"({"kind":"options","error":"dxlink stream dropped: protocol error: dxlink no longer authorised"})");
    EXPECT_EQ(ev[1].payload, R"({"status":"disconnected"})");
    // A rebuild that reused the old quote token would leave this count unchanged.
    EXPECT_GT(quote_tokens(), tokens_before);
    EXPECT_TRUE(eventually([&] { return live.peer.subscriptions().size() == 2; }));
    ASSERT_TRUE(events.wait_for("tastytrade.option_chain", R"("data_state":"live")"));
    expect_no_credentials(events.all());
}

TEST(TastytradeHandle, CommandsApplyInOrderOnceAndDestroyStopsEverything) {
    TtLive live;
    // The second chain is small, and its symbols differ from SPY's, so each subscription can be
    // told apart by its text.
    live.peer.set_chain("QQQ", TastytradePeer::chain_body("QQQ", 5));
    BrokerEvents events;
    ASSERT_TRUE(live.open());
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"SPY"})"), 0);
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"QQQ"})"), 0);
    // Waiting for the text alone would be satisfied by the first symbol, so the predicate counts
    // until both have connected.
    ASSERT_TRUE(events.wait([](const std::vector<BrokerEvent>& ev) {
        int connected = 0;
        for (const auto& e : ev)
            connected += e.payload == R"({"status":"connected"})";
        return connected == 2;
    }));
    // The second command begins only after the first has finished: the pairs do not interleave,
    // and changing the symbol reports no "disconnected".
    EXPECT_EQ(tt_statuses(events),
              (std::vector<std::string>{R"({"status":"connecting"})", R"({"status":"connected"})",
                                        R"({"status":"connecting"})", R"({"status":"connected"})"}));
    ASSERT_TRUE(eventually([&] { return live.peer.subscriptions().size() == 2; }));
    EXPECT_NE(live.peer.subscriptions()[0].find(".SPYC"), std::string::npos);
    EXPECT_NE(live.peer.subscriptions()[1].find(".QQQC"), std::string::npos);
    ASSERT_TRUE(events.wait_for("tastytrade.option_chain", "QQQ"));
    // Documents from before the switch are thrown away here. After the next QQQ document, a chain
    // for SPY could only come from a stream that was not replaced.
    events.clear();
    ASSERT_TRUE(events.wait_for("tastytrade.option_chain", "QQQ"));
    EXPECT_FALSE(tt_has(events.all(), "tastytrade.option_chain", R"("underlying":"SPY")"));

    // Destroy while streaming: quick, no thread left, no event after.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quorvane_tastytrade_client_destroy(live.h), 0);
    live.h = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(threads_named("tastytrade-ffi"), 0);
    // Counted after destroy has returned. The 300 ms that follow are longer than the 200 ms emit
    // period, so an emitter still running would add an event.
    const auto after = events.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(events.size(), after);
    // The peer notices the closed socket a little later than the client, hence the polling.
    EXPECT_TRUE(eventually([&] { return live.peer.broker().open_websockets() == 0; }));

    // Destroy during a long back-off returns at once too.
    tto::timing().backoff_base_ms = 20000;
    tto::timing().backoff_max_ms = 20000;
    ASSERT_TRUE(live.open());
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"SPY"})"), 0);
    ASSERT_TRUE(events.wait_for("tastytrade.status", "connected"));
    events.clear();
    live.peer.broker().drop_all();
    // "disconnected" shows that the drop has been noticed, so destroy is called when the driver
    // has a rebuild to wait for.
    ASSERT_TRUE(events.wait_for("tastytrade.status", "disconnected"));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(quorvane_tastytrade_client_destroy(live.h), 0);
    live.h = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(threads_named("tastytrade-ffi"), 0);
    const auto after_backoff = events.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events.size(), after_backoff);
    expect_no_credentials(events.all());
}

TEST(TastytradeHandle, KeepalivesGoOutAndASilentStreamCountsAsDropped) {
    TtLive live;
    // The idle limit leaves room for about three keepalives, at 300, 600 and 900 ms, so at least
    // two must have gone out before the stream is given up.
    tto::timing().keepalive_period = std::chrono::milliseconds(300);
    tto::timing().idle_limit = std::chrono::milliseconds(1000);
    BrokerEvents events;
    ASSERT_TRUE(live.open());
    ASSERT_EQ(quorvane_tastytrade_subscribe_options(live.h, R"({"symbol":"SPY"})"), 0);
    ASSERT_TRUE(events.wait_for("tastytrade.status", "connected"));
    // The peer answers nothing after the handshake; keepalives alone do not keep it alive.
    ASSERT_TRUE(events.wait_for("tastytrade.error", "dxlink stream dropped: protocol error: dxlink silent for 1 s"));
    const auto keepalives = live.peer.keepalives();
    ASSERT_GE(keepalives.size(), 2u);
    EXPECT_EQ(keepalives[0], R"({"channel":0,"type":"KEEPALIVE"})");
    // Silence ends in the same way as a closed socket: the chain is published once more, marked
    // stale.
    ASSERT_TRUE(events.wait_for("tastytrade.option_chain", R"("data_state":"stale")"));
}
