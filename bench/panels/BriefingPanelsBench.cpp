// The briefing panels' heavy paths: the trade ideas' ranking (twelve reads of 8192 recent bars,
// the day pairing and the z-scores, run every 2 s even while hidden) beside the twelve bare
// engine reads; the morning packet's recompute over 200 levels with 64 touches each beside the
// bare store reads it makes; and one frame of the 3-D volatility surface at 1920 x 1080 beside
// the cached blit a repaint without new data costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSettings>

#include <cmath>
#include <memory>
#include <vector>

#include "Sandbox.h"
#include "briefing/MorningPacketFixture.h"
#include "briefing/MorningPacketWindow.h"
#include "briefing/TradeIdeaWindow.h"
#include "briefing/VolSurface3DWindow.h"
#include "engine_bridge/EngineHandle.h"
#include "levels/LevelsStore.h"

using namespace quorvane;

namespace {

void briefingBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_briefing";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        qputenv("QUORVANE_PANELSHOT", "1"); // animations start finished, nothing is asked
        new QApplication(argc, argv);       // lives for the process
    }
}

// Twelve pair legs of 8192 daily closes each, random walks around their own level.
EngineHandle& ideasEngine() {
    static EngineHandle* engine = [] {
        auto* e = new EngineHandle;
        for (const TradeIdeaWindow::Pair& pair : TradeIdeaWindow::kPairs)
            for (const char* leg : {pair.first, pair.second}) {
                std::vector<QuorvaneBar> bars;
                double v = 1000;
                uint32_t state = 2166136261u ^ uint32_t(leg[0]) ^ (uint32_t(leg[1]) << 8);
                for (int i = 0; i < 8192; ++i) {
                    state = state * 1664525u + 1013904223u;
                    v += (double(state >> 8) / double(1u << 24) - 0.5) * 4;
                    QuorvaneBar b{};
                    b.time = 1000000000 + int64_t(i) * 86400;
                    b.open = b.high = b.low = b.close = v;
                    bars.push_back(b);
                }
                e->ingestBars(EngineHandle::seedForKey(QString::fromLatin1(leg)), bars);
            }
        return e;
    }();
    return *engine;
}

void BM_TradeIdeasRecompute(benchmark::State& state) {
    EngineHandle& engine = ideasEngine();
    for (auto _ : state)
        benchmark::DoNotOptimize(TradeIdeaWindow::rankIdeas(&engine, {}, {}));
}
BENCHMARK(BM_TradeIdeasRecompute)->Unit(benchmark::kMillisecond);

// The peer: the same twelve reads and nothing else.
void BM_TradeIdeasBareReads(benchmark::State& state) {
    EngineHandle& engine = ideasEngine();
    for (auto _ : state)
        for (const TradeIdeaWindow::Pair& pair : TradeIdeaWindow::kPairs)
            for (const char* leg : {pair.first, pair.second})
                benchmark::DoNotOptimize(
                    engine.getRecentBars(8192, EngineHandle::seedForKey(QString::fromLatin1(leg))));
}
BENCHMARK(BM_TradeIdeasBareReads)->Unit(benchmark::kMillisecond);

// A followed symbol with 200 scored levels, each with 64 touches over the night, and three
// sessions of bars; the journal's file in a sandbox.
struct PacketWorld {
    testkit::Sandbox sandbox;
    EngineHandle engine;
    std::unique_ptr<MorningPacketWindow> window;
    QList<int64_t> ids;

