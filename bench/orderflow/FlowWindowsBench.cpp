// The order-flow windows and the study feed on their hot paths: a 4,096-print batch through
// setLastTrade of both windows (peer: pushing the same prints into a vector), a footprint
// paint and a TPO paint of eight sessions at two sizes (peer: the same scene painted the way the
// windows painted it before, on the GUI thread into a surface that was copied out), the engine
// builds of 500 volume bars (peer: parsing the same JSON alone with simdjson), and a gamma
// publish of 1,000 strikes while four study threads read the feed.
#include <QApplication>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "data/SnapshotStore.h"
#include "engine_bridge/FootprintV2Workspace.h"
#include "engine_bridge/TpoV2Workspace.h"
#include "market/GexRecords.h"
#include "orderflow/flowkit/TpoFixture.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"
#include "studies/StudyMarketFeed.h"

using namespace quorvane;

namespace {

void ensureFlowApp() {
    static int argc = 1;
    static char name[] = "bench_orderflow";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        return QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }();
    (void)app;
}

struct FlowPrint {
    double price, size;
    bool buy;
};

std::vector<FlowPrint> flowPrints() {
    std::vector<FlowPrint> prints;
    prints.reserve(4096);
    for (int i = 0; i < 4096; ++i)
        prints.push_back({4990 + 0.25 * ((i * 7) % 80), 1.0 + i % 5, i % 3 != 0});
    return prints;
}

// A window on "ES" with a profile built from `sessions` days of five-minute bars.
template <typename Window>
std::unique_ptr<Window> builtWindow(int sessions, int w, int h) {
    ensureFlowApp();
    qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
    SnapshotStore::instance().clear();
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(sessions, 78));
    auto win = std::make_unique<Window>(nullptr);
    win->setLivePollEnabled(false);
    win->resize(w, h);
    win->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    return win;
}

template <typename Window>
void flowTradeBatch(benchmark::State& state, int sessions) {
    auto win = builtWindow<Window>(sessions, 1000, 700);
    const std::vector<FlowPrint> prints = flowPrints();
    const QString es = QStringLiteral("ES");
    for (auto _ : state)
        for (const FlowPrint& p : prints)
            win->setLastTrade(es, p.price, p.size, p.buy);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(prints.size()));
}

void BM_TpoSetLastTrade4096(benchmark::State& state) { flowTradeBatch<TpoV2Window>(state, 5); }
void BM_FootprintSetLastTrade4096(benchmark::State& state) { flowTradeBatch<FootprintV2Window>(state, 1); }

void BM_PeerVectorPush4096(benchmark::State& state) {
    const std::vector<FlowPrint> prints = flowPrints();
    std::vector<FlowPrint> sink;
    for (auto _ : state) {
        sink.clear();
        for (const FlowPrint& p : prints)
            sink.push_back(p);
        benchmark::DoNotOptimize(sink.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(prints.size()));
}

template <typename Window>
void flowPaint(benchmark::State& state, int sessions) {
    auto win = builtWindow<Window>(sessions, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        win->repaint();
}

// The window's scene painted as the paint event did before the windows kept a frame of their
// own: on the GUI thread (where Qt's raster engine fans every tall fill and vertical line out
// over its pool), into a surface whose snapshot was copied out and laid over the background.
template <typename Window>
class GuiThreadScene : public QWidget {
public:
    explicit GuiThreadScene(Window* window) : m_window(window) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_surface)
            m_surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(width(), height()));
        m_window->paintScene(m_surface->getCanvas(), width(), height());
        m_surface->endPainting();
        const sk_sp<SkImage> frame = m_surface->makeImageSnapshot();
        QPainter(this).drawImage(0, 0, frame->qimage());
    }

private:
    Window* m_window;
    sk_sp<SkSurface> m_surface;
};

template <typename Window>
void flowPaintOnGuiThread(benchmark::State& state, int sessions) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    auto win = builtWindow<Window>(sessions, w, h);
    GuiThreadScene<Window> host(win.get());
    host.resize(w, h);
    host.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        host.repaint();
}

