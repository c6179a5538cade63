// Swing detection over closed bars, structure classes against the previous swing of the
// same side, and breaks of structure: the first close beyond each confirmed swing level.
#include "studies/SwingStructureStudy.h"

#include "studies/BuiltinStudies.h"
#include "studies/StudyKit.h"

#include <algorithm>

namespace quorvane::studies {
namespace {

int swingWindow(int64_t stored) { return int(std::clamp<int64_t>(stored, 2, 50)); }

size_t usableBars(const BarSeries& s) { return s.lastBarClosed ? s.count : (s.count ? s.count - 1 : 0); }

} // namespace

std::vector<SwingPivot> detectSwingPivots(const BarSeries& series, int k) {
    std::vector<SwingPivot> out;
    const size_t m = usableBars(series);
    if (k < 1 || m <= 2 * size_t(k))
        return out;
    const size_t w = size_t(k);
    const Bar* bars = series.bars;
    for (size_t i = w; i + w < m; ++i) {
        const double hi = bars[i].high;
        const double lo = bars[i].low;
        bool isHigh = true;
        bool isLow = true;
        for (size_t j = i - w; j <= i + w && (isHigh || isLow); ++j) {
            if (j == i)
                continue;
            if (j < i) {
                isHigh = isHigh && hi > bars[j].high;
                isLow = isLow && lo < bars[j].low;
            } else {
                isHigh = isHigh && hi >= bars[j].high;
                isLow = isLow && lo <= bars[j].low;
            }
        }
        if (isHigh)
            out.push_back({i, i + w, hi, 1, 0});
        if (isLow)
            out.push_back({i, i + w, lo, 0, 0});
    }
    return out;
}

void SwingStructureStudy::clearBespokeMembers() {
    pivots.clear();
    breaks.clear();
}

std::vector<InputSpec> SwingStructureStudy::inputs() const { return {kit::intInput("k", "Pivot Bars (k)", 5, 2, 50)}; }

std::string SwingStructureStudy::label() const {
    return "Swings(" + std::to_string(swingWindow(input("k").intValue)) + ")";
}

void SwingStructureStudy::compute(const BarSeries& series, size_t, StudyOutput& out) {
    out.clear();
    out.target = 0;
    pivots = detectSwingPivots(series, swingWindow(input("k").intValue));
    bool hasHigh = false, hasLow = false;
    double prevHigh = 0.0, prevLow = 0.0;
    for (SwingPivot& p : pivots) {
        bool& has = p.isHigh ? hasHigh : hasLow;
        double& prev = p.isHigh ? prevHigh : prevLow;
        if (has) {
            const uint8_t above = p.isHigh ? 1 : 2;
            if (p.price > prev)
                p.cls = above;
            else if (p.price < prev)
                p.cls = uint8_t(above + 2);
            else
                p.cls = uint8_t(above + 4);
        }
        has = true;
        prev = p.price;
    }
    breaks.clear();
    const size_t m = usableBars(series);
    size_t cursor = 0;
    const SwingPivot* armedHigh = nullptr;
    const SwingPivot* armedLow = nullptr;
    for (size_t j = 0; j < m; ++j) {
        for (; cursor < pivots.size() && pivots[cursor].confirmIndex <= j; ++cursor)
            (pivots[cursor].isHigh ? armedHigh : armedLow) = &pivots[cursor];
        const double close = series.bars[j].close;
        if (armedHigh && close > armedHigh->price) {
            breaks.push_back({j, armedHigh->index, armedHigh->price, 1});
            armedHigh = nullptr;
        }
        if (armedLow && close < armedLow->price) {
            breaks.push_back({j, armedLow->index, armedLow->price, 0});
            armedLow = nullptr;
        }
    }
}

std::unique_ptr<Study> makeSwingStructureStudy() { return std::make_unique<SwingStructureStudy>(); }

} // namespace quorvane::studies
