// Workspace build service: job numbers, pool sizing, inline and pool delivery always
// through the event loop, latest-result-only receivers, and throwing jobs.
#include "data/PanelComputeSlot.h"
#include "data/WorkspaceBuildService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "Sandbox.h"

using namespace quorvane;

namespace {

// The service's mode for one test, chosen as a harness chooses it: by the explicit switch, set
// for inline jobs and cleared for the pool, and cleared again afterwards.
struct ModeGuard {
    testkit::Sandbox sandbox;
    explicit ModeGuard(bool inlineMode) { sandbox.setEnv("QUORVANE_FORCE_SINGLETHREAD", inlineMode ? "1" : ""); }
};

// Where one job ran and where its result came back.
struct JobThreads {
    QThread* ranOn = nullptr;
    QThread* deliveredOn = nullptr;
    bool delivered = false;
};

JobThreads runOneJob() {
    auto& service = WorkspaceBuildService::instance();
    std::atomic<QThread*> ranOn{nullptr};
    JobThreads threads;
    uint64_t seen = 0;
    QObject context;
    QObject::connect(&service, &WorkspaceBuildService::built, &context, [&](quint64 id, const std::shared_ptr<void>&) {
        threads.deliveredOn = QThread::currentThread();
        seen = id;
    });
    const uint64_t id = service.submit([&]() -> std::shared_ptr<void> {
        ranOn = QThread::currentThread();
        return std::make_shared<int>(1);
    });
    threads.delivered = QTest::qWaitFor([&] { return seen == id; }, 10000);
    threads.ranOn = ranOn.load();
    return threads;
}

} // namespace

TEST(WorkspaceBuildService, PoolSizeAndInlineRules) {
    struct Row {
        int ideal;
        int pool;
    };
    for (const Row& r : {Row{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {8, 5}, {9, 6}, {16, 6}})
        EXPECT_EQ(WorkspaceBuildService::poolSizeFor(r.ideal), r.pool) << r.ideal;
    testkit::Sandbox sandbox;
    for (const char* force : {"1", "0", ""}) {
        sandbox.setEnv("QUORVANE_FORCE_SINGLETHREAD", force);
        EXPECT_EQ(WorkspaceBuildService::isInline(), force[0] != '\0') << "'" << force << "'";
    }
}

// The tests run without a screen, as a harness or CI does: the service builds on its pool there
// as on a trader's screen, and hands the result back on the GUI thread.
TEST(WorkspaceBuildService, WithoutAScreenJobsRunOnThePool) {
    ASSERT_FALSE(qEnvironmentVariableIsSet("QUORVANE_FORCE_SINGLETHREAD"));
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(WorkspaceBuildService::instance().isInline());
    const JobThreads threads = runOneJob();
    ASSERT_TRUE(threads.delivered);
    EXPECT_NE(threads.ranOn, QThread::currentThread()) << "a pool thread, not the GUI thread";
    EXPECT_EQ(threads.deliveredOn, QThread::currentThread());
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
    const JobThreads threads = runOneJob();
    ASSERT_TRUE(threads.delivered);
    EXPECT_NE(threads.ranOn, QThread::currentThread());
    EXPECT_EQ(threads.deliveredOn, QThread::currentThread());
}

// The wait for the pool: every job handed in has run and its result is posted, out with the
// next event pass.
TEST(WorkspaceBuildService, WaitForDoneReturnsWhenEveryJobHasRunAndItsResultIsPosted) {
    ModeGuard mode(false);
    auto& service = WorkspaceBuildService::instance();
    QSignalSpy built(&service, &WorkspaceBuildService::built);
    std::atomic<int> ran{0};
    for (int i = 0; i < service.poolSize() + 2; ++i)
        service.submit([&ran]() -> std::shared_ptr<void> {
            QThread::msleep(40); // a build that takes a while
            ++ran;
            return {};
        });
    service.waitForDone();
    EXPECT_EQ(ran.load(), service.poolSize() + 2);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(built.count(), service.poolSize() + 2);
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
        // The older job's late result, delivered too, is not applied.
        WorkspaceBuildService::instance().waitForDone();
        QCoreApplication::sendPostedEvents();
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

// A long job is told when it is overtaken, by a later submission or by the end of its panel's
// slot, so a closed or re-asked panel does not keep a pool thread busy with a result nobody sees.
TEST(WorkspaceBuildService, StoppableJobIsToldWhenItIsOvertaken) {
    ModeGuard mode(false);
    struct Seen {
        std::atomic<bool> told{false};
        std::atomic<bool> ended{false};
    };
    // Runs until told, or gives up after five seconds without being told.
    const auto longJob = [](const std::shared_ptr<Seen>& seen) {
        return [seen](const std::function<bool()>& overtaken) {
            QDeadlineTimer limit(5000);
            while (!overtaken() && !limit.hasExpired())
                QThread::msleep(1);
            seen->told = overtaken();
            seen->ended = true;
            return 0;
        };
    };
    const auto endedOf = [](const std::shared_ptr<Seen>& seen) {
        return QTest::qWaitFor([&] { return seen->ended.load(); }, 10000);
    };

    auto bySubmission = std::make_shared<Seen>();
    auto byEnd = std::make_shared<Seen>();
    {
        PanelComputeSlot<int> slot;
        slot.submitStoppable(longJob(bySubmission));
        slot.submit([] { return 1; });
        ASSERT_TRUE(endedOf(bySubmission));
        EXPECT_TRUE(bySubmission->told);

        slot.submitStoppable(longJob(byEnd));
    }
    ASSERT_TRUE(endedOf(byEnd));
    EXPECT_TRUE(byEnd->told);

    // The latest job of a slot that lives on is not told: it finishes its work.
    auto latest = std::make_shared<Seen>();
    PanelComputeSlot<int> slot;
    slot.submitStoppable([latest](const std::function<bool()>& overtaken) {
        latest->told = overtaken();
        latest->ended = true;
        return 0;
    });
    ASSERT_TRUE(endedOf(latest));
    EXPECT_FALSE(latest->told);
    WorkspaceBuildService::instance().waitForDone();
    QCoreApplication::sendPostedEvents();
}
