// The price axis's spine as a layer: one vertical rule at the plot's right edge.
#pragma once

#include "chart/ChartLayer.h"

namespace quorvane {

class AxisSpineLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::AxisSpine; }
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    // A print leaves the rule as it was.
    uint64_t keptKey(const ChartLayerView& view) const override;
};

} // namespace quorvane
