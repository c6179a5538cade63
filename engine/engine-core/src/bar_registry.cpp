// The bar registry. Each series is held as an immutable shared snapshot, so a
// reader takes the lock only to copy one pointer and builds its result outside the lock;
// an ingest swaps in a new snapshot, so readers see the old or the new list, never a mix.
#include "quorvane/engine/bar_registry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace quorvane_engine_core::bars {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<std::uint64_t, std::shared_ptr<const Series>> series;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void store(std::uint64_t seed, Series bars) {
    auto next = std::make_shared<const Series>(std::move(bars));
    std::shared_ptr<const Series> old;
    Registry& r = registry();
    {
        std::lock_guard g(r.lock);
        auto& slot = r.series[seed];
        old = std::move(slot);
        slot = std::move(next);
    }
    // `old` is released here, outside the lock.
}

std::shared_ptr<const Series> snapshot(std::uint64_t seed) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.series.find(seed);
    return it == r.series.end() ? nullptr : it->second;
}

std::size_t recent_size(std::size_t n, std::size_t count) noexcept { return n < count ? n : count; }

std::size_t recent(const Series& series, std::size_t count, Bar* out) noexcept {
    const std::size_t n = series.size();
    const std::size_t k = recent_size(n, count);
    std::memcpy(out, series.data() + (n - k), k * sizeof(Bar));
    return k;
}

std::size_t decimated_size(std::size_t n, std::size_t target) noexcept { return n <= target ? n : target; }

std::size_t decimate(const Series& series, std::size_t target, Bar* out) noexcept {
    const std::size_t n = series.size();
    if (n == 0)
        return 0;
    if (n <= target) {
        std::memcpy(out, series.data(), n * sizeof(Bar));
        return n;
    }
    const Bar* src = series.data();
    for (std::size_t i = 0; i < target; ++i) {
        // 128-bit products: identical to 64-bit arithmetic wherever that does not wrap.
        std::size_t start = static_cast<std::size_t>((unsigned __int128)i * n / target);
        std::size_t end = static_cast<std::size_t>((unsigned __int128)(i + 1) * n / target);
        if (end < start + 1)
            end = start + 1;
        if (end > n)
            end = n;
        const Bar& first = src[start];
        Bar b = first;
        b.close = src[end - 1].close;
        b.volume = 0;
        b.buy_volume = 0;
        b.sell_volume = 0;
        for (std::size_t k = start; k < end; ++k) {
            const Bar& s = src[k];
            if (k > start) {
                if (s.high > b.high)
                    b.high = s.high;
                if (s.low < b.low)
                    b.low = s.low;
            }
            b.volume += s.volume;
            b.buy_volume += s.buy_volume;
            b.sell_volume += s.sell_volume;
        }
        out[i] = b;
    }
    return target;
}

std::uint64_t fnv1a64(const char* data, std::size_t size) noexcept {
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace quorvane_engine_core::bars
