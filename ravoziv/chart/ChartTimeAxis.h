// How wall-clock times land on the chart's bars, for the layers that place marks at times: the
// chart answers from its rows and view, so a layer needs neither.
#pragma once

#include <cstdint>

namespace quorvane {

struct CoordinateMapper;

class ChartTimeAxis {
public:
    virtual ~ChartTimeAxis() = default;
    // A time spread linearly between the first and the last bar in view (a linked chart's time
    // lands on its bar instead, and `inside` says so).
    virtual float xAcrossView(int64_t timeMs, const CoordinateMapper& mapper, bool& inside) const = 0;
    // The x of a time inside its bar's body; NaN when it lies before the bars or its bar is out
    // of view.
    virtual float xInBar(int64_t timeMs) const = 0;
    // The loaded bar holding the time (the last one starting at or before it); -1 before all.
    virtual int64_t barAt(int64_t timeMs) const = 0;
    // The centre of a bar's slot and the width of a candle body at the view's bar width.
    virtual float barCentreX(int64_t bar) const = 0;
    virtual float bodyWidth() const = 0;
};

} // namespace quorvane
