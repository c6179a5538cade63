// Every evaluated bar is computed with at least the warm-up in front of it and no computation
// sees more than warm-up + 10 000 bars. The look-ahead check re-runs a firing on the same
// history its chunk gave it, ending at the firing bar: a study whose value there changes read
// bars after it. (A window of only the warm-up in front would also flag every study with a
// long memory, such as on-balance volume, whose value depends on where it started.)
#include "studies/WindTunnel.h"

#include "market/SessionClock.h"
#include "studies/StudySymbolScope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::studies::tunnel {
namespace {

// Tests how price moved after a study's signals on past bars. computeLines runs the study in
// chunks and joins the tested lines, detect turns them into bar indices through firesAt, and
// lookAhead recomputes a sample of those to see whether the values hold. evaluate measures the
// moves after the firings beside the moves after all tested bars, and verdictOf compares two such
// summaries. dropForeignBars and heikinAshi reshape the bars themselves, so they belong before
// computeLines: firings are positions in the bar vector and go stale when it changes.
constexpr double kTunnelZ = 1.959963984540054;
// The square of kTunnelZ, the two-sided 95 percent point of the normal distribution. wilson() uses
// both, so they must be changed together.
constexpr double kTunnelZ2 = 3.8414588206941254;

const char kTunnelNotBuilt[] =
    "The study could not be built. If it is a compiled study, load it again from the Study Editor.";

bool tunnelFinite(double v) { return std::isfinite(v); }

// Runs the configuration over bars [s, e) and cuts out the tested line(s).
bool tunnelWindow(const Setup& setup, const std::vector<Bar>& bars, size_t s, size_t e, std::vector<double>& line,
                  std::vector<double>* line2, std::vector<std::string>* names, std::string& error) {
    // The series points into the caller's vector without copying. Results count from the window's
    // start, so line[0] belongs to bar s.
    BarSeries series;
    series.bars = bars.data() + s;
    series.count = e - s;
    series.tickSize = setup.tickSize;
    // The window is history, so its last bar is declared finished even where it ends in the middle
    // of the data.
    series.lastBarClosed = true;
    series.sessionHourUtc = setup.boundaryHour;
    series.intervalSec = setup.barSeconds;
    std::vector<StudyComputed> results = computeStudyOutputs(setup.config, series);
    const StudyComputed* mine = nullptr;
    for (const StudyComputed& r : results)
        if (r.id == setup.studyId)
            mine = &r;
    if (!mine) {
        error = kTunnelNotBuilt;
        return false;
    }
    if (!mine->error.empty()) {
        error = mine->error;
        return false;
    }
    const auto& subs = mine->output.subgraphs;
    // Names are taken from the first window that has subgraphs; later chunks find the list filled
    // and leave it.
    if (names && names->empty())
        for (const Subgraph& g : subs)
            names->push_back(g.name);
    // The result has the window's length even if the study returned fewer values; the tail then
    // stays kNoValue. The index is not checked here, so each call must come after the range tests
    // below.
    auto cut = [&](int32_t index, std::vector<double>& into) {
        into.assign(e - s, kNoValue);
        const auto& v = subs[static_cast<size_t>(index)].values;
        std::copy_n(v.begin(), std::min(e - s, v.size()), into.begin());
    };
    if (setup.line < 0 || static_cast<size_t>(setup.line) >= subs.size()) {
        error = subs.empty() ? "The study drew nothing on these bars (a compiled study that faulted draws nothing)."
                             : "The study has no such line on these bars.";
        return false;
    }
    cut(setup.line, line);
    if (line2 && setup.line2 >= 0) {
        if (static_cast<size_t>(setup.line2) >= subs.size()) {
            error = "The study has no such second line on these bars.";
            return false;
        }
        cut(setup.line2, *line2);
    }
    return true;
}

// Two missing values count as equal, and a missing one never equals a number; infinities count as
// missing. The tolerance is relative but does not shrink below magnitude 1: near 50000 it is 0.05,
// near 0.001 it is 0.000001.
bool tunnelSame(double x, double y) {
    if (!tunnelFinite(x) || !tunnelFinite(y))
        return !tunnelFinite(x) && !tunnelFinite(y);
    return std::abs(x - y) <= 1e-6 * std::max({std::abs(x), 1.0, std::abs(y)});
}

// Reorders the caller's vector instead of sorting a copy. For an even count nth_element places the
// upper middle value, and the lower one is the largest of those in front of it: 4, 1, 3, 2 gives 3
// and 2, so 2.5.
double tunnelMedian(std::vector<double>& x) {
    if (x.empty())
        return kNoValue;
    const size_t mid = x.size() / 2;
    std::nth_element(x.begin(), x.begin() + static_cast<ptrdiff_t>(mid), x.end());
    const double upper = x[mid];
    if (x.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(x.begin(), x.begin() + static_cast<ptrdiff_t>(mid));
    return (upper + lower) / 2.0;
}

} // namespace

// A fifth of the bars, capped at 2000: 5000 bars give 1000, and from 10000 bars on it stays at
// 2000. lookAhead() must get the same figure as computeLines() to find a chunk's start again, so
// both call this with the full bar count.
size_t warmup(size_t n) { return std::min<size_t>(n / 5, 2000); }

// Each chunk is computed with w extra bars in front, and only the bars behind them are kept; the
// first w bars of the series stay kNoValue. On a stop or an error the finished chunks remain in
// the result, so error has to be checked as well as the values.
Lines computeLines(const Setup& setup, const std::vector<Bar>& bars, const std::atomic<bool>* cancel,
                   const std::function<void(int, int)>& progress) {
    Lines out;
    const size_t n = bars.size();
    out.values.assign(n, kNoValue);
    if (setup.line2 >= 0)
        out.values2.assign(n, kNoValue);
    if (n < 2) {
        out.error = "Too few bars to test on.";
        return out;
    }
    StudySymbolScope scope(QString{});
    const size_t w = warmup(n);
    // Division rounded up, to match the loop. For 25000 bars with w = 2000 and chunks of 10000
    // that is 3, writing bars 2000 to 11999, 12000 to 21999 and 22000 to 24999.
    const int total = static_cast<int>((n - w + kChunk - 1) / kChunk);
    int done = 0;
    for (size_t h = 0; w + h < n; h += kChunk) {
        if (cancel && cancel->load()) {
            out.error = "Stopped.";
            break;
        }
        const size_t e = std::min(h + w + kChunk, n);
        std::vector<double> line, line2;
        if (!tunnelWindow(setup, bars, h, e, line, setup.line2 >= 0 ? &line2 : nullptr, &out.names, out.error))
            break;
        for (size_t k = w; k < e - h; ++k) {
            out.values[h + k] = line[k];
            if (setup.line2 >= 0)
                out.values2[h + k] = line2[k];
        }
        ++done;
        if (progress)
            progress(done, total);
    }
    return out;
}

// Decides whether the trigger goes off exactly at bar i by comparing it with the bar before. The
// earlier bar may touch the threshold but the current one must be strictly past it: with level 50,
// values 50 then 51 fire, while 51 then 52 do not. A crossing therefore fires once and not on
// every bar beyond.
bool firesAt(const std::vector<double>& v, const std::vector<double>& v2, const std::vector<Bar>& bars, size_t i,
             const Spec& spec) {
    if (i == 0 || i >= v.size())
        return false;
    const double a = v[i - 1], b = v[i];
    switch (spec.trigger) {
    case 0:
        return tunnelFinite(a) && tunnelFinite(b) && a <= spec.level && b > spec.level;
    case 1:
        return tunnelFinite(a) && tunnelFinite(b) && a >= spec.level && b < spec.level;
    case 2:
    case 3: {
        // Without a second line v2 is empty, so the two-line triggers simply never fire.
        if (i >= v2.size())
            return false;
        const double c = v2[i - 1], d = v2[i];
        if (!tunnelFinite(a) || !tunnelFinite(b) || !tunnelFinite(c) || !tunnelFinite(d))
            return false;
        return spec.trigger == 2 ? (a <= c && b > d) : (a >= c && b < d);
    }
    case 4:
    case 5: {
        if (!tunnelFinite(a) || !tunnelFinite(b) || i >= bars.size())
            return false;
        const double p = bars[i - 1].close, q = bars[i].close;
        return spec.trigger == 4 ? (p <= a && q > b) : (p >= a && q < b);
    }
    // Fires when the line becomes non-zero after a zero or missing value, so a run of marks counts
    // once. Values 0, 1, 1, 0, -1 fire at the second and the last.
    case 6:
        return tunnelFinite(b) && b != 0.0 && (a == 0.0 || !tunnelFinite(a));
    default:
        return false;
    }
}

// The indices come out in ascending order, which evaluate() relies on when it skips overlapping
// firings.
std::vector<size_t> detect(const Lines& lines, const std::vector<Bar>& bars, const Spec& spec, size_t first) {
    std::vector<size_t> out;
    const size_t end = std::min(lines.values.size(), bars.size());
    for (size_t i = std::max<size_t>(first, 1); i < end; ++i)
        if (firesAt(lines.values, lines.values2, bars, i, spec))
            out.push_back(i);
    return out;
}

// Returns two counts in one number: windows recomputed in the low 32 bits and those that differed
// in the high 32 bits. A sample whose run fails enters neither, so the low half can be smaller
// than the number requested.
uint64_t lookAhead(const Setup& setup, const std::vector<Bar>& bars, const Lines& lines,
                   const std::vector<size_t>& firings, int samples, const std::atomic<bool>* cancel) {
    const size_t f = firings.size();
    if (samples <= 0 || f == 0)
        return 0;
    StudySymbolScope scope(QString{});
    const size_t w = warmup(bars.size());
    const size_t m = std::min(f, static_cast<size_t>(samples));
    uint32_t rerun = 0, different = 0;
    size_t previous = static_cast<size_t>(-1);
    for (size_t k = 0; k < m; ++k) {
        if (cancel && cancel->load())
            break;
        // Spreads the samples evenly from the first firing to the last: 101 firings and 5 samples
        // give positions 0, 25, 50, 75 and 100. A single sample is handled apart because m - 1
        // would be zero.
        const size_t pos = m == 1 ? 0 : k * (f - 1) / (m - 1);
        if (pos == previous)
            continue;
        previous = pos;
        const size_t b = firings[pos];
        // Bars before w were never written by a chunk, and b - w below would wrap for them. With w
        // = 2000 and chunks of 10000, bar 13500 leads back to a start of 10000.
        if (b < w || b == 0 || b >= bars.size())
            continue;
        // The chunk that wrote bar b started here; re-run from the same start up to b.
        const size_t start = ((b - w) / kChunk) * kChunk;
        std::vector<double> line, line2;
        std::string error;
        // The window ends just past b, so the study cannot see any later bar.
        if (!tunnelWindow(setup, bars, start, b + 1, line, setup.line2 >= 0 ? &line2 : nullptr, nullptr, error))
            continue;
        ++rerun;
        const size_t at = b - start;
        bool differs = !tunnelSame(line[at], lines.values[b]);
        if (!differs && at >= 1)
            differs = !tunnelSame(line[at - 1], lines.values[b - 1]);
        if (!differs && setup.line2 >= 0 && b < lines.values2.size()) {
            differs = !tunnelSame(line2[at], lines.values2[b]);
            if (!differs && at >= 1)
                differs = !tunnelSame(line2[at - 1], lines.values2[b - 1]);
        }
        if (differs)
            ++different;
    }
    return uint64_t(rerun) | (uint64_t(different) << 32);
}

// Removes bars whose close strays too far from the median of up to 61 closes around it, and
// returns how many went. With a fraction of 0.2 and a median of 100, closes below 80 or above 120
// go. All bars are judged before any is removed, so one removal cannot shift another bar's window.
size_t dropForeignBars(std::vector<Bar>& bars, double fraction) {
    const size_t n = bars.size();
    if (n < 5)
        return 0;
    std::vector<char> flagged(n, 0);
    std::vector<double> window;
    for (size_t i = 0; i < n; ++i) {
        // The window is cut off at the ends of the data, so the first bar is judged by itself and
        // the 30 after it.
        const size_t lo = i >= 30 ? i - 30 : 0;
        const size_t hi = std::min(n - 1, i + 30);
        window.clear();
        for (size_t j = lo; j <= hi; ++j)
            window.push_back(bars[j].close);
        const double med = tunnelMedian(window);
        // A median that is zero, negative or missing gives no usable scale, and the bar is kept.
        if (med > 0 && std::abs(bars[i].close - med) > fraction * med)
            flagged[i] = 1;
    }
    size_t out = 0;
    for (size_t i = 0; i < n; ++i)
        if (!flagged[i])
            bars[out++] = bars[i];
    const size_t removed = n - out;
    bars.resize(out);
    return removed;
}

// Works on a copy, so time, volume and other fields carry over. Each open is the midpoint of the
// previous converted bar, not the raw one, so the bars must be walked in order from the first. An
// opening bar of 10, 14, 8, 12 (open, high, low, close) becomes 11, 14, 8, 11.
std::vector<Bar> heikinAshi(const std::vector<Bar>& bars) {
    std::vector<Bar> out = bars;
    double prevOpen = 0, prevClose = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        Bar& h = out[i];
        const double open = i == 0 ? (b.open + b.close) / 2 : (prevOpen + prevClose) / 2;
        const double close = (b.open + b.high + b.low + b.close) / 4;
        h.open = open;
        h.close = close;
        h.high = std::max({b.high, open, close});
        h.low = std::min({b.low, open, close});
        // Keeps the traded close, which the averaged one has just replaced.
        h.rawClose = b.close;
        prevOpen = open;
        prevClose = close;
    }
    return out;
}

