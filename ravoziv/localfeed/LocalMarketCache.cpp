// The per-symbol market cache of the loopback services; see LocalMarketCache.h.
#include "localfeed/LocalMarketCache.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace quorvane {

namespace {

// Holds the last print, running tape totals and latest book per symbol while collecting is on.
// Both note methods upper-case the symbol, stamp the entry with the next touch number and then
// evict the entries with the lowest numbers if there are too many; symbols() sorts by the same
// number. Lookups do not touch an entry, so being read does not keep it from eviction. No lock is
// taken here, so a write must not overlap another call.
int64_t lmcStamp(int64_t timeMs) { return timeMs < 1 ? QDateTime::currentMSecsSinceEpoch() : timeMs; }

// Copies one wire side best first and cut to the stored depth. A level whose price or size is
// not finite is left out before the order is judged: a NaN compares false both ways and would
// leave the sort's order undefined, with a wrong best price as the result.
QList<LocalMarketCache::Level> lmcSide(const QVector<DepthBook::Level>& wire, bool bids) {
    QList<LocalMarketCache::Level> side;
    // The reservation is bounded, so an oversized frame does not claim memory up front.
    side.reserve(std::min<qsizetype>(wire.size(), 1024));
    for (const DepthBook::Level& level : wire) {
        const double size = double(level.second);
        if (std::isfinite(level.first) && std::isfinite(size))
            side.append({level.first, size});
    }
    const auto better = [bids](const LocalMarketCache::Level& a, const LocalMarketCache::Level& b) {
        return bids ? a.price > b.price : a.price < b.price;
    };
    // A side that already arrives best first skips the sort. Equal prices count as ordered. Bids
    // 100, 99, 101 fail at the third level and are sorted to 101, 100, 99.
    bool ordered = true;
    for (qsizetype i = 1; i < side.size() && ordered; ++i)
        ordered = !better(side[i], side[i - 1]);
    if (!ordered)
        std::stable_sort(side.begin(), side.end(), better);
    // Cut after sorting, so the levels farthest from the market are the ones lost.
    if (side.size() > LocalMarketCache::kMaxLevelsPerSide)
        side.resize(LocalMarketCache::kMaxLevelsPerSide);
    return side;
}

// The first level of a side with both price and size above 0.
std::pair<double, double> lmcBest(const QList<LocalMarketCache::Level>& side) {
    // An emptied level at the front is passed over: 100.5 with size 0 followed by 100.25 with size
    // 7 gives 100.25 and 7. A pair of zeros means the side has no best.
    for (const LocalMarketCache::Level& level : side)
        if (level.size > 0 && level.price > 0)
            return {level.price, level.size};
    return {0.0, 0.0};
}

QString lmcFixed4(double v) { return QString::number(v, 'f', 4); }

} // namespace

LocalMarketCache& LocalMarketCache::instance() {
    static LocalMarketCache cache;
    return cache;
}

// Switching off drops what was collected, so a later start begins with new tape totals. Repeating
// the current state changes nothing.
void LocalMarketCache::setEnabled(bool on) {
    if (m_enabled == on)
        return;
    m_enabled = on;
    if (!on)
        clear();
}

void LocalMarketCache::clear() {
    m_entries.clear();
    // The numbering can restart because no entry is left with an older number.
    m_touchCounter = 0;
}

LocalMarketCache::Entry& LocalMarketCache::touch(const QString& key) {
    // Creates the entry on first use. Callers must be done with the returned reference before
    // evictIfOver, which erases entries.
    Entry& e = m_entries[key];
    e.touchSeq = ++m_touchCounter;
    e.symbol = key;
    return e;
}

