// Traded volume beside the price from the latched session profile: sells in the column left
// of the price, buys right of it, lit up where one side outweighs the other three to one.
#pragma once

#include "orderflow/DomClock.h"
#include "orderflow/LadderColumn.h"
#include "orderflow/LadderLatchedCells.h"

namespace quorvane {

class LadderFlowColumn final : public LadderColumn {
public:
    // `sells`: the column left of the price (sell volume); otherwise the buy volume.
    explicit LadderFlowColumn(bool sells) : m_sells(sells) {}
    const char* id() const override { return m_sells ? "bidFlow" : "askFlow"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderClickArea clickArea() const override { return m_sells ? LadderClickArea::Bid : LadderClickArea::Ask; }
    LadderColumnHeader header(const LadderFrameView& view) const override;
    bool cacheValid(const LadderFrameView& view) const override { return m_painted.sameScale(view.visibleVolumeMax); }
    void markDirtyRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    bool rescalesByRow() const override { return true; }
    void markRescaledRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    void layerRebuilt(const LadderFrameView& view, bool) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
    uint32_t cellReads() const override { return kRowPrice; }

private:
    // The row's own side's volume and the other side's one row over, which light it up.
    LadderLatchedCells::Cell cellAt(const LadderFrameView& view, double price) const;

    bool m_sells;
    LadderLatchedCells m_painted;
};

} // namespace quorvane
