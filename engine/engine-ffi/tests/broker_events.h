// Collects engine events for the broker handle tests and waits for them with a bound.
#pragma once

#include "quorvane_engine.h"

#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct BrokerEvent {
    std::string topic;
    std::string payload;
};

class BrokerEvents {
public:
    // The engine is handed a raw pointer to this object, so it has to stay at one address until
    // the destructor clears the callback.
    BrokerEvents() { quorvane_set_event_callback(&BrokerEvents::on_event, this); }
    ~BrokerEvents() { quorvane_clear_event_callback(); }

    std::vector<BrokerEvent> all() {
        std::lock_guard lock(m_);
        return events_;
    }
    // Filters the copy that all() returns. The lock is taken inside all() and must not be held
    // here as well, because std::mutex is not recursive.
    std::vector<BrokerEvent> with_prefix(const std::string& prefix) {
        std::vector<BrokerEvent> out;
        for (auto& e : all())
            if (e.topic.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    // Waits until `pred` holds over the events so far. The limit only bounds a failing run: a
    // passing wait returns at once, so it is generous enough for a loaded two-core machine.
    bool wait(const std::function<bool(const std::vector<BrokerEvent>&)>& pred,
              std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(m_);
        // pred is tried before the first sleep, so events that came earlier count too. It runs
        // with m_ held and must work on its argument: calling all(), size() or clear() from it
        // would lock m_ twice.
        return cv_.wait_for(lock, limit, [&] { return pred(events_); });
    }
    bool wait_for(const std::string& topic, const std::string& payload_part,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return wait(
            [&](const std::vector<BrokerEvent>& ev) {
                for (auto& e : ev)
                    if (e.topic == topic && e.payload.find(payload_part) != std::string::npos)
                        return true;
                return false;
            },
            limit);
    }
    std::size_t size() {
        std::lock_guard lock(m_);
        return events_.size();
    }
    void clear() {
        std::lock_guard lock(m_);
        events_.clear();
    }

private:
    static void on_event(const char* topic, const uint8_t* payload, size_t len, void* user) {
        auto* self = static_cast<BrokerEvents*>(user);
        std::lock_guard lock(self->m_);
        // Both texts are copied, so a stored event does not depend on the caller's buffers. The
        // payload goes by its length and may contain zero bytes; the topic must be
        // zero-terminated.
        self->events_.push_back({topic, std::string(reinterpret_cast<const char*>(payload), len)});
        self->cv_.notify_all();
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<BrokerEvent> events_;
};

// Threads of this process whose name is `name`.
inline int threads_named(const std::string& name) {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            // A thread can end between the listing and this open; comm then stays empty and
            // matches no real name. Linux keeps at most 15 characters of a thread name, so a
            // longer `name` counts 0.
            std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string comm;
            std::getline(f, comm);
            n += comm == name;
        }
        closedir(d);
    }
    return n;
}

template <class Pred>
bool eventually(Pred p, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (p())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more try after the deadline: a condition met during the last sleep still counts, and a
    // limit of 0 still runs p once.
    return p();
}
