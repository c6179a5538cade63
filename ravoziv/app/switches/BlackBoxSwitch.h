// The trade black box: the context the window captures for a trip (chart, drawn levels, the
// gamma walls of the contract's root), the entry snapshot, and where they are kept.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_BLACKBOX: "blackbox ok|ASSERT FAIL: <check>" on standard error and in the log ("1":
// "quorvane_blackbox.log" in the temporary folder, anything else is the log's path); exit =
// failures (4 when the sandbox cannot be made).
int runBlackBox(const SelfTestRun& run);

} // namespace quorvane::switches
