// Items one thread hands to another in a burst, taken by one call: the producer that finds the
// queue idle posts the call that takes it (`put` says so), and that call takes everything queued
// since, in order. A burst of items therefore costs one posted call, and every item crosses
// threads under a lock the thread sanitizer can see. The taker's emptied list comes back as the
// next burst's room (`giveBack`), so a steady stream allocates nothing.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace quorvane {

template <typename T>
class HandOverQueue {
public:
    // Any thread: queues `item`; true when the caller must post the call that takes the queue
    // (none is on its way yet).
    bool put(T item) {
        std::lock_guard guard(m_lock);
        m_items.push_back(std::move(item));
        return !std::exchange(m_posted, true);
    }

    // The same, and then `thin` (called under the lock with the queued items) may drop items
    // the taker no longer needs, such as ones a later item supersedes.
    template <typename Thin>
    bool put(T item, Thin&& thin) {
        std::lock_guard guard(m_lock);
        m_items.push_back(std::move(item));
        thin(m_items);
        return !std::exchange(m_posted, true);
    }

    // The taking thread: everything queued since the last take, in order. A producer after this
    // posts a call of its own.
    std::vector<T> takeAll() {
        std::lock_guard guard(m_lock);
        m_posted = false;
        return std::exchange(m_items, std::move(m_spare));
    }

    // The taking thread: a taken list, done with, kept as the room of a later burst.
    void giveBack(std::vector<T> taken) {
        taken.clear();
        std::lock_guard guard(m_lock);
        if (m_spare.capacity() < taken.capacity())
            m_spare = std::move(taken);
    }

private:
    std::mutex m_lock;
    std::vector<T> m_items;
    std::vector<T> m_spare;
    bool m_posted = false;
};

} // namespace quorvane
