// The gamma levels over the ladder's rows: a labelled line at each level's row, stacked
// markers at the core's edge for levels beyond the rows, the feed's status while none came.
#pragma once

#include "orderflow/LadderBand.h"

namespace quorvane {

class LadderGexBand final : public LadderBand {
public:
    const char* id() const override { return "gexLevels"; }
    LadderBandStage stage() const override { return LadderBandStage::Rows; }
    void paint(SkCanvas* canvas, const LadderFrameView& view) override;
};

} // namespace quorvane
