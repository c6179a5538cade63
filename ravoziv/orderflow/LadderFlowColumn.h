// Traded volume beside the price from the latched session profile: sells in the column left
// of the price, buys right of it, lit up where one side outweighs the other three to one.
#pragma once

#include "orderflow/LadderColumn.h"
#include "orderflow/DomClock.h"

namespace quorvane {

class LadderFlowColumn final : public LadderColumn {
public:
    // `sells`: the column left of the price (sell volume); otherwise the buy volume.
    explicit LadderFlowColumn(bool sells) : m_sells(sells) {}
    const char* id() const override { return m_sells ? "bidFlow" : "askFlow"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderClickArea clickArea() const override { return m_sells ? LadderClickArea::Bid : LadderClickArea::Ask; }
    LadderColumnHeader header(const LadderFrameView& view) const override;
    bool cacheValid(const LadderFrameView& view) const override { return view.latchGeneration == m_paintedLatch; }
    void layerRebuilt(const LadderFrameView& view, bool) override { m_paintedLatch = view.latchGeneration; }
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;

private:
    bool m_sells;
    int m_paintedLatch = -1;
};

} // namespace quorvane
