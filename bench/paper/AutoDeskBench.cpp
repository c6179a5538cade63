// The automated desk's costs: the core's print pass on a tape with the default rules, next to
// the paper book's own print pass on the same tape; the track record and the window's refresh
// over 10,000 trades, next to serialising that record alone.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <vector>

#include "trading/autodesk/AutoDesk.h"
#include "trading/autodesk/AutoDeskCore.h"
#include "trading/autodesk/AutoDeskWindow.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

namespace {

// A walk from 6515 in quarter-point steps: `bounded(5) - 2` gives -2 to 2, so a print moves by at
// most 0.5. The fixed seed makes each call return the same tape, which is what lets the desk and
// its peer be compared.
std::vector<double> deskBenchTape(size_t n) {
    QRandomGenerator rng(7);
    std::vector<double> tape;
    tape.reserve(n);
    double p = 6515;
    for (size_t i = 0; i < n; ++i) {
        p += 0.25 * (int(rng.bounded(5)) - 2);
        // The clamp keeps the walk around the levels of `deskBenchCore`: its bounds lie outside
        // the lowest (6490) and the highest (6540), so prints can cross all four.
        p = std::clamp(p, 6480.0, 6550.0);
        tape.push_back(p);
    }
    return tape;
}

// An armed core with its session already begun, so the first print of the tape meets live rules.
// The tape's start, 6515, lies between the inner levels 6500 and 6530.
AutoDeskCore deskBenchCore() {
    AutoDeskCore c;
    c.setConfig(DeskConfig::defaults());
    c.armed = true;
    DaySnapshot d;
    d.date = QStringLiteral("2026-09-08");
    d.regime = QStringLiteral("positive");
    d.levels << DeskLevel{QStringLiteral("put_wall"), QStringLiteral("the put wall"), 6500, true}
             << DeskLevel{QStringLiteral("call_wall"), QStringLiteral("the call wall"), 6540, false}
             << DeskLevel{QStringLiteral("on_low"), QStringLiteral("the overnight low"), 6490, true}
             << DeskLevel{QStringLiteral("on_high"), QStringLiteral("the overnight high"), 6530, false};
    d.rangeHigh = 6545;
    d.rangeLow = 6490;
    c.beginSession(2, d);
    return c;
}

void BM_DeskCorePrints(benchmark::State& state) {
    const std::vector<double> tape = deskBenchTape(100000);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets a new core and ids from 1 again, because the core carries its state from
        // print to print; building it stays outside the timing.
        AutoDeskCore c = deskBenchCore();
        uint64_t id = 1;
        state.ResumeTiming();
        int minute = 581;
        for (size_t i = 0; i < tape.size(); ++i) {
            // The minute is worked out once in 200 prints to keep the division out of most of
            // them. It moves on every 2000 prints: print 4000 gives 583, and the last of the
            // 100,000 gives 630.
            if (i % 200 == 0)
                minute = 581 + static_cast<int>(i / 2000) % 300;
            // No book stands behind the core here, so the loop itself confirms each `Place` at
            // once with the next id. Other kinds of order get no answer.
            for (const AutoDeskCore::Order& o : c.onPrint(tape[i], minute, 0))
                if (o.kind == AutoDeskCore::Order::Place)
                    c.orderPlaced(o.sessionIdx, o.levelIdx, id++);
        }
        benchmark::DoNotOptimize(c.states.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tape.size()));
}
BENCHMARK(BM_DeskCorePrints)->Unit(benchmark::kMillisecond);

// The peer: the paper book's print pass over the same tape with four entries resting.
void BM_DeskPeerBookPrints(benchmark::State& state) {
    const std::vector<double> tape = deskBenchTape(100000);
    for (auto _ : state) {
        state.PauseTiming();
        PaperTradingEngine book;
        // The buys go in at 6481 and 6471, the sells below at 6549 and 6559. The tape stays within
        // 6480 to 6550, so the outer order of each pair is out of its reach.
        for (double px : {6501.0, 6491.0})
            book.submitAbs(QStringLiteral("ES"), true, 1, px - 20, false, false, 0, 0, 0.25);
        for (double px : {6529.0, 6539.0})
            book.submitAbs(QStringLiteral("ES"), false, 1, px + 20, false, false, 0, 0, 0.25);
        state.ResumeTiming();
        for (double p : tape)
            book.onLiveTrade(QStringLiteral("ES"), p);
        benchmark::DoNotOptimize(book.ordersFor(QStringLiteral("ES")).size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tape.size()));
}
BENCHMARK(BM_DeskPeerBookPrints)->Unit(benchmark::kMillisecond);

