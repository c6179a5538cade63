// The strip along the bottom of the ladder: buy and sell volume of the prints per five seconds
// with their delta and its running sum, over the footer's resting peaks of the visible rows,
// bid side against ask side.
#pragma once

#include <vector>

#include "orderflow/LadderBand.h"

namespace quorvane {

class LadderTsDeltaBand final : public LadderBand {
public:
    const char* id() const override { return "tsDelta"; }
    LadderBandStage stage() const override { return LadderBandStage::Footer; }
    void paint(SkCanvas* canvas, const LadderFrameView& view) override;

private:
    std::vector<double> m_buys, m_sells, m_values; // per slot, kept between frames
};

} // namespace quorvane
