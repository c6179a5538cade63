// The cumulative depth from the inside market outwards: asks summed upwards from the inside
// ask, bids downwards from the inside bid, as a bar over the deepest total with its value.
#pragma once

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderCumDepthColumn final : public LadderColumn {
public:
    const char* id() const override { return "cumDepth"; }
    float width(const LadderFrameView& view, float used) const override;
    // Its bars continue the ask sizes' profile, so no divider stands between them.
    bool hasDivider(const LadderFrameView&) const override { return false; }
    // A size deeper in the book changes every total outwards from it, not only its own row.
    void markDirtyRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    void beginPaint(const LadderFrameView& view, size_t rows) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;

    // The column's values over `rows`; -1 for a side without an inside row.
    static std::vector<double> cumulativeDepth(const std::vector<DomLadderTypes::LadderRow>& rows, int& firstBidRow,
                                               int& lastAskRow);
    // Shown by the column preferences or the display switch; off by default.
    bool shown() const { return m_shown; }
    void setShown(bool on) { m_shown = on; }

private:
    std::vector<double> m_values;
    double m_max = 0;
    int m_firstBidRow = -1;
    bool m_shown = false;
};

} // namespace quorvane
