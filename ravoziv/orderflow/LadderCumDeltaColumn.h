// The cumulative delta at each price: buy minus sell volume of the latched session profile
// as a bar growing from the column's right edge, with its value.
#pragma once

#include "orderflow/LadderColumn.h"
#include "orderflow/LadderLatchedCells.h"

namespace quorvane {

class LadderCumDeltaColumn final : public LadderColumn {
public:
    const char* id() const override { return "cumDelta"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderColumnHeader header(const LadderFrameView& view) const override;
    bool cacheValid(const LadderFrameView& view) const override;
    void markDirtyRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    bool rescalesByRow() const override { return true; }
    void markRescaledRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    void layerRebuilt(const LadderFrameView& view, bool centred) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
    uint32_t cellReads() const override { return kRowPrice; }

private:
    static LadderLatchedCells::Cell cellAt(const LadderFrameView& view, double price);
    // The delta's bar in `room` pixels at `scale`: all a scale changes of a cell.
    static float barWidth(double delta, double scale, float room);

    LadderLatchedCells m_painted;
};

} // namespace quorvane
