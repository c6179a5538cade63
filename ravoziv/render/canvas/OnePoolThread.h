// Painting many long, thin primitives on a raster surface without Qt's fill fan-out.
//
// Qt's raster engine splits any blend of more than about 95 spans (a vertical or slanted line,
// a tall rectangle) across its global thread pool and waits for the pieces. For a thin line the
// hand-off costs far more than the pixels: 200 chart drawings took 50 ms that way against 5 ms
// painted in one go. The engine skips the split when it already runs on a pool thread, so a
// pass of that kind is handed to one pool thread while the caller waits.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

class QPainter;

namespace quorvane {

// Runs `pass` on a thread of Qt's global pool and returns when it is done. Runs it right here
// when `painter` does not paint on a raster engine (a GL context belongs to its thread), when
// this already is a pool thread, or when no pool thread is free.
//
// `pass` must only paint and touch state the caller does not touch meanwhile: no signals, no
// timers, no widget changes.
void runOnOnePoolThread(QPainter* painter, const std::function<void()>& pass);

// True when `painter` paints with Qt's raster engine (into memory, on any thread).
bool paintsOnRaster(const QPainter* painter);

// A one-shot "the pool thread is done" between a pool thread and the caller waiting for it.
// It sits on the standard library's lock rather than a QSemaphore: the thread sanitizer cannot
// see the order a semaphore inside Qt gives, and would report the caller's use of what the
// pool thread wrote. The flag is set and signalled under the lock, so a waiter that returns
// and frees this cannot race the signalling thread.
class PoolDone {
public:
    void signal() {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_cv.notify_one();
    }
    void wait() {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
};

} // namespace quorvane
