// Swing detection over closed bars, structure classes against the previous swing of the
// same side, and breaks of structure: the first close beyond each confirmed swing level.
#include "studies/SwingStructureStudy.h"

#include "studies/BuiltinStudies.h"
#include "studies/StudyKit.h"

#include <algorithm>

namespace quorvane::studies {
namespace {

// Stored values outside 2 to 50 are clamped here, and both label() and compute() read k through
// this, so the label shows the window the detection really used.
int swingWindow(int64_t stored) { return int(std::clamp<int64_t>(stored, 2, 50)); }

// Counts the bars that can no longer change: the forming bar is left out, and an empty series
// gives 0 because subtracting from an unsigned 0 would wrap.
size_t usableBars(const BarSeries& s) { return s.lastBarClosed ? s.count : (s.count ? s.count - 1 : 0); }

} // namespace

void appendSwingPivots(const BarSeries& series, int k, size_t knownClosed, size_t closed,
                       std::vector<SwingPivot>& out) {
    const size_t m = std::min(closed, usableBars(series));
    // A swing needs k bars on each side of it, so k = 5 finds nothing in fewer than 11 closed
    // bars.
    if (k < 1 || m <= 2 * size_t(k))
        return;
    const size_t w = size_t(k);
    const Bar* bars = series.bars;
    // The earlier detection stopped where i + k reached knownClosed, so this resumes at the first
    // bar it could not judge. With k = 5 and 20 known bars it had tested up to bar 14; at 21 bars
    // only bar 15 is new. The lower limit of k keeps i - w from wrapping below zero.
    const size_t from = std::max(w, knownClosed > w ? knownClosed - w : 0);
    for (size_t i = from; i + w < m; ++i) {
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
        // One bar can be both a high and a low and then gives two entries. Entries are appended in
        // bar order, so confirmIndex never decreases, which the cursor in compute() relies on.
        if (isHigh)
            out.push_back({i, i + w, hi, 1, 0});
        if (isLow)
            out.push_back({i, i + w, lo, 0, 0});
    }
}

std::vector<SwingPivot> detectSwingPivots(const BarSeries& series, int k) {
    std::vector<SwingPivot> out;
    appendSwingPivots(series, k, 0, usableBars(series), out);
    return out;
}

void SwingStructureStudy::clearBespokeMembers() {
    pivots.clear();
    breaks.clear();
    // The scan holds indices into pivots, so it must be reset together with the vectors.
    m_scan = Scan{};
    dropCheckpoint();
}

std::vector<InputSpec> SwingStructureStudy::inputs() const {
    return {kit::intInput("k", QT_TR_NOOP("Pivot Bars (k)"), 5, 2, 50)};
}

std::string SwingStructureStudy::label() const {
    return std::string(QT_TR_NOOP("Swings")) + "(" + std::to_string(swingWindow(input("k").intValue)) + ")";
}

void SwingStructureStudy::compute(const BarSeries& series, size_t index, StudyOutput& out) {
    const int k = swingWindow(input("k").intValue);
    const size_t m = usableBars(series);
    size_t start = beginPass(series, index, out, 0);
    out.clear();
    out.target = 0;
    // The kept swings and breaks cover exactly the first m_scan.closed bars. A resume at any other
    // bar, or a series with fewer closed bars than that, cannot be extended and is rebuilt from
    // zero.
    if (start > 0 && (start != m_scan.closed || m < m_scan.closed))
        start = 0;
    if (start == 0) {
        pivots.clear();
        breaks.clear();
        m_scan = Scan{};
        setWrittenFrom(0);
    }
    Scan& scan = m_scan;
    const size_t known = pivots.size();
    appendSwingPivots(series, k, scan.closed, m, pivots);
    // Only the swings just appended are classed; the previous price of each side comes from the
    // scan, so a resumed pass compares across the boundary like a full one.
    for (size_t i = known; i < pivots.size(); ++i) {
        SwingPivot& p = pivots[i];
        bool& has = p.isHigh ? scan.hasHigh : scan.hasLow;
        double& prev = p.isHigh ? scan.prevHigh : scan.prevLow;
        if (has) {
            // Highs take the odd classes and lows the even ones: a high at 105 after one at 110
            // gets 1 + 2 = 3 (LH), an equal high gets 5 (EQH). The first swing of a side has
            // nothing to compare with and keeps 0.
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
    for (size_t j = scan.closed; j < m; ++j) {
        // Swings are armed only from the bar that confirms them, so no break uses a swing before
        // it was known. A newer swing replaces the armed level of its side even if that level was
        // never broken.
        for (; scan.cursor < pivots.size() && pivots[scan.cursor].confirmIndex <= j; ++scan.cursor)
            (pivots[scan.cursor].isHigh ? scan.armedHigh : scan.armedLow) = scan.cursor;
        const double close = series.bars[j].close;
        if (scan.armedHigh != kNone && close > pivots[scan.armedHigh].price) {
            breaks.push_back({j, pivots[scan.armedHigh].index, pivots[scan.armedHigh].price, 1});
            // Disarming gives each level at most one mark; later closes beyond it add nothing
            // until another swing of that side is armed.
            scan.armedHigh = kNone;
        }
        if (scan.armedLow != kNone && close < pivots[scan.armedLow].price) {
            breaks.push_back({j, pivots[scan.armedLow].index, pivots[scan.armedLow].price, 0});
            scan.armedLow = kNone;
        }
    }
    scan.closed = m;
    // With no closed bar there is nothing to resume from, and m - 1 would wrap.
    if (m > 0)
        markCheckpoint(m - 1);
    else
        dropCheckpoint();
}

std::unique_ptr<Study> makeSwingStructureStudy() { return std::make_unique<SwingStructureStudy>(); }

} // namespace quorvane::studies
