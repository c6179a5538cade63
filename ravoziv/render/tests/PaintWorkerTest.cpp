// A view's paint thread: every frame on the same pool thread (so the allocator's per-thread
// buffers are not spread over the pool), the pool left as wide as it was once the view is gone,
// and a painter that is not a raster one painted right where it is called.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <set>

#include "Deadlines.h"
#include "render/canvas/PaintWorker.h"

using quorvane::PaintWorker;

TEST(PaintWorker, EveryFrameOnOnePoolThreadAndThePoolLeftAsItWas) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int width = pool->maxThreadCount();
    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    {
        // Held however long a loaded machine stalls between two frames: what is checked is that
        // a view repainting keeps one thread, not how soon it stops counting as repainting.
        PaintWorker worker{std::chrono::milliseconds(quorvane::testkit::kMustHappenMs)};
        std::set<QThread*> threads;
        bool onPool = true;
        // Other work on the pool between frames takes its threads and hands them back, as the
        // chart's and Qt's own passes do; the view's frames stay where they were.
        for (int frame = 0; frame < 40; ++frame) {
            QPainter painter(&image);
            worker.run(&painter, [&] {
                threads.insert(QThread::currentThread());
                onPool = onPool && pool->contains(QThread::currentThread());
                painter.fillRect(0, 0, 64, 32, QColor(frame, 0, 0));
            });
            painter.end();
            EXPECT_EQ(qRed(image.pixel(10, 10)), frame);
            pool->start([] { QThread::yieldCurrentThread(); });
        }
        EXPECT_TRUE(worker.holdsThread());
        EXPECT_EQ(threads.size(), 1u);
        EXPECT_TRUE(onPool);
        EXPECT_FALSE(threads.count(QThread::currentThread()));
        // The held thread does not come out of what the pool gives everything else.
        EXPECT_EQ(pool->maxThreadCount(), width + 1);
    }
    EXPECT_EQ(pool->maxThreadCount(), width);
}

// A view that stopped repainting gives its thread back and the pool its width; the next frame
// takes a thread again.
TEST(PaintWorker, AMapLeftAloneGivesItsThreadBack) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int width = pool->maxThreadCount();
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    PaintWorker worker{std::chrono::milliseconds(1)};
    for (int frame = 0; frame < 2; ++frame) {
        QPainter painter(&image);
        bool painted = false;
        worker.run(&painter, [&] { painted = true; });
        EXPECT_TRUE(painted);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.holdsThread(); }, quorvane::testkit::kMustHappenMs));
        EXPECT_EQ(pool->maxThreadCount(), width);
    }
}

TEST(PaintWorker, APainterOffTheRasterIsPaintedHere) {
    PaintWorker worker;
    QThread* where = nullptr;
    worker.run(nullptr, [&] { where = QThread::currentThread(); });
    EXPECT_EQ(where, QThread::currentThread());
    EXPECT_FALSE(worker.holdsThread());
}
