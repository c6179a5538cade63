// Main window figures: time from the constructor to the first rendered frame offscreen (beside
// a bare QMainWindow), trades per second from loopback gateway frames through the window's
// fan-out and through the core's receiver table without a window (beside the same stream
// client and trade bus alone), and the receiver tables' own cost per print (beside the same
// handlers called by hand).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>

#include "app/Subsystems.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

// Three groups of cases share helpers here. The first-frame cases go through firstFrame, which
// times by hand from construction to a grabbed image. The gateway cases set a symbol, wait until
// its subscription shows up at the gateway, and only then let pumpTrades send prepared frames and
// wait for a counter to catch up. The fan-out cases need no gateway and call the handlers in
// process. The single QApplication is made by whichever case first needs it and is reused by the
// later ones.
QApplication& app() {
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "bench_mainwin";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // A platform already chosen in the environment is kept. It has to be settled before the
        // application is constructed, which is when Qt loads the platform plugin.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
        // As the terminal's entry does: every core made here knows the window's own panels.
        quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
    }
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// A sandbox whose gateway and service addresses point at this machine.
struct World : testkit::TerminalWorld {
    World() {
        // Runs after the base class is constructed but before start(), so the application exists
        // by the time the world is started.
        app();
        start();
    }
};

template <typename Make>
void firstFrame(benchmark::State& state, Make make) {
    // One world serves all iterations, so its setup stays out of the figure.
    World world;
    for (auto _ : state) {
        QElapsedTimer timer;
        // Started before make, so the constructor is part of the time.
        timer.start();
        auto* window = make(world);
        window->show();
        // Grabbing renders the widget at once, without waiting for the event loop to deliver a
        // paint event.
        const QImage frame = window->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
        // Recorded before the delete, which keeps teardown out of the figure. The library wants
        // seconds: 250,000,000 ns is reported as 0.25.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        delete window;
        // Handles events still pending after the window is gone, so they don't run during the next
        // window's timing.
        QCoreApplication::processEvents();
    }
}

void BM_FirstFrame_MainShellWindow(benchmark::State& state) {
    firstFrame(state, [](World& w) { return new MainShellWindow(&w.engine, &w.dispatcher, nullptr, false); });
}

void BM_FirstFrame_MainShellWindowSkeleton(benchmark::State& state) {
    firstFrame(state, [](World& w) { return new MainShellWindow(&w.engine, &w.dispatcher, nullptr, true); });
}

void BM_FirstFrame_BareMainWindow(benchmark::State& state) {
    firstFrame(state, [](World&) {
        auto* window = new QMainWindow;
        window->resize(1400, 900);
        window->statusBar()->showMessage(QStringLiteral("ready"));
        return window;
    });
}

// Prices cycle through 40 quarter steps, 5000 to 5009.75, and sizes through 1 to 7. For i = 41 the
// frame says price 5000.25, size 7, buy.
QString tradeFrame(int i) {
    return QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":%2,"side":"%3"}})")
        .arg(5000.0 + (i % 40) * 0.25)
        .arg(1 + i % 7)
        .arg(i % 2 ? QStringLiteral("buy") : QStringLiteral("sell"));
}

constexpr int kTradesPerIteration = 2000;

// The counter is taken by reference because the caller's handler raises it while this function
// waits; a copy would never reach the target.
void pumpTrades(benchmark::State& state, WsGateway& gateway, const qint64& received) {
    QStringList frames;
    for (int i = 0; i < kTradesPerIteration; ++i)
        frames << tradeFrame(i);
    for (auto _ : state) {
        // The counter runs on across iterations, so the target is relative: the third iteration
        // starts at 4,000 and waits for 6,000. An iteration thus ends only when its own trades
        // have been counted.
        const qint64 target = received + kTradesPerIteration;
        for (const QString& f : frames)
            gateway.sendToAll(f);
        if (!WsGateway::waitFor([&] { return received >= target; }, 10000)) {
            state.SkipWithError("trades did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTradesPerIteration);
}

void BM_Trades_GatewayThroughWindowFanOut(benchmark::State& state) {
    World world;
    MainShellWindow window(&world.engine, &world.dispatcher, nullptr, false);
    window.symbolBus()->setSymbol(QStringLiteral("ES"));
    qint64 received = 0;
    // Queued, so the count is raised from the event loop of the window's thread, the same thread
    // that reads it in pumpTrades.
    QObject::connect(
        window.tradeBus(), &TradeBus::tradesReceived, &window,
        [&](const TradeTickList& trades) { received += trades.size(); }, Qt::QueuedConnection);
    // Frames are sent only after the gateway has seen the subscription, so connection time stays
    // out of the trade rate.
    if (!WsGateway::waitFor([&] { return world.gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); },
                            5000)) {
        state.SkipWithError("no subscription reached the gateway");
        return;
    }
    pumpTrades(state, world.gateway, received);
}

void BM_Trades_GatewayThroughBareClient(benchmark::State& state) {
    World world;
    TickCoalescer coalescer(65536, 60);
    TradeBus bus(60, 131072);
    QThread thread;
    // Created without a parent, since Qt does not move an object that has one to another thread.
    // The finished connection below disposes of it.
    auto* client = new WsStreamClient(&coalescer);
    client->setTradeBus(&bus);
    client->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, client, &WsStreamClient::start);
    QObject::connect(&thread, &QThread::finished, client, &QObject::deleteLater);
    // Posted before the thread runs, so the call waits in the client's queue. The started signal
    // comes before the thread's event loop, so start() runs ahead of this subscription.
    QMetaObject::invokeMethod(client, "subscribeSymbol", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("ES")));
    qint64 received = 0;
    QObject::connect(
        &bus, &TradeBus::tradesReceived, &bus, [&](const TradeTickList& trades) { received += trades.size(); },
        Qt::QueuedConnection);
    thread.start();
    if (WsGateway::waitFor([&] { return world.gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); },
                           5000))
        pumpTrades(state, world.gateway, received);
    else
        state.SkipWithError("no subscription reached the gateway");
    QMetaObject::invokeMethod(client, "stop", Qt::QueuedConnection);
    thread.quit();
    // Gives the thread up to 2 s to end before the coalescer and the bus, which the client points
    // to, leave scope.
    thread.wait(2000);
}

