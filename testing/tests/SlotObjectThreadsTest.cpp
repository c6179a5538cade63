// A functor handed to a connection or a single-shot timer is built on one thread and then
// called and freed by whichever thread Qt picks. In every build the functor runs where Qt says
// and what it captured is released with it; under the thread sanitizer these are also the
// hand-offs the sanitizer must see (Qt counts the functor's lifetime in code it cannot watch),
// so a report here means testing/sanitizers/QtHandOffs.cpp misses one.
#include <QObject>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Written by the connecting thread only; read by the functor on another one.
struct Captured {
    explicit Captured(int v) : value(v) {}
    int value;
};

} // namespace

TEST(SlotObjectThreads, AConnectionMadeHereIsCalledAndFreedOnTheEmittingThread) {
    std::atomic<QObject*> made{nullptr};
    std::atomic<bool> called{false};
    std::atomic<int> seen{0};
    // The worker makes the sender and emits before and after the connect: only Qt's own lock
    // orders the connect with the first emission that finds it.
    std::thread worker([&] {
        auto* sender = new QObject;
        made.store(sender, std::memory_order_release);
        int round = 0;
        while (!called.load(std::memory_order_relaxed))
            sender->setObjectName(QString::number(++round));
        // The last owner drops the connection, and with it the functor, on this thread.
        delete sender;
    });
    QObject* sender = nullptr;
    while (!(sender = made.load(std::memory_order_acquire)))
        std::this_thread::yield();
    auto captured = std::make_shared<Captured>(41);
    captured->value = 42;
    QObject::connect(sender, &QObject::objectNameChanged, [captured, &seen, &called](const QString&) {
        if (!called.load(std::memory_order_relaxed)) {
            seen.store(captured->value, std::memory_order_relaxed);
            called.store(true, std::memory_order_relaxed);
        }
    });
    worker.join();
    EXPECT_EQ(seen.load(), 42);
    EXPECT_EQ(captured.use_count(), 1) << "the connection's copy goes with the sender";
}

TEST(SlotObjectThreads, ASingleShotFunctorRunsAndIsFreedOnItsContextsThread) {
    QThread thread;
    thread.start();
    auto* context = new QObject;
    context->moveToThread(&thread);
    auto captured = std::make_shared<Captured>(6);
    captured->value = 7;
    std::atomic<int> seen{0};
    std::atomic<bool> onContextThread{false};
    QTimer::singleShot(0, context, [captured, &seen, &onContextThread, &thread] {
        seen.store(captured->value, std::memory_order_relaxed);
        onContextThread.store(QThread::currentThread() == &thread, std::memory_order_relaxed);
        QThread::currentThread()->quit();
    });
    ASSERT_TRUE(thread.wait(QDeadlineTimer(QDeadlineTimer::Forever)));
    delete context;
    EXPECT_EQ(seen.load(), 7);
    EXPECT_TRUE(onContextThread.load());
    EXPECT_EQ(captured.use_count(), 1) << "the timer's copy is freed once it has run";
}
