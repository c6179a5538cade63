// From a print pushed on the 60 Hz trade bus to the next paint of the chart and of the ladder,
// measured as the trade-to-paint self-test measures it: a real bus with its drain timer, the
// queued hop to the GUI thread, the receiver, the widget's frame pacing and a real repaint on
// the offscreen platform, with the push at a varying phase of the bus period. Each iteration is
// one print; the counters give the 50th and 95th percentile and where the time went (medians):
// waiting for the bus to drain, the hop to the receiver, waiting for the frame pacing, and the
// paint itself. "unpaced_p95_ms" is the 95th percentile of a print's time less its wait for the
// frame pacing: what the path from the bus to the screen costs when the pacing lets the frame
// through at once. The ladder's pacing table gives a raster ladder at most one frame per 33 ms
// while prints come (16 ms on a GPU canvas), and it keeps painting at that rate while prints are
// recent, so a print may wait for the next frame the table allows whatever the path costs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ChartBenchKit.h"
#include "chart/Chart.h"
#include "data/SnapshotStore.h"
#include "data/TradeBus.h"
#include "engine_bridge/EngineHandle.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderWidget.h"

using namespace quorvane;

namespace {

// Notes when a paint reaches the watched widget or one of its children.
class PaintWatch : public QObject {
public:
    bool painted = false;
    qint64 paintedAtNs = 0;
    QElapsedTimer* clock = nullptr;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted) {
            painted = true;
            paintedAtNs = clock->nsecsElapsed();
        }
        return false;
    }
    void watch(QWidget* w) {
        w->installEventFilter(this);
        for (QWidget* child : w->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
};

struct Percentiles {
    std::vector<double> total, busWait, hop, paceWait, paint, unpaced;
    static double at(std::vector<double> v, double q) {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const auto i = size_t(std::clamp(q * double(v.size() - 1) + 0.5, 0.0, double(v.size() - 1)));
        return v[i];
    }
    void report(benchmark::State& state) const {
        state.counters["p50_ms"] = at(total, 0.5);
        state.counters["p95_ms"] = at(total, 0.95);
        state.counters["bus_wait_ms"] = at(busWait, 0.5);
        state.counters["hop_ms"] = at(hop, 0.5);
        state.counters["pace_wait_ms"] = at(paceWait, 0.5);
        state.counters["paint_ms"] = at(paint, 0.5);
        state.counters["pace_wait_p95_ms"] = at(paceWait, 0.95);
        state.counters["unpaced_p95_ms"] = at(unpaced, 0.95);
    }
};

// One print through `bus` to `target`, as the self-test's tick does it: wait a phase of
// (7i + 7) mod 16 ms, push, pump events until the target paints (250 ms at most).
struct PrintDriver {
    TradeBus bus{60, 131072};
    PaintWatch watch;
    QElapsedTimer clock;
    qint64 drainedNs = 0, receivedNs = 0;
    int64_t tick = 0;
    int misses = 0;
    Percentiles samples;

    PrintDriver() {
        clock.start();
        watch.clock = &clock;
        QObject::connect(
            &bus, &TradeBus::tradesReceived, &bus, [this](const TradeTickList&) { drainedNs = clock.nsecsElapsed(); },
            Qt::DirectConnection);
    }
    // Connected before the receiver, on the same queue: it runs just before it.
    void watchReceiver(QObject* receiver) {
        QObject::connect(
            &bus, &TradeBus::tradesReceived, receiver,
            [this](const TradeTickList&) { receivedNs = clock.nsecsElapsed(); }, Qt::QueuedConnection);
    }
    double once(double price, bool measure) {
        const int64_t i = tick++;
        QElapsedTimer phase;
        phase.start();
        while (phase.elapsed() < (7 * i + 7) % 16)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        watch.painted = false;
        drainedNs = receivedNs = 0;
        const qint64 pushed = clock.nsecsElapsed();
        bus.pushTrade(QStringLiteral("ES"), price, 2, i % 2 == 1, 0);
        while (!watch.painted && clock.nsecsElapsed() - pushed < 250'000'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const qint64 done = clock.nsecsElapsed();
        if (!watch.painted)
            ++misses;
        const double ms = double(done - pushed) / 1e6;
        if (measure && watch.painted && drainedNs > 0 && receivedNs > 0) {
            samples.total.push_back(ms);
            samples.busWait.push_back(double(drainedNs - pushed) / 1e6);
            samples.hop.push_back(double(receivedNs - drainedNs) / 1e6);
            samples.paceWait.push_back(double(watch.paintedAtNs - receivedNs) / 1e6);
            samples.paint.push_back(double(done - watch.paintedAtNs) / 1e6);
            samples.unpaced.push_back(ms - samples.paceWait.back());
        }
        return ms;
    }
};

double fixtureLastClose() {
    QFile in(QStringLiteral(QUORVANE_FIXTURES_DIR "/chart_es_perf.json"));
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    QJsonObject doc = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray bars = doc.value(QStringLiteral("ohlc")).toArray();
    if (bars.isEmpty())
        return 0;
    const qint64 shift =
        QDateTime::currentSecsSinceEpoch() - bars.last().toObject().value(QStringLiteral("time")).toInteger();
    for (int i = 0; i < bars.size(); ++i) {
        QJsonObject b = bars[i].toObject();
        b.insert(QStringLiteral("time"), b.value(QStringLiteral("time")).toInteger() + shift);
        bars[i] = b;
    }
    doc.insert(QStringLiteral("ohlc"), bars);
    SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"),
                                              QJsonDocument(doc).toJson(QJsonDocument::Compact));
    return bars.last().toObject().value(QStringLiteral("close")).toDouble();
}

void pump(int turns) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double priceAt(double base, int64_t i) {
    const int64_t m = i % 8;
    return base + 0.25 * double(m < 4 ? m : 8 - m);
}

// The self-test's chart: the fixture's bars under the "tpo" key, 1440 x 860, bus queued to
// setLastTrades.
void BM_TradeToPaint_Chart(benchmark::State& state) {
    chartbench::ensureApp();
    const double last = fixtureLastClose();
    if (!(last > 0)) {
        state.SkipWithError("fixture chart_es_perf.json not found");
        return;
    }
    EngineHandle engine;
    Chart* chart = makeChart(&engine);
    const std::unique_ptr<QWidget> widget(chart->widget());
    chart->setSymbol(QStringLiteral("ES"));
    widget->resize(1440, 860);
    widget->show();
    pump(60);
    PrintDriver driver;
    driver.watch.watch(widget.get());
    driver.watchReceiver(widget.get());
    QObject::connect(
        &driver.bus, &TradeBus::tradesReceived, widget.get(),
        [chart](const TradeTickList& batch) { chart->setLastTrades(batch); }, Qt::QueuedConnection);
    for (int i = 0; i < 40; ++i)
        driver.once(priceAt(last, i), false);
    for (auto _ : state)
        state.SetIterationTime(driver.once(priceAt(last, driver.tick), true) / 1000.0);
    driver.samples.report(state);
    state.counters["misses"] = driver.misses;
}
BENCHMARK(BM_TradeToPaint_Chart)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The ladder as the window feeds it: a seeded ES book, the bus queued to the ladder list that
// the core's trade receiver calls.
void BM_TradeToPaint_Ladder(benchmark::State& state) {
    chartbench::ensureApp();
    auto dom = std::unique_ptr<LadderWidget>(makeLadder(nullptr, nullptr));
    dom->resize(660, 920);
    dom->show();
    pump(10);
    QJsonArray bids, asks;
    for (int k = 0; k < 350; ++k) {
        bids.append(QJsonObject{{"price", 4511.5 - 0.25 * k}, {"size", k % 200 + 50}});
        asks.append(QJsonObject{{"price", 4511.75 + 0.25 * k}, {"size", k % 200 + 50}});
    }
    dom->ingestDepthSnapshot(QStringLiteral("ES"),
                             QJsonObject{{"symbol", "ES"}, {"bids", bids}, {"asks", asks}, {"timestamp", 1.0}}, false);
    pump(10);
    DomLadderList ladders(nullptr);
    ladders.add(dom.get());
    PrintDriver driver;
    driver.watch.watch(dom.get());
    driver.watchReceiver(&ladders);
    QObject::connect(
        &driver.bus, &TradeBus::tradesReceived, &ladders,
        [&ladders](const TradeTickList& t) { ladders.deliverTrades(t); }, Qt::QueuedConnection);
    for (int i = 0; i < 40; ++i)
        driver.once(priceAt(4511.5, i), false);
    for (auto _ : state)
        state.SetIterationTime(driver.once(priceAt(4511.5, driver.tick), true) / 1000.0);
    driver.samples.report(state);
    state.counters["misses"] = driver.misses;
    state.counters["gpu"] = dom->gpuCanvas() ? 1 : 0;
}
BENCHMARK(BM_TradeToPaint_Ladder)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
