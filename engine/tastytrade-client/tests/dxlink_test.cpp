// The DxLink client against the loopback peer: the messages it writes, the handshake with its
// repeated authorisation and its errors, reading (pings, close, end of stream) and events.
#include "quorvane/tastytrade/dxlink.h"

#include "FakeBroker.h"
#include "TastytradePeer.h"
#include "co_run.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tastytrade_client;
using namespace tastytrade_client::dxlink;
using quorvane::testkit::FakeBroker;
using quorvane::testkit::TastytradePeer;

namespace {

// The two timeouts here are shorter than or equal to the waits most tests pass on top, so a stuck
// peer ends a test in seconds. An empty `ca` adds no extra root, which the untrusted-peer case
// relies on.
ConnectOptions dx_test_options(const std::string& ca) {
    ConnectOptions o;
    o.connect_timeout = std::chrono::milliseconds(1000);
    o.open_timeout = std::chrono::milliseconds(2000);
    o.extra_root_pem = ca;
    return o;
}

// Polls every 5 ms for up to 3 s. It blocks the calling thread and does not run the CoLoop, so it
// suits conditions the peer reaches by itself; something that needs the client's loop to make
// progress has to use runUntil instead.
template <class Pred>
bool eventually_true(Pred p) {
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
        if (p())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the deadline, so a condition that came true during the final sleep still
    // counts.
    return p();
}

// Gives an absolute time point, not a duration: a loop that computes it once shares a single time
// budget between all its reads.
Clock::time_point dx_in(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// Returns null when the connect fails and puts the error text in `error` if the caller gave one.
// Callers declare the peer, then the loop, then the client, so the client is destroyed first.
std::unique_ptr<DxLinkClient> dx_connect(CoLoop& loop, TastytradePeer& peer, std::string* error = nullptr) {
    auto r = loop.run(DxLinkClient::connect(peer.dxlink_url(), TastytradePeer::kQuoteToken,
                                            dx_test_options(peer.ca_pem()), dx_in(3000)));
    if (r.index() == 1) {
        if (error)
            *error = std::get<1>(r).display();
        return nullptr;
    }
    return std::move(std::get<0>(r));
}

// Reads until a message with events arrives or `ms` pass.
std::vector<MarketEvent> dx_events(CoLoop& loop, DxLinkClient& c, int ms = 2000) {
    // Fixed before the loop, so messages without events cannot stretch the wait beyond `ms`.
    const auto end = dx_in(ms);
    while (Clock::now() < end) {
        auto r = loop.run(c.next_event(end));
        // An error and a wait that ran out both come back as an empty list; a test that must tell
        // them apart has to call next_event itself.
        if (r.index() == 1 || !std::get<0>(r))
            return {};
        // An engaged but empty list is a message that carried no events, so reading goes on.
        if (!std::get<0>(r)->empty())
            return *std::get<0>(r);
    }
    return {};
}

// Drops each message that arrives until a read fails, then returns that error's text. If 3 s pass
// without a failure it returns a fixed marker, which makes the caller's comparison fail with a
// readable value.
std::string dx_read_error(CoLoop& loop, DxLinkClient& c) {
    const auto end = dx_in(3000);
    while (Clock::now() < end) {
        auto r = loop.run(c.recv_json(end));
        if (r.index() == 1)
            return std::get<1>(r).display();
    }
    return "(no error)";
}

} // namespace

// The texts are compared byte for byte, so a changed key order or an added space fails here. A
// subscription holds three entries per symbol, Quote, Trade and Greeks; empty symbols are skipped,
// so {"A", "", "B"} gives six entries, and a list with no symbol left gives an empty string
// instead of a message with an empty "add".
TEST(DxLinkMessages, WrittenCompactWithSortedKeys) {
    const struct {
        std::string got, expected;
    } cases[] = {
        {setup_message(),
         R"({"acceptKeepaliveTimeout":60,"channel":0,"keepaliveTimeout":60,"type":"SETUP","version":"0.1-quorvane/1.0"})"},
        {auth_message("t\"k"), R"({"channel":0,"token":"t\"k","type":"AUTH"})"},
        {channel_request_message(),
         R"({"channel":1,"parameters":{"contract":"AUTO"},"service":"FEED","type":"CHANNEL_REQUEST"})"},
        {feed_setup_message(),
         R"({"acceptAggregationPeriod":0.5,"acceptDataFormat":"COMPACT","acceptEventFields":{)"
         R"("Greeks":["eventType","eventSymbol","volatility","delta","gamma","theta","vega"],)"
         R"("Quote":["eventType","eventSymbol","bidPrice","askPrice","bidSize","askSize"],)"
         R"("Trade":["eventType","eventSymbol","price","dayVolume"]},"channel":1,"type":"FEED_SETUP"})"},
        {feed_subscription_message({"A", "", "B"}),
         R"({"add":[{"symbol":"A","type":"Quote"},{"symbol":"A","type":"Trade"},{"symbol":"A","type":"Greeks"},)"
         R"({"symbol":"B","type":"Quote"},{"symbol":"B","type":"Trade"},{"symbol":"B","type":"Greeks"}],)"
         R"("channel":1,"type":"FEED_SUBSCRIPTION"})"},
        {feed_subscription_message({"", ""}), ""},
        {feed_subscription_message({}), ""},
        {std::string(kKeepalive), R"({"channel":0,"type":"KEEPALIVE"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);

    namespace json = quorvane_engine_core::json;
    const auto msg = [](const char* t) {
        json::Value v;
        json::Error e;
        EXPECT_TRUE(json::parse_value(t, v, e));
        return v;
    };
    // One full Trade record gives one event. The three checks after it cover a feed message
    // without data, another message type and a document that is not an object: each gives no
    // events and no failure.
    EXPECT_EQ(events_of_message(msg(R"({"type":"FEED_DATA","data":["Trade",["Trade","X",1,2]]})")).size(), 1u);
    EXPECT_TRUE(events_of_message(msg(R"({"type":"FEED_DATA"})")).empty());
    EXPECT_TRUE(events_of_message(msg(R"({"type":"KEEPALIVE","channel":0})")).empty());
    EXPECT_TRUE(events_of_message(msg(R"([1,2])")).empty());
}

TEST(DxLinkClient, HandshakeAuthorisesForEveryUnauthorisedStateThenStreams) {
    TastytradePeer peer;
    // Two rounds mean the peer reports itself unauthorised twice, and the client has to answer
    // each report with its own AUTH.
    peer.set_unauthorized_rounds(2);
    CoLoop loop;
    std::string error;
    auto c = dx_connect(loop, peer, &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(peer.auth_messages(), 2);
    const auto received = peer.broker().ws_received();
    // The messages arrive in handshake order: 0 is the setup, 1 and 2 are the two authorisations,
    // 3 is the channel request and 4 the feed setup. With another number of rounds the last two
    // indexes would shift.
    ASSERT_GE(received.size(), 5u);
    EXPECT_EQ(received[0], setup_message());
    EXPECT_EQ(received[3], channel_request_message());
    EXPECT_EQ(received[4], feed_setup_message());
    EXPECT_TRUE(peer.broker().upgrades().at(0).headers.count("cookie") == 0);

    // subscribe gives back an error or nothing, so a false result is the success.
    ASSERT_FALSE(loop.run(c->subscribe({"SPY", "", ".SPYC100"})));
    // The write has finished on the client's side, but the peer may not have read it yet, so the
    // test waits before it looks at the list.
    ASSERT_TRUE(eventually_true([&] { return peer.subscriptions().size() == 1; }));
    EXPECT_EQ(peer.subscriptions()[0], feed_subscription_message({"SPY", ".SPYC100"}));

    // A ping is answered and the read goes on to the data behind it.
    peer.broker().ws_ping("pp");
    peer.feed(R"(["Quote",["Quote","SPY",1.5,1.75,10,20]])");
    const auto ev = dx_events(loop, *c);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(std::get<Quote>(ev[0]).ask_price, 1.75);
    // The pong may still be on its way when the quote has been read, so the loop is kept running
    // until the peer has counted it. The next line then checks that one ping got exactly one pong.
    EXPECT_TRUE(loop.runUntil([&] { return peer.broker().pongs() >= 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(peer.broker().pongs(), 1);

    // Nothing within the wait is no error and loses nothing.
    auto idle = loop.run(c->next_event(dx_in(50)));
    // Index 0 with an empty optional is how a wait that ran out looks; an error would be index 1.
    ASSERT_EQ(idle.index(), 0u);
    EXPECT_FALSE(std::get<0>(idle));

    peer.broker().ws_close();
    EXPECT_EQ(dx_read_error(loop, *c), "protocol error: dxlink closed");
}

TEST(DxLinkClient, ServerAuthorisedAtOnceGetsNoAuth) {
    TastytradePeer peer;
    peer.set_unauthorized_rounds(0);
    CoLoop loop;
    auto c = dx_connect(loop, peer);
    ASSERT_TRUE(c);
    EXPECT_EQ(peer.auth_messages(), 0);
    peer.broker().drop_all();
    const auto text = dx_read_error(loop, *c);
    // A dropped connection can show up as a plain end of stream or as a transport error, so both
    // texts are accepted. Neither is the "dxlink closed" text that a WebSocket close gives.
    EXPECT_TRUE(text == "protocol error: dxlink stream ended" || text.rfind("websocket error: ", 0) == 0) << text;
}

TEST(DxLinkClient, ConnectFailures) {
    const struct {
        bool error_has_message;
        const char* expected;
    } cases[] = {
        {true, "protocol error: dxlink error while awaiting CHANNEL_OPENED: no feed"},
        {false, "protocol error: dxlink error while awaiting CHANNEL_OPENED: "},
    };
    for (const auto& k : cases) {
        TastytradePeer peer;
        // A null message stands for an error reply without a message text. The client's error then
        // keeps its prefix and ends after the colon.
        peer.set_channel_error(true, k.error_has_message ? "no feed" : nullptr);
        CoLoop loop;
        std::string error;
        EXPECT_FALSE(dx_connect(loop, peer, &error));
        EXPECT_EQ(error, k.expected);
    }

    // A peer that accepts the socket and never answers: the deadline ends the connect.
    FakeBroker silent;
    CoLoop loop;
    auto r = loop.run(DxLinkClient::connect("wss://127.0.0.1:" + std::to_string(silent.port()) + "/x", "qtok-long",
                                            dx_test_options(silent.ca_pem()), dx_in(300)));
    // The 300 ms deadline is shorter than both timeouts in the options (1000 and 2000 ms), so it
    // is the overall deadline that ends this connect and supplies the text.
    ASSERT_EQ(r.index(), 1u);
    EXPECT_EQ(std::get<1>(r).display(), "protocol error: dxlink connect timed out");

    // Not a WebSocket address, an untrusted peer, a plain socket to another machine.
    const struct {
        std::string url;
        std::string ca;
    } bad[] = {{"https://", ""}, {"ftp://127.0.0.1:1/", ""}, {"ws://dxlink.example.com/realtime", ""}};
    for (const auto& b : bad) {
        // Each address is refused for its own reason: no host and a web scheme, a foreign scheme,
        // and an unencrypted socket to a host that is not loopback. Only the common prefix is
        // checked, so the rest of the wording may change.
        auto f = loop.run(DxLinkClient::connect(b.url, "qtok-long", dx_test_options(b.ca), dx_in(2000)));
        ASSERT_EQ(f.index(), 1u) << b.url;
        EXPECT_EQ(std::get<1>(f).display().rfind("websocket error: ", 0), 0u) << std::get<1>(f).display();
    }
    TastytradePeer untrusted;
    std::string error;
    auto u = loop.run(DxLinkClient::connect(untrusted.dxlink_url(), "qtok-long", dx_test_options(""), dx_in(2000)));
    ASSERT_EQ(u.index(), 1u);
    // The longer prefix shows that the connect got as far as the TLS handshake and failed there,
    // not on the address or the socket.
    EXPECT_EQ(std::get<1>(u).display().rfind("websocket error: tls handshake", 0), 0u) << std::get<1>(u).display();
}

// Messages that end the feed while the socket stays up are said as the end of the stream;
// the server's routine messages and an error about one request leave it running.
TEST(DxLinkClient, AFeedTheServerEndsWhileTheSocketStaysUpIsAnError) {
    // The channel decides much of this: closing channel 1, the feed's own, ends the feed while
    // closing channel 3 does not, and an ERROR on channel 0 ends it while one on channel 1 does
    // not. The token inside the server's text has to come out as ***.
    const struct {
        const char* message;
        const char* error; // nullptr: the feed goes on
    } cases[] = {
        {R"({"type":"AUTH_STATE","channel":0,"state":"UNAUTHORIZED"})", "protocol error: dxlink no longer authorised"},
        {R"({"type":"CHANNEL_CLOSED","channel":1})", "protocol error: dxlink feed channel closed"},
        {R"({"type":"ERROR","channel":0,"error":"TIMEOUT","message":"no keepalive"})",
         "protocol error: dxlink error TIMEOUT: no keepalive"},
        {R"({"type":"ERROR","channel":0,"error":"UNAUTHORIZED","message":"token qtok-Secret-5522 expired"})",
         "protocol error: dxlink error UNAUTHORIZED: token *** expired"},
        {R"({"type":"ERROR","channel":1,"error":"BAD_ACTION","message":"unknown symbol"})", nullptr},
        {R"({"type":"CHANNEL_CLOSED","channel":3})", nullptr},
        {R"({"type":"AUTH_STATE","channel":0,"state":"AUTHORIZED"})", nullptr},
        {R"({"type":"KEEPALIVE","channel":0})", nullptr},
    };
    for (const auto& k : cases) {
        TastytradePeer peer;
        CoLoop loop;
        std::string error;
        auto c = dx_connect(loop, peer, &error);
        ASSERT_TRUE(c) << error;
        // Sent ahead of the quote on the same socket, so a quote that reaches the client proves
        // the message before it was read and passed over.
        peer.broker().ws_send(k.message);
        peer.feed(R"(["Quote",["Quote","SPY",1.5,1.75,10,20]])");
        const auto end = dx_in(3000);
        std::string got = "(no error)";
        std::size_t events = 0;
        // Stops at the first error or the first events, whichever comes first. For a message that
        // ends the feed, the error has to appear before the quote behind it is delivered.
        while (Clock::now() < end && events == 0) {
            auto r = loop.run(c->next_event(end));
            if (r.index() == 1) {
                got = std::get<1>(r).display();
                break;
            }
            if (std::get<0>(r))
                events = std::get<0>(r)->size();
        }
        if (k.error) {
            EXPECT_EQ(got, k.error) << k.message;
        } else {
            // Both checks are needed: a feed that had silently stopped would also report no error,
            // but it would deliver no event.
            EXPECT_EQ(got, "(no error)") << k.message;
            EXPECT_EQ(events, 1u) << k.message;
        }
    }
}