    PacketWorld() {
        QSettings().setValue(QStringLiteral("prefs/marquee_symbols"), QStringLiteral("BENCHPK"));
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        const int64_t today = now / 86400000;
        LevelsStore& store = LevelsStore::instance();
        for (int i = 0; i < 200; ++i) {
            LevelObject level;
            level.symbol = QStringLiteral("BENCHPK");
            level.price1 = 5000 + i;
            level.createdMs = (today - 3) * 86400000;
            const int64_t id = store.upsert(level);
            ids.append(id);
            QList<LevelTouchRow> touches;
            for (int t = 0; t < 64; ++t) {
                LevelTouchRow row;
                row.tsMs = today * 86400000 + 60000 * int64_t(t) + i;
                row.kind = TouchKind(1 + t % 3);
                row.reactionTicks = t % 17;
                touches.append(row);
            }
            store.recordTouchesBulk(id, level.symbol, touches);
        }
        std::vector<QuorvaneBar> bars;
        for (int k = 0; k < 3; ++k) {
            const auto day = packetfixture::sessionBars((today - 2 + k) * 86400, 40, 5000 + k * 10, 0.5);
            bars.insert(bars.end(), day.begin(), day.end());
        }
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("BENCHPK")), bars);
        window = std::make_unique<MorningPacketWindow>(&engine, nullptr, nullptr);
    }
};

PacketWorld& packetWorld() {
    static PacketWorld* world = new PacketWorld;
    return *world;
}

void BM_MorningPacketRecompute(benchmark::State& state) {
    briefingBenchApp();
    PacketWorld& w = packetWorld();
    for (auto _ : state)
        w.window->recompute();
    state.counters["levels"] = double(w.window->packet().activeLevels);
}
BENCHMARK(BM_MorningPacketRecompute)->Unit(benchmark::kMillisecond);

// The peer: the store reads the level grading makes, without the grading or the rest.
void BM_MorningPacketBareLevelReads(benchmark::State& state) {
    briefingBenchApp();
    PacketWorld& w = packetWorld();
    LevelsStore& store = LevelsStore::instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.forSymbol(QStringLiteral("BENCHPK")));
        benchmark::DoNotOptimize(store.summariesForSymbol(QStringLiteral("BENCHPK")));
        for (int64_t id : w.ids)
            benchmark::DoNotOptimize(store.touchesFor(id, 64));
    }
}
BENCHMARK(BM_MorningPacketBareLevelReads)->Unit(benchmark::kMillisecond);

VolSurface3DWindow& surfaceWindow() {
    static VolSurface3DWindow* window = [] {
        auto* w = new VolSurface3DWindow(nullptr, nullptr);
        QJsonArray strikes;
        for (int k = 0; k < 60; ++k)
            strikes.append(500 + 5 * k);
        QJsonArray grid;
        QJsonArray days;
        for (int r = 0; r < 12; ++r) {
            QJsonArray row;
            for (int k = 0; k < 60; ++k)
                row.append(14 + r * 0.4 + 0.02 * (k - 30) * (k - 30) / 10.0);
            grid.append(row);
            days.append(7 * (r + 1));
        }
        w->onSurface(
            QJsonDocument(QJsonObject{{"spot", 650.0}, {"strikes", strikes}, {"dtes", days}, {"iv_grid", grid}})
                .toJson(QJsonDocument::Compact));
        w->resize(1920, 1080);
        return w;
    }();
    return *window;
}

void BM_VolSurfaceFrame(benchmark::State& state) {
    briefingBenchApp();
    VolSurface3DWindow& w = surfaceWindow();
    double angle = 0;
    for (auto _ : state) {
        angle += 0.0043;
        w.setPose(1.0, angle);
        w.ensureContentCache(1.0);
    }
}
BENCHMARK(BM_VolSurfaceFrame)->Unit(benchmark::kMillisecond);

// The peer: a repaint with no new frame copies the cache to the screen.
void BM_VolSurfaceCachedBlit(benchmark::State& state) {
    briefingBenchApp();
    VolSurface3DWindow& w = surfaceWindow();
    w.ensureContentCache(1.0);
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&screen);
        p.drawPixmap(0, 0, w.contentCache());
    }
}
BENCHMARK(BM_VolSurfaceCachedBlit)->Unit(benchmark::kMillisecond);

} // namespace
