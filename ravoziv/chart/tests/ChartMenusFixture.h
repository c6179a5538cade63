// A chart with real bars from the real build pipeline for the menu, readout and snapshot tests,
// and the private state those tests set directly (a click's gesture flags, a stored timeframe
// the setters would canonicalise, the tape).
#pragma once

#include "ChartTestBars.h"
#include "Sandbox.h"
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "chart/OwnedChart.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <ostream>

// Readable failures: gtest prints a QString as its text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace quorvane {

namespace charttest {

// The last price as the tape leaves it: a print at `price`, or none yet (0).
inline void printLast(ChartParts& chart, double price) {
    if (price > 0)
        chart.setLastTrade(chart.symbol(), price, 1, true);
    else
        chart.series().rewindLastTrade(0);
}

// A Wednesday, 2025-06-11 14:00 UTC (10:00 in New York): a regular-session minute.
constexpr int64_t kMenuLastStartSec = 1749650400;
constexpr int64_t kMenuNowMs = kMenuLastStartSec * 1000 + 30000;

// `n` bars of `stepSec` seconds ending at `lastStartSec`, each from `low` to `high` with the
// close alternating above and below the open.
inline QByteArray bandPayload(int n, int64_t lastStartSec, int stepSec, double low, double high,
                              const char* symbol = "ES") {
    QJsonArray bars;
    for (int i = 0; i < n; ++i) {
        const int64_t t = lastStartSec - int64_t(n - 1 - i) * stepSec;
        const double a = low + (high - low) * 0.25, b = low + (high - low) * 0.75;
        bars.append(QJsonObject{{"time", qint64(t)},
                                {"open", i % 2 ? a : b},
                                {"high", high},
                                {"low", low},
                                {"close", i % 2 ? b : a},
                                {"volume", 100.0},
                                {"buy_volume", 60.0},
                                {"sell_volume", 40.0}});
    }
    return QJsonDocument(QJsonObject{{"symbol", symbol}, {"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

// Saves a picture for a look when QUORVANE_CHART_SHOT_DIR names a folder.
inline void menuSaveShot(const QImage& image, const char* name) {
    const QString dir = qEnvironmentVariable("QUORVANE_CHART_SHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(QString::fromLatin1(name)));
}

inline bool menuWaitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThreadPool::globalInstance()->waitForDone(5);
    }
    return done();
}

class ChartMenusTestBase : public ::testing::Test {
protected:
    void SetUp() override { SnapshotStore::instance().clear(); }
    void TearDown() override {
        ChartDrawingTools::setPromptSeamForTest(nullptr);
        SnapshotStore::instance().clear();
    }
    // A 900 x 520 chart of `n` one-minute bars (or `stepSec`) around `base`, painted once, made as the
    // terminal makes one and reached through its parts.
    OwnedChart chartOn(const char* symbol = "ES", double base = 5000.0, int n = 200, const char* tf = "1m",
                       int stepSec = 60) {
        return chartWith(symbol, tf, wavePayload(n, kMenuLastStartSec, stepSec, base), n);
    }
    OwnedChart chartWith(const char* symbol, const char* tf, const QByteArray& payload, int n) {
        SnapshotStore::instance().clear(); // no bars of an earlier chart land on this one
        OwnedChart chart(&engine);
        showBars(*chart, symbol, tf, payload, n);
        return chart;
    }

    // Sizes the chart, gives it `symbol` and `tf` with `payload`'s `n` bars, and paints it once.
    static void showBars(ChartParts& chart, const char* symbol, const char* tf, const QByteArray& payload, int n) {
        chart.series().setNowForTest(kMenuNowMs);
        chart.widget()->resize(900, 520);
        chart.setSymbol(QString::fromLatin1(symbol));
        chart.setTimeframe(QString::fromLatin1(tf));
        EXPECT_TRUE(
            SnapshotStore::instance().ingestChartJson(QString::fromLatin1(symbol), QString::fromLatin1(tf), payload));
        EXPECT_TRUE(menuWaitUntil([&] { return chart.series().barCountForTest() == uint64_t(n); }));
        chart.scene().renderSceneToImage();
    }

    testkit::Sandbox sandbox;
    EngineHandle engine;
};

} // namespace charttest
} // namespace quorvane
