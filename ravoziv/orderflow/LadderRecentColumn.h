// The last five seconds at each price ("B2"): the volume traded there as a bar, red when
// sells dominate, otherwise blue. It runs out with the clock, so the column remembers what
// each cached row shows and repaints the rows whose five seconds changed.
#pragma once

#include "orderflow/LadderColumn.h"
#include "orderflow/DomClock.h"

namespace quorvane {

class LadderRecentColumn final : public LadderColumn {
public:
    const char* id() const override { return "b2"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderClickArea clickArea() const override { return LadderClickArea::Recent; }
    LadderColumnHeader header(const LadderFrameView& view) const override;
    void markDirtyRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    void layerRebuilt(const LadderFrameView& view, bool centred) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
    uint32_t cellReads() const override { return kRowPrice; }

private:
    std::vector<DomLadderTypes::PriceVol> m_shown;
    double m_shownScale = 0.0;
};

} // namespace quorvane
