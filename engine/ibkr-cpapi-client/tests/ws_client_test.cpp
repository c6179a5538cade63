// The gateway WebSocket: a refused upgrade, pings answered while the idle deadline runs,
// frames classified as they arrive, binary frames, and the end of the stream.
#include "co_run.h"

#include "FakeBroker.h"
#include "quorvane/ibkr/client.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ibkr_cpapi_client;
using quorvane::testkit::BrokerReply;
using quorvane::testkit::BrokerRequest;
using quorvane::testkit::FakeBroker;

namespace {
bool eventually_received(const FakeBroker& fb) {
    // Bounded for a loaded machine, where the peer's reading thread may wait seconds for a core.
    for (int i = 0; i < 3000; ++i) {
        const auto got = fb.ws_received();
        if (!got.empty())
            return got.front() == "sbd+DU1+265598+SMART";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
GatewayConfig ws_config(const FakeBroker& fb) {
    GatewayConfig c;
    c.base_url = fb.url("/v1/api");
    c.extra_root_pem = fb.ca_pem();
    return c;
}
} // namespace

TEST(IbkrWsClient, RefusedUpgradeIsApiErrorNamingTheStatus) {
    FakeBroker fb;
    fb.on_upgrade([](const BrokerRequest&) { return 401u; });
    auto client = Client::make(ws_config(fb));
    CoLoop loop;
    auto ws = loop.run((*client)->open_ws());
    ASSERT_FALSE(ws.ok());
    EXPECT_EQ(ws.error().kind, Error::Kind::Api);
    EXPECT_EQ(ws.error().status, 401);
    EXPECT_EQ(ws.error().text, "WS handshake did not return 101 Switching Protocols (got 401 Unauthorized)");
    // No cookies collected: no Cookie header on the upgrade.
    EXPECT_EQ(fb.upgrades().at(0).headers.count("cookie"), 0u);
}

TEST(IbkrWsClient, PingsAloneDoNotMoveTheIdleDeadlineAndAreEachAnswered) {
    FakeBroker fb;
    auto client = Client::make(ws_config(fb));
    CoLoop loop;
    auto ws = loop.run((*client)->open_ws());
    ASSERT_TRUE(ws.ok()) << ws.error().display();
    // The client is open once it has read the peer's 101; the peer puts the stream on its list
    // only after its own accept resumes, and a ping sent before that went to no stream (1 run in
    // about 60 on two loaded cores counted a first ping the client never saw).
    ASSERT_TRUE(fb.wait_websockets(1, std::chrono::seconds(30)));
    ASSERT_EQ(fb.open_websockets(), 1);
    std::atomic<bool> stop{false};
    std::atomic<int> pinged{0};
    std::thread pinger([&] {
        for (int i = 0; i < 5 && !stop; ++i) {
            fb.ws_ping("p" + std::to_string(i));
            ++pinged;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    auto r = loop.run(ws->next_message_with_timeout(std::chrono::milliseconds(300)));
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    pinger.join();
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->has_value());
    EXPECT_GE(took, std::chrono::milliseconds(290));
    // Only that the wait ends: under load the loop may get its core back seconds late.
    EXPECT_LT(took, std::chrono::seconds(30));
    // On a loaded machine the wait can end before all five pings went out.
    ASSERT_GE(pinged.load(), 1);

    // Frames are classified as they come; a binary frame that is not UTF-8 is described.
    fb.ws_send(R"({"topic":"sbd+265598","data":[]})");
    fb.ws_send_binary(std::string("\xFF\x00\x41", 3));
    auto a = loop.run(ws->next_message_with_timeout(std::chrono::seconds(30)));
    ASSERT_TRUE(a.ok() && a->has_value());
    EXPECT_EQ((*a)->kind, StreamMessage::Kind::BookDepth);
    EXPECT_EQ((*a)->conid, 265598);
    auto b = loop.run(ws->next_message_with_timeout(std::chrono::seconds(30)));
    ASSERT_TRUE(b.ok() && b->has_value());
    EXPECT_EQ((*b)->text, "binary 3 bytes [ff0041...]");
    // The peer counts a pong only once it has read it, and on a loaded machine the last pings and
    // pongs may still be on their way: every ping sent has its pong by now or shortly after (the
    // bound is generous: the peer's reading thread may wait for a core for seconds under load).
    loop.runUntil([&] { return fb.pongs() >= pinged; }, std::chrono::seconds(30));
    EXPECT_EQ(fb.pongs(), pinged.load());

    // Texts sent reach the peer; a close frame from the peer gives nothing.
    EXPECT_FALSE(loop.run(ws->subscribe_book_depth("DU1", 265598, std::string("SMART"))).has_value());
    ASSERT_TRUE(eventually_received(fb));
    fb.ws_close();
    auto c = loop.run(ws->next_message_with_timeout(std::chrono::seconds(30)));
    ASSERT_TRUE(c.ok());
    EXPECT_FALSE(c->has_value());
}
