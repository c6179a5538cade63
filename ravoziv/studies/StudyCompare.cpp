// Bitwise comparison of study outputs and bespoke members.
#include "studies/StudyCompare.h"

#include "studies/SessionLevelsStudy.h"
#include "studies/SrZonesStudy.h"
#include "studies/Study.h"
#include "studies/SwingStructureStudy.h"
#include "studies/TrendArchitectStudy.h"

#include <bit>
#include <cstring>
#include <vector>

namespace quorvane::studies {
namespace {

// Finds the first difference between two study results and describes it as text, with an empty
// string meaning that none was found. outputDifference covers the drawable output: lines, levels,
// target and range. membersDifference covers what bespoke studies keep in their own members,
// choosing a helper by the type of the study. Doubles compared through sameBits match by bit
// pattern, so NaN gaps with the same bits count as equal, while 0.0 and -0.0 count as different.
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The length check comes first because the loop indexes b by the size of a. For {1, 2} and {1, 3}
// the result is "bar 1: 2.000000 and 3.000000"; values that differ only in far decimals can print
// alike and still be reported.
std::string valuesDifference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i]))
            return "bar " + std::to_string(i) + ": " + std::to_string(a[i]) + " and " + std::to_string(b[i]);
    return {};
}

// Field by field through a list of named values.
struct Fields {
    // Keeps the first mismatch; once it is set, later calls leave it alone, so the order of the
    // calls decides which field gets reported.
    std::string difference;
    void real(const char* name, double a, double b) {
        if (difference.empty() && !sameBits(a, b))
            difference = std::string(name) + ": " + std::to_string(a) + " and " + std::to_string(b);
    }
    // Needs only operator== of T and therefore names the field without printing its values.
    // Doubles that may be NaN belong in real(), since NaN == NaN is false and would show up here
    // as a difference.
    template <class T>
    void same(const char* name, const T& a, const T& b) {
        if (difference.empty() && !(a == b))
            difference = std::string(name) + " differs";
    }
};

// Compares the whole panel even when valid is off on both sides. There is no early exit: after a
// mismatch the remaining calls run but change nothing.
std::string trendDifference(const TrendArchitectPanel& a, const TrendArchitectPanel& b) {
    Fields f;
    f.same("valid", a.valid, b.valid);
    f.same("bias", a.bias, b.bias);
    f.same("st", a.st, b.st);
    f.same("mt", a.mt, b.mt);
    f.same("lt", a.lt, b.lt);
    f.real("delta", a.delta, b.delta);
    f.real("srsiK", a.srsiK, b.srsiK);
    f.real("srsiKPrev", a.srsiKPrev, b.srsiKPrev);
    f.real("cco", a.cco, b.cco);
    f.real("er", a.er, b.er);
    f.same("supSell", a.supSell, b.supSell);
    f.same("supBuy", a.supBuy, b.supBuy);
    f.real("hurst", a.hurst, b.hurst);
    f.real("kaBull", a.kaBull, b.kaBull);
    f.real("kaBear", a.kaBear, b.kaBear);
    f.real("kaThreshold", a.kaThreshold, b.kaThreshold);
    f.real("accel", a.accel, b.accel);
    f.same("slopeUp", a.slopeUp, b.slopeUp);
    f.same("adaptive", a.adaptive, b.adaptive);
    f.same("ns", a.ns, b.ns);
    f.same("effLen", a.effLen, b.effLen);
    f.same("base", a.base, b.base);
    f.same("railA", a.railA, b.railA);
    f.same("railS", a.railS, b.railS);
    f.same("railBase", a.railBase, b.railBase);
    f.same("autoOpt", a.autoOpt, b.autoOpt);
    f.same("active", a.active, b.active);
    f.same("lens", a.lens, b.lens);
    f.same("eff", a.eff, b.eff);
    // The message names the array but not the slot, so a mismatch in any of the three scores reads
    // "scores: ...".
    for (size_t i = 0; i < 3; ++i) {
        f.real("scores", a.scores[i], b.scores[i]);
        f.real("weights", a.weights[i], b.weights[i]);
    }
    f.same("samples", a.samples, b.samples);
    f.same("maxSamples", a.maxSamples, b.maxSamples);
    return f.difference;
}

