// Per-thread caches of Qt font objects. A thread's cache is released when the thread ends,
// except after the application object is gone (the main thread at process exit): font
// engines must not be released after the font database, so that memory is left to the OS.
#pragma once

#include <QCoreApplication>

namespace quorvane::canvas_detail {

template <typename T>
class ThreadCache {
public:
    ThreadCache() = default;
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;
    ~ThreadCache() {
        if (!QCoreApplication::instance())
            (void)new T(std::move(m_value)); // moved out of reach, never destroyed
    }
    T& get() { return m_value; }

private:
    T m_value;
};

} // namespace quorvane::canvas_detail
