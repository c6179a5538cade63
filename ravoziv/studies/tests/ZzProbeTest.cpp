// scratch probe
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "StudyTestKit.h"
#include <gtest/gtest.h>
#include <random>
#include <iostream>
#include <chrono>
#include <climits>

namespace quorvane::studies {
namespace {
using testkit::seriesOf;
using testkit::ohlc;

// A fixed seed gives the same bars on each run. Each bar opens at the previous close, moves by -1
// to just under +1, and gets wicks of up to 0.99 beyond its open and close.
std::vector<Bar> walk(int n, uint64_t seed, bool vol = true) {
    std::mt19937_64 rng(seed);
    std::vector<Bar> bars;
    double p = 100;
    int64_t t = 1767571200 + 20 * 3600;
    for (int i = 0; i < n; ++i) {
        double o = p;
        p += (double(rng() % 1000) / 1000.0 - 0.5) * 2;
        double h = std::max(o, p) + double(rng() % 100) / 100.0, l = std::min(o, p) - double(rng() % 100) / 100.0;
        // Without volume this draw is skipped, so a bar takes three random numbers instead of
        // four. The same seed then gives different prices from the second bar on, and the two
        // kinds of walk cannot be compared bar by bar.
        double v = vol ? double(rng() % 100 + 1) : 0;
        // Rounding down keeps buy volume whole, and selling takes the rest, so both add up to v. A
        // volume of 1 splits into 0 and 1.
        double buy = std::floor(v * 0.4);
        bars.push_back(ohlc(t + i * 60, o, h, l, p, v, buy, v - buy));
    }
    return bars;
}

std::vector<std::string> types() {
    std::vector<std::string> t;
    for (auto& m : StudyRegistry::instance().catalog()) t.push_back(m.typeId);
    return t;
}

// Returns an empty string when nothing stands out, otherwise a list of wrong lengths and the first
// infinity in each series. NaN is not reported, since isinf is false for it, and an empty values2
// is accepted as unused.
std::string check(const StudyOutput& out, size_t n) {
    std::string r;
    for (auto& g : out.subgraphs) {
        if (g.values.size() != n) r += " size(" + g.name + ")=" + std::to_string(g.values.size());
        if (!g.values2.empty() && g.values2.size() != n) r += " size2(" + g.name + ")";
        for (size_t i = 0; i < g.values.size(); ++i) if (std::isinf(g.values[i])) { r += " inf(" + g.name + "@" + std::to_string(i) + ")"; break; }
        for (size_t i = 0; i < g.values2.size(); ++i) if (std::isinf(g.values2[i])) { r += " inf2(" + g.name + ")"; break; }
    }
    return r;
}

// Findings are printed as PROBE lines and not asserted, so the output has to be read even when the
// test passes.
TEST(ZzProbe, Edges) {
    struct Case { const char* name; std::vector<Bar> bars; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one", walk(1, 1)});
    cases.push_back({"three", walk(3, 2)});
    { auto b = testkit::closes(std::vector<double>(100, 50.0)); for (auto& x : b) x.volume = 10; cases.push_back({"flat", b}); }
    { auto b = testkit::closes(std::vector<double>(100, 50.0)); cases.push_back({"flatzerovol", b}); }
    // The damaged walks that follow all start from seed 4, so a finding in one of them can be put
    // down to its own change. Most touch only bar 100, which leaves healthy bars on both sides.
    cases.push_back({"zerovol", walk(200, 3, false)});
    { auto b = walk(200, 4); b[100].close = b[100].rawClose = std::nan(""); cases.push_back({"nanclose", b}); }
    { auto b = walk(200, 4); b[100].high = std::nan(""); cases.push_back({"nanhigh", b}); }
    { auto b = walk(200, 4); b[100].volume = std::nan(""); cases.push_back({"nanvol", b}); }
    { auto b = walk(200, 4); b[100].close = b[100].rawClose = INFINITY; cases.push_back({"infclose", b}); }
    { auto b = walk(200, 4); b[100].high = INFINITY; b[100].low=-INFINITY; cases.push_back({"infhl", b}); }
    { auto b = walk(200, 4); b[100].volume = INFINITY; cases.push_back({"infvol", b}); }
    { auto b = walk(200, 4); for (auto& x : b) { x.open*=1e306; x.high*=1e306; x.low*=1e306; x.close*=1e306; x.rawClose=x.close; } cases.push_back({"huge", b}); }
    { auto b = walk(200, 4); for (auto& x : b) { x.volume*=1e306; x.buyVolume*=1e306; x.sellVolume*=1e306; } cases.push_back({"hugevol", b}); }
    // In the "huge" case prices near 100 become about 1e308, so adding just two of them already
    // exceeds what a double can hold.
    for (const auto& type : types()) {
        for (const auto& c : cases) {
            for (int variant = 0; variant < 5; ++variant) {
                StudyManager m;
                m.add(type);
                auto& inst = m.instances[0];
                if (variant) {
                    // Variant 0 keeps the defaults; the others request 0, 1, 100000 and -5 for
                    // each integer input. 100000 is far longer than the longest case of 200 bars.
                    int64_t v = variant == 1 ? 0 : variant == 2 ? 1 : variant == 3 ? 100000 : -5;
                    for (auto& spec : inst.study->inputs())
                        if (spec.defaultValue.kind == InputKind::Int) m.setInput(inst.id, spec.key, InputValue::ofInt(v));
                }
                m.computeAll(seriesOf(c.bars, 60, true, 22), true);
                auto r = check(m.instances[0].output, c.bars.size());
                if (!r.empty()) std::cout << "PROBE " << type << " " << c.name << " v" << variant << ":" << r << " err=" << m.instances[0].error << "\n";
            }
        }
    }
}

TEST(ZzProbe, BigInputs) {
    auto bars = walk(300, 5);
    for (const auto& type : types()) {
        for (int variant = 0; variant < 9; ++variant) {
            StudyManager m;
            m.add(type);
            auto& inst = m.instances[0];
            for (auto& spec : inst.study->inputs()) {
                if (spec.defaultValue.kind == InputKind::Int && variant < 4) {
                    // 2^31 is one more than a 32-bit int can hold, while 1000000000 still fits but
                    // is a huge length. INT64_MIN has no positive counterpart, so negating it
                    // overflows.
                    int64_t v = variant == 0 ? INT64_MAX : variant == 1 ? (int64_t(1) << 31) : variant == 2 ? 1000000000 : INT64_MIN;
                    m.setInput(inst.id, spec.key, InputValue::ofInt(v));
                }
                // Variants 0 to 3 change integers and 4 to 8 change reals. A study without inputs
                // of the kind in question simply runs with its defaults.
                if (spec.defaultValue.kind == InputKind::Real && variant >= 4) {
                    double v = variant == 4 ? std::nan("") : variant == 5 ? INFINITY : variant == 6 ? -1.0 : variant == 7 ? 0.0 : 1e300;
                    m.setInput(inst.id, spec.key, InputValue::ofReal(v));
                }
                if (spec.defaultValue.kind == InputKind::Choice && variant == 3)
                    m.setInput(inst.id, spec.key, InputValue::ofChoice(INT64_MIN));
            }
            // The clock starts after the inputs are set, so it covers the computation alone. The
            // 200 ms limit is wall time and depends on the machine and its load.
            auto t0 = std::chrono::steady_clock::now();
            m.computeAll(seriesOf(bars, 60, true, 22), true);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            auto r = check(m.instances[0].output, bars.size());
            if (!r.empty() || ms > 200) std::cout << "PROBE big " << type << " v" << variant << ":" << r << " ms=" << ms << " err=" << m.instances[0].error << " label=" << m.instances[0].label << "\n";
        }
    }
}

TEST(ZzProbe, Ranges) {
    for (int kind = 0; kind < 3; ++kind) {
        auto bars = walk(400, 21 + kind);
        // Kind 1 puts each seventh close half a point above its own high, which can push a value
        // past its limits if it assumes the close lies within the bar.
        if (kind == 1) for (size_t i = 0; i < bars.size(); i += 7) { bars[i].close = bars[i].rawClose = bars[i].high + 0.5; }
        // Kind 2 gives each fifth bar no height and no volume, so a division by high minus low or
        // by volume meets zero.
        if (kind == 2) for (size_t i = 0; i < bars.size(); i += 5) { bars[i].high = bars[i].low = bars[i].close; bars[i].volume = 0; }
        for (const auto& type : types()) {
            StudyManager m; m.add(type);
            m.computeAll(seriesOf(bars, 60, true, 22), true);
            auto& o = m.instances[0].output;
            if (!o.fixedRange) continue;
            // Bars without a finite value are passed over. The 1e-9 margin allows for rounding,
            // and only the first value outside the range is printed per series.
            for (auto& g : o.subgraphs) for (size_t i = 0; i < g.values.size(); ++i)
                if (std::isfinite(g.values[i]) && (g.values[i] < o.rangeMin - 1e-9 || g.values[i] > o.rangeMax + 1e-9)) { std::cout << "PROBE range kind" << kind << " " << type << " " << g.name << "@" << i << "=" << g.values[i] << "\n"; break; }
        }
    }
}

// Earlier values never move when a forming bar is added.
TEST(ZzProbe, LiveBarMovesNothingEarlier) {
    auto bars = walk(400, 9);
    for (const auto& type : types()) {
        StudyManager a, b;
        a.add(type); b.add(type);
        // The first manager sees 399 closed bars, the second the same bars plus the last one,
        // marked as still forming.
        std::vector<Bar> closed(bars.begin(), bars.end() - 1);
        a.computeAll(seriesOf(closed, 60, true, 22), true);
        b.computeAll(seriesOf(bars, 60, false, 22), true);
        auto& oa = a.instances[0].output; auto& ob = b.instances[0].output;
        // Subgraphs are paired by position below, so a differing count has to end the comparison
        // for this study first.
        if (oa.subgraphs.size() != ob.subgraphs.size()) { std::cout << "PROBE live " << type << " subgraph count\n"; continue; }
        // Only the 399 shared bars are compared. A plain == would not do here, because NaN is
        // unequal to itself and bars without a value would look moved.
        for (size_t k = 0; k < oa.subgraphs.size(); ++k)
            for (size_t i = 0; i < closed.size(); ++i)
                if (!testkit::sameBits(oa.subgraphs[k].values[i], ob.subgraphs[k].values[i])) {
                    std::cout << "PROBE live " << type << " " << oa.subgraphs[k].name << " moved at " << i << " " << oa.subgraphs[k].values[i] << " -> " << ob.subgraphs[k].values[i] << "\n";
                    break;
                }
    }
}

// Incremental with NaN bars: a live series where a bar has NaN.
TEST(ZzProbe, IncrementalEdges) {
    for (int kind = 0; kind < 4; ++kind) {
        auto bars = walk(300, 11, kind != 1);
        // Bar 150 lies in the first 200 bars, so kind 2 has its NaN in the full computation. The
        // changes of kind 3, at 280 and 290, arrive through live updates.
        if (kind == 2) { bars[150].close = bars[150].rawClose = std::nan(""); }
        if (kind == 3) { bars[290].high = std::nan(""); bars[280].volume = 0; }
        for (const auto& type : types()) {
            StudyManager live, ref;
            live.add(type); ref.add(type);
            std::vector<Bar> s(bars.begin(), bars.begin() + 200);
            live.computeAll(seriesOf(s, 60, false, 22), true);
            for (size_t i = 200; i < bars.size(); ++i) {
                // The previous pass ended by changing its last bar, so the recorded bar is put
                // back before the next one is added. That is why the update below starts at size -
                // 2: both the restored bar and the new one need computing.
                s.back() = bars[i - 1];
                s.push_back(bars[i]);
                live.computeLive(seriesOf(s, 60, false, 22), s.size() - 2);
                // The reference is taken after push_back, which may move the storage. If high is
                // NaN, std::max returns its first argument, so the NaN of kind 3 survives this
                // step.
                Bar& f = s.back();
                f.close += 0.5; f.high = std::max(f.high, f.close);
                live.computeLive(seriesOf(s, 60, false, 22), s.size() - 1);
            }
            // The reference is computed in one go from the same s, including the last bar's added
            // 0.5, so a difference comes from the path of updates and not from the data.
            ref.computeAll(seriesOf(s, 60, false, 22), true);
            if (!testkit::sameOutput(live.instances[0].output, ref.instances[0].output))
                std::cout << "PROBE incr kind" << kind << " " << type << " " << testkit::sameOutput(live.instances[0].output, ref.instances[0].output).message() << "\n";
        }
    }
}
}
}
