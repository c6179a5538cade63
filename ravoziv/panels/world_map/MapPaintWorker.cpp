/*
 * Runs a paint pass on a thread held from the global pool while the caller blocks until it is
 * done. run() hands loop() a pointer to the pass under m_mutex and waits for it to be cleared. The
 * destructor asks the loop to leave and waits for its exit before giving the pool's extra slot
 * back.
 */
#include "panels/world_map/MapPaintWorker.h"

#include <QThread>
#include <QThreadPool>

#include "render/canvas/OnePoolThread.h"

namespace quorvane {

MapPaintWorker::~MapPaintWorker() {
    {
        std::unique_lock lock(m_mutex);
        if (!m_held)
            return;
        m_stop = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_exited; });
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(pool->maxThreadCount() - 1);
}

bool MapPaintWorker::holdsThread() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

bool MapPaintWorker::start() {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return false;
    // The limit is raised first so the held thread takes no slot from other pool work.
    pool->setMaxThreadCount(pool->maxThreadCount() + 1);
    if (!pool->tryStart([this] { loop(); })) {
        pool->setMaxThreadCount(pool->maxThreadCount() - 1);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_held = true;
    return true;
}

void MapPaintWorker::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_stop || m_pass; });
        if (m_pass) {
            const std::function<void()>* pass = m_pass;
            // Unlocked while painting, so holdsThread() does not block; m_pass stays set, which
            // keeps run() waiting.
            lock.unlock();
            (*pass)();
            lock.lock();
            m_pass = nullptr;
            m_cv.notify_all();
            continue;
        }
        break;
    }
    // Signalled under the lock: the destructor cannot return and free this before it is done.
    m_exited = true;
    m_cv.notify_all();
}

void MapPaintWorker::run(QPainter* painter, const std::function<void()>& pass) {
    QThreadPool* pool = QThreadPool::globalInstance();
    // A run() made from inside a pass would wait for itself, so pool threads paint directly.
    if (!paintsOnRaster(painter) || !pool || pool->contains(QThread::currentThread())) {
        pass();
        return;
    }
    bool held;
    {
        std::lock_guard lock(m_mutex);
        held = m_held;
    }
    if (!held && !start()) {
        pass();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_pass = &pass;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_pass == nullptr; });
}

} // namespace quorvane
