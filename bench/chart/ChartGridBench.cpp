// The eighteen-pane wall against its peer, eighteen lone charts of the same size: a batch of 50
// prints over four symbols handed to every pane and every pane painted, the work one frame of
// a live wall has to fit into 16 ms. Then the chart's own scenario script, once, with the p50
// and p95 frame time of each scenario reported as counters.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ChartBenchKit.h"
#include "chart/ChartFramePacing.h"
#include "chart/OwnedChart.h"
#include "chart/ChartSeries.h"
#include "chart/grid/ChartGridPanel.h"
#include "chart/perf/ChartPerfScenarios.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"

using namespace quorvane;

namespace {

const char* const kWallSymbols[] = {"ES", "NQ", "AAPL", "SPY"};

void ingestWallHistory() {
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
    for (const char* s : kWallSymbols)
        SnapshotStore::instance().ingestChartJson(QLatin1String(s), QStringLiteral("1m"),
                                                  chartbench::minuteBarsPayload(600));
}

void settle(const std::vector<ChartParts*>& charts) {
    for (int round = 0; round < 400; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bool all = true;
        for (ChartParts* c : charts)
            all = all && c->series().barCountForTest() > 0;
        if (all)
            break;
    }
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// 50 prints walking around each symbol's last close, over the four symbols in turn.
TradeTickList wallBatch(int64_t round) {
    TradeTickList batch;
    batch.reserve(50);
    for (int i = 0; i < 50; ++i) {
        const double step = 0.25 * double((round + i) % 8 - 4);
        batch.append(TradeTick{QLatin1String(kWallSymbols[i % 4]), 5000.0 + step, 1, i % 2 == 0, 0});
    }
    return batch;
}

void paintAll(const std::vector<ChartParts*>& charts) {
    for (ChartParts* c : charts)
        c->widget()->repaint();
}

void BM_Wall18_BatchAndPaint(benchmark::State& state) {
    chartbench::ensureApp();
    ingestWallHistory();
    EngineHandle engine;
    ChartGridPanel grid(&engine);
    grid.applyTemplate(ChartGridPanel::SixByThree);
    grid.resize(2000, 1100);
    grid.show();
    std::vector<ChartParts*> panes;
    for (int i = 0; i < grid.paneCount(); ++i)
        panes.push_back(grid.pane(i));
    settle(panes);
    int64_t round = 0;
    for (auto _ : state) {
        grid.onLiveTrades(wallBatch(round++));
        paintAll(panes);
    }
    state.counters["panes"] = double(panes.size());
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Wall18_BatchAndPaint)->Unit(benchmark::kMillisecond);

void BM_Lone18_BatchAndPaint(benchmark::State& state) {
    chartbench::ensureApp();
    ingestWallHistory();
    EngineHandle engine;
    std::vector<OwnedChart> owned;
    std::vector<ChartParts*> charts;
    for (int i = 0; i < 18; ++i) {
        OwnedChart c(&engine);
        c->setSymbol(ChartGridPanel::defaultPaneSymbol(i));
        c->setTimeframe(QStringLiteral("1m"));
        c.widget()->resize(333, 366);
        c.widget()->show();
        charts.push_back(c.get());
        owned.push_back(std::move(c));
    }
    settle(charts);
    int64_t round = 0;
    for (auto _ : state) {
        const TradeTickList batch = wallBatch(round++);
        for (ChartParts* c : charts)
            c->setLastTrades(batch);
        paintAll(charts);
    }
    state.counters["panes"] = 18;
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Lone18_BatchAndPaint)->Unit(benchmark::kMillisecond);

// The script runs once per process and takes about 25 s; its figures are the point, not the
// wall time of the iteration.
void BM_PerfScenarios(benchmark::State& state) {
    chartbench::ensureApp();
    ingestWallHistory();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("scenarios.txt"));
    qputenv("QUORVANE_PERF_SCENARIO", out.toUtf8());
    EngineHandle engine;
    OwnedChart chart(&engine);
    chart->setTimeframe(QStringLiteral("1m"));
    chart.widget()->resize(1440, 860);
    chart.widget()->show();
    settle({chart.get()});
    for (auto _ : state)
        chart->framePacing().runPerfScenarios();
    qunsetenv("QUORVANE_PERF_SCENARIO");
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the scenarios wrote nothing (already run in this process?)");
        return;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith("QUORVANE_PERF scenario="))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        const QString name = QString::fromUtf8(fields.value(1).mid(9));
        for (const QByteArray& field : fields) {
            if (field.startsWith("p50=") || field.startsWith("p95=")) {
                const QByteArray key = field.left(3);
                const double ms = field.mid(4, field.size() - 6).toDouble();
                state.counters[(name + QLatin1Char('_') + QString::fromLatin1(key)).toStdString()] = ms;
            }
        }
    }
}
BENCHMARK(BM_PerfScenarios)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
