// The options windows on their hot paths. A 200-strike chain becomes the chain window's rows
// through the workspace-build pool (submission, the engine on a worker, the hand-back and the
// model reset on the GUI thread), with the engine's computation alone as its peer; the greeks
// panel recomputes a 2,000-row chain on the GUI thread, where one frame is 16 ms.
#include <QApplication>
#include <QTableView>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include "data/SnapshotStore.h"
#include "engine_bridge/OptionsChainV2Workspace.h"
#include "options/windows/OptionsChainModel.h"
#include "options/windows/OptionsChainWindow.h"
#include "options/windows/OptionsGreeksWindow.h"
#include "shell/SymbolBus.h"

using namespace quorvane;

namespace {

void ensureOptionsApp() {
    static int argc = 1;
    static char name[] = "bench_options";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The windows ask the service for their chains; a closed local port answers at once.
        qputenv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        QStandardPaths::setTestModeEnabled(true);
        return QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }();
    (void)app;
}

QByteArray optionsChainDocument(const char* underlying, int strikes) {
    QByteArray s = QByteArray(R"({"underlying":")") + underlying +
                   R"(","underlying_price":5000,"expiries":["2099-01-16","2099-02-20"],"selected_expiry":0,)"
                   R"("last_updated_ms":1800000000000,"entries":[)";
    for (int i = 0; i < strikes; ++i) {
        const double k = 5000 + 5.0 * (i - strikes / 2);
        const double c = std::max(0.05, (5000 - k) * 0.5 + 40), p = std::max(0.05, (k - 5000) * 0.5 + 40);
        if (i)
            s += ',';
        s += "{\"strike\":" + QByteArray::number(k) + ",\"call_bid\":" + QByteArray::number(c - 0.25) +
             ",\"call_ask\":" + QByteArray::number(c + 0.25) + ",\"call_last\":" + QByteArray::number(c) +
             ",\"call_iv\":18.5,\"call_delta\":0.51,\"call_gamma\":0.0012,\"call_theta\":-1.8,\"call_vega\":4.2"
             ",\"call_oi\":" + QByteArray::number(1000 + i) + ",\"call_volume\":" + QByteArray::number(200 + i) +
             ",\"put_bid\":" + QByteArray::number(p - 0.25) + ",\"put_ask\":" + QByteArray::number(p + 0.25) +
             ",\"put_last\":" + QByteArray::number(p) +
             ",\"put_iv\":19.5,\"put_delta\":-0.49,\"put_gamma\":0.0012,\"put_theta\":-1.7,\"put_vega\":4.1"
             ",\"put_oi\":" + QByteArray::number(900 + i) + ",\"put_volume\":" + QByteArray::number(150 + i) + "}";
    }
    s += "]}";
    return s;
}

void BM_ChainRowsOffGuiThread(benchmark::State& state) {
    ensureOptionsApp();
    const int strikes = int(state.range(0));
    SnapshotStore::instance().ingestOptionsChainJson("BENCHCHAIN", optionsChainDocument("BENCHCHAIN", strikes));
    OptionsChainWindow window(nullptr);
    window.setSymbol("BENCHCHAIN");
    window.resize(960, 500);
    window.show();
    for (auto _ : state) {
        window.rebuildWorkspace();
        while (window.latestComputeId() != 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        benchmark::DoNotOptimize(window.model()->rowCount());
    }
    if (window.model()->rowCount() != strikes)
        state.SkipWithError("the window did not show the chain");
    state.counters["rows_per_ms"] =
        benchmark::Counter(double(strikes) / 1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    SnapshotStore::instance().clear();
}
BENCHMARK(BM_ChainRowsOffGuiThread)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The GUI thread's share of the above: the model takes a finished workspace, the shown table
// sizes its columns from 20 rows and paints the rows in view.
void BM_ChainModelApplyOnGuiThread(benchmark::State& state) {
    ensureOptionsApp();
    const int strikes = int(state.range(0));
    const QByteArray doc = optionsChainDocument("BENCHCHAIN", strikes);
    OptionsChainWindow window(nullptr);
    window.resize(960, 500);
    window.show();
    // With the table hidden only the model's reset is left: the rest is the table's paint.
    if (state.range(1) == 1)
        window.table()->hide();
    for (auto _ : state) {
        state.PauseTiming();
        auto ws = std::make_unique<OptionsChainV2Workspace>(OptionsChainV2Workspace::computeFromJson("BENCHCHAIN", doc));
        state.ResumeTiming();
        window.model()->setWorkspace(std::move(ws));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        benchmark::DoNotOptimize(window.model()->rowCount());
    }
}
BENCHMARK(BM_ChainModelApplyOnGuiThread)
    ->ArgNames({"strikes", "table_hidden"})
    ->Args({200, 0})
    ->Args({200, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ChainEngineComputeAlone(benchmark::State& state) {
    ensureOptionsApp();
    const int strikes = int(state.range(0));
    const QByteArray doc = optionsChainDocument("BENCHCHAIN", strikes);
    for (auto _ : state) {
        OptionsChainV2Workspace ws = OptionsChainV2Workspace::computeFromJson("BENCHCHAIN", doc);
        benchmark::DoNotOptimize(ws.get()->row_count);
    }
    state.counters["rows_per_ms"] =
        benchmark::Counter(double(strikes) / 1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainEngineComputeAlone)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GreeksRecomputeOnGuiThread(benchmark::State& state) {
    ensureOptionsApp();
    const int rows = int(state.range(0));
    SnapshotStore::instance().ingestOptionsChainJson("BENCHGREEKS", optionsChainDocument("BENCHGREEKS", rows));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("BENCHGREEKS"));
    OptionsGreeksWindow window(nullptr, &bus);
    for (auto _ : state) {
        window.recompute();
        benchmark::DoNotOptimize(window.rows().size());
    }
    if (window.rows().size() != rows)
        state.SkipWithError("the greeks did not read the chain");
    SnapshotStore::instance().clear();
}
BENCHMARK(BM_GreeksRecomputeOnGuiThread)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
