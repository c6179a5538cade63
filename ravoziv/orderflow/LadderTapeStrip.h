// The tape strip beside the side column: the last prints as ticks at their rows, long in the
// buy colour and short in the sell colour, the newest brightest and longer for bigger prints.
#pragma once

#include "orderflow/LadderColumn.h"

namespace quorvane {

// Placed by the host beside the side column while it is switched on and there is room; painted
// on every frame over the rows.
class LadderTapeStrip final : public LadderColumn {
public:
    const char* id() const override { return "tapeStrip"; }
    float width(const LadderFrameView&, float) const override { return 14; }
    void paintOverlay(SkCanvas* c, const LadderFrameView& view) override;
};

} // namespace quorvane
