// The chart's self-test switches.
#pragma once

#include "app/switches/SelfTestSwitch.h"

namespace quorvane::switches {

// QUORVANE_CHARTPOLLTEST: the live-poll cadence table, one line per check; the exit code is
// the number of failures.
int runChartPollTest(const SelfTestRun& run);
// QUORVANE_GPU_SMOKE and QUORVANE_GPUPARITY: one chart scene through the GPU canvas (and, for
// parity, on the CPU too); 0 done or parity PASS, 2 no usable OpenGL, 3 parity FAIL.
int runGpuSmoke(const SelfTestRun& run);
int runGpuParity(const SelfTestRun& run);

} // namespace quorvane::switches
