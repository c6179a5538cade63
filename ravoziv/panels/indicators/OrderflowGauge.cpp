// The order-flow gauge's arithmetic; see OrderflowGauge.h.
#include "panels/indicators/OrderflowGauge.h"

#include "market/FuturesSymbols.h"
#include "market/PriceSpan.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

// Collects one symbol's aggressor prints into timed slots and derives pressure figures from them.
// ingest adds sizes to a pending pair, sample moves the pair into a deque capped at kMaxSamples,
// and figures and absorption read that deque, so a print counts there only after the next sample.
// Nothing is stored until an accepted print sets m_live, and a change of symbol clears it all.
bool OrderflowGauge::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return false;
    m_symbol = symbol;
    m_samples.clear();
    m_pendingBuy = m_pendingSell = m_lastPrice = 0;
    m_live = false;
    m_lastTraded.clear();
    m_lastMatch = false;
    return true;
}

bool OrderflowGauge::matches(const QString& traded) {
    // An empty text is looked up afresh each time, since it equals the cleared m_lastTraded, which
    // has no answer behind it.
    if (traded.isEmpty() || traded != m_lastTraded) {
        m_lastMatch = tradeSymbolMatches(m_symbol, traded);
        m_lastTraded = traded;
    }
    return m_lastMatch;
}

void OrderflowGauge::ingest(const QString& symbol, double price, double size, bool buy) {
    // Written as a negation so that a NaN size is refused too.
    if (!(size > 0) || !matches(symbol))
        return;
    (buy ? m_pendingBuy : m_pendingSell) += size;
    // A print without a price comes as 0; crude and spreads trade below zero, so a negative
    // price is a price.
    if (std::isfinite(price) && price != 0)
        m_lastPrice = price;
    m_live = true;
}

void OrderflowGauge::sample() {
    if (!m_live)
        return;
    m_samples.push_back({m_pendingBuy, m_pendingSell, m_lastPrice});
    m_pendingBuy = m_pendingSell = 0;
    while (m_samples.size() > kMaxSamples)
        m_samples.pop_front();
}

OrderflowGauge::Figures OrderflowGauge::figures(int windowSec) const {
    Figures f;
    const std::size_t n = m_samples.size();
    // Four slots make a second: 30 s asks for 120 samples, cut to what exists.
    const std::size_t m = std::min<std::size_t>(std::size_t(std::max(windowSec, 0)) * 4, n);
    for (std::size_t k = n - m; k < n; ++k) {
        f.buy += m_samples[k].buy;
        f.sell += m_samples[k].sell;
    }
    f.ratio = f.buy + f.sell > 0 ? f.buy / (f.buy + f.sell) : 0.5;
    f.delta = f.buy - f.sell;
    f.imbalance = (f.ratio - 0.5) * 200.0;
    // Ignores windowSec and sums the whole deque, ten minutes at most.
    for (const Sample& s : m_samples)
        f.cumulative += s.buy - s.sell;
    return f;
}

bool OrderflowGauge::absorption() const {
    const std::size_t n = m_samples.size();
    if (n < 10)
        return false;
    const std::size_t k0 = n >= 40 ? n - 40 : 0;
    double heavy = 0, light = 0;
    for (std::size_t k = k0; k < n; ++k) {
        heavy += std::max(m_samples[k].buy, m_samples[k].sell);
        light += std::min(m_samples[k].buy, m_samples[k].sell);
    }
    const double first = m_samples[k0].price;
    const double move = moveOfPrice(m_samples[n - 1].price - first, first);
    // Sizes of 180 against 90 give 2.0 and pass; the floor of 1 keeps a one-sided run from
    // dividing by zero.
    return move < 0.0008 && heavy / std::max(light, 1.0) > 1.8;
}

} // namespace quorvane
