// The resting size at each price as a depth bar growing away from the price column, bids left
// of it and asks right, with the size; the formatted sizes are kept between frames.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "orderflow/LadderColumn.h"
#include "orderflow/DomGridTextCache.h"

namespace quorvane {

class LadderSizeColumn final : public LadderColumn {
public:
    explicit LadderSizeColumn(bool bids) : m_bids(bids) {}
    const char* id() const override { return m_bids ? "bid" : "ask"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderClickArea clickArea() const override { return m_bids ? LadderClickArea::Bid : LadderClickArea::Ask; }
    bool rowSeparators() const override { return false; } // the size bars read as one profile
    LadderColumnHeader header(const LadderFrameView& view) const override;
    bool cacheValid(const LadderFrameView& view) const override { return scaleOf(view) == m_paintedScale; }
    void layerRebuilt(const LadderFrameView& view, bool) override { m_paintedScale = scaleOf(view); }
    bool rescalesByRow() const override { return true; }
    void markRescaledRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    void beginPaint(const LadderFrameView& view, size_t rows) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
    uint32_t cellReads() const override { return kRowPrice | (m_bids ? kRowBidSize : kRowAskSize); }

private:
    double scaleOf(const LadderFrameView& view) const { return m_bids ? view.bidSizeScale : view.askSizeScale; }
    // How far a size's bar reaches at `scale`, all a scale changes of its cell (-1: no bar).
    static double reach(uint32_t size, double scale) { return size == 0 ? -1.0 : std::min(double(size) / scale, 1.0); }

    bool m_bids;
    double m_paintedScale = 0.0;
    DomGridTextKey m_textKey;
    std::vector<DomSizeCellText> m_texts;
};

} // namespace quorvane
