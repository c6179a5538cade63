// Studies computed from something other than the chart's own bars: a moving average of
// higher-timeframe bars mapped back without look-ahead, and a moving average of another
// study's line.
#include "studies/BuiltinStudies.h"
#include "studies/HtfBars.h"
#include "studies/PriceSource.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"

namespace quorvane::studies {
namespace {

// One step of either average over a sequence `x`; SMA needs the value leaving the window.
struct MaState {
    // Only the member matching the chosen type advances during a pass, but both are copied
    // together when a checkpoint is taken or restored.
    kit::SlidingMean sma;
    kit::SeededEma ema;
};

// Runs the average over the higher-timeframe bars into `m_avg`, then gives each chart bar the
// value that `closedIndex` assigns to it. The checkpoint therefore has two positions: a chart bar,
// held by the base class, and a higher-timeframe bar, held in `m_ckHtf`. They must be saved and
// dropped together.
class HtfMaStudy final : public Study {
public:
    const char* typeId() const override { return "htfma"; }
    const char* displayName() const override { return QT_TR_NOOP("HTF MA"); }
    int defaultTarget() const override { return 0; }
    bool resumable() const override { return true; }
    // Clamps the stored value again, since it is read directly here: 1 gives 2, and 1000 gives
    // 480.
    int htfMultiple() const override { return int(std::clamp<int64_t>(input("mult").intValue, 2, 480)); }
    std::vector<InputSpec> inputs() const override {
        return {kit::intInput("mult", QT_TR_NOOP("Higher Timeframe (x chart bars)"), 60, 2, 480),
                kit::intInput("period", QT_TR_NOOP("Period"), 21, 2, 400),
                kit::choiceInput("type", QT_TR_NOOP("Type"), 1, 0, 1, {QT_TR_NOOP("SMA"), QT_TR_NOOP("EMA")}),
                sourceInput()};
    }
    std::string label() const override {
        return std::string(input("type").intValue != 0 ? QT_TR_NOOP("HTF EMA") "(" : QT_TR_NOOP("HTF SMA") "(") +
               std::to_string(input("period").intValue) + ")";
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        // This path never reaches `beginPass`, so the output, the checkpoint and the written-from
        // position are reset by hand.
        if (!s.context) {
            out.clear();
            out.target = 0;
            dropCheckpoint();
            setWrittenFrom(0);
            return;
        }
        const HtfBars* htf = s.context->htf;
        // `closedIndex` must hold one entry per chart bar, because the last loop indexes it with
        // the chart's bar number.
        const bool usable = htf && htf->error.empty() && !htf->bars.empty() && htf->closedIndex.size() == s.count;
        // A saved position past the end of `m_avg` cannot be resumed: the `resize` below would
        // fill the gap with zeros that look like real averages.
        if (!usable || (index > 0 && m_ckHtf > m_avg.size()))
            dropCheckpoint();
        size_t start = beginPass(s, usable ? index : 0, out, 1);
        out.target = 0;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "HTF MA", SubgraphStyle::Step, 0xff3b82f6u, 1.6f);
        if (!usable) {
            dropCheckpoint();
            return;
        }
        const int64_t p = kit::atLeast(input("period").intValue, 2);
        const uint8_t src = input("source").sourceValue;
        const bool ema = input("type").intValue != 0;
        const size_t H = htf->bars.size();
        const size_t closed = closedCount(s);
        size_t keep = kNoHtfBar; // higher-timeframe bars whose average is final
        // The bar holding the last closed chart bar may still be growing, so only the averages
        // before it are final. If that bar has index 2, `keep` is 2 and bars 0 and 1 are settled.
        if (closed > 0)
            keep = htf->htfIndex[closed - 1] == kNoHtfBar ? 0 : htf->htfIndex[closed - 1];
        size_t k0 = 0;
        MaState st;
        if (start > 0) {
            // Resumes with the state as it stood before bar `m_ckHtf`; earlier averages are still
            // in `m_avg`.
            k0 = m_ckHtf;
            st = m_state;
        }
        // The restored state already includes the bars before `k0` and cannot be wound back, so no
        // checkpoint is saved for an earlier position.
        if (keep != kNoHtfBar && keep < k0)
            keep = kNoHtfBar;
        m_avg.resize(H);
        bool saved = false;
        const size_t up = size_t(p);
        for (size_t k = k0; k < H; ++k) {
            // Saved before the step, so `m_state` covers bars 0 to `keep - 1` and the next pass
            // computes bar `keep` afresh with whatever it has become.
            if (k == keep) {
                m_state = st;
                saved = true;
            }
            const double x = sourceValue(htf->bars[k], src);
            if (ema) {
                m_avg[k] = st.ema.step(x, p, false);
            } else {
                // With a period of 21, bar 20 is the first with a full window and bar 21 the first
                // to push one out, namely bar 0.
                const bool leaves = k >= up;
                m_avg[k] = st.sma.step(x, leaves, leaves ? sourceValue(htf->bars[k - up], src) : 0.0, k + 1 >= up, p);
            }
        }
        // The loop ends at `H - 1`, so a `keep` equal to `H`, or one equal to `k0` when the loop
        // had nothing to do, is saved here instead.
        if (keep == H || (keep != kNoHtfBar && keep == k0 && !saved)) {
            m_state = st;
            saved = true;
        }
        for (size_t i = start; i < s.count; ++i) {
            // Neighbouring chart bars that share a closed higher-timeframe bar repeat its average,
            // which makes the steps in the line. An index outside the averages yields `kNoValue`.
            const size_t ci = htf->closedIndex[i];
            g.values[i] = ci < H ? m_avg[ci] : kNoValue;
        }
        if (saved) {
            m_ckHtf = keep;
            // `closed - 1` cannot wrap here: `keep` gets a bar index only when at least one chart
            // bar has closed.
            markCheckpoint(closed - 1);
        } else {
            dropCheckpoint();
        }
    }

private:
    // Kept between passes, because a resumed pass recomputes averages only from `m_ckHtf` on while
    // chart bars may still point at earlier ones.
    std::vector<double> m_avg;
    MaState m_state;
    size_t m_ckHtf = 0;
};

class StudyMaStudy final : public Study {
public:
    const char* typeId() const override { return "studyma"; }
    const char* displayName() const override { return QT_TR_NOOP("Study MA"); }
    int defaultTarget() const override { return 1; }
    bool resumable() const override { return true; }
    std::vector<InputSpec> inputs() const override {
        InputSpec src = kit::choiceInput("src", QT_TR_NOOP("Source Study"), 0, 0, 0, {QT_TR_NOOP("None")});
        src.studyPicker = true;
        return {src, kit::intInput("period", QT_TR_NOOP("Period"), 20, 2, 400),
                kit::choiceInput("type", QT_TR_NOOP("Type"), 0, 0, 1, {QT_TR_NOOP("SMA"), QT_TR_NOOP("EMA")}),
                kit::intInput("line", QT_TR_NOOP("Source Line #"), 0, 0, 7)};
    }
    // The key "src" must match the one `compute` looks for among the resolved dependencies.
    std::vector<DependencyRequest> dependencies() const override {
        return {DependencyRequest{"src", int32_t(input("src").intValue), int32_t(input("line").intValue)}};
    }
    // The period passes through the same lower limit as in `compute`, so the legend shows the
    // length in use: a stored 1 reads as 2.
    std::string label() const override {
        std::string text = std::string(input("type").intValue != 0 ? "EMA(" : "SMA(") +
                           std::to_string(kit::atLeast(input("period").intValue, 2)) + ")";
        if (input("src").intValue <= 0)
            text += std::string(" - ") + QT_TR_NOOP("pick a source study");
        return text;
    }

