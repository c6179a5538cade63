// The process-wide worker pool ("workspace-build") that builds engine workspaces and other
// heavy results off the GUI thread. Every job gets a number; its result comes back on
// the GUI thread through `built`, and each receiver keeps only its latest number.
#pragma once

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorvane {

class WorkspaceBuildService : public QObject {
    Q_OBJECT
public:
    using Job = std::function<std::shared_ptr<void>()>;

    static WorkspaceBuildService& instance();

    // Schedules the job and returns its number at once; the result arrives later by `built`.
    uint64_t submit(Job job);

    // Whether jobs run on the caller's thread: only with QUORVANE_FORCE_SINGLETHREAD set. The
    // switch is read at every job, so a harness run or a benchmark that sets or clears it for
    // itself gets the mode it chose, and nothing else can choose one.
    static bool isInline();
    int poolSize() const { return m_pool.maxThreadCount(); }
    // Blocks until every job handed in has run, jobs handed in meanwhile too: their results are
    // then posted to the GUI thread and go out at its next event pass (sendPostedEvents). For a
    // caller that must know nothing of its own is still building before it lets go of what the
    // jobs read.
    void waitForDone() { m_pool.waitForDone(); }

    // Pool size for a machine with the given ideal thread count: 1 below 4, c - 3 up to 8, else 6.
    static int poolSizeFor(int idealThreads);

signals:
    void built(quint64 jobId, std::shared_ptr<void> result);

private:
    WorkspaceBuildService();
    ~WorkspaceBuildService() override;
    void deliver(uint64_t jobId, std::shared_ptr<void> result);

    QThreadPool m_pool;
    std::atomic<uint64_t> m_nextJobId{1};
};

} // namespace quorvane

Q_DECLARE_METATYPE(std::shared_ptr<void>)