// Trades that depend on `i` alone, so every run serialises the same record.
QList<DeskTrade> deskBenchRecord(int n) {
    QList<DeskTrade> out;
    for (int i = 0; i < n; ++i) {
        DeskTrade t;
        t.seq = i + 1;
        // Months of 28 days keep every date valid: `i` = 30 gives 2026-02-03. The dates repeat
        // after 336 trades and are not derived from `entryAt`.
        t.date = QStringLiteral("2026-%1-%2")
                     .arg(1 + (i / 28) % 12, 2, 10, QLatin1Char('0'))
                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        t.session = i % 3 ? QStringLiteral("cash") : QStringLiteral("london");
        t.label = QStringLiteral("the put wall");
        t.entryPx = 6501;
        // The exit runs from 2 points below the entry to 2 above. With `i` = 4 it is 6503, so 2
        // points, 100 in `usd` and a "target"; a trade of 0 points counts as a "stop".
        t.exitPx = 6501 + (i % 5) - 2;
        t.entryAt = 1788874860000 + i * 60000LL;
        t.exitAt = t.entryAt + 300000;
        t.pts = t.exitPx - t.entryPx;
        t.usd = t.pts * 50;
        t.result = t.pts > 0 ? QStringLiteral("target") : QStringLiteral("stop");
        out << t;
    }
    return out;
}

// One desk shared by the three record benchmarks, built on first use and never deleted, so no
// destructor runs after `main`'s application is gone. The first call must come while that
// application exists.
AutoDesk& deskBenchDesk() {
    static AutoDesk* desk = [] {
        AutoDeskHooks hooks;
        hooks.clock = [] { return int64_t(1788874860000); };
        hooks.stateFile = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/autodesk-bench.json";
        auto* d = new AutoDesk(nullptr, hooks);
        // With the timer stopped and the clock fixed, the desk's own tick does not run between
        // iterations. The record is assigned after construction and so replaces whatever trades
        // the constructor left.
        d->timer.stop();
        d->core.trades = deskBenchRecord(10000);
        return d;
    }();
    return *desk;
}

void BM_DeskRecordJson10k(benchmark::State& state) {
    AutoDesk& d = deskBenchDesk();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument(d.recordJson()).toJson(QJsonDocument::Compact).size());
}
BENCHMARK(BM_DeskRecordJson10k)->Unit(benchmark::kMillisecond);

// The peer: serialising the 10,000 trades alone.
void BM_DeskPeerSerialiseRecord10k(benchmark::State& state) {
    // The same trades as in `BM_DeskRecordJson10k`, so the gap between the two is what
    // `recordJson` costs beyond turning trades into JSON.
    AutoDesk& d = deskBenchDesk();
    for (auto _ : state) {
        QJsonArray a;
        for (const DeskTrade& t : d.core.trades)
            a.append(t.toJson());
        benchmark::DoNotOptimize(QJsonDocument(a).toJson(QJsonDocument::Compact).size());
    }
}
BENCHMARK(BM_DeskPeerSerialiseRecord10k)->Unit(benchmark::kMillisecond);

void BM_DeskWindowRefresh10k(benchmark::State& state) {
    AutoDesk& d = deskBenchDesk();
    // The window is built once, outside the loop, so only `refresh` is timed.
    AutoDeskWindow w(&d);
    for (auto _ : state)
        w.refresh();
}
BENCHMARK(BM_DeskWindowRefresh10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The platform is read when the application is constructed, so it has to be set first. The
    // test mode must be on before the benchmarks run, since the desk asks for its paths on first
    // use.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
