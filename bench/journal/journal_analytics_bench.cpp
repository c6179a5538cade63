// The journal's analytics at size, offscreen: the overview's recompute and first paint over
// 100,000 round trips beside one copy of the filtered book, a board switch served from the
// cache, the loop expectancy of 100,000 trades against 2,000 levels, one fill graded and one
// bracket replayed, and 400 fills graded against the stand-in answering each book in 20 ms.
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/analytics/FillGrading.h"
#include "journal/analytics/JournalAnalyticsView.h"
#include "journal/analytics/LevelsLoopExpectancy.h"
#include "journal/analytics/PlanReplay.h"
#include "selftest/FixedClock.h"

#include "StandinServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

using namespace quorvane;

namespace {

const qint64 kAbStart = QDateTime(QDate(2024, 1, 2), QTime(14, 30)).toMSecsSinceEpoch();

// Members are destroyed in reverse order: the store goes before the database it refers to, and the
// directory holding the file goes last.
struct AbJournal {
    QTemporaryDir dir;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
};

// The journals the cases share, owned by main below its QApplication: their database
// connections must close while the application still exists, never among the static
// destructors after main returns.
std::map<int, std::unique_ptr<AbJournal>>* journals = nullptr;

// `trades` imported ES round trips, tagged in rotation.
AbJournal& abJournal(int trades) {
    // operator[] adds an empty pointer for a new size, and `j` refers to that map entry, so
    // filling it below is what caches the journal for the next caller.
    std::unique_ptr<AbJournal>& j = (*journals)[trades];
    if (j)
        return *j;
    j = std::make_unique<AbJournal>();
    j->db = std::make_unique<JournalDb>(j->dir.filePath(QStringLiteral("journal.db")));
    j->store = std::make_unique<TradeStore>(*j->db);
    QList<TradeStore::ImportedFill> fills;
    fills.reserve(trades * 2);
    for (int i = 0; i < trades; ++i) {
        // Trips open two minutes apart and close after one, so no two overlap: trip 3 opens at
        // +360 s and closes at +420 s. kAbStart names no time zone, so it is 14:30 in the
        // machine's local time.
        const qint64 at = kAbStart + qint64(i) * 120000;
        fills << TradeStore::ImportedFill{at,
                                          i % 2 ? QStringLiteral("NQ") : QStringLiteral("ES"),
                                          QStringLiteral("BUY"),
                                          1,
                                          5000.0 + i % 9,
                                          1.1,
                                          QStringLiteral("ACME"),
                                          QStringLiteral("b%1").arg(i),
                                          QString()};
        // Entry cycles over nine prices and exit over seven, which mixes winners and losers: i = 0
        // buys 5000 and sells 5001, i = 8 buys 5008 and sells 5002.
        fills << TradeStore::ImportedFill{at + 60000,
                                          i % 2 ? QStringLiteral("NQ") : QStringLiteral("ES"),
                                          QStringLiteral("SELL"),
                                          1,
                                          5001.0 + i % 7,
                                          1.1,
                                          QStringLiteral("ACME"),
                                          QStringLiteral("s%1").arg(i),
                                          QString()};
    }
    j->store->importFills(fills, QStringLiteral("IMPORT"), QStringLiteral("Imported"), QStringLiteral("bench"));
    const QList<JournalTag> tags = j->store->tags();
    QList<qint64> ids;
    TradeFilter closed;
    closed.includeOpen = false;
    for (const RoundTripTrade& t : j->store->closedAscending(closed))
        ids << t.id;
    // Position i in closing order gets tag i % 6, so tag 0 takes 0, 6, 12 and so on. With fewer
    // than six tags in the store the remaining positions stay untagged: four tags leave 4 and 5 of
    // each six bare.
    for (int k = 0; k < 6 && k < tags.size(); ++k) {
        QList<qint64> some;
        for (int i = k; i < ids.size(); i += 6)
            some << ids[i];
        j->store->applyTagsToTrades(some, {tags[k].id}, {});
    }
    return *j;
}

// The widget is shown and its first events handled ahead of the loop, which keeps window creation
// out of the figure. repaint() paints before it returns, where update() would only queue the paint
// past the timed stretch, and it does nothing on a hidden widget.
void BM_OverviewRecomputeAndFirstPaint(benchmark::State& state) {
    AbJournal& j = abJournal(int(state.range(0)));
    JournalAnalyticsView view(*j.store);
    view.resize(1500, 760);
    view.show();
    QCoreApplication::processEvents();
    const TradeFilter all;
    for (auto _ : state) {
        view.setFilter(all, QStringLiteral("ALL"));
        view.repaint();
    }
}
BENCHMARK(BM_OverviewRecomputeAndFirstPaint)->Arg(100000)->Unit(benchmark::kMillisecond);

// The peer: one copy of the filtered book, all the recompute reads out of the store.
void BM_OneTradesFilterCopy(benchmark::State& state) {
    // Reuses the journal if an earlier case built it; when this case is run alone it is built
    // here, still outside the timed loop.
    AbJournal& j = abJournal(int(state.range(0)));
    TradeFilter all;
    all.includeOpen = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(j.store->trades(all));
}
BENCHMARK(BM_OneTradesFilterCopy)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BoardSwitchFromCache(benchmark::State& state) {
    AbJournal& j = abJournal(100000);
    JournalAnalyticsView view(*j.store);
    view.resize(1500, 760);
    view.show();
    QCoreApplication::processEvents();
    view.setFilter(TradeFilter{}, QStringLiteral("ALL"));
    view.repaint(); // the one recompute
    int board = 0;
    for (auto _ : state) {
        // Alternates between boards 3 and 0, so each iteration really changes the mode instead of
        // setting the one already shown.
        board = board == 0 ? 3 : 0;
        view.setBoardMode(board);
        view.repaint();
    }
    // Shows whether the switches stayed on the cache: a count that grows with the iterations means
    // they recomputed.
    state.counters["recomputes"] = view.recomputeCount();
}
BENCHMARK(BM_BoardSwitchFromCache)->Unit(benchmark::kMillisecond);

// A third of the trades each carry ESZ5, ES and NQ, while the levels are keyed by ES and NQ alone,
// so the dated contract has no entry of its own.
void BM_LoopExpectancy(benchmark::State& state) {
    QList<RoundTripTrade> trades;
    trades.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        RoundTripTrade t;
        t.symbol = i % 3 == 0 ? QStringLiteral("ESZ5") : i % 3 == 1 ? QStringLiteral("ES") : QStringLiteral("NQ");
        t.openMs = 1;
        t.closeMs = 2;
        TradeFill f;
        // Entries step by 0.25 from 4500 to 5499.75 and then repeat, which keeps them inside the
        // span of the levels, 4500 to 5999.25.
        f.price = 4500 + (i % 4000) * 0.25;
        f.qty = 1;
        t.entryFills = {f};
        // Runs from -2 to 2 and the multiple below from -1.5 to 1.5, so losses, wins and exact
        // zeros all occur.
        t.netPnl = i % 5 - 2;
        t.rMultiple = (i % 7 - 3) * 0.5;
        trades << t;
    }
    QHash<QString, QList<double>> levels;
    // Odd i goes to ES and even i to NQ: 1,000 levels each, ascending and 1.5 apart, ES from
    // 4500.75 and NQ from 4500.
    for (int i = 0; i < 2000; ++i)
        levels[i % 2 ? QStringLiteral("ES") : QStringLiteral("NQ")] << 4500 + i * 0.75;
    for (auto _ : state)
        benchmark::DoNotOptimize(computeLevelsLoopExpectancy(trades, levels, 3));
}
BENCHMARK(BM_LoopExpectancy)->Unit(benchmark::kMillisecond);

