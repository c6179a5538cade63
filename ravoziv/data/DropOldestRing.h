// Bounded lock-free ring for one producer and one consumer in which a producer that finds
// it full discards the oldest element instead of the new one.
//
// A plain single-producer ring cannot let the producer take from the read side: the consumer
// copies a slot after deciding to read it, and the producer could rewrite that slot mid-copy.
// Here the read side has two indices. `claim` is the next position to hand out; the consumer
// takes a run of positions by moving it with a compare-and-swap, and so does the producer when
// it discards, so every position is handed out or discarded exactly once. `done` says up to
// where the consumer has finished copying; the producer writes a slot only once the position
// it last held is below `done` or was discarded by the producer itself. The common push is
// therefore a slot write and one release store, with no read-modify-write: the compare-and-swap
// is paid once per run on the consumer's side and only on a full ring on the producer's.
//
// The slot count is the capacity rounded up to a power of two so a slot is found with a mask;
// indices run free and the ring holds exactly its capacity whatever that is.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorvane {

template <typename T>
class DropOldestRing {
public:
    explicit DropOldestRing(uint64_t capacity)
        : m_capacity(capacity < 1 ? 1 : capacity), m_mask(std::bit_ceil(m_capacity) - 1),
          m_items(new Slot[static_cast<size_t>(m_mask + 1)]) {}
    DropOldestRing(const DropOldestRing&) = delete;
    DropOldestRing& operator=(const DropOldestRing&) = delete;

    uint64_t capacity() const noexcept { return m_capacity; }

    // Producer side. Queues the element; on a full ring the oldest queued element gives way.
    // Never waits: when the oldest is being copied out by a consumer caught mid-read, its slot
    // is the one the new element needs, so the new element is the one given up. Returns how
    // many elements were lost, 0 or 1.
    uint64_t pushDropOldest(const T& value) noexcept {
        Producer& p = m_producer;
        const uint64_t head = p.head.load(std::memory_order_relaxed);
        uint64_t lost = 0;
        if (head - p.freeBound >= m_capacity && !makeRoom(head, lost))
            return 1;
        m_items[head & m_mask].value = value;
        p.head.store(head + 1, std::memory_order_release);
        return lost;
    }

    // Consumer side. Takes up to `max` elements in order with one claim of the read index.
    size_t tryPopBatch(T* out, size_t max) noexcept {
        Consumer& c = m_consumer;
        uint64_t pos = m_claim.value.load(std::memory_order_relaxed);
        for (;;) {
            if (pos >= c.cachedHead) {
                c.cachedHead = m_producer.head.load(std::memory_order_acquire);
                if (pos >= c.cachedHead)
                    return 0;
            }
            const size_t n = static_cast<size_t>(std::min<uint64_t>(c.cachedHead - pos, max));
            if (n == 0)
                return 0;
            // A failed claim means the producer discarded the oldest meanwhile; `pos` is reloaded.
            if (m_claim.value.compare_exchange_weak(pos, pos + n, std::memory_order_relaxed)) {
                // At most two contiguous stretches of slots, each copied without masking.
                const size_t start = static_cast<size_t>(pos & m_mask);
                const size_t first = std::min<size_t>(n, static_cast<size_t>(m_mask + 1) - start);
                const Slot* cells = m_items.get();
                for (size_t i = 0; i < first; ++i)
                    out[i] = cells[start + i].value;
                for (size_t i = first; i < n; ++i)
                    out[i] = cells[i - first].value;
                m_done.value.store(pos + n, std::memory_order_release);
                return n;
            }
        }
    }

    // Consumer side, one element: the batch pop without its run arithmetic.
    bool tryPop(T& out) noexcept {
        Consumer& c = m_consumer;
        uint64_t pos = m_claim.value.load(std::memory_order_relaxed);
        for (;;) {
            if (pos >= c.cachedHead) {
                c.cachedHead = m_producer.head.load(std::memory_order_acquire);
                if (pos >= c.cachedHead)
                    return false;
            }
            if (m_claim.value.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                out = m_items[pos & m_mask].value;
                m_done.value.store(pos + 1, std::memory_order_release);
                return true;
            }
        }
    }

private:
    // The ring looks full from the producer's last view. Returns false when the new element
    // must be given up; sets `lost` when the oldest element was discarded to make room.
    bool makeRoom(uint64_t head, uint64_t& lost) noexcept {
        Producer& p = m_producer;
        p.freeBound = std::max(p.freeBound, m_done.value.load(std::memory_order_acquire));
        if (head - p.freeBound < m_capacity)
            return true;
        // Every position below head - capacity is finished, so the oldest is exactly that one,
        // unless the consumer has claimed it and not finished copying it.
        uint64_t oldest = head - m_capacity;
        if (m_claim.value.compare_exchange_strong(oldest, oldest + 1, std::memory_order_relaxed)) {
            p.freeBound = head - m_capacity + 1;
            lost = 1;
            return true;
        }
        p.freeBound = std::max(p.freeBound, m_done.value.load(std::memory_order_acquire));
        return head - p.freeBound < m_capacity;
    }

    // An element of a whole number of cache lines starts on a line, so copying one in or out
    // touches only its own lines (a 64-byte event on a 16-byte boundary would touch two).
    struct alignas(sizeof(T) % 64 == 0 ? 64 : alignof(T)) Slot {
        T value;
    };
    struct alignas(64) Producer {
        std::atomic<uint64_t> head{0};
        uint64_t freeBound = 0; // positions below this are known finished or discarded
    };
    struct alignas(64) Consumer {
        uint64_t cachedHead = 0; // the consumer's copy of the producer's index
    };
    struct alignas(64) Index {
        std::atomic<uint64_t> value{0};
    };

    const uint64_t m_capacity;
    const uint64_t m_mask;
    std::unique_ptr<Slot[]> m_items;
    Producer m_producer;
    Consumer m_consumer;
    Index m_claim;
    Index m_done;
};

} // namespace quorvane
