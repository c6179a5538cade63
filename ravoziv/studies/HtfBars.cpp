// Planning and resampling of higher-timeframe bars without look-ahead.
#include "studies/HtfBars.h"

#include "studies/BarTime.h"

#include <algorithm>
#include <map>

namespace quorvane::studies {
namespace {

// Groups chart bars into buckets that are `multiple` base steps wide and counted from time zero,
// and merges each bucket into one wider bar. planHigherTimeframe runs first and settles the step,
// the bucket width and whether the opening bucket is cut short. Both resampling calls take that
// plan and share resampleRange for the merging and finish for the closing state. A refusal travels
// as text in `error`, which is empty on success. closedIndex gives each chart bar the wider bar
// before the one it belongs to, which is how look-ahead is avoided.
const char* const kNotEnoughBars = QT_TR_NOOP("not enough bars loaded to build a higher timeframe");

void finish(const BarSeries& series, HtfBars& out) {
    if (out.bars.empty()) {
        out.error = kNotEnoughBars;
        out.lastComplete = false;
        return;
    }
    out.error.clear();
    const int64_t lastTime = series.bars[series.count - 1].time;
    const int64_t b = floorDiv(lastTime, out.htfStep);
    // With a base step of 60 and buckets of 300, a closed last bar at 540 reaches 600, the end of
    // bucket 1, so that bucket is complete; a last bar at 480 reaches only 540, so it is not.
    out.lastComplete = series.lastBarClosed && lastTime + out.baseStep >= (b + 1) * out.htfStep;
}

// Appends to whatever `out.bars` already holds, so the caller must have cut it back to the buckets
// before `from` and sized both index arrays to series.count.
void resampleRange(const BarSeries& series, const HtfPlan& plan, size_t from, HtfBars& out) {
    for (size_t i = from; i < series.count; ++i) {
        const Bar& bar = series.bars[i];
        const int64_t b = floorDiv(bar.time, plan.htfStep);
        if (plan.partialFirst && b == plan.firstBucket)
            continue;
        // A merged bar is stamped with its bucket's start, so dividing its time gives the same
        // bucket number back. Looking only at the last bar is enough while chart bars come in time
        // order.
        if (!out.bars.empty() && floorDiv(out.bars.back().time, plan.htfStep) == b) {
            Bar& h = out.bars.back();
            h.high = std::max(h.high, bar.high);
            h.low = std::min(h.low, bar.low);
            h.close = bar.close;
            h.rawClose = bar.rawClose;
            h.volume += bar.volume;
            h.buyVolume += bar.buyVolume;
            h.sellVolume += bar.sellVolume;
            h.climaxTier = std::max(h.climaxTier, bar.climaxTier);
        } else {
            // Fields not merged above stay those of the bucket's first chart bar.
            Bar h = bar;
            h.time = b * plan.htfStep;
            out.bars.push_back(h);
        }
        const size_t k = out.bars.size() - 1;
        out.htfIndex[i] = k;
        // Stays at k - 1 even on the bucket's final chart bar: with five bars per bucket, bars 5
        // to 9 have htfIndex 1 and closedIndex 0.
        out.closedIndex[i] = k == 0 ? kNoHtfBar : k - 1;
    }
}

} // namespace

int64_t inferBaseStepTime(const BarSeries& series) {
    if (series.count < 4)
        return 0;
    std::map<int64_t, int64_t> histogram; // ordered, so ties go to the smaller gap
    int64_t n = 0;
    for (size_t i = 1; i < series.count; ++i) {
        const int64_t gap = series.bars[i].time - series.bars[i - 1].time;
        if (gap > 0) {
            ++histogram[gap];
            ++n;
        }
    }
    if (n <= 2)
        return 0;
    int64_t mode = 0;
    int64_t best = 0;
    for (const auto& [gap, occurrences] : histogram) {
        if (occurrences > best) {
            best = occurrences;
            mode = gap;
        }
    }
    int64_t multiples = 0;
    for (const auto& [gap, occurrences] : histogram) {
        // `mode` can't be 0 here: more than two positive gaps were counted, so one of them won
        // above.
        if (gap % mode == 0)
            multiples += occurrences;
    }
    // Gaps of 60 eight times, 120 and 3600 once each give 60, as all ten are multiples of it. With
    // 61 and 75 instead, only eight of ten are, and the result is 0.
    return (2 * best >= n && 10 * multiples >= 9 * n) ? mode : 0;
}

int64_t seriesBaseStep(const BarSeries& series) {
    if (series.intervalSec > 0 && series.count > 0) {
        const bool ms = series.bars[series.count - 1].time > kMsThreshold;
        return ms ? int64_t(series.intervalSec) * 1000 : int64_t(series.intervalSec);
    }
    return inferBaseStepTime(series);
}

HtfPlan planHigherTimeframe(const BarSeries& series, int multiple, int64_t baseStep) {
    HtfPlan plan;
    plan.multiple = multiple;
    if (multiple <= 1) {
        plan.error = QT_TR_NOOP("the higher timeframe has to be at least 2 chart bars wide");
        return plan;
    }
    if (series.count < 2) {
        plan.error = kNotEnoughBars;
        return plan;
    }
    if (baseStep <= 0)
        baseStep = seriesBaseStep(series);
    if (baseStep <= 0) {
        plan.error =
            QT_TR_NOOP("these bars have no fixed time interval, so there is no higher timeframe to build from them");
        return plan;
    }
    plan.baseStep = baseStep;
    plan.htfStep = int64_t(multiple) * baseStep;
    const int64_t first = series.bars[0].time;
    plan.firstBucket = floorDiv(first, plan.htfStep);
    // With steps of 60 and 300, a first bar at 360 sits 60 into its bucket, so a whole chart bar
    // is absent and the bucket is dropped. A first bar at 330 is off by less than a step and the
    // bucket is kept.
    plan.partialFirst = (first - plan.firstBucket * plan.htfStep) >= baseStep;
    if (plan.partialFirst && floorDiv(series.bars[series.count - 1].time, plan.htfStep) == plan.firstBucket)
        plan.error = kNotEnoughBars;
    return plan;
}

HtfBars resampleHigherTimeframe(const BarSeries& series, const HtfPlan& plan) {
    HtfBars out;
    out.multiple = plan.multiple;
    out.baseIntervalSec = series.intervalSec;
    out.tickSize = series.tickSize;
    out.sessionHourUtc = series.sessionHourUtc;
    out.error = plan.error;
    if (!out.error.empty())
        return out;
    out.htfStep = plan.htfStep;
    out.baseStep = plan.baseStep;
    out.partialFirst = plan.partialFirst;
    out.htfIndex.assign(series.count, kNoHtfBar);
    out.closedIndex.assign(series.count, kNoHtfBar);
    resampleRange(series, plan, 0, out);
    finish(series, out);
    return out;
}

// Falls back to a full pass when there is no usable earlier result to extend: an error on either
// side, nothing unchanged, or a `fromBar` beyond the bars indexed so far.
void resampleHigherTimeframeFrom(const BarSeries& series, const HtfPlan& plan, size_t fromBar, HtfBars& out) {
    if (!plan.error.empty() || !out.error.empty() || fromBar == 0 || fromBar > out.htfIndex.size()) {
        out = resampleHigherTimeframe(series, plan);
        return;
    }
    // Rewind to the first chart bar of the bucket that holds the bar before `fromBar`, so
    // that bucket is merged again from its start in the same order as a fresh pass.
    size_t start = fromBar;
    size_t keep = 0; // higher-timeframe bars left untouched
    size_t probe = fromBar;
    while (probe > 0 && out.htfIndex[probe - 1] == kNoHtfBar)
        --probe;
    if (probe > 0) {
        const size_t k = out.htfIndex[probe - 1];
        start = probe - 1;
        while (start > 0 && (out.htfIndex[start - 1] == k || out.htfIndex[start - 1] == kNoHtfBar))
            --start;
        keep = k;
    } else {
        start = 0;
    }
    // The reopened bucket's old bar has to go, since its volumes are sums and merging onto it
    // would count them twice. With five bars per bucket and `fromBar` 8, start is 5 and one wider
    // bar is kept.
    out.bars.resize(keep);
    out.htfIndex.resize(start);
    out.closedIndex.resize(start);
    out.htfIndex.resize(series.count, kNoHtfBar);
    out.closedIndex.resize(series.count, kNoHtfBar);
    resampleRange(series, plan, start, out);
    finish(series, out);
}

// Uses the largest unit that divides evenly: 900 s times 4 is "1h", 5400 s is "90m", 90 s is
// "90s". Without a fixed interval the tag is just the multiple, as in "x4".
std::string htfIntervalTag(const HtfBars& bars) {
    if (bars.baseIntervalSec > 0 && bars.multiple > 0) {
        const int64_t t = int64_t(bars.baseIntervalSec) * bars.multiple;
        if (t % 86400 == 0)
            return std::to_string(t / 86400) + "D";
        if (t % 3600 == 0)
            return std::to_string(t / 3600) + "h";
        if (t % 60 != 0)
            return std::to_string(t) + "s";
        return std::to_string(t / 60) + "m";
    }
    return "x" + std::to_string(bars.multiple);
}

} // namespace quorvane::studies
