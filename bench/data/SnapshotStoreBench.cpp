// Snapshot store lock hold time: a chart read (lock, touch, shared copy) with and without
// writers ingesting on other threads, against the peer of a bare mutex around a copy.
#include "data/SnapshotStore.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <benchmark/benchmark.h>

namespace {

const QByteArray& smallChart() {
    static const QByteArray bytes =
        R"({"ohlc":[{"time":1700000000,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10}]})";
    return bytes;
}

void BM_SnapshotRead(benchmark::State& state) {
    auto& store = quorvane::SnapshotStore::instance();
    if (state.thread_index() == 0) {
        store.clear();
        for (int i = 0; i < 48; ++i)
            store.ingestChartJson(QStringLiteral("S%1").arg(i), QStringLiteral("1m"), smallChart());
    }
    const QString symbol = QStringLiteral("S%1").arg(state.thread_index() % 48);
    const QString tf = QStringLiteral("1m");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.rawChartJson(symbol, tf));
}
BENCHMARK(BM_SnapshotRead)->Threads(1)->Threads(4)->UseRealTime();

// Readers (even threads) racing writers (odd threads): the readers' time per read shows
// how long a writer holds the lock; parsing happens outside it.
void BM_SnapshotReadDuringIngest(benchmark::State& state) {
    auto& store = quorvane::SnapshotStore::instance();
    if (state.thread_index() == 0)
        store.ingestChartJson(QStringLiteral("ES"), QStringLiteral("1m"), smallChart());
    const bool writer = state.thread_index() % 2 == 1;
    const QString symbol = writer ? QStringLiteral("W%1").arg(state.thread_index()) : QStringLiteral("ES");
    const QString tf = QStringLiteral("1m");
    for (auto _ : state) {
        if (writer)
            benchmark::DoNotOptimize(store.ingestChartJson(symbol, tf, smallChart()));
        else
            benchmark::DoNotOptimize(store.rawChartJson(symbol, tf));
    }
}
BENCHMARK(BM_SnapshotReadDuringIngest)->Threads(2)->Threads(4)->UseRealTime();

void BM_BareMutexCopy(benchmark::State& state) {
    static QMutex mutex;
    static const QByteArray shared = smallChart();
    for (auto _ : state) {
        QMutexLocker lock(&mutex);
        benchmark::DoNotOptimize(QByteArray(shared));
    }
}
BENCHMARK(BM_BareMutexCopy)->Threads(1)->Threads(4)->UseRealTime();

} // namespace
