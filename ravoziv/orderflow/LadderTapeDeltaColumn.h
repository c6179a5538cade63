// The traded volume at each price split by aggressor, sells left and buys right, marked at the
// busiest visible price; it takes what the core leaves after the columns left of it.
#pragma once

#include <algorithm>

#include "orderflow/LadderColumn.h"
#include "orderflow/LadderLatchedCells.h"

namespace quorvane {

class LadderTapeDeltaColumn final : public LadderColumn {
public:
    const char* id() const override { return "tapeDelta"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderClickArea clickArea() const override { return LadderClickArea::Traded; }
    LadderColumnHeader header(const LadderFrameView& view) const override;
    bool cacheValid(const LadderFrameView& view) const override { return m_painted.sameScale(view.visibleVolumeMax); }
    void markDirtyRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    bool rescalesByRow() const override { return true; }
    void markRescaledRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    void layerRebuilt(const LadderFrameView& view, bool) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
    uint32_t cellReads() const override { return kRowPrice; }

    // What the core leaves after `used`: never under 50 pixels.
    static float remainder(const LadderFrameView& view, float used) { return std::max(view.C - used, 50.0f); }

private:
    static LadderLatchedCells::Cell cellAt(const LadderFrameView& view, double price);

    LadderLatchedCells m_painted;
};

} // namespace quorvane
