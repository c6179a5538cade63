// The band beside the asks that holds the basket's legs or the pressure strip; wider while
// the basket is shown. The strip itself is painted by the ladder's strip pass over it.
#pragma once

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderPressureColumn final : public LadderColumn {
public:
    const char* id() const override { return "ps"; }
    float width(const LadderFrameView& view, float used) const override;
};

} // namespace quorvane
