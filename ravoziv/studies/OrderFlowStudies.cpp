// Bar delta, cumulative delta and the climax RSI of cumulative delta: order-flow studies
// built on the aggressor split each bar carries, with optional session restarts.
#include "studies/BuiltinStudies.h"
#include "studies/SessionLevelsStudy.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"

#include <limits>

namespace quorvane::studies {
namespace {

// A bar that traded without a recorded split has no delta; an empty bar has a delta of 0.
bool hasDelta(const Bar& b) { return b.buyVolume > 0 || b.sellVolume > 0 || !(b.volume > 0); }

// A negative setting means the series' own session hour, so -1 with a session hour of 22 gives 22.
// Other values are capped, so 30 becomes 23.
int boundaryHour(int64_t stored, int32_t sessionHourUtc) {
    if (stored < 0)
        return std::clamp(sessionHourUtc, 0, 23);
    return int(std::min<int64_t>(stored, 23));
}

// The default differs by study: on for the cumulative delta, off for the climax RSI.
InputSpec resetInput(bool def) { return kit::boolInput("reset", QT_TR_NOOP("Reset Each Session"), def); }
InputSpec boundaryInput() {
    return kit::intInput("boundary", QT_TR_NOOP("Day Boundary (UTC hr, -1 = auto)"), -1, -1, 23);
}

// The running cumulative delta with its session restart.
struct CumDelta {
    double sum = 0.0;
    // Starts at a value no ordinary session bucket has, so the first bar counts as a new session
    // and merely zeroes a sum that is already 0.
    int64_t bucket = std::numeric_limits<int64_t>::min();

