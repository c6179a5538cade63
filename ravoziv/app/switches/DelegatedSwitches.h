// Switches whose checks another component implements itself: the harness selects the test,
// passes its report on and turns the result into the exit code.
#pragma once

#include <QString>

#include <functional>

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Report-and-verdict shape: the report goes to standard error unchanged (and, when
// `alsoToFile`, to the file the switch value names, replaced); 0 on pass, 1 on failure.
int runReportAndVerdict(const std::function<bool(QString& report)>& operation, const SelfTestRun& run, bool alsoToFile);

// QUORVANE_CRASHSTORE_SELFTEST: the crash report store in "<temp>/quorvane-crashreport-selftest".
int runCrashStoreSelfTest(const SelfTestRun& run);

// QUORVANE_AUTHFALLBACK: a secret the keychain cannot take is kept for this run only, reads
// back unchanged and is never written to a file or a setting.
int runAuthFallback(const SelfTestRun& run);

// QUORVANE_FIXSEQ_SELFTEST: the FIX session's framing, sequence, order-ledger and
// reconciliation checks on sessions that never connect.
int runFixSeqSelfTest(const SelfTestRun& run);

} // namespace quorvane::switches
