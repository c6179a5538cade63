// Live updates resumed from each study's last closed bar give exactly the values (and the
// members the chart paints from) of a full pass: random walks whose forming bar is revised
// several times before it closes, with a prepended history, a replaced series, an input edit
// and a change before the checkpoint.
#include "studies/Study.h"
#include "studies/StudyCompare.h"
#include "studies/StudyManager.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvane::studies {
namespace {

using testkit::seriesOf;

constexpr int64_t kStart = 1767571200 + 20 * 3600; // 2026-01-05 20:00 UTC

struct Walk {
    std::mt19937_64 rng;
    double price = 4000;

    explicit Walk(uint64_t seed) : rng(seed) {}
    double uniform() { return double(rng() % 1000000) / 1000000.0; }

    Bar bar(int64_t time) {
        Bar b;
        b.time = time;
        b.open = b.high = b.low = b.close = b.rawClose = price;
        b.climaxTier = uint8_t(rng() % 7);
        revise(b);
        return b;
    }
    // One more trade folded into a bar: a new close, maybe a new extreme, more volume.
    void revise(Bar& b) {
        price += (uniform() - 0.5) * 2.0;
        b.close = b.rawClose = price;
        b.high = std::max(b.high, price);
        b.low = std::min(b.low, price);
        const double v = double(rng() % 50);
        const uint64_t kind = rng() % 20;
        b.volume += v;
        if (kind == 0)
            return; // traded without a recorded split
        const double buy = std::floor(v * uniform());
        b.buyVolume += buy;
        b.sellVolume += v - buy;
    }
};

struct Edit {
    size_t position;
    const char* key;
    InputValue value;
};

// Every built type, with a second average of another study and two higher timeframes.
void setup(StudyManager& m, const std::vector<Edit>& edits) {
    for (const char* type :
         {"sma",      "ema",   "rsi",       "delta",   "cvd",     "climaxrsi",  "macd", "stoch", "cci", "willr",
          "mfi",      "htfma", "htfma",     "studyma", "studyma", "sessions",   "atr",  "adx",   "bb",  "keltner",
          "donchian", "vwap",  "vwapbands", "volume",  "obv",     "supertrend", "psar", "vwap"})
        m.add(type);
    // The chart-drawn ones, whose members the chart paints from.
    for (const char* type : {"trendarchitect", "swings", "srzones"})
        m.add(type);
    const auto set = [&](size_t position, const char* key, InputValue v) {
        m.setInput(m.instances[position].id, key, v);
    };
    set(5, "reset", InputValue::ofBool(true));
    set(11, "mult", InputValue::ofInt(5));
    set(11, "type", InputValue::ofChoice(0));
    set(11, "period", InputValue::ofInt(4));
    set(12, "mult", InputValue::ofInt(15));
    set(12, "period", InputValue::ofInt(3));
    set(13, "src", InputValue::ofChoice(3)); // RSI
    set(13, "period", InputValue::ofInt(9));
    set(14, "src", InputValue::ofChoice(5)); // CVD
    set(14, "type", InputValue::ofChoice(1));
    set(14, "period", InputValue::ofInt(7));
    set(18, "stddev", InputValue::ofReal(1.5));
    set(18, "source", InputValue::ofSource(5));
    set(20, "period", InputValue::ofInt(9));
    set(26, "step", InputValue::ofReal(0.05));
    set(27, "boundary", InputValue::ofInt(0));
    for (const Edit& e : edits)
        set(e.position, e.key, e.value);
}

void expectSameAsFullPass(const StudyManager& live, const std::vector<Bar>& bars, bool closed,
                          const std::vector<Edit>& edits, const char* when) {
    SCOPED_TRACE(when);
    StudyManager ref;
    setup(ref, edits);
    ref.computeAll(seriesOf(bars, 60, closed, 22), true);
    ASSERT_EQ(ref.instances.size(), live.instances.size());
    for (size_t i = 0; i < ref.instances.size(); ++i) {
        SCOPED_TRACE(ref.instances[i].label);
        EXPECT_EQ(live.instances[i].label, ref.instances[i].label);
        EXPECT_EQ(live.instances[i].error, ref.instances[i].error);
        ASSERT_TRUE(testkit::sameOutput(live.instances[i].output, ref.instances[i].output)) << "bars " << bars.size();
        ASSERT_EQ(outputDifference(live.instances[i].output, ref.instances[i].output), "");
        ASSERT_EQ(membersDifference(*live.instances[i].study, *ref.instances[i].study), "") << "bars " << bars.size();
    }
}

TEST(IncrementalStudiesTest, LiveUpdatesEqualAFullPassBitForBit) {
    Walk walk(20261216);
    std::vector<Bar> bars;
    for (int i = 0; i < 2600; ++i)
        bars.push_back(walk.bar(kStart + int64_t(i) * 60));
    std::vector<Edit> edits;
    StudyManager live;
    setup(live, edits);
    bool closed = true;
    live.computeAll(seriesOf(bars, 60, closed, 22), true);
    const uint64_t fullBefore = live.fullPasses();
    std::mt19937 pick(7);
    for (int step = 1; step <= 400; ++step) {
        // The previous forming bar closes as the next one opens.
        bars.push_back(walk.bar(bars.back().time + 60));
        const size_t firstChanged = closed ? bars.size() - 1 : bars.size() - 2;
        closed = false;
        live.computeLive(seriesOf(bars, 60, closed, 22), firstChanged);
        const int revisions = 1 + int(pick() % 5);
        for (int r = 0; r < revisions; ++r) {
            walk.revise(bars.back());
            live.computeLive(seriesOf(bars, 60, closed, 22), bars.size() - 1);
        }
        if (pick() % 4 == 0) {
            closed = true;
            live.computeLive(seriesOf(bars, 60, closed, 22), bars.size() - 1);
        }
        if (step == 100) {
            edits.push_back({0, "period", InputValue::ofInt(30)});
            live.setInput(live.instances[0].id, "period", InputValue::ofInt(30));
            live.computeLive(seriesOf(bars, 60, closed, 22), bars.size() - 1);
            expectSameAsFullPass(live, bars, closed, edits, "after an input edit");
        }
        if (step == 150) {
            // A closed bar well before the checkpoint is corrected.
            walk.revise(bars[bars.size() - 20]);
            live.computeLive(seriesOf(bars, 60, closed, 22), bars.size() - 20);
            expectSameAsFullPass(live, bars, closed, edits, "after a change before the checkpoint");
        }
        if (step == 200) {
            // Older history arrives in front; the manager notices even with a live hint.
            Walk older(99);
            std::vector<Bar> front;
            for (int i = 60; i > 0; --i)
                front.push_back(older.bar(bars.front().time - int64_t(i) * 60));
            bars.insert(bars.begin(), front.begin(), front.end());
            live.computeLive(seriesOf(bars, 60, closed, 22), bars.size() - 1);
            expectSameAsFullPass(live, bars, closed, edits, "after a prepend");
        }
        if (step == 300) {
            // The whole series is replaced (a reload); the caller says so with bar 0.
            Walk other(4242);
            for (Bar& b : bars)
                b = other.bar(b.time);
            live.computeLive(seriesOf(bars, 60, closed, 22), 0);
            expectSameAsFullPass(live, bars, closed, edits, "after a replace");
        }
        if (step % 37 == 0)
            expectSameAsFullPass(live, bars, closed, edits, "on the way");
        if (::testing::Test::HasFatalFailure())
            return;
    }
    expectSameAsFullPass(live, bars, closed, edits, "at the end");
    // Most updates resumed; only the events above asked for full passes.
    EXPECT_GT(live.livePasses(), 1000u);
    EXPECT_LE(live.fullPasses() - fullBefore, 6u);
}

TEST(IncrementalStudiesTest, ForgetsItsStateWhenResultsComeFromElsewhere) {
    Walk walk(5);
    std::vector<Bar> bars;
    for (int i = 0; i < 400; ++i)
        bars.push_back(walk.bar(kStart + int64_t(i) * 60));
    StudyManager live;
    setup(live, {});
    live.computeAll(seriesOf(bars, 60, false, 22), true);
    // A worker computed a slightly different history; the chart installs it.
    std::vector<Bar> other = bars;
    walk.revise(other[100]);
    std::vector<StudyComputed> results = computeStudyOutputs(live.snapshotConfig(), seriesOf(other, 60, false, 22));
    live.applyComputedOutputs(results);
    walk.revise(other.back());
    live.computeLive(seriesOf(other, 60, false, 22), other.size() - 1);
    expectSameAsFullPass(live, other, false, {}, "after installing worker results");
}

TEST(IncrementalStudiesTest, AReversalOrASessionRollOnTheFormingBarResumesExactly) {
    // Quiet history that ends a minute before the 22:00 UTC trading-day roll.
    Walk walk(77);
    std::vector<Bar> bars;
    const int64_t roll = kStart + 2 * 3600; // 22:00 UTC
    for (int64_t t = roll - 300 * 60; t < roll; t += 60)
        bars.push_back(walk.bar(t));
    const std::vector<const char*> types = {"psar", "supertrend", "vwap", "vwapbands", "obv", "adx", "keltner"};
    const auto check = [&](const StudyManager& live, bool closed, const char* when) {
        SCOPED_TRACE(when);
        StudyManager ref;
        for (const char* type : types)
            ref.add(type);
        ref.computeAll(seriesOf(bars, 60, closed, 22), true);
        for (size_t i = 0; i < types.size(); ++i)
            EXPECT_TRUE(testkit::sameOutput(live.instances[i].output, ref.instances[i].output)) << types[i];
    };
    StudyManager live;
    for (const char* type : types)
        live.add(type);
    live.computeAll(seriesOf(bars, 60, true, 22), true);
    const uint64_t full = live.fullPasses();
    // The first bar of the new day forms: a plunge through the stop, then a recovery.
    bars.push_back(walk.bar(roll));
    live.computeLive(seriesOf(bars, 60, false, 22), bars.size() - 1);
    check(live, false, "new day");
    const double sarBefore = live.instances[0].output.subgraphs[0].values[bars.size() - 2];
    Bar& forming = bars.back();
    const double savedLow = forming.low;
    const double savedHigh = forming.high;
    forming.low = std::min(forming.low, sarBefore) - 50;
    forming.high = std::max(forming.high, sarBefore) + 50;
    forming.close = forming.low + 1;
    live.computeLive(seriesOf(bars, 60, false, 22), bars.size() - 1);
    check(live, false, "a reversal on the forming bar");
    forming.low = savedLow;
    forming.high = savedHigh;
    forming.close = (savedLow + savedHigh) / 2;
    live.computeLive(seriesOf(bars, 60, false, 22), bars.size() - 1);
    check(live, false, "the reversal taken back");
    forming.close = forming.low; // and a close-based flip of the supertrend
    forming.low -= 80;
    live.computeLive(seriesOf(bars, 60, true, 22), bars.size() - 1);
    check(live, true, "closed after a plunge");
    for (int i = 0; i < 30; ++i) {
        bars.push_back(walk.bar(bars.back().time + 60));
        live.computeLive(seriesOf(bars, 60, false, 22), bars.size() - 1);
    }
    check(live, false, "later in the new day");
    EXPECT_EQ(live.fullPasses(), full);
}

// A worker computes the chart's snapshot with study objects of its own; the chart takes those
// objects over whole, with the members it paints from and their running state, so the live
// passes after it resume instead of running the whole history again on the chart's thread.
TEST(IncrementalStudiesTest, StudiesComputedElsewhereAreTakenOverWithTheirRunningState) {
    Walk walk(31);
    std::vector<Bar> bars;
    for (int i = 0; i < 1200; ++i)
        bars.push_back(walk.bar(kStart + int64_t(i) * 60));
    StudyManager chart;
    setup(chart, {});
    std::unique_ptr<StudyManager> worker = StudyManager::fromConfig(chart.snapshotConfig());
    worker->computeAll(seriesOf(bars, 60, false, 22), true);

    // A list changed meanwhile is refused and left alone on both sides.
    StudyManager other;
    setup(other, {{0, "period", InputValue::ofInt(33)}});
    EXPECT_FALSE(other.adoptComputed(*worker));
    EXPECT_FALSE(other.instances[28].study->bespokeMembersReady());

    ASSERT_TRUE(chart.adoptComputed(*worker));
    for (size_t i = 28; i < 31; ++i)
        EXPECT_TRUE(chart.instances[i].study->bespokeMembersReady()) << chart.instances[i].label;
    expectSameAsFullPass(chart, bars, false, {}, "as taken over");
    const uint64_t full = chart.fullPasses();
    for (int step = 0; step < 40; ++step) {
        if (step % 8 == 0)
            bars.push_back(walk.bar(bars.back().time + 60));
        walk.revise(bars.back());
        ASSERT_TRUE(chart.canResume(seriesOf(bars, 60, false, 22), bars.size() - (step % 8 == 0 ? 2 : 1)));
        chart.computeLive(seriesOf(bars, 60, false, 22), bars.size() - (step % 8 == 0 ? 2 : 1));
    }
    expectSameAsFullPass(chart, bars, false, {}, "after live passes");
    EXPECT_EQ(chart.fullPasses(), full) << "no pass ran over the whole history";
    EXPECT_EQ(chart.livePasses(), 40u);
}

} // namespace
} // namespace quorvane::studies
