// The grid as a layer: the shading of the bars outside the regular session, the horizontal lines
// on the price axis's steps (of the price, or of the percent or index the scale shows), the
// vertical lines every few bars and the line at the previous bar's close.
#pragma once

#include "chart/ChartLayer.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvane {

struct SessionTemplate;

class ChartGridLayer final : public ChartLayer {
public:
    // What the chart hands the grid for a frame besides the view.
    struct Inputs {
        const SessionTemplate* sessions = nullptr; // the market's session, for the shading
        bool percentScale = false, indexedScale = false;
        double percentBase = 0; // the price a percent or index scale is measured from
    };

    ChartPass pass() const override { return ChartPass::Grid; }
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    // Forgets how the bars in view fell into the session's hours.
    void dropCache() override { m_shadeRuns.valid = false; }

    void setInputs(const Inputs& inputs) { m_in = inputs; }

    // The price step of the horizontal grid and of the axis labels: a nice step snapped to ticks.
    static double priceStep(double lo, double hi, double tick, int lines);
    // A nice step (1, 2, 2.5 or 5 times a power of ten) at or above `q`.
    static double niceStep(double q);
    // Hands `visit` the lines of a logarithmic scale from `lo` up to `hi`, at most 400: nice prices
    // about one line's height apart wherever they fall, so the step grows with the price. A linear
    // step over a coin's years laid the top labels over one another a few pixels apart and left
    // the lower half of the axis bare.
    template <typename Visit>
    static void forEachLogStep(double lo, double hi, int lines, double tick, Visit&& visit) {
        if (!(lo > 0) || !(hi > lo) || lines < 1)
            return;
        // Within a doubling the linear step's lines stay apart on the log scale too: a day's
        // chart keeps the lines it has on the linear scale.
        if (hi <= 2 * lo) {
            forEachStep(lo, hi, priceStep(lo, hi, tick, lines), visit);
            return;
        }
        const double ratio = std::exp(std::log(hi / lo) / lines);
        double v = logStepAbove(lo, lo, ratio, tick);
        for (int i = 0; i < 400 && v <= hi; ++i) {
            visit(v);
            v = logStepAbove(v, v * std::sqrt(ratio), ratio, tick);
        }
    }
    // The first line of a logarithmic scale at or above `from`, on the step nice at the price `at`
    // for lines `ratio` apart.
    static double logStepAbove(double at, double from, double ratio, double tick);
    // Hands `visit(price, value)` each horizontal line of the price pane from `lo` up to `hi`, for
    // the grid and the axis labels alike so that they coincide; `value` is the percent (`pct`) or
    // indexed (`indexed`) value a `base` scales the pane to, else the price itself.
    template <typename Visit>
    static void forEachPriceLine(double lo, double hi, int lines, double tick, bool logScale, bool pct, bool indexed,
                                 double base, Visit&& visit) {
        if ((pct || indexed) && base > 0) {
            const double lo2 = (lo / base - (pct ? 1 : 0)) * 100, hi2 = (hi / base - (pct ? 1 : 0)) * 100;
            forEachStep(lo2, hi2, scaleStep(lo2, hi2, lines, pct),
                        [&](double v) { visit(pct ? base * (v / 100 + 1) : base * v / 100, v); });
        } else if (logScale) {
            forEachLogStep(lo, hi, lines, tick, [&](double v) { visit(v, v); });
        } else {
            forEachStep(lo, hi, priceStep(lo, hi, tick, lines), [&](double v) { visit(v, v); });
        }
    }
    // Hands `visit` each multiple of `step` from `lo` up to `hi`, at most 400: the grid's lines
    // and the axis labels on them. Each is the multiple itself, k x step, and the one through zero
    // is zero: a running sum from below left -0.0000000000000001 there, which the percent scale's
    // label at its base read as "-0.00%".
    template <typename Visit>
    static void forEachStep(double lo, double hi, double step, Visit&& visit) {
        if (!(step > 0))
            return;
        const double k0 = std::ceil(lo / step);
        for (int i = 0; i < 400; ++i) {
            const double k = k0 + i;
            const double v = k == 0 ? 0.0 : k * step;
            if (!(v <= hi))
                return;
            visit(v);
        }
    }
    // How many horizontal lines a plot of this height holds.
    static int lineCount(float plotHeight);
    // How often the bars in view were sorted into the session's hours anew (for tests and
    // benchmarks): only when the bars, those in view or the session change, not when the range
    // shown moves.
    uint64_t shadingWorkedOut() const { return m_shadeRuns.workedOut; }

private:
    // The step of the percent (`pct`) or indexed scale's lines between two of its values.
    static double scaleStep(double lo, double hi, int lines, bool pct);

    Inputs m_in;
    // The runs of bars in view outside the regular session, as first and last bar, for the bars
    // and session they were found for; none where the bars are a day long or longer.
    struct ShadeRuns {
        const void* rows = nullptr;
        uint64_t count = 0, generation = 0, first = 0, visible = 0;
        const SessionTemplate* sessions = nullptr;
        bool valid = false, shaded = false;
        std::vector<std::pair<uint64_t, uint64_t>> runs;
        uint64_t workedOut = 0;
    };
    const ShadeRuns& shadeRuns(const ChartLayerView& view);
    ShadeRuns m_shadeRuns;
    // The shade blended once over the theme's background: an opaque colour per theme.
    uint32_t m_shadeColor = 0;
    uint64_t m_shadeSignature = 0;
    bool m_shadeValid = false;
};

} // namespace quorvane
