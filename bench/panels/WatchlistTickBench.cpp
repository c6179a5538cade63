// A print reaching the watchlist of the default desk: its 21 symbols shown in a table with the
// pinned symbol column, unsorted, sorted by the symbol and sorted by the last price; each print
// sets its row's price, change, tint and flash and fits the columns. The peer is a bare
// QTableView over a plain model that reports the same three cells of a row for each print, Qt's
// own way. The table paints every 64 prints, outside the timed path as the window's turn does.
//
// Instructions per print under callgrind:
//   valgrind --tool=callgrind --toggle-collect='*WatchlistWindow::applyTick*'
//       build/bench/bench/bench_panels --benchmark_filter=BM_WatchlistPrint
// (one command line),
// and divide the collected instructions by the iterations the benchmark prints.
#include <QAbstractTableModel>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PanelBenchApp.h"
#include "Sandbox.h"
#include "selftest/FixedClock.h"
#include "trading/panels/Freshness.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/WatchlistWindow.h"

using namespace quorvane;

namespace {

// Prices that walk a few hundredths of a percent up and down around each symbol's level, so
// most prints bring a price the row did not show and its tint turns now and then, as a market's.
double watchBenchPrice(int symbol, int print) {
    static const int kWalk[] = {1, 2, -1, 3, -2, -1, 1, -3, 2, 1, -2, -1};
    int steps = print / 12 % 5;
    for (int i = 0; i <= print % 12; ++i)
        steps += kWalk[i];
    const double level = 1000.0 + symbol * 250.0;
    return level + steps * level * 0.0001;
}

struct WatchBenchDesk {
    explicit WatchBenchDesk(int sortColumn) {
        window = std::make_unique<WatchlistWindow>(nullptr);
        window->resize(440, 620);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        if (sortColumn >= 0)
            window->table()->sortByColumn(sortColumn, Qt::AscendingOrder);
        symbols = window->currentSymbols();
        // Every price of the walk once, so the timed prints meet texts the columns have measured,
        // as a list that has been open a while does.
        for (int print = 0; print < 60; ++print)
            for (int symbol = 0; symbol < symbols.size(); ++symbol)
                window->model()->setLast(symbol, watchBenchPrice(symbol, print));
        QApplication::processEvents();
    }
    testkit::Sandbox sandbox;
    std::unique_ptr<WatchlistWindow> window;
    QStringList symbols;
};

void watchlistPrint(benchmark::State& state, bool restamps) {
    panelbench::ensureApp(); // before the sandbox's settings
    WatchBenchDesk desk(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        const int symbol = n % desk.symbols.size();
        benchmark::DoNotOptimize(
            desk.window->applyTick(desk.symbols[symbol], watchBenchPrice(symbol, n / desk.symbols.size())));
        if (restamps) {
            // What a print did besides before it read the clock once: the freshness registry's
            // own reading and key, and the flash's second reading.
            benchmark::DoNotOptimize(fixedOrWallNowMs());
            benchmark::DoNotOptimize(freshness::Registry::keyOf(desk.symbols[symbol]));
            benchmark::DoNotOptimize(QDateTime::currentMSecsSinceEpoch());
        }
        if (++n % 64 == 0) {
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_WatchlistPrint(benchmark::State& state) { watchlistPrint(state, false); }
// The peer: each print reads the clock and keys its symbol as often as it did before.
void BM_WatchlistPrintRestamped(benchmark::State& state) { watchlistPrint(state, true); }
// -1 unsorted, 0 by the symbol, 1 by the last price.
BENCHMARK(BM_WatchlistPrint)->Arg(-1)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatchlistPrintRestamped)->Arg(-1)->Unit(benchmark::kMicrosecond);

// Prints that climb a few hundredths of a percent each, so every print brings texts the columns
// have not measured: a market trending away from where the list opened. Unsorted.
void BM_WatchlistFreshPrint(benchmark::State& state) {
    panelbench::ensureApp();
    WatchBenchDesk desk(-1);
    int n = 0;
    for (auto _ : state) {
        const int symbol = n % desk.symbols.size();
        const double level = 1000.0 + symbol * 250.0;
        const double price = level + (1 + n / desk.symbols.size()) * level * 0.00003;
        benchmark::DoNotOptimize(desk.window->applyTick(desk.symbols[symbol], price));
        if (++n % 64 == 0) {
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WatchlistFreshPrint)->Unit(benchmark::kMicrosecond);

// A drain of the live feed reaching the watchlist: `range(0)` prints over `range(0) / range(1)`
// rows, each row printing `range(1)` times a tick apart (a sweep through the book), held and let
// go as the feed's tick and drain receivers do, so each row that moved is fitted and reported
// once. Unsorted; the peer is BM_PlainTableViewPrint above, per print.
void BM_WatchlistDrain(benchmark::State& state) {
    panelbench::ensureApp();
    WatchBenchDesk desk(-1);
    const int prints = int(state.range(0));
    const int perRow = int(state.range(1));
    int n = 0;
    for (auto _ : state) {
        desk.window->model()->holdReports();
        for (int k = 0; k < prints; ++k) {
            const int symbol = (n * (prints / perRow) + k / perRow) % desk.symbols.size();
            benchmark::DoNotOptimize(
                desk.window->applyTick(desk.symbols[symbol], watchBenchPrice(symbol, n) + (k % perRow) * 0.25));
        }
        desk.window->model()->releaseReports();
        if (++n % 8 == 0) {
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * prints);
}
BENCHMARK(BM_WatchlistDrain)->Args({8, 1})->Args({8, 2})->Args({8, 4})->Unit(benchmark::kMicrosecond);

// The peer's rows: a price per row and the same nine columns.
class WatchPeerModel final : public QAbstractTableModel {
public:
    explicit WatchPeerModel(int rows) : m_last(rows, 0.0) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_last.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 9; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return index.column() == 0 ? QVariant(QStringLiteral("S%1").arg(index.row()))
                                   : QVariant(QString::number(m_last[index.row()], 'f', 2));
    }
    Q_NEVER_INLINE void setLast(int row, double price) {
        m_last[row] = price;
        emit dataChanged(index(row, 1), index(row, 3), {Qt::DisplayRole});
    }

private:
    std::vector<double> m_last;
};

void BM_PlainTableViewPrint(benchmark::State& state) {
    panelbench::ensureApp();
    const int rows = WatchlistWindow::defaultSeedSymbols().size();
    WatchPeerModel model(rows);
    QTableView view;
    view.setModel(&model);
    view.resize(440, 620);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    int n = 0;
    for (auto _ : state) {
        const int row = n % rows;
        model.setLast(row, watchBenchPrice(row, n / rows));
        if (++n % 64 == 0) {
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainTableViewPrint)->Unit(benchmark::kMicrosecond);

} // namespace
