// The chart frame against its peer, plain QPainter drawing the same candles on a QImage of the
// same size: a cold full frame of 5,000 bars with grid, chrome and crosshair; the 60 Hz live
// path (50 prints, the frame tick's work and a paint over an unchanged base); a crosshair
// move; rasterising the chart layer on the GUI thread against adopting a background one; and a
// drag of the chart with 200 drawings against the same drag without them; and the live path driven
// through the event loop by a 60 Hz trade bus, in window-thread CPU per frame shown.
#include "chart/ChartFramePacing.h"
#include <QApplication>
#include "chart/ChartFrameCaches.h"
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <thread>

#include "ChartBenchKit.h"
#include "chart/OwnedChart.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "data/SnapshotStore.h"
#include "data/TradeBus.h"
#include "engine_bridge/EngineHandle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvane;

namespace {

constexpr int kW = 1600, kH = 900, kBars = 5000;

// One chart showing every one of its 5,000 bars (1 px slots) in a 1600 x 900 widget.
struct BenchChart {
    EngineHandle engine;
    std::unique_ptr<OwnedChart> chartOwner;
    ChartParts* chart = nullptr;
    BenchChart() {
        chartbench::ensureApp();
        qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
        chartOwner = std::make_unique<OwnedChart>(&engine);
        chart = chartOwner->get();
        chart->series().setNowForTest(chartbench::kLastStartSec * 1000 + 30000);
        chart->widget()->resize(kW, kH);
        chart->setTimeframe("1m");
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kBars));
        while (chart->series().barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Viewport& vp = chart->view().viewportToMove();
        vp.barWidth = 1.0f;
        vp.visibleBars = 1528;
        chart->view().setPointerForTest(900, 400);
        chart->widget()->show();
        // The offscreen window is exposed by the event loop; paint once so fonts, surfaces and
        // caches are warm before anything is measured.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->widget()->repaint();
        chart->scene().renderSceneToImage();
        saveShots();
    }

    // With QUORVANE_BENCH_SHOT_DIR set, the frames the cases draw are saved there first, so a
    // change made for speed can be checked to leave every pixel as it was.
    void saveShots() {
        const QString dir = qEnvironmentVariable("QUORVANE_BENCH_SHOT_DIR");
        if (dir.isEmpty())
            return;
        const auto save = [&dir](const QImage& img, const char* name) {
            img.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        };
        chart->series().invalidateData();
        save(chart->scene().renderSceneToImage(), "cold");
        chart->widget()->repaint();
        save(chart->widget()->grab().toImage(), "screen");
        TradeTickList batch;
        for (int i = 0; i < 50; ++i)
            batch.append(
                TradeTick{QStringLiteral("ES"), chart->series().liveBar().formingBar().realClose + 0.25 * (i % 8 - 4), 1, i % 2 == 0, 0});
        chart->setLastTrades(batch);
        chart->widget()->repaint();
        save(chart->widget()->grab().toImage(), "live");
        chart->view().setPointerForTest(611, 420);
        chart->widget()->repaint(chart->framePacing().cursorDamageRegion());
        save(chart->widget()->grab().toImage(), "crosshair");
        chart->series().setChartType(ChartType::Area);
        save(chart->scene().renderSceneToImage(), "area");
        chart->series().setChartType(ChartType::Candles);
        chart->view().setPointerForTest(900, 400);
        chart->widget()->repaint();
        saveTickShots(dir);
    }

