// What the loopback services cost the GUI thread: a print noted in the market cache against a
// plain hash insert of the same key; a 200-level book noted in order and shuffled; a "quotes"
// answer over 128 symbols and a "fills" answer over 1,000 rows of a real journal file, each one
// request (held against a few milliseconds, the budget of 20 a second); and the redaction walk
// over 1,000 rows.
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalFeeds.h"
#include "localfeed/LocalMarketCache.h"
#include "market/NewYorkClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace quorvane;

namespace {

// Calls the cache's note functions and the server's envelope builders directly, so no client takes
// part in a figure. Input is built ahead of the timing loop in each case, which leaves the loop
// with the measured call and little else. The market cache is one instance shared by the cases
// that use it: they switch it on before the loop and off after it, and what they noted is not
// cleared here. The fills case works on a journal file of its own instead.
QStringList benchSymbols(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("SYM%1").arg(i);
    return out;
}

void BM_NoteTrade(benchmark::State& state) {
    LocalMarketCache& cache = LocalMarketCache::instance();
    cache.setEnabled(true);
    const QStringList symbols = benchSymbols(64);
    qsizetype i = 0;
    for (auto _ : state) {
        // The mask wraps the index because there are 64 symbols, a power of two: 63 gives SYM63
        // and 64 gives SYM0 again. As 64 is even, a symbol keeps the same side throughout; SYM1
        // gets true on each visit.
        cache.noteTrade(symbols[i & 63], 5000.25, 1, (i & 1) != 0, 1765900800000);
        ++i;
    }
    cache.setEnabled(false);
}

// The zero initialisers matter: the hash default-constructs a missing entry, and volume is added
// to from there.
struct PeerTape {
    double price = 0, size = 0, volume = 0;
};

void BM_NoteTrade_PeerHashInsert(benchmark::State& state) {
    QHash<QString, PeerTape> hash;
    const QStringList symbols = benchSymbols(64);
    qsizetype i = 0;
    for (auto _ : state) {
        // The reference stays valid only until the next insert, so it is taken afresh on each
        // pass. After the first 64 passes the keys exist and this is a lookup, with toUpper still
        // paid for.
        PeerTape& t = hash[symbols[i++ & 63].toUpper()];
        t.price = 5000.25;
        t.size = 1;
        t.volume += 1;
        benchmark::DoNotOptimize(t);
    }
}

DepthBook benchBook(bool shuffled) {
    DepthBook book;
    book.tick = 0.25;
    for (int k = 1; k <= 200; ++k) {
        // Levels run outward from 5000: k = 1 gives 4999.75 and 5000.25, k = 200 gives 4950 and
        // 5050. Unshuffled, both sides are therefore best price first.
        book.bids.append({5000 - 0.25 * k, uint32_t(k)});
        book.asks.append({5000 + 0.25 * k, uint32_t(k)});
    }
    if (shuffled) {
        // A fixed seed repeats the same order from run to run, so shuffled figures stay
        // comparable.
        std::mt19937 rng(7);
        std::shuffle(book.bids.begin(), book.bids.end(), rng);
        std::shuffle(book.asks.begin(), book.asks.end(), rng);
    }
    return book;
}

void BM_NoteDepth200(benchmark::State& state) {
    LocalMarketCache& cache = LocalMarketCache::instance();
    cache.setEnabled(true);
    const DepthBook book = benchBook(state.range(0) != 0);
    for (auto _ : state)
        cache.noteDepth(QStringLiteral("ES"), book, 1765900800000);
    cache.setEnabled(false);
}

void BM_QuotesRequest128(benchmark::State& state) {
    LocalMarketCache& cache = LocalMarketCache::instance();
    cache.setEnabled(true);
    // Read once and captured by the feed, so the producer is handed the same time however long the
    // loop runs, with books 100 ms and trades 50 ms older than it.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const DepthBook book = benchBook(false);
    for (const QString& s : benchSymbols(128)) {
        cache.noteDepth(s, book, now - 100);
        cache.noteTrade(s, 5000.25, 2, true, now - 50);
    }
    LocalDataServer& server = LocalDataServer::instance();
    const LocalDataServer::Feed feed{[&] { return produceQuotesFeed(cache, now); }, kQuotesStaleAfterMs};
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(server.buildFeedEnvelope(QStringLiteral("quotes"), feed, &ok));
    }
    cache.setEnabled(false);
}

