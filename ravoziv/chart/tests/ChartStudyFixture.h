// Shared set-up of the chart study tests: a sandbox, the engine, a chart of one-minute bars and
// two test-only study types (every input kind, and one that records the symbol bound to the
// thread that computes it). The studies compute on the build pool as on a trader's chart.
#pragma once

#include "ChartCanvasV3TestAccess.h"
#include "ChartTestBars.h"
#include "Sandbox.h"
#include "chart/ChartCanvasV3.h"
#include "chart/OwnedChart.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/EngineHandle.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "studies/StudySymbolScope.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace quorvane::studytest {

// An options chain of a fund at 600: strikes every 0.5 from 590 to 610 with small premiums and
// 15 % call volatility, the chain's own call delta falling from 1 at 595 to 0 at 605, expiring on
// `expiry` (on an ES chart near 5000 the strikes fall inside the shown prices).
inline QByteArray fundChainAt600(double putIv, const char* expiry) {
    QJsonArray entries;
    for (double k = 590; k <= 610; k += 0.5) {
        const double call = std::max(600.0 - k, 0.0) + 0.2, put = std::max(k - 600.0, 0.0) + 0.2;
        entries.append(QJsonObject{{"strike", k},
                                   {"call_bid", call},
                                   {"call_ask", call},
                                   {"call_iv", 15.0},
                                   {"call_delta", std::clamp(0.5 - (k - 600) / 10.0, 0.0, 1.0)},
                                   {"call_vega", 1.0 - std::abs(k - 600) / 10.0},
                                   {"put_bid", put},
                                   {"put_ask", put},
                                   {"put_iv", putIv}});
    }
    return QJsonDocument(QJsonObject{{"underlying", "SPY"},
                                     {"underlying_price", 600.0},
                                     {"entries", entries},
                                     {"expiries", QJsonArray{QString::fromLatin1(expiry)}}})
        .toJson(QJsonDocument::Compact);
}

// A Wednesday, 2025-06-11 14:00 UTC (10:00 in New York).
constexpr int64_t kStudyLastStartSec = 1749650400;
constexpr int64_t kStudyNowMs = kStudyLastStartSec * 1000 + 30000;

inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThreadPool::globalInstance()->waitForDone(5);
    }
    return done();
}

// Waits until nothing of the chart is on the build pool: its bars built and its studies' job
// back, as a trader's chart stands a moment after a change.
inline bool poolSettled(const ChartParts& chart) {
    return waitFor([&] { return !chart.series().isBuilding() && chart.studies().studiesJobId() == 0; });
}

// Every input kind, so the saved forms can be checked kind by kind.
class AllKindsStudy final : public studies::Study {
public:
    const char* typeId() const override { return "test.allkinds"; }
    const char* displayName() const override { return "All Kinds"; }
    int defaultTarget() const override { return 1; }
    std::vector<studies::InputSpec> inputs() const override {
        std::vector<studies::InputSpec> list(6);
        const char* keys[6] = {"i", "r", "b", "c", "col", "src"};
        for (int k = 0; k < 6; ++k)
            list[size_t(k)].key = keys[k];
        list[1].defaultValue = studies::InputValue::ofReal(1.5);
        list[2].defaultValue = studies::InputValue::ofBool(true);
        list[3].defaultValue = studies::InputValue::ofChoice(0);
        list[4].defaultValue.kind = studies::InputKind::Color;
        list[4].defaultValue.colorValue = 0x80112233u;
        list[5].defaultValue = studies::InputValue::ofSource(0);
        return list;
    }
    void compute(const studies::BarSeries& series, size_t, studies::StudyOutput& out) override {
        out.subgraphs.resize(1);
        out.subgraphs[0].name = "v";
        out.subgraphs[0].values.assign(series.count, 1.0);
    }
};

// Writes the thread's bound symbol into its output, slowly enough that two charts' jobs overlap.
class BoundSymbolStudy final : public studies::Study {
public:
    const char* typeId() const override { return "test.boundsymbol"; }
    const char* displayName() const override { return "Bound Symbol"; }
    int defaultTarget() const override { return 1; }
    std::vector<studies::InputSpec> inputs() const override {
        studies::InputSpec s;
        s.key = "n";
        return {s};
    }
    void compute(const studies::BarSeries& series, size_t, studies::StudyOutput& out) override {
        const QString first = studies::studyBoundSymbolRef();
        bool steady = true;
        for (int i = 0; i < 20; ++i) {
            QThread::msleep(2);
            steady = steady && studies::studyBoundSymbolRef() == first;
        }
        out.subgraphs.resize(1);
        out.subgraphs[0].name = (steady ? first : QStringLiteral("changed")).toStdString();
        out.subgraphs[0].values.assign(series.count, 0.0);
    }
};

inline void registerTestStudies() {
    studies::StudyRegistry::instance().registerStudy(
        {"test.allkinds", "All Kinds", "Test", [] { return std::make_unique<AllKindsStudy>(); }, false}, false);
    studies::StudyRegistry::instance().registerStudy(
        {"test.boundsymbol", "Bound Symbol", "Test", [] { return std::make_unique<BoundSymbolStudy>(); }, false},
        false);
}

class ChartStudyTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestStudies();
        SnapshotStore::instance().clear();
    }
    void TearDown() override {
        // What the test's charts left running (their builds on the workspace pool, their frame
        // work on the global one) runs out and its posted results and deferred deletes go out,
        // before the engine and the sandbox the jobs read go.
        WorkspaceBuildService::instance().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SnapshotStore::instance().clear();
    }

    // A chart of `n` one-minute bars of `symbol`, sized and with a frame prepared.
    std::unique_ptr<ChartCanvasV3> loadedChart(int n = 200, QSize size = QSize(900, 600),
                                               const QString& symbol = QStringLiteral("ES"),
                                               const QByteArray& payload = {}) {
        auto chart = std::make_unique<ChartCanvasV3>(&engine);
        loadBars(*chart, n, size, symbol, payload);
        return chart;
    }
    // The same chart made as the terminal makes one and reached through its parts.
    OwnedChart ownedLoadedChart(int n = 200, QSize size = QSize(900, 600),
                                const QString& symbol = QStringLiteral("ES")) {
        OwnedChart chart(&engine);
        loadBars(*chart, n, size, symbol);
        return chart;
    }
    // `payload` (the service's chart document) in place of the wave around 5000 when given.
    static void loadBars(ChartParts& chart, int n, QSize size, const QString& symbol, const QByteArray& payload = {}) {
        chart.series().setNowForTest(kStudyNowMs);
        chart.widget()->resize(size);
        chart.setSymbol(symbol);
        chart.setTimeframe(QStringLiteral("1m"));
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson(
            symbol, "1m", payload.isEmpty() ? charttest::wavePayload(n, kStudyLastStartSec) : payload));
        EXPECT_TRUE(waitFor([&] { return chart.series().barCountForTest() == uint64_t(n); }));
        chart.scene().prepareFrame();
    }

    testkit::Sandbox sandbox;
    EngineHandle engine;
};

} // namespace quorvane::studytest
