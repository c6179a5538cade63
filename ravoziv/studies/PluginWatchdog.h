// Switches off a plug-in study whose compute has run too long. It runs on a thread of its
// own: a timer on the GUI thread could never fire while a plug-in holds that thread. The thread
// starts with the first plug-in study type loaded: a desk without plug-ins has nothing to watch. A type
// is flagged by exchange (so it is reported once), the wedged guarded call is interrupted into
// a fault on whatever thread it runs, and the owner is told through `notify`, called on the
// watchdog's thread. A type its own compute switched off meanwhile (a crash, a write past its
// output, a create that made nothing) is told through `faulted` at the next sweep, once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "studies/PluginLoader.h"

namespace quorvane::studies {

class PluginWatchdog {
public:
    // `why` is `Wedged` for a compute, `DestroyHung` for a destroy that never returned.
    using Notify = std::function<void(const std::string& typeId, PluginFault why)>;
    using FaultNotify = std::function<void(const std::string& typeId, PluginFault why)>;

    PluginWatchdog(std::chrono::milliseconds period, std::chrono::milliseconds limit, Notify notify,
                   FaultNotify faulted = {});
    ~PluginWatchdog();
    PluginWatchdog(const PluginWatchdog&) = delete;
    PluginWatchdog& operator=(const PluginWatchdog&) = delete;

    // One sweep at `nowMs` (on the steady clock); returns how many types it switched off (the
    // faults it only reports are not counted). The thread calls it every
    // period; tests may call it directly.
    int sweep(int64_t nowMs);

    // Whether the sweeping thread runs (a plug-in type has been loaded since construction or before).
    bool running();

private:
    void start();
    void run();

    std::chrono::milliseconds m_period;
    std::chrono::milliseconds m_limit;
    Notify m_notify;
    FaultNotify m_faulted;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
    int m_listener = 0;
};

} // namespace quorvane::studies
