// The indicator windows' hot spots, each beside its peer: the order-flow gauge's per-print take
// (a print of its symbol and one of another) against a plain case-insensitive compare; the bar
// cache's hit against its miss; the support and resistance pivot scan at LOOKBACK 1000 with
// PIVOT 20 and the swing-pattern scan against a monotonic-deque window maximum over the same
// bars; and one paint of each window at 1920 x 1080.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

#include "data/BarCache.h"
#include "panels/indicators/AnchoredVwapWindow.h"
#include "panels/indicators/ChoppinessWindow.h"
#include "panels/indicators/CvdWindow.h"
#include "panels/indicators/DonchianWindow.h"
#include "panels/indicators/FibonacciWindow.h"
#include "panels/indicators/IchimokuWindow.h"
#include "panels/indicators/ObvWindow.h"
#include "panels/indicators/OrderflowGaugeWindow.h"
#include "panels/indicators/PatternRecognitionWindow.h"
#include "panels/indicators/PivotPointsWindow.h"
#include "panels/indicators/SRDetectorWindow.h"
#include "panels/indicators/SqueezeWindow.h"
#include "panels/indicators/WilliamsRWindow.h"
#include "panels/indicators/indicators.h"

using namespace quorvane;

namespace {

// The application is made on the first call, and later calls find the instance and do nothing.
// argc, name and argv are static because QApplication keeps referring to them for as long as it
// lives, which here is until the process ends.
void indicatorBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_indicators";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // A platform already chosen in the environment is kept. The variable has to be set before
        // QApplication is constructed, since the platform plugin is picked there.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
    }
}

// Builds the same bars on each call, with no random source, so runs stay comparable. Each bar
// opens at the previous close, and high and low reach 0.4 past the body, so both open and close
// lie between them. Bar 0 opens at 100 and closes at 100 + 0 + 0.6 = 100.6, giving a high of
// 101.0, a low of 99.6 and a volume of 1000 split 550 to 450.
std::vector<QuorvaneBar> indicatorBenchBars(int n) {
    std::vector<QuorvaneBar> out;
    double close = 100;
    for (int i = 0; i < n; ++i) {
        QuorvaneBar b{};
        b.time = 1'700'000'000 + int64_t(i) * 60;
        b.open = close;
        close += std::sin(i * 0.37) * 1.3 + std::cos(i * 0.011) * 0.6;
        b.close = close;
        b.high = std::max(b.open, b.close) + 0.4;
        b.low = std::min(b.open, b.close) - 0.4;
        b.volume = 1000 + i % 7;
        b.buy_volume = b.volume * 0.55;
        b.sell_volume = b.volume * 0.45;
        out.push_back(b);
    }
    return out;
}