    // The frames as the live path shows them: each print folded, the chart's own tick composing
    // ahead and the window shown only where the surface changed, read back from the window as
    // shown. Prices that move, prices that come back, a print that moves nothing, and the pointer
    // moving over the axis between prints.
    void saveTickShots(const QString& dir) {
        QWidget* w = chart->widget();
        const double last = chart->series().liveBar().formingBar().realClose;
        struct Step {
            double move;    // the print's price from the last close
            QPoint pointer; // where the pointer moves first; (-1, -1) stays
        };
        const Step steps[] = {{0.25, {-1, -1}},   {0.25, {-1, -1}},   {-0.5, {-1, -1}}, {1.0, {-1, -1}},
                              {1.0, {1500, 400}}, {0.0, {-1, -1}},    {-2.5, {-1, -1}}, {-2.5, {1530, 440}},
                              {3.0, {-1, -1}},    {0.25, {900, 400}}, {0.25, {-1, -1}}, {-0.75, {-1, -1}}};
        int n = 0;
        for (const Step& s : steps) {
            if (s.pointer.x() >= 0) {
                QMouseEvent move(QEvent::MouseMove, QPointF(s.pointer), w->mapToGlobal(QPointF(s.pointer)),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &move);
            }
            chart->setLastTrades({TradeTick{QStringLiteral("ES"), last + s.move, 1, n % 2 == 0, 0}});
            QMetaObject::invokeMethod(w, "onFrameTick", Qt::DirectConnection);
            QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
            const QImage shown = w->screen()->grabWindow(w->winId()).toImage();
            shown.save(dir + QStringLiteral("/tick-%1.png").arg(++n, 2, 10, QLatin1Char('0')));
        }
    }
};

BenchChart& benchChart() {
    static BenchChart& b = chartbench::keep<BenchChart>();
    return b;
}

void BM_ChartColdFrame(benchmark::State& state) {
    BenchChart& b = benchChart();
    for (auto _ : state) {
        b.chart->series().invalidateData();
        benchmark::DoNotOptimize(b.chart->scene().renderSceneToImage());
    }
}
BENCHMARK(BM_ChartColdFrame)->Unit(benchmark::kMillisecond);

void BM_PeerQPainterCandles(benchmark::State& state) {
    chartbench::ensureApp();
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> open(kBars), high(kBars), low(kBars), close(kBars);
    double price = 5000;
    for (int i = 0; i < kBars; ++i) {
        open[size_t(i)] = price;
        price += std::round((std::sin(i * 0.37) * 3 + std::cos(i * 0.11)) * 4) / 4;
        close[size_t(i)] = price;
        high[size_t(i)] = std::max(open[size_t(i)], price) + 1.5;
        low[size_t(i)] = std::min(open[size_t(i)], price) - 1.5;
    }
    const double lo = *std::min_element(low.begin(), low.end()), hi = *std::max_element(high.begin(), high.end());
    const auto y = [&](double p) { return 50 + (hi - p) / (hi - lo) * (kH - 72); };
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(2, 2, 2));
        const int first = kBars - 1528;
        for (int i = first; i < kBars; ++i) {
            const double x = 8 + (i - first) + 0.5;
            const bool up = close[size_t(i)] >= open[size_t(i)];
            const QColor c = up ? QColor(59, 130, 246) : QColor(208, 59, 59);
            p.fillRect(QRectF(x, y(high[size_t(i)]), 1, y(low[size_t(i)]) - y(high[size_t(i)])), c);
        }
        p.end();
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_PeerQPainterCandles)->Unit(benchmark::kMillisecond);