// A journal file with `history` closed trips on earlier days and 1,000 fills today.
struct FillsJournal {
    // Declaration order is the construction order: the database needs the directory's path and the
    // store needs the database. Destruction runs backwards, so the directory is removed last.
    QTemporaryDir dir;
    JournalDb db{dir.filePath(QStringLiteral("journal.db"))};
    TradeStore store{db};
    int64_t now = QDateTime::currentMSecsSinceEpoch();

    explicit FillsJournal(int history) {
        const int64_t start = futuresTradeDayStartMs(now);
        for (int i = 0; i < history; ++i) {
            // Spreads the trips over 250 earlier days: i = 0 and i = 250 both fall one day before
            // the start, the second 1 s later. With 5,000 trips a day holds 20, and the sell 500
            // ms after its buy closes a trip before that day's next one opens.
            const int64_t at = start - 86400000LL * (1 + i % 250) + 1000 * (i / 250);
            store.recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000, 1.0, QStringLiteral("HB%1").arg(i),
                               0, QStringLiteral("LIVE"), at, QString(), QString(), 1);
            store.recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5001, 1.0,
                               QStringLiteral("HS%1").arg(i), 0, QStringLiteral("LIVE"), at + 500, QString(), QString(),
                               1);
        }
        // 500 pairs make the 1,000 fills, 10 ms apart: the first pair is at start + 1 and + 5 ms,
        // the last sell at start + 4,995 ms. The B and S ids never meet the HB and HS ids of the
        // history.
        for (int i = 0; i < 500; ++i) {
            store.recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000, 1.0, QStringLiteral("B%1").arg(i),
                               0, QStringLiteral("LIVE"), start + 10 * i + 1, QString(), QString(), 1);
            store.recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5001, 1.0, QStringLiteral("S%1").arg(i),
                               0, QStringLiteral("LIVE"), start + 10 * i + 5, QString(), QString(), 1);
        }
    }
};

// A "fills" request over 1,000 rows today, with range(0) trips of earlier days in the file: the
// answer's body as the server writes it (the envelope with the rows spliced in as text).
void BM_FillsRequest1000(benchmark::State& state) {
    FillsJournal journal(int(state.range(0)));
    LocalDataServer& server = LocalDataServer::instance();
    const LocalDataServer::Feed feed{[&] { return produceFillsFeed(journal.store, journal.now); }, 0};
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(server.buildFeedEnvelopeJson(QStringLiteral("fills"), feed, &ok));
    }
}

void BM_RedactWalk1000(benchmark::State& state) {
    QJsonArray rows;
    for (int i = 0; i < 1000; ++i)
        rows.append(QJsonObject{{QStringLiteral("tradeId"), i},
                                {QStringLiteral("symbol"), QStringLiteral("ES")},
                                {QStringLiteral("account"), QStringLiteral("LIVE")},
                                {QStringLiteral("price"), 5000.25},
                                {QStringLiteral("qty"), 1},
                                {QStringLiteral("feeBasis"), QStringLiteral("reported")},
                                {QStringLiteral("unixMs"), qint64(1765900800000) + i}});
    const QJsonValue payload = rows;
    for (auto _ : state) {
        // Reset on each pass so that the count covers one walk and does not add up over the run.
        int removed = 0;
        benchmark::DoNotOptimize(redactWalk(payload, removed, 0));
    }
}

} // namespace

BENCHMARK(BM_NoteTrade);
BENCHMARK(BM_NoteTrade_PeerHashInsert);
BENCHMARK(BM_NoteDepth200)->Arg(0)->Arg(1)->ArgName("shuffled");
BENCHMARK(BM_QuotesRequest128)->Unit(benchmark::kMicrosecond);
// Both runs ask for the same 1,000 rows of today; the second has 10,000 older fills in the file,
// so the difference between them is what history costs a request.
BENCHMARK(BM_FillsRequest1000)->Arg(0)->Arg(5000)->ArgName("history")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedactWalk1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes argc by address because the library removes the flags it recognises from the argument
    // list.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
