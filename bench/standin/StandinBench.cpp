// How fast the stand-in can feed one client, so that it is never the bottleneck of a soak:
// trade frames from the simulated market to one WebSocket client, against the same number of
// ready-made frames pushed through the bare gateway (the transport's own ceiling), and the
// book simulation alone.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWebSocket>

#include "StandinServer.h"
#include "WsGateway.h"
#include "ZiBook.h"

using namespace quorvane::standin;
using quorvane::testkit::WsGateway;

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "bench_standin";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the process
    return *QCoreApplication::instance();
}

struct CountingClient {
    QWebSocket socket;
    int64_t frames = 0;
    explicit CountingClient(const QString& url) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString&) { ++frames; });
        socket.open(QUrl(url));
        WsGateway::waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
};

void StandinTradeFramesToOneClient(benchmark::State& state) {
    app();
    StandinOptions o;
    o.verbose = false;
    o.market.rateMultiplier = 50000; // far more than one client reads: the server runs flat out
    o.pumpIntervalMs = 1;
    StandinServer server(o);
    server.start();
    CountingClient client(server.gatewayUrl() + QStringLiteral("/ws"));
    client.socket.sendTextMessage(QStringLiteral(R"({"channel":"trades:ES","type":"subscribe"})"));
    WsGateway::waitFor([&] { return client.frames > 1; }, 5000);
    int64_t total = 0;
    for (auto _ : state) {
        const int64_t target = client.frames + 2000;
        WsGateway::waitFor([&] { return client.frames >= target; }, 10000);
        total += 2000;
    }
    state.SetItemsProcessed(total);
}
BENCHMARK(StandinTradeFramesToOneClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void GatewayReadyFramesToOneClient(benchmark::State& state) {
    app();
    WsGateway gateway;
    gateway.setRecording(false);
    gateway.listen();
    CountingClient client(gateway.baseUrl() + QStringLiteral("/ws"));
    WsGateway::waitFor([&] { return gateway.openConnections() == 1; }, 5000);
    const QString frame = QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":6050.25,"size":3,)"
                                         R"("side":"buy","timestamp":"2026-12-15T15:00:00.123456Z"}})");
    int64_t total = 0;
    for (auto _ : state) {
        const int64_t target = client.frames + 2000;
        for (int i = 0; i < 2000; ++i)
            gateway.sendTo(0, frame);
        WsGateway::waitFor([&] { return client.frames >= target; }, 10000);
        total += 2000;
    }
    state.SetItemsProcessed(total);
}
BENCHMARK(GatewayReadyFramesToOneClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BookEvents(benchmark::State& state) {
    ZiBook book(BookParams{}, 1);
    std::vector<Print> prints;
    int64_t t = 0;
    for (auto _ : state) {
        prints.clear();
        book.step(++t, prints);
        benchmark::DoNotOptimize(prints.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BookEvents);

} // namespace

BENCHMARK_MAIN();
