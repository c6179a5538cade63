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

struct MachineClockStep {
    explicit MachineClockStep(int64_t stepMs) : before(machineClockStepMs()) {
        setMachineClockStepMs(before + stepMs);
    }
    MachineClockStep(const MachineClockStep&) = delete;
    MachineClockStep& operator=(const MachineClockStep&) = delete;
    ~MachineClockStep() { setMachineClockStepMs(before); }
    int64_t before;
};

} // namespace quorvane::testkit
