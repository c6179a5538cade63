// The wall clock's readings of a test program, moved by the step a test sets. The program's own
// gettimeofday and clock_gettime stand before the C library's, so Qt and the standard library
// read them; each hands the call on to the next one in line (the C library's, or a sanitizer's)
// and adds the step to a wall-clock answer only.
#include "MachineClock.h"

#include <atomic>

#if defined(__linux__)
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>
#endif

namespace quorvane::testkit {

#if defined(__linux__)
namespace {

std::atomic<int64_t> g_stepMs{0};
std::atomic<int64_t> g_sleptMs{0};

template <typename Fn> Fn nextInLine(const char* name) {
    static_assert(sizeof(Fn) == sizeof(void*));
    void* found = dlsym(RTLD_NEXT, name);
    Fn fn;
    __builtin_memcpy(&fn, &found, sizeof fn);
    return fn;
}

bool isWall(clockid_t id) { return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE; }

void shift(timespec* ts, int64_t stepMs) {
    int64_t ns = int64_t(ts->tv_nsec) + (stepMs % 1000) * 1000000;
    int64_t secs = int64_t(ts->tv_sec) + stepMs / 1000;
    if (ns < 0) {
        ns += 1000000000;
        --secs;
    } else if (ns >= 1000000000) {
        ns -= 1000000000;
        ++secs;
    }
    ts->tv_sec = time_t(secs);
    ts->tv_nsec = long(ns);
}

} // namespace

bool machineClockCanStep() { return true; }
void setMachineClockStepMs(int64_t stepMs) { g_stepMs.store(stepMs); }
int64_t machineClockStepMs() { return g_stepMs.load(); }
void machineSleeps(int64_t ms) {
    g_sleptMs.fetch_add(ms);
    g_stepMs.fetch_add(ms);
}

} // namespace quorvane::testkit

extern "C" int clock_gettime(clockid_t id, struct timespec* ts) noexcept {
    using Fn = int (*)(clockid_t, struct timespec*);
    static const Fn next = quorvane::testkit::nextInLine<Fn>("clock_gettime");
    const int result = next(id, ts);
    const int64_t step = quorvane::testkit::g_stepMs.load(std::memory_order_relaxed);
    if (result == 0 && step != 0 && quorvane::testkit::isWall(id))
        quorvane::testkit::shift(ts, step);
    const int64_t slept = quorvane::testkit::g_sleptMs.load(std::memory_order_relaxed);
    if (result == 0 && slept != 0 && (id == CLOCK_BOOTTIME || id == CLOCK_BOOTTIME_ALARM))
        quorvane::testkit::shift(ts, slept);
    return result;
}

extern "C" int gettimeofday(struct timeval* tv, void* zone) noexcept {
    using Fn = int (*)(struct timeval*, void*);
    static const Fn next = quorvane::testkit::nextInLine<Fn>("gettimeofday");
    const int result = next(tv, zone);
    const int64_t step = quorvane::testkit::g_stepMs.load(std::memory_order_relaxed);
    if (result == 0 && step != 0) {
        timespec ts{tv->tv_sec, long(tv->tv_usec) * 1000};
        quorvane::testkit::shift(&ts, step);
        tv->tv_sec = ts.tv_sec;
        tv->tv_usec = suseconds_t(ts.tv_nsec / 1000);
    }
    return result;
}

#else

bool machineClockCanStep() { return false; }
void setMachineClockStepMs(int64_t) {}
int64_t machineClockStepMs() { return 0; }
void machineSleeps(int64_t) {}

} // namespace quorvane::testkit

#endif
