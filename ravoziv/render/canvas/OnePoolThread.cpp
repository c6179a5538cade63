#include "OnePoolThread.h"

#include <QPaintEngine>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

namespace quorvane {

bool paintsOnRaster(const QPainter* painter) {
    return painter && painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
}

void runOnOnePoolThread(QPainter* painter, const std::function<void()>& pass) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!paintsOnRaster(painter) || !pool || pool->contains(QThread::currentThread())) {
        pass();
        return;
    }
    PoolDone done;
    // tryStart never queues: a busy pool would make the caller wait behind other work.
    if (!pool->tryStart([&] {
            pass();
            done.signal();
        })) {
        pass();
        return;
    }
    done.wait();
}

} // namespace quorvane
