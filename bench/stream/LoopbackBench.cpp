// End-to-end latency of the live path: a trade frame sent by a local gateway until its trade
// leaves TradeBus::tradesReceived on the GUI thread; and what a burst of frames costs the thread
// that reads it, the client's against Qt's own WebSocket reading nothing. Apart from the frame benchmarks, which
// need only the data group, because the local gateway comes with the whole test kit.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <QWebSocket>

#include <atomic>
#include <cstdint>
#if defined(__linux__)
#include <pthread.h>
#include <time.h>
#endif

#include "BenchApp.h"
#include "WsGateway.h"
#include "data/DepthBook.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"

using namespace quorvane;
using quorvane::bench::app;

namespace {

QString tradeFrame(int i) {
    return QStringLiteral(
               R"({"channel":"trades:ESZ6","data":{"symbol":"ESZ6","price":%1,"size":%2,"side":"%3","timestamp":"2026-12-16T14:30:00.%4Z"}})")
        .arg(5000 + (i & 63) * 0.25)
        .arg(i % 7 + 1)
        .arg(i % 2 ? QStringLiteral("sell") : QStringLiteral("buy"))
        .arg(i % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

// One frame sent from the local gateway until its trade leaves TradeBus on the GUI thread.
// The bus drains every millisecond here; at the default 60 Hz the drain period dominates.
static void BM_EndToEnd_LoopbackToTradesReceived(benchmark::State& state) {
    app();
    qputenv("QUORVANE_WS_URL", QByteArray());
    testkit::WsGateway gateway;
    if (!gateway.listen()) {
        state.SkipWithError("gateway did not listen");
        return;
    }
    qputenv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
    TickCoalescer coalescer(65536, 240);
    TradeBus bus(1000, 131072);
    bool arrived = false;
    QObject ctx;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [&arrived](const TradeTickList&) { arrived = true; });
    auto* client = new WsStreamClient(&coalescer);
    client->setTradeBus(&bus);
    QThread thread;
    thread.setObjectName(QStringLiteral("ws-stream"));
    client->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, client, &WsStreamClient::start);
    thread.start();
    if (!gateway.waitForConnections(1, 5000)) {
        state.SkipWithError("client did not connect");
    } else {
        int i = 0;
        for (auto _ : state) {
            arrived = false;
            QElapsedTimer t;
            t.start();
            gateway.sendToAll(tradeFrame(i++));
            while (!arrived)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        }
    }
    QMetaObject::invokeMethod(client, "stop", Qt::QueuedConnection);
    thread.quit();
    thread.wait(3000);
    delete client;
}
BENCHMARK(BM_EndToEnd_LoopbackToTradesReceived)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

namespace {

QString depthFrameText(int seq) {
    return QStringLiteral(
               R"({"channel":"depth:ESZ6","data":{"symbol":"ESZ6","bids":[{"price":%1,"size":3},{"price":%2,"size":5}],"asks":[{"price":%3,"size":4},{"price":%4,"size":2}],"seq":%5}})")
        .arg(4999.75 + (seq & 63) * 0.25)
        .arg(4999.5 + (seq & 63) * 0.25)
        .arg(5000.25 + (seq & 63) * 0.25)
        .arg(5000.5 + (seq & 63) * 0.25)
        .arg(seq);
}

// Processor time of one thread, in nanoseconds, where the system gives another thread's clock
// (Linux); elsewhere the burst rows give their wall time alone.
#if defined(__linux__)
using ThreadClock = clockid_t;
int64_t threadCpuNs(ThreadClock clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
// The processor clock of the thread `object` lives on, read there.
ThreadClock cpuClockOf(QObject* object) {
    clockid_t clock{};
    QMetaObject::invokeMethod(
        object, [&clock] { pthread_getcpuclockid(pthread_self(), &clock); }, Qt::BlockingQueuedConnection);
    return clock;
}
constexpr bool kThreadClocks = true;
#else
using ThreadClock = int;
int64_t threadCpuNs(ThreadClock) { return 0; }
ThreadClock cpuClockOf(QObject*) { return 0; }
constexpr bool kThreadClocks = false;
#endif

constexpr int kBurstPrints = 4;
// Bursts come at one pace in both rows, slower than the bus's quick gap: a thread woken after a
// longer sleep pays more for its wake, so a row paced by its own delivery would compare its
// thread's time at another pace than its peer's.
constexpr qint64 kBurstPaceNs = 5000000;

void waitOutThePace(const QElapsedTimer& sinceBurst) {
    while (sinceBurst.nsecsElapsed() < kBurstPaceNs)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// One burst as the stand-in's market writes it: a few prints and a book, in one segment.
void sendBurst(testkit::WsGateway& gateway, int& n) {
    for (int i = 0; i < kBurstPrints; ++i)
        gateway.sendToAll(tradeFrame(n * kBurstPrints + i));
    gateway.sendToAll(depthFrameText(n));
    ++n;
}

// Each burst's cost to the thread that reads it, beside the wall time from the write until the
// burst is handed on; the thread's time includes its wake, the socket read and what it hands on.
void reportBursts(benchmark::State& state, int64_t threadNs) {
    if (!kThreadClocks)
        return;
    state.counters["thread_us_per_burst"] =
        benchmark::Counter(double(threadNs) / 1000.0 / double(state.iterations()), benchmark::Counter::kDefaults);
}

} // namespace

// A burst of four prints and a book through the stream client on its own thread, until the
// window thread has the prints and the book (the bus drains on its wake, as on the desk).
static void BM_StreamThread_Burst_WsStreamClient(benchmark::State& state) {
    app();
    qputenv("QUORVANE_WS_URL", QByteArray());
    testkit::WsGateway gateway;
    if (!gateway.listen()) {
        state.SkipWithError("gateway did not listen");
        return;
    }
    qputenv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
    TickCoalescer coalescer(65536, 60);
    TradeBus bus(60, 131072);
    int64_t prints = 0, books = 0;
    QObject ctx;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [&prints](const TradeTickList& l) { prints += l.size(); });
    auto* client = new WsStreamClient(&coalescer);
    client->setTradeBus(&bus);
    QObject::connect(
        client, &WsStreamClient::depthBookReceived, &ctx, [&books](const QString&, const DepthBookPtr&) { ++books; },
        Qt::QueuedConnection);
    QThread thread;
    thread.setObjectName(QStringLiteral("ws-stream"));
    client->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, client, &WsStreamClient::start);
    thread.start();
    QMetaObject::invokeMethod(client, "subscribeSymbol", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("ESZ6")));
    if (!gateway.waitForConnections(1, 5000) || !gateway.waitForFrames(1, 5000)) {
        state.SkipWithError("client did not connect");
    } else {
        const ThreadClock clock = cpuClockOf(client);
        int n = 0;
        int64_t threadNs = 0;
        for (auto _ : state) {
            const int64_t wantPrints = prints + kBurstPrints, wantBooks = books + 1;
            const int64_t before = threadCpuNs(clock);
            QElapsedTimer t;
            t.start();
            sendBurst(gateway, n);
            while (prints < wantPrints || books < wantBooks)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            threadNs += threadCpuNs(clock) - before;
            waitOutThePace(t);
        }
        reportBursts(state, threadNs);
    }
    QMetaObject::invokeMethod(client, "stop", Qt::QueuedConnection);
    thread.quit();
    thread.wait(3000);
    delete client;
}
BENCHMARK(BM_StreamThread_Burst_WsStreamClient)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The peer: Qt's own WebSocket on a thread of the same kind, counting the burst's messages and
// reading nothing in them: what a thread pays to be woken by the burst and take it in.
static void BM_StreamThread_Burst_QWebSocketPeer(benchmark::State& state) {
    app();
    testkit::WsGateway gateway;
    if (!gateway.listen()) {
        state.SkipWithError("gateway did not listen");
        return;
    }
    std::atomic<int64_t> messages{0};
    QThread thread;
    thread.setObjectName(QStringLiteral("ws-peer"));
    QObject onThread;
    onThread.moveToThread(&thread);
    thread.start();
    QWebSocket* socket = nullptr;
    QMetaObject::invokeMethod(
        &onThread,
        [&] {
            socket = new QWebSocket();
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [&messages](const QString&) { messages.fetch_add(1, std::memory_order_release); });
            socket->open(QUrl(gateway.baseUrl() + QStringLiteral("/ws")));
        },
        Qt::BlockingQueuedConnection);
    if (!gateway.waitForConnections(1, 5000)) {
        state.SkipWithError("peer did not connect");
    } else {
        const ThreadClock clock = cpuClockOf(socket);
        int n = 0;
        int64_t threadNs = 0;
        for (auto _ : state) {
            const int64_t want = messages.load(std::memory_order_acquire) + kBurstPrints + 1;
            const int64_t before = threadCpuNs(clock);
            QElapsedTimer t;
            t.start();
            sendBurst(gateway, n);
            while (messages.load(std::memory_order_acquire) < want)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            threadNs += threadCpuNs(clock) - before;
            waitOutThePace(t);
        }
        reportBursts(state, threadNs);
    }
    QMetaObject::invokeMethod(
        socket, [socket] { delete socket; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait(3000);
}
BENCHMARK(BM_StreamThread_Burst_QWebSocketPeer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

BENCHMARK_MAIN();
