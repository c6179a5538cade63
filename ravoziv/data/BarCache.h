// A process-wide, thread-safe cache in front of the engine's decimated bar query, so that
// many windows on one symbol share one engine query per short interval and keep showing
// the last known bars when the engine query fails. It holds the keys read last, up to
// kCapacity: a panel led through hundreds of symbols in a week leaves no copy of each behind.
#pragma once

#include "engine_bridge/QuorvaneBar.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

namespace quorvane {

class EngineHandle;

class BarCache : public QObject {
    Q_OBJECT
public:
    struct Key {
        int32_t count = 0;
        uint64_t symbolId = 0;
        bool recent = false; // the newest bars as held, not the history thinned to the count
        bool operator==(const Key& o) const { return count == o.count && symbolId == o.symbolId && recent == o.recent; }
    };
    struct Entry {
        std::vector<QuorvaneBar> bars;
        int64_t fetchedNs = 0; // monotonic clock
        uint64_t readSeq = 0;  // when last stored or read; the lowest goes first over the capacity
    };
    // Far more keys than the panels open at once read (a symbol and a count each).
    static constexpr int kCapacity = 256;
    using Query = std::function<std::vector<QuorvaneBar>()>;
    // How a get was answered: a stale answer is the stored copy handed out because the
    // engine failed, with the age of that copy; a reader must not show it as fresh.
    struct Served {
        bool stale = false;
        int64_t ageMs = 0;
    };

    static BarCache& instance();

    // The bars of (count, symbol id), from the cache when fetched at most maxAgeMs ago,
    // else from the engine; the last known bars (or none) when the engine call throws.
    std::vector<QuorvaneBar> get(EngineHandle* engine, int count, uint64_t symbolId, int maxAgeMs,
                                 Served* served = nullptr);
    // The newest `count` bars of the symbol as the engine holds them, cached apart from the
    // thinned reads. A reader that takes each bar for a day (a daily σ, an annualisation, a date)
    // reads these: thinning a longer daily history merges several days into a bar.
    std::vector<QuorvaneBar> getRecent(EngineHandle* engine, int count, uint64_t symbolId, int maxAgeMs,
                                       Served* served = nullptr);
    // The same with the engine query given as a function (tests, and callers that hold
    // the engine in another form). A null query returns no bars.
    std::vector<QuorvaneBar> getWith(const Query& query, int count, uint64_t symbolId, int maxAgeMs,
                                     Served* served = nullptr);

    // Replaces the monotonic clock (nanoseconds); tests only. A null function restores it.
    void setClockForTest(std::function<int64_t()> nowNs);
    void clearForTest();
    int heldKeys() const;

private:
    BarCache() = default;
    int64_t nowNs() const;
    std::vector<QuorvaneBar> fetch(const Query& query, const Key& key, int maxAgeMs, Served* served);

    mutable QMutex m_mutex;
    void storeLocked(const Key& key, std::vector<QuorvaneBar> bars, int64_t now);

    QHash<Key, Entry> m_entries;
    uint64_t m_readSeq = 0;
    std::function<int64_t()> m_clock;
};

inline size_t qHash(const BarCache::Key& key, size_t seed = 0) {
    return ::qHash(key.symbolId, seed) ^ (::qHash(key.count, seed) * 1099511628211ULL) ^ size_t(key.recent);
}

} // namespace quorvane
