// The prints a ladder keeps, and the caps and windows that bound them.
#include "orderflow/LadderPrints.h"

#include <iterator>

namespace quorvane {

namespace {

// A second without prints makes no column, so these 90 columns can span more than 90 seconds.
constexpr size_t kDeltaColumnCap = 90;
constexpr size_t kRecentPrintCap = 1000;
constexpr size_t kTimeAndSalesCap = 2048;
constexpr int64_t kFadeWindowMs = 30000;

template <typename Deque>
void trimFront(Deque& d, size_t cap) {
    while (d.size() > cap)
        d.pop_front();
}

} // namespace

bool LadderPrints::admit(bool fromBroker, int64_t nowMs) {
    // Each broker print renews the hold: one at 10000 refuses relayed prints up to 14999, and
    // 15000 is taken again. A hold of 0 means none.
    if (fromBroker)
        m_brokerHoldUntilMs = nowMs + 5000;
    else if (m_brokerHoldUntilMs >= 1 && nowMs < m_brokerHoldUntilMs)
        return false;
    return true;
}

void LadderPrints::addToSecond(int64_t secondMs, double size, bool buy) {
    // Only the newest column is compared, so seconds must arrive in order; a return to an earlier
    // one would open a second column for it.
    if (m_deltaColumns.empty() || m_deltaColumns.back().secondMs != secondMs) {
        m_deltaColumns.push_back({secondMs, 0.0, 0.0});
        trimFront(m_deltaColumns, kDeltaColumnCap);
    }
    (buy ? m_deltaColumns.back().buy : m_deltaColumns.back().sell) += size;

    m_recent.push_back({size, buy});
    trimFront(m_recent, kRecentPrintCap);
    ++m_recentVersion;
}

bool LadderPrints::count(double size) {
    // The first print seeds the mean; after that each weighs 1%: a mean of 10 and a print of 110
    // give 11.
    m_avgPrintSize = m_avgPrintSize > 0 ? 0.99 * m_avgPrintSize + 0.01 * size : size;
    if (!(size >= m_minPrintSize))
        return false;
    ++m_printSeq;
    return true;
}

void LadderPrints::fade(qint64 key, double size, bool buy, int64_t t, int64_t nowMs) {
    const auto stale = [&](const FadeCell& cell, bool pruning) {
        // With a limit of 200, a cell last printed at count 100 is stale from count 301.
        if (m_pacedFade)
            return cell.seq > 0 && m_printSeq - cell.seq > m_fadePrints;
        return pruning ? nowMs - cell.atMs >= kFadeWindowMs + 1 : nowMs - cell.atMs > kFadeWindowMs;
    };
    FadeCell& cell = m_fadeCells[key];
    if (stale(cell, false))
        cell.net = 0.0;
    cell.net += buy ? size : -size;
    cell.atMs = t;
    // Run count() for the print first, or the cell carries the previous print's number.
    cell.seq = m_printSeq;
    if (m_printSeq > 0 && m_printSeq % 256 == 0 && size >= m_minPrintSize)
        for (auto it = m_fadeCells.begin(); it != m_fadeCells.end();)
            it = stale(*it, true) ? m_fadeCells.erase(it) : std::next(it);
}

void LadderPrints::addTimeAndSales(double price, double size, bool buy, int64_t t) {
    m_timeAndSales.push_back({price, size, buy, t});
    trimFront(m_timeAndSales, kTimeAndSalesCap);
    ++m_timeAndSalesVersion;
}

void LadderPrints::clear() {
    m_deltaColumns.clear();
    m_recent.clear();
    // The versions move on rather than restart, so a reader's kept version can't match the emptied
    // data.
    ++m_recentVersion;
    m_timeAndSales.clear();
    ++m_timeAndSalesVersion;
    m_fadeCells.clear();
    m_printSeq = 0;
    m_avgPrintSize = 0.0;
    m_minPrintSize = 0.0;
    m_brokerHoldUntilMs = 0;
}

} // namespace quorvane
