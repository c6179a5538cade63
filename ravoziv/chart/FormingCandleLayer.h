// The forming candle as a layer: the chart layer holds the closed bars and is kept while the
// forming bar moves, so this pass draws the one candle that changes with every print, in the plot.
#pragma once

#include "chart/ChartCandlesPainter.h"
#include "chart/ChartLayer.h"

namespace quorvane {

class FormingCandleLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::FormingCandle; }
    // The forming bar, the last price and the candle style it is drawn with.
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

    // What the chart hands the candle for a frame: the bars, the style and the live bar.
    void setInputs(const ChartCandleInputs& inputs) { m_in = inputs; }

private:
    ChartCandleInputs m_in;
};

} // namespace quorvane
