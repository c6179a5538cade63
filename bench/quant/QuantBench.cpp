// The quant windows' heavy sums: the risk-of-ruin simulation at its worst (10 000 runs of
// 10 000 trades that neither ruin nor reach the target), per trade; the Granger window's
// least-squares solve at lag order 10 (239 rows of 21 columns); a whole Granger run at p = 10;
// the periodogram's direct DFT at n = 256 beside a radix-2 FFT of the same returns; the HMM
// window's 30 Baum-Welch steps on 249 returns; the Monte Carlo window at its largest (5000 paths
// of 365 days: the simulation with its per-day sorts, then the simulation and a paint on the desk's
// thread as RE-SIM ran before, beside the desk's share of RE-SIM now that the pool simulates).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

#include <chrono>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "data/WorkspaceBuildService.h"
#include "quant/MonteCarloWindow.h"
#include "quant/gbm.h"
#include "quant/granger.h"
#include "quant/hmm.h"
#include "quant/periodogram.h"
#include "quant/ruin.h"

using namespace quorvane;

namespace {

void BM_RuinWorstCase(benchmark::State& state) {
    ruin::Edge e;
    e.winRate = 0.5;
    e.winR = 1;
    e.lossR = 1;
    e.risk = 0.0005;  // equity never falls to 1 %
    e.targetR = 1000; // ten standard deviations of a 10 000-trade walk
    e.horizon = 10000;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        const ruin::Result r = ruin::simulate(e, seed++);
        benchmark::DoNotOptimize(r.mcRuin);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(ruin::kRuns) * e.horizon);
}
BENCHMARK(BM_RuinWorstCase)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<double> returnsOf(std::uint64_t seed, int n) {
    std::mt19937_64 rng(seed);
    std::vector<double> r(static_cast<std::size_t>(n));
    for (double& v : r)
        v = (ruin::uniform(rng) - 0.5) * 0.02;
    return r;
}

