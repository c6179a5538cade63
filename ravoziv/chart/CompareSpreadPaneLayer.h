// The raw spread (chart minus comparison) in its pane under the price area as a layer: the pane
// and the closes are the compare layer's; this pass draws the pane's title, zero line, the
// spread over the bars in view and its last value, or what it waits for.
#pragma once

#include "chart/ChartLayer.h"

namespace quorvane {

class CompareLayer;

class CompareSpreadPaneLayer final : public ChartLayer {
public:
    explicit CompareSpreadPaneLayer(const CompareLayer& series) : m_series(series) {}

    ChartPass pass() const override { return ChartPass::CompareSpreadPane; }
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

private:
    const CompareLayer& m_series;
};

} // namespace quorvane
