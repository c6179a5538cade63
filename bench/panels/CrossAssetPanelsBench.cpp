// The cross-asset panels' hot paths. Live prints: trades per second through 4096-trade batches
// of mixed symbols into the correlated markets panel's setLastTrade, against the bare loop of
// tradeSymbolMatches over the same rows (the matching the panel cannot avoid). The correlations:
// one recompute over a bar registry holding a day of one-minute bars for every market of the
// complex. The options book: ingesting a ~1 MB BTC book summary, which must fit in one 16 ms
// frame, against QJsonDocument parsing the same bytes. The symbol's own prints: a batch taken at once
// against its prints taken one by one.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchApp.h"
#include "StandinOutsideSources.h"
#include "data/TradeTick.h"
#include "engine_bridge/EngineHandle.h"
#include "market/FuturesSymbols.h"
#include "panels/xasset/CorrelatedMarketsWindow.h"
#include "panels/xasset/DeribitOptionsWindow.h"

using namespace quorvane;

namespace {

void crossAssetBenchApp() {
    testkit::ensureBenchApplication("bench_panels_xasset");
    // Nothing is asked of the service or of a public source here.
    qputenv("QUORVANE_SHOT_NO_NET", "1");
    qputenv("QUORVANE_BYOD_FIXTURES", "/nonexistent/quorvane-bench");
}

const char* const kPrintSymbols[] = {"ES",      "ESZ5", "NQZ5", "SPY", "XLK", "XLE", "VIX", "AAPL",
                                     "BTC-USD", "CL",   "YM",   "XLF", "RTY", "QQQ", "GC",  "MSFT"};

TradeTickList printBatch() {
    TradeTickList batch;
    batch.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
        const int s = i % 16;
        batch.append(
            TradeTick{QString::fromLatin1(kPrintSymbols[s]), 100.0 * (s + 1) + (i % 13) * 0.25, 1.0, i % 2 == 0, 0});
    }
    return batch;
}

void BM_CorrelatedPrintsIntoSetLastTrade(benchmark::State& state) {
    crossAssetBenchApp();
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    const TradeTickList batch = printBatch();
    for (auto _ : state) {
        for (const TradeTick& t : batch)
            panel.setLastTrade(t.symbol, t.price);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batch.size());
    state.counters["rows"] = double(1 + panel.currentComplex().size());
}
BENCHMARK(BM_CorrelatedPrintsIntoSetLastTrade)->Unit(benchmark::kMicrosecond);

void BM_TradeSymbolMatchesLoop(benchmark::State& state) {
    crossAssetBenchApp();
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    QStringList rows{panel.symbol()};
    rows += panel.currentComplex();
    const TradeTickList batch = printBatch();
    for (auto _ : state) {
        int matched = 0;
        for (const TradeTick& t : batch)
            for (const QString& r : rows)
                matched += tradeSymbolMatches(r, t.symbol) ? 1 : 0;
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * batch.size());
}
BENCHMARK(BM_TradeSymbolMatchesLoop)->Unit(benchmark::kMicrosecond);

// A day of minute bars for the panel's symbol and every market of its complex, each its own
// seeded walk; the symbols filled, the panel's first.
QStringList fillTheComplexsDay(CorrelatedMarketsWindow& panel, EngineHandle& engine) {
    QStringList symbols{panel.symbol()};
    symbols += panel.currentComplex();
    const int64_t end = 1786492800 - 60;
    uint64_t x = 88172645463325252ULL;
    for (int s = 0; s < symbols.size(); ++s) {
        std::vector<QuorvaneBar> bars(1440);
        double price = 100.0 * (s + 1);
        for (int i = 0; i < 1440; ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            price *= std::exp(0.0005 * (double(x % 2001) / 1000.0 - 1.0));
            bars[size_t(i)] = QuorvaneBar{end - 60LL * (1439 - i), price, price, price, price, 100, 60, 40};
        }
        engine.ingestBars(EngineHandle::seedForKey(symbols[s]), bars);
    }
    return symbols;
}

void BM_RecomputeCorrelationsOnAFilledRegistry(benchmark::State& state) {
    crossAssetBenchApp();
    static EngineHandle engine;
    CorrelatedMarketsWindow panel(&engine, nullptr);
    const QStringList symbols = fillTheComplexsDay(panel, engine);
    panel.resize(520, 640);
    panel.show(); // the correlations are worked out only for a shown panel
    for (auto _ : state) {
        panel.recomputeCorrelations();
        benchmark::ClobberMemory();
    }
    state.counters["symbols"] = double(symbols.size());
    state.counters["r_count"] = double(panel.complexRows().first().count);
}
BENCHMARK(BM_RecomputeCorrelationsOnAFilledRegistry)->Unit(benchmark::kMillisecond);