    // A bar without a split yields no value but leaves the sum alone, so the line goes on from
    // where it was: deltas of +5, unsplit, -2 read 5, no value, 3.
    double step(const Bar& b, bool reset, int hour) {
        if (reset) {
            // Checked before the split test, so a session that opens with an unsplit bar still
            // restarts the sum.
            const int64_t k = sessionBucketOf(b.time, hour);
            if (k != bucket)
                sum = 0.0;
            bucket = k;
        }
        if (!hasDelta(b))
            return kNoValue;
        sum += b.buyVolume - b.sellVolume;
        return sum;
    }
};

// Each value depends on its own bar alone, so there is no running state to save and resuming needs
// only the checkpoint position.
class DeltaStudy final : public Study {
public:
    const char* typeId() const override { return "delta"; }
    const char* displayName() const override { return QT_TR_NOOP("Delta"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override { return {}; }
    std::string label() const override { return QT_TR_NOOP("Delta"); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = false;
        out.levels = {kit::level(0, 0x55808080u, false, "0")};
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "Delta", SubgraphStyle::Histogram, 0xff22c55eu, 1.0f);
        for (size_t i = start; i < s.count; ++i) {
            const Bar& b = s.bars[i];
            g.values[i] = hasDelta(b) ? b.buyVolume - b.sellVolume : kNoValue;
        }
        // `closed` is unsigned, so without the guard `closed - 1` would wrap when no bar has
        // closed yet.
        if (const size_t closed = closedCount(s); closed > 0)
            markCheckpoint(closed - 1);
    }
};

// The saved state carries the session bucket along with the sum; without it, resuming in
// mid-session would look like a new session and zero the line.
class CvdStudy final : public Study {
public:
    const char* typeId() const override { return "cvd"; }
    const char* displayName() const override { return QT_TR_NOOP("Cumulative Delta"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override { return {resetInput(true), boundaryInput()}; }
    std::string label() const override {
        return input("reset").boolValue ? QT_TR_NOOP("CVD (session)") : QT_TR_NOOP("CVD");
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const bool reset = input("reset").boolValue;
        const int hour = boundaryHour(input("boundary").intValue, s.sessionHourUtc);
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = false;
        out.levels = {kit::level(0, 0x55808080u, false, "0")};
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "CVD", SubgraphStyle::Line, 0xffff6b35u, 1.5f);
        CumDelta st = start ? m_state : CumDelta{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            g.values[i] = st.step(s.bars[i], reset, hour);
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    CumDelta m_state;
};

// Wilder's value from the two averages for the cumulative delta: a delta that never
// changes (both 0) is neutral, since no side is pressing.
double rsiValue(double g, double l) {
    // Has to come first: comparisons with NaN are false, so a missing average would otherwise fall
    // through to the neutral 50.
    if (std::isnan(g) || std::isnan(l))
        return kNoValue;
    // Average gains of 3 against losses of 1 give 100 - 100 / 4 = 75.
    if (l > 0)
        return 100.0 - 100.0 / (g / l + 1.0);
    return g > 0 ? 100.0 : 50.0;
}

// Wilder's value for a price: without a loss there is nothing to weigh the gains
// against, so the reading is at its top, a flat stretch included. A missing loss
// (a NaN close in the seed) stays missing.
double priceRsiValue(double g, double l) {
    if (std::isnan(g) || std::isnan(l))
        return kNoValue;
    return l > 0 ? 100.0 - 100.0 / (g / l + 1.0) : 100.0;
}

// Seeds both averages with the plain mean of the first `period` close-to-close moves, then smooths
// them Wilder's way. With a period of 14 the first value lands on bar 14, the first bar with 14
// moves behind it.
class RsiStudy final : public Study {
public:
    const char* typeId() const override { return "rsi"; }
    const char* displayName() const override { return QT_TR_NOOP("RSI"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 14, 2, 100)};
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t p = period();
        const size_t up = size_t(p);
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = true;
        out.rangeMin = 0;
        out.rangeMax = 100;
        out.levels = {kit::level(70, 0x66ef4444u, true, "70"), kit::level(50, 0x33808080u, true, ""),
                      kit::level(30, 0x6622c55eu, true, "30")};
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "RSI", SubgraphStyle::Line, 0xffff6b35u, 1.4f);
        State st = start ? m_state : State{};
        const size_t closed = closedCount(s);
        const double pd = double(p);
        for (size_t i = start; i < s.count; ++i) {
            if (i > 0) {
                const double d = s.bars[i].close - s.bars[i - 1].close;
                if (i <= up) {
                    // Inside the seed a NaN difference lands in the losses and blanks the rest.
                    if (d >= 0)
                        st.gains += d;
                    else
                        st.losses -= d;
                    // For a period of 14, gains of 7 and losses of 3.5 become averages of 0.5 and
                    // 0.25, which read 66.67.
                    if (i == up) {
                        st.g = st.gains / pd;
                        st.l = st.losses / pd;
                        g.values[i] = priceRsiValue(st.g, st.l);
                    }
                } else {
                    // After the seed a NaN difference fails both tests and counts as no move, so
                    // one bad close doesn't blank the rest of the line.
                    const double gain = d > 0 ? d : 0.0;
                    const double loss = d < 0 ? -d : 0.0;
                    // The old average weighs p - 1 parts and the new move one: with p = 14, an
                    // average of 0.5 and a gain of 1.9 give (6.5 + 1.9) / 14 = 0.6.
                    st.g = std::fma(st.g, pd - 1, gain) / pd;
                    st.l = std::fma(st.l, pd - 1, loss) / pd;
                    g.values[i] = priceRsiValue(st.g, st.l);
                }
            }
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    // `gains` and `losses` are the raw sums of the seed, `g` and `l` the averages that follow. All
    // four are saved because a pass may resume while the seed is still filling.
    struct State {
        double gains = 0.0, losses = 0.0, g = 0.0, l = 0.0;
    };
    int64_t period() const { return kit::atLeast(input("period").intValue, 2); }
    State m_state;
};

// Applies Wilder's smoothing to changes in the cumulative delta instead of the close. It counts
// changes between readings, not bars, so bars without a split push the first value further out.
class ClimaxRsiStudy final : public Study {
public:
    const char* typeId() const override { return "climaxrsi"; }
    const char* displayName() const override { return QT_TR_NOOP("Climax RSI"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 30, 2, 200), resetInput(false), boundaryInput()};
    }
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("Climax RSI"), input("period").intValue); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t p = kit::atLeast(input("period").intValue, 2);
        const bool reset = input("reset").boolValue;
        const int hour = boundaryHour(input("boundary").intValue, s.sessionHourUtc);
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = true;
        out.rangeMin = 0;
        out.rangeMax = 100;
        out.levels = {kit::level(80, 0x663b82f6u, true, "80"), kit::level(75, 0x443b82f6u, true, ""),
                      kit::level(70, 0x333b82f6u, true, ""),   kit::level(30, 0x33ef4444u, true, ""),
                      kit::level(25, 0x44ef4444u, true, ""),   kit::level(20, 0x66ef4444u, true, "20")};
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "Climax RSI", SubgraphStyle::Line, 0xffff6b35u, 1.5f);
        State st = start ? m_state : State{};
        const size_t closed = closedCount(s);
        const double pd = double(p);
        for (size_t i = start; i < s.count; ++i) {
            // Runs on every bar, even one that yields no value, because the step also notices the
            // session change.
            const double dv = st.cum.step(s.bars[i], reset, hour);
            if (!std::isnan(dv)) {
                // The first reading has nothing to be compared with, so it only becomes the
                // reference for the next one.
                if (std::isnan(st.prev)) {
                    st.prev = dv;
                } else {
                    const double d = dv - st.prev;
                    const double gain = d > 0 ? d : 0.0;
                    const double loss = d < 0 ? -d : 0.0;
                    bool publish = true;
                    if (!st.seeded) {
                        // Each change is divided by the period as it is added, so after `period`
                        // changes the sums already are the means and need no further step. With a
                        // period of 30 and a split on every bar, the first value appears on bar
                        // 30.
                        st.g += gain / pd;
                        st.l += loss / pd;
                        ++st.n;
                        publish = st.n >= p;
                    } else {
                        st.g = std::fma(st.g, pd - 1, gain) / pd;
                        st.l = std::fma(st.l, pd - 1, loss) / pd;
                    }
                    if (publish) {
                        // When both averages are 0 this reads 50, where the price RSI would read
                        // 100.
                        g.values[i] = rsiValue(st.g, st.l);
                        // Set only after the seed's last change has been added, so smoothing
                        // starts with the change after it.
                        st.seeded = true;
                    }
                    // Moves on only when there was a reading, so the change after an unsplit
                    // stretch is measured from the last known value.
                    st.prev = dv;
                }
            }
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    struct State {
        CumDelta cum;
        double prev = kNoValue;
        bool seeded = false;
        int64_t n = 0;
        double g = 0.0, l = 0.0;
    };
    State m_state;
};

} // namespace

// The classes are local to this file, so other code gets these studies through the factories and
// handles them as plain Study objects.
std::unique_ptr<Study> makeDeltaStudy() { return std::make_unique<DeltaStudy>(); }
std::unique_ptr<Study> makeCvdStudy() { return std::make_unique<CvdStudy>(); }
std::unique_ptr<Study> makeRsiStudy() { return std::make_unique<RsiStudy>(); }
std::unique_ptr<Study> makeClimaxRsiStudy() { return std::make_unique<ClimaxRsiStudy>(); }

} // namespace quorvane::studies
