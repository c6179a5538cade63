// Simple and exponential moving averages of a price source, drawn over the price pane.
#include "studies/BuiltinStudies.h"
#include "studies/PriceSource.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"

namespace quorvane::studies {
namespace {

// Both studies walk the bars once, feed each source value to a running average and write what it
// returns into a single line. beginPass names the first bar to compute: at 0 the average starts
// empty, and at a later bar it continues from m_state, which therefore has to hold the average as
// it stood just before that bar. The pass advances a local copy, and m_state is handed for writing
// only to keepCheckpoint, together with the closed-bar count.
class SmaStudy final : public Study {
public:
    const char* typeId() const override { return "sma"; }
    const char* displayName() const override { return QT_TR_NOOP("SMA"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 20, 2, 400), sourceInput()};
    }
    // The legend shows the period the line is computed with.
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("SMA"), period()); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t p = period();
        const uint8_t src = input("source").sourceValue;
        const size_t start = beginPass(s, index, out, 1);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "SMA", SubgraphStyle::Line, 0xffff6b35u, 1.4f);
        kit::SlidingMean st = start ? m_state : kit::SlidingMean{};
        const size_t closed = closedCount(s);
        const size_t up = size_t(p);
        for (size_t i = start; i < s.count; ++i) {
            // With a period of 20, bar 19 is the first with a full window and bar 20 the first
            // that pushes a value out, that of bar 0. Before that `i - up` would wrap around, so
            // 0.0 is passed instead.
            const bool leaves = i >= up;
            g.values[i] = st.step(sourceValue(s.bars[i], src), leaves, leaves ? sourceValue(s.bars[i - up], src) : 0.0,
                                  i + 1 >= up, p);
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    // Both the legend and compute() read the period through here, so they can't disagree.
    int64_t period() const { return kit::atLeast(input("period").intValue, 2); }
    kit::SlidingMean m_state;
};

// Unlike the SMA it never looks back at older bars: the saved average and the current source value
// are all a step needs.
class EmaStudy final : public Study {
public:
    const char* typeId() const override { return "ema"; }
    const char* displayName() const override { return QT_TR_NOOP("EMA"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("period", QT_TR_NOOP("Period"), 21, 2, 400), sourceInput()};
    }
    std::string label() const override { return kit::withPeriod(QT_TR_NOOP("EMA"), period()); }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        const int64_t p = period();
        const uint8_t src = input("source").sourceValue;
        const size_t start = beginPass(s, index, out, 1);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "EMA", SubgraphStyle::Line, 0xff3b82f6u, 1.4f);
        kit::SeededEma st = start ? m_state : kit::SeededEma{};
        const size_t closed = closedCount(s);
        for (size_t i = start; i < s.count; ++i) {
            g.values[i] = st.step(sourceValue(s.bars[i], src), p, true);
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    int64_t period() const { return kit::atLeast(input("period").intValue, 2); }
    kit::SeededEma m_state;
};

} // namespace

std::unique_ptr<Study> makeSmaStudy() { return std::make_unique<SmaStudy>(); }
std::unique_ptr<Study> makeEmaStudy() { return std::make_unique<EmaStudy>(); }

} // namespace quorvane::studies
