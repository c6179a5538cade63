// QUORVANE_STUDYVERTEST on the chart's real recompute gate: each of the seven cases builds a
// chart over a fixed history, runs its studies on the worker pool and drives the chart's own
// entry points (edits, a bar swap, a pane move, a failed worker result), then compares what the
// chart shows with the studies computed from scratch on the chart's current bars and inputs.
#include "app/switches/StudySwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "chart/OwnedChart.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/EngineHandle.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "studies/StudyManager.h"
#include "studies/StudySelfChecks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace quorvane::switches {
namespace {

// 2025-06-11 14:00 UTC; the chart's clock stands a day later, so every bar is closed.
constexpr int64_t kGateLastStartSec = 1749650400;

QByteArray gateHistory(int n) {
    QJsonArray bars;
    for (int i = 0; i < n; ++i) {
        const int64_t t = kGateLastStartSec - int64_t(n - 1 - i) * 60;
        const double mid = 5000.0 + 12.0 * std::sin(i * 0.21) + 0.02 * i;
        const double open = std::round((mid - std::cos(i * 0.9)) * 4) / 4;
        const double close = std::round((mid + std::cos(i * 0.9)) * 4) / 4;
        bars.append(QJsonObject{{"time", qint64(t)},
                                {"open", open},
                                {"high", std::max(open, close) + 0.75},
                                {"low", std::min(open, close) - 0.75},
                                {"close", close},
                                {"volume", 100.0 + i}});
    }
    return QJsonDocument(QJsonObject{{"symbol", "ES"}, {"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

bool gateWait(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThreadPool::globalInstance()->waitForDone(2);
    }
    return done();
}

// Every job handed to the build service has run and its result has been delivered.
void gateResultsDelivered() {
    WorkspaceBuildService::instance().waitForDone();
    QCoreApplication::sendPostedEvents();
}

void gateNote(int index, const char* what) { std::printf("STUDYVER   case %d: %s\n", index + 1, what); }

std::unique_ptr<OwnedChart> gateChart(EngineHandle& engine) {
    auto owned = std::make_unique<OwnedChart>(&engine);
    ChartParts& chart = **owned;
    chart.series().setNowForTest((kGateLastStartSec + 86400) * 1000);
    owned->widget()->resize(900, 600);
    chart.setSymbol(QStringLiteral("ES"));
    chart.setTimeframe(QStringLiteral("1m"));
    if (!gateWait([&] { return chart.series().barCountForTest() == 300; }))
        return nullptr;
    chart.scene().prepareFrame();
    return owned;
}

// True when the chart's outputs of every study equal a computation from scratch on the bars
// and inputs the chart holds now.
bool gateOutputsCurrent(const ChartParts& chart) {
    const studies::StudyManager* manager = chart.studies().studyManager();
    if (!manager || manager->instances.empty())
        return false;
    std::vector<studies::Bar> bars;
    chart.studies().fillStudyBars(bars);
    studies::BarSeries series{bars.data(), bars.size(), chart.series().tickSize(), true, 0, 60, nullptr};
    const auto expected = studies::computeStudyOutputs(manager->snapshotConfig(), series);
    for (const studies::StudyComputed& want : expected) {
        const studies::StudyInstance* inst = manager->find(want.id);
        if (!inst || inst->output.subgraphs.size() != want.output.subgraphs.size())
            return false;
        for (size_t g = 0; g < want.output.subgraphs.size(); ++g) {
            const auto& have = inst->output.subgraphs[g].values;
            const auto& ref = want.output.subgraphs[g].values;
            if (have.size() != ref.size() || ref.empty())
                return false;
            for (size_t i = 0; i < ref.size(); ++i) {
                const bool bothBlank = std::isnan(have[i]) && std::isnan(ref[i]);
                if (!bothBlank && !(std::abs(have[i] - ref[i]) <= 1e-9 * std::max(1.0, std::abs(ref[i]))))
                    return false;
            }
        }
    }
    return expected.size() == manager->instances.size();
}

bool gateSettled(ChartParts& chart) {
    return gateWait([&] { return chart.studies().studiesJobId() == 0; });
}

// A chart with one RSI computed on the pool, its result installed.
struct GateStart {
    std::unique_ptr<OwnedChart> chart;
    uint64_t rsi = 0;
};

GateStart gateStart(EngineHandle& engine) {
    GateStart s;
    s.chart = gateChart(engine);
    if (!s.chart)
        return s;
    s.rsi = (*s.chart)->studies().addStudy(QStringLiteral("rsi"));
    if (s.rsi == 0 || !gateSettled(**s.chart))
        s.chart.reset();
    return s;
}

studies::InputValue gatePeriod(int n) { return studies::InputValue::ofInt(n); }

bool gateCase(EngineHandle& engine, int index) {
    GateStart s = gateStart(engine);
    if (!s.chart) {
        gateNote(index, "the chart never finished its first build");
        return false;
    }
    ChartParts& c = **s.chart;
    switch (index) {
    case 0: { // a result installs and the frame after it does not compute again
        if (!c.studies().studiesCurrent() || c.studies().studyOutputsGeneration() == 0 || !gateOutputsCurrent(c))
            return gateNote(index, "the worker's result was not installed"), false;
        const uint64_t sync = c.studies().syncStudyComputes();
        c.scene().prepareFrame();
        if (c.studies().syncStudyComputes() != sync)
            return gateNote(index, "the frame computed again over an installed result"), false;
        return true;
    }
    case 1: { // an edit whose result lands on swapped bars is dropped, and the edit still shows
        const uint64_t outputs = c.studies().studyOutputsGeneration();
        c.studies().setStudyInput(s.rsi, "period", gatePeriod(5));
        c.series().setCandleStyle(ChartCandleStyle::HeikinAshi);
        if (!gateSettled(c))
            return gateNote(index, "the job never came back"), false;
        if (c.studies().studyOutputsGeneration() != outputs)
            return gateNote(index, "a result computed over the old bars was installed"), false;
        c.scene().prepareFrame();
        gateSettled(c);
        if (!gateOutputsCurrent(c))
            return gateNote(index, "the edit was lost with the dropped result"), false;
        return true;
    }
    case 2: { // two edits in a row: one install, of the later one
        const uint64_t outputs = c.studies().studyOutputsGeneration();
        c.studies().setStudyInput(s.rsi, "period", gatePeriod(5));
        c.studies().setStudyInput(s.rsi, "period", gatePeriod(9));
        if (!gateSettled(c))
            return gateNote(index, "the jobs never came back"), false;
        if (c.studies().studyOutputsGeneration() != outputs + 1)
            return gateNote(index, "the superseded result was installed too"), false;
        if (!gateOutputsCurrent(c))
            return gateNote(index, "the later edit is not what the chart shows"), false;
        return true;
    }
    case 3: { // the configuration changes while a job runs: its result is refused by signature
        const uint64_t macd = c.studies().addStudy(QStringLiteral("macd"));
        if (macd == 0 || !gateSettled(c))
            return gateNote(index, "a second pane study could not be added"), false;
        const uint64_t outputs = c.studies().studyOutputsGeneration();
        const uint64_t hash = c.studies().computeStudyConfigHash();
        c.studies().setStudyInput(s.rsi, "period", gatePeriod(7));
        const uint64_t edited = c.studies().computeStudyConfigHash();
        c.studies().moveSubpane(s.rsi, +1);
        if (c.studies().computeStudyConfigHash() == edited || edited == hash)
            return gateNote(index, "moving the pane did not change the configuration"), false;
        if (!gateSettled(c))
            return gateNote(index, "the job never came back"), false;
        if (c.studies().studyOutputsGeneration() != outputs)
            return gateNote(index, "a result of an older configuration was installed"), false;
        const uint64_t sync = c.studies().syncStudyComputes();
        c.scene().prepareFrame();
        if (c.studies().syncStudyComputes() != sync + 1 || !gateOutputsCurrent(c))
            return gateNote(index, "the frame did not compute the edit itself"), false;
        return true;
    }
    case 4: { // the installed version trails the edit until its result is in
        const uint64_t outputs = c.studies().studyOutputsGeneration();
        c.studies().setStudyInput(s.rsi, "period", gatePeriod(11));
        if (c.studies().studiesJobId() == 0)
            return gateNote(index, "the edit submitted no job"), false;
        const uint64_t sync = c.studies().syncStudyComputes();
        c.scene().prepareFrame(); // while the job is in flight the frame waits for it
        if (c.studies().studyOutputsGeneration() != outputs || c.studies().syncStudyComputes() != sync)
            return gateNote(index, "the outputs moved before the result was installed"), false;
        if (!gateSettled(c) || c.studies().studyOutputsGeneration() != outputs + 1 || !gateOutputsCurrent(c))
            return gateNote(index, "the result was not installed"), false;
        return true;
    }
    case 5: { // a study added while a job runs gets values of its own
        c.studies().setStudyInput(s.rsi, "period", gatePeriod(6));
        const uint64_t ema = c.studies().addStudy(QStringLiteral("ema"));
        if (ema == 0 || !gateSettled(c))
            return gateNote(index, "the added study's job never came back"), false;
        const studies::StudyInstance* inst = c.studies().studyManager()->find(ema);
        bool filled = false;
        if (inst && !inst->output.subgraphs.empty())
            for (double v : inst->output.subgraphs[0].values)
                filled = filled || std::isfinite(v);
        if (!filled)
            return gateNote(index, "the added study stayed blank"), false;
        if (!gateOutputsCurrent(c))
            return gateNote(index, "the chart's outputs are not those of its studies"), false;
        return true;
    }
    case 6: { // a worker that returns nothing leaves the frame to compute on the spot
        const uint64_t outputs = c.studies().studyOutputsGeneration();
        c.studies().setStudyInput(s.rsi, "period", gatePeriod(8));
        const uint64_t job = c.studies().studiesJobId();
        if (job == 0)
            return gateNote(index, "the edit submitted no job"), false;
        c.studies().onStudiesBuilt(job, nullptr);
        if (c.studies().studiesJobId() != 0)
            return gateNote(index, "the failed job stayed in flight"), false;
        gateSettled(c);
        // The real result of that number arrives and is ignored: the job runs on the build
        // service's pool, whose results all go out at the next posted-event delivery once it
        // has finished.
        gateResultsDelivered();
        if (c.studies().studyOutputsGeneration() != outputs)
            return gateNote(index, "a result of the failed job was installed"), false;
        const uint64_t sync = c.studies().syncStudyComputes();
        c.scene().prepareFrame();
        if (c.studies().syncStudyComputes() != sync + 1 || !gateOutputsCurrent(c))
            return gateNote(index, "the frame did not fall back to computing itself"), false;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int runStudyRecomputeGateChecks(QCoreApplication* app) {
    const auto store = enterHarnessRun(app, QStringLiteral("studyver"), HarnessIsolation::TemporarySettings);
    // The gate only exists for results that come back later: this run builds on the pool even
    // where the process was started with its jobs inline.
    const QByteArray forced = qgetenv("QUORVANE_FORCE_SINGLETHREAD");
    const bool wasForced = qEnvironmentVariableIsSet("QUORVANE_FORCE_SINGLETHREAD");
    qunsetenv("QUORVANE_FORCE_SINGLETHREAD");
    EngineHandle engine;
    SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("1m"), gateHistory(300));
    const int failures = studies::testStudyRecomputeGate([&](int index) { return gateCase(engine, index); });
    QThreadPool::globalInstance()->waitForDone();
    gateResultsDelivered();
    if (wasForced)
        qputenv("QUORVANE_FORCE_SINGLETHREAD", forced);
    return failures;
}

} // namespace quorvane::switches
