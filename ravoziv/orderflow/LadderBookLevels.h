// The ladder's memory of the book between frames: each price's size in the last book and the
// largest it held this session, the pulls (six or more gone at once), the depth profile the side
// column draws, and the book-flow pressure near, mid and wide of the market.
#pragma once

#include <QHash>

#include <cstdint>
#include <deque>
#include <vector>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

struct DepthBook;

class LadderBookLevels {
public:
    using LadderRow = DomLadderTypes::LadderRow;
    using PullEvent = DomLadderTypes::PullEvent;
    using Sizes = QHash<qint64, int32_t>;
    using Peaks = QHash<qint64, uint32_t>;

    // The rows of a frame: rowCount rows `step` apart around the centre, scrolled by scrollTicks.
    struct RowGrid {
        double centerPrice = 0.0;
        int rowCount = 0;
        int scrollTicks = 0;
        double step = 0.0;
        // The row of `price`; false off the rows.
        bool rowOf(double price, int& row) const;
    };
    // What a book is taken with: its tick and reference price (the bid, else the ask or mid), the
    // grouping, and whether it starts afresh (no changes against the last one).
    struct Take {
        double tick = 0.0;
        double reference = 0.0;
        int tickGroup = 1;
        bool rebase = false;
        int64_t now = 0;
    };
    // One book into the rows (sizes, peaks and changes against the last book), then remembered.
    void take(const DepthBook& book, const Take& t, const RowGrid& grid, std::vector<LadderRow>& rows);
    // The last book's sizes and the peaks on the rows of a new grid.
    void fillRows(const RowGrid& grid, std::vector<LadderRow>& rows) const;

    void clear();
    void clearPeaks();
    void clearDepthProfile();
    // Whether the books build the depth profile (on by default); off clears it.
    bool depthProfileEnabled() const { return m_depthProfileEnabled; }
    void setDepthProfileEnabled(bool on);
    // The percentile of the shown sizes above which a resting size stands out: 80, 85, 90 (the
    // default, and what anything else becomes) or 95; true when it changed.
    int sizePercentile() const { return m_sizePercentile; }
    bool setSizePercentile(int pct) {
        if (pct != 80 && pct != 85 && pct != 90 && pct != 95)
            pct = 90;
        if (pct == m_sizePercentile)
            return false;
        m_sizePercentile = pct;
        return true;
    }

    const Sizes& bidSizes() const { return m_bidSizes; }
    const Sizes& askSizes() const { return m_askSizes; }
    const Peaks& bidPeaks() const { return m_bidPeaks; }
    const Peaks& askPeaks() const { return m_askPeaks; }
    const std::deque<PullEvent>& pulls() const { return m_pulls; }
    const Peaks* depthProfileBids() const { return &m_depthProfileBids; }
    const Peaks* depthProfileAsks() const { return &m_depthProfileAsks; }
    uint64_t depthProfileVersion() const { return m_depthProfileVersion; }
    double flowNear() const { return m_flowNear; }
    double flowMid() const { return m_flowMid; }
    double flowWide() const { return m_flowWide; }
    double flowScale() const { return m_flowScale; }

private:
    Peaks m_bidPeaks;
    Peaks m_askPeaks;
    Sizes m_bidSizes;
    Sizes m_askSizes;
    std::deque<PullEvent> m_pulls;
    Peaks m_depthProfileBids;
    Peaks m_depthProfileAsks;
    uint64_t m_depthProfileVersion = 0;
    bool m_depthProfileEnabled = true;
    int m_sizePercentile = 90;
    double m_flowNear = 0.0;
    double m_flowMid = 0.0;
    double m_flowWide = 0.0;
    double m_flowScale = 1.0;
};

} // namespace quorvane
