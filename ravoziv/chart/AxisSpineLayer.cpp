// The spine between the plot and the price axis, in the theme's spine colour.
#include "chart/AxisSpineLayer.h"

#include "chart/ChartLines.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "render/canvas/SkPaint.h"

#include <cmath>

namespace quorvane {

// Strokes the rule at the plot's right edge, and builds a key from the plot's geometry, the device
// scale and the spine colour. Without a theme nothing is drawn and the key is 0.
uint64_t AxisSpineLayer::keptKey(const ChartLayerView& view) const {
    if (!view.theme)
        return 0;
    FrameKey k;
    k.addD(view.plotLeft).addD(view.plotWidth).addD(view.plotTop).addD(view.plotHeight).addD(view.deviceScale);
    k.add(view.theme->axisSpine);
    // Zero already stands for no theme, so a hash that lands on 0 becomes 1.
    return k.h == 0 ? 1 : k.h;
}

void AxisSpineLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    if (!view.theme)
        return;
    SkPaint spine(view.theme->axisSpine);
    spine.setStyle(SkPaint::kStroke_Style);
    spine.setStrokeWidth(1);
    // The half centres the 1-wide stroke: an edge at 812.3 gives 812.5, covering 812 to 813.
    const float x = std::round(view.plotLeft + view.plotWidth) + 0.5f;
    chartVerticalLine(canvas, x, view.plotTop, view.plotTop + view.plotHeight, spine);
}

} // namespace quorvane