// Wilson score interval for k successes in n trials. It keeps a sensible width for small samples
// and for shares near 0 or 1: 6 of 10 gives about 0.31 to 0.83. Without trials both ends are
// kNoValue.
void wilson(int32_t k, int32_t n, double& lower, double& upper) {
    if (n <= 0) {
        lower = upper = kNoValue;
        return;
    }
    const double p = double(k) / n;
    const double g = kTunnelZ2 / n;
    const double centre = (p + g / 2) / (1 + g);
    const double half = std::sqrt(g / (4.0 * n) + p * (1 - p) / n) * kTunnelZ / (1 + g);
    lower = std::max(centre - half, 0.0);
    upper = std::min(centre + half, 1.0);
}

// The vectors come by value because tunnelMedian reorders them. An empty sample returns with just
// its count set.
Dist summarize(std::vector<double> x, std::vector<double> fav, std::vector<double> adv) {
    Dist d;
    d.n = static_cast<int32_t>(x.size());
    if (x.empty())
        return d;
    double sum = 0;
    for (double v : x)
        sum += v;
    d.mean = sum / d.n;
    // A spread needs two values, so a single move leaves the interval at its defaults. Moves of 1
    // and 3 have mean 2 and standard error 1, giving about 0.04 to 3.96.
    if (d.n >= 2) {
        double ss = 0;
        for (double v : x)
            ss += (v - d.mean) * (v - d.mean);
        const double se = std::sqrt(ss / (d.n - 1)) / std::sqrt(double(d.n));
        d.ciLow = std::fma(-kTunnelZ, se, d.mean);
        d.ciHigh = std::fma(kTunnelZ, se, d.mean);
    }
    int wins = 0;
    // A move of exactly zero is not a win.
    for (double v : x)
        wins += v > 0 ? 1 : 0;
    d.winRate = double(wins) / d.n;
    wilson(wins, d.n, d.winLow, d.winHigh);
    d.median = tunnelMedian(x);
    d.mfe = tunnelMedian(fav);
    d.mae = tunnelMedian(adv);
    return d;
}

