// Bounded single-producer, single-consumer ring of fixed-size elements, allocated once.
// The slot count is the capacity rounded up to a power of two, so a slot is found with a
// mask; the indices run free and the ring is full when they are `capacity` apart, so it
// holds exactly its capacity whatever that is. Each side owns one atomic index on a cache
// line of its own and keeps a private copy of the other side's index, which it reloads only
// when the copy says full (producer) or empty (consumer).
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/RingSlots.h"

namespace quorvane {

template <typename T>
class SpscQueue {
public:
    explicit SpscQueue(uint64_t capacity)
        : m_capacity(capacity), m_slotCount(std::bit_ceil(capacity < 1 ? uint64_t(1) : capacity)),
          m_mask(m_slotCount - 1), m_items(static_cast<size_t>(m_slotCount)) {}

    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    uint64_t capacity() const noexcept { return m_capacity; }
    uint64_t slotCount() const noexcept { return m_slotCount; }

    // Producer side. False when full; the element is not queued.
    bool tryPush(const T& value) noexcept {
        Producer& p = m_producer;
        const uint64_t head = p.head.load(std::memory_order_relaxed);
        if (head - p.cachedTail >= m_capacity) {
            p.cachedTail = m_consumer.tail.load(std::memory_order_acquire);
            if (head - p.cachedTail >= m_capacity)
                return false;
        }
        copyIntoSlot(m_items[head & m_mask].value, value);
        p.head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Producer side: `fill` writes the element in its slot. A record assembled on the stack
    // and then copied costs a store-forwarding stall per push; writing in place does not.
    template <typename Fill>
    bool tryPushWith(Fill&& fill) noexcept {
        Producer& p = m_producer;
        const uint64_t head = p.head.load(std::memory_order_relaxed);
        if (head - p.cachedTail >= m_capacity) {
            p.cachedTail = m_consumer.tail.load(std::memory_order_acquire);
            if (head - p.cachedTail >= m_capacity)
                return false;
        }
        fill(m_items[head & m_mask].value);
        p.head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when empty.
    bool tryPop(T& out) noexcept {
        Consumer& c = m_consumer;
        const uint64_t tail = c.tail.load(std::memory_order_relaxed);
        if (tail == c.cachedHead) {
            c.cachedHead = m_producer.head.load(std::memory_order_acquire);
            if (tail == c.cachedHead)
                return false;
        }
        out = m_items[tail & m_mask].value;
        c.tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: hands up to `max` elements, oldest first, to `take` (called with a const
    // reference to the element in its slot) and releases their slots with one store. Reading in
    // place spares a copy of each element; `take` must not push or pop. Returns how many.
    template <typename Take>
    uint64_t popEach(uint64_t max, Take&& take) noexcept {
        Consumer& c = m_consumer;
        const uint64_t tail = c.tail.load(std::memory_order_relaxed);
        if (c.cachedHead - tail < max)
            c.cachedHead = m_producer.head.load(std::memory_order_acquire);
        const uint64_t n = std::min(c.cachedHead - tail, max);
        // At most two contiguous stretches of slots, walked by pointer: a loop that masks each
        // index keeps more values live than a receiver's loop body leaves registers for.
        const size_t start = static_cast<size_t>(tail & m_mask);
        const size_t first = static_cast<size_t>(std::min<uint64_t>(n, m_slotCount - start));
        const Slot* cells = m_items.get();
        for (const Slot *p = cells + start, *e = p + first; p != e; ++p)
            take(static_cast<const T&>(p->value));
        for (const Slot *p = cells, *e = p + (n - first); p != e; ++p)
            take(static_cast<const T&>(p->value));
        if (n)
            c.tail.store(tail + n, std::memory_order_release);
        return n;
    }

    // Consumer side: how many elements it can take now (more may arrive meanwhile).
    uint64_t readable() noexcept {
        Consumer& c = m_consumer;
        c.cachedHead = m_producer.head.load(std::memory_order_acquire);
        return c.cachedHead - c.tail.load(std::memory_order_relaxed);
    }

    // Consumer side; exact for the consumer, a snapshot for anyone else.
    bool empty() const noexcept {
        return m_consumer.tail.load(std::memory_order_acquire) == m_producer.head.load(std::memory_order_acquire);
    }

private:
    struct alignas(64) Slot {
        T value;
    };
    struct alignas(64) Producer {
        std::atomic<uint64_t> head{0};
        uint64_t cachedTail = 0; // producer's copy of the consumer's index
    };
    struct alignas(64) Consumer {
        std::atomic<uint64_t> tail{0};
        uint64_t cachedHead = 0; // consumer's copy of the producer's index
    };

    const uint64_t m_capacity;
    const uint64_t m_slotCount;
    const uint64_t m_mask;
    RingSlots<Slot> m_items;
    Producer m_producer;
    Consumer m_consumer;
};

} // namespace quorvane
