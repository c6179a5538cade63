// Supertrend and Wilder's parabolic stop-and-reverse: trailing stops walked bar by bar over
// the price pane. Both carry their walk at the last closed bar, so the forming bar, a
// reversal on it included, is decided again from there on every update.
#include "studies/BuiltinStudies.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"

namespace quorvane::studies {
namespace {

// Keeps an upper and a lower band around the bar's midpoint and shows one of them: the lower while
// the trend is up, the upper while it is down. The direction turns when a close passes the
// opposite band.
class SupertrendStudy final : public Study {
public:
    const char* typeId() const override { return "supertrend"; }
    const char* displayName() const override { return QT_TR_NOOP("Supertrend"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("ATR Period"), 10, 2, 100),
                kit::realInput("mult", QT_TR_NOOP("Multiplier"), 3.0, 0.5, 10.0, 0.5)};
    }
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("Supertrend"), period()); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t p = period();
        // The floor is lower than the editor's minimum of 0.5, so a stored 0.2 is used as it
        // stands, while zero or a negative value cannot collapse or swap the bands.
        const double m = std::max(input("mult").realValue, 0.1);
        const size_t start = beginPass(s, index, out, 2);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& upLine = out.subgraphs[0];
        Subgraph& downLine = out.subgraphs[1];
        kit::setLine(upLine, "Up", SubgraphStyle::Line, 0xff22c55eu, 1.6f);
        kit::setLine(downLine, "Down", SubgraphStyle::Line, 0xffef4444u, 1.6f);
        // The walk runs on a local copy, so what the forming bar does to it stays out of m_state
        // unless keepCheckpoint saves it.
        State st = start ? m_state : State{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            const Bar& b = s.bars[i];
            const double atr = st.atr.step(b, p);
            // Without a true range the bar shows nothing and the walk waits for the next.
            if (!std::isnan(atr)) {
                const double mid = (b.high + b.low) / 2.0;
                // With a midpoint of 100, a multiplier of 3 and an ATR of 2, the raw bands are 106
                // and 94.
                const double basicUpper = mid + m * atr;
                const double basicLower = mid - m * atr;
                // The first bar with an ATR only seeds the bands and starts as an up trend
                // whatever its close; the ratchet needs a previous close, which exists from the
                // next bar on.
                if (!st.started) {
                    st.started = true;
                    st.upper = basicUpper;
                    st.lower = basicLower;
                    st.up = true;
                } else {
                    // A band only tightens until the previous close has passed it. An upper band
                    // at 110 stays there when the raw value is 112, follows it down to 108, and is
                    // let out to 112 only if the previous close was above 110.
                    const double upper = (basicUpper < st.upper || st.prevClose > st.upper) ? basicUpper : st.upper;
                    const double lower = (basicLower > st.lower || st.prevClose < st.lower) ? basicLower : st.lower;
                    st.upper = upper;
                    st.lower = lower;
                    // The close is tested against this bar's updated bands, and a close exactly on
                    // a band does not turn the trend. The bar that turns is already drawn on the
                    // new side's line.
                    if (st.up && b.close < lower)
                        st.up = false;
                    else if (!st.up && b.close > upper)
                        st.up = true;
                }
                st.prevClose = b.close;
                if (st.up)
                    upLine.values[i] = st.lower;
                else
                    downLine.values[i] = st.upper;
            }
            // This runs for bars without an ATR too, so the average's warm-up is carried along
            // with the bands.
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    // The bands and prevClose mean nothing until started is set.
    struct State {
        kit::WilderAtr atr;
        bool started = false;
        bool up = true;
        double upper = 0.0;
        double lower = 0.0;
        double prevClose = 0.0;
    };
    int64_t period() const { return kit::atLeast(input("period").intValue, 2); }
    State m_state;
};

// Seeds its walk on the second bar from the first two, then moves the stop towards the trend's
// extreme by a growing fraction, and reverses when a bar trades through it.
class ParabolicSarStudy final : public Study {
public:
    const char* typeId() const override { return "psar"; }
    const char* displayName() const override { return QT_TR_NOOP("Parabolic SAR"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::realInput("step", QT_TR_NOOP("AF Step"), 0.02, 0.001, 0.2, 0.001),
                kit::realInput("max", QT_TR_NOOP("AF Max"), 0.2, 0.05, 1.0, 0.05)};
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const double step = std::max(input("step").realValue, 0.001);
        // The cap is never below the step; otherwise the first new extreme would lower the factor
        // instead of raising it. A step of 0.2 with a maximum of 0.05 runs at a constant 0.2.
        const double cap = std::max(input("max").realValue, step);
        const size_t start = beginPass(s, index, out, 1);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "SAR", SubgraphStyle::Dots, 0xffff6b35u, 2.0f);
        State st = start ? m_state : State{};
        const size_t closed = closedCount(s);
        const Bar* bars = s.bars;
        // Bar 0 gets no dot, since the direction needs two closes.
        for (size_t i = std::max<size_t>(start, 1); i < s.count; ++i) {
            const Bar& b = bars[i];
            if (i == 1) {
                st.af = step;
                // Equal closes count as an up trend.
                st.up = !(b.close < bars[0].close);
                if (st.up) {
                    st.ep = b.high;
                    // The seed may not lie above the first low: with a low of 100, a second high
                    // of 110 and a step of 0.02 it comes to 100.2 and is pulled back to 100.
                    st.sar = bars[0].low + step * (b.high - bars[0].low);
                    if (st.sar > bars[0].low)
                        st.sar = bars[0].low;
                    // The second bar can already break its own seed; the walk then starts in the
                    // other direction, with the stop at the extreme just seen.
                    if (b.low < st.sar) {
                        st.up = false;
                        st.sar = st.ep;
                        st.ep = b.low;
                    }
                } else {
                    st.ep = b.low;
                    st.sar = bars[0].high + step * (b.low - bars[0].high);
                    if (st.sar < bars[0].high)
                        st.sar = bars[0].high;
                    if (b.high > st.sar) {
                        st.up = true;
                        st.sar = st.ep;
                        st.ep = b.high;
                    }
                }
            } else {
                // The move uses the extreme and factor as the previous bar left them: a stop at
                // 100, an extreme of 110 and a factor of 0.02 give 100.2. A new extreme on this
                // bar affects the next move.
                double next = st.sar + st.af * (st.ep - st.sar);
                if (st.up) {
                    // The stop is held at or below the two previous lows before the reversal test,
                    // so it is this limited level that the bar's low has to break.
                    if (bars[i - 1].low < next)
                        next = bars[i - 1].low;
                    if (bars[i - 2].low < next)
                        next = bars[i - 2].low;
                    if (b.high > st.ep) {
                        st.ep = b.high;
                        st.af = std::min(st.af + step, cap);
                    }
                    if (b.low < next) {
                        // The dot jumps to the finished trend's extreme, this bar's high included.
                        st.up = false;
                        next = st.ep;
                        st.ep = b.low;
                        // The new trend starts again at the plain step, discarding any increase
                        // this same bar has just earned.
                        st.af = step;
                    }
                } else {
                    // The down trend mirrors this: the stop is held at or above the two previous
                    // highs, and a high strictly above it reverses.
                    if (bars[i - 1].high > next)
                        next = bars[i - 1].high;
                    if (bars[i - 2].high > next)
                        next = bars[i - 2].high;
                    if (b.low < st.ep) {
                        st.ep = b.low;
                        st.af = std::min(st.af + step, cap);
                    }
                    if (b.high > next) {
                        st.up = true;
                        next = st.ep;
                        st.ep = b.high;
                        st.af = step;
                    }
                }
                st.sar = next;
            }
            g.values[i] = st.sar;
            keepCheckpoint(i, closed, m_state, st);
        }
        // A single closed bar has no walk yet; its checkpoint holds nothing to resume.
        if (closed == 1) {
            // The loop begins at bar 1 and so never checkpoints bar 0. An empty state is enough,
            // because a walk continued at bar 1 goes through the seeding, which sets every field.
            m_state = State{};
            markCheckpoint(0);
        }
    }

private:
    // ep is the highest high of a running up trend or the lowest low of a down trend, and af the
    // fraction of the distance to it that the stop covers per bar.
    struct State {
        bool up = true;
        double af = 0.0;
        double ep = 0.0;
        double sar = 0.0;
    };
    State m_state;
};

} // namespace

std::unique_ptr<Study> makeSupertrendStudy() { return std::make_unique<SupertrendStudy>(); }
std::unique_ptr<Study> makeParabolicSarStudy() { return std::make_unique<ParabolicSarStudy>(); }

} // namespace quorvane::studies
