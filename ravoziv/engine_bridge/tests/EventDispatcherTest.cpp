// EventDispatcher: events raised on worker threads arrive as signals on the GUI thread,
// malformed known topics are dropped, and teardown never races a delivery.
#include "engine_bridge/EventDispatcher.h"

#include "quorvane_engine.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using quorvane::EventDispatcher;

namespace {

// Builds a tick: the length in byte 0, the symbol from byte 1 and the price as a double at byte
// 24. `len` is written as given, so a test can make it disagree with the symbol.
QByteArray tickPayload(int size, unsigned char len, const char* symbol, double price) {
    QByteArray p(size, '\0');
    if (size > 0)
        p[0] = static_cast<char>(len);
    std::memcpy(p.data() + 1, symbol, std::min<std::size_t>(std::strlen(symbol), std::size_t(size - 1)));
    // The price ends at byte 32, so a shorter payload is built without one.
    if (size >= 32)
        std::memcpy(p.data() + 24, &price, 8);
    return p;
}

// Joins before it returns, so the topic and payload outlive the thread and the event has been
// raised by then. Delivery still needs the event loop of the test's thread.
void raiseFromWorker(const char* topic, const QByteArray& payload) {
    std::thread([&] {
        EventDispatcher::onEvent(topic, reinterpret_cast<const std::uint8_t*>(payload.constData()),
                                 std::size_t(payload.size()), nullptr);
    }).join();
}

// Repeated passes also pick up events that were posted while an earlier pass ran.
void drainEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(EventDispatcher, HeartbeatFromAWorkerArrivesOnTheGuiThread) {
    EventDispatcher d;
    QSignalSpy spy(&d, &EventDispatcher::heartbeatReceived);
    QThread* seenOn = nullptr;
    QObject::connect(&d, &EventDispatcher::heartbeatReceived, &d, [&] { seenOn = QThread::currentThread(); });
    std::thread([] { quorvane_heartbeat(); }).join();
    // The worker has already finished, but its event waits in the queue; wait() runs the event
    // loop until the signal comes or two seconds pass.
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(seenOn, QCoreApplication::instance()->thread());
    const QDateTime t = spy.at(0).at(0).toDateTime();
    EXPECT_LE(std::abs(t.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 5000);
}

TEST(EventDispatcher, HeartbeatPayloadIsTruncatedAndOtherSizesDropped) {
    EventDispatcher d;
    QSignalSpy spy(&d, &EventDispatcher::heartbeatReceived);
    // The fraction .9 tells truncation from rounding: the result must end in 123, not 124.
    const double ms = 1700000000123.9;
    QByteArray p(reinterpret_cast<const char*>(&ms), 8);
    raiseFromWorker("heartbeat", p);
    // One byte short and, on the next line, one byte long: neither may reach the spy, so the count
    // stays 1.
    raiseFromWorker("heartbeat", p.left(7));
    raiseFromWorker("heartbeat", p + 'x');
    drainEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDateTime().toMSecsSinceEpoch(), 1700000000123LL);
}

TEST(EventDispatcher, SymbolTicksOnlyInTheirExactLayout) {
    EventDispatcher d;
    QSignalSpy spy(&d, &EventDispatcher::symbolTickReceived);
    // Sizes 31 and 33 surround the exact 32. Between the length byte and the price there is room
    // for 23 characters, so length 23 is delivered and 24 dropped, while length 0 is a valid tick
    // with an empty symbol.
    struct Row {
        int size;
        unsigned char len;
        const char* symbol;
        bool delivered;
    } rows[] = {{31, 3, "ESZ", false},  {32, 3, "ESZ", true}, {33, 3, "ESZ", false},
                {32, 24, "ESZ", false}, {32, 0, "", true},    {32, 23, "ABCDEFGHIJKLMNOPQRSTUVW", true}};
    int expected = 0;
    for (const Row& r : rows) {
        raiseFromWorker("symbol_tick", tickPayload(r.size, r.len, r.symbol, 5827.25));
        drainEvents();
        expected += r.delivered ? 1 : 0;
        // The running total also proves the drops, since a dropped row must leave it unchanged.
        // ASSERT stops at the first wrong row and prints its size and length.
        ASSERT_EQ(spy.count(), expected) << r.size << " " << int(r.len);
        if (r.delivered) {
            EXPECT_EQ(spy.last().at(0).toString(), QString::fromLatin1(r.symbol));
            EXPECT_EQ(spy.last().at(1).toDouble(), 5827.25);
        }
    }
}

TEST(EventDispatcher, DataRefreshedAndUnknownTopics) {
    EventDispatcher d;
    QSignalSpy refreshed(&d, &EventDispatcher::dataRefreshed);
    QSignalSpy unknown(&d, &EventDispatcher::unknownEvent);
    // This refresh is raised by the engine itself and names "workspace"; the next one is handed in
    // with an empty payload and must still arrive, with an empty name.
    std::thread([] { quorvane_set_workspace_json("{}", 2); }).join();
    raiseFromWorker("data_refreshed", QByteArray());
    // Topics are matched by exact case, so this is not a heartbeat. Its bytes must come through
    // unchanged with the unknown topic.
    raiseFromWorker("Heartbeat", QByteArray("\x01\x02", 2));
    raiseFromWorker("ibkr.order_status", QByteArray("{\"id\":1}"));
    // A null topic is dropped: neither spy counts it, and both stay at 2.
    EventDispatcher::onEvent(nullptr, nullptr, 0, nullptr);
    drainEvents();
    ASSERT_EQ(refreshed.count(), 2);
    EXPECT_EQ(refreshed.at(0).at(0).toString(), "workspace");
    EXPECT_EQ(refreshed.at(1).at(0).toString(), "");
    ASSERT_EQ(unknown.count(), 2);
    EXPECT_EQ(unknown.at(0).at(0).toString(), "Heartbeat");
    EXPECT_EQ(unknown.at(0).at(1).toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(unknown.at(1).at(0).toString(), "ibkr.order_status");
}

int g_warnings = 0;
QtMessageHandler g_previous = nullptr;
// Swallows and counts only the expected warning; other messages go on to the previous handler, so
// they are not lost while this one is installed.
void countWarnings(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (type == QtWarningMsg && msg.startsWith("EventDispatcher: a second instance was constructed"))
        ++g_warnings;
    else if (g_previous)
        g_previous(type, ctx, msg);
}

TEST(EventDispatcher, NewestInstanceWinsAndAReplacedOneLeavesItRegistered) {
    g_warnings = 0;
    g_previous = qInstallMessageHandler(countWarnings);
    // On the heap so that it can be destroyed before `second`, the reverse of the usual scope
    // order.
    auto* first = new EventDispatcher;
    EventDispatcher second;
    // Put back as soon as both instances exist, so only the warnings from construction are
    // counted.
    qInstallMessageHandler(g_previous);
    EXPECT_EQ(g_warnings, 1);
    QSignalSpy spyFirst(first, &EventDispatcher::heartbeatReceived);
    QSignalSpy spySecond(&second, &EventDispatcher::heartbeatReceived);
    quorvane_heartbeat();
    drainEvents();
    EXPECT_EQ(spyFirst.count(), 0);
    EXPECT_EQ(spySecond.count(), 1);
    // Destroying the replaced instance must not remove the registration of the newer one: the next
    // heartbeat still reaches `second` and takes its count from 1 to 2.
    delete first;
    quorvane_heartbeat();
    drainEvents();
    EXPECT_EQ(spySecond.count(), 2);
}

TEST(EventDispatcher, NothingIsDeliveredWithoutADispatcher) {
    { EventDispatcher d; }
    // The registration is gone and a stray delivery finds no receiver.
    EXPECT_EQ(quorvane_heartbeat(), QUORVANE_OK);
    // Calls the entry point directly with no dispatcher alive and a null payload; the test passes
    // if this returns and the queue drains.
    EventDispatcher::onEvent("heartbeat", nullptr, 0, nullptr);
    drainEvents();
    SUCCEED();
}

TEST(EventDispatcher, DestroyingWhileAWorkerEmitsIsSafe) {
    // The workers emit while each dispatcher is destroyed, but never more than a few hundred
    // events ahead of this thread: unpaced, two workers outrun a starved GUI thread, whose
    // queue then grows without end and whose drain never returns.
    std::atomic<bool> stop{false};
    // Counts rounds, not single events: each round raises one heartbeat and one tick.
    std::atomic<long> raised{0};
    std::atomic<long> allowed{1000};
    auto emitter = [&] {
        const QByteArray tick = tickPayload(32, 3, "ESZ", 1.0);
        while (!stop.load()) {
            // The check and the increment are separate steps, so both workers can pass together
            // and `raised` can end one above `allowed`. Yielding instead of blocking lets a
            // waiting worker still notice `stop`.
            if (raised.load() >= allowed.load()) {
                std::this_thread::yield();
                continue;
            }
            quorvane_heartbeat();
            EventDispatcher::onEvent("symbol_tick", reinterpret_cast<const std::uint8_t*>(tick.constData()), 32,
                                     nullptr);
            raised.fetch_add(1);
        }
    };
    std::thread w1(emitter), w2(emitter);
    // Spends the first allowance before any dispatcher exists, so the workers are already running
    // when the loop starts.
    while (raised.load() < 1000)
        std::this_thread::yield();
    QCoreApplication::processEvents();
    long totalReceived = 0;
    for (int i = 0; i < 200; ++i) {
        auto* d = new EventDispatcher;
        int received = 0;
        QObject::connect(d, &EventDispatcher::symbolTickReceived, d, [&] { ++received; });
        // With start at 1000 the workers may go on to 1500, while the loop below leaves at 1020;
        // the remaining rounds keep them emitting during the delete.
        const long start = raised.load();
        // Twenty events reach this dispatcher; the workers go on while it is destroyed.
        allowed.store(start + 500);
        while (raised.load() < start + 20)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Added up before the delete, after which this dispatcher can deliver nothing more.
        totalReceived += received;
        delete d; // posted events for it are discarded with it
        // Runs the loop once more after the delete, so an event still aimed at the destroyed
        // object would show up here.
        QCoreApplication::processEvents();
    }
    // Set before the joins: a worker that has used up its allowance only yields and would
    // otherwise never leave its loop.
    stop = true;
    w1.join();
    w2.join();
    // How many ticks arrive depends on timing, so only zero is ruled out; without this the test
    // could pass with nothing delivered.
    EXPECT_GT(totalReceived, 0);
}

} // namespace
