// The machine's steady clock in ms: what every wait, throttle, rest, timeout and age is measured
// on. The wall clock dates what a trader reads (a print's time, a file's stamp); set back an hour
// by a time service or by hand, it would hold a wait an hour longer, and set forward end it at
// once. Its readings mean nothing across runs: they are never stored.
#pragma once

#include <chrono>
#include <cstdint>

namespace quorvane {

inline int64_t steadyClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace quorvane
