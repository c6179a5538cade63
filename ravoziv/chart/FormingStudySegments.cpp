// Drawing the forming bar's stretch of the price-pane study lines, in the styles the chart layer
// draws the rest of them with.
#include "chart/FormingStudySegments.h"

#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "studies/StudyManager.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

// Draws, for each subgraph of each overlay, the piece between the last two bars, or a single dot
// for the Dots style. It works straight from the output values and the mapper and keeps no state
// between frames.
void FormingStudySegments::paint(SkCanvas* canvas, const Frame& frame,
                                 const std::vector<const studies::StudyInstance*>& overlays) {
    const uint64_t n = frame.barCount;
    if (!canvas || !frame.mapper || n < 1 || frame.visibleCount == 0)
        return;
    const uint64_t last = n - 1;
    // One past the last visible bar. With the last bar at 99 and end at 99, the stretch from 98 is
    // still drawn; with end at 98 it is not.
    const uint64_t end = frame.visibleFirst + frame.visibleCount;
    // Nothing of the stretch lies in view.
    if (last < frame.visibleFirst || (last > 0 && last - 1 >= end))
        return;
    const CoordinateMapper& m = *frame.mapper;
    // Gives a bar's centre: with plotLeft 0, visibleFirst 90 and barWidth 8, bar 99 lies at 9.5 *
    // 8 = 76.
    const auto X = [&](uint64_t i) {
        return m.plotLeft + (float(double(i) - double(frame.visibleFirst)) + 0.5f) * frame.barWidth;
    };
    const auto Y = [&](double v) { return m.priceToY(v); };
    for (const studies::StudyInstance* inst : overlays) {
        for (const studies::Subgraph& g : inst->output.subgraphs) {
            // Skips outputs shorter than the bar count, which have no value at the last bar, and
            // values that are not finite.
            if (g.values.size() < n || !std::isfinite(g.values[last]))
                continue;
            const unsigned a = SkColorGetA(g.color);
            if (g.style == studies::SubgraphStyle::Dots) {
                SkPaint dot(SkColorSetA(g.color, std::clamp<unsigned>(a, 32, 200)));
                dot.setAntiAlias(true);
                canvas->drawCircle(X(last), Y(g.values[last]), std::max(g.width, 1.5f), dot);
                continue;
            }
            // A band whose second series differs in length is drawn as a plain line.
            const bool band = g.style == studies::SubgraphStyle::Band && g.values2.size() == g.values.size();
            // A line needs two finite ends, so a chart with one bar shows only dots.
            if (last == 0 || !std::isfinite(g.values[last - 1]) ||
                (band && (!std::isfinite(g.values2[last]) || !std::isfinite(g.values2[last - 1]))))
                continue;
            SkPaint stroke(SkColorSetA(g.color, band ? std::max(a, 32u) : std::clamp(a, 32u, 200u)));
            stroke.setStyle(SkPaint::kStroke_Style);
            stroke.setStrokeWidth(std::max(g.width, 1.0f));
            stroke.setAntiAlias(true);
            const float x0 = X(last - 1), x1 = X(last);
            const float y0 = Y(g.values[last - 1]), y1 = Y(g.values[last]);
            SkPath path;
            path.moveTo(x0, y0);
            // A step holds the previous value across, then rises or falls at the forming bar.
            if (g.style == studies::SubgraphStyle::Step)
                path.lineTo(x1, y0);
            path.lineTo(x1, y1);
            if (band) {
                const float l0 = Y(g.values2[last - 1]), l1 = Y(g.values2[last]);
                SkPath area;
                area.moveTo(x0, y0);
                area.lineTo(x1, y1);
                area.lineTo(x1, l1);
                area.lineTo(x0, l0);
                area.close();
                // A quarter of the line's alpha, with a floor: 200 gives 50, 0 gives 8.
                SkPaint fill(SkColorSetA(g.color, std::max(a, 32u) / 4));
                fill.setAntiAlias(true);
                canvas->drawPath(area, fill);
                canvas->drawLine(x0, l0, x1, l1, stroke);
            }
            canvas->drawPath(path, stroke);
        }
    }
}

} // namespace quorvane
