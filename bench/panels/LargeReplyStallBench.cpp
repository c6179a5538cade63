// How long a large reply keeps a panel's window from its next frame, from the panel shown to its
// data in: the longest stretch between two turns of a 1 ms beat, against one frame (16.7 ms).
// A seven-megabyte newswire against a small one; an indicator chart with 200 compare series
// against one series; a fifty-megabyte reply refused while it streams against one just over the
// fetcher's cap. Each panel fetches from a loopback service, its body read on the build pool.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "BuildPoolThreads.h"
#include "Deadlines.h"
#include "GuiGaps.h"
#include "HttpService.h"
#include "PanelBenchApp.h"
#include "Sandbox.h"
#include "data/PanelDataFetcher.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/xasset/NewsFeedWindow.h"

using namespace quorvane;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// A loopback service standing for the backend, which the panels made here ask.
struct Backend {
    testkit::Sandbox sandbox;
    testkit::HttpService service;
    testkit::BuildPoolThreads pool;
    bool started = false;
    Backend() {
        panelbench::ensureApp();
        started = service.start();
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET",
                                 "QUORVANE_DIALOGSHOT"})
            sandbox.setEnv(name, {});
    }
};

// Each iteration makes a panel, waits until `ready` says its data is in and reports the longest
// gap meanwhile as the iteration's time.
template <typename Panel>
void measureGaps(benchmark::State& state, const std::function<Panel*()>& make,
                 const std::function<bool(const Panel&)>& ready) {
    std::vector<double> gaps;
    for (auto _ : state) {
        testkit::GuiGaps gui;
        Panel* panel = make();
        panel->show();
        const bool in = gui.turnUntil([&] { return ready(*panel); }, testkit::kMustHappenMs);
        gui.stop();
        delete panel;
        if (!in) {
            state.SkipWithError("the panel's data never came");
            return;
        }
        gaps.push_back(double(gui.longestMs));
        state.SetIterationTime(double(gui.longestMs) / 1000.0);
    }
    state.counters["longest_gap_ms"] = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
    state.counters["frame_ms"] = kFrameMs;
}

QByteArray newswireOf(qsizetype bytes) {
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-08-12T14:30:00Z"), Qt::ISODate);
    QJsonArray headlines;
    for (qsizetype i = 0, size = 0; size < bytes; ++i, size += 190)
        headlines.append(QJsonObject{
            {"id", QStringLiteral("n%1").arg(i)},
            {"time", start.addSecs(-i).toString(Qt::ISODate)},
            {"title",
             QStringLiteral("Headline %1: the desk reads a long wire of market news, one line after another").arg(i)},
            {"source", QStringLiteral("Wire")},
            {"symbols", QJsonArray{QStringLiteral("SPY"), QStringLiteral("QQQ")}}});
    return QJsonDocument(QJsonObject{{"headlines", headlines}}).toJson(QJsonDocument::Compact);
}

void BM_LargeNewswire_LongestGuiGap(benchmark::State& state) {
    Backend backend;
    if (!backend.started) {
        state.SkipWithError("no loopback service");
        return;
    }
    backend.service.setReply(QString::fromLatin1(NewsFeedWindow::kPath),
                             testkit::HttpReply::json(newswireOf(qsizetype(state.range(0)) << 10)));
    measureGaps<NewsFeedWindow>(
        state,
        [] {
            auto* news = new NewsFeedWindow(nullptr);
            news->resize(720, 480);
            return news;
        },
        [](const NewsFeedWindow& news) {
            return news.statusText() == QLatin1String("LIVE") && !news.entries().empty();
        });
}
BENCHMARK(BM_LargeNewswire_LongestGuiGap)
    ->ArgName("KB")
    ->Arg(64)
    ->Arg(7 << 10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

QJsonArray ramp(int n, double from, double step) {
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(from + step * i + (i % 3) * 0.2);
    return a;
}

void BM_IndicatorChartCompareSeries_LongestGuiGap(benchmark::State& state) {
    Backend backend;
    if (!backend.started) {
        state.SkipWithError("no loopback service");
        return;
    }
    QJsonArray extras;
    for (int s = 0; s < state.range(0); ++s)
        extras.append(QJsonObject{{"label", QStringLiteral("S%1").arg(s)}, {"spark", ramp(400, s, 0.1)}});
    const QJsonObject reply{{"value", 12.3},
                            {"data_state", "live"},
                            {"spark", ramp(400, 10, 0.5)},
                            {"primary_label", "main"},
                            {"extras", extras}};
    backend.service.setReply(QStringLiteral("/api/panels/many"),
                             testkit::HttpReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    measureGaps<FredIndicatorWindow>(
        state,
        [] {
            auto* chart = new FredIndicatorWindow(nullptr, QStringLiteral("/api/panels/many"), QStringLiteral("MANY"));
            chart->resize(900, 400);
            return chart;
        },
        [](const FredIndicatorWindow& chart) { return chart.live(); });
}
BENCHMARK(BM_IndicatorChartCompareSeries_LongestGuiGap)
    ->ArgName("series")
    ->Arg(1)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_IndicatorChartRefusesALargeReply_LongestGuiGap(benchmark::State& state) {
    Backend backend;
    if (!backend.started) {
        state.SkipWithError("no loopback service");
        return;
    }
    // A sparse file: its bytes past the opening read as zeros, and nothing near its size is held.
    const QString big = backend.sandbox.path(QStringLiteral("big.json"));
    {
        QFile file(big);
        if (!file.open(QIODevice::WriteOnly) || file.write("{\"value\":1,\"spark\":[") < 0 ||
            !file.resize(qint64(state.range(0)) << 20)) {
            state.SkipWithError("the reply file could not be made");
            return;
        }
    }
    testkit::HttpReply reply;
    reply.bodyFile = big;
    backend.service.setReply(QStringLiteral("/api/panels/huge"), reply);
    measureGaps<FredIndicatorWindow>(
        state,
        [] {
            auto* chart = new FredIndicatorWindow(nullptr, QStringLiteral("/api/panels/huge"), QStringLiteral("HUGE"));
            chart->resize(600, 300);
            return chart;
        },
        [](const FredIndicatorWindow& chart) { return !chart.lastError().isEmpty(); });
}
BENCHMARK(BM_IndicatorChartRefusesALargeReply_LongestGuiGap)
    ->ArgName("MB")
    ->Arg(9)
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
