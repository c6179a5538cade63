// The machine's steady clock in ms: what every wait, throttle, rest, timeout and age is measured
// on. The wall clock dates what a trader reads (a print's time, a file's stamp); set back an hour
// by a time service or by hand, it would hold a wait an hour longer, and set forward end it at
// once. Its readings mean nothing across runs: they are never stored.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#if defined(__linux__)
#include <time.h>
#else
#include <chrono>
#endif

namespace quorvane {

// On Linux the boot-time clock: never set back, and it counts the time a laptop slept, so a
// source silent through the sleep reads silent at the wake and a throttle armed before it is over.
inline int64_t steadyClockMs() {
#if defined(__linux__)
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec) / 1000000;
#else
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
#endif
}

// The steady clock of one object whose test steps it by hand: its waits read this seam, which is
// the machine's steady clock until a test sets a clock of its own (an empty one puts it back).
class SteadyClockSeam {
public:
    int64_t operator()() const { return m_test ? m_test() : steadyClockMs(); }
    void set(std::function<int64_t()> clock) { m_test = std::move(clock); }
    bool isSet() const { return bool(m_test); }

private:
    std::function<int64_t()> m_test;
};

} // namespace quorvane
