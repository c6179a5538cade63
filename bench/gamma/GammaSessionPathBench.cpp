// The gamma window's session path out of a day of one-minute bars (1,440 bars of nine members,
// some 200 kB as the service writes them): the cycle's read of each bar's time and close against
// its peer, the whole answer made a QJsonDocument and walked, as the cycle read it before.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>

#include "options/gex/GexFetchCycle.h"

using namespace quorvane;

namespace {

QByteArray sessionPathDay() {
    QByteArray s = R"({"symbol":"ES","resolution":"1m","delayed":false,"provenance":{"first_hand":true},"ohlc":[)";
    for (int i = 0; i < 1440; ++i) {
        if (i)
            s += ',';
        const double close = 6100.0 + 0.25 * ((i * 37) % 160);
        const int volume = 500 + i % 700;
        s += QStringLiteral(R"({"time":%1,"open":%2,"high":%3,"low":%4,"close":%5,"volume":%6,)"
                            R"("buy_volume":%7,"sell_volume":%8,"source":"trades"})")
                 .arg(1798865880 + 60 * i)
                 .arg(close - 0.5, 0, 'f', 2)
                 .arg(close + 0.75, 0, 'f', 2)
                 .arg(close - 1.0, 0, 'f', 2)
                 .arg(close, 0, 'f', 2)
                 .arg(volume)
                 .arg(volume * 0.6, 0, 'f', 2)
                 .arg(volume * 0.4, 0, 'f', 2)
                 .toUtf8();
    }
    return s + "]}";
}

void BM_GexSessionPathRead(benchmark::State& state) {
    const QByteArray body = sessionPathDay();
    for (auto _ : state) {
        QList<QPointF> path = GexFetchCycle::sessionPathOf(body);
        benchmark::DoNotOptimize(path);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(BM_GexSessionPathRead)->Unit(benchmark::kMicrosecond);

void BM_GexSessionPathWholeDocumentRead(benchmark::State& state) {
    const QByteArray body = sessionPathDay();
    for (auto _ : state) {
        QList<QPointF> path;
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        for (const QJsonValue& v : doc.object().value(QLatin1StringView("ohlc")).toArray()) {
            const QJsonObject row = v.toObject();
            const double time = row.value(QLatin1StringView("time")).toDouble();
            const double close = row.value(QLatin1StringView("close")).toDouble();
            if (time > 0 && close > 0)
                path.append(QPointF(time * 1000.0, close));
        }
        std::stable_sort(path.begin(), path.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        benchmark::DoNotOptimize(path);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(BM_GexSessionPathWholeDocumentRead)->Unit(benchmark::kMicrosecond);

} // namespace
