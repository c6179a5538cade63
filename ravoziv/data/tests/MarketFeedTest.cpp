// The feed's stream client is freed with the feed however far start-up got: built and moved
// to its thread but never started, or started and stopped by the shutdown. A coalescer
// drain's trades reach the tick receivers one by one. The engine's events are queued with
// every member their own, whatever the slot they land in held before. Books that come while the
// window thread is busy reach the depth receivers in one call, in order around a reconnect; a
// flood of them while it is held waits as a short queue ending with each symbol's newest. A
// print after a quiet spell reaches the receivers while the rings' timers sleep.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <algorithm>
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
#include "data/QuietWake.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"
#include "data/TradeBus.h"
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

    // The next drain names a new symbol among the known ones, and a symbol that starts like one.
    watchlist.clear();
    positions.clear();
    coalescer.pushOrDrop(event(TickEvent::kTrade, "NQZ6", 21001.0));
    coalescer.pushOrDrop(event(TickEvent::kTrade, "BTC-PERP", 95000.5));
    coalescer.pushOrDrop(event(TickEvent::kTrade, "ESZ", 5001.0));
    coalescer.pushOrDrop(event(TickEvent::kTrade, "ESZ6", 5001.25));
    ASSERT_EQ(coalescer.onDrainTimer(), 4);
    const Seen next{{QStringLiteral("NQZ6"), 21001.0},
                    {QStringLiteral("BTC-PERP"), 95000.5},
                    {QStringLiteral("ESZ"), 5001.0},
                    {QStringLiteral("ESZ6"), 5001.25}};
    EXPECT_EQ(watchlist, next);
    EXPECT_EQ(positions, next);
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

namespace {

// A loopback gateway on a thread of its own, so that it takes and sends frames while the window
// thread stays away from its event loop; the stream client of the sandbox is pointed at it.
class GatewayOnItsThread {
public:
    explicit GatewayOnItsThread(Sandbox& sandbox) {
        m_thread.start();
        m_gateway->moveToThread(&m_thread);
        run([&] { m_listening = m_gateway->listen(); });
        QString base;
        run([&] { base = m_gateway->baseUrl(); });
        sandbox.setEnv("QUORVANE_WS_URL", base.toUtf8());
        sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
    }
    ~GatewayOnItsThread() {
        run([&] { delete m_gateway; });
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }
    // Runs on the gateway's thread and returns when it is done.
    template <typename Work>
    void run(Work&& work) {
        QMetaObject::invokeMethod(m_gateway, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    }
    WsGateway& gateway() { return *m_gateway; }

private:
    QThread m_thread;
    WsGateway* m_gateway = new WsGateway;
    bool m_listening = false;
};

// The books and connects the stream client has emitted, counted on the stream thread as it
// emits them: how far it got while the window thread waits.
struct StreamCounts {
    explicit StreamCounts(WsStreamClient* client) {
        QObject::connect(
            client, &WsStreamClient::depthBookReceived, &streamSide,
            [this](const QString&, const DepthBookPtr&) { ++books; }, Qt::DirectConnection);
        QObject::connect(
            client, &WsStreamClient::connectionStateChanged, &streamSide,
            [this](bool up) { connects += up ? 1 : 0; }, Qt::DirectConnection);
    }
    // Waits on a count without turning this thread's event loop.
    static bool reached(const std::atomic<int>& count, int want) {
        QDeadlineTimer deadline(testkit::kMustHappenMs);
        while (count.load() < want && !deadline.hasExpired())
            std::this_thread::yield();
        return count.load() >= want;
    }
    std::atomic<int> books{0}, connects{0};
    QObject streamSide;
};

} // namespace

// Books (and the stream's reconnect) that come while the window thread is busy elsewhere reach
// the depth receivers through one call, not one queued call each: every book, in the order it
// came, the restart of the depth numbering between the books of the old connection and those of
// the new. The gateway runs on a thread of its own so the window thread can stay away from its
// event loop while the stream client takes the frames.
TEST(MarketFeed, BooksThatComeTogetherReachTheDepthReceiversInOneCallInOrderAroundAReconnect) {
    Sandbox sandbox;
    GatewayOnItsThread gateway(sandbox);
    ASSERT_TRUE(gateway.listening());

    TickCoalescer coalescer;
    std::vector<std::string> seen;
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
        StreamCounts stream(feed.streamClient());
        testkit::EventTally tally(&feed);
        const auto sendBooks = [&](int from, int to) {
            gateway.run([&] {
                for (int seq = from; seq <= to; ++seq)
                    gateway.gateway().sendToAll(
                        QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ES","seq":%1,)"
                                       R"("bids":[{"price":100,"size":3}],"asks":[{"price":100.25,"size":4}]}})")
                            .arg(seq));
            });
        };
        feed.startStream();
        ASSERT_TRUE(StreamCounts::reached(stream.connects, 1));
        sendBooks(1, 3);
        ASSERT_TRUE(StreamCounts::reached(stream.books, 3));
        gateway.run([&] { gateway.gateway().dropAll(true); });
        ASSERT_TRUE(StreamCounts::reached(stream.connects, 2)) << "the client reconnects after its back-off";
        sendBooks(4, 5);
        ASSERT_TRUE(StreamCounts::reached(stream.books, 5));
        EXPECT_TRUE(seen.empty()) << "nothing reached the receivers while the window thread was away";

