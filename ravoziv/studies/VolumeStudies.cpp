// Volume-weighted average price of the trading day with and without its deviation bands,
// the volume histogram and on-balance volume. Each carries its running day sums or total
// at the last closed bar and resumes from there.
#include "studies/BuiltinStudies.h"
#include "studies/SessionLevelsStudy.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"

#include <cstdio>
#include <limits>

namespace quorvane::studies {
namespace {

// Turns volume into lines: a day's volume-weighted price with or without deviation bands, a
// two-colour histogram and an on-balance total. The two VWAP studies share the boundary input, its
// translation into an hour, the label and the VwapDay sums, so with equal settings both split days
// at the same bar. Each compute() gets its start from beginPass and walks to the last bar. Those
// with running sums work on a local copy and offer it to keepCheckpoint after each bar, while the
// histogram only marks the last closed bar.
InputSpec vwapBoundaryInput() {
    return kit::intInput("boundary", QT_TR_NOOP("Day Boundary (UTC hr, -1 = auto)"), -1, -1, 23);
}

// Any negative setting takes the series' own session hour, and both paths end within 0 to 23. The
// cap is applied in 64 bits before the cast, so a huge stored number becomes 23 and not some
// truncated hour. A setting of -1 with session hour 22 gives 22.
int vwapBoundaryHour(int64_t stored, int32_t sessionHourUtc) {
    if (stored < 0)
        return std::clamp(sessionHourUtc, 0, 23);
    return int(std::min<int64_t>(stored, 23));
}

// A fixed hour, 0 included, is a rolling boundary and says so; only the automatic one
// (the series' own trading day) reads plainly.
std::string vwapLabel(const char* plain, int64_t stored) {
    if (stored < 0)
        return plain;
    char buffer[48];
    // The hour is capped just as in vwapBoundaryHour, so the label names the hour really used: 5
    // reads "VWAP (roll 05Z)". snprintf cuts off text that would outgrow the buffer.
    std::snprintf(buffer, sizeof buffer, "%s (roll %02dZ)", plain, int(std::min<int64_t>(stored, 23)));
    return buffer;
}

// Running sums of one trading day. A bar whose typical price is missing shows nothing
// and stays out of the sums, so the rest of the day keeps its values.
struct VwapDay {
    // Stands for no day yet. The first bar's day differs from it and opens a new one.
    int64_t bucket = std::numeric_limits<int64_t>::min();
    // The total weight, the weighted sum of prices and the weighted sum of squared prices. pw / w
    // is the mean and p2w / w minus its square the variance, so three numbers describe the day
    // however many bars it has.
    double w = 0.0;
    double pw = 0.0;
    double p2w = 0.0;