// Swings are compared before breaks, so a differing swing hides whatever the breaks would show.
// Counts are checked ahead of each loop, which keeps the index valid for both lists.
std::string swingsDifference(const SwingStructureStudy& a, const SwingStructureStudy& b) {
    if (a.pivots.size() != b.pivots.size())
        return "swings " + std::to_string(a.pivots.size()) + " and " + std::to_string(b.pivots.size());
    Fields f;
    for (size_t i = 0; i < a.pivots.size() && f.difference.empty(); ++i) {
        const SwingPivot &p = a.pivots[i], &q = b.pivots[i];
        f.same("swing bar", p.index, q.index);
        f.same("swing confirmation", p.confirmIndex, q.confirmIndex);
        f.real("swing price", p.price, q.price);
        f.same("swing side", p.isHigh, q.isHigh);
        f.same("swing class", p.cls, q.cls);
    }
    // Past this point f is still empty, so it can be reused for the breaks.
    if (!f.difference.empty())
        return f.difference;
    if (a.breaks.size() != b.breaks.size())
        return "breaks " + std::to_string(a.breaks.size()) + " and " + std::to_string(b.breaks.size());
    for (size_t i = 0; i < a.breaks.size() && f.difference.empty(); ++i) {
        const BosMark &p = a.breaks[i], &q = b.breaks[i];
        f.same("break bar", p.barIndex, q.barIndex);
        f.same("break swing", p.pivotIndex, q.pivotIndex);
        f.real("break price", p.price, q.price);
        f.same("break side", p.bullish, q.bullish);
    }
    return f.difference;
}

// Position matters: clusterZones returns a ranked list, so the same zones in another order count
// as a difference. The private swing list behind the zones is not compared.
std::string zonesDifference(const SrZonesStudy& a, const SrZonesStudy& b) {
    if (a.zones.size() != b.zones.size())
        return "zones " + std::to_string(a.zones.size()) + " and " + std::to_string(b.zones.size());
    Fields f;
    for (size_t i = 0; i < a.zones.size() && f.difference.empty(); ++i) {
        f.real("zone low", a.zones[i].lo, b.zones[i].lo);
        f.real("zone high", a.zones[i].hi, b.zones[i].hi);
        f.same("zone touches", a.zones[i].touches, b.zones[i].touches);
    }
    return f.difference;
}

std::string sessionsDifference(const SessionLevelsStudy& a, const SessionLevelsStudy& b) {
    Fields f;
    // Flags go first, which lets the value checks below test the flag of a alone. If a has a day
    // open and b does not, "day open differs" is already recorded and the later price comparison
    // cannot replace it.
    f.same("prior day", a.hasPriorDay, b.hasPriorDay);
    f.same("day open", a.hasDayOpen, b.hasDayOpen);
    f.same("London", a.hasLondon, b.hasLondon);
    f.same("Asian", a.hasAsian, b.hasAsian);
    f.same("midnight", a.hasMidnight, b.hasMidnight);
    f.same("overnight", a.hasOvernight, b.hasOvernight);
    f.same("initial balance", a.hasIb, b.hasIb);
    // Values behind a flag that is off are not shown and may hold anything.
    if (a.hasPriorDay) {
        f.real("prior high", a.priorHigh, b.priorHigh);
        f.real("prior low", a.priorLow, b.priorLow);
        f.real("prior close", a.priorClose, b.priorClose);
    }
    if (a.hasDayOpen)
        f.real("day open", a.dayOpen, b.dayOpen);
    if (a.hasLondon) {
        f.real("London high", a.londonHigh, b.londonHigh);
        f.real("London low", a.londonLow, b.londonLow);
        f.real("London open", a.londonOpen, b.londonOpen);
    }
    if (a.hasAsian) {
        f.real("Asian high", a.asianHigh, b.asianHigh);
        f.real("Asian low", a.asianLow, b.asianLow);
    }
    if (a.hasMidnight)
        f.real("midnight open", a.midnightOpen, b.midnightOpen);
    if (a.hasOvernight) {
        f.real("overnight high", a.overnightHigh, b.overnightHigh);
        f.real("overnight low", a.overnightLow, b.overnightLow);
    }
    if (a.hasIb) {
        f.real("initial balance high", a.ibHigh, b.ibHigh);
        f.real("initial balance low", a.ibLow, b.ibLow);
    }
    return f.difference;
}

} // namespace