void LocalMarketCache::noteTrade(const QString& symbol, double price, double size, bool buy, int64_t timeMs,
                                 int64_t tradeTimeUs) {
    // Written as negated comparisons so that NaN is refused too.
    if (!m_enabled || symbol.isEmpty() || !(price > 0) || !(size > 0))
        return;
    const QString key = symbol.toUpper();
    // A print older than the newest known one is dropped whole, volume included, so the last price
    // never steps back in time. An equal time passes, as several trades can share a microsecond.
    // The check comes before touch(), so a dropped print does not renew the entry's rank. Without
    // a trade time the check is skipped.
    if (tradeTimeUs > 0) {
        const auto known = m_entries.constFind(key);
        if (known != m_entries.constEnd() && tradeTimeUs < known->newestTradeUs)
            return;
    }
    const int64_t t = lmcStamp(timeMs);
    Entry& e = touch(key);
    if (tradeTimeUs > 0)
        e.newestTradeUs = tradeTimeUs;
    e.hasTrade = true;
    e.lastPrice = price;
    e.lastSize = size;
    e.lastBuy = buy;
    e.lastTradeMs = t;
    // Set by the first accepted print and kept while the entry lives; an evicted symbol that
    // returns starts its totals from zero.
    if (!e.tapeStarted) {
        e.tapeStarted = true;
        e.tapeSinceMs = t;
    }
    (buy ? e.buyVolume : e.sellVolume) += size;
    ++e.prints;
    e.tapeLastMs = t;
    evictIfOver();
}

void LocalMarketCache::noteDepth(const QString& symbol, const DepthBook& book, int64_t timeMs) {
    if (!m_enabled || symbol.isEmpty())
        return;
    const int64_t t = lmcStamp(timeMs);
    // A frame replaces the whole book and leaves the print and tape fields alone.
    Entry& e = touch(symbol.toUpper());
    e.bids = lmcSide(book.bids, true);
    e.asks = lmcSide(book.asks, false);
    e.tick = book.tick;
    std::tie(e.bid, e.bidSize) = lmcBest(e.bids);
    std::tie(e.ask, e.askSize) = lmcBest(e.asks);
    // Judged after filtering, so a frame without finite levels counts as no book even though
    // bookMs still moves.
    e.hasBook = !e.bids.isEmpty() || !e.asks.isEmpty();
    // A locked book, with bid and ask both at 100, counts as crossed. A side without a best is 0
    // and is not compared.
    e.crossed = book.crossed || (e.bid > 0 && e.ask > 0 && e.bid >= e.ask);
    e.bookMs = t;
    evictIfOver();
}

void LocalMarketCache::evictIfOver() {
    while (m_entries.size() > kMaxEntries) {
        // A linear search for the lowest touch number. The entry just noted has the highest, so it
        // outlives the others.
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->touchSeq < oldest->touchSeq)
                oldest = it;
        m_entries.erase(oldest);
    }
}

QStringList LocalMarketCache::symbols() const {
    QList<std::pair<uint64_t, QString>> order;
    order.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        order.append({it->touchSeq, it.key()});
    // Touch numbers are unique, so the order has no ties.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList out;
    out.reserve(order.size());
    for (const auto& [seq, key] : order)
        out.append(key);
    return out;
}

const LocalMarketCache::Entry* LocalMarketCache::entry(const QString& symbol) const {
    // The pointer leads into the cache's own storage and must not be kept across a later note or
    // clear.
    auto it = m_entries.constFind(symbol.toUpper());
    return it == m_entries.cend() ? nullptr : &it.value();
}

bool LocalMarketCache::quote(const QString& symbol, LocalQuote* out) const {
    const Entry* e = entry(symbol);
    if (!e || (!e->hasTrade && !e->hasBook))
        return false;
    // Copies just the quote part, so the caller's result stays put when the cache changes. A null
    // out turns the call into a test for data.
    if (out)
        *out = static_cast<const LocalQuote&>(*e);
    return true;
}

