// The session journals: the per-session event log and the in-memory message log.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_SESSIONLOGTEST: "sessionlogtest: PASS|FAIL <check>", "sessionlogtest: <n> failure(s)";
// exit = failures (4 when no temporary folder can be made).
int runSessionLogTest(const SelfTestRun& run);

} // namespace quorvane::switches
