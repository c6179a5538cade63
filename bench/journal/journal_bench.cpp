// The journal store against its peers on the same file: loading 100,000 round trips of three
// fills each (the store's start against the sqlite3 C API running the same two queries), a
// fill booked to committed with its synced checkpoint (against a one-row upsert), a price tick
// over 100 open trips (with the allocations it makes counted: none expected), and a filtered
// listing of 100,000 trades (against a plain vector copy).
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Times the journal's loading, booking, price ticks and listing, with raw SQLite or plain vectors
// as the yardstick for three of them. The load cases read one file that bigJournal makes on first
// use, and the two listing cases share one store opened on it through bigStore; booking and ticks
// work on temporary journals of their own. The replaced operator new adds to a process-wide
// counter, which the tick case reads before and after its loop. bigJournal lets JournalDb create
// the tables and then fills them through the C API, so its statements have to match that schema.
std::atomic<long long> g_allocations{0};

} // namespace

// Replaces the global allocator for the whole program, and the default new[] comes through here
// too. Memory taken directly with malloc is not counted.
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhaustion below, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms must release with free, as the memory came from malloc; the sized one has no use for
// the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace quorvane;

namespace {

constexpr int kTrades = 100000;

// One file of 100,000 closed ES round trips (entry, scale-in, exit), made once.
const QString& bigJournal() {
    // Static, so the directory and its file last until the process ends; a local one would delete
    // the journal on return.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/journal.db");
        {
            // The inserts below create no tables, so they depend on this open(). The scope ends
            // the JournalDb before the raw connection starts writing.
            JournalDb db(p);
            db.open();
        }
        sqlite3* s = nullptr;
        sqlite3_open(p.toUtf8().constData(), &s);
        // One transaction spans all 400,000 rows; otherwise each insert would be a commit of its
        // own, with its own sync.
        sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* t = nullptr;
        sqlite3_stmt* f = nullptr;
        sqlite3_prepare_v2(s,
                           "INSERT INTO trades(account, symbol, direction, qty_max, multiplier, gross_pnl, fees, "
                           "net_pnl, open_ms, close_ms) VALUES('LIVE','ES',1,2,50,?,3,?,?,?)",
                           -1, &t, nullptr);
        sqlite3_prepare_v2(s,
                           "INSERT INTO fills(trade_id, unix_ms, price, qty, fee, order_id, is_exit, fee_source) "
                           "VALUES(?,?,?,?,1,'OID',?,1)",
                           -1, &f, nullptr);
        for (int i = 0; i < kTrades; ++i) {
            // Spreads the gross from -1250 to 1237.5: i = 0 gives -1250, i = 1 gives (37 - 100) ×
            // 12.5 = -787.5. The 3 taken off for the net is the fee of 1 on each of the three
            // fills.
            const double gross = ((i * 37) % 200 - 100) * 12.5;
            sqlite3_bind_double(t, 1, gross);
            sqlite3_bind_double(t, 2, gross - 3);
            sqlite3_bind_int64(t, 3, 1700000000000LL + i * 60000LL);
            sqlite3_bind_int64(t, 4, 1700000000000LL + i * 60000LL + 30000);
            sqlite3_step(t);
            sqlite3_reset(t);
            // Read before the fills go in, since each of their inserts changes the connection's
            // last row id.
            const sqlite3_int64 id = sqlite3_last_insert_rowid(s);
            // The quantities sum to zero, so the trip is closed, and their peak of 2 agrees with
            // the qty_max written in the trade row.
            const int qty[] = {1, 1, -2};
            for (int k = 0; k < 3; ++k) {
                sqlite3_bind_int64(f, 1, id);
                sqlite3_bind_int64(f, 2, 1700000000000LL + i * 60000LL + k * 10000);
                sqlite3_bind_double(f, 3, 5000 + k * 0.25);
                sqlite3_bind_int(f, 4, qty[k]);
                sqlite3_bind_int(f, 5, k == 2 ? 1 : 0);
                sqlite3_step(f);
                sqlite3_reset(f);
            }
        }
        // Both statements have to be finalized first: sqlite3_close refuses to close a connection
        // that still has open ones.
        sqlite3_finalize(t);
        sqlite3_finalize(f);
        sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(s);
        return p;
    }();
    return path;
}

// The database and the store are made and destroyed within each iteration, so every pass reads the
// file afresh and the teardown is timed too. Making the file falls outside the loop.
void BM_LoadTrades_Store(benchmark::State& state) {
    const QString path = bigJournal();
    for (auto _ : state) {
        JournalDb db(path);
        TradeStore store(db);
        benchmark::DoNotOptimize(store.countTrades({}));
    }
    state.counters["trades"] = kTrades;
}
BENCHMARK(BM_LoadTrades_Store)->Unit(benchmark::kMillisecond)->Iterations(3);

