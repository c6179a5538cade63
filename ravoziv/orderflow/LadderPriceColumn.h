// The price of each row, bold on the anchor row (the last print's, else the middle of the
// inside market), with a triangle at the last print in the aggressor's colour. The texts are
// formatted and measured once per price and kept between frames.
#pragma once

#include "orderflow/LadderColumn.h"
#include "orderflow/DomGridTextCache.h"

namespace quorvane {

class LadderPriceColumn final : public LadderColumn {
public:
    const char* id() const override { return "price"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderColumnHeader header(const LadderFrameView& view) const override;
    void markDirtyRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    void layerRebuilt(const LadderFrameView& view, bool centred) override;
    void beginPaint(const LadderFrameView& view, size_t rows) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
    uint32_t cellReads() const override { return kRowPrice; }

private:
    int64_t m_paintedAnchorKey = -1;
    int64_t m_paintedLastKey = -1;
    bool m_paintedLastBuy = true; // the side the last print's mark was painted for
    DomGridTextKey m_textKey;
    std::vector<DomPriceCellText> m_texts;
};

} // namespace quorvane
