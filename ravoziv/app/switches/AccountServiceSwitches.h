// The account services' own switches: the bundle install of an update, the checks around
// update files (signatures, the self-update switch, rollback generations, the temporary-file
// sweep) and what the Discord presence may publish.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_MACUPDATETEST=<disk image>: installs the bundle in it without relaunching;
// "MACUPDATETEST OK|FAIL <error>"; exit 0 on success, 1 on failure.
int runMacUpdateTest(const SelfTestRun& run);
// QUORVANE_SIGCHECKTEST: "sigchecktest: PASS|FAIL <check>" (and "SKIP" where a check cannot be
// arranged here), then "sigchecktest: ALL PASS|FAILURES"; exit = failures.
int runSigCheckTest(const SelfTestRun& run);
// QUORVANE_PRESENCETEST: "presence: PASS|FAIL <check>"; exit = failures.
int runPresenceTest(const SelfTestRun& run);

} // namespace quorvane::switches
