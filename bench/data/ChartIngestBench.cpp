// Chart history ingest of a 2,000-bar payload (parse, trim to 1,500, normalise, store),
// against its peer: parsing and re-serialising the same document alone. And the volume
// profile's history, kept as it came, read for its record against the whole-document read.
#include "data/ChartIngestWorker.h"
#include "data/SnapshotStore.h"

#include "Sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <vector>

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

// The chart's live poll of its 1m history as the stand-in answers it: about 9,800 bars with
// members the chart does not keep, of which the newest 1,500 are stored. Between two polls the
// forming bar trades, and now and then a new bar opens and the oldest leaves the answer.
QByteArray livePollAnswer(int poll) {
    constexpr int kBars = 9800;
    const qint64 first = 1700000000 + qint64(poll / 20) * 60;
    QByteArray out = R"({"symbol":"ES","resolution":"1m","delayed":false,"provenance":{"first_hand":true},"ohlc":[)";
    for (int i = 0; i < kBars; ++i) {
        const double p = 4500.0 + (i % 97) * 0.25;
        const double trades = i == kBars - 1 ? poll % 20 : 0;
        if (i > 0)
            out += ',';
        out += "{\"time\":" + QByteArray::number(first + qint64(i) * 60) +
               ",\"open\":" + QByteArray::number(p, 'f', 2) + ",\"high\":" + QByteArray::number(p + 1.5, 'f', 2) +
               ",\"low\":" + QByteArray::number(p - 1.25, 'f', 2) +
               ",\"close\":" + QByteArray::number(p + 0.25 * trades, 'f', 2) +
               ",\"volume\":" + QByteArray::number(1000 + i % 13 + trades) +
               ",\"buy_volume\":" + QByteArray::number(600.0 + trades, 'f', 2) +
               ",\"sell_volume\":400.00,\"source\":\"trades\"}";
    }
    out += "]}";
    return out;
}

// One poll answer screened and ingested, as the chart's fetcher hands each one to its worker.
void BM_ChartLivePollAnswer(benchmark::State& state) {
    quorvane::testkit::Sandbox sandbox;
    std::vector<QByteArray> answers;
    for (int i = 0; i < 40; ++i)
        answers.push_back(livePollAnswer(i));
    quorvane::ChartIngestWorker worker;
    size_t next = 0;
    for (auto _ : state) {
        worker.preScreen(QStringLiteral("ES"), QStringLiteral("1m"), answers[next], {}, false);
        next = (next + 1) % answers.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * answers[0].size());
    quorvane::SnapshotStore::instance().clear();
}
BENCHMARK(BM_ChartLivePollAnswer)->Unit(benchmark::kMicrosecond);

// Its peer: simdjson reading the same answer into its document, nothing kept.
void BM_SimdjsonReadOfALivePollAnswer(benchmark::State& state) {
    const QByteArray bytes = livePollAnswer(1);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(bytes.constData(), size_t(bytes.size())).get(root));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_SimdjsonReadOfALivePollAnswer)->Unit(benchmark::kMicrosecond);

// The volume profile's history as the stand-in answers a chart at start: 500 volume bars of
// about 470 kB, each with its price levels. Two answers alternate so that each ingest is a
// changed chart: in the forming bar's close, as between two polls, or (`firstBarMoves`) in the
// oldest bar's, so that all before the forming bar changes too.
QByteArray volumeProfileAnswer(int variant, bool firstBarMoves = false) {
    QByteArray out = R"({"symbol":"ES","resolution":"","bar_mode":"volume","delayed":false,"ohlc":[)";
    for (int i = 0; i < 500; ++i) {
        if (i > 0)
            out += ',';
        const double p = 4500.0 + (i % 41) * 0.25;
        out += "{\"time\":" + QByteArray::number(1700000000 + qint64(i) * 17) +
               ",\"open\":" + QByteArray::number(p, 'f', 2) + ",\"high\":" + QByteArray::number(p + 2, 'f', 2) +
               ",\"low\":" + QByteArray::number(p - 1.75, 'f', 2) +
               ",\"close\":" + QByteArray::number(p + 0.25 * (i == (firstBarMoves ? 0 : 499) ? variant : 0), 'f', 2) +
               ",\"volume\":" + QByteArray::number(500 + i % 7) +
               ".00,\"buy_volume\":300.00,\"sell_volume\":200.00,\"levels\":[";
        for (int l = 0; l < 18; ++l)
            out += (l ? ",{\"p\":" : "{\"p\":") + QByteArray::number(p - 1.75 + l * 0.25, 'f', 2) +
                   ",\"bv\":" + QByteArray::number(l % 9) + ".00,\"sv\":" + QByteArray::number(l % 5) + ".00}";
        out += "]}";
    }
    return out + "]}";
}

// The volume profile's answer through the chart's ingest worker (read, stored packed, cached):
// as a poll where only the forming bar traded (arg 0), and where the bytes before it changed too
// and are packed anew (arg 1).
void BM_VolumeProfileIngest(benchmark::State& state) {
    quorvane::testkit::Sandbox sandbox;
    const bool firstBarMoves = state.range(0) != 0;
    const QByteArray answers[] = {volumeProfileAnswer(0, firstBarMoves), volumeProfileAnswer(1, firstBarMoves)};
    quorvane::ChartIngestWorker worker;
    int next = 0;
    for (auto _ : state) {
        worker.ingest(QStringLiteral("ES"), QStringLiteral("tpo"), answers[next]);
        next ^= 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * answers[0].size());
    quorvane::SnapshotStore::instance().clear();
}
BENCHMARK(BM_VolumeProfileIngest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same answer handed to the store, which reads the members and the last bar for its record.
void BM_VolumeProfileStoreRead(benchmark::State& state) {
    const QByteArray answers[] = {volumeProfileAnswer(0), volumeProfileAnswer(1)};
    quorvane::SnapshotStore& store = quorvane::SnapshotStore::instance();
    int next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"), answers[next]));
        next ^= 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * answers[0].size());
    store.clear();
}
BENCHMARK(BM_VolumeProfileStoreRead)->Unit(benchmark::kMicrosecond);

// Its peer, the way the store read it before: the whole document made a QJsonDocument, every bar
// and level a value, and the record taken from it.
void BM_VolumeProfileWholeDocumentRead(benchmark::State& state) {
    const QByteArray answers[] = {volumeProfileAnswer(0), volumeProfileAnswer(1)};
    quorvane::SnapshotStore& store = quorvane::SnapshotStore::instance();
    int next = 0;
    for (auto _ : state) {
        const QJsonObject root = QJsonDocument::fromJson(answers[next]).object();
        benchmark::DoNotOptimize(
            store.ingestChartDocument(QStringLiteral("ES"), QStringLiteral("tpo"), answers[next], root));
        next ^= 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * answers[0].size());
    store.clear();
}
BENCHMARK(BM_VolumeProfileWholeDocumentRead)->Unit(benchmark::kMicrosecond);

} // namespace