void BM_FootprintPaint(benchmark::State& state) { flowPaint<FootprintV2Window>(state, 2); }
void BM_PeerFootprintPaintOnGuiThread(benchmark::State& state) { flowPaintOnGuiThread<FootprintV2Window>(state, 2); }
void BM_TpoPaint8Sessions(benchmark::State& state) {
    QSettings().setValue("tpo/compositeSessions", 8);
    flowPaint<TpoV2Window>(state, 8);
}
void BM_PeerTpoPaint8SessionsOnGuiThread(benchmark::State& state) {
    QSettings().setValue("tpo/compositeSessions", 8);
    flowPaintOnGuiThread<TpoV2Window>(state, 8);
}

// Five days of 100 five-minute bars: the 500 bars the windows ask the service for.
void BM_TpoComputeFromJson500Bars(benchmark::State& state) {
    const QByteArray json = buildOrderflowHistoryJson(5, 100);
    for (auto _ : state) {
        TpoV2Workspace ws = TpoV2Workspace::computeFromJson("ES", json, 0.25, 5, 600, 8.0f, 0);
        benchmark::DoNotOptimize(ws.raw());
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void BM_FootprintComputeFromJson500Bars(benchmark::State& state) {
    const QByteArray json = buildOrderflowHistoryJson(5, 100);
    for (auto _ : state) {
        FootprintV2Workspace ws = FootprintV2Workspace::computeFromJson("ES", json, 0.25);
        benchmark::DoNotOptimize(ws.raw());
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void BM_PeerSimdjsonParse500Bars(benchmark::State& state) {
    const QByteArray json = buildOrderflowHistoryJson(5, 100);
    simdjson::ondemand::parser parser;
    const simdjson::padded_string padded(json.constData(), static_cast<size_t>(json.size()));
    for (auto _ : state) {
        auto doc = parser.iterate(padded);
        double sum = 0;
        for (auto bar : doc["ohlc"].get_array())
            for (auto level : bar["levels"].get_array())
                sum += level["bv"].get_double().value_unsafe();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void BM_PublishGamma1000With4Readers(benchmark::State& state) {
    using namespace quorvane::studies;
    StudyMarketFeed& feed = StudyMarketFeed::instance();
    feed.reset();
    feed.openGate();
    QList<GexStrike> strikes;
    for (int s = 1; s <= 1000; ++s)
        strikes.append(GexStrike{static_cast<double>(s), 1.0 * s, 0.5 * s, -0.5 * s});
    QList<RavozivGexLevel> levels{RavozivGexLevel{700, QStringLiteral("CALL WALL"), 0}};
    GexSummary summary;
    summary.spot = 700.2;
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            MarketGammaRead read;
            while (!stop.load(std::memory_order_relaxed))
                feed.readGamma(QStringLiteral("SPY"), 64, read);
        });
    int64_t t = 1;
    for (auto _ : state)
        feed.publishGamma(QStringLiteral("SPY"), strikes, levels, summary, ++t);
    stop.store(true);
    for (std::thread& th : readers)
        th.join();
    feed.reset();
    feed.closeGate();
}

} // namespace

BENCHMARK(BM_TpoSetLastTrade4096);
BENCHMARK(BM_FootprintSetLastTrade4096);
BENCHMARK(BM_PeerVectorPush4096);
// Real time: the frame is painted on the window's paint thread while the GUI thread waits.
BENCHMARK(BM_FootprintPaint)->Args({1920, 1080})->Args({800, 600})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerFootprintPaintOnGuiThread)
    ->Args({1920, 1080})
    ->Args({800, 600})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TpoPaint8Sessions)->Args({1920, 1080})->Args({800, 600})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerTpoPaint8SessionsOnGuiThread)
    ->Args({1920, 1080})
    ->Args({800, 600})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TpoComputeFromJson500Bars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FootprintComputeFromJson500Bars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerSimdjsonParse500Bars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PublishGamma1000With4Readers)->Unit(benchmark::kMicrosecond)->UseRealTime();