bool LocalMarketCache::topOfBook(const QString& symbol, int levels, double* bidSum, double* askSum, int* levelsUsed,
                                 int64_t* bookMs) const {
    if (levels < 1)
        return false;
    const Entry* e = entry(symbol);
    if (!e || !e->hasBook)
        return false;
    // Both sums cover the same number of levels so that they can be compared: asking for 5 with 3
    // bids and 10 asks uses 3.
    const int n = int(std::min<qsizetype>({qsizetype(levels), e->bids.size(), e->asks.size()}));
    if (n < 1)
        return false;
    double b = 0, a = 0;
    for (int i = 0; i < n; ++i) {
        b += e->bids[i].size;
        a += e->asks[i].size;
    }
    if (bidSum)
        *bidSum = b;
    if (askSum)
        *askSum = a;
    if (levelsUsed)
        *levelsUsed = n;
    if (bookMs)
        *bookMs = e->bookMs;
    return true;
}

bool LocalMarketCache::sizesAtLevel(const QString& symbol, double price, double* bidSize, double* askSize,
                                    int64_t* bookMs, QString* why) const {
    // Gives the reason if the caller wants one and returns false; the size and time outputs stay
    // unwritten on a refusal.
    const auto refuse = [why](const QString& sentence) {
        if (why)
            *why = sentence;
        return false;
    };
    const Entry* e = entry(symbol);
    if (!e || !e->hasBook)
        return refuse(QStringLiteral("No depth book for %1 has reached the terminal this session.").arg(symbol));
    if (!(price > 0))
        return refuse(QStringLiteral("There is no price level to read the ladder at."));
    if (e->bids.isEmpty() || e->asks.isEmpty())
        return refuse(QStringLiteral("I only hold one side of the book for %1 right now.").arg(symbol));
    // Both sides are stored best first, so the last bid is the lowest price held and the last ask
    // the highest.
    const double low = e->bids.last().price;
    const double high = e->asks.last().price;
    if (price < low || price > high)
        return refuse(QStringLiteral("%1 is outside the depth window I hold for %2 (%3 to %4).")
                          .arg(lmcFixed4(price), symbol, lmcFixed4(low), lmcFixed4(high)));
    double tolerance = 0;
    if (e->tick > 0) {
        tolerance = e->tick / 2;
    } else {
        // Without a tick the smallest step between neighbouring levels stands in: 100, 99.5 and
        // 99.25 give 0.25 and a tolerance of 0.125. Repeated prices are skipped, as they would
        // shrink the step to nothing. With no step to measure, the price must match almost
        // exactly.
        double gap = std::numeric_limits<double>::infinity();
        for (const QList<Level>* side : {&e->bids, &e->asks})
            for (qsizetype i = 1; i < side->size(); ++i)
                if (const double d = std::abs((*side)[i].price - (*side)[i - 1].price); d > 1e-9)
                    gap = std::min(gap, d);
        tolerance = std::isfinite(gap) ? gap / 2 : 1e-9;
    }
    // Takes the closest level within the tolerance, limit included, and the earlier one on a tie.
    // The size is left alone when nothing matches, so the zeros set below stand.
    const auto nearest = [price, tolerance](const QList<Level>& side, double* size) {
        double best = std::numeric_limits<double>::infinity();
        bool found = false;
        for (const Level& level : side)
            if (const double d = std::abs(level.price - price); d <= tolerance && d < best) {
                best = d;
                *size = level.size;
                found = true;
            }
        return found;
    };
    double b = 0, a = 0;
    const bool onBid = nearest(e->bids, &b);
    const bool onAsk = nearest(e->asks, &a);
    // One side is enough; the other then reports 0.
    if (!onBid && !onAsk)
        return refuse(QStringLiteral("%1 isn't a level on %2's book — the nearest ones are more than half a tick away.")
                          .arg(lmcFixed4(price), symbol));
    if (bidSize)
        *bidSize = b;
    if (askSize)
        *askSize = a;
    if (bookMs)
        *bookMs = e->bookMs;
    return true;
}

} // namespace quorvane
