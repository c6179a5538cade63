// QUORVANE_LAZYDOCK: the order-flow docks defer their bodies until first shown.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Returns the number of failed checks.
int runLazyDock(const SelfTestRun& run);

} // namespace quorvane::switches
