// The trading group's switches: QUORVANE_RISKLOCKTEST and QUORVANE_BROKERGATETEST check the
// daily-loss lockout and the gates every order entry passes; the session switches check their
// sessions' built-in cases.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Exit code 0 when every check passed, else 1; the report goes to stderr.
int runRiskLockTest(const SelfTestRun& run);
int runBrokerGateTest(const SelfTestRun& run);
// QUORVANE_OANDA_SELFTEST: the OANDA order body builder's own cases.
int runOandaSelfTest(const SelfTestRun& run);
// QUORVANE_ALPACA_SELFTEST: the Alpaca order body builder's own cases.
int runAlpacaSelfTest(const SelfTestRun& run);
// QUORVANE_MTBRIDGE_SELFTEST: the MetaTrader bridge's handshake, launch plan and busy port.
int runMtBridgeSelfTest(const SelfTestRun& run);

} // namespace quorvane::switches
