// Self-test switches of the commands and symbol search: the symbol search checks and the
// key-to-paint latency of the command palette in a real main window.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_SYMSEARCHTEST: one line per check; the exit code is the number of failures.
int runSymSearchTest(const SelfTestRun& run);
// QUORVANE_KEYGLASSTEST: p95 of key press to next palette paint against a budget.
int runKeyGlassTest(const SelfTestRun& run);

} // namespace quorvane::switches