Report evaluate(const std::vector<Bar>& bars, const std::vector<size_t>& firings, bool goLong, int32_t barSeconds,
                size_t firstIndex, const std::function<int(int64_t)>& hourOf) {
    Report r;
    r.hourMean.fill(kNoValue);
    const size_t n = bars.size();
    // Flips the sign for shorts, so a positive move means price went the signal's way in either
    // direction.
    const double u = goLong ? 1.0 : -1.0;
    const int64_t t = std::max<int32_t>(barSeconds, 1);
    r.first = std::min(n, firstIndex);
    r.barsTested = n - r.first;
    for (size_t i = r.first; i < n; ++i)
        if (bars[i].buyVolume + bars[i].sellVolume > 0)
            ++r.splitBars;

    // Looks at the bars after the entry up to and including the exit; the entry bar's own range
    // came before its close and does not count. Callers must ensure from + v is a valid index. For
    // a long from 100 with a high of 104 and a low of 97 the results are 4 and 3, and a short
    // swaps them.
    auto excursions = [&](size_t from, size_t v, double& fav, double& adv) {
        double hi = -std::numeric_limits<double>::infinity(), lo = std::numeric_limits<double>::infinity();
        for (size_t k = from + 1; k <= from + v; ++k) {
            hi = std::max(hi, bars[k].high);
            lo = std::min(lo, bars[k].low);
        }
        const double c = bars[from].close;
        fav = goLong ? hi - c : c - lo;
        adv = goLong ? c - lo : hi - c;
    };

    for (size_t j = 0; j < kHorizons.size(); ++j) {
        const size_t v = static_cast<size_t>(kHorizons[j]);
        // Allows one and a half times the nominal span: 5 bars of 60 seconds may take 450. Pairs
        // that reach across a longer break in the data are dropped.
        const int64_t gap = (3 * t * static_cast<int64_t>(v)) / 2;
        std::vector<double> moves, fav, adv;
        size_t exitBar = 0;
        for (size_t f : firings) {
            // A firing inside the previous holding period is skipped, so the counted moves do not
            // overlap; one on the exit bar itself is allowed. With a horizon of 5 and firings at
            // 10, 12 and 15, only 12 is skipped.
            if (f < r.first || f < exitBar || f + v >= n || bars[f + v].time - bars[f].time > gap)
                continue;
            const double move = u * (bars[f + v].close - bars[f].close);
            double a = 0, b = 0;
            excursions(f, v, a, b);
            moves.push_back(move);
            fav.push_back(a);
            adv.push_back(b);
            // The running total is built for the second horizon alone.
            if (j == 1)
                r.curve.push_back((r.curve.empty() ? 0.0 : r.curve.back()) + move);
            exitBar = f + v;
        }
        r.fired[j] = summarize(std::move(moves), std::move(fav), std::move(adv));

        // The baseline takes every tested bar as an entry, overlaps included, with the same
        // direction, exit and gap rule. A general drift in price thus shows up on both sides of
        // the comparison.
        std::vector<double> bm, bf, ba;
        for (size_t i = r.first; i + v < n; ++i) {
            if (bars[i + v].time - bars[i].time > gap)
                continue;
            double a = 0, b = 0;
            excursions(i, v, a, b);
            bm.push_back(u * (bars[i + v].close - bars[i].close));
            bf.push_back(a);
            ba.push_back(b);
        }
        r.all[j] = summarize(std::move(bm), std::move(bf), std::move(ba));
    }

    std::array<double, 24> sums{};
    std::array<int, 24> counts{};
    // The same one-and-a-half allowance for 5, 15 and 60 bars, written out in whole seconds.
    const int64_t limits[3] = {(15 * t) / 2, (45 * t) / 2, 90 * t};
    for (size_t f : firings) {
        if (f < r.first || f >= n)
            continue;
        Firing x;
        x.index = f;
        // Bar time plus bar length, the moment the close is known. The hour grouping below uses
        // this time.
        x.time = bars[f].time + t;
        x.close = bars[f].close;
        // These point into the local x, so the moves must be filled in before x is copied into the
        // report. A move without a valid exit keeps its default.
        double* moveAt[3] = {&x.move5, &x.move15, &x.move60};
        const size_t ks[3] = {5, 15, 60};
        for (int q = 0; q < 3; ++q) {
            const size_t k = ks[q];
            if (f + k < n && bars[f + k].time - bars[f].time <= limits[q])
                *moveAt[q] = u * (bars[f + k].close - bars[f].close);
        }
        int hour = hourOf ? hourOf(x.time) : newYorkTime(x.time).minute / 60;
        hour = std::clamp(hour, 0, 23);
        ++r.hourCount[static_cast<size_t>(hour)];
        // hourCount includes every firing in range, but the mean takes only those with a 15-bar
        // move, so the two can rest on different numbers.
        if (std::isfinite(x.move15)) {
            sums[static_cast<size_t>(hour)] += x.move15;
            ++counts[static_cast<size_t>(hour)];
        }
        r.firings.push_back(x);
    }
    // Hours without any measured move keep kNoValue, so they are not mistaken for an average of
    // zero.
    for (size_t h = 0; h < 24; ++h)
        if (counts[h] > 0)
            r.hourMean[h] = sums[h] / counts[h];
    return r;
}

// Returns 0 with fewer than 30 firings or missing figures, 1 when the baseline mean lies below the
// firings' interval, 2 when above and 3 when inside. For an interval of 0.2 to 0.8, baselines of
// 0.1, 1.0 and 0.5 give 1, 2 and 3.
int32_t verdictOf(const Dist& f, const Dist& b) {
    if (f.n <= 29 || !std::isfinite(b.mean) || !std::isfinite(f.ciLow) || !std::isfinite(f.ciHigh))
        return 0;
    if (b.mean < f.ciLow)
        return 1;
    if (b.mean > f.ciHigh)
        return 2;
    return 3;
}

} // namespace quorvane::studies::tunnel
