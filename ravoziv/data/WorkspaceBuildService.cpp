// Workspace build service; see WorkspaceBuildService.h.
#include "data/WorkspaceBuildService.h"

#include "core/Logging.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>

namespace quorvane {
namespace {

std::shared_ptr<void> runGuarded(const WorkspaceBuildService::Job& job) {
    try {
        return job ? job() : std::shared_ptr<void>();
    } catch (...) {
        return {};
    }
}

} // namespace

int WorkspaceBuildService::poolSizeFor(int c) {
    if (c < 4)
        return 1;
    if (c <= 8)
        return c - 3;
    return 6;
}

bool WorkspaceBuildService::inlineByEnvironment() {
    // Only the explicit switch runs jobs inline: a start without a screen builds on the pool as
    // any other start does.
    return qEnvironmentVariableIsSet("QUORVANE_FORCE_SINGLETHREAD");
}

WorkspaceBuildService& WorkspaceBuildService::instance() {
    static WorkspaceBuildService service;
    return service;
}

WorkspaceBuildService::WorkspaceBuildService() {
    qRegisterMetaType<std::shared_ptr<void>>("std::shared_ptr<void>");
    // Results are emitted on the thread the service lives on, which must be the GUI thread
    // even when the first caller happens to be a worker.
    if (auto* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    m_inlineMode = inlineByEnvironment();
    const int ideal = QThread::idealThreadCount();
    m_pool.setObjectName(QStringLiteral("workspace-build"));
    m_pool.setMaxThreadCount(poolSizeFor(ideal));
    logFormatted(LogLevel::Info, "WorkspaceBuildService: {} (pool={} threads, ideal={})",
                 m_inlineMode ? "INLINE (QUORVANE_FORCE_SINGLETHREAD)" : "off-thread", m_pool.maxThreadCount(), ideal);
}

WorkspaceBuildService::~WorkspaceBuildService() { m_pool.waitForDone(); }

void WorkspaceBuildService::deliver(uint64_t jobId, std::shared_ptr<void> result) {
    QMetaObject::invokeMethod(
        this, [this, jobId, result = std::move(result)] { emit built(jobId, result); }, Qt::QueuedConnection);
}

uint64_t WorkspaceBuildService::submit(Job job) {
    const uint64_t n = m_nextJobId.fetch_add(1, std::memory_order_relaxed);
    if (m_inlineMode) {
        deliver(n, runGuarded(job));
        return n;
    }
    m_pool.start(QRunnable::create([this, n, job = std::move(job)] { deliver(n, runGuarded(job)); }), 0);
    return n;
}

} // namespace quorvane
