// The ladder's bands in their painting order; a band added to the list paints at its stage
// without the host knowing its kind.
#pragma once

#include <memory>
#include <vector>

#include "orderflow/LadderBand.h"

namespace quorvane {

class LadderBandList {
public:
    // The ladder's own bands.
    static LadderBandList standard();

    void append(std::unique_ptr<LadderBand> band);
    LadderBand* find(const char* id) const;
    std::vector<const char*> ids() const;

    // Paints the bands of `stage` in their order.
    void paint(LadderBandStage stage, SkCanvas* canvas, const LadderFrameView& view) const;
    // The bands' draw keys of `stage` as one (0 when a band cannot tell).
    uint64_t drawKey(LadderBandStage stage, const LadderFrameView& view) const;

private:
    std::vector<std::unique_ptr<LadderBand>> m_bands;
};

} // namespace quorvane
