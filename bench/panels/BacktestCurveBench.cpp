// The backtest results view repaints once a second while a run is on show, its equity sparkline
// included. A run on a year of one-minute bars sends some 350,000 equities; the view draws them
// as its plot's columns show them. Measured: the whole panel at 3,000 points (the template's
// run) and at 350,000, against its peer, the same sparkline drawn through every point, and the
// thinning alone.
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "PanelBenchApp.h"

#include <cmath>
#include <limits>
#include <vector>

#include "panels/backtest/BacktestRunSnapshot.h"
#include "panels/backtest/BacktestStatsPanel.h"
#include "panels/backtest/backtests.h"
#include "render/dense.h"

using namespace quorvane;

namespace {

const QSize kPanel(420, 520);
constexpr int kPlotWidth = 395; // the sparkline's width in a panel of 420 pixels

std::vector<double> equityOf(size_t n) {
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = 800 * std::sin(double(i) / 9000) + 120 * std::sin(double(i) / 37) + double(i % 11);
    return out;
}

void BM_BacktestPanelPaint(benchmark::State& state) {
    panelbench::ensureApp();
    BacktestStatsPanel panel;
    BacktestRunSnapshot s;
    s.symbol = QStringLiteral("ES");
    s.timeframe = QStringLiteral("1m");
    s.initialEquity = 100000;
    s.finalEquity = 101000;
    s.trades = 40;
    s.equity = equityOf(size_t(state.range(0)));
    panel.showResult(s);
    QImage img(kPanel, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        panel.paintStats(p, kPanel.width(), kPanel.height());
    }
}
BENCHMARK(BM_BacktestPanelPaint)->Unit(benchmark::kMillisecond)->Arg(3000)->Arg(350000);

// The peer: the sparkline through every point, as the panel drew it before.
void BM_SparklineThroughEveryPoint(benchmark::State& state) {
    panelbench::ensureApp();
    const std::vector<double> curve = equityOf(size_t(state.range(0)));
    QImage img(kPlotWidth, 71, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        dense::sparkline(p, QRectF(0, 0, kPlotWidth, 71), QList<double>(curve.begin(), curve.end()), Qt::white,
                         std::numeric_limits<double>::quiet_NaN(), false, QColor());
    }
}
BENCHMARK(BM_SparklineThroughEveryPoint)->Unit(benchmark::kMillisecond)->Arg(3000)->Arg(350000);

void BM_DrawnCurve(benchmark::State& state) {
    const std::vector<double> curve = equityOf(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(backtests::drawnCurve(curve, kPlotWidth));
}
BENCHMARK(BM_DrawnCurve)->Unit(benchmark::kMicrosecond)->Arg(350000);

} // namespace
