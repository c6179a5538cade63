// The footprint's forming bar between builds: the prints per tick, their range and delta, and
// the rows the painting and the hover read for the last bar.
#include "orderflow/footprint/FootprintLiveBar.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

void FootprintLiveBar::clear() {
    m_buy.clear();
    m_sell.clear();
    m_count.clear();
    m_delta = m_volume = m_high = m_low = 0;
    m_active = false;
}

void FootprintLiveBar::add(qint64 tickIndex, double price, double size, bool isBuy) {
    (isBuy ? m_buy : m_sell)[tickIndex] += size;
    m_count[tickIndex] += 1;
    m_delta += isBuy ? size : -size;
    m_volume += size;
    if (m_active) {
        m_high = std::max(m_high, price);
        m_low = std::min(m_low, price);
    } else {
        m_high = m_low = price;
        m_active = true;
    }
}

double FootprintLiveBar::tickDeltaFrom(double base) const {
    double d = base;
    for (double v : m_buy)
        d += v;
    for (double v : m_sell)
        d -= v;
    return d;
}

std::vector<FootprintV2VapRowView> FootprintLiveBar::formingRows(std::span<const QuorvaneFootprintV2VapRow> engineRows,
                                                                 double tick) const {
    std::vector<FootprintV2VapRowView> rows;
    QHash<qint64, double> buy = m_buy, sell = m_sell;
    QHash<qint64, quint32> cnt = m_count;
    for (const QuorvaneFootprintV2VapRow& r : engineRows) {
        const qint64 k = std::llround(r.price / tick);
        rows.push_back({r.price, r.buy_volume + buy.take(k), r.sell_volume + sell.take(k), r.trade_count + cnt.take(k)});
    }
    // The ticks left are those the engine's rows do not hold: bought at, sold at, or both.
    QHash<qint64, double> keys = buy;
    for (auto it = sell.cbegin(); it != sell.cend(); ++it)
        keys[it.key()] += 0;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        rows.push_back(
            {static_cast<double>(it.key()) * tick, buy.value(it.key()), sell.value(it.key()), cnt.value(it.key())});
    std::sort(rows.begin(), rows.end(),
              [](const FootprintV2VapRowView& a, const FootprintV2VapRowView& b) { return a.price < b.price; });
    return rows;
}

} // namespace quorvane
