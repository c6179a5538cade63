// A series that closes at or below zero (crude through zero, a bad print of 0) in the windows that
// read log returns: such a bar has no return, so it is left out and counted, and the figures are
// those of the bars above zero. Read as returns of 0, a series mostly below zero was the calmest
// market there is: HMM "CALM · σ 0.00000", a vol of next to nothing.
#include <gtest/gtest.h>

#include <QSpinBox>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QuantFixture.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/AnomalyDetectorWindow.h"
#include "quant/CusumWindow.h"
#include "quant/FftPeriodogramWindow.h"
#include "quant/HmmRegimeWindow.h"
#include "quant/HurstDfaWindow.h"
#include "quant/VolForecastWindow.h"
#include "quant/anomaly.h"
#include "quant/cusum.h"
#include "quant/ewma.h"
#include "quant/hmm.h"
#include "quant/hurst.h"
#include "quant/periodogram.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

namespace {

// 250 daily bars: a wobbling fall from 18 with a bad print of 0 on day 30 and a 30 % jump on
// day 60, through zero near day 109 and on down to about -110. Volumes wobble, with a burst on
// day 60.
std::vector<QuorvaneBar> crudeBars() {
    std::vector<QuorvaneBar> bars = dayBars(0, 250, [](int d) {
        const double wave = 0.6 * std::sin(0.7 * d) + 0.3 * std::sin(1.9 * d);
        if (d == 30)
            return 0.0;
        if (d < 100)
            return (18.0 - 0.1 * d + wave) * (d >= 60 ? 1.3 : 1.0);
        return 7.0 - 0.78 * (d - 100) + wave;
    });
    for (std::size_t i = 0; i < bars.size(); ++i)
        bars[i].volume = 1000.0 + 200.0 * std::sin(0.9 * double(i)) + (i == 60 ? 9000.0 : 0.0);
    return bars;
}

std::vector<QuorvaneBar> aboveZero(const std::vector<QuorvaneBar>& bars) {
    std::vector<QuorvaneBar> out;
    for (const QuorvaneBar& b : bars)
        if (b.close > 0)
            out.push_back(b);
    return out;
}

// One window: how it is made, the figures it shows, and the same figures worked out directly
// from closes (and volumes).
struct Window {
    const char* name;
    const char* picture;
    std::function<std::unique_ptr<PerfPanel>(EngineHandle*, SymbolBus*)> make;
    std::function<std::vector<double>(PerfPanel&)> figures;
    std::function<std::vector<double>(const std::vector<QuorvaneBar>&)> direct;
    std::function<std::size_t(PerfPanel&)> dropped;
};

template <class W>
std::function<std::unique_ptr<PerfPanel>(EngineHandle*, SymbolBus*)> maker() {
    return [](EngineHandle* e, SymbolBus* b) { return std::make_unique<W>(e, b); };
}

template <class W>
W& as(PerfPanel& p) {
    return static_cast<W&>(p);
}

// Nothing while no states were decoded: the model's fields then hold an earlier fit.
std::vector<double> hmmFigures(const hmm::Model& m, const std::vector<int>& states) {
    if (states.empty())
        return {};
    std::vector<double> out{m.mu[0], m.mu[1], m.sigma[0], m.sigma[1], m.A[0], m.A[1], m.A[2], m.A[3]};
    out.insert(out.end(), states.begin(), states.end());
    return out;
}

std::vector<double> hurstFigures(const hurst::Estimate& e) {
    if (!e.valid)
        return {};
    std::vector<double> out{e.hRs, e.hDfa, double(e.returns), double(e.rs.size()), double(e.dfa.size())};
    return out;
}

std::vector<double> cusumFigures(const cusum::Run& r) {
    if (r.plus.empty())
        return {};
    std::vector<double> out = r.plus;
    out.insert(out.end(), r.minus.begin(), r.minus.end());
    out.insert(out.end(), r.points.begin(), r.points.end());
    out.push_back(r.sigma);
    return out;
}

std::vector<double> spectrumFigures(const periodogram::Spectrum& s) {
    if (s.n == 0)
        return {};
    std::vector<double> out = s.power;
    out.push_back(s.n);
    out.push_back(s.peak);
    out.push_back(s.second);
    return out;
}

std::vector<double> scanFigures(const anomaly::Scan& s) {
    std::vector<double> out = s.scores;
    for (const anomaly::Flag& f : s.flags)
        out.push_back(f.index);
    return out;
}

std::vector<Window> windows() {
    return {
        {"HMM", "hmm", maker<HmmRegimeWindow>(),
         [](PerfPanel& p) { return hmmFigures(as<HmmRegimeWindow>(p).model(), as<HmmRegimeWindow>(p).states()); },
         [](const std::vector<QuorvaneBar>& bars) {
             const std::vector<double> c = closesOf(bars);
             std::vector<double> r;
             for (std::size_t t = 0; t + 1 < c.size(); ++t)
                 r.push_back(std::log(c[t + 1] / c[t]));
             const hmm::Model m = hmm::fit(r);
             std::vector<int> states = hmm::viterbi(m, r);
             states.push_back(states.back());
             return hmmFigures(m, states);
         },
         [](PerfPanel& p) { return as<HmmRegimeWindow>(p).dropped(); }},
        {"vol forecast", "vol", maker<VolForecastWindow>(),
         [](PerfPanel& p) { return as<VolForecastWindow>(p).forecast().history; },
         [](const std::vector<QuorvaneBar>& bars) { return ewma::compute(closesOf(bars), 0.94, 10).history; },
         [](PerfPanel& p) { return as<VolForecastWindow>(p).dropped(); }},
        {"CUSUM", "cusum", maker<CusumWindow>(), [](PerfPanel& p) { return cusumFigures(as<CusumWindow>(p).run()); },
         [](const std::vector<QuorvaneBar>& bars) { return cusumFigures(cusum::run(closesOf(bars), 0.5, 5.0, 60)); },
         [](PerfPanel& p) { return as<CusumWindow>(p).dropped(); }},
        {"anomaly", "anomaly", maker<AnomalyDetectorWindow>(),
         [](PerfPanel& p) { return scanFigures(as<AnomalyDetectorWindow>(p).scan()); },
         [](const std::vector<QuorvaneBar>& bars) {
             std::vector<double> volumes;
             for (const QuorvaneBar& b : bars)
                 volumes.push_back(b.volume);
             return scanFigures(anomaly::scan(closesOf(bars), volumes, 30, 3.0));
         },
         [](PerfPanel& p) { return as<AnomalyDetectorWindow>(p).dropped(); }},
        {"Hurst", "hurst", maker<HurstDfaWindow>(), [](PerfPanel& p) { return hurstFigures(as<HurstDfaWindow>(p).estimate()); },
         [](const std::vector<QuorvaneBar>& bars) {
             return hurstFigures(hurst::estimate(hurst::logReturns(closesOf(bars))));
         },
         [](PerfPanel& p) { return as<HurstDfaWindow>(p).dropped(); }},
        {"FFT", "fft",
         [](EngineHandle* e, SymbolBus* b) {
             // The longest window, so it reads all 250 bars as the others do.
             auto w = std::make_unique<FftPeriodogramWindow>(e, b);
             w->lengthBox()->setValue(256);
             return w;
         },
         [](PerfPanel& p) { return spectrumFigures(as<FftPeriodogramWindow>(p).spectrum()); },
         [](const std::vector<QuorvaneBar>& bars) { return spectrumFigures(periodogram::compute(closesOf(bars), 256)); },
         [](PerfPanel& p) { return as<FftPeriodogramWindow>(p).dropped(); }},
    };
}

void expectSame(const std::vector<double>& actual, const std::vector<double>& expected, const QString& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what.toStdString();
    int off = 0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        off += near(actual[i], expected[i], 1e-12) ? 0 : 1;
    EXPECT_EQ(off, 0) << what.toStdString() << ": figures that differ, of " << actual.size();
}

} // namespace

