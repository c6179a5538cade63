// Bar cache; see BarCache.h. The lock is never held during the engine call: two callers
// that miss together both query the engine and the later store wins.
#include "data/BarCache.h"

#include "engine_bridge/EngineHandle.h"

#include <QMutexLocker>
#include <algorithm>
#include <chrono>

namespace quorvane {

// Serves bars from memory while they are young enough and queries the engine otherwise. The public
// getters build a key and a query, and fetch does the rest: it looks the key up, runs the query on
// a miss and stores the result through storeLocked. If the query throws, the last bars held for
// that key are returned whatever their age, marked through the served argument. One mutex guards
// the entries, the read counter and the replaceable clock.
BarCache& BarCache::instance() {
    static BarCache cache;
    return cache;
}

int64_t BarCache::nowNs() const {
    std::function<int64_t()> clock;
    {
        QMutexLocker lock(&m_mutex);
        // Copied under the lock and called after it is released, so a replaced clock never runs
        // with the mutex held.
        clock = m_clock;
    }
    if (clock)
        return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void BarCache::setClockForTest(std::function<int64_t()> nowNs) {
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(nowNs);
}

void BarCache::clearForTest() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

int BarCache::heldKeys() const {
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

// The caller must hold m_mutex. The new entry takes the highest readSeq, so the scan evicts the
// entry whose last read is oldest, not the one fetched longest ago.
void BarCache::storeLocked(const Key& key, std::vector<QuorvaneBar> bars, int64_t now) {
    m_entries.insert(key, Entry{std::move(bars), now, ++m_readSeq});
    if (m_entries.size() <= kCapacity)
        return;
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->readSeq < oldest->readSeq)
            oldest = it;
    m_entries.erase(oldest);
}

std::vector<QuorvaneBar> BarCache::get(EngineHandle* engine, int count, uint64_t symbolId, int maxAgeMs,
                                       Served* served) {
    if (served)
        *served = Served{};
    if (!engine)
        return {};
    return getWith(
        [engine, count, symbolId] { return engine->getDecimatedBars(std::size_t(std::max(count, 0)), symbolId); },
        count, symbolId, maxAgeMs, served);
}

std::vector<QuorvaneBar> BarCache::getRecent(EngineHandle* engine, int count, uint64_t symbolId, int maxAgeMs,
                                             Served* served) {
    if (served)
        *served = Served{};
    if (!engine)
        return {};
    // The true in the key keeps these bars apart from decimated ones of the same count and symbol.
    return fetch([engine, count, symbolId] { return engine->getRecentBars(std::size_t(std::max(count, 0)), symbolId); },
                 Key{count, symbolId, true}, maxAgeMs, served);
}

std::vector<QuorvaneBar> BarCache::getWith(const Query& query, int count, uint64_t symbolId, int maxAgeMs,
                                           Served* served) {
    return fetch(query, Key{count, symbolId, false}, maxAgeMs, served);
}

std::vector<QuorvaneBar> BarCache::fetch(const Query& query, const Key& key, int maxAgeMs, Served* served) {
    if (served)
        *served = Served{};
    if (!query)
        return {};
    // Taken before the query, so the time the engine spends counts towards the age of the bars.
    const int64_t now = nowNs();
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(key);
        // Whole milliseconds, rounded down: with maxAgeMs 5, an age of 5.9 ms still hits and 6 ms
        // misses.
        if (it != m_entries.end() && (now - it->fetchedNs) / 1000000 <= maxAgeMs) {
            it->readSeq = ++m_readSeq;
            return it->bars;
        }
    }
    std::vector<QuorvaneBar> bars;
    try {
        bars = query();
    } catch (...) {
        QMutexLocker lock(&m_mutex);
        // Looked up again because the entry may have been replaced or evicted while the lock was
        // released.
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return {};
        it->readSeq = ++m_readSeq;
        // Another caller may have stored the key after now was taken, which would give a negative
        // age; it is reported as 0.
        if (served)
            *served = Served{true, std::max<int64_t>(0, (now - it->fetchedNs) / 1000000)};
        return it->bars;
    }
    QMutexLocker lock(&m_mutex);
    storeLocked(key, bars, now);
    return bars;
}

} // namespace quorvane
