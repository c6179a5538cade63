// Workspace build service: job numbers, pool sizing, inline and pool delivery always
// through the event loop, latest-result-only receivers, and throwing jobs.
#include "data/PanelComputeSlot.h"
#include "data/WorkspaceBuildService.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quorvane;

namespace {

// Restores the service's mode after a test switches it.
struct ModeGuard {
    bool saved = WorkspaceBuildService::instance().isInline();
    explicit ModeGuard(bool inlineMode) { WorkspaceBuildService::instance().setInlineModeForTest(inlineMode); }
    ~ModeGuard() { WorkspaceBuildService::instance().setInlineModeForTest(saved); }
};

} // namespace

TEST(WorkspaceBuildService, PoolSizeAndInlineRules) {
    struct Row {
        int ideal;
        int pool;
    };
    for (const Row& r : {Row{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {8, 5}, {9, 6}, {16, 6}})
        EXPECT_EQ(WorkspaceBuildService::poolSizeFor(r.ideal), r.pool) << r.ideal;
    EXPECT_TRUE(WorkspaceBuildService::inlineFor("OFFSCREEN", false));
    EXPECT_TRUE(WorkspaceBuildService::inlineFor("Minimal", false));
    EXPECT_TRUE(WorkspaceBuildService::inlineFor("xcb", true));
    EXPECT_FALSE(WorkspaceBuildService::inlineFor("xcb", false));
    EXPECT_TRUE(WorkspaceBuildService::instance().isInline()); // the tests run offscreen
}

TEST(WorkspaceBuildService, InlineJobsRunAtOnceButDeliverLater) {
    ModeGuard mode(true);
    auto& service = WorkspaceBuildService::instance();
    QSignalSpy built(&service, &WorkspaceBuildService::built);
    QThread* ranOn = nullptr;
    const uint64_t a = service.submit([&]() -> std::shared_ptr<void> {
        ranOn = QThread::currentThread();
        return std::make_shared<int>(7);
    });
    const uint64_t b = service.submit([] { return std::shared_ptr<void>(); });
    EXPECT_EQ(b, a + 1);
    EXPECT_GE(a, 1u);
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(built.count(), 0); // not before control returns to the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return built.count() == 2; }, 2000));
    EXPECT_EQ(built[0][0].value<quint64>(), a);
    EXPECT_EQ(*std::static_pointer_cast<int>(built[0][1].value<std::shared_ptr<void>>()), 7);
}

TEST(WorkspaceBuildService, PoolJobsRunOffThreadAndDeliverOnTheGuiThread) {
    ModeGuard mode(false);
    auto& service = WorkspaceBuildService::instance();
    std::atomic<QThread*> ranOn{nullptr};
    QThread* deliveredOn = nullptr;
    uint64_t seen = 0;
    QObject context;
    QObject::connect(&service, &WorkspaceBuildService::built, &context, [&](quint64 id, const std::shared_ptr<void>&) {
        deliveredOn = QThread::currentThread();
        seen = id;
    });
    const uint64_t id = service.submit([&]() -> std::shared_ptr<void> {
        ranOn = QThread::currentThread();
        return std::make_shared<int>(1);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen == id; }, 5000));
    EXPECT_NE(ranOn.load(), QThread::currentThread());
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(WorkspaceBuildService, SlotAppliesOnlyItsLatestResult) {
    for (bool inlineMode : {true, false}) {
        ModeGuard mode(inlineMode);
        QObject panel;
        PanelComputeSlot<QString> slot;
        QStringList applied;
        slot.wire(&panel, [&](const std::shared_ptr<QString>& r) { applied << *r; });
        slot.submit([] {
            QThread::msleep(150); // the older job finishes last
            return QStringLiteral("old");
        });
        PanelComputeSlot<QString> other; // someone else's job is not ours
        other.submit([] { return QStringLiteral("foreign"); });
        slot.submit([] { return QStringLiteral("new"); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return slot.pendingId() == 0; }, 5000)) << inlineMode;
        QTest::qWait(300);
        EXPECT_EQ(applied, QStringList{"new"}) << inlineMode;
    }
}

TEST(WorkspaceBuildService, ThrowingJobEndsTheWaitWithoutAResult) {
    for (bool inlineMode : {true, false}) {
        ModeGuard mode(inlineMode);
        QObject panel;
        PanelComputeSlot<int> slot;
        int calls = 0;
        slot.wire(&panel, [&](const std::shared_ptr<int>&) { ++calls; });
        QSignalSpy built(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built);
        const uint64_t id = slot.submit([]() -> int { throw std::runtime_error("boom"); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return slot.pendingId() == 0; }, 5000)) << inlineMode;
        EXPECT_EQ(calls, 0);
        ASSERT_EQ(built.count(), 1);
        EXPECT_EQ(built[0][0].value<quint64>(), id);
        EXPECT_FALSE(built[0][1].value<std::shared_ptr<void>>());
    }
}