class QuantBelowZero : public ::testing::Test {
protected:
    void SetUp() override { BarCache::instance().clearForTest(); }
    void TearDown() override { BarCache::instance().clearForTest(); }
    void ingest(const char* symbol, const std::vector<QuorvaneBar>& bars) {
        engine.ingestBars(EngineHandle::seedForKey(QString::fromLatin1(symbol)), bars);
    }
    EngineHandle engine;
};

// Each window reads the crude series as its bars above zero: the bad print and the bars below
// zero are left out (a return then runs from the close before them to the close after),
// and the footer counts them.
TEST_F(QuantBelowZero, BarsAtOrBelowZeroAreLeftOutAndCounted) {
    const std::vector<QuorvaneBar> crude = crudeBars();
    const std::vector<QuorvaneBar> kept = aboveZero(crude);
    const std::size_t left = crude.size() - kept.size();
    ASSERT_GT(left, crude.size() / 2) << "a series mostly below zero";
    ASSERT_GE(kept.size(), 65u) << "enough bars above zero for every window";
    ingest("CRUDE", crude);
    const QString note = QStringLiteral("%1 bar times with a close <= 0 left out").arg(left);
    for (const Window& c : windows()) {
        SymbolBus bus;
        std::unique_ptr<PerfPanel> w = c.make(&engine, &bus);
        bus.setSymbol(QStringLiteral("CRUDE"));
        expectSame(c.figures(*w), c.direct(kept), QString::fromLatin1(c.name));
        EXPECT_EQ(c.dropped(*w), left) << c.name;
        painted(*w, (std::string("quant-below-zero-") + c.picture + ".png").c_str());
        EXPECT_TRUE(paintedWords(*w).says(note)) << c.name << ": " << paintedWords(*w).all().join(u'|').toStdString();
    }
}

