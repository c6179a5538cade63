// The live stream's own checks: the ring that carries prints from the stream thread to the
// GUI thread, and how the gateway client sorts server frames and when it re-authenticates.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_TRADEBUS_TEST: "tradebus: PASS|FAIL <check>"; exit = failures.
int runTradeBusTest(const SelfTestRun& run);
// QUORVANE_WSAUTHTEST: "wsauth: PASS|FAIL <check>"; exit = failures.
int runWsAuthTest(const SelfTestRun& run);

} // namespace quorvane::switches