void BM_GradeFill(benchmark::State& state) {
    constexpr qint64 t0 = 1790000000000;
    std::vector<BookTop> tops;
    // One top a second from 3 s before the fill to 61 s after it, 65 in all. The integer division
    // yields 0 to 6, so the prices climb in 0.25 steps and fall back every seven seconds, always
    // 0.25 apart.
    for (qint64 t = t0 - 3000; t <= t0 + 61000; t += 1000)
        tops.push_back({t, 5000.0 + (t % 7000) / 1000 * 0.25, 5000.25 + (t % 7000) / 1000 * 0.25});
    TradeFill f;
    f.unixMs = t0;
    f.price = 5000.25;
    f.qty = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(gradeFill(f, 7, QStringLiteral("ES"), QStringLiteral("ES"), tops, 0.25, 50));
}
BENCHMARK(BM_GradeFill)->Unit(benchmark::kMicrosecond);

void BM_ReplayPlan(benchmark::State& state) {
    RoundTripTrade t;
    t.id = 1;
    t.multiplier = 50;
    // The trip opens 15 s into the first bar, not on a bar's edge.
    t.openMs = 1790000055000;
    TradeFill f;
    f.price = 5000;
    f.qty = 1;
    t.entryFills = {f};
    t.plannedTarget = 5100;
    t.plannedStop = 4900;
    std::vector<MinuteBar> bars; // six hours that reach neither level: the whole tape is walked
    // Highs reach 5019 at most and lows 4981 at least, well short of the 5100 target and the 4900
    // stop.
    for (int i = 0; i < 360; ++i)
        bars.push_back({1790000040000 + i * 60000LL, 5000, 5000 + i % 20, 5000 - i % 20, 5000});
    for (auto _ : state)
        benchmark::DoNotOptimize(replayPlan(t, bars, 0.25));
}
BENCHMARK(BM_ReplayPlan)->Unit(benchmark::kMicrosecond);

