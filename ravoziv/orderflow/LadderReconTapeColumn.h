// The reconstructed tape: each bucket of a few ticks shows its latest print, fading as later
// prints arrive (bigger prints last three times as long), as a phosphor etch, a block sized by
// the bucket's volume or a comet streak from the aggressor's end.
#pragma once

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderReconTapeColumn final : public LadderColumn {
public:
    const char* id() const override { return "recon"; }
    float width(const LadderFrameView& view, float used) const override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
};

} // namespace quorvane