// A print of the gauge's symbol (a contract of its root) and one of another symbol.
void BM_GaugeIngest(benchmark::State& state, const char* traded) {
    // One gauge takes the prints of the whole run, and the symbol is converted before the loop, so
    // neither construction is timed.
    OrderflowGauge g;
    const QString sym = QString::fromLatin1(traded);
    for (auto _ : state)
        g.ingest(sym, 5000.25, 1, true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_GaugeIngest, matching, "ESZ5");
BENCHMARK_CAPTURE(BM_GaugeIngest, other, "NQZ5");

void BM_PeerCaseInsensitiveCompare(benchmark::State& state) {
    const QString wanted = QStringLiteral("ES"), traded = QStringLiteral("ESZ5");
    double sum = 0;
    for (auto _ : state) {
        if (QStringView(traded).startsWith(wanted, Qt::CaseInsensitive))
            sum += 1;
        // Keeps the sum, and with it the compare, from being optimized away.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerCaseInsensitiveCompare);

void BM_BarCacheHit(benchmark::State& state) {
    const std::vector<QuorvaneBar> bars = indicatorBenchBars(250);
    BarCache::instance().clearForTest();
    // An untimed first call with the very arguments the loop repeats, so the bars are already
    // stored when timing starts. The cache is one instance for the process, hence the clearing
    // before it.
    BarCache::instance().getWith([&] { return bars; }, 250, 42, 1'000'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(BarCache::instance().getWith([&] { return bars; }, 250, 42, 1'000'000));
}
BENCHMARK(BM_BarCacheHit);

void BM_BarCacheMiss(benchmark::State& state) {
    const std::vector<QuorvaneBar> bars = indicatorBenchBars(250);
    BarCache::instance().clearForTest();
    for (auto _ : state)
        benchmark::DoNotOptimize(BarCache::instance().getWith([&] { return bars; }, 250, 43, -1));
}
BENCHMARK(BM_BarCacheMiss);

void BM_SupportResistanceLookback1000Pivot20(benchmark::State& state) {
    const std::vector<QuorvaneBar> bars = indicatorBenchBars(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(indicators::supportResistance(bars, 20, 0.5));
}
BENCHMARK(BM_SupportResistanceLookback1000Pivot20);

void BM_SwingPatternScan(benchmark::State& state) {
    const std::vector<QuorvaneBar> bars = indicatorBenchBars(250);
    for (auto _ : state)
        benchmark::DoNotOptimize(indicators::swingStructure(bars, 5, 1.0, 30));
}
BENCHMARK(BM_SwingPatternScan);

// The peer: the maximum of every 41-bar window (a pivot's both sides at PIVOT 20) in one pass.
void BM_PeerMonotonicDequeWindowMax(benchmark::State& state) {
    const std::vector<QuorvaneBar> bars = indicatorBenchBars(1000);
    // 20 bars on each side plus the pivot itself: 20 + 1 + 20 = 41.
    const std::size_t width = 41;
    for (auto _ : state) {
        // Holds indices rather than highs, so that the front can be dropped by age. Their highs
        // fall strictly from front to back, which makes the front the window's maximum.
        std::deque<std::size_t> q;
        double acc = 0;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            // An equal high is dropped too, as the newer bar stays in the window longer. Each
            // index is pushed once and popped at most once, so the pass is linear in the bars.
            while (!q.empty() && bars[q.back()].high <= bars[i].high)
                q.pop_back();
            q.push_back(i);
            // At i = 41, index 0 gives 0 + 41 <= 41 and leaves, so the window is bars 1 to 41. One
            // check per bar is enough because the window moves by one, and the index just pushed
            // never qualifies, so the deque is not empty below.
            if (q.front() + width <= i)
                q.pop_front();
            acc += bars[q.front()].high;
        }
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_PeerMonotonicDequeWindowMax);

template <typename Window>
void BM_IndicatorPaint(benchmark::State& state) {
    indicatorBenchApp();
    const std::vector<QuorvaneBar> bars = indicatorBenchBars(1000);
    Window w(nullptr, nullptr);
    // The source captures the bars by reference, so they are declared before the window and
    // outlive it.
    w.setBarSourceForTest([&](int count, uint64_t) {
        // Hands out the newest bars: a count of 250 gives bars 750 to 999. The min keeps a count
        // above 1000 from stepping before the beginning and gives all the bars instead.
        return std::vector<QuorvaneBar>(bars.end() - std::min<int>(count, int(bars.size())), bars.end());
    });
    // Emptied before the window recomputes, so that entries left by an earlier benchmark cannot
    // answer in place of this source.
    BarCache::instance().clearForTest();
    w.onParamsChanged();
    w.resize(1920, 1080);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        w.paintContentOnto(p);
    }
}
BENCHMARK(BM_IndicatorPaint<DonchianWindow>);
BENCHMARK(BM_IndicatorPaint<SqueezeWindow>);
BENCHMARK(BM_IndicatorPaint<IchimokuWindow>);
BENCHMARK(BM_IndicatorPaint<ChoppinessWindow>);
BENCHMARK(BM_IndicatorPaint<SRDetectorWindow>);
BENCHMARK(BM_IndicatorPaint<PivotPointsWindow>);
BENCHMARK(BM_IndicatorPaint<FibonacciWindow>);
BENCHMARK(BM_IndicatorPaint<CvdWindow>);
BENCHMARK(BM_IndicatorPaint<ObvWindow>);
BENCHMARK(BM_IndicatorPaint<WilliamsRWindow>);
BENCHMARK(BM_IndicatorPaint<AnchoredVwapWindow>);

template <typename Window>
void BM_WidgetPaint(benchmark::State& state, const std::function<void(Window&)>& feed) {
    indicatorBenchApp();
    Window w;
    feed(w);
    w.resize(1920, 1080);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        w.render(&image);
}

void BM_OrderflowGaugePaint(benchmark::State& state) {
    BM_WidgetPaint<OrderflowGaugeWindow>(state, [](OrderflowGaugeWindow& g) {
        for (int i = 0; i < 2400; ++i) {
            // Prices cycle through 17 quarter-point levels, sizes through 1 to 5, and the flag is
            // true for two prints in three. Print 20 has price 5000.75, size 1 and flag true.
            g.ingestTrade(QStringLiteral("ES"), 5000 + (i % 17) * 0.25, 1 + i % 5, i % 3 != 0);
            g.onTick();
        }
    });
}
BENCHMARK(BM_OrderflowGaugePaint);

void BM_PatternPaint(benchmark::State& state) {
    indicatorBenchApp();
    const std::vector<QuorvaneBar> bars = indicatorBenchBars(250);
    PatternRecognitionWindow w(nullptr, nullptr);
    // Ignores the requested count and gives all 250 bars.
    w.setBarSourceForTest([&](int, uint64_t) { return bars; });
    BarCache::instance().clearForTest();
    // Called after the source is set and the cache emptied, and outside the loop, so its cost is
    // not part of the paint time.
    w.recompute();
    w.resize(1920, 1080);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        w.render(&image);
}
BENCHMARK(BM_PatternPaint);

} // namespace
