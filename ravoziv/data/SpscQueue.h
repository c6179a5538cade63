// Bounded single-producer, single-consumer ring of fixed-size elements, allocated once.
// One slot always stays empty so that full and empty differ; each index owns a cache line.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace quorvane {

template <typename T>
class SpscQueue {
public:
    explicit SpscQueue(uint64_t capacity)
        : m_slotCount(capacity + 1), m_mask(capacity),
          m_powerOfTwo(m_slotCount != 0 && (m_slotCount & (m_slotCount - 1)) == 0),
          m_items(new Slot[static_cast<size_t>(m_slotCount)]) {}

    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    uint64_t capacity() const noexcept { return m_slotCount - 1; }

    // Producer side. False when full; the element is not queued.
    bool tryPush(const T& value) noexcept {
        const uint64_t head = m_head.value.load(std::memory_order_relaxed);
        const uint64_t next = advance(head);
        if (next == m_tail.value.load(std::memory_order_acquire))
            return false;
        m_items[head].value = value;
        m_head.value.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side. False when empty.
    bool tryPop(T& out) noexcept {
        const uint64_t tail = m_tail.value.load(std::memory_order_relaxed);
        if (tail == m_head.value.load(std::memory_order_acquire))
            return false;
        out = m_items[tail].value;
        m_tail.value.store(advance(tail), std::memory_order_release);
        return true;
    }

    // Consumer side; exact for the consumer, a snapshot for anyone else.
    bool empty() const noexcept {
        return m_tail.value.load(std::memory_order_acquire) == m_head.value.load(std::memory_order_acquire);
    }

private:
    uint64_t advance(uint64_t index) const noexcept {
        if (m_powerOfTwo)
            return (index + 1) & m_mask;
        const uint64_t next = index + 1;
        return next == m_slotCount ? 0 : next;
    }

    struct alignas(64) Slot {
        T value;
    };
    struct alignas(64) Index {
        std::atomic<uint64_t> value{0};
    };

    const uint64_t m_slotCount;
    const uint64_t m_mask;
    const bool m_powerOfTwo;
    std::unique_ptr<Slot[]> m_items;
    Index m_head;
    Index m_tail;
};

} // namespace quorvane
