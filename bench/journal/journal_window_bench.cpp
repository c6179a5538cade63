// The journal window at size, offscreen: a closed trade reaching a repainted blotter at 10,000
// and 100,000 trades beside the model's reset alone; a tick on one open trip reaching its
// repainted row; and the edge rows by tag over 100,000 trades beside one copy of the closed
// trades in close order. The blotter opened over a million closed trades, sorted and scrolled,
// with its peak resident size beside that of the copy of the book it once held.
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/window/BlotterColumnFit.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalCards.h"
#include "journal/window/JournalWindow.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace quorvane;

namespace {

const qint64 kStart = QDateTime(QDate(2024, 1, 2), QTime(14, 30)).toMSecsSinceEpoch();

struct Journal {
    QTemporaryDir dir;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
    std::unique_ptr<JournalWindow> window;
    qint64 next = 0;
};

// The journals the cases share, owned by main below its QApplication: a window and a database
// connection must go while the application still exists, never among the static destructors
// after main returns (a closing window saves its header state through QSettings).
std::map<int, std::unique_ptr<Journal>>* journals = nullptr;

// A journal of `trades` imported round trips, tagged in rotation, shown in an open window.
Journal& journalOf(int trades) {
    std::unique_ptr<Journal>& j = (*journals)[trades];
    if (j)
        return *j;
    j = std::make_unique<Journal>();
    j->db = std::make_unique<JournalDb>(j->dir.filePath(QStringLiteral("journal.db")));
    j->store = std::make_unique<TradeStore>(*j->db);
    QList<TradeStore::ImportedFill> fills;
    fills.reserve(trades * 2);
    for (int i = 0; i < trades; ++i) {
        const qint64 at = kStart + qint64(i) * 120000;
        fills << TradeStore::ImportedFill{at, QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000.0 + i % 9, 1.1,
                                          QStringLiteral("ACME"), QStringLiteral("b%1").arg(i), QString()};
        fills << TradeStore::ImportedFill{at + 60000, QStringLiteral("ES"), QStringLiteral("SELL"), 1,
                                          5001.0 + i % 7, 1.1, QStringLiteral("ACME"), QStringLiteral("s%1").arg(i),
                                          QString()};
    }
    j->store->importFills(fills, QStringLiteral("IMPORT"), QStringLiteral("Imported"), QStringLiteral("bench"));
    const QList<JournalTag> tags = j->store->tags();
    TradeFilter closed;
    closed.includeOpen = false;
    QList<qint64> ids;
    for (const RoundTripTrade& t : j->store->closedAscending(closed))
        ids << t.id;
    for (int k = 0; k < 4 && k < tags.size(); ++k) {
        QList<qint64> some;
        for (int i = k; i < ids.size(); i += 4)
            some << ids[i];
        j->store->applyTagsToTrades(some, {tags[k].id}, {});
    }
    j->window = std::make_unique<JournalWindow>(*j->store, nullptr);
    j->window->resize(1500, 860);
    j->window->selectAllRange();
    j->window->show();
    QCoreApplication::processEvents();
    j->next = kStart + qint64(trades) * 120000;
    return *j;
}

void BM_ClosedTradeToRepaintedBlotter(benchmark::State& state) {
    Journal& j = journalOf(int(state.range(0)));
    QWidget* viewport = j.window->blotterView()->viewport();
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 at = j.next;
        j.next += 120000;
        j.store->recordFillAt(QStringLiteral("NQ"), QStringLiteral("BUY"), 1, 20000, 0, QString(), 0,
                              QStringLiteral("PAPER"), at, QString(), QString(), 1);
        state.ResumeTiming();
        j.store->recordFillAt(QStringLiteral("NQ"), QStringLiteral("SELL"), 1, 20001, 0, QString(), 0,
                              QStringLiteral("PAPER"), at + 60000, QString(), QString(), 1);
        viewport->repaint();
    }
}
BENCHMARK(BM_ClosedTradeToRepaintedBlotter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BlotterModelResetAlone(benchmark::State& state) {
    Journal& j = journalOf(int(state.range(0)));
    for (auto _ : state)
        j.window->blotterModel()->refresh();
}
BENCHMARK(BM_BlotterModelResetAlone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TickOnOpenTripToRepaintedRow(benchmark::State& state) {
    Journal& j = journalOf(10000);
    j.store->recordFill(QStringLiteral("CL"), QStringLiteral("BUY"), 1, 70, 0, QString(), 0, QStringLiteral("PAPER"));
    qint64 open = 0;
    for (const auto& trip : j.store->openTrips())
        if (trip.trade.symbol == QLatin1String("CL"))
            open = trip.trade.id;
    JournalBlotterModel* model = j.window->blotterModel();
    QAbstractItemView* view = j.window->blotterView();
    double price = 70;
    for (auto _ : state) {
        price += 0.01;
        j.store->onTick(QStringLiteral("CL"), price);
        // The store speaks at most twice a second; the reaction measured is the one to its word.
        emit j.store->tradeUpdated(open);
        const QModelIndex first = j.window->blotterProxy()->mapFromSource(model->index(model->rowForTradeId(open), 0));
        view->viewport()->repaint(view->visualRect(first).adjusted(0, 0, view->viewport()->width(), 0));
    }
}
BENCHMARK(BM_TickOnOpenTripToRepaintedRow)->Unit(benchmark::kMicrosecond);

// A query over the 100,000-trade journal, every filter open.
template <typename Query>
void overAllTrades(benchmark::State& state, Query query) {
    Journal& j = journalOf(100000);
    const TradeFilter all;
    for (auto _ : state)
        benchmark::DoNotOptimize(query(*j.store, all));
}

void BM_EdgeRowsByTag(benchmark::State& state) {
    overAllTrades(state, [](TradeStore& s, const TradeFilter& f) { return s.edgeRowsByTag(f); });
}
BENCHMARK(BM_EdgeRowsByTag)->Unit(benchmark::kMillisecond);

void BM_ClosedAscendingCopy(benchmark::State& state) {
    overAllTrades(state, [](TradeStore& s, const TradeFilter& f) { return s.closedAscending(f); });
}
BENCHMARK(BM_ClosedAscendingCopy)->Unit(benchmark::kMillisecond);

} // namespace
// The process's heap gives back what it holds freed only when asked (mimalloc replaces malloc
// once the engine is linked).
extern "C" void mi_collect(bool force) __attribute__((weak));

double statusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// What is resident now, freed memory handed back first; the kernel's peak starts again from it.
double restartPeakResident() {
    if (mi_collect)
        mi_collect(true);
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusMiB("VmRSS:");
}

// A million round trips over two symbols and two accounts, handed to the import a window at a
// time as the watched folder hands them, so building the journal holds no copy of it either.
class MillionTrips : public TradeStore::ImportFeed {
public:
    static constexpr int kTrips = 1000000;
    Pull next(QList<TradeStore::ImportedFill>* out) override {
        out->clear();
        if (next_ >= kTrips)
            return Pull::End;
        for (const int end = std::min(kTrips, next_ + 5000); next_ < end; ++next_) {
            const int i = next_;
            const qint64 at = kStart + qint64(i) * 60000;
            const QString symbol = i % 2 ? QStringLiteral("NQ") : QStringLiteral("ES");
            const QString account = i % 3 ? QStringLiteral("ACME") : QStringLiteral("SWING");
            out->append({at, symbol, QStringLiteral("BUY"), 1 + i % 3, 5000.0 + i % 9, 1.1, account,
                         QStringLiteral("b%1").arg(i), QString()});
            out->append({at + 30000 + i % 7 * 1000, symbol, QStringLiteral("SELL"), 1 + i % 3, 5001.0 + i % 11, 1.1,
                         account, QStringLiteral("s%1").arg(i), QString()});
        }
        return Pull::Fills;
    }
    int expected() const override { return 2 * kTrips; }

private:
    int next_ = 0;
};

struct MillionJournal {
    QTemporaryDir dir;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
};
MillionJournal* million = nullptr;

TradeStore& millionStore() {
    if (!million->store) {
        million->db = std::make_unique<JournalDb>(million->dir.filePath(QStringLiteral("journal.db")));
        million->store = std::make_unique<TradeStore>(*million->db);
        MillionTrips feed;
        million->store->importFills(feed, QStringLiteral("IMPORT"), QString(), QStringLiteral("bench"));
    }
    return *million->store;
}

void recordPeak(benchmark::State& state, double startMiB) {
    const double peak = statusMiB("VmHWM:");
    state.counters["startMiB"] = startMiB;
    state.counters["peakMiB"] = peak;
    state.counters["peakAboveStartMiB"] = peak - startMiB;
}

// The blotter as the window shows it: model, view, the widths fitted to the values, sorted by
// net P&L, scrolled to the middle and painted.
void BM_BlotterOverAMillionTrades(benchmark::State& state) {
    TradeStore& store = millionStore();
    const double start = restartPeakResident();
    int rows = 0;
    for (auto _ : state) {
        JournalBlotterModel model(store, nullptr);
        JournalBlotterProxy proxy;
        proxy.setSourceModel(&model);
        QTableView view;
        view.resize(1500, 700);
        view.setModel(&proxy);
        view.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        view.setSortingEnabled(true);
        blotter_columns::keepValuesWhole(&view, model);
        view.show();
        view.sortByColumn(7, Qt::DescendingOrder);
        view.scrollTo(proxy.index(model.rowCount() / 2, 0));
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        rows = model.rowCount();
        state.counters["tradesHeld"] = double(model.tradesHeld());
    }
    state.counters["rows"] = rows;
    recordPeak(state, start);
}
BENCHMARK(BM_BlotterOverAMillionTrades)->Iterations(1)->Unit(benchmark::kSecond);

// Its peer: the copy of the book a blotter held before it read the file by rows.
void BM_CopyOfAMillionTrades(benchmark::State& state) {
    TradeStore& store = millionStore();
    const double start = restartPeakResident();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<RoundTripTrade> copy = store.trades(TradeFilter());
        rows = copy.size();
    }
    state.counters["rows"] = double(rows);
    recordPeak(state, start);
}
BENCHMARK(BM_CopyOfAMillionTrades)->Iterations(1)->Unit(benchmark::kSecond);


int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::map<int, std::unique_ptr<Journal>> shared;
    journals = &shared;
    benchmark::Initialize(&argc, argv);
    MillionJournal millionJournal;
    million = &millionJournal;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
