// The wind tunnel's self-test switches: QUORVANE_WINDTUNNELTEST (the tunnel core on synthetic
// bars, then the panel; the number of failed checks, a ".png" value also saves the panel) and
// QUORVANE_WINDTUNNELSHOT (the real panel over the service's recorded bars, saved as PNG;
// 0 when it finished).
#pragma once

#include "app/switches/SelfTestSwitch.h"

namespace quorvane::switches {

int runWindTunnelTest(const SelfTestRun& run);
int runWindTunnelShot(const SelfTestRun& run);

} // namespace quorvane::switches
