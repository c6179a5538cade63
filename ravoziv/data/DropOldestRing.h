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
// Who gets an element the producer wants to discard just as the consumer takes it has to be
// settled by one read-modify-write: with loads and stores alone, each side can miss the
// other's store, and the element is then delivered and counted lost. A consumer taking one
// element at a time would pay that on every element, so while the ring is at most half full
// it claims the next positions ahead, pushed or not (see `tryPop`), and reads them with plain
// loads and stores until the claim runs out or the ring is found empty.
//
// The slot count is the capacity rounded up to a power of two so a slot is found with a mask;
// indices run free and the ring holds exactly its capacity whatever that is.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "data/RingSlots.h"

namespace quorvane {

template <typename T>
class DropOldestRing {
public:
    explicit DropOldestRing(uint64_t capacity)
        : m_capacity(capacity < 1 ? 1 : capacity), m_mask(std::bit_ceil(m_capacity) - 1),
          m_claimAhead(std::clamp<uint64_t>(m_capacity / 64, 1, 64)),
          m_items(static_cast<size_t>(m_mask + 1)) {}
    DropOldestRing(const DropOldestRing&) = delete;
    DropOldestRing& operator=(const DropOldestRing&) = delete;

    uint64_t capacity() const noexcept { return m_capacity; }

    // Producer side. Queues the element; on a full ring the oldest queued element gives way.
    // Never waits: when the oldest is being copied out by a consumer caught mid-read, its slot
    // is the one the new element needs, so the new element is the one given up. Returns how
    // many elements were lost, 0 or 1.
    uint64_t pushDropOldest(const T& value) noexcept {
        return emplaceDropOldest([&value](T& slot) noexcept { copyIntoSlot(slot, value); });
    }

    // The same, with `fill(T&)` writing the element straight into its slot, every member of it
    // (the slot holds an old element). An element built elsewhere in parts and copied in whole
    // is read back before its parts have reached memory, a stall on every push; written in
    // place it is never read back. `fill` is not called when the new element is the one lost.
    template <typename Fill>
    uint64_t emplaceDropOldest(Fill&& fill) noexcept {
        Producer& p = m_producer;
        const uint64_t head = p.head.load(std::memory_order_relaxed);
        uint64_t lost = 0;
        if (head - p.freeBound >= m_capacity && !makeRoom(head, lost))
            return 1;
        fill(m_items[head & m_mask].value);
        p.head.store(head + 1, std::memory_order_release);
        return lost;
    }

    // Consumer side. Takes up to `max` elements in order with one claim of the read index;
    // positions still claimed by `tryPop` are handed out first, without a claim.
    size_t tryPopBatch(T* out, size_t max) noexcept {
        Consumer& c = m_consumer;
        if (m_done.value.load(std::memory_order_relaxed) != c.claimEnd)
            return popClaimed(out, max);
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
                copyOut(out, pos, n);
                m_done.value.store(pos + n, std::memory_order_release);
                c.claimEnd = pos + n;
                return n;
            }
        }
    }

    // Consumer side, one element. While the ring is at most half full it claims up to
    // `claimAhead` positions at once, also positions not pushed yet, and takes the next ones
    // from that claim with no read-modify-write. The producer cannot discard a claimed
    // position, so on a ring that fills up meanwhile a claimed oldest keeps its place and the
    // new element is the one given up, as for a consumer caught mid-read; the claim is handed
    // back as soon as a pop finds nothing pushed. Half a ring from full, one position is
    // claimed at a time and the oldest gives way as usual.
    bool tryPop(T& out) noexcept {
        Consumer& c = m_consumer;
        // The consumer alone writes `done`; while it holds a claim, that is the next position.
        uint64_t pos = m_done.value.load(std::memory_order_relaxed);
        if (pos == c.claimEnd) {
            pos = m_claim.value.load(std::memory_order_relaxed);
            for (;;) {
                if (pos >= c.cachedHead) {
                    c.cachedHead = m_producer.head.load(std::memory_order_acquire);
                    if (pos >= c.cachedHead)
                        return false;
                }
                const uint64_t ahead = c.cachedHead - pos <= m_capacity / 2 ? m_claimAhead : 1;
                // A failed claim means the producer discarded the oldest meanwhile.
                if (m_claim.value.compare_exchange_weak(pos, pos + ahead, std::memory_order_relaxed)) {
                    c.claimEnd = pos + ahead;
                    break;
                }
            }
        } else if (pos >= c.cachedHead) {
            const uint64_t head = m_producer.head.load(std::memory_order_acquire);
            if (pos >= head) {
                handBackClaim(pos);
                return false;
            }
            // A head that gives just this element is not worth keeping: the next pop reloads.
            if (head > pos + 1)
                c.cachedHead = head;
        }
        out = m_items[pos & m_mask].value;
        m_done.value.store(pos + 1, std::memory_order_release);
        return true;
    }

    // How many positions a one-at-a-time pop claims at once on a ring at most half full.
    uint64_t claimAhead() const noexcept { return m_claimAhead; }

