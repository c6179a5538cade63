// MACD, stochastic, CCI, Williams %R and money flow: oscillators in their own panes. The
// windowed ones rescan their window per bar (periods are small), so resuming needs no
// saved window; MACD carries its three averages.
#include "studies/BuiltinStudies.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"

namespace quorvane::studies {
namespace {

// Every compute() here gets its first bar from beginPass, sets up its levels and lines, and fills
// in values up to the end of the series. The four windowed studies work from the bars themselves
// and mark the last closed bar once, after the loop, while MACD hands its state to keepCheckpoint
// on each bar. CCI and MFI are built on the typical price, Stochastic and Williams %R on the
// window's extremes. In those four, a NaN high or low blanks the values of the windows that
// include it instead of being passed over.
double typical(const Bar& b) { return (b.high + b.low + b.close) / 3.0; }

// Highest high and lowest low of bars [first, last]; NaN in any bar makes both NaN.
void extremes(const Bar* bars, size_t first, size_t last, double& hh, double& ll) {
    hh = bars[first].high;
    ll = bars[first].low;
    // Needed because std::max and std::min keep their first argument when the second is NaN: a bad
    // bar in mid-window would vanish from the result, while one at the start would stick.
    bool nan = false;
    for (size_t j = first; j <= last; ++j) {
        const Bar& b = bars[j];
        nan = nan || std::isnan(b.high) || std::isnan(b.low);
        hh = std::max(hh, b.high);
        ll = std::min(ll, b.low);
    }
    if (nan)
        hh = ll = kNoValue;
}

// The MACD line is the fast average of the close minus the slow one, the signal line is an average
// of that difference, and the histogram is the gap between the two.
class MacdStudy final : public Study {
public:
    const char* typeId() const override { return "macd"; }
    const char* displayName() const override { return QT_TR_NOOP("MACD"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("fast", QT_TR_NOOP("Fast"), 12, 2, 200),
                kit::intInput("slow", QT_TR_NOOP("Slow"), 26, 2, 400),
                kit::intInput("signal", QT_TR_NOOP("Signal"), 9, 1, 100)};
    }
    std::string label() const override {
        return kit::withPeriod(QT_TR_NOOP("MACD"), kit::atLeast(input("fast").intValue, 2));
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t f = kit::atLeast(input("fast").intValue, 2);
        const int64_t sl = kit::atLeast(input("slow").intValue, 2);
        const int64_t g = kit::atLeast(input("signal").intValue, 1);
        const size_t start = beginPass(s, index, out, 3);
        out.target = 1;
        out.fixedRange = false;
        out.levels = {kit::level(0, 0x55808080u, false, "0")};
        Subgraph& hist = out.subgraphs[0];
        Subgraph& macd = out.subgraphs[1];
        Subgraph& signal = out.subgraphs[2];
        kit::setLine(hist, "Hist", SubgraphStyle::Histogram, 0xff22c55eu, 1.0f);
        kit::setLine(macd, "MACD", SubgraphStyle::Line, 0xff3b82f6u, 1.3f);
        kit::setLine(signal, "Signal", SubgraphStyle::Line, 0xffff6b35u, 1.2f);
        State st = start ? m_state : State{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            const double c = s.bars[i].close;
            const double a = st.fast.step(c, f, false);
            const double b = st.slow.step(c, sl, false);
            // Until both averages have a value there is no difference to show, so the slower one
            // decides where the line begins.
            const double m = (std::isfinite(a) && std::isfinite(b)) ? a - b : kNoValue;
            macd.values[i] = m;
            // Latches at the first finite difference, so the signal average isn't fed the warm-up
            // stretch. From then on it gets every bar's difference, a missing one included.
            st.started = st.started || std::isfinite(m);
            if (st.started) {
                const double sg = st.signal.step(m, g, false);
                signal.values[i] = sg;
                // The histogram is written only where both lines have a value, so it starts with
                // the signal line and not with the MACD line.
                if (std::isfinite(m) && std::isfinite(sg))
                    hist.values[i] = m - sg;
            }
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    // `started` has to be saved with the averages: if it came back false, a bar with a missing
    // difference would skip the signal step that a full pass makes.
    struct State {
        kit::SeededEma fast, slow, signal;
        bool started = false;
    };
    State m_state;
};

// %K places the close within the window's high-low range, and %D is the plain mean of the last `d`
// %K values. %D reads them back from the output line, so a resumed pass relies on the %K values
// before its first bar still being there.
class StochasticStudy final : public Study {
public:
    const char* typeId() const override { return "stoch"; }
    const char* displayName() const override { return QT_TR_NOOP("Stochastic"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("k", QT_TR_NOOP("%K Period"), 14, 1, 200),
                kit::intInput("d", QT_TR_NOOP("%D Period"), 3, 1, 50)};
    }
    std::string label() const override {
        return kit::withPeriod(QT_TR_NOOP("Stochastic"), kit::atLeast(input("k").intValue, 1));
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const size_t k = size_t(kit::atLeast(input("k").intValue, 1));
        const size_t d = size_t(kit::atLeast(input("d").intValue, 1));
        const size_t start = beginPass(s, index, out, 2);
        out.target = 1;
        out.fixedRange = true;
        out.rangeMin = 0;
        out.rangeMax = 100;
        out.levels = {kit::level(80, 0x66ef4444u, true, "80"), kit::level(20, 0x6622c55eu, true, "20")};
        Subgraph& kLine = out.subgraphs[0];
        Subgraph& dLine = out.subgraphs[1];
        kit::setLine(kLine, "%K", SubgraphStyle::Line, 0xff3b82f6u, 1.3f);
        kit::setLine(dLine, "%D", SubgraphStyle::Line, 0xffff6b35u, 1.2f);
        for (size_t i = start; i < s.count; ++i) {
            // Keeps `i + 1 - k` from wrapping; with a period of 14 the first %K is on bar 13.
            if (i + 1 >= k) {
                double hh, ll;
                extremes(s.bars, i + 1 - k, i, hh, ll);
                // A window from 100 to 110 with a close of 107 gives 70. A flat window has no
                // range to divide by and reads the middle, 50.
                const double range = hh - ll;
                if (std::isnan(range) || std::isnan(s.bars[i].close))
                    kLine.values[i] = kNoValue;
                else
                    kLine.values[i] = range > 0 ? (s.bars[i].close - ll) / range * 100.0 : 50.0;
            }
            if (i + 1 >= d && std::isfinite(kLine.values[i])) {
                double sum = 0.0;
                // One missing %K in the window withholds %D altogether, since a mean over fewer
                // values would not match its neighbours.
                bool clean = true;
                for (size_t j = i + 1 - d; j <= i; ++j) {
                    clean = clean && std::isfinite(kLine.values[j]);
                    sum += kLine.values[j];
                }
                if (clean)
                    dLine.values[i] = sum / double(d);
            }
        }
        // With no closed bar there is nothing to resume from, and the unsigned `closed - 1` would
        // wrap.
        if (const size_t closed = closedCount(s); closed > 0)
            markCheckpoint(closed - 1);
    }
};

// Measures how far the typical price lies from its window mean, in units of 0.015 mean absolute
// deviations. The mean is worked out anew for each bar, so rounding errors don't build up along
// the series.
class CciStudy final : public Study {
public:
    const char* typeId() const override { return "cci"; }
    const char* displayName() const override { return QT_TR_NOOP("CCI"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 20, 2, 200)};
    }
    std::string label() const override {
        return kit::withPeriod(QT_TR_NOOP("CCI"), kit::atLeast(input("period").intValue, 2));
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const size_t p = size_t(kit::atLeast(input("period").intValue, 2));
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = false;
        out.levels = {kit::level(100, 0x66ef4444u, true, "100"), kit::level(-100, 0x6622c55eu, true, "-100")};
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "CCI", SubgraphStyle::Line, 0xffff6b35u, 1.3f);
        // The first full window ends at bar p - 1; starting any earlier would make `j + 1 - p`
        // wrap.
        for (size_t j = std::max(start, p - 1); j < s.count; ++j) {
            // The mean as the window's first typical price plus the mean move from it: a halted
            // symbol's mean is then its price to the last bit, where twenty prices of 101.37
            // summed and divided are a hair off and that hair over its own deviation read ±66.67.
            const double base = typical(s.bars[j + 1 - p]);
            double sum = 0.0;
            for (size_t i = j + 1 - p; i <= j; ++i)
                sum += typical(s.bars[i]) - base;
            // Typical prices of 10, 11 and 15 have moves of 0, 1 and 5 from the base, so the mean
            // is 12. The deviations 2, 1 and 3 average 2, and the last bar reads 3 / 0.03 = 100.
            const double m = base + sum / double(p);
            double dev = 0.0;
            for (size_t i = j + 1 - p; i <= j; ++i)
                dev += std::fabs(typical(s.bars[i]) - m);
            const double md = dev / double(p);
            // Tested apart because NaN also fails `md > 0` and would pass for a flat window, which
            // reads 0.
            if (std::isnan(md))
                g.values[j] = kNoValue;
            else
                g.values[j] = md > 0 ? (typical(s.bars[j]) - m) / (0.015 * md) : 0.0;
        }
        if (const size_t closed = closedCount(s); closed > 0)
            markCheckpoint(closed - 1);
    }
};

// Uses the same window extremes as the Stochastic but measures down from the high, hence the scale
// from -100 to 0.
class WilliamsRStudy final : public Study {
public:
    const char* typeId() const override { return "willr"; }
    const char* displayName() const override { return QT_TR_NOOP("Williams %R"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 14, 2, 200)};
    }
    std::string label() const override {
        return kit::withPeriod(QT_TR_NOOP("Williams %R"), kit::atLeast(input("period").intValue, 2));
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const size_t len = size_t(kit::atLeast(input("period").intValue, 2));
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = true;
        out.rangeMin = -100;
        out.rangeMax = 0;
        out.levels = {kit::level(-20, 0x66ef4444u, true, "-20"), kit::level(-80, 0x6622c55eu, true, "-80")};
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "%R", SubgraphStyle::Line, 0xffff6b35u, 1.3f);
        for (size_t i = std::max(start, len - 1); i < s.count; ++i) {
            double hh, ll;
            extremes(s.bars, i + 1 - len, i, hh, ll);
            // A window from 100 to 110 with a close of 107 gives -30, where %K would read 70. A
            // flat window reads -50, again the middle of the scale.
            const double range = hh - ll;
            if (std::isnan(range) || std::isnan(s.bars[i].close))
                g.values[i] = kNoValue;
            else // close − HH, not −(HH − close): a close at the high reads 0, never −0 ("-0.00")
                g.values[i] = range > 0 ? (s.bars[i].close - hh) / range * 100.0 : -50.0;
        }
        if (const size_t closed = closedCount(s); closed > 0)
            markCheckpoint(closed - 1);
    }
};