// The fuller peer: the frame a plain QPainter chart of the same size draws for the same 1,528
// bars at one pixel a bar (each bar its high-low wick and the open and close ticks, as the chart
// draws them at that width), with the price and time grid, the header line, the price and time
// labels on the axes, the last price's line and tag, and a dashed crosshair with its two labels.
// It is written the way that keeps QPainter fast: every line is an opaque rectangle (the grid's
// colour taken over the background once, the dashes as short rectangles), so none of it goes
// through Qt's span blending or its worker pool.
void BM_PeerQPainterChart(benchmark::State& state) {
    chartbench::ensureApp();
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> open(kBars), high(kBars), low(kBars), close(kBars);
    double price = 5000;
    for (int i = 0; i < kBars; ++i) {
        open[size_t(i)] = price;
        price += std::round((std::sin(i * 0.37) * 3 + std::cos(i * 0.11)) * 4) / 4;
        close[size_t(i)] = price;
        high[size_t(i)] = std::max(open[size_t(i)], price) + 1.5;
        low[size_t(i)] = std::min(open[size_t(i)], price) - 1.5;
    }
    const int first = kBars - 1528;
    const double lo = *std::min_element(low.begin() + first, low.end());
    const double hi = *std::max_element(high.begin() + first, high.end());
    const int plotLeft = 8, plotTop = 47, plotRight = 8 + 1528, plotBottom = kH - 22;
    const auto y = [&](double p) { return int(std::lround(plotTop + (hi - p) / (hi - lo) * (plotBottom - plotTop))); };
    QFont font(QStringLiteral("monospace"));
    font.setPixelSize(10);
    const QColor bg(2, 2, 2), panel(10, 10, 12), up(59, 130, 246), down(208, 59, 59), grid(11, 11, 11),
        text(200, 204, 210), dim(112, 119, 128), border(58, 58, 66), hair(80, 84, 90);
    const double step = 2.5;
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), bg);
        p.setFont(font);
        // Header line.
        p.fillRect(QRect(0, 0, kW, 24), panel);
        p.fillRect(QRect(0, 24, kW, 1), border);
        p.setPen(text);
        const char* header[] = {"ES", "1M", "RTH", "5007.50", "+6.50 (+0.13%)", "0:30", "VIEW 1528/5000"};
        int hx = 8;
        for (const char* h : header) {
            p.drawText(QPoint(hx, 16), QString::fromLatin1(h));
            hx += 90;
        }
        // Grid and its labels.
        p.setPen(dim);
        for (double v = std::ceil(lo / step) * step; v <= hi; v += step) {
            p.fillRect(QRect(plotLeft, y(v), plotRight - plotLeft, 1), grid);
            p.drawText(QPoint(plotRight + 8, y(v) + 4), QString::number(v, 'f', 2));
        }
        for (int x = plotLeft + 92; x < plotRight; x += 92) {
            p.fillRect(QRect(x, plotTop, 1, plotBottom - plotTop), grid);
            p.drawText(QPoint(x - 14, kH - 8),
                       QStringLiteral("%1:%2").arg(x / 60 % 24).arg(x % 60, 2, 10, QLatin1Char('0')));
        }
        // The bars: wick, open tick on the left, close tick on the right.
        for (int i = first; i < kBars; ++i) {
            const int x = plotLeft + (i - first);
            const QColor& c = close[size_t(i)] >= open[size_t(i)] ? up : down;
            const int yh = y(high[size_t(i)]), yl = y(low[size_t(i)]);
            p.fillRect(QRect(x, yh, 1, yl - yh), c);
            p.fillRect(QRect(x - 2, y(open[size_t(i)]), 2, 1), c);
            p.fillRect(QRect(x + 1, y(close[size_t(i)]), 2, 1), c);
        }
        // Last price line and tag.
        const int last = y(close.back());
        p.fillRect(QRect(plotLeft, last, plotRight - plotLeft, 1), up);
        p.fillRect(QRect(plotRight, last - 7, 64, 14), up);
        p.setPen(Qt::white);
        p.drawText(QPoint(plotRight + 5, last + 4), QString::number(close.back(), 'f', 2));
        // Crosshair, dashed four on four, with its price and time labels.
        for (int t = plotTop; t < plotBottom; t += 8)
            p.fillRect(QRect(900, t, 1, std::min(4, plotBottom - t)), hair);
        for (int t = plotLeft; t < plotRight; t += 8)
            p.fillRect(QRect(t, 400, std::min(4, plotRight - t), 1), hair);
        p.fillRect(QRect(kW - 64, 393, 64, 14), border);
        p.fillRect(QRect(870, plotBottom + 2, 60, 14), border);
        p.setPen(text);
        p.drawText(QPoint(kW - 59, 404),
                   QString::number(hi - double(400 - plotTop) / (plotBottom - plotTop) * (hi - lo), 'f', 2));
        p.drawText(QPoint(875, plotBottom + 13), QStringLiteral("13:33 ET"));
        p.end();
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_PeerQPainterChart)->Unit(benchmark::kMillisecond);

