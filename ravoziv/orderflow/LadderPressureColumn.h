// The band beside the asks that holds the basket's legs or the pressure strip; wider while
// the basket is shown. Its picture moves with every frame, so it paints over the rows rather
// than into the cached grid layer.
#pragma once

#include <cstdint>
#include <vector>

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderPressureColumn final : public LadderColumn {
public:
    const char* id() const override { return "ps"; }
    float width(const LadderFrameView& view, float used) const override;
    // Keeps the pressure values current on every frame, shown or not.
    void paintOverlay(SkCanvas* c, const LadderFrameView& view) override;
    int64_t animateUntilMs() const override { return m_animateUntilMs; }

    const std::vector<float>& legDisplay() const { return m_legDisplay; }
    // A new session starts the trade-flow scale afresh.
    void resetTradeFlow() { m_tradeFlowScale = 1.0; }

private:
    std::vector<float> m_legDisplay; // eased leg values of the basket strip
    int64_t m_lastAnimMs = 0;
    int64_t m_animateUntilMs = 0;
    double m_tradeFlowScale = 1.0;
};

} // namespace quorvane
