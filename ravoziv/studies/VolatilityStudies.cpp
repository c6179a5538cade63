// Average true range, the directional movement system, Bollinger bands and the Keltner and
// Donchian channels. The recursive ones carry their averages at the last closed bar; the
// windowed ones keep a running sum or rescan their window, so any of them resumes there.
#include "studies/BuiltinStudies.h"
#include "studies/PriceSource.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"

namespace quorvane::studies {
namespace {

// Each study here turns a bar series into drawable lines in the same way: compute() asks beginPass
// for the bar to start at, sets up its subgraphs and walks to the last bar. A start of zero begins
// with fresh state; any other start copies the member state kept by an earlier pass and continues
// it. The walk changes a local copy and offers it to keepCheckpoint after each bar, together with
// the closed-bar count, so a bar still forming can be computed again later. Donchian has no
// averages to carry and just marks its checkpoint. The factories at the end hand the classes out
// of the anonymous namespace.
class AtrStudy final : public Study {
public:
    const char* typeId() const override { return "atr"; }
    const char* displayName() const override { return QT_TR_NOOP("ATR"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 14, 1, 200)};
    }
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("ATR"), period()); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t p = period();
        const size_t start = beginPass(s, index, out, 1);
        out.target = 1;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "ATR", SubgraphStyle::Line, 0xffff6b35u, 1.4f);
        // The member is copied, not advanced in place, so folding in a bar that is still forming
        // cannot spoil the averages a later pass resumes from.
        kit::WilderAtr st = start ? m_state : kit::WilderAtr{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            g.values[i] = st.step(s.bars[i], p);
            // This must follow step(), because the state offered for bar i has to include bar i
            // already.
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    int64_t period() const { return kit::atLeast(input("period").intValue, 1); }
    kit::WilderAtr m_state;
};

// Draws +DI, -DI and ADX from a single walk. ADX starts later than the other two because it
// averages DX values, which exist only once both DI lines do. With period 14 and no missing
// prices, the DI lines first show at bar index 14 and ADX at index 27.
class AdxStudy final : public Study {
public:
    const char* typeId() const override { return "adx"; }
    const char* displayName() const override { return QT_TR_NOOP("ADX / DMI"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 14, 2, 100)};
    }
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("ADX / DMI"), period()); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t n = period();
        const double nd = double(n);
        const size_t start = beginPass(s, index, out, 3);
        out.target = 1;
        // DX is the absolute difference of two non-negative numbers over their sum, so it and its
        // average stay within 0 to 100 and the scale can be fixed.
        out.fixedRange = true;
        out.rangeMin = 0;
        out.rangeMax = 100;
        out.levels = {kit::level(25, 0x66808080u, true, "25")};
        Subgraph& adx = out.subgraphs[0];
        Subgraph& plus = out.subgraphs[1];
        Subgraph& minus = out.subgraphs[2];
        kit::setLine(adx, "ADX", SubgraphStyle::Line, 0xffff6b35u, 1.4f);
        kit::setLine(plus, "+DI", SubgraphStyle::Line, 0xff22c55eu, 1.1f);
        kit::setLine(minus, "-DI", SubgraphStyle::Line, 0xffef4444u, 1.1f);
        State st = start ? m_state : State{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            // The three output slots are passed by reference and written only when a value exists.
            // On an early return step() leaves them untouched.
            step(st, s.bars[i], n, nd, plus.values[i], minus.values[i], adx.values[i]);
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    // tr, plusDm and minusDm are smoothed sums, not averages; the missing division by the period
    // cancels out in the DI ratios. seen and dxSeen count up to the period and stop there, which
    // switches each stage from plain summing to smoothing.
    struct State {
        bool hasPrev = false;
        double prevHigh = 0.0, prevLow = 0.0, prevClose = 0.0;
        int64_t seen = 0;
        double tr = 0.0, plusDm = 0.0, minusDm = 0.0;
        int64_t dxSeen = 0;
        double dxSum = 0.0, adx = 0.0;
    };

    // One bar of the walk. A bar whose moves or true range are missing shows nothing and
    // leaves every running sum as it was.
    static void step(State& st, const Bar& b, int64_t n, double nd, double& plusOut, double& minusOut, double& adxOut) {
        // The first bar has nothing to be compared with, so it only supplies the previous prices
        // and does not count towards seen.
        if (!st.hasPrev) {
            st.hasPrev = true;
            st.prevHigh = b.high;
            st.prevLow = b.low;
            st.prevClose = b.close;
            return;
        }
        const double up = b.high - st.prevHigh;
        const double down = st.prevLow - b.low;
        const double tr = kit::trueRange(b, st.prevClose);
        // The previous prices move on before the missing-value test. A bar with a missing high
        // therefore becomes the reference for the next bar too, and that one is skipped as well.
        st.prevHigh = b.high;
        st.prevLow = b.low;
        st.prevClose = b.close;
        if (std::isnan(up) || std::isnan(down) || std::isnan(tr))
            return;
        // Only the larger of the two moves counts, and only if it is positive. An up move of 3
        // against a down move of 1 gives 3 and 0; equal moves, or a bar inside the previous one,
        // give 0 for both.
        const double pdm = (up > down && up > 0) ? up : 0.0;
        const double mdm = (down > up && down > 0) ? down : 0.0;
        // The first n usable bars are added up plainly. The nth does not return but falls through,
        // so the DI lines start on the bar that completes the sums.
        if (st.seen < n) {
            st.tr += tr;
            st.plusDm += pdm;
            st.minusDm += mdm;
            if (++st.seen < n)
                return;
        } else {
            // Wilder smoothing in sum form: one nth of the old sum drops out and the new value
            // comes in whole. With n = 14, a sum of 28 and a new true range of 3 this gives 28 - 2
            // + 3 = 29.
            st.tr = st.tr - st.tr / nd + tr;
            st.plusDm = st.plusDm - st.plusDm / nd + pdm;
            st.minusDm = st.minusDm - st.minusDm / nd + mdm;
        }
        // A stretch without any range leaves the sum at zero; the test then yields 0 instead of
        // dividing by zero.
        const double pdi = st.tr > 0 ? 100.0 * st.plusDm / st.tr : 0.0;
        const double mdi = st.tr > 0 ? 100.0 * st.minusDm / st.tr : 0.0;
        plusOut = pdi;
        minusOut = mdi;
        // With +DI at 30 and -DI at 10 this is 100 * 20 / 40 = 50. When both are zero there is no
        // direction to measure and DX counts as 0.
        const double dx = (pdi + mdi) > 0 ? 100.0 * std::fabs(pdi - mdi) / (pdi + mdi) : 0.0;
        // ADX is seeded with the plain mean of the first n DX values and smoothed from then on.
        // With n = 14, an ADX of 20 and a new DX of 34 it becomes (20 * 13 + 34) / 14 = 21.
        if (st.dxSeen < n) {
            st.dxSum += dx;
            if (++st.dxSeen < n)
                return;
            st.adx = st.dxSum / nd;
        } else {
            st.adx = (st.adx * (nd - 1.0) + dx) / nd;
        }
        adxOut = st.adx;
    }

    int64_t period() const { return kit::atLeast(input("period").intValue, 2); }
    State m_state;
};