void BM_ChartLivePath(benchmark::State& state) {
    BenchChart& b = benchChart();
    TradeTickList batch;
    for (int i = 0; i < 50; ++i)
        batch.append(TradeTick{QStringLiteral("ES"), 0, 1, i % 2 == 0, 0});
    double price = b.chart->series().liveBar().formingBar().realClose;
    int step = 0;
    for (auto _ : state) {
        for (TradeTick& t : batch)
            t.price = price + 0.25 * ((step++ % 8) - 4);
        b.chart->setLastTrades(batch);
        b.chart->widget()->repaint();
    }
}
BENCHMARK(BM_ChartLivePath)->Unit(benchmark::kMicrosecond);

// Counts the paints that reach a widget.
class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The live path as a trader's screen drives it: prints every 2 ms pushed on a 60 Hz trade bus
// from a thread of their own, as the stream thread pushes them, handed to the chart through the
// event loop, the chart's own frame tick and the paints Qt sends, for one second an iteration.
// The time is the window thread's CPU time per frame shown (the peer of the repaint by hand
// above, whose time is the same work without the event loop); the pushes cost the window thread
// nothing, as on a trader's screen.
void BM_ChartLiveThroughTheEventLoop(benchmark::State& state) {
    BenchChart& b = benchChart();
    TradeBus bus(60, 131072);
    ChartParts* const shown = b.chart;
    QObject::connect(
        &bus, &TradeBus::tradesReceived, shown->widget(), [shown](const TradeTickList& batch) { shown->setLastTrades(batch); },
        Qt::QueuedConnection);
    const double price = b.chart->series().liveBar().formingBar().realClose;
    std::atomic<bool> feeding{true};
    std::thread feed([&] {
        const TradeBus::SymbolTag es = TradeBus::symbolTag(QStringLiteral("ES"));
        auto due = std::chrono::steady_clock::now();
        for (int step = 0; feeding.load(std::memory_order_relaxed); ++step) {
            bus.pushTrade(es, price + 0.25 * ((step % 8) - 4), 1, step % 2 == 0, 0);
            due += std::chrono::milliseconds(2);
            std::this_thread::sleep_until(due);
        }
    });
    PaintCount count;
    b.chart->widget()->installEventFilter(&count);
    double frames = 0, cpu = 0;
    for (auto _ : state) {
        const int paints = count.paints;
        const double c0 = threadCpuMs();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double spent = threadCpuMs() - c0;
        const int shown = std::max(count.paints - paints, 1);
        frames += shown;
        cpu += spent;
        state.SetIterationTime(spent / shown / 1000.0);
    }
    feeding.store(false, std::memory_order_relaxed);
    feed.join();
    QCoreApplication::processEvents(); // the last batch's queued call, while the bus still exists
    b.chart->widget()->removeEventFilter(&count);
    state.counters["frames_per_s"] = frames / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["cpu_ms_per_frame"] = cpu / std::max(frames, 1.0);
}
BENCHMARK(BM_ChartLiveThroughTheEventLoop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ChartCrosshairMove(benchmark::State& state) {
    BenchChart& b = benchChart();
    int x = 200;
    for (auto _ : state) {
        x = x >= 1400 ? 200 : x + 7;
        b.chart->view().setPointerForTest(x, 420);
        b.chart->widget()->repaint(b.chart->framePacing().cursorDamageRegion());
    }
}
BENCHMARK(BM_ChartCrosshairMove)->Unit(benchmark::kMicrosecond);

void BM_ChartLayerSyncRaster(benchmark::State& state) {
    BenchChart& b = benchChart();
    for (auto _ : state) {
        b.chart->invalidateLayer();
        b.chart->widget()->repaint();
    }
}
BENCHMARK(BM_ChartLayerSyncRaster)->Unit(benchmark::kMillisecond);

// A line chart re-records its layer when the live price moves (the geometry stays), so the
// new layer is rasterised in the background while the old image stays on screen.
void BM_ChartLayerBackgroundAdoption(benchmark::State& state) {
    BenchChart& b = benchChart();
    b.chart->series().setChartType(ChartType::Line);
    b.chart->widget()->repaint();
    double price = b.chart->series().liveBar().formingBar().realClose;
    int step = 0;
    for (auto _ : state) {
        const uint64_t adopted = b.chart->frameCaches().adoptedImages();
        b.chart->setLastTrade(QStringLiteral("ES"), price + 0.25 * ((step++ % 8) - 4), 1, true);
        b.chart->widget()->repaint();
        while (b.chart->frameCaches().adoptedImages() == adopted && b.chart->frameCaches().backgroundRasterRunning()) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
        b.chart->widget()->repaint();
    }
    b.chart->series().setChartType(ChartType::Candles);
}
BENCHMARK(BM_ChartLayerBackgroundAdoption)->Unit(benchmark::kMillisecond);

// A drag of the chart with 200 drawings on it against the same drag without them: each frame of
// a pan shows the painted drawings shifted instead of painting them again.
struct PanBenchChart {
    EngineHandle engine;
    std::unique_ptr<OwnedChart> chartOwner;
    ChartParts* chart = nullptr;
    QList<LevelObject> drawings;
    PanBenchChart() {
        chartbench::ensureApp();
        qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
        chartOwner = std::make_unique<OwnedChart>(&engine);
        chart = chartOwner->get();
        chart->series().setNowForTest(chartbench::kLastStartSec * 1000 + 30000);
        chart->widget()->resize(kW, kH);
        chart->setTimeframe("1m");
        chart->setEditsLevels(true);
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kBars));
        while (chart->series().barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Viewport& vp = chart->view().viewportToMove();
        vp.barWidth = 4.0f;
        vp.visibleBars = 382;
        vp.first = kBars - 382 - 200;
        chart->widget()->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->widget()->repaint();
        const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
        const uint64_t first = chart->view().layout().visibleFirst, count = chart->view().layout().visibleCount;
        const int64_t t0 = (chartbench::kLastStartSec - int64_t(kBars - 1) * 60) * 1000;
        const LevelKind kinds[] = {LevelKind::Horizontal, LevelKind::Trendline, LevelKind::Zone,     LevelKind::Rect,
                                   LevelKind::Fib,        LevelKind::Channel,   LevelKind::Vertical, LevelKind::Arrow};
        for (int i = 0; i < 200; ++i) {
            LevelObject o;
            o.id = i + 1;
            o.symbol = "ES";
            o.kind = kinds[i % 8];
            o.price1 = std::round((lo + (hi - lo) * (0.1 + 0.8 * double(i % 37) / 37.0)) * 4) / 4;
            o.price2 = o.price1 - 6;
            o.price3 = o.price1 + 12;
            const uint64_t a = first + uint64_t(i * 7) % std::max<uint64_t>(count - 40, 1);
            o.t1Ms = t0 + int64_t(a) * 60000;
            o.t2Ms = o.t1Ms + 20 * 60000;
            o.t3Ms = o.t1Ms + 30 * 60000;
            o.colorIndex = 2 + i % 10;
            drawings.append(o);
        }
    }
    void mouse(QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, chart->widget()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(chart->widget(), &e);
    }
};

void BM_ChartPanFrameWith200Drawings(benchmark::State& state) {
    static PanBenchChart& b = chartbench::keep<PanBenchChart>();
    b.chart->drawings().setLevels(state.range(0) ? b.drawings : QList<LevelObject>{});
    b.chart->widget()->repaint();
    const QPointF press(800, 450);
    b.mouse(QEvent::MouseButtonPress, press);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by a few bars, so the view stays among the drawings.
        const int k = step++ % 16;
        b.mouse(QEvent::MouseMove, press + QPointF(4.0 * (k < 8 ? k : 16 - k), 0));
        b.chart->widget()->repaint();
    }
    b.mouse(QEvent::MouseButtonRelease, press);
    state.counters["shifted"] = double(b.chart->drawings().drawingsShiftedFramesForTest());
}
BENCHMARK(BM_ChartPanFrameWith200Drawings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    chartbench::releaseKept();
    return 0;
}