// The 10 s recompute as the trader's panel takes it: worked out, then the kept picture brought up
// to date. Within a minute nothing moved, and the frame has nothing to draw; its peer above is
// the recompute alone.
void BM_RecomputeThatMovesNothingWithItsPaint(benchmark::State& state) {
    crossAssetBenchApp();
    static EngineHandle engine;
    CorrelatedMarketsWindow panel(&engine, nullptr);
    fillTheComplexsDay(panel, engine);
    panel.resize(520, 640);
    panel.show();
    panel.recomputeCorrelations();
    panel.ensureContentCache(1.0);
    const int before = panel.regenCount();
    for (auto _ : state) {
        panel.recomputeCorrelations();
        panel.ensureContentCache(1.0);
        benchmark::ClobberMemory();
    }
    state.counters["paints_per_recompute"] = double(panel.regenCount() - before) / double(state.iterations());
}
BENCHMARK(BM_RecomputeThatMovesNothingWithItsPaint)->Unit(benchmark::kMillisecond);

// One repaint of the panel's cached picture, as each 33 ms step of a print's flash asks.
void BM_CorrelatedPaint(benchmark::State& state) {
    crossAssetBenchApp();
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    panel.onQuotes(R"({"quotes":[{"symbol":"ES","last":5000,"change_pct":0.3,"high":5010,"low":4990,"volume":900000,
        "avg_volume":800000,"open":4995,"prev_close":4985},{"symbol":"SPY","last":500,"change_pct":0.2},
        {"symbol":"XLK","last":200,"change_pct":1.2},{"symbol":"XLU","last":70,"change_pct":-0.4},
        {"symbol":"DXY","last":104,"change_pct":0.1}]})");
    for (auto _ : state) {
        panel.markContentDirty();
        panel.ensureContentCache(1.0);
    }
}
BENCHMARK(BM_CorrelatedPaint)->Unit(benchmark::kMillisecond);

// A fast tape of the symbol's own prints as the fan-out hands them over: one 64-print batch taken
// a turn later and the frame's paint of what it changed, against the same prints handed to the
// panel one by one (how a batch was taken before), each marking its changes for the paint.
void correlatedOwnPrints(benchmark::State& state, bool batched) {
    crossAssetBenchApp();
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    panel.show();
    panel.onQuotes(R"({"quotes":[{"symbol":"ES","last":5000,"change_pct":0.3,"high":5010,"low":4990,"volume":900000,
        "avg_volume":800000,"open":4995,"prev_close":4985},{"symbol":"SPY","last":500,"change_pct":0.2},
        {"symbol":"XLK","last":200,"change_pct":1.2},{"symbol":"XLU","last":70,"change_pct":-0.4},
        {"symbol":"DXY","last":104,"change_pct":0.1}]})");
    panel.ensureContentCache(1.0);
    TradeTickList batch;
    for (int i = 0; i < 64; ++i)
        batch.append(TradeTick{panel.root(), 5000.0 + (i % 9) * 0.25, 1.0, i % 2 == 0, 0});
    for (auto _ : state) {
        if (batched) {
            panel.takeTradesLater(batch);
            QCoreApplication::sendPostedEvents(&panel, QEvent::MetaCall);
        } else {
            for (const TradeTick& t : batch)
                panel.setLastTrade(t.symbol, t.price);
        }
        panel.ensureContentCache(1.0);
    }
    state.SetItemsProcessed(state.iterations() * batch.size());
}
void BM_CorrelatedOwnPrintsBatchTaken(benchmark::State& state) { correlatedOwnPrints(state, true); }
void BM_CorrelatedOwnPrintsEachMarked(benchmark::State& state) { correlatedOwnPrints(state, false); }
BENCHMARK(BM_CorrelatedOwnPrintsBatchTaken)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CorrelatedOwnPrintsEachMarked)->Unit(benchmark::kMicrosecond);

QByteArray btcBook() {
    // A grid of 250 dollars over six expiries: about a megabyte, as a busy day's book runs.
    return standin::deribitBookJson(QStringLiteral("BTC"), 97000, 1786492800000, 250);
}

void BM_DeribitIngestBtcBook(benchmark::State& state) {
    crossAssetBenchApp();
    DeribitOptionsWindow panel(nullptr);
    const QByteArray book = btcBook();
    DeribitOptionsWindow::Ccy btc;
    btc.name = QStringLiteral("BTC");
    for (auto _ : state) {
        panel.ingest(btc, book);
        benchmark::DoNotOptimize(btc.ladder.rows.size());
    }
    state.SetBytesProcessed(state.iterations() * book.size());
    state.counters["book_kb"] = double(book.size()) / 1024.0;
    state.counters["legs"] = double(btc.ladder.legs);
}
BENCHMARK(BM_DeribitIngestBtcBook)->Unit(benchmark::kMillisecond);

void BM_QJsonDocumentParsesTheSameBook(benchmark::State& state) {
    crossAssetBenchApp();
    const QByteArray book = btcBook();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(book);
        benchmark::DoNotOptimize(doc.object().size());
    }
    state.SetBytesProcessed(state.iterations() * book.size());
}
BENCHMARK(BM_QJsonDocumentParsesTheSameBook)->Unit(benchmark::kMillisecond);

} // namespace
