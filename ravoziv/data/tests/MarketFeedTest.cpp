// The feed's stream client is freed with the feed however far start-up got: built and moved
// to its thread but never started, or started and stopped by the shutdown. A coalescer
// drain's trades reach the tick receivers one by one. The engine's events are queued with
// every member their own, whatever the slot they land in held before.
#include <gtest/gtest.h>

#include <QPointer>
#include <QDateTime>
#include <QThread>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "Sandbox.h"
#include "WsGateway.h"
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"
#include "data/WsStreamClient.h"
#include "engine_bridge/EventDispatcher.h"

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

// The engine's heartbeats, refreshed data sets and symbol ticks are written straight into the
// ring's slots; a slot that held a sell print with a size, a time and a long symbol must not
// lend any of it to the event written over it.
TEST(MarketFeed, EngineEventsQueuedOverOlderEventsCarryNothingOfThem) {
    constexpr uint64_t kSlots = 4;
    TickCoalescer coalescer(kSlots, 60);
    EventDispatcher dispatcher;
    MarketFeed feed(&coalescer);
    feed.connectEngineEvents(&dispatcher);
    std::vector<TickEvent> seen;
    QObject ctx;
    QObject::connect(&coalescer, &TickCoalescer::ticks, &ctx,
                     [&](const TickBatch& events) { seen.assign(events.begin(), events.end()); });
    const auto oldPrint = [](TickEvent& ev) noexcept {
        ev.assign(TickEvent::kTrade, 1, 123456789, 99.5, 77, "A-LONG-OLD-SYMBOL-NAME-X");
        ev.reserved = ~0ull;
    };
    for (uint64_t i = 0; i < kSlots; ++i)
        coalescer.emplaceOrDrop(oldPrint);
    ASSERT_EQ(coalescer.onDrainTimer(), int(kSlots));

    const QDateTime beat = QDateTime::fromMSecsSinceEpoch(1767225600123);
    emit dispatcher.heartbeatReceived(beat);
    emit dispatcher.dataRefreshed(QStringLiteral("sectors"));
    emit dispatcher.symbolTickReceived(QStringLiteral("NQZ6"), 21000.5);
    ASSERT_EQ(coalescer.onDrainTimer(), 3);

    struct Want {
        uint8_t kind;
        int64_t timeNs;
        double price;
        const char* text;
    };
    const Want want[] = {{TickEvent::kNotice, beat.toMSecsSinceEpoch() * 1000000, 0.0, "heartbeat"},
                         {TickEvent::kNotice, 0, 0.0, "sectors"},
                         {TickEvent::kTrade, 0, 21000.5, "NQZ6"}};
    ASSERT_EQ(seen.size(), std::size(want));
    // Member by member: the bytes between `side` and `timeNs` are padding nobody writes.
    const auto members = [](const TickEvent& e) {
        return std::make_tuple(int(e.kind), int(e.side), e.timeNs, e.reserved, e.price, e.size, e.textView());
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(want[i].text);
        TickEvent expected;
        expected.kind = want[i].kind;
        expected.timeNs = want[i].timeNs;
        expected.price = want[i].price;
        expected.setText(want[i].text);
        EXPECT_EQ(members(seen[i]), members(expected));
        EXPECT_EQ(std::memcmp(seen[i].text, expected.text, sizeof(expected.text)), 0) << "bytes after the text";
    }
    MarketFeed::resetHealth();
}
