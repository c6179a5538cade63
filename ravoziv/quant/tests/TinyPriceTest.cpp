// A coin quoted far under a cent against the same moves at a share's price: every figure the quant
// windows work from returns, ranges or a fitted line reads the coin as it reads the share. The
// coin is the share's bars times 2^-31 (about 0.00000008), a scale that is exact in binary, so
// each return, ratio and ratio of ranges is bit for bit the share's and any difference is a
// threshold set in a share's units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "QuantFixture.h"
#include "core/Theme.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/AnomalyDetectorWindow.h"
#include "quant/CusumWindow.h"
#include "quant/HmmRegimeWindow.h"
#include "quant/RegimeClassifierWindow.h"
#include "quant/RegressionChannelWindow.h"
#include "quant/anomaly.h"
#include "quant/channel.h"
#include "quant/cusum.h"
#include "quant/ewma.h"
#include "quant/granger.h"
#include "quant/hurst.h"
#include "quant/pairstats.h"
#include "quant/periodogram.h"
#include "quant/regime.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

namespace {

const double kCoin = std::ldexp(1.0, -31);

std::vector<QuorvaneBar> shareBars() { return fixtureBars("one_symbol.csv").value("AAPL"); }

std::vector<QuorvaneBar> coinBars() {
    std::vector<QuorvaneBar> bars = shareBars();
    for (QuorvaneBar& b : bars) {
        b.open *= kCoin;
        b.high *= kCoin;
        b.low *= kCoin;
        b.close *= kCoin;
    }
    return bars;
}

std::vector<double> volumesOf(const std::vector<QuorvaneBar>& bars) {
    std::vector<double> v;
    for (const QuorvaneBar& b : bars)
        v.push_back(b.volume);
    return v;
}

// A second leg that moves on its own: the share's closes read backwards.
std::vector<double> otherLeg(std::vector<double> c) {
    std::reverse(c.begin(), c.end());
    return c;
}

struct Figure {
    const char* name;
    // The figures of one series (its bars as read), scale-free by their definition.
    std::function<std::vector<double>(const std::vector<QuorvaneBar>&)> of;
};

} // namespace

TEST(TinyPriceFigures, ACoinReadsAsTheSameMovesAtAShareLevel) {
    const std::vector<Figure> figures = {
        {"Hurst R/S and DFA",
         [](const auto& bars) {
             const hurst::Estimate e = hurst::estimate(hurst::logReturns(closesOf(bars)));
             return std::vector<double>{e.hRs, e.hDfa};
         }},
        {"EWMA volatility", [](const auto& bars) { return ewma::compute(closesOf(bars), 0.94, 10).history; }},
        {"CUSUM sums",
         [](const auto& bars) {
             const cusum::Run r = cusum::run(closesOf(bars), 0.5, 4.0, 30);
             std::vector<double> out = r.plus;
             out.insert(out.end(), r.minus.begin(), r.minus.end());
             for (int p : r.points)
                 out.push_back(p);
             return out;
         }},
        {"anomaly scores",
         [](const auto& bars) { return anomaly::scan(closesOf(bars), volumesOf(bars), 20, 2.5).scores; }},
        {"periodogram power", [](const auto& bars) { return periodogram::compute(closesOf(bars), 128).power; }},
        {"Granger paired returns",
         [](const auto& bars) {
             const std::vector<double> c = closesOf(bars);
             const granger::Returns r = granger::pairedLogReturns(c, otherLeg(c));
             std::vector<double> out = r.x;
             out.insert(out.end(), r.y.begin(), r.y.end());
             return out;
         }},
        {"pair spread z and beta",
         [](const auto& bars) {
             const std::vector<double> c = closesOf(bars);
             const pairstats::PairSpread s = pairstats::pairSpread(c, otherLeg(c), 20);
             std::vector<double> out = s.z;
             out.push_back(s.beta);
             return out;
         }},
        {"channel R squared, slope in bps and z",
         [](const auto& bars) {
             const channel::Fit f = channel::fit(closesOf(bars));
             return std::vector<double>{f.r2, f.bps, f.z};
         }},
        {"directional indices and ADX",
         [](const auto& bars) {
             std::vector<regime::Bar> b;
             for (const QuorvaneBar& x : bars)
                 b.push_back({x.high, x.low, x.close});
             const regime::Classification c = regime::compute(b);
             std::vector<double> out = c.plusDI;
             out.insert(out.end(), c.adx.begin(), c.adx.end());
             for (regime::Regime r : c.regimes)
                 out.push_back(double(int(r)));
             return out;
         }},
    };
    const std::vector<QuorvaneBar> share = shareBars(), coin = coinBars();
    ASSERT_LT(closesOf(coin).front(), 1e-6);
    for (const Figure& f : figures) {
        const std::vector<double> a = f.of(share), b = f.of(coin);
        if (a.size() != b.size()) {
            ADD_FAILURE() << f.name << ": " << b.size() << " figures for the coin, " << a.size() << " for the share";
            continue;
        }
        double moved = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_TRUE(near(b[i], a[i], 1e-12)) << f.name << " [" << i << "]";
            moved = std::max(moved, std::abs(a[i]));
        }
        EXPECT_GT(moved, 0.0) << f.name << ": the share's figures are not all zero";
    }
}