private:
    // Takes up to `max` of the positions `tryPop` claimed and that are pushed by now.
    size_t popClaimed(T* out, size_t max) noexcept {
        Consumer& c = m_consumer;
        const uint64_t pos = m_done.value.load(std::memory_order_relaxed);
        if (pos >= c.cachedHead)
            c.cachedHead = m_producer.head.load(std::memory_order_acquire);
        const size_t n = static_cast<size_t>(std::min<uint64_t>(std::min(c.claimEnd, c.cachedHead) - pos, max));
        if (n == 0) {
            handBackClaim(pos);
            return 0;
        }
        copyOut(out, pos, n);
        m_done.value.store(pos + n, std::memory_order_release);
        return n;
    }

    // Gives the claimed positions from `pos` (the consumer's `done`) on back, none of them
    // pushed yet. The producer leaves the read index alone while the consumer holds a claim
    // (it moves it only from the oldest queued position, which is then claimed), so a plain
    // store suffices; a producer that still sees the claim gives up a new element at worst.
    void handBackClaim(uint64_t pos) noexcept {
        m_claim.value.store(pos, std::memory_order_relaxed);
        m_consumer.claimEnd = pos;
    }

    // At most two contiguous stretches of slots, each copied without masking, in one block copy
    // where the slots lie end to end: the C library's copy picks the processor's widest moves at
    // run time, where a loop is held to the build's (through copyRunBytes, as the several-producer
    // ring's runs, so the compiler does not expand a copy it can bound into its own string move).
    void copyOut(T* out, uint64_t pos, size_t n) const noexcept {
        const size_t start = static_cast<size_t>(pos & m_mask);
        const size_t first = std::min<size_t>(n, static_cast<size_t>(m_mask + 1) - start);
        const Slot* cells = m_items.get();
        if constexpr (std::is_trivially_copyable_v<T> && sizeof(Slot) == sizeof(T)) {
            copyRunBytes(static_cast<void*>(out), static_cast<const void*>(cells + start), first * sizeof(T));
            if (n != first)
                copyRunBytes(static_cast<void*>(out + first), static_cast<const void*>(cells), (n - first) * sizeof(T));
        } else {
            for (size_t i = 0; i < first; ++i)
                out[i] = cells[start + i].value;
            for (size_t i = first; i < n; ++i)
                out[i] = cells[i - first].value;
        }
    }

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
        // End of the positions the consumer has claimed; it holds a claim while this is above
        // `done`.
        uint64_t claimEnd = 0;
    };
    struct alignas(64) Index {
        std::atomic<uint64_t> value{0};
    };

    const uint64_t m_capacity;
    const uint64_t m_mask;
    const uint64_t m_claimAhead;
    RingSlots<Slot> m_items;
    Producer m_producer;
    Consumer m_consumer;
    Index m_claim;
    Index m_done;
};

} // namespace quorvane
