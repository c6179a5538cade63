// Per-thread caches of Qt font objects. A thread's cache is released when the thread ends,
// except after the application object is gone (the main thread at process exit): font
// engines must not be released after the font database, so that memory is left to the OS.
// Parked caches stay reachable from a never-destroyed list, so a leak checker does not count
// what is left on purpose.
#pragma once

#include <QCoreApplication>

#include <mutex>
#include <vector>

namespace quorvane::canvas_detail {

template <typename T>
class ThreadCache {
public:
    ThreadCache() = default;
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;
    ~ThreadCache() {
        if (QCoreApplication::instance())
            return;
        static auto* parked = new std::vector<T*>; // never destroyed
        static auto* lock = new std::mutex;
        std::lock_guard<std::mutex> guard(*lock);
        parked->push_back(new T(std::move(m_value)));
    }
    T& get() { return m_value; }

private:
    T m_value;
};

} // namespace quorvane::canvas_detail