        ASSERT_TRUE(testkit::turnUntil([&] { return seen.size() == 7; }));
        const std::vector<std::string> want{"restart", "ES@1", "ES@2", "ES@3", "restart", "ES@4", "ES@5"};
        EXPECT_EQ(seen, want);
        EXPECT_EQ(tally.queuedCalls(), 1) << "one call took everything the stream handed over";
        feed.shutdown();
    }
}

// A gateway that sends books faster than the window thread takes them (a fast book, a window
// held by a long paint or a modal dialog): what waits for the window stays bounded, and when the
// window turns again its ladders reach the market's book now through a short queue, not every
// book of the spell one after another, each an older price than the last.
TEST(MarketFeed, BooksFloodingAHeldWindowWaitAsAShortQueueEndingWithTheNewest) {
    Sandbox sandbox;
    GatewayOnItsThread gateway(sandbox);
    ASSERT_TRUE(gateway.listening());

    constexpr int kBooks = 20000;
    TickCoalescer coalescer;
    std::vector<std::pair<std::string, int64_t>> seen;
    {
        MarketFeed feed(&coalescer);
        feed.createStream();
        feed.moveStreamToThread();
        feed.connectStreamLife();
        feed.connectFanOut();
        feed.receivers().depth.fill(DepthReceiver::Ladders, [&](const QString& symbol, const DepthBookPtr& book) {
            seen.emplace_back(symbol.toStdString(), book->orderKey);
        });
        StreamCounts stream(feed.streamClient());
        feed.startStream();
        ASSERT_TRUE(StreamCounts::reached(stream.connects, 1));
        // Two books a round: ES's and, now and then, NQ's, whose last book is old by the end.
        gateway.run([&] {
            const QString frame = QStringLiteral(R"({"channel":"depth:%1","data":{"symbol":"%1","seq":%2,)"
                                                 R"("bids":[{"price":%3,"size":3}],"asks":[{"price":%4,"size":4}]}})");
            for (int seq = 1; seq <= kBooks; ++seq) {
                const QString symbol = seq % 1000 == 1 ? QStringLiteral("NQ") : QStringLiteral("ES");
                gateway.gateway().sendToAll(
                    frame.arg(symbol).arg(seq).arg(5000 + seq * 0.25).arg(5000.25 + seq * 0.25));
            }
        });
        ASSERT_TRUE(StreamCounts::reached(stream.books, kBooks));
        EXPECT_TRUE(seen.empty()) << "nothing reached the receivers while the window thread was away";

        ASSERT_TRUE(testkit::turnUntil([&] { return !seen.empty() && seen.back().second == kBooks; }));
        EXPECT_LE(seen.size(), 4096u) << "every book of the spell was kept for the window";
        ASSERT_GE(seen.size(), 2u);
        // In the order they came, the newest of each symbol among them.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; }));
        EXPECT_EQ(seen.back(), std::make_pair(std::string("ES"), int64_t(kBooks)));
        const auto lastNq = std::find_if(seen.rbegin(), seen.rend(), [](const auto& b) { return b.first == "NQ"; });
        ASSERT_NE(lastNq, seen.rend()) << "a quiet symbol's newest book was dropped with the flood";
        EXPECT_EQ(lastNq->second, 19001);
        feed.shutdown();
    }
}

