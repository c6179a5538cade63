// The cumulative delta at each price: buy minus sell volume of the latched session profile
// as a bar growing from the column's right edge, with its value.
#pragma once

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderCumDeltaColumn final : public LadderColumn {
public:
    const char* id() const override { return "cumDelta"; }
    float width(const LadderFrameView& view, float used) const override;
    bool cacheValid(const LadderFrameView& view) const override;
    void layerRebuilt(const LadderFrameView& view, bool centred) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;

private:
    double m_paintedScale = 0.0;
    int m_paintedLatch = -1;
};

} // namespace quorvane
