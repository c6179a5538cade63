// The analytics windows' recomputes on full bar registries: the beta-weighted delta of a book of
// 20 legs against SPY at 8192 daily bars each, measuring every beta, beside the same recompute
// with the betas of the day kept; one stat-arb scan of its fourteen pairs and one beta-tracker
// pass of its eight symbols with every leg holding 8192 bars; and the walk-forward test at 12
// windows of 27 rule runs over 2000 closes.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analytics/BetaDeltaWindow.h"
#include "analytics/BetaTrackerWindow.h"
#include "analytics/StatArbScannerWindow.h"
#include "analytics/barstats.h"
#include "engine_bridge/EngineHandle.h"
#include "trading/panels/PositionsModel.h"

using namespace quorvane;

namespace {

// Creates the application only if none exists yet, so each benchmark that builds a window can call
// this first, in whatever order they run. The argument storage is static because QApplication
// keeps a reference to argc and needs argv for its whole life.
void analyticsBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_analytics";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // The platform is read when QApplication is constructed, so it has to be set before that.
        // A value already in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
    }
}

// Builds a repeatable random walk of closes: the same seed gives the same bars on every run.
std::vector<QuorvaneBar> dailyBars(int n, double start, double drift, unsigned seed) {
    std::vector<QuorvaneBar> out;
    out.reserve(std::size_t(n));
    double p = start;
    unsigned s = seed;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, so the generator may overflow freely. The shift
        // below drops its low bits, which repeat with short periods.
        s = s * 1664525u + 1013904223u;
        // The 16-bit draw becomes a log step of drift plus or minus 0.005; with drift 0.0001 a
        // step lies between -0.0049 and 0.0051. Multiplying by exp keeps the price above zero.
        p *= std::exp(drift + 0.01 * (double((s >> 8) & 0xffff) / 65535.0 - 0.5));
        QuorvaneBar b{};
        // Times depend on the index alone, one bar every 86400 seconds with no weekend gaps, so
        // bar i of any two series carries the same time.
        b.time = 946684800 + int64_t(i) * 86400 + 72000;
        b.open = b.high = b.low = b.close = p;
        b.volume = 1000;
        out.push_back(b);
    }
    return out;
}

EngineHandle& benchEngine() {
    static EngineHandle engine;
    return engine;
}

void holdBars(const char* symbol, unsigned seed) {
    benchEngine().ingestBars(EngineHandle::seedForKey(QLatin1String(symbol)), dailyBars(8192, 100.0, 0.0001, seed));
}

// Loads the shared engine once per process, outside the timed loops; later benchmarks reuse the
// bars. The seed moves on before each load, so no two loads follow the same walk.
void holdFullRegistries() {
    static bool done = false;
    if (done)
        return;
    done = true;
    unsigned seed = 1;
    for (const auto& [a, b] : StatArbScannerWindow::pairs()) {
        holdBars(a.toLatin1().constData(), ++seed);
        holdBars(b.toLatin1().constData(), ++seed);
    }
    holdBars("SPY", ++seed);
    for (const QString& s : BetaTrackerWindow::symbols())
        holdBars(s.toLatin1().constData(), ++seed);
    // These names must match the ones twentyLegs() gives its rows, or the legs would have no bars
    // loaded here.
    for (int i = 0; i < 20; ++i)
        holdBars(QStringLiteral("LEG%1").arg(i).toLatin1().constData(), ++seed);
}

PositionsModel& twentyLegs() {
    static PositionsModel model(nullptr);
    // The row count doubles as the first-call guard: the static model is filled once and then
    // shared.
    if (model.rowCount() == 0) {
        QVector<PositionRow> rows;
        for (int i = 0; i < 20; ++i) {
            PositionRow r;
            r.symbol = QStringLiteral("LEG%1").arg(i);
            r.qty = 10 + i;
            // Each leg has its own size and price, so LEG3 holds 13 at 103.
            r.avgPrice = r.last = r.underlying = 100.0 + i;
            rows.append(r);
        }
        model.setRows(rows);
    }
    return model;
}

void BM_BetaDeltaMeasuringEveryBeta(benchmark::State& state) {
    analyticsBenchApp();
    holdFullRegistries();
    BetaDeltaWindow w(&benchEngine(), &twentyLegs());
    for (auto _ : state) {
        // Clearing inside the loop makes each pass measure the betas again; without it this would
        // time the same work as the benchmark below.
        w.clearBetaCache();
        w.recompute();
        benchmark::DoNotOptimize(w.netBetaDollars());
    }
}
BENCHMARK(BM_BetaDeltaMeasuringEveryBeta)->Unit(benchmark::kMillisecond);

void BM_BetaDeltaWithTheDaysBetasKept(benchmark::State& state) {
    analyticsBenchApp();
    holdFullRegistries();
    BetaDeltaWindow w(&benchEngine(), &twentyLegs());
    for (auto _ : state) {
        w.recompute();
        benchmark::DoNotOptimize(w.netBetaDollars());
    }
}
BENCHMARK(BM_BetaDeltaWithTheDaysBetasKept)->Unit(benchmark::kMicrosecond);

void BM_StatArbScanOfFourteenPairs(benchmark::State& state) {
    analyticsBenchApp();
    holdFullRegistries();
    StatArbScannerWindow w(&benchEngine());
    for (auto _ : state) {
        w.recompute();
        benchmark::DoNotOptimize(w.rows().size());
    }
}
BENCHMARK(BM_StatArbScanOfFourteenPairs)->Unit(benchmark::kMillisecond);

void BM_BetaTrackerPassOfEightSymbols(benchmark::State& state) {
    analyticsBenchApp();
    holdFullRegistries();
    BetaTrackerWindow w(&benchEngine(), nullptr);
    for (auto _ : state) {
        w.recompute();
        benchmark::DoNotOptimize(w.rows().size());
    }
}
BENCHMARK(BM_BetaTrackerPassOfEightSymbols)->Unit(benchmark::kMillisecond);

void BM_WalkForwardTwelveWindowsAt2000Bars(benchmark::State& state) {
    // The closes are prepared before the loop, so only the walk-forward test is timed. It needs
    // neither the application nor the engine.
    std::vector<double> closes;
    for (const QuorvaneBar& b : dailyBars(2000, 100.0, 0.0, 77))
        closes.push_back(b.close);
    for (auto _ : state) {
        const barstats::WalkForward r = barstats::walkForward(closes, 12);
        benchmark::DoNotOptimize(r.efficiency);
    }
}
BENCHMARK(BM_WalkForwardTwelveWindowsAt2000Bars)->Unit(benchmark::kMicrosecond);

} // namespace