// Draws a moving average with bands a chosen number of standard deviations away. Only the sliding
// mean is carried between passes. The deviation reads the whole window again, so a resumed pass
// still needs the bars in front of its start.
class BollingerStudy final : public Study {
public:
    const char* typeId() const override { return "bb"; }
    const char* displayName() const override { return QT_TR_NOOP("Bollinger Bands"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 20, 2, 200),
                kit::realInput("stddev", QT_TR_NOOP("Std Dev"), 2.0, 0.5, 5.0, 0.5), sourceInput()};
    }
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("Bollinger Bands"), period()); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t p = period();
        // The period as an unsigned count for the index arithmetic below; it has nothing to do
        // with the upper band.
        const size_t up = size_t(p);
        const double k = input("stddev").realValue;
        const uint8_t src = input("source").sourceValue;
        const size_t start = beginPass(s, index, out, 3);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& basis = out.subgraphs[0];
        Subgraph& upper = out.subgraphs[1];
        Subgraph& lower = out.subgraphs[2];
        kit::setLine(basis, "Basis", SubgraphStyle::Line, 0xffff6b35u, 1.3f);
        kit::setLine(upper, "Upper", SubgraphStyle::Line, 0xff3b82f6u, 1.0f);
        kit::setLine(lower, "Lower", SubgraphStyle::Line, 0xff3b82f6u, 1.0f);
        kit::SlidingMean st = start ? m_state : kit::SlidingMean{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            // With period 20 the window is first full at index 19, and from index 20 on one bar
            // leaves for each that enters. The flag also guards the read of bar i - up, whose
            // index would wrap around below zero on earlier bars.
            const bool leaves = i >= up;
            const double m = st.step(sourceValue(s.bars[i], src), leaves,
                                     leaves ? sourceValue(s.bars[i - up], src) : 0.0, i + 1 >= up, p);
            if (!std::isnan(m)) {
                // The deviation is summed afresh over the window: a running sum of squares
                // would cancel badly at price levels far from zero.
                double q = 0.0;
                // i + 1 - up cannot wrap here as long as the mean stays missing until the window
                // is full, which is what the fourth argument to step() tells it.
                for (size_t j = i + 1 - up; j <= i; ++j) {
                    const double d = sourceValue(s.bars[j], src) - m;
                    q = std::fma(d, d, q);
                }
                // The sum is divided by the full period, not by one less. Prices 1 and 3 with
                // period 2 have mean 2 and sigma 1, so a factor of 2 puts the bands at 4 and 0.
                const double sigma = std::sqrt(q / double(p));
                basis.values[i] = m;
                upper.values[i] = std::fma(k, sigma, m);
                lower.values[i] = std::fma(-k, sigma, m);
            }
            // Bars without a mean are offered too, since the sliding sum has moved on even when
            // nothing is drawn.
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    int64_t period() const { return kit::atLeast(input("period").intValue, 2); }
    kit::SlidingMean m_state;
};