// 400 paper ES fills graded against the stand-in's recorded book, each reply 20 ms late: the
// pipeline's three requests in flight bound it near 400 / 3 × 20 ms.
void BM_FillsGradedAgainstStandin(benchmark::State& state) {
    using namespace std::chrono;
    const int64_t nowNs = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    standin::StandinOptions o;
    o.verbose = false;
    o.latencyMs = 20;
    o.market.startNs = nowNs - int64_t(30) * 60 * 1000000000;
    // The market starts 30 minutes back and one advanceTo call below brings it up to now, so the
    // catch-up allowance has to exceed that half hour.
    o.market.maxCatchUpNs = int64_t(3600) * 1000000000;
    standin::StandinServer server(o);
    server.start();
    qputenv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    server.market().symbol(QStringLiteral("ES")).advanceTo(nowNs, nullptr);
    QTemporaryDir dir;
    JournalDb db(dir.filePath(QStringLiteral("journal.db")));
    TradeStore store(db);
    // The first entry comes a minute after the market's start and the last exit about 21 minutes
    // after it (60 + 199 × 6 + 3 s), which leaves some nine minutes of recorded book behind the
    // last fill.
    const qint64 first = o.market.startNs / 1000000 + 60000;
    for (int i = 0; i < 200; ++i) {
        const qint64 at = first + qint64(i) * 6000;
        store.recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000, 0, QString(), 0,
                           QStringLiteral("PAPER"), at, QString(), QString(), 0);
        store.recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5001, 0, QString(), 0,
                           QStringLiteral("PAPER"), at + 3000, QString(), QString(), 0);
    }
    for (auto _ : state) {
        // A new view for each iteration, so no job finished by the previous view is counted again.
        JournalAnalyticsView view(store);
        view.setFilter(TradeFilter{}, QStringLiteral("ALL"));
        view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
        QElapsedTimer guard;
        guard.start();
        // True while at least one job still waits for its window; an empty job list counts as
        // finished.
        const auto pending = [&] {
            for (const auto& j : view.fillJobs())
                if (!j.windowDone)
                    return true;
            return false;
        };
        // Replies arrive through the event loop, so the wait has to pump it. The 60 s guard ends a
        // run whose replies stay away, and the counter then shows how many fills were graded.
        while (pending() && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["graded"] = view.fillQuality().graded;
    }
}
BENCHMARK(BM_FillsGradedAgainstStandin)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Sends Qt's standard paths to test locations, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    // Has to be set before QApplication is constructed, because the platform plugin is chosen
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::map<int, std::unique_ptr<AbJournal>> shared;
    journals = &shared;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