// Has the form of an RSI, but weighs typical price times volume: a bar's whole flow counts as
// positive or negative depending on whether its typical price rose or fell from the bar before.
class MfiStudy final : public Study {
public:
    const char* typeId() const override { return "mfi"; }
    const char* displayName() const override { return QT_TR_NOOP("MFI"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 14, 2, 100)};
    }
    std::string label() const override {
        return kit::withPeriod(QT_TR_NOOP("MFI"), kit::atLeast(input("period").intValue, 2));
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const size_t p = size_t(kit::atLeast(input("period").intValue, 2));
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = true;
        out.rangeMin = 0;
        out.rangeMax = 100;
        out.levels = {kit::level(80, 0x66ef4444u, true, "80"), kit::level(20, 0x6622c55eu, true, "20")};
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "MFI", SubgraphStyle::Line, 0xffff6b35u, 1.3f);
        // Starts at bar p, not p - 1, because p comparisons need p + 1 bars; the oldest one read
        // is `i - p`.
        for (size_t i = std::max(start, p); i < s.count; ++i) {
            double pos = 0.0, neg = 0.0;
            // The oldest bar serves only as the first `prev`, which the loop doesn't test, so its
            // NaN has to be caught here.
            bool nan = std::isnan(typical(s.bars[i - p]));
            for (size_t j = i + 1 - p; j <= i; ++j) {
                const double tp = typical(s.bars[j]);
                const double prev = typical(s.bars[j - 1]);
                const double flow = tp * s.bars[j].volume;
                nan = nan || std::isnan(tp) || std::isnan(flow);
                // A bar whose typical price is unchanged adds to neither side, whatever its
                // volume.
                if (tp > prev)
                    pos += flow;
                else if (tp < prev)
                    neg += flow;
            }
            // The flag is needed because a NaN price fails both comparisons above, and its bar
            // would just drop out of the sums. In the normal case, flows of 300 up and 100 down
            // give 100 - 100 / 4 = 75.
            if (nan)
                g.values[i] = kNoValue;
            else if (neg > 0)
                g.values[i] = 100.0 - 100.0 / (1.0 + pos / neg);
            else
                g.values[i] = 100.0; // no money left on a falling price: at the top, as the RSI
        }
        if (const size_t closed = closedCount(s); closed > 0)
            markCheckpoint(closed - 1);
    }
};

} // namespace

// The study classes have internal linkage, so these factories are how code elsewhere creates them;
// each call returns a new study owned by the caller.
std::unique_ptr<Study> makeMacdStudy() { return std::make_unique<MacdStudy>(); }
std::unique_ptr<Study> makeStochasticStudy() { return std::make_unique<StochasticStudy>(); }
std::unique_ptr<Study> makeCciStudy() { return std::make_unique<CciStudy>(); }
std::unique_ptr<Study> makeWilliamsRStudy() { return std::make_unique<WilliamsRStudy>(); }
std::unique_ptr<Study> makeMfiStudy() { return std::make_unique<MfiStudy>(); }

} // namespace quorvane::studies