void BM_Trades_GatewayThroughCoreReceiverTable(benchmark::State& state) {
    World world;
    AppCore core(&world.engine, &world.dispatcher);
    qint64 received = 0;
    // Fills a single position of the table, so the count comes from a direct handler and not from
    // a signal connection as in the window case.
    core.receivers().trades.fill(TradeReceiver::LevelTouches,
                                 [&](const TradeTickList& trades) { received += trades.size(); });
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    if (!WsGateway::waitFor([&] { return world.gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); },
                            5000)) {
        state.SkipWithError("no subscription reached the gateway");
        return;
    }
    pumpTrades(state, world.gateway, received);
}

// One batch of 256 prints over 8 symbols through every trade and summary position of the
// feed's tables, beside the same handlers called in a hand-written sequence.
TradeTickList benchBatch() {
    static const char* kSymbols[] = {"ES", "NQ", "CL", "GC", "BTC-PERP", "ETH-PERP", "AAPL", "SPY"};
    TradeTickList batch;
    // Gives 32 prints to each of the 8 symbols, interleaved. Print 9 is NQ at 102.25, size 5, with
    // the flag true.
    for (int i = 0; i < 256; ++i)
        batch.append({QString::fromLatin1(kSymbols[i % 8]), 100.0 + (i % 13) * 0.25, 1.0 + i % 5, (i % 3) == 0, 0});
    return batch;
}

void BM_FanOut_ReceiverTables(benchmark::State& state) {
    app();
    TickCoalescer coalescer(1024, 60);
    MarketFeed feed(&coalescer);
    double sink = 0;
    // Looping to Count takes in positions added later, provided the enumerators stay contiguous
    // from 0.
    for (int p = 0; p < static_cast<int>(TradeReceiver::Count); ++p)
        feed.receivers().trades.fill(static_cast<TradeReceiver>(p),
                                     [&](const TradeTickList& trades) { sink += trades.size(); });
    for (int p = 0; p < static_cast<int>(SummaryReceiver::Count); ++p)
        feed.receivers().summaries.fill(static_cast<SummaryReceiver>(p), [&](const SymAgg& a) { sink += a.lastPrice; });
    const TradeTickList batch = benchBatch();
    for (auto _ : state)
        feed.receivers().trades.call(batch);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * batch.size());
}

void BM_FanOut_HandWrittenPeer(benchmark::State& state) {
    double sink = 0;
    QHash<QString, double> last;
    const auto onBatch = [&](const TradeTickList& trades) { sink += trades.size(); };
    const auto onSummary = [&](const SymAgg& a) { sink += a.lastPrice; };
    const TradeTickList batch = benchBatch();
    for (auto _ : state) {
        // One pass makes eight batch calls, five before the aggregation and three after, and eight
        // summary calls per aggregate. These numbers are literals, not tied to the Count values
        // the table case loops to, so a change to the tables does not reach this peer by itself.
        for (int p = 0; p < 5; ++p)
            onBatch(batch);
        for (const SymAgg& a : MarketFeed::aggregateBySymbol(batch)) {
            last.insert(a.symbol.toUpper(), a.lastPrice);
            for (int p = 0; p < 8; ++p)
                onSummary(a);
        }
        for (int p = 0; p < 3; ++p)
            onBatch(batch);
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * batch.size());
}

} // namespace

// Manual time is what makes the library use the value firstFrame sets; without it the deletion and
// event handling would be counted too.
BENCHMARK(BM_FirstFrame_MainShellWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstFrame_MainShellWindowSkeleton)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstFrame_BareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// Wall-clock time, because much of a trade's way may be spent waiting or on another thread, which
// this thread's CPU time would not show.
BENCHMARK(BM_Trades_GatewayThroughWindowFanOut)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Trades_GatewayThroughBareClient)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Trades_GatewayThroughCoreReceiverTable)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FanOut_ReceiverTables);
BENCHMARK(BM_FanOut_HandWrittenPeer);

// The supplied main makes no QApplication, which is why the cases obtain it through app().
BENCHMARK_MAIN();