void BM_OlsRssLag10(benchmark::State& state) {
    const int p = 10;
    const std::vector<double> y = returnsOf(1, 249), x = returnsOf(2, 249);
    std::vector<std::vector<double>> rows;
    std::vector<double> targets;
    for (int t = p; t < 249; ++t) {
        std::vector<double> row{1.0};
        for (int l = 1; l <= p; ++l)
            row.push_back(y[std::size_t(t - l)]);
        for (int l = 1; l <= p; ++l)
            row.push_back(x[std::size_t(t - l)]);
        rows.push_back(row);
        targets.push_back(y[std::size_t(t)]);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(granger::olsRss(rows, targets));
}
BENCHMARK(BM_OlsRssLag10)->Unit(benchmark::kMicrosecond);

void BM_GrangerRunLag10(benchmark::State& state) {
    const std::vector<double> y = returnsOf(3, 249), x = returnsOf(4, 249);
    for (auto _ : state) {
        double best = 0;
        for (int k = 1; k <= 10; ++k)
            best = std::max({best, granger::grangerF(y, x, k).f, granger::grangerF(x, y, k).f});
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_GrangerRunLag10)->Unit(benchmark::kMicrosecond);

// The peer: an iterative radix-2 FFT giving the same bins' power.
std::vector<double> fftPower(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> a(x.begin(), x.end());
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
    std::vector<double> power(n / 2, 0.0);
    for (std::size_t k = 1; k < n / 2; ++k)
        power[k] = std::norm(a[k]);
    return power;
}

void BM_DftPower256(benchmark::State& state) {
    const std::vector<double> x = returnsOf(5, 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(periodogram::dftPower(x));
}
BENCHMARK(BM_DftPower256)->Unit(benchmark::kMicrosecond);

void BM_FftPower256Peer(benchmark::State& state) {
    const std::vector<double> x = returnsOf(5, 256);
    // The two agree bin for bin before either is timed.
    const std::vector<double> direct = periodogram::dftPower(x), fast = fftPower(x);
    for (std::size_t k = 1; k < direct.size(); ++k)
        if (std::abs(direct[k] - fast[k]) > 1e-9 * std::max(1e-12, direct[k]))
            state.SkipWithError("the FFT peer disagrees with the DFT");
    for (auto _ : state)
        benchmark::DoNotOptimize(fftPower(x));
}
BENCHMARK(BM_FftPower256Peer)->Unit(benchmark::kMicrosecond);

void BM_BaumWelch30On249(benchmark::State& state) {
    // Calm and stressed stretches so both states carry weight.
    std::vector<double> r = returnsOf(6, 249);
    for (std::size_t t = 100; t < 160; ++t)
        r[t] *= 4;
    for (auto _ : state) {
        const hmm::Model m = hmm::fit(r, 30);
        benchmark::DoNotOptimize(m.sigma[0]);
    }
}
BENCHMARK(BM_BaumWelch30On249)->Unit(benchmark::kMicrosecond);

void BM_MonteCarlo5000x365Simulate(benchmark::State& state) {
    gbm::Params params;
    params.days = 365;
    params.paths = 5000;
    std::mt19937_64 rng(7);
    for (auto _ : state) {
        const gbm::Fan fan = gbm::simulate(params, rng);
        benchmark::DoNotOptimize(fan.touch);
    }
}
BENCHMARK(BM_MonteCarlo5000x365Simulate)->Unit(benchmark::kMillisecond);

QApplication& benchApp() {
    static int argc = 1;
    static char name[] = "bench_quant";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The window at 5000 paths of 365 days from seed 7, at the size it opens docked.
void setUpFan(MonteCarloWindow& window) {
    window.reseedForTest(7);
    window.daysBox()->setValue(365);
    window.pathsBox()->setValue(5000);
    window.resize(960, 640);
}

// RE-SIM as it was, all on the desk's thread: the simulation, then the new fan's paint. The time
// the desk stood still for a click.
void BM_MonteCarlo5000x365SimulateAndPaint(benchmark::State& state) {
    benchApp();
    MonteCarloWindow window;
    setUpFan(window);
    QImage img(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        window.resimulateHereForBench();
        QPainter p(&img);
        window.paintContentOnto(p);
    }
}
BENCHMARK(BM_MonteCarlo5000x365SimulateAndPaint)->Unit(benchmark::kMillisecond);

// RE-SIM as it is: the desk's thread hands the simulation to the build pool and, once the fan
// is there, takes it and paints it. Timed is only the desk's share (the click, the fan's arrival
// and its paint), not the wait while the pool simulates.
void BM_MonteCarlo5000x365ResimDeskThread(benchmark::State& state) {
    benchApp();
    MonteCarloWindow window;
    setUpFan(window);
    QImage img(window.size(), QImage::Format_ARGB32_Premultiplied);
    int shown = 0;
    QObject::connect(&window, &MonteCarloWindow::simulated, [&shown] { ++shown; });
    for (auto _ : state) {
        const int before = shown;
        const auto t0 = std::chrono::steady_clock::now();
        window.onResimulate();
        const auto t1 = std::chrono::steady_clock::now();
        WorkspaceBuildService::instance().waitForDone();
        const auto t2 = std::chrono::steady_clock::now();
        while (shown == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QPainter p(&img);
        window.paintContentOnto(p);
        p.end();
        const auto t3 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
}
BENCHMARK(BM_MonteCarlo5000x365ResimDeskThread)->Unit(benchmark::kMillisecond)->UseManualTime();

// What a pointer moving over the fan costs: each move to another day repaints the window with
// its day card, the fan unchanged.
void BM_MonteCarlo5000x365HoverRepaint(benchmark::State& state) {
    benchApp();
    MonteCarloWindow window;
    setUpFan(window);
    window.resimulateHereForBench();
    QImage img(window.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&img);
        window.paintContentOnto(p);
    }
    int x = 300;
    for (auto _ : state) {
        x = x == 300 ? 500 : 300;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 300), QPointF(x, 300), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        QPainter p(&img);
        window.paintContentOnto(p);
    }
    if (window.hoverDay() < 0)
        state.SkipWithError("the pointer is off the fan");
}
BENCHMARK(BM_MonteCarlo5000x365HoverRepaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
