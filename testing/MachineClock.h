// The machine's clock set back or forward for a test's scope and put back when it ends: a time
// service stepping it, a trader fixing it, a laptop waking. Every reading of the wall clock in
// the test's process moves by the step (Qt's, the standard library's, the C library's); the
// steady clock does not, as on the machine.
#pragma once

#include <cstdint>

namespace quorvane::testkit {

// Whether a test program's wall-clock readings can be moved here: a program's own
// gettimeofday/clock_gettime stand before the C library's on Linux; elsewhere (macOS's
// two-level namespaces) they would not, and a test that needs a step skips.
bool machineClockCanStep();

// The step the process's wall clock reads now, in ms (0: the machine's own).
void setMachineClockStepMs(int64_t stepMs);
int64_t machineClockStepMs();

// The machine sleeps for ms (a laptop's lid shut): the wall clock and the boot-time clock, which
// counts a sleep, move on by it; the monotonic clock Qt's timers and waits read does not, as on
// Linux. A sleep is not undone.
void machineSleeps(int64_t ms);

struct MachineClockStep {
    explicit MachineClockStep(int64_t stepMs) : step(stepMs) { setMachineClockStepMs(machineClockStepMs() + step); }
    MachineClockStep(const MachineClockStep&) = delete;
    MachineClockStep& operator=(const MachineClockStep&) = delete;
    // Takes back its own step only: a sleep within it keeps the time it passed.
    ~MachineClockStep() { setMachineClockStepMs(machineClockStepMs() - step); }
    int64_t step;
};

} // namespace quorvane::testkit