// What the feed hands the window thread's receivers in one turn, books from the stream and the
// trade bus's batches, reaches them through one posted call, after that turn: every book and every
// trade in the order it came, each receiver's own in its order.
TEST(MarketFeed, BooksAndTradeBatchesOfOneTurnReachTheirReceiversThroughOneCallInOrder) {
    Sandbox sandbox;
    TickCoalescer coalescer;
    MarketFeed feed(&coalescer);
    feed.createStream();
    feed.connectFanOut();
    std::vector<std::string> seen;
    feed.receivers().depth.fill(DepthReceiver::Ladders, [&](const QString& symbol, const DepthBookPtr& book) {
        seen.push_back("book " + symbol.toStdString() + std::to_string(book->orderKey));
    });
    feed.receivers().trades.fill(TradeReceiver::TimeSales, [&](const TradeTickList& batch) {
        for (const TradeTick& t : batch)
            seen.push_back("trade " + std::to_string(int(t.price * 100)));
    });
    testkit::EventTally tally(&feed);
    const auto book = [&](int key) {
        auto b = std::make_shared<DepthBook>();
        b->orderKey = key;
        emit feed.streamClient()->depthBookReceived(QStringLiteral("ES"), b);
    };
    const auto trades = [&](std::initializer_list<double> prices) {
        for (double p : prices)
            ASSERT_TRUE(feed.tradeBus()->pushTrade(QStringLiteral("ES"), p, 1, true, 0));
        feed.tradeBus()->drain();
    };
    book(1);
    trades({5000.25, 5000.5});
    book(2);
    trades({5000.75});
    EXPECT_TRUE(seen.empty()) << "the receivers take them from a posted call, not inside the drain";
    ASSERT_TRUE(testkit::turnUntil([&] { return seen.size() == 5; }));
    const std::vector<std::string> want{"book ES1", "trade 500025", "trade 500050", "book ES2", "trade 500075"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(tally.queuedCalls(), 1) << "one call for the turn's books and trades";
    feed.shutdown();
}

// The live road of a print from a loopback gateway through the stream client, the trade bus and
// the tick coalescer to the feed's trade and tick receivers: while nothing prints, neither the
// bus's nor the coalescer's timer ticks; a print after the quiet spell still comes, by the wakes,
// before any of their timers ticked, and a run of prints arrives whole, in order, unchanged.
TEST(MarketFeed, APrintAfterAQuietSpellReachesTheReceiversWhileTheRingsTimersSleep) {
    Sandbox sandbox;
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
    const bool sleeps = QuietWake::reachesEveryProducer();

    TickCoalescer coalescer(65536, 60);
    MarketFeed feed(&coalescer);
    feed.connectEngineEvents(nullptr);
    feed.createStream();
    feed.moveStreamToThread();
    feed.connectStreamLife();
    feed.connectFanOut();
    std::vector<TradeTick> trades;
    std::vector<std::pair<QString, double>> ticks;
    feed.receivers().trades.fill(TradeReceiver::TimeSales, [&](const TradeTickList& batch) {
        trades.insert(trades.end(), batch.begin(), batch.end());
    });
    feed.receivers().ticks.fill(TickReceiver::Watchlist,
                                [&](const QString& symbol, double price) { ticks.emplace_back(symbol, price); });
    testkit::EventTally busTally(feed.tradeBus());
    testkit::EventTally coalescerTally(&coalescer);
    feed.startStream();
    ASSERT_TRUE(gateway.waitForConnections(1));
    const auto print = [&](int n) {
        gateway.sendToAll(QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":%2,)"
                                         R"("side":"%3","timestamp":"2026-09-30T18:26:43.%4Z"}})")
                              .arg(6800 + 0.25 * n)
                              .arg(n)
                              .arg(QLatin1String(n % 2 ? "sell" : "buy"))
                              .arg(100 + n));
    };
    // The start's own ticks (each timer's first, which finds nothing) are over before the count.
    testkit::passQuietSpell(100);
    int sent = 0;
    for (const int run : {1, 1, 5}) {
        SCOPED_TRACE(sent);
        busTally.reset();
        coalescerTally.reset();
        testkit::passQuietSpell(250);
        if (sleeps) {
            EXPECT_EQ(busTally.timers(), 0) << "the trade bus ticked while nothing printed";
            EXPECT_EQ(coalescerTally.timers(), 0) << "the coalescer ticked while nothing printed";
        }
        busTally.reset();
        coalescerTally.reset();
        for (int i = 0; i < run; ++i)
            print(++sent);
        int busTimersAtArrival = -1, coalescerTimersAtArrival = -1;
        ASSERT_TRUE(testkit::turnUntil([&] {
            if (busTimersAtArrival < 0 && trades.size() > size_t(sent - run))
                busTimersAtArrival = busTally.timers();
            if (coalescerTimersAtArrival < 0 && ticks.size() > size_t(sent - run))
                coalescerTimersAtArrival = coalescerTally.timers();
            return trades.size() == size_t(sent) && ticks.size() == size_t(sent);
        }));
        if (sleeps) {
            EXPECT_EQ(busTimersAtArrival, 0) << "the first print after the spell waited for the bus's timer";
            EXPECT_EQ(coalescerTimersAtArrival, 0)
                << "the first print after the spell waited for the coalescer's timer";
        }
    }
    ASSERT_EQ(trades.size(), 7u);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const TradeTick& t = trades[size_t(n - 1)];
        EXPECT_EQ(t.symbol, QStringLiteral("ES"));
        EXPECT_EQ(t.price, 6800 + 0.25 * n);
        EXPECT_EQ(t.size, double(n));
        EXPECT_EQ(t.buy, n % 2 == 0);
        EXPECT_EQ(t.timeUs, 1790792803000000 + (100 + n) * 1000);
        EXPECT_EQ(ticks[size_t(n - 1)], std::make_pair(QStringLiteral("ES"), 6800 + 0.25 * n));
    }
    EXPECT_EQ(feed.tradeBus()->dropped(), 0u);
    EXPECT_EQ(coalescer.dropped(), 0u);
    feed.shutdown();
    MarketFeed::resetHealth();
}
