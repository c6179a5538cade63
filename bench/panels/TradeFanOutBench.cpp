// GUI-thread time of one 4096-trade batch through the trade fan-out with the trading receivers
// open: the paper book, the tape, the positions panel and the order ticket. The book holds
// open positions in every traded symbol, so each print marks them; the peer is the same
// fan-out over the same batch with those positions empty, so the figure's ratio is what open
// positions cost a batch.
#include <QApplication>
#include <QFile>
#include <QStandardPaths>

#include <DockWidget.h>

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchApp.h"
#include "ShellWindows.h"
#include "app/Subsystems.h"
#include "data/FeedReceivers.h"
#include "data/TradeTick.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/docks/PanelDocks.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/panels/TimeSalesModel.h"
#include "trading/panels/TimeSalesWindow.h"
#include "trading/panels/TradingPanels.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

namespace {

constexpr int kFanOutBatch = 4096;

const char* const kFanOutSymbols[] = {"ES", "NQ", "YM", "RTY", "CL", "GC", "ZN", "6E"};

void fanOutBenchApp() {
    testkit::ensureBenchApplication("bench_panels_fanout");
    // As the terminal's entry does: every core made here knows the window's own panels.
    quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
}

double fanOutBase(int symbol) { return 100.0 * (symbol + 1); }

TradeTickList fanOutBatch() {
    TradeTickList batch;
    batch.reserve(kFanOutBatch);
    const int64_t t0 = 1765900800000000LL;
    for (int i = 0; i < kFanOutBatch; ++i) {
        const int s = i % 8;
        batch.append(TradeTick{QString::fromLatin1(kFanOutSymbols[s]), fanOutBase(s) + (i % 13) * 0.25, 1 + i % 3,
                               i % 2 == 0, t0 + i});
    }
    return batch;
}

// A window with the trading receivers open; with positions, the book is long 2 of every symbol.
struct FanOutWorld {
    explicit FanOutWorld(bool withPositions) : core(nullptr, nullptr) {
        registerPaper(core);
        registerTradingPanels(core);
        window = testkit::makeShellWindow(&core, nullptr, true);
        PaperDesk& desk = PaperDesk::ensure(*window);
        const QString stateId = withPositions ? QStringLiteral("bench-open") : QStringLiteral("bench-flat");
        // Every run starts from an empty book: a file left by the last run would carry its
        // positions and its day of fills into this one.
        QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
        desk.setStateId(stateId);
        book = &desk.ensurePaperEngine();
        for (const char* key : {"positions", "timeSales", "orderEntry"}) {
            ads::CDockWidget* dock = window->panelDocks()->newDock(QString::fromLatin1(key));
            if (const DockBuilder* builder = core.dockBuilders().find(QString::fromLatin1(key)))
                panels.append((*builder)(*window, dock));
        }
        tape = qobject_cast<TimeSalesWindow*>(panels.value(1));
        if (tape)
            tape->setSymbol(QStringLiteral("ES"));
        for (int s = 0; s < 8 && withPositions; ++s) {
            const QString symbol = QString::fromLatin1(kFanOutSymbols[s]);
            book->submitAbs(symbol, true, 2, 0.0, true, false, 0.0, 0.0);
            book->onLiveTrade(symbol, fanOutBase(s));
        }
        // The book's publication reaches the positions panel.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        positions = qobject_cast<PositionsWindow*>(panels.value(0));
    }

    void run(const TradeTickList& batch) {
        core.receivers().trades.call(batch);
        // The tape's 50 ms batch lands on the GUI thread too.
        if (tape)
            tape->model()->flushPending();
    }

    AppCore core;
    std::unique_ptr<ShellHost> window;
    PaperTradingEngine* book = nullptr;
    QList<QWidget*> panels;
    TimeSalesWindow* tape = nullptr;
    PositionsWindow* positions = nullptr;
};

void fanOutBench(benchmark::State& state, bool withPositions) {
    fanOutBenchApp();
    FanOutWorld world(withPositions);
    const TradeTickList batch = fanOutBatch();
    const int open = static_cast<int>(world.book->symbolsWithExposure().size());
    const int rows = world.positions ? world.positions->model()->rowCount() : -1;
    if (withPositions ? (open != 8 || rows < 8) : (open != 0 || rows != 0)) {
        state.SkipWithError("the paper book's positions are not as the benchmark needs");
        return;
    }
    for (auto _ : state)
        world.run(batch);
    state.SetItemsProcessed(state.iterations() * kFanOutBatch);
    state.counters["open_positions"] = open;
    state.counters["positions_rows"] = rows;
}

void BM_TradeFanOut4096WithOpenPositions(benchmark::State& state) { fanOutBench(state, true); }
BENCHMARK(BM_TradeFanOut4096WithOpenPositions)->Unit(benchmark::kMicrosecond);

void BM_TradeFanOut4096PositionsEmpty(benchmark::State& state) { fanOutBench(state, false); }
BENCHMARK(BM_TradeFanOut4096PositionsEmpty)->Unit(benchmark::kMicrosecond);

} // namespace
