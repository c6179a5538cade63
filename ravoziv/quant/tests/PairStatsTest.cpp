// The two-leg statistics against the reference figures worked in Python from the committed
// fixture (spread z, beta, half-life; Engle-Granger alpha, beta, ADF t; the Kalman path), and
// their edges: the shared two-leg start's coverage bound, its outcomes, millisecond legs and
// bad prints, a flat or identical pair, the ADF critical values and a constant regressor.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "QuantFixture.h"
#include "quant/TwoLegDays.h"
#include "quant/pairstats.h"

using namespace quorvane;
using namespace quanttest;

namespace {

RecentBarsRead legsOf(std::vector<QuorvaneBar> a, std::vector<QuorvaneBar> b, bool refuse = false) {
    return [a, b, refuse](std::size_t, std::uint64_t id) -> std::optional<std::vector<QuorvaneBar>> {
        if (refuse)
            return std::nullopt;
        return id == 1 ? a : b;
    };
}

TwoLegDays fixtureLegs() {
    const auto bars = fixtureBars();
    return readTwoLegDays(legsOf(bars.value("KO"), bars.value("PEP")), 1, 2);
}

} // namespace

TEST(PairStatsGoldens, TheTwoLegStartMatchesTheReference) {
    const QJsonObject g = goldens().value("prelude").toObject();
    const TwoLegDays legs = fixtureLegs();
    ASSERT_EQ(legs.state, TwoLegState::Paired);
    EXPECT_TRUE(near(legs.coverage, g.value("coverage").toDouble()));
    EXPECT_EQ(legs.dropped, std::size_t(g.value("dropped").toInt()));
    EXPECT_EQ(legs.closesA.size(), std::size_t(g.value("kept").toInt()));
    EXPECT_EQ(legs.dropped, 2u) << "the fixture holds a zero close on one leg and a negative one on the other";
}

TEST(PairStatsGoldens, PairSpreadMatchesTheReference) {
    const QJsonObject g = goldens().value("pairSpread").toObject();
    const TwoLegDays legs = fixtureLegs();
    const pairstats::PairSpread s = pairstats::pairSpread(legs.closesA, legs.closesB, g.value("window").toInt());
    expectSeries(s.ratio, g.value("ratio"), "ratio");
    expectSeries(s.z, g.value("z"), "z");
    EXPECT_TRUE(near(s.latestZ, g.value("latestZ").toDouble()));
    EXPECT_TRUE(near(s.beta, g.value("beta").toDouble()));
    EXPECT_TRUE(near(s.halfLife, g.value("halfLife").toDouble()));
}

TEST(PairStatsGoldens, EngleGrangerMatchesTheReference) {
    const QJsonObject g = goldens().value("cointegration").toObject();
    const TwoLegDays legs = fixtureLegs();
    const pairstats::EngleGranger eg = pairstats::engleGranger(legs.closesA, legs.closesB);
    EXPECT_TRUE(near(eg.alpha, g.value("alpha").toDouble()));
    EXPECT_TRUE(near(eg.beta, g.value("beta").toDouble()));
    EXPECT_TRUE(near(eg.tStat, g.value("t").toDouble()));
    EXPECT_TRUE(near(eg.halfLife, g.value("halfLife").toDouble()));
    expectSeries(eg.residuals, g.value("residuals"), "residuals");
}

TEST(PairStatsGoldens, KalmanPathMatchesTheReference) {
    const QJsonObject g = goldens().value("kalman").toObject();
    const TwoLegDays legs = fixtureLegs();
    const pairstats::KalmanHedge k =
        pairstats::kalmanHedge(legs.closesA, legs.closesB, g.value("R").toDouble(), g.value("Q").toDouble());
    expectSeries(k.beta, g.value("betas"), "beta");
    expectSeries(k.betaSd, g.value("betaSds"), "beta sd");
    expectSeries(k.innovation, g.value("innovations"), "innovation");
    EXPECT_TRUE(near(k.alpha, g.value("alpha").toDouble()));
    EXPECT_TRUE(near(k.lastBeta, g.value("beta").toDouble()));
    EXPECT_TRUE(near(k.lastSd, g.value("betaSd").toDouble()));
    EXPECT_TRUE(near(k.tStat, g.value("t").toDouble()));
    EXPECT_TRUE(near(k.drift, g.value("drift").toDouble()));
    EXPECT_TRUE(near(k.spreadZ, g.value("z").toDouble()));
}

