// The film room at size. An hour of ES tape (ten prints a second) stepped through advanceTo
// with a drill open (a position and a resting order on the window's own paper book, every
// print to the ladder, the chart, the book and the journal's open trip), in prints a second and
// allocations per print, beside the bare ReplayFeed stepping the same tape to a counting slot;
// and the depth compaction of a 15-minute recorded book beside a plain std::map fold of it.
#include "film/GameFilmWindow.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "trading/paper/PaperTradingEngine.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

// Every heap allocation of the process, Qt's containers included, is counted.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
std::atomic<long long> g_allocations{0};
} // namespace
extern "C" void* malloc(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* realloc(void* p, size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

using namespace quorvane;

namespace {

constexpr int64_t kFrom = 1781100000000;
constexpr int kHourPrints = 36000;

const QByteArray& hourTape() {
    static const QByteArray body = [] {
        QJsonArray ticks;
        double p = 7000;
        for (int i = 0; i < kHourPrints; ++i) {
            p += (i * 7919 % 5 - 2) * 0.25;
            p = std::clamp(p, 6950.0, 7050.0);
            ticks.append(QJsonObject{
                {"t", double((kFrom + 100 * i) * 1000)}, {"p", p}, {"s", i % 7 + 1}, {"side", i % 3 ? "b" : "s"}});
        }
        return QJsonDocument(
                   QJsonObject{
                       {"symbol", "ES"}, {"from", double(kFrom)}, {"to", double(kFrom + 3600000)}, {"ticks", ticks}})
            .toJson(QJsonDocument::Compact);
    }();
    return body;
}

void BM_FilmHourThroughADrill(benchmark::State& state) {
    QTemporaryDir dir;
    JournalDb db(dir.path() + QStringLiteral("/journal.db"));
    TradeStore store(db);
    EngineHandle* engine = nullptr;
    GameFilmWindow drill(engine, GameFilmWindow::Mode::Drill, store);
    drill.resize(1560, 940);
    drill.startFromFixture(QStringLiteral("ES"), hourTape(), QByteArray(), QByteArray());
    drill.feed()->advanceTo(kFrom + 1000);
    drill.simMarket(true);
    drill.simSubmit(QStringLiteral("ES"), false, 1, 7100, false, 0, 0, 0.25, 0);
    long long allocations = 0, prints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drill.feed()->seek(kFrom + 1000);
        state.ResumeTiming();
        const long long before = g_allocations.load();
        drill.feed()->advanceTo(kFrom + 3600000);
        allocations += g_allocations.load() - before;
        prints += kHourPrints - 10;
    }
    state.SetItemsProcessed(prints);
    state.counters["allocs/print"] = double(allocations) / double(std::max<long long>(prints, 1));
}
BENCHMARK(BM_FilmHourThroughADrill)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same hour through a film (no paper book, no journal): what the ladder and the chart cost.
void BM_FilmHourThroughAFilm(benchmark::State& state) {
    QTemporaryDir dir;
    JournalDb db(dir.path() + QStringLiteral("/journal.db"));
    TradeStore store(db);
    GameFilmWindow film(nullptr, GameFilmWindow::Mode::Film, store);
    film.resize(1560, 940);
    film.startFromFixture(QStringLiteral("ES"), hourTape(), QByteArray(), QByteArray());
    long long allocations = 0, prints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        film.feed()->seek(kFrom + 1000);
        state.ResumeTiming();
        const long long before = g_allocations.load();
        film.feed()->advanceTo(kFrom + 3600000);
        allocations += g_allocations.load() - before;
        prints += kHourPrints - 10;
    }
    state.SetItemsProcessed(prints);
    state.counters["allocs/print"] = double(allocations) / double(std::max<long long>(prints, 1));
}
BENCHMARK(BM_FilmHourThroughAFilm)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the bare feed stepping the same tape to one counting slot.
void BM_FilmHourBareFeed(benchmark::State& state) {
    ReplayFeed feed;
    int64_t sink = 0;
    QObject::connect(&feed, &ReplayFeed::tick, &feed,
                     [&sink](const QString&, double price, double, bool, qint64 t) { sink += t + int64_t(price); });
    feed.loadFromJson(QStringLiteral("ES"), hourTape());
    long long allocations = 0, prints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        feed.seek(kFrom + 1000);
        state.ResumeTiming();
        const long long before = g_allocations.load();
        feed.advanceTo(kFrom + 3600000);
        allocations += g_allocations.load() - before;
        prints += kHourPrints - 10;
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(prints);
    state.counters["allocs/print"] = double(allocations) / double(std::max<long long>(prints, 1));
}
BENCHMARK(BM_FilmHourBareFeed)->Unit(benchmark::kMillisecond);

// Fifteen minutes of a recorded book: one snapshot a second, twenty levels a side, the touch
// wandering so levels come and go.
const QByteArray& recordedBook() {
    static const QByteArray body = [] {
        QJsonArray snaps;
        double mid = 7000;
        for (int s = 0; s < 900; ++s) {
            mid += (s * 31 % 7 - 3) * 0.25;
            QJsonArray bids, asks;
            for (int i = 1; i <= 20; ++i) {
                bids.append(QJsonObject{{"price", mid - 0.25 * i}, {"size", (13 * (s + i)) % 60 + 5}});
                asks.append(QJsonObject{{"price", mid + 0.25 * i}, {"size", (29 * (s + i)) % 60 + 5}});
            }
            snaps.append(QJsonObject{{"t", double(kFrom + 1000 * s)}, {"bids", bids}, {"asks", asks}});
        }
        return QJsonDocument(QJsonObject{{"snapshots", snaps}}).toJson(QJsonDocument::Compact);
    }();
    return body;
}

void BM_CompactDepthBodyToEpisodes(benchmark::State& state) {
    for (auto _ : state) {
        const QJsonArray episodes = GameFilmWindow::compactDepthBodyToEpisodes(recordedBook());
        benchmark::DoNotOptimize(episodes.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 900 * 40);
}
BENCHMARK(BM_CompactDepthBodyToEpisodes)->Unit(benchmark::kMillisecond);

// The peer: the same parse and the same five-second rule, folded in a std::map.
void BM_CompactDepthPlainMapFold(benchmark::State& state) {
    struct Ep {
        int64_t t0 = 0, t1 = 0;
        int size = 0;
    };
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(recordedBook());
        std::map<int64_t, Ep> open;
        QJsonArray out;
        for (const QJsonValue& sv : doc.object().value(QLatin1String("snapshots")).toArray()) {
            const QJsonObject snap = sv.toObject();
            const int64_t t = int64_t(snap.value(QLatin1String("t")).toDouble());
            for (const char* side : {"bids", "asks"})
                for (const QJsonValue& lv : snap.value(QLatin1String(side)).toArray()) {
                    const QJsonObject level = lv.toObject();
                    const int64_t key = std::llround(level.value(QLatin1String("price")).toDouble() * 1e6);
                    const int q = int(std::llround(level.value(QLatin1String("size")).toDouble()));
                    Ep& e = open[key];
                    if (e.t0 != 0 && t - e.t1 > 5000) {
                        out.append(QJsonObject{
                            {"p", double(key) / 1e6}, {"s", e.size}, {"t0", double(e.t0)}, {"t1", double(e.t1)}});
                        e = Ep{};
                    }
                    if (e.t0 == 0)
                        e = {t, t, q};
                    e.t1 = t;
                    e.size = std::max(e.size, q);
                }
        }
        for (const auto& [key, e] : open)
            out.append(
                QJsonObject{{"p", double(key) / 1e6}, {"s", e.size}, {"t0", double(e.t0)}, {"t1", double(e.t1)}});
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 900 * 40);
}
BENCHMARK(BM_CompactDepthPlainMapFold)->Unit(benchmark::kMillisecond);

} // namespace

// The application lives in main, so it goes before the static destructors run: one kept in a
// static went after Qt's own globals and crashed the exit.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