    // Folds the bar in; false when it has no price to add.
    bool add(const Bar& b, int hour, double& price) {
        const int64_t day = sessionBucketOf(b.time, hour);
        // The day change is handled before the price is tested. A new day that opens with a
        // missing price still clears the old sums, so they cannot leak into its later bars.
        if (day != bucket) {
            bucket = day;
            w = pw = p2w = 0.0;
        }
        price = (b.high + b.low + b.close) / 3.0;
        if (std::isnan(price))
            return false;
        // A bar with zero or missing volume weighs 1. That keeps w above zero after every bar
        // added, so callers may divide by it, and a series without volume gets a plain average of
        // its typical prices.
        const double weight = b.volume > 0 ? b.volume : 1.0;
        w += weight;
        pw += price * weight;
        p2w += price * price * weight;
        return true;
    }
};

// Draws one line that starts afresh whenever a bar falls into a new day bucket.
class VwapStudy final : public Study {
public:
    const char* typeId() const override { return "vwap"; }
    const char* displayName() const override { return QT_TR_NOOP("VWAP"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override { return {vwapBoundaryInput()}; }
    std::string label() const override { return vwapLabel(QT_TR_NOOP("VWAP"), input("boundary").intValue); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        // The hour is settled once per pass. The stored day bucket depends on it, so carried sums
        // fit only a pass that uses the same hour.
        const int hour = vwapBoundaryHour(input("boundary").intValue, s.sessionHourUtc);
        const size_t start = beginPass(s, index, out, 1);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "VWAP", SubgraphStyle::Line, 0xff3b82f6u, 1.4f);
        VwapDay st = start ? m_state : VwapDay{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            // Needed only because add() reports the price through it; the line is drawn from the
            // sums.
            double price;
            if (st.add(s.bars[i], hour, price))
                g.values[i] = st.pw / st.w;
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    VwapDay m_state;
};

// Adds volume-weighted deviation bands to the same day sums. One sigma is a single two-edged band
// and two sigma a pair of lines. On the first priced bar of a day all of them meet at the price,
// since one price has no spread.
class VwapBandsStudy final : public Study {
public:
    const char* typeId() const override { return "vwapbands"; }
    const char* displayName() const override { return QT_TR_NOOP("Session VWAP Bands"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override { return {vwapBoundaryInput()}; }
    std::string label() const override { return vwapLabel(QT_TR_NOOP("VWAP Bands"), input("boundary").intValue); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int hour = vwapBoundaryHour(input("boundary").intValue, s.sessionHourUtc);
        const size_t start = beginPass(s, index, out, 4);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& vwap = out.subgraphs[0];
        Subgraph& one = out.subgraphs[1];
        Subgraph& twoUp = out.subgraphs[2];
        Subgraph& twoDown = out.subgraphs[3];
        kit::setLine(vwap, "VWAP", SubgraphStyle::Line, 0xffff6b35u, 1.6f);
        kit::setBand(one, "+/-1s", 0x60ff6b35u, 1.0f, s.count, start);
        kit::setLine(twoUp, "+2s", SubgraphStyle::Line, 0x38ff6b35u, 1.0f);
        kit::setLine(twoDown, "-2s", SubgraphStyle::Line, 0x38ff6b35u, 1.0f);
        VwapDay st = start ? m_state : VwapDay{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            double price;
            if (st.add(s.bars[i], hour, price)) {
                const double v = st.pw / st.w;
                // Prices 10 with volume 3 and 14 with volume 1 give a mean of 44 / 4 = 11 and a
                // variance of 496 / 4 - 121 = 3.
                double variance = st.p2w / st.w - v * v;
                // The negated test also catches a variance that is not a number, which a plain
                // comparison with zero would let through to the square root.
                if (!(variance > 0))
                    variance = 0.0; // rounding can take a one-price day below zero
                const double sigma = std::sqrt(variance);
                vwap.values[i] = v;
                one.values[i] = v + sigma;
                one.values2[i] = v - sigma;
                twoUp.values[i] = v + 2.0 * sigma;
                twoDown.values[i] = v - 2.0 * sigma;
            }
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    VwapDay m_state;
};

// Splits volume over two histograms by the direction of the bar, so each can have its own colour.
// A bar is written to just one of them and the other's slot is left alone.
class VolumeStudy final : public Study {
public:
    const char* typeId() const override { return "volume"; }
    const char* displayName() const override { return QT_TR_NOOP("Volume"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override { return {}; }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const size_t start = beginPass(s, index, out, 2);
        out.target = 1;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& up = out.subgraphs[0];
        Subgraph& down = out.subgraphs[1];
        kit::setLine(up, "Vol+", SubgraphStyle::Histogram, 0xff22c55eu, 1.0f);
        kit::setLine(down, "Vol-", SubgraphStyle::Histogram, 0xffef4444u, 1.0f);
        for (size_t i = start; i < s.count; ++i) {
            // A bar that closes where it opened counts as up. One with a missing open or close
            // fails the comparison and lands in the down histogram.
            const Bar& b = s.bars[i];
            (b.close >= b.open ? up : down).values[i] = b.volume;
        }
        // Nothing is carried from bar to bar, so the checkpoint is only a position. The test
        // avoids closed - 1 wrapping on a series with no closed bar.
        if (const size_t closed = closedCount(s); closed > 0)
            markCheckpoint(closed - 1);
    }
};

// Adds the volume of bars that close higher and subtracts that of bars that close lower. The total
// starts at zero on the first bar, so its level depends on where the series begins.
class ObvStudy final : public Study {
public:
    const char* typeId() const override { return "obv"; }
    const char* displayName() const override { return QT_TR_NOOP("OBV"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override { return {}; }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "OBV", SubgraphStyle::Line, 0xff3b82f6u, 1.3f);
        double total = start ? m_total : 0.0;
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            // The previous close is read from the series, not from stored state, so the total is
            // all a resumed pass needs. Closes of 10, 11, 11, 9 with volumes 5, 7, 4, 3 give 0, 7,
            // 7, 4.
            if (i > 0) {
                const double c = s.bars[i].close;
                const double prev = s.bars[i - 1].close;
                // A missing close fails both comparisons, so the total holds on that bar and again
                // on the next, which is compared with it.
                if (c > prev)
                    total += s.bars[i].volume;
                else if (c < prev)
                    total -= s.bars[i].volume;
            }
            g.values[i] = total;
            keepCheckpoint(i, closed, m_total, total);
        }
    }

private:
    double m_total = 0.0;
};

} // namespace

// Each call returns a separate study owned by the caller, with running sums of its own.
std::unique_ptr<Study> makeVwapStudy() { return std::make_unique<VwapStudy>(); }
std::unique_ptr<Study> makeVwapBandsStudy() { return std::make_unique<VwapBandsStudy>(); }
std::unique_ptr<Study> makeVolumeStudy() { return std::make_unique<VolumeStudy>(); }
std::unique_ptr<Study> makeObvStudy() { return std::make_unique<ObvStudy>(); }

} // namespace quorvane::studies
