// A view's own paint thread: one pool thread held while the view keeps repainting.
//
// Handing each frame to whichever pool thread is free spreads the painter's scratch buffers over
// every thread of the pool (the allocator keeps a cache per thread, and so do the shaped-text
// caches), so a minute of spinning at a large size kept growing. Held here, a frame is painted
// on the same thread every time. The thread belongs to Qt's global pool, where the raster
// engine does not split tall fills over the pool (see OnePoolThread.h); the pool is widened by
// one while it is held, so other work keeps the threads it had.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class QPainter;

namespace quorvane {

class PaintWorker {
public:
    // How long a view that stopped repainting keeps its thread before it goes back to the pool.
    static constexpr std::chrono::milliseconds kIdleRelease{5000};

    explicit PaintWorker(std::chrono::milliseconds idleRelease = kIdleRelease) : m_idleRelease(idleRelease) {}
    ~PaintWorker();
    PaintWorker(const PaintWorker&) = delete;
    PaintWorker& operator=(const PaintWorker&) = delete;

    // Runs `pass` on the held thread and returns when it is done; right here when `painter`
    // does not paint on a raster engine, or when the pool could not give a thread (then the
    // next call asks again). `pass` only paints; the caller touches nothing of it meanwhile.
    void run(QPainter* painter, const std::function<void()>& pass);

    // True while a thread is held: from the first frame until the view has not repainted for a
    // few seconds (the thread then goes back to the pool) or is freed.
    bool holdsThread() const;

private:
    bool start();
    void loop();

    const std::chrono::milliseconds m_idleRelease;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    const std::function<void()>* m_pass = nullptr;
    bool m_held = false;
    bool m_stop = false;
    bool m_exited = false;
};

} // namespace quorvane