    void compute(const BarSeries& s, size_t index, StudyOutput& out) override {
        if (!s.context) {
            out.clear();
            out.target = 1;
            dropCheckpoint();
            setWrittenFrom(0);
            return;
        }
        const std::vector<double>* values = nullptr;
        const StudyContext& ctx = *s.context;
        // Keys and results are parallel arrays, so the walk stops at the shorter one. An entry
        // without values is passed over, which leaves the study unusable for this pass, not
        // reading a null pointer.
        for (size_t r = 0; r < ctx.depKeys.size() && r < ctx.deps.size(); ++r) {
            if (ctx.depKeys[r] == "src" && ctx.deps[r].values) {
                values = ctx.deps[r].values;
                break;
            }
        }
        // The source line is indexed by chart bar, so a length other than the chart's cannot be
        // matched up and leads to a pass with no values computed.
        const bool usable = values && values->size() == s.count;
        const size_t start = beginPass(s, usable ? index : 0, out, 1);
        out.target = 1;
        out.fixedRange = false;
        out.levels.clear();
        Subgraph& g = out.subgraphs[0];
        kit::setLine(g, "Study MA", SubgraphStyle::Line, 0xff3b82f6u, 1.5f);
        if (!usable) {
            dropCheckpoint();
            return;
        }
        const int64_t p = kit::atLeast(input("period").intValue, 2);
        const bool ema = input("type").intValue != 0;
        const std::vector<double>& x = *values;
        MaState st = start ? m_state : MaState{};
        const size_t closed = closedCount(s);
        const size_t up = size_t(p);
        for (size_t i = start; i < s.count; ++i) {
            if (ema) {
                // Gaps in the source, such as its warm-up bars, are kept out of the running
                // average, where one NaN could spoil the values after it. The output at such a bar
                // stays as `beginPass` left it.
                if (std::isfinite(x[i]))
                    g.values[i] = st.ema.step(x[i], p, false);
            } else {
                const bool leaves = i >= up;
                g.values[i] = st.sma.step(x[i], leaves, leaves ? x[i - up] : 0.0, i + 1 >= up, p);
            }
            // Called after the step, so `st` already includes bar `i`. It is handed `m_state`, the
            // copy from which a later pass resumes.
            keepCheckpoint(i, closed, m_state, st);
        }
    }

private:
    MaState m_state;
};

} // namespace

std::unique_ptr<Study> makeHtfMaStudy() { return std::make_unique<HtfMaStudy>(); }
std::unique_ptr<Study> makeStudyMaStudy() { return std::make_unique<StudyMaStudy>(); }

} // namespace quorvane::studies
