// The feed's stream client is freed with the feed however far start-up got: built and moved
// to its thread but never started, or started and stopped by the shutdown. A coalescer
// drain's trades reach the tick receivers one by one.
#include <gtest/gtest.h>

#include <QPointer>
#include <QThread>
#include <utility>
#include <vector>

#include "Sandbox.h"
#include "WsGateway.h"
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"
#include "data/WsStreamClient.h"

using namespace quorvane;
using testkit::Sandbox;
using testkit::WsGateway;

TEST(MarketFeed, TheStreamClientIsFreedWhetherOrNotItsThreadEverRan) {
    Sandbox sandbox;
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());

    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "never started");
        TickCoalescer coalescer;
        QPointer<WsStreamClient> client;
        {
            MarketFeed feed(&coalescer);
            feed.createStream();
            feed.moveStreamToThread();
            feed.connectStreamLife();
            client = feed.streamClient();
            ASSERT_FALSE(client.isNull());
            if (started) {
                feed.startStream();
                ASSERT_TRUE(gateway.waitForConnections(1));
            }
        }
        EXPECT_TRUE(client.isNull()) << "the client outlived its feed";
        if (started)
            EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() == 0; }, 5000));
    }
}

// The coalescer hands a drain over whole; each trade in it reaches every tick receiver in
// queue order with its symbol and price, and the engine's notices reach none.
TEST(MarketFeed, EachDrainedTradeReachesTheTickReceiversInQueueOrder) {
    TickCoalescer coalescer(1024, 60);
    MarketFeed feed(&coalescer);
    feed.connectEngineEvents(nullptr);
    using Seen = std::vector<std::pair<QString, double>>;
    Seen watchlist, positions;
    feed.receivers().ticks.fill(TickReceiver::Watchlist,
                                [&](const QString& s, double price) { watchlist.emplace_back(s, price); });
    feed.receivers().ticks.fill(TickReceiver::Positions,
                                [&](const QString& s, double price) { positions.emplace_back(s, price); });
    auto event = [](uint8_t kind, const char* text, double price) {
        TickEvent ev;
        ev.kind = kind;
        ev.price = price;
        ev.setText(text);
        return ev;
    };
    coalescer.pushOrDrop(event(TickEvent::kTrade, "ESZ6", 5000.25));
    coalescer.pushOrDrop(event(TickEvent::kNotice, "heartbeat", 0));
    coalescer.pushOrDrop(event(TickEvent::kTrade, "NQZ6", 21000.5));
    coalescer.pushOrDrop(event(TickEvent::kTrade, "ESZ6", 5000.5));
    ASSERT_EQ(coalescer.onDrainTimer(), 4);
    const Seen want{
        {QStringLiteral("ESZ6"), 5000.25}, {QStringLiteral("NQZ6"), 21000.5}, {QStringLiteral("ESZ6"), 5000.5}};
    EXPECT_EQ(watchlist, want);
    EXPECT_EQ(positions, want);
    MarketFeed::resetHealth();
}