TEST(TwoLegStart, CoverageOfExactlyNinetyPercentPasses) {
    struct Case {
        int daysA, daysB, lateStartB; // B starts later and runs one day past A's end
        TwoLegState state;
    };
    // 9 of A's 10 days shared, B one day of its own: 9 / (9 + 1) = 0.9 exactly.
    // 899 of 1000: 0.899.
    const Case cases[] = {
        {10, 10, 1, TwoLegState::Paired},
        {1000, 1000, 101, TwoLegState::LowCoverage},
        {1000, 1000, 100, TwoLegState::Paired},
    };
    for (const Case& c : cases) {
        const TwoLegDays legs =
            readTwoLegDays(legsOf(dayBars(0, c.daysA, legA), dayBars(c.lateStartB, c.daysB, legB)), 1, 2);
        EXPECT_EQ(legs.state, c.state) << c.daysA << " / " << c.lateStartB << ": coverage " << legs.coverage;
    }
}

TEST(TwoLegStart, EachFailureIsToldApart) {
    struct Case {
        const char* what;
        RecentBarsRead read;
        TwoLegState state;
    };
    const Case cases[] = {
        {"a refused read", legsOf(dayBars(0, 80, legA), dayBars(0, 80, legB), true), TwoLegState::EngineError},
        {"an empty leg", legsOf({}, dayBars(0, 80, legB)), TwoLegState::EmptyLeg},
        {"the other leg empty", legsOf(dayBars(0, 80, legA), {}), TwoLegState::EmptyLeg},
        {"no common day", legsOf(dayBars(0, 80, legA), dayBars(200, 80, legB)), TwoLegState::NoOverlap},
        {"a thin overlap", legsOf(dayBars(0, 80, legA), dayBars(40, 80, legB)), TwoLegState::LowCoverage},
        {"a full overlap", legsOf(dayBars(0, 80, legA), dayBars(0, 80, legB)), TwoLegState::Paired},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readTwoLegDays(c.read, 1, 2).state, c.state) << c.what;
}

TEST(TwoLegStart, AMillisecondLegMeetsASecondsLeg) {
    const TwoLegDays legs = readTwoLegDays(legsOf(dayBars(0, 80, legA, true), dayBars(0, 80, legB)), 1, 2);
    ASSERT_EQ(legs.state, TwoLegState::Paired);
    EXPECT_EQ(legs.closesA.size(), 80u);
    EXPECT_DOUBLE_EQ(legs.closesA.back(), legA(79));
}

TEST(TwoLegStart, ADayWithACloseAtOrBelowZeroLeavesBothLegs) {
    std::vector<QuorvaneBar> a = dayBars(0, 80, legA);
    std::vector<QuorvaneBar> b = dayBars(0, 80, legB);
    a[10].close = 0.0;
    b[20].close = -3.0;
    const TwoLegDays legs = readTwoLegDays(legsOf(a, b), 1, 2);
    ASSERT_EQ(legs.state, TwoLegState::Paired);
    EXPECT_EQ(legs.dropped, 2u);
    ASSERT_EQ(legs.closesA.size(), 78u);
    for (std::size_t i = 0; i < legs.closesA.size(); ++i) {
        EXPECT_GT(legs.closesA[i], 0.0);
        EXPECT_GT(legs.closesB[i], 0.0);
    }
    // The day after the bad print follows the day before it on both legs.
    EXPECT_DOUBLE_EQ(legs.closesA[10], legA(11));
    EXPECT_DOUBLE_EQ(legs.closesB[10], legB(11));
    // No fit sees a log of zero: the cointegration slope is that of the clean days alone.
    std::vector<double> ca, cb;
    for (int d = 0; d < 80; ++d)
        if (d != 10 && d != 20) {
            ca.push_back(legA(d));
            cb.push_back(legB(d));
        }
    EXPECT_DOUBLE_EQ(pairstats::engleGranger(legs.closesA, legs.closesB).beta, pairstats::engleGranger(ca, cb).beta);
}

