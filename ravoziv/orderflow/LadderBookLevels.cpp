// The ladder's memory of the book: how a book is taken into the rows and remembered.
#include "orderflow/LadderBookLevels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "data/DepthBook.h"
#include "orderflow/DomClock.h"

namespace quorvane {
namespace {

// Sizes that share a row (grouped ticks, a price sent twice) add up to the fullest row at most,
// never round to a small one.
uint32_t addUnits(uint32_t a, uint32_t b) { return uint32_t(std::min<uint64_t>(uint64_t(a) + b, kMaxDepthLevelUnits)); }

} // namespace

// Row 0 is the highest price, and row is written only on success. With 40 rows, no scroll, centre
// 100 and step 0.25, price 100 lands on row 20 and 101 on row 16.
bool LadderBookLevels::RowGrid::rowOf(double price, int& row) const {
    const double v = rowCount * 0.5 + scrollTicks - (price - centerPrice) / step;
    // A price far above the centre is turned away before llround, whose result is unspecified once
    // the value does not fit.
    if (v < -100000000.0)
        return false;
    const long long r = std::llround(v);
    if (r < 0 || r >= rowCount)
        return false;
    row = int(r);
    return true;
}

// Works in a fixed order: rows first, then the peaks, the new size maps, the pulls and the flow,
// all measured against the previous book's sizes, which are replaced at the very end. Sizes are
// added to the rows as passed in; nothing here clears them.
void LadderBookLevels::take(const DepthBook& book, const Take& t, const RowGrid& grid, std::vector<LadderRow>& rows) {
    const double w = t.tick;
    const auto applySide = [&](const QVector<DepthBook::Level>& levels, bool bid) {
        Peaks& peaks = bid ? m_bidPeaks : m_askPeaks;
        const Sizes& prev = bid ? m_bidSizes : m_askSizes;
        for (const DepthBook::Level& level : levels) {
            // Only a price of 0 is skipped here. A level sent with size 0 still goes on to be
            // compared with its previous size.
            if (level.first == 0)
                continue;
            int row = 0;
            if (!grid.rowOf(level.first, row))
                continue;
            const qint64 key = domPriceKey(level.first);
            const uint32_t units = depthLevelUnits(level.second);
            LadderRow& lr = rows[size_t(row)];
            uint32_t& peak = peaks[key];
            // Peaks belong to prices, not rows, so they survive scrolling and regrouping.
            peak = std::max(peak, units);
            // Counted wide: a level's change may be as large as the fullest row, and a row's sums
            // of them would wrap a 32-bit count.
            const int64_t d = t.rebase ? 0 : int64_t(units) - int64_t(prev.value(key, 0));
            if (bid) {
                lr.bidSize = addUnits(lr.bidSize, units);
                lr.bidPeak = std::max(lr.bidPeak, peak);
                // The change nets all prices sharing the row, while the added count takes growth
                // alone: one price going 10 to 25 and another 30 to 20 give a change of 5 and 15
                // added. On a rebase d is 0, so neither moves.
                lr.bidChange = int32_t(std::clamp<int64_t>(lr.bidChange + d, -999, 999));
                if (d > 0)
                    lr.bidAdded = int32_t(std::min<int64_t>(lr.bidAdded + d, kMaxDepthLevelUnits));
            } else {
                lr.askSize = addUnits(lr.askSize, units);
                lr.askPeak = std::max(lr.askPeak, peak);
                lr.askChange = int32_t(std::clamp<int64_t>(lr.askChange + d, -999, 999));
                if (d > 0)
                    lr.askAdded = int32_t(std::min<int64_t>(lr.askAdded + d, kMaxDepthLevelUnits));
            }
        }
    };
    applySide(book.bids, true);
    applySide(book.asks, false);

    // Rows keep showing the largest size their prices ever held, even while empty.
    if (t.tickGroup >= 2) {
        // A grouped row covers several prices, so each remembered peak is mapped to its row. The
        // ungrouped case below can look up the row's own price directly.
        for (auto it = m_bidPeaks.cbegin(); it != m_bidPeaks.cend(); ++it) {
            int row = 0;
            if (it.key() != 0 && grid.rowOf(domKeyPrice(it.key()), row))
                rows[size_t(row)].bidPeak = std::max(rows[size_t(row)].bidPeak, it.value());
        }
        for (auto it = m_askPeaks.cbegin(); it != m_askPeaks.cend(); ++it) {
            int row = 0;
            if (it.key() != 0 && grid.rowOf(domKeyPrice(it.key()), row))
                rows[size_t(row)].askPeak = std::max(rows[size_t(row)].askPeak, it.value());
        }
    } else {
        for (LadderRow& lr : rows) {
            const qint64 key = domPriceKey(lr.price);
            lr.bidPeak = std::max(lr.bidPeak, m_bidPeaks.value(key, 0));
            lr.askPeak = std::max(lr.askPeak, m_askPeaks.value(key, 0));
        }
    }

    // Unlike the pass over the rows, this one also takes prices outside the grid, so fillRows has
    // sizes and peaks for rows scrolled to later.
    Sizes curBids;
    Sizes curAsks;
    curBids.reserve(book.bids.size());
    curAsks.reserve(book.asks.size());
    for (const DepthBook::Level& level : book.bids)
        if (level.second > 0 && level.first != 0) {
            const qint64 key = domPriceKey(level.first);
            const uint32_t units = depthLevelUnits(level.second);
            int32_t& atBid = curBids[key];
            // A price sent twice adds up: 30 and 20 are remembered as 50.
            atBid = int32_t(addUnits(uint32_t(atBid), units));
            uint32_t& peak = m_bidPeaks[key];
            peak = std::max(peak, units);
        }
    for (const DepthBook::Level& level : book.asks)
        if (level.second > 0 && level.first != 0) {
            const qint64 key = domPriceKey(level.first);
            const uint32_t units = depthLevelUnits(level.second);
            int32_t& atAsk = curAsks[key];
            atAsk = int32_t(addUnits(uint32_t(atAsk), units));
            uint32_t& peak = m_askPeaks[key];
            peak = std::max(peak, units);
        }

    // The peaks are kept within 500 rows of the market once they pass 4000 prices a side.
    const double r = t.reference;
    // Either side passing 4000 trims both. A reference of 0 gives no market to measure from, so
    // nothing is dropped.
    if (w > 0 && r != 0 && (m_bidPeaks.size() > 4000 || m_askPeaks.size() > 4000)) {
        // With tick 0.25, no grouping and 40 rows, the reach is 0.25 * 540 = 135 either side of
        // the reference.
        const double reach = w * std::max(t.tickGroup, 1) * (grid.rowCount + 500);
        const qint64 lo = domPriceKey(r - reach);
        const qint64 hi = domPriceKey(r + reach);
        for (Peaks* peaks : {&m_bidPeaks, &m_askPeaks})
            for (auto it = peaks->begin(); it != peaks->end();)
                it = (it.key() < lo || it.key() > hi) ? peaks->erase(it) : std::next(it);
    }

    // Copied from the finished maps, so it holds the whole book with repeated prices already
    // summed; the version moves once per book taken.
    if (m_depthProfileEnabled) {
        m_depthProfileBids.clear();
        m_depthProfileAsks.clear();
        for (auto it = curBids.cbegin(); it != curBids.cend(); ++it)
            m_depthProfileBids.insert(it.key(), uint32_t(it.value()));
        for (auto it = curAsks.cbegin(); it != curAsks.cend(); ++it)
            m_depthProfileAsks.insert(it.key(), uint32_t(it.value()));
        ++m_depthProfileVersion;
    }

    double near = 0, mid = 0, wide = 0;
    // A rebase has no comparable previous book: it records no pulls and feeds zeros to the flow
    // averages, which then simply decay.
    if (!t.rebase) {
        const auto pulls = [&](const Sizes& prev, const Sizes& cur, bool bid) {
            for (auto it = prev.cbegin(); it != prev.cend(); ++it) {
                const int32_t gone = it.value() - cur.value(it.key(), 0);
                // A drop from 20 to 14 is recorded, 20 to 15 is not, and a vanished price counts
                // in full. Sizes alone are compared, so a fill and a cancel look the same.
                if (gone >= 6)
                    m_pulls.push_front({domKeyPrice(it.key()), double(gone), bid, t.now});
            }
        };
        pulls(m_bidSizes, curBids, true);
        pulls(m_askSizes, curAsks, false);
        // New pulls go in at the front, so the oldest fall off the back.
        while (m_pulls.size() > 200)
            m_pulls.pop_back();

        const auto flow = [&](const Sizes& prev, const Sizes& cur) {
            const auto add = [&](qint64 key, double d) {
                const double price = domKeyPrice(key);
                const long long ticks = std::llround(std::fabs(price - book.mid) / w);
                // The bands nest: 12 ticks from the mid counts in all three, 18 in mid and wide,
                // 60 in wide alone, and 101 in none.
                if (ticks <= 15) {
                    near += d;
                    mid += d;
                    wide += d;
                } else if (ticks <= 20) {
                    mid += d;
                    wide += d;
                } else if (ticks <= 100) {
                    wide += d;
                }
            };
            // Covers every price in the new book, a new price counting from 0. The loop after it
            // adds just the vanished ones, so no price is counted twice.
            for (auto it = cur.cbegin(); it != cur.cend(); ++it)
                add(it.key(), double(it.value() - prev.value(it.key(), 0)));
            for (auto it = prev.cbegin(); it != prev.cend(); ++it)
                if (!cur.contains(it.key()))
                    add(it.key(), -double(it.value()));
        };
        flow(m_bidSizes, curBids);
        // Both sides add with the same sign: growth in bids or asks raises the flow, and shrinkage
        // lowers it.
        flow(m_askSizes, curAsks);
    }
    // A smoothed average per book taken: a near flow of 100 from rest gives 15, and a following 0
    // brings it to 12.75.
    m_flowNear = 0.85 * m_flowNear + 0.15 * near;
    m_flowMid = 0.85 * m_flowMid + 0.15 * mid;
    m_flowWide = 0.85 * m_flowWide + 0.15 * wide;
    // Rises at once to the largest flow, then sinks by 0.05% per book, and stays at 1.0 or more.
    m_flowScale =
        std::max({0.9995 * m_flowScale, std::fabs(m_flowNear), std::fabs(m_flowMid), std::fabs(m_flowWide), 1.0});

    // Must stay last: the row changes, pulls and flow above all read the old maps. After a rebase
    // this sets the new base for comparison.
    m_bidSizes = std::move(curBids);
    m_askSizes = std::move(curAsks);
}

// Refills rows from the remembered book without a new one arriving. Sizes are added, so rows that
// already hold them would count twice; change and added counts are left alone.
void LadderBookLevels::fillRows(const RowGrid& grid, std::vector<LadderRow>& rows) const {
    for (auto it = m_bidSizes.cbegin(); it != m_bidSizes.cend(); ++it) {
        int r = 0;
        if (it.value() > 0 && it.key() != 0 && grid.rowOf(domKeyPrice(it.key()), r))
            rows[size_t(r)].bidSize = addUnits(rows[size_t(r)].bidSize, uint32_t(it.value()));
    }
    for (auto it = m_askSizes.cbegin(); it != m_askSizes.cend(); ++it) {
        int r = 0;
        if (it.value() > 0 && it.key() != 0 && grid.rowOf(domKeyPrice(it.key()), r))
            rows[size_t(r)].askSize = addUnits(rows[size_t(r)].askSize, uint32_t(it.value()));
    }
    // Prices sharing a row show the largest of their peaks, whereas their sizes add up.
    for (auto it = m_bidPeaks.cbegin(); it != m_bidPeaks.cend(); ++it) {
        int r = 0;
        if (it.key() != 0 && grid.rowOf(domKeyPrice(it.key()), r))
            rows[size_t(r)].bidPeak = std::max(rows[size_t(r)].bidPeak, it.value());
    }
    for (auto it = m_askPeaks.cbegin(); it != m_askPeaks.cend(); ++it) {
        int r = 0;
        if (it.key() != 0 && grid.rowOf(domKeyPrice(it.key()), r))
            rows[size_t(r)].askPeak = std::max(rows[size_t(r)].askPeak, it.value());
    }
}

// Forgets the book entirely, so the next one taken without a rebase counts every level as newly
// added.
void LadderBookLevels::clear() {
    clearPeaks();
    m_bidSizes.clear();
    m_askSizes.clear();
    m_pulls.clear();
    m_flowNear = m_flowMid = m_flowWide = 0.0;
    m_flowScale = 1.0;
    clearDepthProfile();
}

// The remembered sizes stay, so after the daily roll the next book is still compared with the last
// one.
void LadderBookLevels::clearPeaks() {
    m_bidPeaks.clear();
    m_askPeaks.clear();
}

void LadderBookLevels::clearDepthProfile() {
    m_depthProfileBids.clear();
    m_depthProfileAsks.clear();
}

// Switching on fills nothing by itself; the profile appears with the next book taken.
void LadderBookLevels::setDepthProfileEnabled(bool on) {
    m_depthProfileEnabled = on;
    if (!on)
        clearDepthProfile();
}

} // namespace quorvane
