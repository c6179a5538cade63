#include "ZiBook.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorvane::standin {

ZiBook::ZiBook(const BookParams& params, uint64_t seed) : m_p(params), m_rng(seed), m_last(params.startTicks) {
    // A book that starts empty would print wild prices until it fills; seed a few levels.
    const int64_t half = std::max<int64_t>(1, static_cast<int64_t>(std::lround(m_p.depthScaleTicks / 2)));
    for (int i = 0; i < 12; ++i) {
        const int64_t gap = half + static_cast<int64_t>(i * m_p.depthScaleTicks);
        m_bids[m_p.startTicks - gap] += drawLots() * 2;
        m_asks[m_p.startTicks + gap] += drawLots() * 2;
    }
}

int64_t ZiBook::drawLots() {
    // Geometric with the given mean: many small orders, a few large ones.
    const double p = 1.0 / std::max(1.0, m_p.meanOrderLots);
    const double u = m_rng.uniform();
    return 1 + static_cast<int64_t>(std::floor(std::log(u) / std::log1p(-std::min(p, 0.999999))));
}

int64_t ZiBook::drawDistance() {
    // A power law in the distance from the opposite touch (exponent 1.5): most orders join
    // near the top, a thin tail reaches deep into the book.
    const double x = std::pow(m_rng.uniform(), -1.0 / 1.5) - 1.0;
    const double d = 1.0 + x * m_p.depthScaleTicks;
    return std::min<int64_t>(m_p.maxDepthTicks, static_cast<int64_t>(d));
}

int64_t ZiBook::reference(bool bidSide) const {
    // A new bid is placed below the best ask; with no asks, below the last print.
    if (bidSide)
        return m_asks.empty() ? (m_bids.empty() ? m_last : bestBid()) + 1 : bestAsk();
    return m_bids.empty() ? (m_asks.empty() ? m_last : bestAsk()) - 1 : bestBid();
}

int64_t ZiBook::sizeAt(bool bid, int64_t ticks) const {
    const auto& side = bid ? m_bids : m_asks;
    const auto it = side.find(ticks);
    return it == side.end() ? 0 : it->second;
}

std::vector<std::pair<int64_t, int64_t>> ZiBook::levels(bool bid, int n) const {
    std::vector<std::pair<int64_t, int64_t>> out;
    // Callers ask for "all levels" with a large n; reserve only what the side holds.
    out.reserve(std::min(static_cast<size_t>(std::max(n, 0)), (bid ? m_bids : m_asks).size()));
    if (bid) {
        for (auto it = m_bids.rbegin(); it != m_bids.rend() && int(out.size()) < n; ++it)
            out.emplace_back(it->first, it->second);
    } else {
        for (auto it = m_asks.begin(); it != m_asks.end() && int(out.size()) < n; ++it)
            out.emplace_back(it->first, it->second);
    }
    return out;
}

void ZiBook::addLimit(bool bid) {
    const int64_t ref = reference(bid);
    const int64_t d = drawDistance();
    const int64_t price = bid ? ref - d : ref + d;
    if (price <= 0)
        return;
    (bid ? m_bids : m_asks)[price] += drawLots();
    ++m_changes;
}

void ZiBook::marketOrder(bool buy, int64_t timeNs, std::vector<Print>& prints) {
    int64_t want = drawLots();
    auto& side = buy ? m_asks : m_bids;
    while (want > 0 && !side.empty()) {
        auto it = buy ? side.begin() : std::prev(side.end());
        const int64_t take = std::min(want, it->second);
        prints.push_back({timeNs, it->first, take, buy});
        m_last = it->first;
        want -= take;
        it->second -= take;
        if (it->second == 0)
            side.erase(it);
        ++m_changes;
    }
}

void ZiBook::cancel(bool bid) {
    auto& side = bid ? m_bids : m_asks;
    if (side.empty())
        return;
    // Cancellations crowd the top of the book: the k-th level from the touch is chosen with
    // a probability that halves every few levels.
    const double u = m_rng.uniform();
    const int64_t k = static_cast<int64_t>(std::floor(-std::log(u) * 3.0));
    if (k >= static_cast<int64_t>(side.size()))
        return;
    auto it = bid ? std::prev(side.end(), k + 1) : std::next(side.begin(), k);
    // Deep queues lose more: each resting order is as likely to leave as any other.
    const int64_t share =
        static_cast<int64_t>(std::ceil(static_cast<double>(it->second) * m_rng.uniform() * m_p.cancelFraction));
    const int64_t lots = std::min(it->second, std::max(drawLots(), share));
    it->second -= lots;
    if (it->second == 0)
        side.erase(it);
    ++m_changes;
}

void ZiBook::trim() {
    if (!m_bids.empty())
        while (m_bids.size() > 1 && m_bids.begin()->first < bestBid() - m_p.maxDepthTicks)
            m_bids.erase(m_bids.begin());
    if (!m_asks.empty())
        while (m_asks.size() > 1 && std::prev(m_asks.end())->first > bestAsk() + m_p.maxDepthTicks)
            m_asks.erase(std::prev(m_asks.end()));
}

void ZiBook::step(int64_t timeNs, std::vector<Print>& prints) {
    ++m_events;
    // A slowly wandering order-flow imbalance gives the tape its runs and reversals.
    m_mood = std::clamp(m_mood * 0.999 + (m_rng.uniform() - 0.5) * 0.02, -m_p.moodAmplitude, m_p.moodAmplitude);
    const double u = m_rng.uniform();
    double lean = m_mood;
    if (m_anchor > 0) {
        // A tenth of a side's share per tick the book stands off the anchor: a few
        // ticks off, buyers or sellers take over and walk it back.
        const double at = m_bids.empty() || m_asks.empty() ? double(m_last) : 0.5 * double(bestBid() + bestAsk());
        lean = std::clamp(lean + 0.1 * (double(m_anchor) - at), -0.45, 0.45);
    }
    const bool buySide = m_rng.uniform() < 0.5 + lean;
    if (u < m_p.limitShare) {
        addLimit(buySide);
    } else if (u < m_p.limitShare + m_p.marketShare) {
        // An empty side would leave nothing to print against: it is replenished instead.
        if ((buySide ? m_asks : m_bids).empty())
            addLimit(!buySide);
        else
            marketOrder(buySide, timeNs, prints);
    } else {
        // The side that the mood drains is cancelled from; the other fills.
        cancel(!buySide);
    }
    trim();
}

} // namespace quorvane::standin
