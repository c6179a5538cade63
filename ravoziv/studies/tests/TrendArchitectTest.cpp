// The trend architect's fitting routine, flip scores, timeframe scaling, neutral readings
// and the optimiser's switches, and the panel as the chart's own computation leaves it.
#include "studies/StudyCompare.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "studies/TrendArchitectStudy.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace quorvane::studies {
namespace {

using testkit::ohlc;
using testkit::seriesOf;

TrendArchitectPanel runPanel(const std::vector<Bar>& bars, std::vector<std::pair<const char*, InputValue>> inputs = {},
                             bool closed = true) {
    auto study = createStudy("trendarchitect");
    for (auto& [k, v] : inputs)
        study->inputValues[k] = v;
    StudyOutput out;
    study->compute(seriesOf(bars, 60, closed), 0, out);
    EXPECT_TRUE(out.subgraphs.empty());
    return static_cast<TrendArchitectStudy&>(*study).panel;
}

std::vector<Bar> waves(size_t n, int64_t step = 60, int64_t t0 = 1700000040) {
    std::vector<Bar> bars;
    double p = 100;
    for (size_t i = 0; i < n; ++i) {
        const double o = p;
        p += std::sin(double(i) * 0.13) * 0.8 + std::sin(double(i) * 0.031) * 0.5;
        bars.push_back(
            ohlc(t0 + step * int64_t(i), o, std::max(o, p) + 0.3, std::min(o, p) - 0.2, p, 100 + double(i % 7) * 10));
    }
    return bars;
}

::testing::AssertionResult samePanel(const TrendArchitectPanel& a, const TrendArchitectPanel& b) {
    const bool same = a.valid == b.valid && a.bias == b.bias && a.st == b.st && a.mt == b.mt && a.lt == b.lt &&
                      a.delta == b.delta && a.srsiK == b.srsiK && a.srsiKPrev == b.srsiKPrev && a.cco == b.cco &&
                      a.er == b.er && a.supSell == b.supSell && a.supBuy == b.supBuy && a.hurst == b.hurst &&
                      a.kaBull == b.kaBull && a.kaBear == b.kaBear && a.accel == b.accel && a.slopeUp == b.slopeUp &&
                      a.effLen == b.effLen && a.base == b.base && a.railA == b.railA && a.railS == b.railS &&
                      a.autoOpt == b.autoOpt && a.active == b.active && a.lens == b.lens && a.eff == b.eff &&
                      a.scores == b.scores && a.weights == b.weights && a.samples == b.samples;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "panels differ (eff " << a.eff << " vs " << b.eff << ", cco " << a.cco
                                         << " vs " << b.cco << ")";
}

TEST(TrendArchitectTest, PolyRegressionRecoversAQuarticAndALine) {
    const double want[5] = {1.5, -2.0, 0.75, 3.0, -1.25};
    for (size_t count : {5u, 9u, 40u}) {
        SCOPED_TRACE(count);
        std::vector<double> values(count);
        for (size_t i = 0; i < count; ++i) {
            const double x = double(i) / double(count - 1);
            values[count - 1 - i] =
                want[0] + want[1] * x + want[2] * x * x + want[3] * x * x * x + want[4] * x * x * x * x;
        }
        double c[5];
        ASSERT_TRUE(polyRegression(values.data(), count, c));
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(c[k], want[k], 1e-6) << k;
    }
    // A line, newest first: the end value is the newest point.
    std::vector<double> line;
    for (int i = 0; i < 20; ++i)
        line.push_back(50.0 - 0.5 * i);
    double c[5];
    ASSERT_TRUE(polyRegression(line.data(), line.size(), c));
    EXPECT_NEAR(c[2], 0, 1e-6);
    EXPECT_NEAR(c[3], 0, 1e-6);
    EXPECT_NEAR(c[4], 0, 1e-6);
    EXPECT_NEAR(c[0] + c[1] + c[2] + c[3] + c[4], 50.0, 1e-8);
    EXPECT_FALSE(polyRegression(nullptr, 5, c));
}

TEST(TrendArchitectTest, FlipScoresWeighRecentGradesMost) {
    EXPECT_NEAR(trendFlipScore({0, 0, 3}), 27.0 / 14.0, 1e-12);
    EXPECT_NEAR(trendFlipScore({3, 0, 0}), 3.0 / 14.0, 1e-12);
    EXPECT_EQ(trendFlipScore({}), 0.0);
    EXPECT_EQ(trendFlipScore({2, 2, 2, 2}), 2.0);
}

TEST(TrendArchitectTest, EmptyAndSingleBarPanels) {
    EXPECT_FALSE(runPanel({}).valid);
    const auto one = runPanel({ohlc(1700000040, 10, 11, 9, 10.5, 100)});
    EXPECT_TRUE(one.valid);
    EXPECT_FALSE(one.bias);
    EXPECT_FALSE(one.st);
    EXPECT_FALSE(one.mt);
    EXPECT_FALSE(one.lt);
    EXPECT_EQ(one.srsiK, 50.0);
    EXPECT_EQ(one.srsiKPrev, 50.0);
    EXPECT_NEAR(one.cco, 50.0, 1e-12);
    EXPECT_EQ(one.er, 1.0);
    EXPECT_EQ(one.hurst, 0.5);
    EXPECT_EQ(one.maxSamples, 20);
    EXPECT_EQ(one.railBase, 10);
    EXPECT_EQ(one.kaThreshold, 0.72);
}

TEST(TrendArchitectTest, LengthsScaleWithTheBarSpacing) {
    struct Case {
        const char* what;
        int64_t step;
        bool adaptive;
        int L, railA, railS;
    };
    const Case cases[] = {
        {"one-minute bars stretch every lookback", 60, true, 55, 15, 25},
        {"adaptive off", 60, false, 40, 10, 20},
        {"two-minute bars", 120, true, 40, 10, 20},
        {"millisecond stamps", 60000, true, 40, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = runPanel(waves(200, c.step), {{"adaptive", InputValue::ofBool(c.adaptive)}});
        EXPECT_EQ(p.lens[1], c.L);
        EXPECT_EQ(p.railA, c.railA);
        EXPECT_EQ(p.railS, c.railS);
        EXPECT_EQ(p.base, 40);
        EXPECT_EQ(p.adaptive, c.adaptive);
    }
    // Spread 50 % around 55: 30 and 85 (each rounded to 5).
    const auto p = runPanel(waves(200));
    EXPECT_EQ(p.lens[0], 30);
    EXPECT_EQ(p.lens[2], 85);
    // base_len below its floor computes as 10.
    EXPECT_EQ(runPanel(waves(50), {{"base_len", InputValue::ofInt(3)}}).base, 10);
}

TEST(TrendArchitectTest, ConstantPricesReadNeutral) {
    std::vector<Bar> flat;
    for (int i = 0; i < 120; ++i)
        flat.push_back(ohlc(1700000040 + 60 * i, 50, 50, 50, 50, 100));
    const auto p = runPanel(flat);
    EXPECT_EQ(p.srsiK, 50.0);
    EXPECT_EQ(p.kaBull, 0.0);
    EXPECT_EQ(p.kaBear, 0.0);
    EXPECT_EQ(p.er, 0.0);
    EXPECT_EQ(p.delta, 100.0); // every delta % is 0, so each ranks at the top
    EXPECT_FALSE(p.bias);
    EXPECT_EQ(p.hurst, 0.5);
}

// The CCI, its rank and the Hurst reading measure moves by their own size: the same chart moved
// to another price level or shrunk to a coin's reads the same. A halted symbol at 95403.3 or
// 587006.02 summed its window and divided it a hair off its price, and that hair over its own
// deviation read as a CCI of ±66.67 and a perfectly trending Hurst; a coin at 0.00000003 had its
// whole real deviation under a fixed floor and read as flat.
TEST(TrendArchitectTest, HaltedAndSubCentChartsReadAsAtAnyOtherPriceLevel) {
    const auto shape = waves(120);
    const auto chart = [&](double halt, double scale) {
        // The shape moved so its last close is the halt price, then sixty bars standing there.
        const double last = shape.back().close;
        const auto at = [&](double p) { return halt + (p - last) * scale; };
        std::vector<Bar> bars;
        for (const Bar& b : shape)
            bars.push_back(ohlc(b.time, at(b.open), at(b.high), at(b.low), at(b.close), b.volume));
        for (int i = 0; i < 60; ++i)
            bars.push_back(ohlc(shape.back().time + 60 * (i + 1), halt, halt, halt, halt, 100));
        return runPanel(bars);
    };
    const auto want = chart(100.0, 1.0);
    ASSERT_EQ(want.hurst, 0.5);
    struct Case {
        const char* what;
        double halt, scale;
    } const cases[] = {
        {"an index halted at 95403.3", 95403.3, 1.0},
        {"a share halted at 587006.02", 587006.02, 1.0},
        {"a share halted at 920362.79", 920362.79, 1.0},
        {"a coin at 0.00000003 moving a ten-billionth", 0.00000003, 1e-11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = chart(c.halt, c.scale);
        EXPECT_EQ(got.hurst, want.hurst);
        EXPECT_NEAR(got.cco, want.cco, 1e-9);
    }
    // Still moving, the coin keeps its real Hurst reading rather than the flat one.
    std::vector<Bar> coin;
    for (const Bar& b : waves(180))
        coin.push_back(ohlc(b.time, 3e-8 + (b.open - 100) * 1e-11, 3e-8 + (b.high - 100) * 1e-11,
                            3e-8 + (b.low - 100) * 1e-11, 3e-8 + (b.close - 100) * 1e-11, b.volume));
    const double moving = runPanel(waves(180)).hurst;
    ASSERT_NE(moving, 0.5);
    EXPECT_NEAR(runPanel(coin).hurst, moving, 1e-6);
}

TEST(TrendArchitectTest, TheOptimiserSwitchesAndSpread) {
    const auto bars = waves(1500);
    const auto off = runPanel(bars, {{"auto_opt", InputValue::ofBool(false)}});
    EXPECT_FALSE(off.autoOpt);
    EXPECT_FALSE(off.active);
    EXPECT_EQ(off.eff, 55);
    EXPECT_EQ(off.effLen, 55);
    EXPECT_EQ(off.lens, (std::array<int32_t, 3>{30, 55, 85}));
    EXPECT_EQ(off.samples, (std::array<int32_t, 3>{0, 0, 0}));
    const auto on = runPanel(bars);
    EXPECT_TRUE(on.autoOpt);
    ASSERT_TRUE(on.active);
    EXPECT_GE(on.eff, 30);
    EXPECT_LE(on.eff, 85);
    EXPECT_EQ(on.effLen, on.eff);
    for (size_t t = 0; t < 3; ++t) {
        EXPECT_GT(on.samples[t], 0);
        EXPECT_LE(on.samples[t], 20);
        EXPECT_GE(on.scores[t], 0.0);
        EXPECT_LE(on.scores[t], 3.0);
        EXPECT_NEAR(on.weights[t], std::pow(on.scores[t], 3) * on.samples[t], 1e-9);
    }
    // No spread: the three test lengths are one, so the chosen length stays there.
    const auto same = runPanel(bars, {{"ao_spread", InputValue::ofReal(0)}});
    EXPECT_EQ(same.lens, (std::array<int32_t, 3>{55, 55, 55}));
    EXPECT_EQ(same.eff, 55);
    EXPECT_EQ(same.samples[0], same.samples[1]);
    EXPECT_EQ(same.samples[1], same.samples[2]);
}

TEST(TrendArchitectTest, OneFullPassMatchesTheWorkerPathAndFollowsTheMemberContract) {
    const auto bars = waves(600);
    StudyManager m;
    const uint64_t id = m.add("trendarchitect");
    m.computeAll(seriesOf(bars), true);
    auto* study = static_cast<TrendArchitectStudy*>(m.find(id)->study.get());
    ASSERT_TRUE(study->bespokeMembersReady());
    EXPECT_EQ(m.find(id)->label, "Trend Architect");
    const TrendArchitectPanel fromChart = study->panel;
    const TrendArchitectPanel direct = runPanel(bars);
    EXPECT_TRUE(samePanel(fromChart, direct));
    std::vector<StudyComputed> results = computeStudyOutputs(m.snapshotConfig(), seriesOf(bars));
    m.applyComputedOutputs(results);
    EXPECT_FALSE(study->bespokeMembersReady());
    m.computeChromeMembers(seriesOf(bars));
    ASSERT_TRUE(study->bespokeMembersReady());
    EXPECT_TRUE(samePanel(study->panel, direct));
    // Fewer bars than the rails need: no bias.
    EXPECT_FALSE(runPanel(waves(12)).bias);
}

// The chart computes the study again on each print that revises the forming bar, resuming from
// the last closed bar. After every print, every bar that opens or closes, a corrected closed bar
// and a bar whose spacing moves the lookbacks, the panel must be the one a study computing the
// same bars from scratch gives, to the bit.
TEST(TrendArchitectTest, EveryResumedPassIsTheWholeComputeToTheBit) {
    std::mt19937_64 rng(2027);
    const auto uniform = [&] { return double(rng() % 1000000) / 1000000.0; };
    // Half a minute's spacing short of the median moving: the last 300 spacings hold 151 of a
    // minute and 149 of two, so the 150th bar of two minutes turns the lookbacks from 55 to 40.
    std::vector<Bar> bars = waves(400);
    for (int i = 0; i < 149; ++i) {
        const Bar& last = bars.back();
        bars.push_back(ohlc(last.time + 120, last.close, last.close + 0.5, last.close - 0.5, last.close + 0.25, 90));
    }
    const auto revise = [&](Bar& b) {
        const double price = b.close + (uniform() - 0.5) * 2.0;
        b.close = b.rawClose = price;
        b.high = std::max(b.high, price);
        b.low = std::min(b.low, price);
        const double v = double(1 + rng() % 9);
        b.volume += v;
        if (rng() % 5 != 0) { // some prints come without a recorded side
            const double buy = std::floor(v * uniform());
            b.buyVolume += buy;
            b.sellVolume += v - buy;
        }
    };
    auto live = createStudy("trendarchitect");
    StudyOutput out;
    bool closed = true;
    live->compute(seriesOf(bars, 60, closed), 0, out);
    const auto expectWhole = [&](const std::string& when) {
        auto whole = createStudy("trendarchitect");
        StudyOutput wholeOut;
        whole->compute(seriesOf(bars, 60, closed), 0, wholeOut);
        ASSERT_EQ(membersDifference(*live, *whole), "") << when << ", " << bars.size() << " bars";
    };
    const int lookbackBefore = static_cast<TrendArchitectStudy&>(*live).panel.lens[1];
    for (int step = 0; step < 160; ++step) {
        // The next bar opens, two minutes after the last; the one before it is final.
        const Bar& last = bars.back();
        bars.push_back(ohlc(last.time + 120, last.close, last.close, last.close, last.close, 0));
        const size_t opened = closed ? bars.size() - 1 : bars.size() - 2;
        closed = false;
        live->compute(seriesOf(bars, 60, closed), opened, out);
        expectWhole("a bar opened");
        const int prints = 1 + int(rng() % 6);
        for (int p = 0; p < prints; ++p) {
            revise(bars.back());
            live->compute(seriesOf(bars, 60, closed), bars.size() - 1, out);
            expectWhole("print " + std::to_string(p));
        }
        if (rng() % 4 == 0) {
            closed = true;
            live->compute(seriesOf(bars, 60, closed), bars.size() - 1, out);
            expectWhole("the bar closed");
        }
        if (step == 40 || step == 120) {
            // A closed bar well before the last one is corrected; the forming bar prints again.
            revise(bars[bars.size() - 30]);
            live->compute(seriesOf(bars, 60, closed), bars.size() - 30, out);
            expectWhole("a closed bar corrected");
            revise(bars.back());
            live->compute(seriesOf(bars, 60, closed), bars.size() - 1, out);
            expectWhole("a print after the correction");
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // The first bar of the run moved the lookbacks.
    EXPECT_EQ(lookbackBefore, 55);
    EXPECT_EQ(static_cast<TrendArchitectStudy&>(*live).panel.lens[1], 40);
}

} // namespace
} // namespace quorvane::studies

namespace quorvane::studies {
namespace {

// Every figure of a panel, the doubles written exactly.
std::string panelText(const TrendArchitectPanel& p) {
    std::string s;
    char buf[64];
    const auto num = [&](const char* name, double v) {
        std::snprintf(buf, sizeof buf, "%s=%a ", name, v);
        s += buf;
    };
    s += std::string(p.bias ? "bias " : "") + (p.st ? "st " : "") + (p.mt ? "mt " : "") + (p.lt ? "lt " : "") +
         (p.supSell ? "sell " : "") + (p.supBuy ? "buy " : "") + (p.active ? "active " : "");
    num("delta", p.delta);
    num("k", p.srsiK);
    num("cco", p.cco);
    num("er", p.er);
    num("hurst", p.hurst);
    num("accel", p.accel);
    s += "eff=" + std::to_string(p.eff) + " lens=" + std::to_string(p.lens[0]) + "/" + std::to_string(p.lens[1]) + "/" +
         std::to_string(p.lens[2]) + " ";
    for (size_t t = 0; t < 3; ++t) {
        num("score", p.scores[t]);
        num("weight", p.weights[t]);
        s += "n=" + std::to_string(p.samples[t]) + " ";
    }
    return s;
}

// A seeded walk with bursts, gaps in time and bars without a recorded side.
std::vector<Bar> walk(size_t n, uint64_t seed, int64_t step) {
    std::mt19937_64 rng(seed);
    const auto uniform = [&] { return double(rng() % 1000000) / 1000000.0; };
    std::vector<Bar> bars;
    double p = 5000;
    int64_t t = 1700000040;
    for (size_t i = 0; i < n; ++i) {
        const double o = p;
        p += (uniform() - 0.5) * (i % 97 < 10 ? 9.0 : 2.5) + std::sin(double(i) * 0.02) * 0.4;
        const double hi = std::max(o, p) + uniform() * 1.5, lo = std::min(o, p) - uniform() * 1.5;
        const double vol = 50 + double(rng() % 400);
        const double buy = i % 5 == 0 ? 0 : std::floor(vol * uniform());
        bars.push_back(ohlc(t, o, hi, lo, p, vol, buy, i % 5 == 0 ? 0 : vol - buy));
        t += i % 211 == 0 ? step * 7 : step;
    }
    return bars;
}

// The fits behind the trend line and the optimiser's test lengths are summed in a set order;
// a faster way of summing them must leave every figure of the panel as it was, to the bit.
TEST(TrendArchitectTest, PanelsOfLongSeriesKeepEveryFigureToTheBit) {
    struct Case {
        const char* name;
        std::vector<Bar> bars;
        std::vector<std::pair<const char*, InputValue>> inputs;
        const char* panel;
    };
    const Case cases[] = {
        {"waves, a minute apart",
         waves(1500),
         {},
         "bias mt lt sell active delta=0x1.0555555555555p+5 k=0x1.9a42c03591e8dp+4 cco=0x1.9b97d8c96f23bp+4 "
         "er=0x1.abdd8a1685425p-2 hurst=0x1.9662e7b6f5206p-1 accel=0x1.9eac283d32341p-11 eff=55 lens=30/55/85 "
         "score=0x1.73c7a0610c4f4p+1 weight=0x1.ea11b82c02c8ap+8 n=20 score=0x1.5d4d3ef96638cp+1 "
         "weight=0x1.96720da74e931p+8 n=20 score=0x1.5b56e12324edbp+1 weight=0x1.8fa23bf9db92cp+8 n=20 "},
        {"a walk, a minute apart",
         walk(1500, 11, 60),
         {},
         "buy active delta=0x1.4p+5 k=0x1.055f8ba6b8537p+6 cco=0x1.86d84a51f5fe8p+5 er=0x1.0911cff69bf59p-1 "
         "hurst=0x1.92f7563ff53dap-1 accel=-0x1.d572a6f5b0c58p-8 eff=68 lens=30/55/85 score=0x1.029635e03ecbdp+0 "
         "weight=0x1.49cc7757d1148p+4 n=20 score=0x1.139faa5e8cef2p+0 weight=0x1.8f5fbabf4660dp+4 n=20 "
         "score=0x1.7fa4a91edcdb3p+0 weight=0x1.0d3f828da4d26p+6 n=20 "},
        {"a walk, five minutes apart, lookback 20",
         walk(1500, 12, 300),
         {{"base_len", InputValue::ofInt(20)}},
         "bias st buy active delta=0x1.3555555555555p+5 k=0x1.59d2bde8eb3d3p+6 cco=0x1.21b04e5ecca78p+6 "
         "er=0x1.9de07e1d373e9p-6 hurst=0x1.9a03b76a454a7p-1 accel=-0x1.f100ae8449e48p-9 eff=22 lens=10/20/30 "
         "score=0x1.27f6027f60281p-1 weight=0x1.ee766bd63149bp+1 n=20 score=0x1.16d5b848c93b7p-1 "
         "weight=0x1.9d7ef36522596p+1 n=20 score=0x1.635e03ecbbacap-1 weight=0x1.abfd1a16cd698p+2 n=20 "},
        {"a walk, spread 30",
         walk(900, 13, 60),
         {{"ao_spread", InputValue::ofReal(30)}},
         "bias active delta=0x1.cp+5 k=0x1.2bf875e8c33dbp+5 cco=0x1.f61807df5c9ep+5 er=0x1.cc7024924efe8p-3 "
         "hurst=0x1.829b2d8d629bdp-1 accel=0x1.c73aa18e752bp-9 eff=56 lens=40/55/70 score=0x1.330587c2a1a0dp+0 "
         "weight=0x1.13ffa4b881cp+5 n=20 score=0x1.360dea3c4c5abp+0 weight=0x1.1c4232e1947f6p+5 n=20 "
         "score=0x1.3e9e0f5797d0fp+0 weight=0x1.34778a35b4326p+5 n=20 "},
        {"a walk without the optimiser",
         walk(1200, 14, 60),
         {{"auto_opt", InputValue::ofBool(false)}},
         "delta=0x1.aaaaaaaaaaaabp+3 k=0x1.841e46d191fc9p+6 cco=0x1.ff6fe21873f2cp+5 er=0x1.1891f80d591fdp-2 "
         "hurst=0x1.9eb3893049a01p-1 accel=0x1.054a5f5661a91p-5 eff=55 lens=30/55/85 score=0x0p+0 weight=0x0p+0 n=0 "
         "score=0x0p+0 weight=0x0p+0 n=0 score=0x0p+0 weight=0x0p+0 n=0 "},
        {"a walk without scaling",
         walk(1500, 15, 60),
         {{"adaptive", InputValue::ofBool(false)}},
         "buy active delta=0x1.08p+6 k=0x1.4450eb46715d2p+4 cco=0x1.0a1ab0a7c2c2p+4 er=0x1.867ae14f510bbp-1 "
         "hurst=0x1.7e2df1168311cp-1 accel=-0x1.57f6e8ad82258p-10 eff=40 lens=20/40/60 score=0x1.6a80cd837a8f2p-1 "
         "weight=0x1.c64ad529e0daap+2 n=20 score=0x1.d002dab709194p-1 weight=0x1.dc61ca88f0355p+3 n=20 "
         "score=0x1.671d1428acb05p-1 weight=0x1.b9aaec04fd054p+2 n=20 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelText(runPanel(c.bars, c.inputs)), c.panel) << c.name;
}

} // namespace
} // namespace quorvane::studies
