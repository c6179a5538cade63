// QUORVANE_KBTRADETEST: keyboard trading on a real ladder off screen. Nothing leaves an
// unarmed, stale or disabled ladder; armed entries are priced at the touch; bracket templates,
// cancel-last and cancel-all; the surface settles after a resize gesture.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Exit code: the number of failed checks.
int runKbTradeTest(const SelfTestRun& run);

} // namespace quorvane::switches
