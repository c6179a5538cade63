// The sweep reads the health records without holding any lock a compute takes, so a wedged
// compute cannot stall the watchdog that is meant to end it.
#include "studies/PluginWatchdog.h"

#include "market/SteadyClock.h"
#include "studies/PluginGuard.h"
#include "studies/PluginLoader.h"


namespace quorvane::studies {

PluginWatchdog::PluginWatchdog(std::chrono::milliseconds period, std::chrono::milliseconds limit, Notify notify,
                               FaultNotify faulted)
    : m_period(period), m_limit(limit), m_notify(std::move(notify)), m_faulted(std::move(faulted)) {
    m_listener = addPluginHealthListener([this] { start(); });
    if (!snapshotPluginHealth().empty())
        start();
}

PluginWatchdog::~PluginWatchdog() {
    // No loader can start the thread past this line.
    removePluginHealthListener(m_listener);
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PluginWatchdog::start() {
    std::lock_guard lock(m_lock);
    if (m_stop || m_thread.joinable())
        return;
    m_thread = std::thread([this] { run(); });
}

bool PluginWatchdog::running() {
    std::lock_guard lock(m_lock);
    return m_thread.joinable();
}

int PluginWatchdog::sweep(int64_t nowMs) {
    int switchedOff = 0;
    for (const auto& h : snapshotPluginHealth()) {
        if (h->faulted.load() != 0) {
            // Switched off by its own compute since the last sweep: told once.
            if (h->told.exchange(1) == 0 && m_faulted)
                m_faulted(h->typeId, static_cast<PluginFault>(h->fault.load()));
            continue;
        }
        bool wedged = false;
        bool destroying = false;
        for (const PluginHealth::Compute& c : h->computes) {
            const int64_t start = c.startMs.load();
            if (start > 0 && nowMs - start > m_limit.count()) {
                wedged = true;
                destroying = destroying || c.destroying.load() != 0;
            }
        }
        if (!wedged)
            continue;
        if (h->faulted.exchange(1) != 0)
            continue; // switched off by its compute meanwhile: the next sweep tells
        const PluginFault why = destroying ? PluginFault::DestroyHung : PluginFault::Wedged;
        h->fault.store(static_cast<uint32_t>(why));
        h->told.store(1);
        ++switchedOff;
        // Every compute of the type past the limit ends: the type is off for all of them.
        for (const PluginHealth::Compute& c : h->computes) {
            const int64_t start = c.startMs.load();
            if (start > 0 && nowMs - start > m_limit.count())
                if (void* frame = c.frame.load())
                    guard::interrupt(frame, h.get());
        }
        if (m_notify)
            m_notify(h->typeId, why);
    }
    return switchedOff;
}

void PluginWatchdog::run() {
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        if (m_wake.wait_for(lock, m_period, [this] { return m_stop; }))
            break;
        lock.unlock();
        sweep(steadyClockMs());
        lock.lock();
    }
}

} // namespace quorvane::studies
