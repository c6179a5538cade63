// The volume-bucket strip beside the side column: the last four buckets of traded volume
// (each a few bars of prints) as columns of net volume at each row, the busiest rows brightest.
#pragma once

#include "orderflow/LadderColumn.h"

namespace quorvane {

// Placed by the host beside the side column while it is switched on and there is room; painted
// on every frame over the rows.
class LadderVolumeBucketsStrip final : public LadderColumn {
public:
    const char* id() const override { return "volBuckets"; }
    float width(const LadderFrameView&, float) const override { return 176; }
    void paintOverlay(SkCanvas* c, const LadderFrameView& view) override;
};

} // namespace quorvane