// The Kalman hedge of a coin against a share follows the coin's own log price: the filter written
// here from its definition (state alpha, beta as random walks, observation log A = alpha + beta
// log B) meets the window's path day by day. Read at a floor of a millionth, the coin's log price
// was one constant and beta was fitted to a line that never moved.
TEST(TinyPriceFigures, TheKalmanHedgeReadsACoinsOwnLogPrice) {
    const std::vector<double> coin = closesOf(coinBars()), share = otherLeg(closesOf(shareBars()));
    const double r = 1e-3, q = 1e-5;
    const pairstats::KalmanHedge k = pairstats::kalmanHedge(coin, share, r, q);
    double a = 0, b = 1;
    double P[2][2] = {{1, 0}, {0, 1}};
    ASSERT_EQ(k.beta.size(), coin.size());
    for (std::size_t t = 0; t < coin.size(); ++t) {
        const double y = std::log(coin[t]), x = std::log(share[t]);
        P[0][0] += q;
        P[1][1] += q;
        const double ph0 = P[0][0] + P[0][1] * x, ph1 = P[1][0] + P[1][1] * x; // P H'
        const double S = ph0 + x * ph1 + r;
        const double k0 = ph0 / S, k1 = ph1 / S;
        const double e = y - (a + b * x);
        a += k0 * e;
        b += k1 * e;
        const double hp0 = P[0][0] + x * P[1][0], hp1 = P[0][1] + x * P[1][1]; // H P
        const double n00 = P[0][0] - k0 * hp0, n01 = P[0][1] - k0 * hp1;
        const double n10 = P[1][0] - k1 * hp0, n11 = P[1][1] - k1 * hp1;
        P[0][0] = n00, P[0][1] = n01, P[1][0] = n10, P[1][1] = n11;
        EXPECT_NEAR(k.beta[t], b, 1e-9 * std::max(1.0, std::abs(b))) << "day " << t;
        EXPECT_NEAR(k.innovation[t], e, 1e-9 * std::max(1.0, std::abs(e))) << "day " << t;
    }
}

// The regime window's model and status for the coin are the share's, its symbol aside: with its
// returns read as no move the fit had two states of zero width (sigma at its floor of 0.000001).
TEST(TinyPriceFigures, TheHmmWindowFitsACoinsMoves) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), shareBars());
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("MICROCOIN")), coinBars());
    SymbolBus bus;
    HmmRegimeWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("AAPL"));
    const hmm::Model share = w.model();
    QColor shareColour, coinColour;
    const QString shareStatus = w.status(&shareColour);
    bus.setSymbol(QStringLiteral("MICROCOIN"));
    ASSERT_LT(w.closes().back(), 1e-6);
    EXPECT_EQ(w.status(&coinColour), QString(shareStatus).replace(QStringLiteral("AAPL"), QStringLiteral("MICROCOIN")));
    EXPECT_EQ(coinColour, shareColour);
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(near(w.model().sigma[s], share.sigma[s], 1e-12)) << s;
        EXPECT_TRUE(near(w.model().mu[s], share.mu[s], 1e-12)) << s;
    }
    EXPECT_GT(w.model().sigma[0], 1e-4) << "a calm state as wide as the share's";
    BarCache::instance().clearForTest();
}

// Each window that draws the closes draws the coin's as the share's: the same line at the same
// places, not laid flat on the chart's floor under a scale of one whole point.
TEST(TinyPriceFigures, TheWindowsDrawACoinsClosesAsItsMoves) {
    using Make = std::function<std::unique_ptr<PerfPanel>(EngineHandle*, SymbolBus*)>;
    struct Case {
        const char* name;
        Make make;
        QColor line;
    };
    const std::vector<Case> windows = {
        {"quant-tiny-hmm.png", [](EngineHandle* e, SymbolBus* b) { return std::make_unique<HmmRegimeWindow>(e, b); },
         kTextMuted},
        {"quant-tiny-anomaly.png",
         [](EngineHandle* e, SymbolBus* b) { return std::make_unique<AnomalyDetectorWindow>(e, b); }, kTextMuted},
        {"quant-tiny-cusum.png", [](EngineHandle* e, SymbolBus* b) { return std::make_unique<CusumWindow>(e, b); },
         kTextMuted},
        {"quant-tiny-regime.png",
         [](EngineHandle* e, SymbolBus* b) { return std::make_unique<RegimeClassifierWindow>(e, b); }, kTextMuted},
        {"quant-tiny-channel.png",
         [](EngineHandle* e, SymbolBus* b) { return std::make_unique<RegressionChannelWindow>(e, b); }, kTextPrimary},
    };
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), shareBars());
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("MICROCOIN")), coinBars());
    // The pixels of the line's own colour below the header (its antialiased edges aside).
    const auto linePixels = [](const QImage& img, const QColor& c) {
        std::vector<bool> on(std::size_t(img.width() * img.height()), false);
        for (int y = 50; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                on[std::size_t(y * img.width() + x)] = std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) +
                                                           std::abs(p.blue() - c.blue()) <
                                                       40;
            }
        return on;
    };
    for (const Case& c : windows) {
        SymbolBus bus;
        std::unique_ptr<PerfPanel> w = c.make(&engine, &bus);
        bus.setSymbol(QStringLiteral("AAPL"));
        const std::vector<bool> share = linePixels(painted(*w, "quant-tiny-share.png"), c.line);
        bus.setSymbol(QStringLiteral("MICROCOIN"));
        const std::vector<bool> coin = linePixels(painted(*w, c.name), c.line);
        int drawn = 0, same = 0;
        for (std::size_t i = 0; i < share.size(); ++i) {
            drawn += share[i] ? 1 : 0;
            same += share[i] && coin[i] ? 1 : 0;
        }
        EXPECT_GT(drawn, 300) << c.name << ": the share's close line is drawn";
        EXPECT_GE(same, drawn * 9 / 10) << c.name;
    }
    BarCache::instance().clearForTest();
}