// Draws an exponential average of the close with bands a multiple of the average true range away.
// The two averages have separate periods and may become ready at different bars, so the middle
// line can appear without bands, but bands never appear without it.
class KeltnerStudy final : public Study {
public:
    const char* typeId() const override { return "keltner"; }
    const char* displayName() const override { return QT_TR_NOOP("Keltner Channels"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("EMA Period"), 20, 2, 200),
                kit::intInput("atr", QT_TR_NOOP("ATR Period"), 10, 1, 200),
                kit::realInput("mult", QT_TR_NOOP("Multiplier"), 2.0, 0.5, 5.0, 0.5)};
    }
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("Keltner Channels"), period()); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t f = period();
        const int64_t t = kit::atLeast(input("atr").intValue, 1);
        const double m = input("mult").realValue;
        const size_t start = beginPass(s, index, out, 3);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& mid = out.subgraphs[0];
        Subgraph& upper = out.subgraphs[1];
        Subgraph& lower = out.subgraphs[2];
        kit::setLine(mid, "Mid", SubgraphStyle::Line, 0xffff6b35u, 1.3f);
        kit::setLine(upper, "Upper", SubgraphStyle::Line, 0xffe0479eu, 1.0f);
        kit::setLine(lower, "Lower", SubgraphStyle::Line, 0xffe0479eu, 1.0f);
        State st = start ? m_state : State{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            const Bar& b = s.bars[i];
            // The range average is stepped before the close is tested, so it sees every bar,
            // including those the middle average skips.
            const double atr = st.atr.step(b, t);
            // A missing close shows nothing and leaves the average where it was.
            const double c = b.close;
            const double e = std::isnan(c) ? kNoValue : st.mid.step(c, f, false);
            mid.values[i] = e;
            if (!std::isnan(e) && !std::isnan(atr)) {
                // With a middle of 100, an average range of 1.5 and a multiplier of 2 the bands
                // lie at 103 and 97.
                upper.values[i] = e + m * atr;
                lower.values[i] = e - m * atr;
            }
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    // Both averages sit in one struct so that a checkpoint stores them together. Kept apart, they
    // could resume from different bars.
    struct State {
        kit::WilderAtr atr;
        kit::SeededEma mid;
    };
    int64_t period() const { return kit::atLeast(input("period").intValue, 2); }
    State m_state;
};

// Draws the highest high and lowest low of the last period bars, the current one included, and the
// midpoint between them. Every bar rescans its window, so the cost per bar grows with the period.
class DonchianStudy final : public Study {
public:
    const char* typeId() const override { return "donchian"; }
    const char* displayName() const override { return QT_TR_NOOP("Donchian"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 20, 2, 400)};
    }
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("Donchian"), period()); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const size_t w = size_t(period());
        const size_t start = beginPass(s, index, out, 2);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& band = out.subgraphs[0];
        Subgraph& mid = out.subgraphs[1];
        // One band subgraph holds both edges, the high in values and the low in values2, which is
        // why the study asks for two subgraphs and not three.
        kit::setBand(band, "Upper", 0xff3b82f6u, 1.2f, s.count, start);
        kit::setLine(mid, "Mid", SubgraphStyle::Line, 0xffff6b35u, 1.0f);
        // Index w - 1 is the first with a full window. With period 20 a full pass begins at 19,
        // while a pass resumed at 50 begins at 50. The period is at least 2, so neither w - 1 nor
        // i + 1 - w can wrap.
        for (size_t i = std::max(start, w - 1); i < s.count; ++i) {
            // The current bar's extremes start the scan, so a missing price on an earlier
            // bar of the window is passed over while one on this bar blanks it.
            double hh = s.bars[i].high;
            double ll = s.bars[i].low;
            for (size_t j = i + 1 - w; j < i; ++j) {
                if (s.bars[j].high > hh)
                    hh = s.bars[j].high;
                if (s.bars[j].low < ll)
                    ll = s.bars[j].low;
            }
            if (std::isnan(hh) || std::isnan(ll))
                continue;
            band.values[i] = hh;
            band.values2[i] = ll;
            mid.values[i] = (hh + ll) * 0.5;
        }
        // With no state to store, marking the last closed bar once after the loop is enough. The
        // test keeps closed - 1 from wrapping when no bar has closed yet.
        if (const size_t closed = closedCount(s); closed > 0)
            markCheckpoint(closed - 1);
    }

private:
    int64_t period() const { return kit::atLeast(input("period").intValue, 2); }
};

} // namespace

// Each call makes a new study with its own checkpoint, owned by the caller, so two copies with
// different periods never share averages.
std::unique_ptr<Study> makeAtrStudy() { return std::make_unique<AtrStudy>(); }
std::unique_ptr<Study> makeAdxStudy() { return std::make_unique<AdxStudy>(); }
std::unique_ptr<Study> makeBollingerStudy() { return std::make_unique<BollingerStudy>(); }
std::unique_ptr<Study> makeKeltnerStudy() { return std::make_unique<KeltnerStudy>(); }
std::unique_ptr<Study> makeDonchianStudy() { return std::make_unique<DonchianStudy>(); }

} // namespace quorvane::studies