// The file's part alone: the three queries and the join, without the store's restore.
void BM_LoadTrades_JournalDbOnly(benchmark::State& state) {
    const QString path = bigJournal();
    for (auto _ : state) {
        JournalDb db(path);
        benchmark::DoNotOptimize(db.loadTrades().size());
    }
}
BENCHMARK(BM_LoadTrades_JournalDbOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Holds five of the eleven columns the peer's fill query selects; trade_id serves only to find the
// owning trade.
struct PeerFill {
    long long ms;
    double price;
    int qty;
    double fee;
    bool exit;
};
struct PeerTrade {
    long long id;
    std::string account;
    std::string symbol;
    double net;
    long long closeMs;
    std::vector<PeerFill> fills;
};

// Runs two plain queries and joins them in memory. Trades are read first, then each fill is
// attached to its trade by a binary search over the ids.
void BM_LoadTrades_Sqlite3Peer(benchmark::State& state) {
    const QString path = bigJournal();
    for (auto _ : state) {
        sqlite3* s = nullptr;
        sqlite3_open(path.toUtf8().constData(), &s);
        std::vector<PeerTrade> trades;
        trades.reserve(kTrades);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(s,
                           "SELECT id, account, symbol, direction, qty_max, multiplier, gross_pnl, fees, net_pnl, "
                           "open_ms, close_ms, planned_stop, planned_target, initial_risk, r_multiple, mfe, mae, "
                           "time_to_mfe_ms, time_to_mae_ms, rating, note, screenshots, playbook_snapshot_id, "
                           "playbook_node_id, playbook_label, playbook_color_index, context_json, gamma_sign, "
                           "gamma_zero_dte, gamma_wall_dist FROM trades ORDER BY close_ms ASC, id ASC",
                           -1, &q, nullptr);
        // Pairs of trade id and position in `trades`. The trades arrive by closing time, which
        // need not be id order, so the pairs are sorted before they are searched.
        std::vector<std::pair<long long, std::size_t>> at;
        while (sqlite3_step(q) == SQLITE_ROW) {
            PeerTrade t;
            t.id = sqlite3_column_int64(q, 0);
            // Relies on bigJournal writing account and symbol in every row: a NULL column comes
            // back as a null pointer, from which a std::string must not be built.
            t.account = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
            t.symbol = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
            t.net = sqlite3_column_double(q, 8);
            t.closeMs = sqlite3_column_int64(q, 10);
            // Taken before the push_back, so the size is the index this trade is about to get.
            at.emplace_back(t.id, trades.size());
            trades.push_back(std::move(t));
        }
        sqlite3_finalize(q);
        std::sort(at.begin(), at.end());
        sqlite3_prepare_v2(s,
                           "SELECT trade_id, unix_ms, price, qty, fee, order_id, intent_price, is_exit, source, "
                           "import_key, fee_source FROM fills ORDER BY unix_ms ASC, id ASC",
                           -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const long long id = sqlite3_column_int64(q, 0);
            // Zero is the smallest position, so the search lands on the id's own pair if there is
            // one, else on the next larger id or the end. With ids 1, 2 and 4, looking for 3 lands
            // on 4 and the fill is skipped.
            const auto it = std::lower_bound(at.begin(), at.end(), std::make_pair(id, std::size_t(0)));
            if (it == at.end() || it->first != id)
                continue;
            // Fills come in time order over all trades, so each trade's own list ends up in time
            // order without a sort.
            trades[it->second].fills.push_back(PeerFill{sqlite3_column_int64(q, 1), sqlite3_column_double(q, 2),
                                                        sqlite3_column_int(q, 3), sqlite3_column_double(q, 4),
                                                        sqlite3_column_int(q, 7) != 0});
        }
        sqlite3_finalize(q);
        sqlite3_close(s);
        benchmark::DoNotOptimize(trades.size());
    }
}
BENCHMARK(BM_LoadTrades_Sqlite3Peer)->Unit(benchmark::kMillisecond)->Iterations(3);

// Percentiles of the per-call times, in milliseconds.
void reportLatency(benchmark::State& state, std::vector<double>& ms) {
    // Sorts the caller's vector in place. With 400 samples p50 is element 200 and p99 element 396;
    // a single sample serves for both.
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_RecordFillToCommitted(benchmark::State& state) {
    QTemporaryDir dir;
    JournalDb db(dir.path() + QStringLiteral("/journal.db"));
    TradeStore store(db);
    std::vector<double> ms;
    qint64 n = 0;
    for (auto _ : state) {
        ++n;
        // The clock covers one booking, including the making of its argument strings; storing the
        // sample falls after it. Odd n buys and opens, even n sells and closes, each a millisecond
        // later and under its own FIX number.
        const auto t0 = std::chrono::steady_clock::now();
        // Every other fill closes the trip: a checkpoint, then a trade with its fills.
        const bool ok = store.recordFillAt(QStringLiteral("ES"), n % 2 ? QStringLiteral("BUY") : QStringLiteral("SELL"),
                                           1, 5000.0 + (n % 7) * 0.25, 1.0, QString(), 0.0, QStringLiteral("LIVE"),
                                           1700000000000LL + n, QString(), QStringLiteral("FIX:%1").arg(n), 1);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(ok);
    }
    reportLatency(state, ms);
}
BENCHMARK(BM_RecordFillToCommitted)->Unit(benchmark::kMicrosecond)->Iterations(400);

// The least a durable write can cost here: each step is its own transaction, and in WAL mode FULL
// syncs the log at every commit. The key is constant, so the first pass inserts and the later ones
// update that row.
void BM_RecordFill_OneRowUpsertPeer(benchmark::State& state) {
    QTemporaryDir dir;
    sqlite3* s = nullptr;
    sqlite3_open((dir.path() + QStringLiteral("/peer.db")).toUtf8().constData(), &s);
    sqlite3_exec(s, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(s, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(s, "CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT)", nullptr, nullptr, nullptr);
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v2(s, "INSERT INTO t(k, v) VALUES('LIVE|ES', ?) ON CONFLICT(k) DO UPDATE SET v=excluded.v", -1, &up,
                       nullptr);
    std::vector<double> ms;
    long long n = 0;
    for (auto _ : state) {
        const std::string v = std::to_string(++n);
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_bind_text(up, 1, v.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(up);
        // A statement that has been stepped must be reset before it accepts the next value.
        sqlite3_reset(up);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    sqlite3_finalize(up);
    sqlite3_close(s);
    reportLatency(state, ms);
}
BENCHMARK(BM_RecordFill_OneRowUpsertPeer)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_MarkTick100OpenTrips(benchmark::State& state) {
    QTemporaryDir dir;
    JournalDb db(dir.path() + QStringLiteral("/journal.db"));
    TradeStore store(db);
    // Fifty trips each in ES and NQ, told apart by the last argument. The ticks below name ES, so
    // half of the open trips belong to another symbol.
    for (int i = 0; i < 100; ++i)
        store.recordFillAt(i % 2 ? QStringLiteral("ES") : QStringLiteral("NQ"), QStringLiteral("BUY"), 1, 5000.0, 0.0,
                           QString(), 0.0, QStringLiteral("PAPER"), 1, QString(), QString(), 1,
                           QStringLiteral("s%1").arg(i));
    // Built once ahead of the loop, so that making the string adds nothing to the count.
    const QString symbol = QStringLiteral("ES");
    double price = 5000;
    store.markTick(symbol, price, QString(), QString()); // the first announcement, outside the count
    const long long before = g_allocations.load();
    for (auto _ : state) {
        // Moves the price each time, so no tick repeats the one before.
        price += 0.25;
        store.markTick(symbol, price, QString(), QString());
    }
    // Divided as doubles so that rare allocations still show: 5 over 1,000 ticks reads 0.005.
    state.counters["allocations_per_tick"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MarkTick100OpenTrips);

// Loads the big journal on the first call and keeps it, so both listing cases work on the same
// trades with the load outside their loops. The database is declared first because the store
// refers to it.
const TradeStore& bigStore() {
    static JournalDb db(bigJournal());
    static TradeStore store(db);
    return store;
}

void BM_TradesFilter100k(benchmark::State& state) {
    const TradeStore& store = bigStore();
    // Every trade in the file is ES on LIVE, so both conditions are checked and all 100,000 pass,
    // the same number the peer copies.
    TradeFilter f;
    f.symbol = QStringLiteral("ES");
    f.excludeAccount = QStringLiteral("SIM");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.trades(f).size());
}
BENCHMARK(BM_TradesFilter100k)->Unit(benchmark::kMillisecond);

void BM_TradesFilter100k_VectorCopyPeer(benchmark::State& state) {
    const QList<RoundTripTrade> all = bigStore().trades({});
    // A vector, because copying a QList only shares its data until one side changes. The QString
    // members inside the trades are still shared by the copy.
    const std::vector<RoundTripTrade> v(all.begin(), all.end());
    for (auto _ : state) {
        std::vector<RoundTripTrade> copy = v;
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_TradesFilter100k_VectorCopyPeer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
