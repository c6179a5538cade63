// How long a backtest's reply keeps the backtest window from its next frame, from Run to the
// result on show: the longest stretch between two turns of a 1 ms beat, against one frame
// (16.7 ms). Three months of five-minute bars with a rule that flips all day (26,000 equities,
// 4,000 trades with their fills, some megabytes of reply) against the template's run (3,000
// equities, 60 trades), and the most a run holds, 250,000 bars with 20,000 trades (a year of
// one-minute bars; twelve megabytes). The reply comes from a loopback service, as the
// runner's does.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Deadlines.h"
#include "GuiGaps.h"
#include "HttpService.h"
#include "PanelBenchApp.h"
#include "Sandbox.h"
#include "panels/backtest/BacktestWindow.h"

using namespace quorvane;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// A runner's reply of `bars` equities and `trades` trades, each with its two fills, in the
// members the runner sends.
QByteArray runnerReply(int bars, int trades) {
    QJsonArray times, values, tradeList, fills;
    const qint64 start = 1767225600; // 2026-01-01
    for (int i = 0; i < bars; ++i) {
        times.append(start + qint64(i) * 300);
        values.append(100000 + 800 * std::sin(i / 900.0) + (i % 7) * 12.5);
    }
    for (int t = 0; t < trades; ++t) {
        const qint64 entry = start + qint64(t) * 300 * (bars / std::max(1, trades));
        const double pnl = (t % 3 == 0 ? -1 : 1) * (37.5 + t % 11);
        tradeList.append(QJsonObject{{"entry_time", entry},
                                     {"exit_time", entry + 900},
                                     {"entry_price", 5012.25 + t % 40},
                                     {"exit_price", 5013.0 + t % 40},
                                     {"fees", 2.5},
                                     {"pnl", pnl},
                                     {"bars_held", 3}});
        for (int side = 0; side < 2; ++side)
            fills.append(QJsonObject{{"time", entry + side * 900},
                                     {"side", side ? "sell" : "buy"},
                                     {"price", 5012.25 + t % 40},
                                     {"qty", 1},
                                     {"fee", 1.25}});
    }
    const QJsonObject body{
        {"bars", bars},
        {"errors", QJsonArray{}},
        {"summary", QJsonObject{{"initial_equity", 100000},
                                {"final_equity", values.last().toDouble()},
                                {"total_return_pct", (values.last().toDouble() - 100000) / 1000},
                                {"n_trades", trades},
                                {"win_rate", 0.66},
                                {"max_drawdown_pct", -1.6},
                                {"sharpe", 0.8},
                                {"sortino", 1.1},
                                {"profit_factor", 1.3},
                                {"expectancy", 4.2}}},
        {"equity_curve", QJsonObject{{"times", times}, {"values", values}}},
        {"trades", tradeList},
        {"fills", fills},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void BM_BacktestReply_LongestGuiGap(benchmark::State& state) {
    panelbench::ensureApp();
    testkit::Sandbox sandbox;
    testkit::HttpService service;
    if (!service.start()) {
        state.SkipWithError("no loopback service");
        return;
    }
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    sandbox.setEnv("QUORVANE_SHOT_NO_NET", {});
    const QByteArray reply = runnerReply(int(state.range(0)), int(state.range(1)));
    service.setReply(QStringLiteral("/api/backtest/run"), testkit::HttpReply::json(reply));
    std::vector<double> gaps;
    for (auto _ : state) {
        BacktestWindow window(nullptr);
        window.resize(900, 720);
        window.show();
        testkit::GuiGaps gui;
        window.findChild<QPushButton*>(QStringLiteral("runButton"))->click();
        const bool done = gui.turnUntil([&] { return !window.busy(); }, testkit::kMustHappenMs);
        gui.stop();
        if (!done || window.equityCurve().size() != size_t(state.range(0))) {
            state.SkipWithError("the run's result never came");
            return;
        }
        gaps.push_back(double(gui.longestMs));
        state.SetIterationTime(double(gui.longestMs) / 1000.0);
    }
    state.counters["longest_gap_ms"] = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
    state.counters["reply_kb"] = double(reply.size()) / 1024.0;
    state.counters["frame_ms"] = kFrameMs;
}
BENCHMARK(BM_BacktestReply_LongestGuiGap)
    ->ArgNames({"bars", "trades"})
    ->Args({3000, 60})
    ->Args({26000, 4000})
    ->Args({250000, 20000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
