// Readers of outside data checked against fixtures: the platform's crash reports turned into
// the terminal's own crash logs, the gamma-by-expiry panel fed a fixed reply, and the filings
// sheet merging three tapes fed in turn.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_IPSIMPORTTEST: "PASS|FAIL <check>" collected, "IPSIMPORTTEST fails=<n>" appended,
// the block printed and written to the file the value names; exit = failures.
int runIpsImportTest(const SelfTestRun& run);
// QUORVANE_GEXEXPTEST: "gexexp: PASS|FAIL <check>", "GEXEXPTEST fails=<n>"; a value ending in
// ".png" also saves the fixture window there; exit = failures.
int runGexExpTest(const SelfTestRun& run);
// QUORVANE_EDGARSHEETTEST: "edgarsheet: PASS|FAIL <check>", "EDGARSHEETTEST fails=<n>"; a value
// ending in ".png" also renders the real filings sheet against the backend there, with an
// "edgarsheet: real render <status> (<counts>)" line; exit = failures.
int runEdgarSheetTest(const SelfTestRun& run);

} // namespace quorvane::switches
