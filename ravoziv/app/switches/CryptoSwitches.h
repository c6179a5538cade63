// The crypto connectivity's self-test switches: each runs its self-check, writes the report to
// standard error and exits 0 when every case passed, else 1.
#pragma once

#include "app/switches/SelfTestSwitch.h"

namespace quorvane::switches {

int runSignerSelfTest(const SelfTestRun& run);      // QUORVANE_SIGNER_SELFTEST
int runCryptoAggSelfTest(const SelfTestRun& run);   // QUORVANE_CRYPTOAGG_SELFTEST
int runCryptoDepthSelfTest(const SelfTestRun& run); // QUORVANE_CRYPTODEPTH_SELFTEST
int runCryptoOrderTest(const SelfTestRun& run);     // QUORVANE_CRYPTOORDERTEST

} // namespace quorvane::switches
