// The feeds' hot paths: parsing a recorded tape of 100,000 prints against Qt's bare JSON
// parse of the same body, one playback step over a dense tape, and basket trades per second.
#include "data/feeds/Mag7Aggregator.h"
#include "data/replay/ReplayFeed.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QMetaObject>
#include <benchmark/benchmark.h>
#include <array>
#include <memory>

namespace {

void feedsBenchApp() {
    static int argc = 1;
    static char name[] = "bench_data";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
}

constexpr int64_t kFeedsBenchFromMs = 1781100000000;

// n prints spacingUs apart, every third a sell.
QByteArray feedsBenchTape(int n, int64_t spacingUs) {
    QByteArray ticks;
    ticks.reserve(n * 64);
    const int64_t t0 = kFeedsBenchFromMs * 1000;
    for (int i = 0; i < n; ++i) {
        if (i)
            ticks += ',';
        ticks += "{\"t\":" + QByteArray::number(t0 + spacingUs * i) +
                 ",\"p\":" + QByteArray::number(7000 + 0.25 * (i % 400)) + ",\"s\":" + QByteArray::number(i % 5 + 1) +
                 ",\"side\":\"" + (i % 3 == 0 ? "s" : "b") + "\"}";
    }
    const int64_t to = kFeedsBenchFromMs + (spacingUs * n) / 1000 + 1;
    return "{\"from\":" + QByteArray::number(kFeedsBenchFromMs) + ",\"to\":" + QByteArray::number(to) +
           ",\"truncated\":false,\"clamped\":false,\"ticks\":[" + ticks + "]}";
}

void BM_ReplayTapeParse100k(benchmark::State& state) {
    const QByteArray body = feedsBenchTape(100000, 20000);
    for (auto _ : state) {
        const auto tape = quorvane::ReplayFeed::parseTapeBody(QStringLiteral("ES"), body);
        benchmark::DoNotOptimize(tape.ticks.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(BM_ReplayTapeParse100k)->Unit(benchmark::kMillisecond);

// The peer: Qt's JSON parse of the same body, without reading a field.
void BM_ReplayTapeBareQtJson100k(benchmark::State& state) {
    const QByteArray body = feedsBenchTape(100000, 20000);
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(doc.isObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(BM_ReplayTapeBareQtJson100k)->Unit(benchmark::kMillisecond);

// One paced step at speed 1 over prints 10 µs apart: a burst of 100 prints and a progress.
void BM_ReplayPlaybackStepDense(benchmark::State& state) {
    feedsBenchApp();
    quorvane::ReplayFeed feed;
    int64_t sink = 0;
    QObject::connect(&feed, &quorvane::ReplayFeed::tick, &feed,
                     [&sink](const QString&, double, double size, bool, qint64 t) { sink += t + int64_t(size); });
    feed.loadFromJson(QStringLiteral("ES"), feedsBenchTape(200000, 10));
    feed.play();
    for (auto _ : state) {
        if (feed.state() != quorvane::ReplayFeed::Playing) {
            state.PauseTiming();
            feed.seek(feed.fromMs());
            feed.play();
            state.ResumeTiming();
        }
        QMetaObject::invokeMethod(&feed, "onPaceTimer", Qt::DirectConnection);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ReplayPlaybackStepDense)->Unit(benchmark::kMicrosecond);

// The seven legs and one symbol of no leg, as a desk streams them.
std::array<QString, 8> basketBenchSymbols() {
    return {QStringLiteral("AAPL"), QStringLiteral("MSFT"),  QStringLiteral("NVDA"), QStringLiteral("AMZN"),
            QStringLiteral("META"), QStringLiteral("GOOGL"), QStringLiteral("TSLA"), QStringLiteral("IBM")};
}

void BM_BasketTrades(benchmark::State& state) {
    quorvane::Mag7Aggregator agg;
    int64_t now = 1'700'000'000'000;
    agg.setClock([&now] { return now; });
    const std::array<QString, 8> legs = basketBenchSymbols();
    int i = 0;
    for (auto _ : state) {
        ++now;
        agg.onTrade(legs[i & 7], 100.0 + (i % 50) * 0.05, 10.0 + (i % 7), (i & 1) == 0);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(agg.candles().size());
}
BENCHMARK(BM_BasketTrades);

// The peer: the same prints kept as each symbol's last price in a hash, one lookup a print.
void BM_BasketTradesIntoLastPriceHash(benchmark::State& state) {
    QHash<QString, double> last;
    const std::array<QString, 8> legs = basketBenchSymbols();
    int i = 0;
    for (auto _ : state) {
        last[legs[i & 7]] = 100.0 + (i % 50) * 0.05;
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(last.size());
}
BENCHMARK(BM_BasketTradesIntoLastPriceHash);

} // namespace
