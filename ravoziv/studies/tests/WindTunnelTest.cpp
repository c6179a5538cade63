// The wind tunnel's chunking, cancellation, triggers, the look-ahead check (a study reading the
// next bar is caught, a long-memory study is not), outcome statistics, the one-at-a-time rule,
// the Wilson interval and the verdict.
#include "studies/Study.h"
#include "studies/StudyRegistry.h"
#include "studies/WindTunnel.h"

#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane::studies {
namespace {

using namespace tunnel;

// Answers at bar i with the close of bar i + 1: the textbook repainting study.
class TunnelPeekStudy final : public Study {
public:
    const char* typeId() const override { return "test_tunnel_peek"; }
    const char* displayName() const override { return "Peek"; }
    int defaultTarget() const override { return 1; }
    std::vector<InputSpec> inputs() const override { return {}; }
    // Stores the change from bar i to bar i + 1, so closes of 100 and 102 give 2 on the first bar.
    // The size_t argument is ignored: each call refills the whole line.
    void compute(const BarSeries& s, size_t, StudyOutput& out) override {
        out.subgraphs.assign(1, Subgraph{});
        out.subgraphs[0].name = "Peek";
        out.subgraphs[0].values.assign(s.count, kNoValue);
        // The test is i + 1 < count because count is unsigned, and count - 1 would wrap on an
        // empty series. The last bar has no successor and keeps kNoValue.
        for (size_t i = 0; i + 1 < s.count; ++i)
            out.subgraphs[0].values[i] = s.bars[i + 1].close - s.bars[i].close;
    }
};

// The registry is shared by the whole process, so this must run before a StudyManager is asked to
// add the id, as the look-ahead test does.
void tunnelRegisterPeek() {
    StudyMeta m;
    m.typeId = "test_tunnel_peek";
    m.displayName = "Peek";
    m.category = "Test";
    m.factory = [] { return std::make_unique<TunnelPeekStudy>(); };
    // Listed as a plug-in would be: the catalog's built-in count is checked by other tests in
    // this process.
    m.replaceable = true;
    StudyRegistry::instance().registerStudy(std::move(m), false);
}

// Builds the same bars on each run: a slow swing of 10 points around 100, repeating about every
// 126 bars, with a small ripple of about 3.7 bars on top. Volume cycles from 100 to 112, and each
// third bar has 40% buying instead of 60%.
std::vector<Bar> tunnelWave(size_t n) {
    std::vector<double> c;
    for (size_t i = 0; i < n; ++i)
        c.push_back(100 + 10 * std::sin(double(i) * 0.05) + 0.3 * std::sin(double(i) * 1.7));
    auto bars = testkit::closes(c);
    for (size_t i = 0; i < n; ++i) {
        bars[i].volume = 100 + double(i % 13);
        bars[i].buyVolume = bars[i].volume * (i % 3 ? 0.6 : 0.4);
        bars[i].sellVolume = bars[i].volume - bars[i].buyVolume;
    }
    return bars;
}

// The manager lives only inside this function, so the result carries its configuration snapshot
// together with the id it handed out. The two belong together: an id absent from the snapshot
// leads to the "could not be built" error tested below.
tunnel::Setup tunnelSetupFor(const std::string& type) {
    StudyManager mgr;
    const uint64_t id = mgr.add(type);
    tunnel::Setup s;
    s.config = mgr.snapshotConfig();
    s.studyId = id;
    return s;
}

TEST(WindTunnelTest, ChunksCoverLongHistoriesBehindTheirWarmUp) {
    const auto bars = tunnelWave(30000);
    std::vector<std::pair<int, int>> seen;
    const Lines lines = computeLines(tunnelSetupFor("sma"), bars, nullptr,
                                     [&](int done, int total) { seen.emplace_back(done, total); });
    EXPECT_TRUE(lines.error.empty()) << lines.error;
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(lines.names, std::vector<std::string>{"SMA"});
    EXPECT_TRUE(std::isnan(lines.values[1999]));
    // Every evaluated bar equals a 20-bar mean of the recorded closes.
    for (size_t i : {size_t(2000), size_t(11999), size_t(12000), size_t(22000), size_t(29999)}) {
        double sum = 0;
        // The window is i - 19 to i inclusive, 20 bars. At i = 2000 it starts at bar 1981, inside
        // the stretch that has no output, so the warm-up bars must still feed the calculation.
        // Bars 11999 and 12000 are neighbours, so a chunk started without its earlier bars would
        // show up there.
        for (size_t k = i - 19; k <= i; ++k)
            sum += bars[k].close;
        EXPECT_NEAR(lines.values[i], sum / 20, 1e-9) << i;
    }

    // The flag is already set when the call starts, so no value may be filled in at all. An empty
    // progress callback is accepted here too.
    std::atomic<bool> stop{true};
    const Lines stopped = computeLines(tunnelSetupFor("sma"), bars, &stop, {});
    EXPECT_EQ(stopped.error, "Stopped.");
    EXPECT_TRUE(std::all_of(stopped.values.begin(), stopped.values.end(), [](double v) { return std::isnan(v); }));

    EXPECT_EQ(computeLines(tunnelSetupFor("sma"), tunnelWave(1), nullptr, {}).error, "Too few bars to test on.");
    tunnel::Setup bad = tunnelSetupFor("sma");
    bad.line = 3;
    EXPECT_EQ(computeLines(bad, tunnelWave(100), nullptr, {}).error, "The study has no such line on these bars.");
    // The line is still 3 at this point, so the changed message also shows that a missing study is
    // reported ahead of a missing line.
    bad.studyId = 99;
    EXPECT_EQ(computeLines(bad, tunnelWave(100), nullptr, {}).error,
              "The study could not be built. If it is a compiled study, load it again from the Study Editor.");
}

TEST(WindTunnelTest, TriggersFireByTheirTable) {
    const auto bars = testkit::closes({1, 1, 1, 1, 1, 1});
    // Reaching the level is not yet a crossing: at index 1 the value equals 70 and nothing fires,
    // while at index 2 it moves from 70 to 71 and does.
    const std::vector<double> cross{69, 70, 71};
    EXPECT_EQ(detect(Lines{cross, {}, {}, {}}, bars, Spec{0, 70}, 0), std::vector<size_t>{2});
    const double nan = kNoValue;
    // Fires on the change into a non-zero value, whether from no value (index 2) or from 0 (index
    // 5). Index 3 repeats 1.5 and stays silent.
    const std::vector<double> on{nan, nan, 1.5, 1.5, 0, 2};
    EXPECT_EQ(detect(Lines{on, {}, {}, {}}, bars, Spec{6, 0}, 0), (std::vector<size_t>{2, 5}));
    const std::vector<double> a{1, 3}, b{2, 2};
    EXPECT_TRUE(firesAt(a, b, bars, 1, Spec{2, 0}));
    EXPECT_FALSE(firesAt(a, {}, bars, 1, Spec{2, 0})) << "no second line, no line-against-line firing";
    // The close goes from 9 to 11 across a line held at 10. Index 0 has no earlier bar to cross
    // from, and a trigger number outside the table gives false on the very data that fires under
    // 4.
    const auto closes = testkit::closes({9, 11});
    EXPECT_TRUE(firesAt({10, 10}, {}, closes, 1, Spec{4, 0}));
    EXPECT_FALSE(firesAt({10, 10}, {}, closes, 0, Spec{4, 0}));
    EXPECT_FALSE(firesAt({10, 10}, {}, closes, 1, Spec{42, 0}));
}

TEST(WindTunnelTest, LookAheadCatchesAStudyReadingLaterBarsButNotALongMemory) {
    tunnelRegisterPeek();
    const auto bars = tunnelWave(14000);
    for (const char* type : {"obv", "test_tunnel_peek"}) {
        SCOPED_TRACE(type);
        const tunnel::Setup setup = tunnelSetupFor(type);
        const Lines lines = computeLines(setup, bars, nullptr, {});
        ASSERT_TRUE(lines.error.empty()) << lines.error;
        std::vector<size_t> firings{2500, 6000, 11998, 12500, 13900};
        // One 64-bit result holds two counts: the low half is the firings checked, the high half
        // those whose value did not hold up. All five are checked for both studies, giving 0
        // failures for obv and 5 for the peeking one.
        const uint64_t r = lookAhead(setup, bars, lines, firings, 20, nullptr);
        EXPECT_EQ(r & 0xffffffffu, 5u);
        // The loop variable is a const char*, so it is wrapped in a std::string to compare text
        // and not pointers.
        if (std::string(type) == "obv")
            EXPECT_EQ(r >> 32, 0u);
        else
            EXPECT_EQ(r >> 32, 5u);
    }
}

TEST(WindTunnelTest, BarCleaningAndHeikinAshi) {
    std::vector<double> c;
    for (int i = 0; i < 40; ++i)
        c.push_back(99 + (i % 3));
    // Once this outlier is dropped, the later bars move down one place. Index 17 then holds the
    // former bar 18, whose close is 99 + 18 % 3 = 99.
    c[17] = 3900;
    auto bars = testkit::closes(c);
    EXPECT_EQ(dropForeignBars(bars, 0.02), 1u);
    EXPECT_EQ(bars.size(), 39u);
    EXPECT_EQ(bars[17].close, 99 + (18 % 3));
    // With half of the four closes at each price there is no outlier to single out, and nothing
    // may be removed.
    auto few = testkit::closes({1, 100, 1, 100});
    EXPECT_EQ(dropForeignBars(few, 0.02), 0u);

    // The first bar has no predecessor, so its open is (10 + 11) / 2 = 10.5. The close is (10 + 12
    // + 9 + 11) / 4 = 10.5, and rawClose keeps the recorded 11.
    const auto ha = heikinAshi({testkit::ohlc(0, 10, 12, 9, 11)});
    EXPECT_DOUBLE_EQ(ha[0].open, 10.5);
    EXPECT_DOUBLE_EQ(ha[0].close, 10.5);
    EXPECT_DOUBLE_EQ(ha[0].high, 12);
    EXPECT_DOUBLE_EQ(ha[0].low, 9);
    EXPECT_DOUBLE_EQ(ha[0].rawClose, 11);
}

TEST(WindTunnelTest, WilsonIntervalWorkedByHand) {
    // (5, 10): p = 0.5, g = 0.384146, centre = 0.5, half = sqrt(0.0096037 + 0.025) * 1.96 / 1.384146
    // = 0.2634: 0.2366 .. 0.7634.
    struct Case {
        int k, n;
        double lo, hi;
    } cases[] = {{5, 10, 0.2366, 0.7634}, {50, 100, 0.4038, 0.5962}, {0, 10, 0.0, 0.2775}, {10, 10, 0.7225, 1.0}};
    for (const Case& c : cases) {
        double lo = 0, hi = 0;
        wilson(c.k, c.n, lo, hi);
        EXPECT_NEAR(lo, c.lo, 1e-4) << c.k << "/" << c.n;
        EXPECT_NEAR(hi, c.hi, 1e-4) << c.k << "/" << c.n;
        EXPECT_GE(lo, 0.0);
        EXPECT_LE(hi, 1.0);
    }
    double lo = 0, hi = 0;
    // Zero trials must give NaN on both ends. Both variables start at 0, so the check also proves
    // that they were written.
    wilson(0, 0, lo, hi);
    EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
    // For 0 of 10 the centre and the half width are both about 0.1388 and cancel. Rounding could
    // leave a tiny remainder, hence the exact comparison with 0 here.
    wilson(0, 10, lo, hi);
    EXPECT_EQ(lo, 0.0);
}

TEST(WindTunnelTest, SummariesAndTheVerdict) {
    const Dist one = summarize({2.0}, {1.0}, {0.5});
    EXPECT_EQ(one.mean, 2.0);
    EXPECT_EQ(one.median, 2.0);
    EXPECT_TRUE(std::isnan(one.ciLow) && std::isnan(one.ciHigh));
    EXPECT_EQ(summarize({1, 3, 2, 4}, {}, {}).median, 2.5);
    EXPECT_EQ(summarize({5, 1, 3}, {}, {}).median, 3);
    EXPECT_EQ(summarize({}, {}, {}).n, 0);

    Dist base;
    base.mean = 0.0;
    // Verdict 0 means too few firings, 1 better than the baseline, 2 worse and 3 no clear
    // difference. The limit lies between 29 and 30: the added 0.8 brings the count to 30 with a
    // mean of 1.01, and the verdict turns from 0 to 1.
    std::vector<double> good(29, 1.0);
    good[0] = 1.5;
    EXPECT_EQ(verdictOf(summarize(good, {}, {}), base), 0) << "29 firings are too few, whatever their moves";
    good.push_back(0.8);
    EXPECT_EQ(verdictOf(summarize(good, {}, {}), base), 1);
    std::vector<double> bad(30, -1.0);
    bad[3] = -1.2;
    EXPECT_EQ(verdictOf(summarize(bad, {}, {}), base), 2);
    // Forty firings are enough, but the ones cancel to a mean of 0, equal to the baseline.
    std::vector<double> noise;
    for (int i = 0; i < 40; ++i)
        noise.push_back(i % 2 ? 1.0 : -1.0);
    EXPECT_EQ(verdictOf(summarize(noise, {}, {}), base), 3);
}

TEST(WindTunnelTest, OutcomesTakeOneFiringAtATimeAndSkipGaps) {
    std::vector<double> c;
    for (int i = 0; i < 200; ++i)
        c.push_back(100 + i); // climbs a point a bar
    auto bars = testkit::closes(c, 1700000040, 60);
    // Index 1 of fired is the 15-bar horizon. The trade from 100 ends at 115 and the one from 120
    // at 135; 190 would need bar 205 of 200. The running total is therefore 15, then 30.
    const Report r = evaluate(bars, {100, 103, 120, 190}, true, 60, 0, [](int64_t) { return 9; });
    EXPECT_EQ(r.fired[1].n, 2) << "103 falls inside the first trade; 190 runs past the end";
    EXPECT_EQ(r.curve, (std::vector<double>{15, 30}));
    ASSERT_EQ(r.firings.size(), 4u);
    EXPECT_EQ(r.firings[1].index, 103u);
    EXPECT_EQ(r.firings[0].move5, 5);
    EXPECT_EQ(r.firings[0].time, bars[100].time + 60);
    EXPECT_EQ(r.firings[3].move5, 5);
    EXPECT_TRUE(std::isnan(r.firings[3].move15));
    EXPECT_EQ(r.hourCount[9], 4);
    // All four firings count towards the hour, but the one without a 15-bar move must stay out of
    // the mean. Taken as 0, it would pull 15 down to 11.25.
    EXPECT_EQ(r.hourMean[9], 15);
    EXPECT_EQ(r.all[0].mean, 5);

    const Report shorted = evaluate(bars, {100}, false, 60, 0, {});
    EXPECT_EQ(shorted.firings[0].move15, -15);

    // A two-hour break inside the 15-bar horizon: that horizon is skipped.
    for (size_t i = 110; i < bars.size(); ++i)
        bars[i].time += 7200;
    // The gap sits between bars 109 and 110. From bar 100 the 5-bar horizon ends at 105, before
    // it, and still counts; the 15-bar one ends at 115, beyond it.
    const Report gapped = evaluate(bars, {100}, true, 60, 0, {});
    EXPECT_EQ(gapped.fired[1].n, 0);
    EXPECT_EQ(gapped.fired[0].n, 1);

    const Report none = evaluate(bars, {}, true, 60, 0, {});
    EXPECT_EQ(none.fired[1].n, 0);
    EXPECT_TRUE(none.curve.empty());
    EXPECT_EQ(verdictOf(none.fired[1], none.all[1]), 0);
    // The start index 500 lies past the 200 bars, so the unsigned count has to come out as 0 and
    // not wrap.
    const Report beyond = evaluate(bars, {}, true, 60, 500, {});
    EXPECT_EQ(beyond.barsTested, 0u);
}

} // namespace
} // namespace quorvane::studies
