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
    LadderColumnHeader header(const LadderFrameView& view) const override;
    // The divider and the name come and go with the column.
    bool hasDivider(const LadderFrameView&) const override { return place().w > 0; }
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
};

} // namespace quorvane
