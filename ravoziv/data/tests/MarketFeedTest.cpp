// The feed's stream client is freed with the feed however far start-up got: built and moved
// to its thread but never started, or started and stopped by the shutdown. A coalescer
// drain's trades reach the tick receivers one by one. The engine's events are queued with
// every member their own, whatever the slot they land in held before. Books that come while the
// window thread is busy reach the depth receivers in one call, in order around a reconnect.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "EventTally.h"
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

// Books (and the stream's reconnect) that come while the window thread is busy elsewhere reach
// the depth receivers through one call, not one queued call each: every book, in the order it
// came, the restart of the depth numbering between the books of the old connection and those of
// the new. The gateway runs on a thread of its own so the window thread can stay away from its
// event loop while the stream client takes the frames.
TEST(MarketFeed, BooksThatComeTogetherReachTheDepthReceiversInOneCallInOrderAroundAReconnect) {
    Sandbox sandbox;
    QThread gatewayThread;
    gatewayThread.start();
    auto* gateway = new WsGateway;
    gateway->moveToThread(&gatewayThread);
    const auto onGateway = [&](auto&& work) {
        QMetaObject::invokeMethod(gateway, std::forward<decltype(work)>(work), Qt::BlockingQueuedConnection);
    };
    bool listening = false;
    onGateway([&] { listening = gateway->listen(); });
    ASSERT_TRUE(listening);
    QString base;
    onGateway([&] { base = gateway->baseUrl(); });
    sandbox.setEnv("QUORVANE_WS_URL", base.toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());

    TickCoalescer coalescer;
    std::vector<std::string> seen;
    std::atomic<int> books{0}, connects{0};
    {
        MarketFeed feed(&coalescer);
        feed.createStream();
        feed.moveStreamToThread();
        feed.connectStreamLife();
        feed.connectFanOut();
        feed.receivers().depth.fill(DepthReceiver::Ladders, [&](const QString& symbol, const DepthBookPtr& book) {
            seen.push_back(symbol.toStdString() + '@' + std::to_string(book->orderKey));
        });
        feed.receivers().depthRestart.fill(DepthRestartReceiver::Ladders, [&] { seen.push_back("restart"); });
        // On the stream thread, as the client emits: how far it got while the window thread waits.
        QObject streamSide;
        QObject::connect(
            feed.streamClient(), &WsStreamClient::depthBookReceived, &streamSide,
            [&](const QString&, const DepthBookPtr&) { ++books; }, Qt::DirectConnection);
        QObject::connect(
            feed.streamClient(), &WsStreamClient::connectionStateChanged, &streamSide,
            [&](bool up) { connects += up ? 1 : 0; }, Qt::DirectConnection);
        testkit::EventTally tally(&feed);
        // Waits on the stream thread's count without turning this thread's event loop.
        const auto streamReached = [](const std::atomic<int>& count, int want) {
            QDeadlineTimer deadline(testkit::kMustHappenMs);
            while (count.load() < want && !deadline.hasExpired())
                std::this_thread::yield();
            return count.load() >= want;
        };
        const auto sendBooks = [&](int from, int to) {
            onGateway([&] {
                for (int seq = from; seq <= to; ++seq)
                    gateway->sendToAll(
                        QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ES","seq":%1,)"
                                       R"("bids":[{"price":100,"size":3}],"asks":[{"price":100.25,"size":4}]}})")
                            .arg(seq));
            });
        };
        feed.startStream();
        ASSERT_TRUE(streamReached(connects, 1));
        sendBooks(1, 3);
        ASSERT_TRUE(streamReached(books, 3));
        onGateway([&] { gateway->dropAll(true); });
        ASSERT_TRUE(streamReached(connects, 2)) << "the client reconnects after its back-off";
        sendBooks(4, 5);
        ASSERT_TRUE(streamReached(books, 5));
        EXPECT_TRUE(seen.empty()) << "nothing reached the receivers while the window thread was away";

        ASSERT_TRUE(testkit::turnUntil([&] { return seen.size() == 7; }));
        const std::vector<std::string> want{"restart", "ES@1", "ES@2", "ES@3", "restart", "ES@4", "ES@5"};
        EXPECT_EQ(seen, want);
        EXPECT_EQ(tally.queuedCalls(), 1) << "one call took everything the stream handed over";
        feed.shutdown();
    }
    onGateway([&] { delete gateway; });
    gatewayThread.quit();
    gatewayThread.wait();
}
