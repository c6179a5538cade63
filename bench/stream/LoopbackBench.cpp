// End-to-end latency of the live path: a trade frame sent by a local gateway until its trade
// leaves TradeBus::tradesReceived on the GUI thread. Apart from the frame benchmarks, which
// need only the data group, because the local gateway comes with the whole test kit.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "BenchApp.h"
#include "WsGateway.h"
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

BENCHMARK_MAIN();