// The HMM window as the trader read crude through zero: a calm state of no width at all.
TEST_F(QuantBelowZero, TheHmmWindowFitsTheMovesAboveZero) {
    ingest("CRUDE", crudeBars());
    SymbolBus bus;
    HmmRegimeWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("CRUDE"));
    EXPECT_GT(w.model().sigma[0], 1e-3) << w.stateRow(0).toStdString();
    EXPECT_EQ(std::size_t(w.returns()) + 1, w.closes().size());
}

// A bar's age in the anomaly list and the CUSUM status counts every bar read, the ones left out
// among them: the day-60 burst is 189 bars old on a chart of 250 however many bars after it
// closed below zero.
TEST_F(QuantBelowZero, AgesCountTheBarsLeftOut) {
    ingest("CRUDE", crudeBars());
    SymbolBus bus;
    AnomalyDetectorWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("CRUDE"));
    EXPECT_TRUE(paintedWords(w).says(QStringLiteral("60 (189 ago)"))) << paintedWords(w).all().join(u'|').toStdString();
}

// With every bar read at or below zero there is nothing to read: each window shows its empty
// state and says why, rather than waiting for bars it has.
TEST_F(QuantBelowZero, ASeriesAllBelowZeroSaysWhyItShowsNothing) {
    ingest("NEGATIVE", dayBars(0, 250, [](int d) { return -5.0 - 0.1 * d + std::sin(0.7 * d); }));
    for (const Window& c : windows()) {
        SymbolBus bus;
        std::unique_ptr<PerfPanel> w = c.make(&engine, &bus);
        bus.setSymbol(QStringLiteral("NEGATIVE"));
        EXPECT_EQ(c.dropped(*w), 250u) << c.name;
        EXPECT_TRUE(c.figures(*w).empty()) << c.name;
        EXPECT_TRUE(paintedWords(*w).says(QStringLiteral("250 bar times with a close <= 0 left out"))) << c.name;
    }
}

// A series above zero is read as it always was: every bar, the figures of all its closes, no
// count in any footer.
TEST_F(QuantBelowZero, ASeriesAboveZeroIsReadWhole) {
    const std::vector<QuorvaneBar> share = fixtureBars("one_symbol.csv").value("AAPL");
    ASSERT_GE(share.size(), 200u);
    ingest("AAPL", share);
    for (const Window& c : windows()) {
        SymbolBus bus;
        std::unique_ptr<PerfPanel> w = c.make(&engine, &bus);
        bus.setSymbol(QStringLiteral("AAPL"));
        expectSame(c.figures(*w), c.direct(share), QString::fromLatin1(c.name));
        EXPECT_EQ(c.dropped(*w), 0u) << c.name;
        EXPECT_FALSE(paintedWords(*w).says(QStringLiteral("left out"))) << c.name;
    }
}
