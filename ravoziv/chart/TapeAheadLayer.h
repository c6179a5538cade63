// The tape-ahead notice as a layer: prints have moved past the last loaded bar, so a dashed box
// at the last price on the plot's right edge says the bars are being caught up with.
#pragma once

#include "chart/ChartLayer.h"

#include <cmath>

namespace quorvane {

class TapeAheadLayer final : public ChartLayer {
public:
    // What the chart hands the notice for a frame: whether the tape runs ahead of the bars with
    // the last price in view, and that price's y.
    struct Inputs {
        bool shown = false;
        float y = 0;
    };

    ChartPass pass() const override { return ChartPass::TapeAhead; }
    uint64_t contentKey(const ChartLayerView&) const override {
        return m_in.shown ? 0x5441ull ^ uint64_t(std::llround(m_in.y * 64)) << 16 : 0;
    }
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

    void setInputs(const Inputs& inputs) { m_in = inputs; }

private:
    Inputs m_in;
};

} // namespace quorvane
