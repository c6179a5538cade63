// The last stretch of every price-pane study line as a layer: drawn over the kept chart layer
// (which holds the lines up to the last closed bar) whenever the values at the forming bar move.
#pragma once

#include "chart/ChartLayer.h"

namespace quorvane {

class FormingStudyLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::FormingStudySegments; }
    // The study list and the values at the forming bar.
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
};

} // namespace quorvane
