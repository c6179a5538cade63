#include "render/canvas/PaintWorker.h"

#include <QThread>
#include <QThreadPool>

#include "render/canvas/OnePoolThread.h"

namespace quorvane {

PaintWorker::~PaintWorker() {
    std::unique_lock lock(m_mutex);
    if (!m_held)
        return; // never taken, or given back (the loop is past its last use of this)
    m_stop = true;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_exited; });
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(pool->maxThreadCount() - 1);
}

bool PaintWorker::holdsThread() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

bool PaintWorker::start() {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return false;
    std::lock_guard lock(m_mutex);
    pool->setMaxThreadCount(pool->maxThreadCount() + 1);
    m_held = true;
    m_exited = false;
    // The loop waits for this lock before it looks at anything.
    if (!pool->tryStart([this] { loop(); })) {
        pool->setMaxThreadCount(pool->maxThreadCount() - 1);
        m_held = false;
        return false;
    }
    return true;
}

void PaintWorker::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A view left alone (hidden, or no longer repainted) gives its thread back, so the pool
        // can wind down at exit even when the window is never freed; the next frame takes one.
        if (!m_cv.wait_for(lock, m_idleRelease, [this] { return m_stop || m_pass; })) {
            QThreadPool* pool = QThreadPool::globalInstance();
            pool->setMaxThreadCount(pool->maxThreadCount() - 1);
            m_held = false;
            break;
        }
        if (m_pass) {
            const std::function<void()>* pass = m_pass;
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

void PaintWorker::run(QPainter* painter, const std::function<void()>& pass) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!paintsOnRaster(painter) || !pool || pool->contains(QThread::currentThread())) {
        pass();
        return;
    }
    std::unique_lock lock(m_mutex);
    if (!m_held) {
        lock.unlock();
        if (!start()) {
            pass();
            return;
        }
        lock.lock();
    }
    // Handed over under the lock that the thread gives itself back under: it is either still
    // held here, and paints the pass, or gone, and the pass is painted right here.
    if (!m_held) {
        lock.unlock();
        pass();
        return;
    }
    m_pass = &pass;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_pass == nullptr; });
}

} // namespace quorvane
