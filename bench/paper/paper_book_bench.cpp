// The paper book's hot path. A print to the updated positions row: the print pass, the fill,
// the book's write, `filled` and the positions model's `applyFill`; its peers are the same
// print with no order resting and the same fill with saving off, so the write's share shows as
// a ratio. Then `ingestPrint` throughput over 1, 10 and 100 keys with 0, 10 and 100 orders.
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "selftest/FixedClock.h"
#include "trading/panels/PositionsModel.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

namespace {

struct PaperBenchBook {
    explicit PaperBenchBook(bool saving) {
        if (saving)
            engine.enablePersistenceAt(dir.path() + QStringLiteral("/paper_state/bench.json"));
        QObject::connect(&engine, &PaperTradingEngine::filled, &engine,
                         [this](const QString& s, bool buy, int qty, double px, const QString&, bool) {
                             model.applyFill(s, buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), qty, px, 50.0);
                         });
    }
    QTemporaryDir dir;
    PaperTradingEngine engine;
    PositionsModel model{nullptr};
};

// One resting buy limit, filled by the print, then the position closed again off the clock.
void paperPrintToRow(benchmark::State& state, bool saving, bool resting) {
    fixedNowMsRef() = 1765900800000;
    PaperBenchBook b(saving);
    const QString es = QStringLiteral("ES");
    b.engine.submit(es, true, 1, 0.0, true, 0, 0, 0.25);
    b.engine.onLiveTrade(es, 7500.0);
    b.engine.closeAtLastPrint(es, 0.25);
    for (auto _ : state) {
        state.PauseTiming();
        if (resting)
            b.engine.submit(es, true, 1, 7499.0, false, 0, 0, 0.25);
        state.ResumeTiming();
        b.engine.onLiveTrade(es, 7498.75);
        state.PauseTiming();
        b.engine.closeAtLastPrint(es, 0.25);
        b.engine.onLiveTrade(es, 7500.0);
        state.ResumeTiming();
    }
    fixedNowMsRef() = 0;
}

void BM_PaperPrintFillsToPositionsRow(benchmark::State& s) { paperPrintToRow(s, true, true); }
void BM_PaperPrintNoOrderResting(benchmark::State& s) { paperPrintToRow(s, true, false); }
void BM_PaperPrintFillSavingOff(benchmark::State& s) { paperPrintToRow(s, false, true); }
BENCHMARK(BM_PaperPrintFillsToPositionsRow);
BENCHMARK(BM_PaperPrintNoOrderResting);
BENCHMARK(BM_PaperPrintFillSavingOff);

// Prints that fill nothing: every key has a position entry, and the orders rest far below.
void BM_PaperIngestPrint(benchmark::State& state) {
    const int keys = int(state.range(0));
    const int orders = int(state.range(1));
    PaperTradingEngine engine;
    QStringList symbols;
    for (int k = 0; k < keys; ++k)
        symbols << QStringLiteral("SYM%1").arg(k);
    // A position entry per key (an order placed and cancelled leaves one), then the orders.
    for (const QString& s : symbols) {
        engine.submit(s, false, 1, 9000.0, false, 0, 0, 0.25);
        engine.cancelAll(s);
    }
    for (int i = 0; i < orders; ++i)
        engine.submit(symbols[i % keys], true, 1, 1000.0, false, 0, 0, 0.25);
    double px = 5000.0;
    int i = 0;
    for (auto _ : state) {
        px = px == 5000.0 ? 5000.25 : 5000.0;
        engine.ingestPrint(symbols[i++ % keys], px, 1.0, true, false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaperIngestPrint)->ArgsProduct({{1, 10, 100}, {0, 10, 100}});

// One symbol's print while the book knows 1 to 1000 other symbols: the pass visits only the
// books the print reaches, so the figure stays flat as the known symbols grow.
void BM_PaperIngestPrintKnownSymbols(benchmark::State& state) {
    const int keys = int(state.range(0));
    PaperTradingEngine engine;
    for (int k = 0; k < keys; ++k) {
        const QString s = QStringLiteral("SYM%1").arg(k);
        engine.submit(s, false, 1, 9000.0, false, 0, 0, 0.25);
        engine.cancelAll(s);
    }
    const QString es = QStringLiteral("ES");
    engine.submit(es, true, 1, 1000.0, false, 0, 0, 0.25);
    double px = 5000.0;
    for (auto _ : state) {
        px = px == 5000.0 ? 5000.25 : 5000.0;
        engine.ingestPrint(es, px, 1.0, true, false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaperIngestPrintKnownSymbols)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

// A fast tape's print of a symbol the book holds nothing in (a new trader's desk streams every
// symbol it shows): the print reaches no book and reads no clock. The peer adds the clock's
// reading such a print took before, so the pair shows what the reading cost.
void paperPrintReachingNoBook(benchmark::State& state, bool readsClock) {
    PaperTradingEngine engine;
    const QString es = QStringLiteral("ES");
    double px = 5000.0;
    for (auto _ : state) {
        px = px == 5000.0 ? 5000.25 : 5000.0;
        engine.onLiveTrade(es, px);
        if (readsClock)
            benchmark::DoNotOptimize(fixedOrWallNowMs());
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_PaperPrintReachingNoBook(benchmark::State& s) { paperPrintReachingNoBook(s, false); }
void BM_PaperPrintReachingNoBookClockRead(benchmark::State& s) { paperPrintReachingNoBook(s, true); }
BENCHMARK(BM_PaperPrintReachingNoBook);
BENCHMARK(BM_PaperPrintReachingNoBookClockRead);

// A limit dragged on the ladder (one modify, one write of the book) while the book keeps the
// fills of its last trade dates: 0, 1000 and 5000 of them, a scalper's week. The peer with none
// shows what the kept fills add to every change of the book.
void BM_PaperModifyWithKeptFills(benchmark::State& state) {
    fixedNowMsRef() = 1765900800000;
    PaperBenchBook b(true);
    const QString es = QStringLiteral("ES");
    b.engine.submit(es, true, 1, 0.0, true, 0, 0, 0.25);
    b.engine.onLiveTrade(es, 7500.0);
    for (int64_t i = 0; i < state.range(0); ++i)
        b.engine.submit(es, (i % 2) != 0, 1, 0.0, true, 0, 0, 0.25);
    const uint64_t id = b.engine.submit(es, true, 1, 7400.0, false, 0, 0, 0.25);
    double px = 7400.0;
    for (auto _ : state) {
        px = px == 7400.0 ? 7400.25 : 7400.0;
        benchmark::DoNotOptimize(b.engine.modify(id, px));
    }
    state.counters["fills"] = double(b.engine.lastFillSeq());
    fixedNowMsRef() = 0;
}
BENCHMARK(BM_PaperModifyWithKeptFills)->Arg(0)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace


int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
