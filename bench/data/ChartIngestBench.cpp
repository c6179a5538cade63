// Chart history ingest of a 2,000-bar payload (parse, trim to 1,500, normalise, store),
// against its peer: parsing and re-serialising the same document alone.
#include "data/ChartIngestWorker.h"
#include "data/SnapshotStore.h"

#include "Sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QByteArray historyPayload(int n) {
    QJsonArray ohlc;
    const qint64 last = 1700000000;
    for (int i = 0; i < n; ++i) {
        const double p = 4500.0 + (i % 97) * 0.25;
        ohlc.append(QJsonObject{{"time", last - qint64(n - 1 - i) * 60},
                                {"open", p},
                                {"high", p + 1.5},
                                {"low", p - 1.25},
                                {"close", p + 0.5},
                                {"volume", 1000.0 + i}});
    }
    return QJsonDocument(QJsonObject{{"ohlc", ohlc}, {"delayed", false}, {"delay_seconds", 0}})
        .toJson(QJsonDocument::Compact);
}

void BM_ChartIngest2000Bars(benchmark::State& state) {
    quorvane::testkit::Sandbox sandbox;
    const QByteArray bytes = historyPayload(2000);
    quorvane::ChartIngestWorker worker;
    for (auto _ : state)
        worker.ingest(QStringLiteral("ES"), QStringLiteral("1m"), bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    quorvane::SnapshotStore::instance().clear();
}
BENCHMARK(BM_ChartIngest2000Bars)->Unit(benchmark::kMicrosecond);

void BM_ParseAndSerialise2000Bars(benchmark::State& state) {
    const QByteArray bytes = historyPayload(2000);
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Compact));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ParseAndSerialise2000Bars)->Unit(benchmark::kMicrosecond);

} // namespace