TEST(PairSpreadStats, FlatRatioAndTheHalfLifeBounds) {
    // A constant ratio: sigma 0, so z stays 0, and the AR pairs are all skipped-free but flat.
    const std::vector<double> longs(70, 20.0), shorts(70, 10.0);
    const pairstats::PairSpread flat = pairstats::pairSpread(longs, shorts, 60);
    for (double z : flat.z)
        EXPECT_EQ(z, 0.0);
    EXPECT_EQ(flat.halfLife, -1.0);
    EXPECT_EQ(flat.beta, 0.0);
    // A trending ratio: its AR slope is positive, so there is no half-life.
    std::vector<double> up(70);
    for (int i = 0; i < 70; ++i)
        up[std::size_t(i)] = 10.0 * std::exp(0.01 * i);
    EXPECT_EQ(pairstats::pairSpread(up, shorts, 60).halfLife, -1.0);
    // A ratio that alternates about 2 by halving its distance each day: slope -1.5, out of (-1, 0).
    std::vector<double> osc(70);
    for (int i = 0; i < 70; ++i)
        osc[std::size_t(i)] = 10.0 * (2.0 + (i % 2 ? 0.5 : -0.5) * std::pow(0.5, i / 10));
    const double hl = pairstats::pairSpread(osc, shorts, 60).halfLife;
    EXPECT_EQ(hl, -1.0);
    // A short close at or below 1e-6 gives a ratio of 0.
    std::vector<double> tiny = shorts;
    tiny[5] = 1e-7;
    EXPECT_EQ(pairstats::pairSpread(longs, tiny, 60).ratio[5], 0.0);
}

TEST(CointegrationStats, IdenticalSeriesAreSingular) {
    std::vector<double> a(80);
    for (int i = 0; i < 80; ++i)
        a[std::size_t(i)] = legA(i);
    const pairstats::EngleGranger eg = pairstats::engleGranger(a, a);
    EXPECT_NEAR(eg.beta, 1.0, 1e-12);
    EXPECT_NEAR(eg.alpha, 0.0, 1e-12);
    EXPECT_EQ(eg.tStat, 0.0);
    EXPECT_TRUE(std::isinf(eg.halfLife));
    EXPECT_EQ(pairstats::classifyAdf(eg.tStat), pairstats::Significance::None);
}

TEST(CointegrationStats, CriticalValuesAreStrictBounds) {
    struct Case {
        double t;
        pairstats::Significance s;
    };
    const Case cases[] = {
        {-3.9001, pairstats::Significance::OnePercent}, {-3.9, pairstats::Significance::FivePercent},
        {-3.34, pairstats::Significance::TenPercent},   {-3.0401, pairstats::Significance::TenPercent},
        {-3.04, pairstats::Significance::None},         {0.0, pairstats::Significance::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairstats::classifyAdf(c.t), c.s) << c.t;
}

TEST(KalmanStats, AConstantRegressorKeepsBetaAtOne) {
    // x = ln 1 = 0 every day: beta's gain is 0, so beta stays 1 and P22 grows by Q a day.
    const int n = 120;
    const double q = 1e-6;
    std::vector<double> a(n), b(n, 1.0);
    for (int i = 0; i < n; ++i)
        a[std::size_t(i)] = legA(i);
    const pairstats::KalmanHedge k = pairstats::kalmanHedge(a, b, 1e-4, q);
    for (double beta : k.beta)
        EXPECT_EQ(beta, 1.0);
    EXPECT_EQ(k.drift, 0.0);
    EXPECT_NEAR(k.lastSd, std::sqrt(1.0 + n * q), 1e-14);
    EXPECT_NEAR(k.p22, 1.0 + n * q, 1e-14);
}
