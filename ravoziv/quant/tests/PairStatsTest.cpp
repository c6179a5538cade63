// The two-leg statistics against the reference figures worked in Python from the committed
// fixture (spread z, beta, half-life; Engle-Granger alpha, beta, ADF t; the Kalman path), and
// their edges: the shared two-leg start's coverage bound, its outcomes, millisecond legs and
// bad prints, a flat or identical pair, the ADF critical values and a constant regressor; the
// determinant read against the data's own scale, legs that do not move and the Kalman burn-in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
    // A short close at or below zero gives a ratio of 0; one far under a cent is still a price.
    std::vector<double> tiny = shorts;
    tiny[4] = 0.0;
    tiny[5] = -3.0;
    tiny[6] = 1e-7;
    const pairstats::PairSpread bad = pairstats::pairSpread(longs, tiny, 60);
    EXPECT_EQ(bad.ratio[4], 0.0);
    EXPECT_EQ(bad.ratio[5], 0.0);
    EXPECT_DOUBLE_EQ(bad.ratio[6], 2e8);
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

TEST(PairStatsGuards, ADeterminantIsReadAgainstTheDataScale) {
    // Log closes x and y = 1 + 2x: the hedge ratio is 2, however small the moves. Constant legs
    // have none: their determinant is rounding noise, which the old absolute bound of 1e-12 let
    // through as a beta of -0.6667 (60 days), -0.2273 (100) and +2.7000 (250) for closes 50/70.
    // The same bound threw away a real fit whose moves are a few 1e-9 (there the determinant
    // itself is some 1e-14), reading beta 0. A window still calls such a leg one that does not
    // move (its closes' spread is some 1e-9 of their size), but the fit is no longer noise.
    struct Case {
        const char* what;
        int days;
        std::function<double(int)> logB;
        double beta;
        bool flat;
    };
    const Case cases[] = {
        {"constant legs, 60 days", 60, [](int) { return std::log(70.0); }, 0.0, true},
        {"constant legs, 100 days", 100, [](int) { return std::log(70.0); }, 0.0, true},
        {"constant legs, 250 days", 250, [](int) { return std::log(70.0); }, 0.0, true},
        {"moves of 1e-9", 100, [](int d) { return 1e-9 * (d % 5); }, 2.0, true},
        {"moves of 1 %", 100, [](int d) { return 4.0 + 0.01 * (d % 7); }, 2.0, false},
    };
    for (const Case& c : cases) {
        std::vector<double> a, b;
        for (int d = 0; d < c.days; ++d) {
            const double x = c.logB(d);
            b.push_back(std::exp(x));
            // The constant legs are 50 and 70 as a trader saw them, not e^(1 + 2 ln 70).
            a.push_back(c.beta == 0.0 ? 50.0 : std::exp(1.0 + 2.0 * x));
        }
        EXPECT_NEAR(pairstats::engleGranger(a, b).beta, c.beta, 1e-5) << c.what;
        EXPECT_EQ(pairstats::isFlat(b), c.flat) << c.what;
    }

    // The pair spread's hedge beta is the slope of daily log returns: returns of a few 1e-9
    // (long twice the short) are a slope of 2, not the 0 the absolute bound gave.
    std::vector<double> longs, shorts;
    for (int d = 0; d < 100; ++d) {
        const double x = 1e-9 * (d % 5);
        shorts.push_back(std::exp(x));
        longs.push_back(std::exp(1.0 + 2.0 * x));
    }
    EXPECT_NEAR(pairstats::pairSpread(longs, shorts, 60).beta, 2.0, 1e-5);
}

TEST(PairStatsGuards, WhatCountsAsALegThatDoesNotMove) {
    struct Case {
        const char* what;
        std::vector<double> closes;
        bool flat;
    };
    std::vector<double> oneTick(100, 50.0);
    oneTick[40] = 50.01;
    std::vector<double> noise(100, 50.0);
    for (std::size_t i = 0; i < noise.size(); i += 2)
        noise[i] = std::nextafter(50.0, 100.0); // a last-bit flicker, as a rounded feed gives
    const Case cases[] = {
        {"equal closes", std::vector<double>(100, 50.0), true},
        {"zeros", std::vector<double>(10, 0.0), true},
        {"a flicker in the last bit", noise, true},
        {"one tick of a cent in 100 days", oneTick, false},
        {"the fixture's KO", fixtureLegs().closesA, false},
        {"the fixture's PEP", fixtureLegs().closesB, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairstats::isFlat(c.closes), c.flat) << c.what;
    const TwoLegDays legs = fixtureLegs();
    EXPECT_FALSE(legs.flatA || legs.flatB);
}

TEST(KalmanStats, TheBurnInStaysOutOfTheSpreadsZ) {
    // The fixture's first innovation (log KO against the prior alpha 0, beta 1) is -0.27, the
    // next ones within a few 0.01: over all 250 the last innovation's z read -0.0098, over the
    // 240 after the ten-day burn-in -0.1614 (the reference works the same).
    const TwoLegDays legs = fixtureLegs();
    const pairstats::KalmanHedge k = pairstats::kalmanHedge(legs.closesA, legs.closesB, 1e-4, 1e-6);
    ASSERT_EQ(k.innovation.size(), 250u);
    EXPECT_EQ(k.burnIn, pairstats::kKalmanBurnIn);
    EXPECT_LT(k.innovation[0], -0.25);
    const QJsonObject g = goldens().value("kalman").toObject();
    EXPECT_EQ(k.burnIn, std::size_t(g.value("burnIn").toInt()));
    EXPECT_NEAR(k.spreadZ, -0.1614, 5e-5);
    // Twenty days keep ten; fewer than twenty (which no window filters) keep all.
    const struct {
        int days;
        std::size_t burnIn;
    } bounds[] = {{19, 0}, {20, 10}, {21, 10}};
    for (const auto& b : bounds) {
        std::vector<double> a, bb;
        for (int d = 0; d < b.days; ++d) {
            a.push_back(legA(d));
            bb.push_back(legB(d));
        }
        EXPECT_EQ(pairstats::kalmanHedge(a, bb, 1e-4, 1e-6).burnIn, b.burnIn) << b.days << " days";
    }
}