std::string outputDifference(const StudyOutput& a, const StudyOutput& b) {
    if (a.subgraphs.size() != b.subgraphs.size())
        return "lines " + std::to_string(a.subgraphs.size()) + " and " + std::to_string(b.subgraphs.size());
    for (size_t k = 0; k < a.subgraphs.size(); ++k) {
        const Subgraph &p = a.subgraphs[k], &q = b.subgraphs[k];
        const std::string line = "line " + std::to_string(k) + " (" + p.name + ")";
        if (p.name != q.name || p.style != q.style || p.color != q.color || p.width != q.width)
            return line + ": name or style";
        if (std::string d = valuesDifference(p.values, q.values); !d.empty())
            return line + ", " + d;
        // values2 is compared for each line whatever its style; two empty vectors compare as
        // equal.
        if (std::string d = valuesDifference(p.values2, q.values2); !d.empty())
            return line + " lower edge, " + d;
    }
    if (a.levels.size() != b.levels.size())
        return "levels " + std::to_string(a.levels.size()) + " and " + std::to_string(b.levels.size());
    for (size_t k = 0; k < a.levels.size(); ++k) {
        const LevelLine &p = a.levels[k], &q = b.levels[k];
        // Reports just the position of the level, whichever of its four fields differs.
        if (!sameBits(p.value, q.value) || p.color != q.color || p.dashed != q.dashed || p.label != q.label)
            return "level " + std::to_string(k);
    }
    // The range ends mean something only while the range is fixed.
    if (a.target != b.target || a.fixedRange != b.fixedRange ||
        (a.fixedRange && (!sameBits(a.rangeMin, b.rangeMin) || !sameBits(a.rangeMax, b.rangeMax))))
        return "target or range";
    return {};
}

// Reads the members as they stand and computes nothing, so both studies must have finished their
// pass beforehand. The ids are compared as text because equal ids need not share a pointer.
std::string membersDifference(const Study& a, const Study& b) {
    if (std::strcmp(a.typeId(), b.typeId()) != 0)
        return "types differ";
    // The pointer cast picks the branch by yielding null for other types. The reference cast on b
    // relies on equal ids meaning the same class and throws std::bad_cast if they do not.
    if (const auto* x = dynamic_cast<const TrendArchitectStudy*>(&a))
        return trendDifference(x->panel, dynamic_cast<const TrendArchitectStudy&>(b).panel);
    if (const auto* x = dynamic_cast<const SwingStructureStudy*>(&a))
        return swingsDifference(*x, dynamic_cast<const SwingStructureStudy&>(b));
    if (const auto* x = dynamic_cast<const SrZonesStudy*>(&a))
        return zonesDifference(*x, dynamic_cast<const SrZonesStudy&>(b));
    if (const auto* x = dynamic_cast<const SessionLevelsStudy*>(&a))
        return sessionsDifference(*x, dynamic_cast<const SessionLevelsStudy&>(b));
    // Reached by types without a branch above, for which equal ids are enough. A new study with
    // bespoke members needs its own branch, or its differences go unreported.
    return {};
}

} // namespace quorvane::studies
