// The cockpit vitals checks: the pure model on hand-built trips, and the whole wire from fills
// booked into a sandboxed journal to the lines the trader would read.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_VITALSTEST: "vitals: PASS|FAIL <label>", "VITALSTEST fails=<n>"; exit = failures.
int runVitalsTest(const SelfTestRun& run);
// QUORVANE_VITALSWIRETEST: "vitalswire: PASS|FAIL <label>", "VITALSWIRETEST fails=<n>"; exit =
// failures, 1 when the journal is not sandboxed (before any fill is written).
int runVitalsWireTest(const SelfTestRun& run);

} // namespace quorvane::switches
